/*
 * Shows the general settings, lets the user edit them and saves them as one set; it also previews
 * the invoice format and leads to the database list and the issuer's logo. The first activation
 * reads the stored values into the controls and keeps that reading in leidos_. Aceptar checks the
 * boxes, asks its questions and only then hands all the values to CG::Grabar together with
 * leidos_, so that a change made by another user meanwhile is noticed. After a save the program's
 * configuration is reloaded and the main window refreshed before this one closes. The preview
 * works from the controls, so it shows choices not saved yet.
 */
#include "admin/gui/frmSetUp.h"

#include "admin/ConfiguracionGeneral.h"
#include "admin/gui/VistaFormatoFactura.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmMain.h"
#include "issuing/Cartas.h"
#include "issuing/DiarioDeTimbrado.h"
#include "masterdata/gui/Controles.h"
#include "masterdata/gui/frmABM_Empresa.h"
#include "reports/gui/VistaPrevia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

namespace CG = ConfiguracionGeneral;

// One invoice format: the object name and caption of its radio button, and the text stored under
// FORMATO_FACTURA. An entry's position in kOpciones is also its button's position in opciones_, so
// the two arrays must keep the same length and order.
struct Opcion {
  const char* nombre;
  const char* caption;
  const char* valor;
};
// In the order the frame shows them (two columns of four).
constexpr std::array<Opcion, 8> kOpciones{{{"optCalibri1", "Calibri 1", "CALIBRI1"},
                                           {"optArial1", "Arial 1", "ARIAL1"},
                                           {"optTimesNewRoman1", "Times New Roman 1", "TIMESNEWROMAN1"},
                                           {"optCalibri2", "Calibri 2", "CALIBRI2"},
                                           {"optArial2", "Arial 2", "ARIAL2"},
                                           {"optTimesNewRoman2", "Times New Roman 2", "TIMESNEWROMAN2"},
                                           {"optCambria1", "Cambria 1", "CAMBRIA1"},
                                           {"optCambria2", "Cambria 2", "CAMBRIA2"}}};

QLineEdit* Caja(QWidget* padre, const char* nombre) {
  auto* c = new QLineEdit(padre);
  c->setObjectName(QString::fromLatin1(nombre));
  return c;
}

QPushButton* BotonDe(QWidget* padre, const char* nombre, const QString& texto) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  return b;
}

// Selects the entry whose text is the value; a value that matches none leaves the last entry.
void ElegirImpresora(QComboBox* combo, const CG::ValorGuardado& v) {
  // A key that is not stored leaves the combo as it was, while a null value is treated like an
  // unknown name. With the blank entry and two printers, an empty stored text finds index 0 and an
  // unknown name ends on index 2.
  if (!v.existe) return;
  const int i = v.nulo ? -1 : combo->findText(v.texto, Qt::MatchExactly);
  combo->setCurrentIndex(i >= 0 ? i : combo->count() - 1);
}

// A stored flag counts as set unless NumeroPlano turns its text into exactly "0", so text that is
// no number at all also counts as set. A null takes the caller's default: on for automatic
// printing, off for letter size. The limits of 1e18 are there only because a range must be given.
bool Marcado(const CG::ValorGuardado& v, bool siNulo) {
  if (v.nulo) return siNulo;
  const auto n = CG::NumeroPlano(v.texto, -1e18, 1e18);
  return !(n && *n == QLatin1String("0"));
}

} // namespace

