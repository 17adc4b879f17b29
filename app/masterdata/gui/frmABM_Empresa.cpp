/*
 * Edits the issuer's own data, a single Empresa row, in four tabs: fiscal data, invoice legend,
 * logo with fiscal year and limits, and branch. The base form drives it as it does the other
 * record windows, but navigation, search and deletion are hidden, and an event filter swaps
 * "Nuevo" and "Editar" according to whether the row exists. Data goes from the record to the boxes
 * in MostrarDatos, through ValidarDatos, and back in CopiarAlRegistro. The save is wrapped to
 * notice a changed RFC, which DespuesDeGrabar then reports.
 */
#include "masterdata/gui/frmABM_Empresa.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/CatalogosSAT.h"
#include "masterdata/DatosDelEmisor.h"
#include "masterdata/gui/Controles.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The label of a box: "txtNombre" gives "lblNombre".
QByteArray EtiquetaDe(const char* caja) { return "lbl" + QByteArray(caja).mid(3); }

// Labels get the "NoBorrar" tag unless the caller passes false, as the "0 = Sin límite" note does.
QLabel* Etiqueta(QWidget* padre, const QString& nombre, const QString& texto, bool noBorrar = true) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(nombre);
  if (noBorrar) l->setProperty("tag", QStringLiteral("NoBorrar"));
  return l;
}

// A length of 0 leaves Qt's own limit in place. It is used for the boxes that the window fills
// itself, the logo path and the fiscal regime, where a cut text would be wrong.
QLineEdit* Caja(QWidget* padre, const QString& nombre, int largo) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(nombre);
  if (largo > 0) t->setMaxLength(largo);
  return t;
}


// The minimum is the date that stands for "not set", so the box can hold it. ProponerAnioFiscal
// and ValidarDatos recognise a missing date by comparing the box with that same value.
QDateEdit* Fecha(QWidget* padre, const QString& nombre) {
  auto* d = new QDateEdit(padre);
  d->setObjectName(nombre);
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  d->setMinimumDate(Empresa::FechaSinDefinir());
  return d;
}

// Both texts must stay in lower case: AgregarLeyenda looks for them in a lower-cased copy of the
// legend, and a capital letter here would never be found.
const char* const kLeyendaEfectos = "efectos fiscales al pago";
const char* const kLeyendaRetencion = "impuesto retenido de conformidad con la ley del impuesto al valor agregado";

} // namespace