frmSetUp::frmSetUp(QWidget* padre) : VentanaDeConfiguracion(padre) {
  setObjectName(QStringLiteral("frmSetUp"));
  setWindowTitle(QStringLiteral("Set Up"));
  setWindowIcon(IconoDelPrograma());

  auto* titulo = new QLabel(QStringLiteral("Configuración general de Korvex CFDI"), this);
  titulo->setObjectName(QStringLiteral("lblTitulo"));
  QFont f = titulo->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  titulo->setFont(f);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  auto* general = new QWidget(SSTab1);
  auto* mail = new QWidget(SSTab1);
  SSTab1->addTab(general, QStringLiteral("General"));
  SSTab1->addTab(mail, QStringLiteral(" Mail de Cobranza"));

  cmbImpFacturas = new QComboBox(general);
  cmbImpFacturas->setObjectName(QStringLiteral("cmbImpFacturas"));
  cmbImpNotasDeVenta = new QComboBox(general);
  cmbImpNotasDeVenta->setObjectName(QStringLiteral("cmbImpNotasDeVenta"));
  chkImprimir = new QCheckBox(QStringLiteral("Imprimir Facturas y Notas de Ventas automaticamente"), general);
  chkImprimir->setObjectName(QStringLiteral("chkImprimirFacturasNotasDeVentaAutomaticamente"));
  chkTimbradoDePrueba = new QCheckBox(
      QStringLiteral("Modo de prueba: timbrar con los servicios de prueba de los proveedores (sin validez fiscal)"),
      general);
  chkTimbradoDePrueba->setObjectName(QStringLiteral("chkTimbradoDePrueba"));
  // Typed or chosen: a folder that does not exist yet is offered to be created on saving.
  txtPath_PDFs = Caja(general, "txtPath_PDFs");
  cmdSelCarpeta = BotonDe(general, "cmdSelCarpeta", QStringLiteral("..."));
  cmdSelCarpeta->setToolTip(QStringLiteral("Seleccionar carpeta"));
  txtIvaDefault = Caja(general, "txtIvaDefault");
  txtPorcRetencionIVA = Caja(general, "txtPorcRetencionIVA");
  txtCotizacion = Caja(general, "txtCotizacion");
  txt_Cant_Decimales = Caja(general, "txt_Cant_Decimales");
  txtNombreComercial = Caja(general, "txtNombreComercial");
  txtLeyendaComercial = Caja(general, "txtLeyendaComercial");

  auto* marco = new QGroupBox(QStringLiteral("Formato de Facturas PDF"), general);
  marco->setObjectName(QStringLiteral("fraFormato"));
  auto* rejillaOpciones = new QGridLayout(marco);
  // i % 4 is the row and i / 4 the column: index 5 lands in row 1 of the second column. The
  // buttons share marco as parent, which makes them exclusive, so checking one unchecks the
  // others.
  for (size_t i = 0; i < kOpciones.size(); ++i) {
    opciones_[i] = new QRadioButton(QString::fromLatin1(kOpciones[i].caption), marco);
    opciones_[i]->setObjectName(QString::fromLatin1(kOpciones[i].nombre));
    rejillaOpciones->addWidget(opciones_[i], static_cast<int>(i % 4), static_cast<int>(i / 4));
  }
  chkTamanoCarta = new QCheckBox(QStringLiteral("Tamaño Carta"), marco);
  chkTamanoCarta->setObjectName(QStringLiteral("chkTamañoCarta"));
  cmdVerFormato = BotonDe(marco, "cmdVerFormato", QStringLiteral("Ver Formato"));
  // The eight options fill rows 0 to 3, so row 4 is the first free one; more options per column
  // would collide with it.
  rejillaOpciones->addWidget(chkTamanoCarta, 4, 0);
  rejillaOpciones->addWidget(cmdVerFormato, 4, 1);
  Command1 = BotonDe(general, "Command1", QStringLiteral("Imágen del Logo"));
  cmdPathDB = BotonDe(general, "cmdPathDB", QStringLiteral("Bases de Datos"));
  cmdPathDB->setToolTip(QStringLiteral("Configurar bases de datos del sistema"));

  auto* g = new QGridLayout(general);
  int fila = 0;
  // Puts a label in the current row without moving on; the fila++ of the control that ends the row
  // does that. This is how two pairs share a row, as the two percentages do: the first control
  // uses plain fila and the second, in column 3, advances it.
  const auto etiqueta = [&](const QString& texto, QWidget* control, int columna = 0) {
    auto* l = new QLabel(texto, general);
    l->setBuddy(control);
    g->addWidget(l, fila, columna);
  };
  etiqueta(QStringLiteral("Impresora de Facturas"), cmbImpFacturas);
  g->addWidget(cmbImpFacturas, fila++, 1, 1, 3);
  etiqueta(QStringLiteral("Impresora de Not. de Vent."), cmbImpNotasDeVenta);
  g->addWidget(cmbImpNotasDeVenta, fila++, 1, 1, 3);
  g->addWidget(chkImprimir, fila++, 0, 1, 4);
  g->addWidget(chkTimbradoDePrueba, fila++, 0, 1, 4);
  etiqueta(QStringLiteral("Carpeta para comprobantes PDFs y XMLs"), txtPath_PDFs);
  auto* carpeta = new QHBoxLayout;
  carpeta->addWidget(txtPath_PDFs);
  carpeta->addWidget(cmdSelCarpeta);
  g->addLayout(carpeta, fila++, 1, 1, 3);
  etiqueta(QStringLiteral("% IVA Default:"), txtIvaDefault);
  g->addWidget(txtIvaDefault, fila, 1);
  etiqueta(QStringLiteral("% Retención de IVA:"), txtPorcRetencionIVA, 2);
  g->addWidget(txtPorcRetencionIVA, fila++, 3);
  etiqueta(QStringLiteral("Valor Dólar:"), txtCotizacion);
  g->addWidget(txtCotizacion, fila, 1);
  etiqueta(QStringLiteral("Decimales para monedas"), txt_Cant_Decimales, 2);
  g->addWidget(txt_Cant_Decimales, fila++, 3);
  etiqueta(QStringLiteral("Nombre Comercial"), txtNombreComercial);
  g->addWidget(txtNombreComercial, fila++, 1, 1, 3);
  etiqueta(QStringLiteral("Leyenda Comercial"), txtLeyendaComercial);
  g->addWidget(txtLeyendaComercial, fila++, 1, 1, 3);
  g->addWidget(marco, fila++, 0, 1, 4);
  auto* extras = new QHBoxLayout;
  extras->addWidget(Command1);
  extras->addWidget(cmdPathDB);
  extras->addStretch();
  g->addLayout(extras, fila++, 0, 1, 4);
  // After the last fila++ the counter names the first empty row. Giving that row the stretch sends
  // spare height below the controls instead of between them.
  g->setRowStretch(fila, 1);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  txtMailCobranza = new QPlainTextEdit(mail);
  txtMailCobranza->setObjectName(QStringLiteral("txtMailCobranza"));
  auto* cartas = new QHBoxLayout;
  const std::array<std::pair<const char*, QString>, 4> botonesCarta{
      {{"cmdCarta1", QStringLiteral("Carta Formal")},
       {"Command2", QStringLiteral("Carta Default")},
       {"Command3", QStringLiteral("Carta \"48 Horas\"")},
       {"Command4", QStringLiteral("Carta Breve")}}};
  // Runs parallel to botonesCarta: the same index joins a button to the function that writes its
  // letter, so a new letter needs an entry in both arrays at the same place.
  const std::array<QString (*)(), 4> textos{&CartaFormal, &CartaDefault, &Carta48Horas, &CartaBreve};
  for (size_t i = 0; i < botonesCarta.size(); ++i) {
    QPushButton* b = BotonDe(mail, botonesCarta[i].first, botonesCarta[i].second);
    cartas->addWidget(b);
    // The function pointer is copied into the lambda because textos and i are gone once the
    // constructor ends. The letter is produced at the click, and it replaces the whole text of the
    // box, typed changes included.
    connect(b, &QPushButton::clicked, this, [this, carta = textos[i]] { txtMailCobranza->setPlainText(carta()); });
  }
  auto* m = new QVBoxLayout(mail);
  m->addWidget(txtMailCobranza);
  m->addLayout(cartas);

  cmdAceptar = BotonDe(this, "cmdAceptar", QStringLiteral("&Aceptar"));
  cmdSalir = BotonDe(this, "cmdSalir", QStringLiteral("&Salir"));
  auto* pie = new QHBoxLayout;
  pie->addStretch();
  pie->addWidget(cmdAceptar);
  pie->addWidget(cmdSalir);
  auto* capa = new QVBoxLayout(this);
  capa->addWidget(titulo);
  capa->addWidget(SSTab1, 1);
  capa->addLayout(pie);

  resize(Twips(8730), Twips(7575));
  AplicarSkin(this);
  CentrarFormulario(this);
  SeleccionarTextoAlEntrar(this);
  // These filters act while the user types; Aceptar still checks the ranges of all four boxes, as
  // a filter for characters says nothing about the size of the number.
  AplicarFiltroTeclas(txt_Cant_Decimales, &SoloNumeros);
  for (QLineEdit* c : {txtCotizacion, txtIvaDefault, txtPorcRetencionIVA}) AplicarFiltroTeclas(c, &SoloDecimales);
  // Leaving the IVA box blank turns it into 0 once the focus goes elsewhere.
  AlSalir(txtIvaDefault, [this] {
    if (txtIvaDefault->text().trimmed().isEmpty()) txtIvaDefault->setText(QStringLiteral("0"));
  });
  // The lists must be filled before MostrarConfiguracion runs, because ElegirImpresora can select
  // only entries that are already there.
  CargarImpresoras();

  // clicked, not toggled: MostrarConfiguracion and Aceptar change this box from code, and those
  // changes must not bring up the message about the printer.
  connect(chkImprimir, &QCheckBox::clicked, this, &frmSetUp::AutoImpresion);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmSetUp::Aceptar);
  connect(cmdSalir, &QPushButton::clicked, this, &frmSetUp::Cerrar);
  connect(cmdSelCarpeta, &QPushButton::clicked, this, &frmSetUp::SeleccionarCarpeta);
  connect(cmdVerFormato, &QPushButton::clicked, this, &frmSetUp::VerFormato);
  connect(cmdPathDB, &QPushButton::clicked, this, &frmSetUp::CambiarBases);
  connect(Command1, &QPushButton::clicked, this, &frmSetUp::MostrarLogo);
}

// The blank first entry stands for no printer chosen. AutoImpresion and Aceptar recognise it by
// its empty text, so it must stay blank.
void frmSetUp::CargarImpresoras() {
  const QStringList impresoras = QPrinterInfo::availablePrinterNames();
  for (QComboBox* c : {cmbImpFacturas, cmbImpNotasDeVenta}) {
    c->addItem(QString());
    c->addItems(impresoras);
  }
}

void frmSetUp::AlActivar() {
  // The stored values come in when the window first shows; later activations keep what the
  // user typed and has not saved yet.
  if (mostrada_) return;
  // Set ahead of the load, so another activation arriving while the values are being read does not
  // start a second one.
  mostrada_ = true;
  MostrarConfiguracion();
}

// Fills all the controls from a fresh reading and so replaces whatever was typed and not saved. It
// runs on the first activation, after the database list closes, and when a save finds that the
// stored values have changed.
void frmSetUp::MostrarConfiguracion() {
  SSTab1->setCurrentIndex(0);
  // The values shown and the values later given to CG::Grabar for comparison must come from this
  // same reading; refreshing one without the other would make the comparison meaningless.
  leidos_ = CG::LeerTodos();
  // Looks the key up in kClaves and answers from the reading in leidos_ at the same index. A key
  // outside that list is read on its own, and is then no part of what the save compares.
  const auto leer = [this](const char* clave) {
    for (size_t i = 0; i < CG::kClaves.size(); ++i)
      if (qstrcmp(CG::kClaves[i], clave) == 0) return leidos_[i];
    return CG::Leer(QString::fromUtf8(clave));
  };
  ElegirImpresora(cmbImpFacturas, leer("IMPRESORA_FACTURAS"));
  ElegirImpresora(cmbImpNotasDeVenta, leer("IMPRESORA_NOTAS_DE_VENTA"));
  chkImprimir->setChecked(Marcado(leer("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE"), true));
  txtMailCobranza->setPlainText(leer("MAIL_COBRANZA").texto);
  // leidos_ holds one value more than kClaves has keys. The test mode sits in that extra place
  // after the last key, so it is fetched by position and not through leer.
  chkTimbradoDePrueba->setChecked(CG::EsPrueba(leidos_[CG::kClaves.size()]));
  // A folder that no longer exists stays in view: the save asks to create it.
  txtPath_PDFs->setText(leer("PATH_COMPROBANTES_PDF").texto);
  txtIvaDefault->setText(leer("IVA_DEFAULT").texto);
  // A null shows as 0 and a number in its plain form; text that is not a number is shown as
  // stored. The wide limits let a value such as 150 appear here, and the range of 0 to 100 is
  // applied when saving.
  const CG::ValorGuardado retencion = leer("PORCENTAJE_RETENCION_IVA");
  txtPorcRetencionIVA->setText(retencion.nulo ? QStringLiteral("0")
                                              : CG::NumeroPlano(retencion.texto, -1e18, 1e18).value_or(retencion.texto));
  chkTamanoCarta->setChecked(Marcado(leer("TAMAÑO_CARTA"), false));
  txtCotizacion->setText(CG::CotizacionVisible(leer("COTIZACION_DOLAR"), CantidadDecimales));
  const CG::ValorGuardado decimales = leer("CANT_DECIMALES");
  // A null shows as 2, the low end of the range that Aceptar's message gives.
  txt_Cant_Decimales->setText(decimales.nulo ? QStringLiteral("2") : decimales.texto);
  txtNombreComercial->setText(leer("NOMBRE_COMERCIAL").texto);
  const QString formato = leer("FORMATO_FACTURA").texto;
  // The first format is checked beforehand, so an empty or unknown stored value falls on CALIBRI1.
  // A match found by the loop then takes the check away from it.
  opciones_[0]->setChecked(true);
  for (size_t i = 0; i < kOpciones.size(); ++i)
    if (formato == QLatin1String(kOpciones[i].valor)) opciones_[i]->setChecked(true);
  txtLeyendaComercial->setText(leer("LEYENDA_COMERCIAL").texto);
}