// The help texts go by button position, so the empty ones keep the places of the buttons this
// window hides. The body hides those buttons, builds the tabs in index order, since RechazarEn
// refers to them by number, and connects the handlers last, when all the widgets exist.
frmABM_Empresa::frmABM_Empresa(QWidget* padre)
    : FormularioABMDe<Empresa>({.nombre = QStringLiteral("frmABM_Empresa"),
                                .titulo = QStringLiteral("Datos Fiscales"),
                                .ancho = 8445,
                                .alto = 6285,
                                .permiso = &Usuarios::Config_Empresa,
                                .ayudas = {QString(), QString(), QStringLiteral("Editar información fiscal"), QString(),
                                           QStringLiteral("Grabar"), QStringLiteral("Cancelar Operación"),
                                           QStringLiteral("Salir")}},
                               padre) {
  // One row, edited in place: no navigation, no search; "&Nuevo" only shows while the row is
  // missing (the empty-table state), and the row is never deleted.
  for (Boton b : {Boton::Primero, Boton::Anterior, Boton::Siguiente, Boton::Ultimo, Boton::Buscar, Boton::Eliminar,
                  Boton::Nuevo})
    cmdboton(b)->setVisible(false);
  // Both buttons are watched because which of the two is shown depends on the enabled state of
  // both; see eventFilter.
  cmdboton(Boton::Nuevo)->installEventFilter(this);
  cmdboton(Boton::Editar)->installEventFilter(this);

  auto* todo = new QVBoxLayout(AreaDatos());
  todo->setContentsMargins(0, 0, 0, 0);
  SSTab1_ = new QTabWidget(AreaDatos());
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));
  SSTab1_->setProperty("tag", QStringLiteral("NO"));
  todo->addWidget(SSTab1_);

  // Tab 0: fiscal data.
  auto* fiscal = new QWidget;
  fiscal->setObjectName(QStringLiteral("Pestana0"));
  fiscal->setProperty("tag", QStringLiteral("NO"));
  auto* g = new QGridLayout(fiscal);
  // Next free cell of the grid, moved on by the lambda below; the order of its calls decides the
  // layout.
  int fila = 0, columna = 0;
  // Narrow fields alternate between columns 0 and 2, and a wide one starts a fresh row and spans
  // three columns. RFC goes to (0, 0) and CURP to (0, 2), which moves on to row 1; Nombre takes
  // all of row 1 and Calle all of row 2; Nº Exterior then starts at (3, 0).
  auto agregar = [&](const char* nombre, const char* etiqueta, int largo, bool ancha = false) {
    if (ancha && columna != 0) {
      ++fila;
      columna = 0;
    }
    // The QByteArray from EtiquetaDe lives until the end of this statement, so its constData() is
    // valid during the call and must not be kept in a variable.
    QLineEdit* t = AgregarCampo({EtiquetaDe(nombre).constData(), QString::fromUtf8(etiqueta), nombre, largo},
                                {.grilla = g, .fila = fila, .columna = columna, .columnas = ancha ? 3 : 1});
    if (ancha || columna == 2) {
      ++fila;
      columna = 0;
    } else {
      columna = 2;
    }
    return t;
  };
  txtRFC_ = agregar("txtRFC", "RFC", 50);
  txtCurp_ = agregar("txtCurp", "CURP", 50);
  txtNombre_ = agregar("txtNombre", "Nombre", 200, true);
  txtCalle_ = agregar("txtCalle", "Calle", 200, true);
  txtNumExterior_ = agregar("txtNumExterior", "Nº Exterior", 50);
  txtNumInterior_ = agregar("txtNumInterior", "Nº Interior", 50);
  txtColonia_ = agregar("txtColonia", "Colonia", 200);
  txtLocalidad_ = agregar("txtLocalidad", "Localidad", 200);
  txtReferencia_ = agregar("txtReferencia", "Referencias", 200, true);
  txtMunicipio_ = agregar("txtMunicipio", "Municipio", 200);
  txtEstado_ = agregar("txtEstado", "Estado", 50);
  txtPais_ = agregar("txtPais", "País", 50);
  txtCP_ = agregar("txtCP", "CP", 50);
  txtTelefono_ = agregar("txtTelefono", "Teléfono", 50);
  txtEmail_ = agregar("txtEmail", "Email", 50);
  txtFax_ = agregar("txtFax", "Fax", 50);
  // Fax is left alone in its row with the next column at 2. Without this step the regime would be
  // placed on top of that row.
  if (columna != 0) ++fila;
  g->addWidget(Etiqueta(fiscal, QStringLiteral("lblRegimen"), QStringLiteral("Régimen Fiscal")), fila, 0);
  cmdSelRegimenFiscal_ = NuevoBoton(fiscal, "cmdSelRegimenFiscal", QString());
  cmdSelRegimenFiscal_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  txtId_Regimen_Fiscal_ = Caja(fiscal, QStringLiteral("txtId_Regimen_Fiscal"), 0);
  // The box shows the regime's text, while its "tag" property carries the Id; typing would
  // separate the two.
  SoloLectura(txtId_Regimen_Fiscal_);
  auto* regimen = new QHBoxLayout;
  regimen->addWidget(cmdSelRegimenFiscal_);
  regimen->addWidget(txtId_Regimen_Fiscal_, 1);
  g->addLayout(regimen, fila, 1, 1, 3);
  // An empty row below the last one takes the spare height and keeps the fields together at the
  // top.
  g->setRowStretch(fila + 1, 1);
  SSTab1_->addTab(fiscal, QStringLiteral("Datos Fiscales"));

  // Tab 1: the legend of the documents.
  auto* leyenda = new QWidget;
  leyenda->setObjectName(QStringLiteral("Pestana1"));
  leyenda->setProperty("tag", QStringLiteral("NO"));
  auto* l1 = new QVBoxLayout(leyenda);
  l1->addWidget(Etiqueta(leyenda, QStringLiteral("lblLeyenda"), QStringLiteral("(personalizar leyenda)")));
  txtLeyenda_ = new QPlainTextEdit(leyenda);
  txtLeyenda_->setObjectName(QStringLiteral("txtLeyenda"));
  txtLeyenda_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  l1->addWidget(txtLeyenda_, 1);
  auto* botonesLeyenda = new QHBoxLayout;
  auto* c1 = NuevoBoton(leyenda, "Command1", QStringLiteral("Agregar \"Efectos Fiscales al Pago\""));
  auto* c3 = NuevoBoton(leyenda, "Command3",
                   QStringLiteral("Agregar \"impuesto retenido de conformidad con la ley del impuesto al valor agregado\""));
  auto* c4 = NuevoBoton(leyenda, "Command4", QStringLiteral("Limpiar"));
  botonesLeyenda->addWidget(c1);
  botonesLeyenda->addWidget(c3);
  botonesLeyenda->addWidget(c4);
  l1->addLayout(botonesLeyenda);
  c3->setMinimumWidth(0);
  l1->setStretch(1, 1);
  SSTab1_->addTab(leyenda, QStringLiteral("Leyenda Factura"));

  // Tab 2: logo, fiscal year and billing limits.
  auto* logo = new QWidget;
  logo->setObjectName(QStringLiteral("Pestana2"));
  logo->setProperty("tag", QStringLiteral("NO"));
  auto* g2 = new QGridLayout(logo);
  g2->addWidget(Etiqueta(logo, QStringLiteral("lblSeleccioneLogo"), QStringLiteral("Seleccione su logo (en formato jpg)")),
                0, 0, 1, 3);
  txtPath_Logo_ = Caja(logo, QStringLiteral("txtPath_Logo"), 0);
  // The path changes only through the two buttons, which update the picture at the same time.
  SoloLectura(txtPath_Logo_);
  auto* cmdSelCarpeta = NuevoBoton(logo, "cmdSelCarpeta", QString());
  cmdSelCarpeta->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  auto* command2 = NuevoBoton(logo, "Command2", QString(), QStringLiteral("Quitar logo elegido"));
  command2->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
  g2->addWidget(cmdSelCarpeta, 1, 0);
  g2->addWidget(txtPath_Logo_, 1, 1, 1, 3);
  g2->addWidget(command2, 1, 4);
  imgLogo_ = new QLabel(logo);
  imgLogo_->setObjectName(QStringLiteral("imgLogo"));
  imgLogo_->setProperty("imagen", true);
  imgLogo_->setFixedSize(Twips(1980), Twips(2265));
  imgLogo_->setFrameShape(QFrame::Box);
  // The picture is stretched to the fixed frame without keeping its proportions. The frame is 1980
  // by 2265, a ratio of about 0.87, close to the 0.86 of the recommended 128 x 148, so such an
  // image is hardly distorted.
  imgLogo_->setScaledContents(true);
  // Takes rows 2 to 7 on the left, beside the fiscal year and the limits; the recommendation
  // follows in row 8.
  g2->addWidget(imgLogo_, 2, 0, 6, 2, Qt::AlignTop);
  g2->addWidget(Etiqueta(logo, QStringLiteral("lblRecomendacion"),
                         QStringLiteral("Se recomienda utilizar una imágen de 128 píxeles x 148 píxeles, en formato JPG")),
                8, 0, 1, 5);
  dtInicio_ = Fecha(logo, QStringLiteral("dtInicioAñoFiscal"));
  dtFin_ = Fecha(logo, QStringLiteral("dtFinAñoFiscal"));
  auto* cmdCalcularUnAno = NuevoBoton(logo, "cmdCalcularUnAño", QStringLiteral("Calcular un año"));
  g2->addWidget(Etiqueta(logo, QStringLiteral("lblInicioAnoFiscal"), QStringLiteral("Inicio de Año Fiscal")), 2, 2);
  g2->addWidget(dtInicio_, 2, 3);
  g2->addWidget(Etiqueta(logo, QStringLiteral("lblFinAnoFiscal"), QStringLiteral("Fin de Año Fiscal")), 3, 2);
  g2->addWidget(dtFin_, 3, 3);
  g2->addWidget(cmdCalcularUnAno, 4, 3);
  txtMaximaFacturacionAnual_ = AgregarCampo({"lblLimiteAnual", QStringLiteral("Límite Anual"), "txtMaximaFacturacionAnual"},
                                            {.grilla = g2, .fila = 5, .columna = 2});
  txtMaximoPorFactura_ = AgregarCampo({"lblLimitePorFactura", QStringLiteral("Límite por factura"), "txtMaximoPorFactura"},
                                      {.grilla = g2, .fila = 6, .columna = 2});
  g2->addWidget(Etiqueta(logo, QStringLiteral("Label1"), QStringLiteral("0 = Sin límite"), false), 7, 3);
  g2->setColumnStretch(3, 1);
  SSTab1_->addTab(logo, QStringLiteral("Logo"));

  // Tab 3: the branch invoices are issued from.
  auto* sucursal = new QWidget;
  sucursal->setObjectName(QStringLiteral("Pestana3"));
  sucursal->setProperty("tag", QStringLiteral("NO"));
  auto* g3 = new QGridLayout(sucursal);
  g3->addWidget(Etiqueta(sucursal, QStringLiteral("lblSucursales"), QStringLiteral("Para emisión de facturas desde sucursales:")),
                0, 0, 1, 2);
  // Row 0 is the heading. The seven boxes take rows 1 to 7, so f3 ends at 8, the empty row that
  // receives the stretch.
  int f3 = 1;
  auto sucursalCaja = [&](const char* nombre, const char* etiqueta, int largo) {
    return AgregarCampo({EtiquetaDe(nombre).constData(), QString::fromUtf8(etiqueta), nombre, largo},
                        {.grilla = g3, .fila = f3++, .columna = 0});
  };
  txtSucCalle_ = sucursalCaja("txtSucCalle", "Calle", 250);
  txtSucColonia_ = sucursalCaja("txtSucColonia", "Colonia", 250);
  txtSucLocalidad_ = sucursalCaja("txtSucLocalidad", "Localidad", 250);
  txtSucMunicipio_ = sucursalCaja("txtSucMunicipio", "Municipio", 250);
  txtSucEstado_ = sucursalCaja("txtSucEstado", "Estado", 250);
  txtSucPais_ = sucursalCaja("txtSucPais", "País", 50);
  txtSucCP_ = sucursalCaja("txtSucCP", "CP", 50);
  g3->setRowStretch(f3, 1);
  SSTab1_->addTab(sucursal, QStringLiteral("Sucursal"));

  // Key filters and leave handlers.
  AplicarFiltroTeclas(txtRFC_, FiltroRFC);
  // Takes these characters out of the name on leaving the box: "A.B. (Norte)" becomes "AB Norte".
  // The box is written only if something was removed, so an untouched name sends no change signal
  // and keeps its cursor.
  AlSalir(txtNombre_, [this] {
    QString t = txtNombre_->text();
    for (const QChar c : QStringLiteral(":()./\\|°")) t.remove(c);
    if (t != txtNombre_->text()) txtNombre_->setText(t);
  });
  // An emptied limit goes back to a formatted zero, which in these two boxes means no limit. The
  // lambda copies the pointer because the loop variable is gone by the time it runs.
  for (QLineEdit* limite : {txtMaximaFacturacionAnual_, txtMaximoPorFactura_}) {
    AplicarFiltroTeclas(limite, SoloDecimales);
    AlSalir(limite, [limite] {
      if (limite->text().trimmed().isEmpty()) limite->setText(Regional::FormatoMoneda(Moneda(), CantidadDecimales));
    });
  }

  connect(cmdSelRegimenFiscal_, &QPushButton::clicked, this, [this] { Ejecutar([this] { ElegirRegimenFiscal(); }); });
  // The first text is the one searched for, in lower case; the second is what gets added, with its
  // separator and capitals.
  connect(c1, &QPushButton::clicked, this,
          [this] { AgregarLeyenda(QString::fromLatin1(kLeyendaEfectos), QStringLiteral(" - Efectos fiscales al pago")); });
  connect(c3, &QPushButton::clicked, this, [this] {
    AgregarLeyenda(QString::fromLatin1(kLeyendaRetencion),
                   QStringLiteral(" - Impuesto retenido de conformidad con la Ley del Impuesto al Valor Agregado"));
  });
  connect(c4, &QPushButton::clicked, txtLeyenda_, &QPlainTextEdit::clear);
  connect(cmdSelCarpeta, &QPushButton::clicked, this, [this] { ElegirLogo(); });
  // Path and picture are cleared together; the path alone would leave on screen a logo that is not
  // going to be saved.
  connect(command2, &QPushButton::clicked, this, [this] {
    txtPath_Logo_->clear();
    imgLogo_->clear();
  });
  // The end is worked out from the start date in the box at that moment; changing the start later
  // does not move the end until the button is pressed again.
  connect(cmdCalcularUnAno, &QPushButton::clicked, this,
          [this] { dtFin_->setDate(Empresa::FinDeAnioFiscal(dtInicio_->date())); });
}

// Tabs count from 0: fiscal data, legend, logo, branch. Qt ignores an index outside that range.
void frmABM_Empresa::SeleccionarPestana(int indice) { SSTab1_->setCurrentIndex(indice); }

// "&Nuevo" stands behind "&Editar": it shows only while it is the way to create the row.
bool frmABM_Empresa::eventFilter(QObject* objeto, QEvent* evento) {
  QPushButton* nuevo = cmdboton(Boton::Nuevo);
  QPushButton* editar = cmdboton(Boton::Editar);
  // EnabledChange arrives after the state has changed, so isEnabled() already gives the new value.
  // Changing the visibility below does not send this event, so the filter does not set itself off
  // again.
  if (evento->type() == QEvent::EnabledChange && (objeto == nuevo || objeto == editar)) {
    // Only "Nuevo" enabled with "Editar" disabled shows "Nuevo". When both are disabled "Editar"
    // stays in place, greyed out, so exactly one of the two is shown in every case.
    const bool soloNuevo = nuevo->isEnabled() && !editar->isEnabled();
    nuevo->setVisible(soloNuevo);
    editar->setVisible(!soloNuevo);
  }
  // The event is only watched, not consumed: the buttons still need it to repaint themselves.
  return FormularioABMDe<Empresa>::eventFilter(objeto, evento);
}