// Gives the text to be stored, not the caption. The save and the preview both ask here, so they
// agree on the format; the last line repeats the default that MostrarConfiguracion uses.
QString frmSetUp::FormatoElegido() const {
  for (size_t i = 0; i < kOpciones.size(); ++i)
    if (opciones_[i]->isChecked()) return QString::fromLatin1(kOpciones[i].valor);
  return QStringLiteral("CALIBRI1");
}

// Only informs: the tick stays so that the user can still choose a printer, and Aceptar clears it
// if one is missing at the time of saving.
void frmSetUp::AutoImpresion() {
  if (chkImprimir->isChecked() && cmbImpFacturas->currentText().isEmpty())
    MsgInformacion(QStringLiteral("Debe seleccionar la impresora de facturación para habilitar esta opción"),
                   TituloSistema);
}

// Brings the General tab forward before setting the focus, since a control on a hidden page cannot
// show it. The controls passed to it all sit on that tab; one from the mail tab would need another
// index. The result is always false, and Aceptar does its own return.
bool frmSetUp::Rechazar(QWidget* control, const QString& texto) {
  MsgInformacion(texto, TituloSistema);
  SSTab1->setCurrentIndex(0);
  control->setFocus();
  return false;
}

// Checks one box after another and stops at the first refusal, with the focus on the control to
// correct. No setting is written before CG::Grabar, so each return above that call leaves the
// stored configuration as it was.
void frmSetUp::Aceptar() {
  // Boxes and the save let events run: a close asked meanwhile waits for the save's end.
  TrabajoDeVentana trabajo(this);
  const QString cotizacionTexto = txtCotizacion->text().trimmed();
  // NumeroPlano returns the number as text, or nothing when the text is no number or is out of
  // range. That returned text is what gets stored, not the characters typed.
  const std::optional<QString> cotizacion = CG::NumeroPlano(cotizacionTexto, 0, 1000000);
  if (cotizacionTexto.isEmpty() || !cotizacion) {
    Rechazar(txtCotizacion, QStringLiteral("Debe ingresar una cotizacion del dólar válida"));
    return;
  }
  // Three outcomes share this optional: an empty string when the box is blank, which is stored as
  // blank; a number; or nothing, which is refused. The retention below differs in that a blank box
  // becomes 0.
  std::optional<QString> iva = QString();
  if (!txtIvaDefault->text().trimmed().isEmpty()) iva = CG::NumeroPlano(txtIvaDefault->text(), 0, 100);
  if (!iva) {
    Rechazar(txtIvaDefault, QStringLiteral("Debe ingresar un porcentaje de IVA válido (de 0 a 100)"));
    return;
  }
  std::optional<QString> retencion = QStringLiteral("0");
  if (!txtPorcRetencionIVA->text().trimmed().isEmpty())
    retencion = CG::NumeroPlano(txtPorcRetencionIVA->text(), 0, 100);
  if (!retencion) {
    Rechazar(txtPorcRetencionIVA, QStringLiteral("Debe ingresar un porcentaje de retención de IVA válido (de 0 a 100)"));
    return;
  }
  const std::optional<QString> decimales = CG::Decimales(txt_Cant_Decimales->text());
  if (!decimales) {
    Rechazar(txt_Cant_Decimales, QStringLiteral("Debe ingresar la cantidad de decimales para monedas (de 2 a 6)"));
    return;
  }
  // A blank path skips the folder checks. Otherwise an existing folder passes, a path that names
  // something else is refused, and a missing one is offered for creation.
  const QString carpeta = txtPath_PDFs->text();
  if (!carpeta.trimmed().isEmpty() && !QFileInfo(carpeta).isDir()) {
    if (QFileInfo::exists(carpeta)) {
      Rechazar(cmdSelCarpeta, QStringLiteral("La ruta ") + carpeta + QStringLiteral(" no es una carpeta."));
      return;
    }
    if (!MsgPregunta(QStringLiteral("La carpeta ") + carpeta + QStringLiteral(" no existe. ¿Desea crearla?"),
                     TituloSistema)) {
      // The user has just answered no, so the focus moves without the further message that
      // Rechazar would show.
      SSTab1->setCurrentIndex(0);
      cmdSelCarpeta->setFocus();
      return;
    }
    // mkpath also creates missing parent folders. It runs here, before the remaining questions and
    // before the path is stored.
    if (!QDir().mkpath(carpeta)) {
      Rechazar(cmdSelCarpeta, QStringLiteral("No se pudo crear la carpeta ") + carpeta);
      return;
    }
  }
  // Switching to the test services is asked apart: from then on no stamp has fiscal value.
  if (chkTimbradoDePrueba->isChecked() && !TimbradoDePrueba() &&
      !MsgPregunta(QStringLiteral("En modo de prueba los comprobantes se timbran con los servicios de prueba de los "
                                  "proveedores y no tienen validez fiscal. ¿Confirma activar el modo de prueba?"),
                   TituloSistema)) {
    SSTab1->setCurrentIndex(0);
    chkTimbradoDePrueba->setFocus();
    return;
  }
  if (!MsgPregunta(QStringLiteral("¿Confirma modificar la configuración general del sistema?"), TituloSistema)) return;

  // The boxes take the plain form of the accepted values, so if the save fails the window shows
  // what was sent.
  txtPorcRetencionIVA->setText(*retencion);
  txt_Cant_Decimales->setText(*decimales);
  // Automatic printing is stored on only when both printers are chosen.
  if (cmbImpFacturas->currentText().isEmpty()) chkImprimir->setChecked(false);
  if (cmbImpNotasDeVenta->currentText().isEmpty()) chkImprimir->setChecked(false);

  // From here on the optionals are dereferenced freely; that relies on the returns above having
  // dealt with each empty one.
  CG::Valores v;
  // Line breaks are kept as the letters and a multi-line box of the stored texts have them.
  v.mailCobranza = txtMailCobranza->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  v.decimales = *decimales;
  v.impresoraFacturas = cmbImpFacturas->currentText();
  v.impresoraNotas = cmbImpNotasDeVenta->currentText();
  v.imprimirAutomaticamente = chkImprimir->isChecked();
  v.carpeta = carpeta;
  v.ivaDefault = *iva;
  v.retencion = *retencion;
  v.tamanoCarta = chkTamanoCarta->isChecked();
  v.cotizacion = *cotizacion;
  v.nombreComercial = txtNombreComercial->text();
  v.leyendaComercial = txtLeyendaComercial->text();
  v.formato = FormatoElegido();
  v.timbradoDePrueba = chkTimbradoDePrueba->isChecked();
  // Read before the save and the reload, after which the answer may be the new mode. The
  // comparison further down needs the mode that was in force when the user pressed the button.
  const bool pruebaAntes = TimbradoDePrueba();
  // Only Grabado goes on. After Fallo the window stays open with the edits, ready for another try;
  // after Cambiado the edits give way to the values now stored, which also renews leidos_ so that
  // the next save compares with them.
  switch (CG::Grabar(v, leidos_)) {
  case CG::Resultado::Grabado: break;
  case CG::Resultado::Fallo:
    MsgCritico(QStringLiteral("No se pudo guardar la configuración: no se modificó ningún valor."), TituloSistema);
    return;
  case CG::Resultado::Cambiado:
    // Another user changed the setup meanwhile (the data layer's box): the window shows it now.
    MostrarConfiguracion();
    return;
  }
  // The reload goes first so that the main window is refreshed from the saved settings and not
  // from the earlier ones.
  CargarConfiguracion();
  frmMain::Refrescar();
  // Documents already sent are settled with the service they were sent with: the administrator
  // is told which.
  if (v.timbradoDePrueba != pruebaAntes)
    if (const QString aviso = AvisoDePendientesConOtraCuenta(); !aviso.isEmpty()) MsgInformacion(aviso, TituloSistema);
  MsgInformacion(QStringLiteral("Setup Actualizado!"), TituloSistema);
  Cerrar();
}