// Order matters at the end: MostrarLogo reads the path from its box, so the texts must be set
// before it is called. The first tab is brought back each time, including after a save, because
// DespuesDeGrabar calls this too.
void frmABM_Empresa::MostrarDatos() {
  SSTab1_->setCurrentIndex(0);
  const Empresa& e = R();
  const std::pair<QLineEdit*, QString> textos[] = {
      {txtRFC_, e.RFC()},           {txtNombre_, e.Nombre()},         {txtCalle_, e.Calle()},
      {txtNumExterior_, e.NumExterior()}, {txtNumInterior_, e.NumInterior()}, {txtColonia_, e.Colonia()},
      {txtLocalidad_, e.Localidad()}, {txtReferencia_, e.Referencia()}, {txtMunicipio_, e.Municipio()},
      {txtEstado_, e.estado()},     {txtPais_, e.Pais()},             {txtCP_, e.CP()},
      {txtCurp_, e.Curp()},         {txtTelefono_, e.Telefono()},     {txtEmail_, e.Email()},
      {txtFax_, e.Fax()},           {txtPath_Logo_, e.Logo()},        {txtSucCalle_, e.SucCalle()},
      {txtSucColonia_, e.SucColonia()}, {txtSucLocalidad_, e.SucLocalidad()}, {txtSucMunicipio_, e.SucMunicipio()},
      {txtSucEstado_, e.SucEstado()}, {txtSucPais_, e.SucPais()},     {txtSucCP_, e.SucCp()},
  };
  for (const auto& [caja, texto] : textos) caja->setText(texto);
  txtLeyenda_->setPlainText(e.Leyenda());
  dtInicio_->setDate(e.InicioAñoFiscal().date());
  dtFin_->setDate(e.FinAñoFiscal().date());
  // Shown with the configured number of decimals, the same format CopiarAlRegistro uses when it
  // reads the limits back.
  txtMaximaFacturacionAnual_->setText(Regional::FormatoMoneda(e.MaximaFacturacionAnual(), CantidadDecimales));
  txtMaximoPorFactura_->setText(Regional::FormatoMoneda(e.MontoMaximoPorFactura(), CantidadDecimales));
  MostrarLogo();
  MostrarRegimenFiscal(e.Id_RegimenFiscal());
}

// Fiscal-year dates never set: the current calendar year is proposed, the user may change it.
void frmABM_Empresa::ProponerAnioFiscal(bool siempre) {
  // Without siempre, the dates are left alone only if both are set. If just one is missing both
  // are replaced, so the pair always describes one whole year, for example 01/01/2024 to
  // 31/12/2024.
  if (!siempre && dtInicio_->date() != Empresa::FechaSinDefinir() && dtFin_->date() != Empresa::FechaSinDefinir())
    return;
  const int anio = Hoy().date().year();
  dtInicio_->setDate(QDate(anio, 1, 1));
  dtFin_->setDate(QDate(anio, 12, 31));
}

// A new row has no dates worth keeping, so the current year is written over whatever the boxes
// show.
void frmABM_Empresa::Proponer() { ProponerAnioFiscal(true); }

// An existing row keeps its fiscal year; the proposal only fills in dates that were never set.
void frmABM_Empresa::AlEditar() { ProponerAnioFiscal(false); }

// An empty path, a missing file and a file that is no image all end in an empty picture. The path
// stays in its box, so a logo that is out of reach for a while is not lost by saving.
void frmABM_Empresa::MostrarLogo() {
  const QString ruta = txtPath_Logo_->text().trimmed();
  const QPixmap imagen = ruta.isEmpty() || !ExisteArchivo(ruta) ? QPixmap() : QPixmap(ruta);
  if (imagen.isNull()) imgLogo_->clear();
  else imgLogo_->setPixmap(imagen);
}