void frmSetUp::SeleccionarCarpeta() {
  // The dialog starts from the path in the box. The chosen one is written with the platform's
  // separators, so on Windows C:/a/b becomes C:\a\b, and it is examined only when Aceptar runs.
  const QString elegida = Dialogos().SeleccionarCarpeta(
      QStringLiteral("Selecciona la carpeta para almacenar los comprobantes XMLs y PDFs."), txtPath_PDFs->text());
  // A cancelled dialog keeps the folder shown.
  if (!elegida.isEmpty()) txtPath_PDFs->setText(QDir::toNativeSeparators(elegida));
}

// Builds a sample from the format, names and paper size in the controls, saved or not, and writes
// nothing to the configuration.
void frmSetUp::VerFormato() {
  VistaFormatoFactura::Entradas e;
  e.formato = FormatoElegido();
  e.nombreComercial = txtNombreComercial->text();
  e.leyendaComercial = txtLeyendaComercial->text();
  e.tamanoCarta = chkTamanoCarta->isChecked();
  Reportes::Documento doc;
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = VistaFormatoFactura::Generar(e, doc, &error);
  // Restored before the result is looked at, so that neither the error box nor the preview opens
  // under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!ok) {
    MsgCritico(error, TituloSistema);
    return;
  }
  // doc is moved into the preview and must not be used after this; e is untouched and still gives
  // the title.
  QPrintPreviewDialog* vista =
      Reportes::CrearVistaPrevia(std::move(doc), QStringLiteral("Formato de factura ") + e.formato, this);
  vista->setObjectName(QStringLiteral("VistaFormato"));
  vista->exec();
}