void frmABM_Empresa::ElegirLogo() {
  const QString ruta = Dialogos().AbrirArchivo(QString(), QString(),
                                               QStringLiteral("Archivos JPG (*.jpg *.JPG);;Todos los archivos (*.*)"));
  // The filter also offers all files, so loading the image is the real check. An empty path or an
  // unreadable file removes the current logo, both path and picture.
  const QPixmap imagen = ruta.isEmpty() ? QPixmap() : QPixmap(ruta);
  if (imagen.isNull()) {
    txtPath_Logo_->clear();
    imgLogo_->clear();
    return;
  }
  txtPath_Logo_->setText(ruta);
  imgLogo_->setPixmap(imagen);
}

// Adds the text at the end unless the legend already has it in any mix of capitals, so a second
// press does nothing: "Nota" becomes "Nota - Efectos fiscales al pago" once. The parameter buscada
// must come in lower case, and agregada must contain it, or the repetition would not be noticed.
void frmABM_Empresa::AgregarLeyenda(const QString& buscada, const QString& agregada) {
  if (txtLeyenda_->toPlainText().trimmed().toLower().contains(buscada)) return;
  txtLeyenda_->setPlainText(txtLeyenda_->toPlainText() + agregada);
}

// Keeps the tag and the visible text in step. It is called for a record without a regime too, so
// the catalogue must give at least two texts for Id 0 as well.
void frmABM_Empresa::MostrarRegimenFiscal(qint32 id) {
  const QStringList regimen = CatalogosSAT::Fila(CatalogosSAT::Catalogo::RegimenFiscal, id);
  txtId_Regimen_Fiscal_->setProperty("tag", QString::number(id));
  txtId_Regimen_Fiscal_->setText(regimen[0] + QStringLiteral(" - ") + regimen[1]);
}

// Without a choice the result is -1 and the regime is emptied. ValidarDatos then refuses to save
// until one is picked.
void frmABM_Empresa::ElegirRegimenFiscal() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Regímenes fiscales"),
                                    CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::RegimenFiscal),
                                    {QStringLiteral("Codigo"), QStringLiteral("Régimen")}, {1500, 4500})
                        .value_or(-1);
  if (id > 0) return MostrarRegimenFiscal(id);
  txtId_Regimen_Fiscal_->setProperty("tag", QString());
  txtId_Regimen_Fiscal_->clear();
}

// The branch is optional but not partial: no boxes filled or all seven. With only the street and
// the postal code llenas is 2 and the answer is false. Spaces do not count as content.
bool frmABM_Empresa::SucursalCompleta() const {
  int llenas = 0;
  const QLineEdit* cajas[] = {txtSucCalle_, txtSucColonia_, txtSucLocalidad_, txtSucMunicipio_,
                              txtSucEstado_, txtSucPais_,   txtSucCP_};
  for (const QLineEdit* c : cajas)
    if (!c->text().trimmed().isEmpty()) ++llenas;
  // The 7 is the number of boxes in the array above; a new branch field changes both.
  return llenas == 0 || llenas == 7;
}

// The tab is opened first so that the control is on the visible page when Rechazar points the user
// to it. The index must be that of the tab holding the control.
bool frmABM_Empresa::RechazarEn(int pestana, QWidget* control, const QString& texto) {
  SSTab1_->setCurrentIndex(pestana);
  return Rechazar(control, texto);
}

// Checks in tab order and stops at the first failure, so the user is taken to one problem at a
// time. CopiarAlRegistro relies on it: it reads the limits and the regime without reporting errors
// of its own.
bool frmABM_Empresa::ValidarDatos() {
  if (txtRFC_->text().trimmed().isEmpty())
    return RechazarEn(0, txtRFC_, QStringLiteral("El RFC emisor es un dato OBLIGATORIO"));
  if (txtNombre_->text().trimmed().isEmpty())
    return RechazarEn(0, txtNombre_, QStringLiteral("El NOMBRE del emisor es un dato OBLIGATORIO"));
  // A regime must be chosen: an empty tag or the Id 0 of "no regime" is refused.
  if (txtId_Regimen_Fiscal_->property("tag").toString().trimmed().toInt() < 1)
    return RechazarEn(0, cmdSelRegimenFiscal_, QStringLiteral("El RÉGIMEN FISCAL del emisor es un dato OBLIGATORIO"));
  if (txtCP_->text().trimmed().isEmpty()) return RechazarEn(0, txtCP_, QStringLiteral("El CP es un dato obligatorio"));
  if (txtEmail_->text().trimmed().isEmpty())
    return RechazarEn(0, txtEmail_, QStringLiteral("Su Email es un dato obligatorio"));
  const std::pair<QLineEdit*, const char*> limites[] = {
      {txtMaximaFacturacionAnual_, "El Límite Anual no es un número válido"},
      {txtMaximoPorFactura_, "El Límite por factura no es un número válido"},
  };
  // A blank limit is completed with "0", meaning no limit, before it is read; whatever still
  // cannot be read as an amount is refused in tab 2.
  for (const auto& [caja, texto] : limites) {
    if (caja->text().trimmed().isEmpty()) caja->setText(QStringLiteral("0"));
    if (!Regional::LeerMoneda(caja->text())) return RechazarEn(2, caja, QString::fromUtf8(texto));
  }
  // One message covers both dates, and it points to the start date even when only the end is
  // missing.
  if (dtInicio_->date() == Empresa::FechaSinDefinir() || dtFin_->date() == Empresa::FechaSinDefinir())
    return RechazarEn(2, dtInicio_, QStringLiteral("Las fechas de inicio y fin de año fiscal son datos obligatorios"));
  if (!SucursalCompleta())
    return RechazarEn(3, txtSucCalle_, QStringLiteral("Si tiene sucursales, debe ingresar todos los datos requeridos"));
  return true;
}