void frmSetUp::CambiarBases() {
  TrabajoDeVentana trabajo(this);
  // The unique_ptr owns the list window although it also gets a parent. It is destroyed at the end
  // of this method, and a QObject's destructor takes it off its parent's list, so it is not
  // deleted twice.
  std::unique_ptr<QWidget> w(Fabricas::frmMakeInicioDat());
  // Without Qt::Dialog, setParent would turn the window into a plain child drawn inside this one.
  w->setParent(this, Qt::Dialog);
  // exec returns when the list window closes, so the reading below sees what was done in it. A
  // window that is not a QDialog would not be shown at all.
  if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
  // The list window may have changed the working database.
  MostrarConfiguracion();
  // The main window's count of databases shows what the list window changed.
  frmMain::Refrescar();
}

void frmSetUp::MostrarLogo() {
  // An open issuer window comes forward as it is (unsaved edits in it are kept), on its logo tab.
  frmMain& principal = frmMain::Instancia();
  // Must come before the search, which can find the issuer window only once it is in the area. If
  // it did not open, the loop matches nothing and no tab is changed.
  principal.AbrirVentana(frmMain::Menu::Empresa, {});
  // The area holds wrappers, so the type test goes to the widget inside each one; windows of other
  // kinds give a null pointer and are passed over. Index 2 is the third tab.
  for (QMdiSubWindow* sub : principal.Area()->subWindowList())
    if (auto* empresa = dynamic_cast<frmABM_Empresa*>(sub->widget())) empresa->SeleccionarPestana(2);
}

// Made without a parent, like the import window: whoever calls this decides where it lives and
// must see to its deletion.
QWidget* Fabricas::frmSetUp() { return new ::frmSetUp; }