// Writes the boxes to the record without trimming them. It expects ValidarDatos to have passed,
// since a limit that cannot be read would silently become zero here.
void frmABM_Empresa::CopiarAlRegistro() {
  Empresa& e = R();
  e.setRFC(txtRFC_->text());
  e.setNombre(txtNombre_->text());
  e.setCalle(txtCalle_->text());
  e.setNumExterior(txtNumExterior_->text());
  e.setNumInterior(txtNumInterior_->text());
  e.setColonia(txtColonia_->text());
  e.setLocalidad(txtLocalidad_->text());
  e.setReferencia(txtReferencia_->text());
  e.setMunicipio(txtMunicipio_->text());
  e.setestado(txtEstado_->text());
  e.setPais(txtPais_->text());
  e.setCP(txtCP_->text());
  e.setCurp(txtCurp_->text());
  e.setTelefono(txtTelefono_->text());
  e.setEmail(txtEmail_->text());
  e.setFax(txtFax_->text());
  e.setLeyenda(txtLeyenda_->toPlainText());
  e.setLogo(txtPath_Logo_->text());
  e.setSucCalle(txtSucCalle_->text());
  e.setSucColonia(txtSucColonia_->text());
  e.setSucLocalidad(txtSucLocalidad_->text());
  e.setSucMunicipio(txtSucMunicipio_->text());
  e.setSucEstado(txtSucEstado_->text());
  e.setSucPais(txtSucPais_->text());
  e.setSucCp(txtSucCP_->text());
  // The Id comes from the tag, not from the visible text; the check has already refused anything
  // below 1.
  e.setId_RegimenFiscal(txtId_Regimen_Fiscal_->property("tag").toString().trimmed().toInt());
  e.setUltimaNotaDeVenta(0);
  e.setSerieNotasDeVenta(QString());
  // Only days matter here: with an invalid QTime, QDateTime sets a valid date to midnight.
  e.setInicioAñoFiscal(QDateTime(dtInicio_->date(), QTime()));
  e.setFinAñoFiscal(QDateTime(dtFin_->date(), QTime()));
  // The amount the box shows, at the configured number of decimals (the check refused any other text).
  auto limite = [](const QLineEdit* caja) {
    const Moneda m = Regional::LeerMoneda(caja->text()).value_or(Moneda());
    return Regional::LeerMoneda(Regional::FormatoMoneda(m, CantidadDecimales)).value_or(Moneda());
  };
  e.setMaximaFacturacionAnual(limite(txtMaximaFacturacionAnual_));
  e.setMontoMaximoPorFactura(limite(txtMaximoPorFactura_));
}

// The RFC in force must be read before the base class saves, because afterwards there may be
// nothing left to compare with. A failed save leaves the mark at false, and spaces around the RFC
// do not count as a change.
bool frmABM_Empresa::GrabarRegistro() {
  const QString antes = RfcEmpresa().trimmed();
  const bool grabado = FormularioABMDe<Empresa>::GrabarRegistro();
  rfcCambiado_ = grabado && R().RFC().trimmed() != antes;
  return grabado;
}

// Shows the record again as it was saved, then gives the notice if GrabarRegistro marked a change
// of RFC.
void frmABM_Empresa::DespuesDeGrabar() {
  MostrarDatos();
  // Documents already sent are settled with the RFC they were sent with: the administrator is told which.
  if (!rfcCambiado_) return;
  // Cleared before the message, so that one change gives one notice. An empty notice means there
  // is nothing to tell, and no message appears.
  rfcCambiado_ = false;
  if (const QString aviso = AvisoDeCambioDeRfc(); !aviso.isEmpty()) MsgInformacion(aviso, TituloSistema);
}

FormularioABM::Busqueda frmABM_Empresa::DatosDeBusqueda() const {
  // Never used: the search button does not show in this window.
  return {QStringLiteral("Búsqueda de Empresa"), Consulta(QString()), {}, {}};
}

// As in the other window factories, :: is needed to name the class, because the function has the
// same name.
QWidget* Fabricas::frmABM_Empresa() { return new ::frmABM_Empresa; }
