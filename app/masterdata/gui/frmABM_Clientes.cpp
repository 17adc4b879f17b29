/*
 * Builds the customer window: a header above four tabs, plus the steps its base form needs to
 * show, check and store one Clientes record. MostrarDatos copies the record R() into the boxes,
 * ValidarDatos checks and completes what was typed, and CopiarAlRegistro carries the boxes back,
 * so it counts on the defaults filled in by the check. The CFDI use travels apart: its box only
 * shows text, while the Id lives in the box's "tag" property. The two grids are never written
 * back; they are filled from the Id of the record shown.
 */
#include "masterdata/gui/frmABM_Clientes.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/Config.h"
#include "core/ConsultaPaginada.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/Regional.h"
#include "core/Usuarios.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "masterdata/CatalogosSAT.h"
#include "masterdata/gui/Controles.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page has no parent here; QTabWidget::addTab takes ownership of it later, so each page made
// with this must end up in a tab.
QWidget* Pagina(const char* nombre) {
  auto* p = new QWidget;
  p->setObjectName(QString::fromLatin1(nombre));
  p->setProperty("tag", QStringLiteral("NO"));
  return p;
}

// Names are plain ASCII and read as Latin-1; the help text is read as UTF-8 because it may hold
// accents. Auto-default is turned off so that in a dialog the Enter key does not press the button.
QPushButton* BotonDeUso(QWidget* padre, const char* nombre, QStyle::StandardPixmap icono, const char* ayuda) {
  auto* b = new QPushButton(padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setIcon(padre->style()->standardIcon(icono));
  b->setToolTip(QString::fromUtf8(ayuda));
  b->setAutoDefault(false);
  return b;
}

Grilla* NuevaGrilla(QWidget* padre, const char* nombre) {
  auto* g = new Grilla(padre);
  g->setObjectName(QString::fromLatin1(nombre));
  g->setProperty("tag", QStringLiteral("NO"));
  return g;
}

// Declared ahead of the column tables below, which use them while they are being initialised.
const Qt::Alignment kCentro = Qt::AlignCenter, kIzquierda = Qt::AlignLeft | Qt::AlignVCenter,
                    kDerecha = Qt::AlignRight | Qt::AlignVCenter;

// The order is a contract with LlenarComprobantesCliente, which writes its seven texts in this
// same order. The Id has width 0 because it is there for VerComprobante, not for the user; a
// column put before it would change the document that gets opened.
const std::vector<ColumnaGrilla> kComprobantes = {
    {"Id", 0, kCentro},      {"Fecha", 1000, kCentro}, {"Comprobante", 2000, kIzquierda}, {"Total", 1000, kDerecha},
    {"NC", 1000, kDerecha}, {"Pagado", 1000, kDerecha}, {"Saldo", 100, kDerecha}};
// Same contract with LlenarConceptosCliente: date, code, description and quantity, in that order.
const std::vector<ColumnaGrilla> kConceptos = {
    {"Fecha", 1000, kCentro}, {"Código", 1000, kCentro}, {"Concepto", 4000, kIzquierda}, {"Cantidad", 100, kDerecha}};

// A null amount gives an empty cell, which keeps "no value" apart from a formatted zero.
QString Importe(const Valor& v) { return v.EsNulo() ? QString() : Regional::FormatoMoneda(v.Importe(), CantidadDecimales); }

// Shows the day without the time. Text that cannot be read as a database date is shown as it came
// instead of being lost.
QString FechaDe(const Valor& v) {
  const auto f = Regional::LeerFechaBD(v.Texto());
  return f ? Regional::FormatoFecha(f->date()) : v.Texto();
}

} // namespace

// The braces describe the window to the base form: size, required right, help texts and one button
// of its own, "Bitácora", which arrives at BotonPropio as Boton::Propio1. The body then creates
// each widget, gives it its object name and wires the handlers, so the member pointers may be used
// only after it has run.
frmABM_Clientes::frmABM_Clientes(QWidget* padre)
    : FormularioABMDe<Clientes>(
          {.nombre = QStringLiteral("frmABM_Clientes"),
           .titulo = QStringLiteral("Clientes"),
           .ancho = 8535,
           .alto = 6840,
           .permiso = &Usuarios::Abm_Clientes,
           .propios = {QStringLiteral("Bitácora")},
           .ayudas = {QStringLiteral("Buscar cliente"), QStringLiteral("Nuevo Cliente"), QStringLiteral("Editar datos de Cliente"),
                      QStringLiteral("Eliminar Cliente de la base de datos"), QStringLiteral("Grabar"),
                      QStringLiteral("Cancelar Operación"), QStringLiteral("Salir")}},
          padre) {
  auto* todo = new QVBoxLayout(AreaDatos());
  todo->setContentsMargins(0, 0, 0, 0);

  // Above the tabs.
  auto* arriba = new QGridLayout;
  todo->addLayout(arriba);
  txtCodigo_ = AgregarCampo({"lblCodigo", QStringLiteral("Código"), "txtCodigo", 50}, {.grilla = arriba, .fila = 0});
  dtFecha_ = AgregarCampo<QDateEdit>({"lblFechaAlta", QStringLiteral("Fecha de Alta"), "dtFecha"},
                                     {.grilla = arriba, .fila = 0, .columna = 2});
  dtFecha_->setCalendarPopup(true);
  dtFecha_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  txtCliente_ = AgregarCampo({"lblCliente", QStringLiteral("Cliente"), "txtCliente", 200},
                             {.grilla = arriba, .fila = 1, .columnas = 3});
  txtEmail_ = AgregarCampo({"lblEmail", QStringLiteral("Email"), "txtEmail"}, {.grilla = arriba, .fila = 2, .columnas = 3});
  // Only the first box column grows with the window; the date keeps its natural width.
  arriba->setColumnStretch(1, 1);
  AplicarFiltroTeclas(txtCodigo_, TeclaMayuscula);
  AplicarFiltroTeclas(txtCliente_, TeclaMayuscula);

  SSTab1_ = new QTabWidget(AreaDatos());
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));
  SSTab1_->setProperty("tag", QStringLiteral("NO"));
  todo->addWidget(SSTab1_, 1);

  // "Fiscal".
  QWidget* fiscal = Pagina("PestanaFiscal");
  auto* g = new QGridLayout(fiscal);
  // Places a field by row and column. The tab holds two fields per row, at columns 0 and 2, with
  // the boxes in the stretching columns 1 and 3: RFC goes to (0, 0) and Calle to (0, 2).
  auto caja = [&](const char* etiqueta, const char* texto, const char* nombre, int largo, int fila, int columna,
                  int columnas = 1) {
    return AgregarCampo({etiqueta, QString::fromUtf8(texto), nombre, largo},
                        {.grilla = g, .fila = fila, .columna = columna, .columnas = columnas});
  };
  txtRFC_ = caja("lblRFC", "RFC", "txtRFC", 50, 0, 0);
  txtCalle_ = caja("lblCalle", "Calle", "txtCalle", 200, 0, 2);
  txtNumExterior_ = caja("lblNumExterior", "Nº Exterior", "txtNumExterior", 50, 1, 0);
  txtNumInterior_ = caja("lblNumInterior", "Nº Interior", "txtNumInterior", 50, 1, 2);
  txtColonia_ = caja("lblColonia", "Colonia", "txtColonia", 200, 2, 0);
  txtLocalidad_ = caja("lblLocalidad", "Localidad", "txtLocalidad", 200, 2, 2);
  txtMunicipio_ = caja("lblMunicipio", "Municipio", "txtMunicipio", 200, 3, 0);
  txtEstado_ = caja("lblEstado", "Estado", "txtEstado", 200, 3, 2);
  txtPais_ = caja("lblPais", "País", "txtPais", 200, 4, 0);
  txtCP_ = caja("lblCP", "CP", "txtCP", 50, 4, 2);
  // The CFDI use: shown by the window from the Id it keeps in the box's tag.
  auto* lblUso = new QLabel(QStringLiteral("Uso CFDI"), fiscal);
  lblUso->setObjectName(QStringLiteral("lblUsoCFDI"));
  lblUso->setProperty("tag", QStringLiteral("NoBorrar"));
  cmdSelUsoCFDI_ = BotonDeUso(fiscal, "cmdSelUsoCFDI", QStyle::SP_FileDialogContentsView,
                              "Seleccionar uso default de CFDI para cliente");
  // Holds two things: the visible "code - description" text and, in its "tag" property, the Id
  // that is saved. The length limit can cut only the text, never the Id.
  txtId_UsoDefaultCFDI_ = new QLineEdit(fiscal);
  txtId_UsoDefaultCFDI_->setObjectName(QStringLiteral("txtId_UsoDefaultCFDI"));
  txtId_UsoDefaultCFDI_->setMaxLength(200);
  // Typing is blocked because typed text would not change the Id in the tag; the use changes
  // through the two buttons beside the box.
  SoloLectura(txtId_UsoDefaultCFDI_);
  cmdBorrarUsoCFDI_ = BotonDeUso(fiscal, "cmdBorrarUsoCFDI", QStyle::SP_DialogDiscardButton,
                                 "Borrar uso default de CFDI del cliente");
  auto* uso = new QHBoxLayout;
  uso->addWidget(cmdSelUsoCFDI_);
  uso->addWidget(txtId_UsoDefaultCFDI_, 1);
  uso->addWidget(cmdBorrarUsoCFDI_);
  g->addWidget(lblUso, 5, 0);
  // Button, box and button share the space of columns 1 to 3, so the row lines up with the fields
  // above.
  g->addLayout(uso, 5, 1, 1, 3);
  txtReferencia_ = AgregarCampo<QPlainTextEdit>({"lblReferencia", QStringLiteral("Referencias"), "txtReferencia"},
                                                {.grilla = g, .fila = 6, .columnas = 3});
  txtReferencia_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  SSTab1_->addTab(fiscal, QStringLiteral("Fiscal"));

  // "Contacto".
  QWidget* contacto = Pagina("PestanaContacto");
  auto* gc = new QGridLayout(contacto);
  // Row counter shared by reference with the lambda below, so the order of the calls is the order
  // on screen: Contacto takes row 0, URL row 4, and fc is then 5, the row of the notes.
  int fc = 0;
  auto cajaContacto = [&](const char* etiqueta, const char* texto, const char* nombre) {
    return AgregarCampo({etiqueta, QString::fromUtf8(texto), nombre, 50}, {.grilla = gc, .fila = fc++});
  };
  txtContacto_ = cajaContacto("lblContacto", "Contacto", "txtContacto");
  txtTelefono_ = cajaContacto("lblTelefono", "Teléfono", "txtTelefono");
  txtcelular_ = cajaContacto("lblcelular", "Celular", "txtcelular");
  txtFax_ = cajaContacto("lblFax", "Fax", "txtFax");
  txturl_ = cajaContacto("lblurl", "URL", "txturl");
  txtNotas_ = AgregarCampo<QPlainTextEdit>({"lblNotas", QStringLiteral("Notas"), "txtNotas"}, {.grilla = gc, .fila = fc});
  txtNotas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SSTab1_->addTab(contacto, QStringLiteral("Contacto"));

  // "CFDIs" and "Conceptos Vendidos": they work in browse mode too.
  QWidget* cfdis = Pagina("PestanaCFDIs");
  auto* lv = new QVBoxLayout(cfdis);
  vsComprobantes_ = NuevaGrilla(cfdis, "vsComprobantes");
  lv->addWidget(vsComprobantes_, 1);
  cmdVerComprobante_ = new QPushButton(QStringLiteral("Ver Comprobante"), cfdis);
  cmdVerComprobante_->setObjectName(QStringLiteral("cmdVerComprobante"));
  cmdVerComprobante_->setProperty("tag", QStringLiteral("NO"));
  cmdVerComprobante_->setAutoDefault(false);
  lv->addWidget(cmdVerComprobante_, 0, Qt::AlignRight);
  SSTab1_->addTab(cfdis, QStringLiteral("CFDIs"));
  QWidget* conceptos = Pagina("PestanaConceptos");
  auto* lc = new QVBoxLayout(conceptos);
  vsConceptos_ = NuevaGrilla(conceptos, "vsConceptos");
  lc->addWidget(vsConceptos_);
  SSTab1_->addTab(conceptos, QStringLiteral("Conceptos Vendidos"));

  // Keys and leave handlers.
  AplicarFiltroTeclas(txtRFC_, FiltroRFC);
  // This is only a warning when the user leaves the box. ValidarDatos does not repeat the date
  // check, so such an RFC can still be saved.
  AlSalir(txtRFC_, [this] {
    if (!ValidarFechaRFC(txtRFC_->text()))
      MsgInformacion(QStringLiteral("El RFC ingresado puede ocasionar problemas al momento de timbrar facturas"),
                     QStringLiteral("Revisar RFC"));
  });

  connect(cmdSelUsoCFDI_, &QPushButton::clicked, this, [this] { Ejecutar([this] { ElegirUsoCFDI(); }); });
  // Text and tag must be cleared together, or the old Id would be saved under an empty box. The
  // "0" here and the empty tag used elsewhere both end up as Id 0 in the record.
  connect(cmdBorrarUsoCFDI_, &QPushButton::clicked, this, [this] {
    txtId_UsoDefaultCFDI_->clear();
    txtId_UsoDefaultCFDI_->setProperty("tag", QStringLiteral("0"));
  });
  connect(cmdVerComprobante_, &QPushButton::clicked, this, [this] { VerComprobante(); });
  // Double click takes the same path as the button; the check for a valid row is inside
  // VerComprobante, so both are covered.
  connect(vsComprobantes_, &Grilla::DobleClick, this, [this] { VerComprobante(); });
}

// Gives both grids their columns before any customer is loaded into them and starts on the
// "Fiscal" tab.
void frmABM_Clientes::Preparar() {
  FormatearGrillaComprobantes();
  FormatearGrillaConceptos();
  SSTab1_->setCurrentIndex(0);
}

void frmABM_Clientes::FormatearGrillaComprobantes() { FormatearGrilla(vsComprobantes_, kComprobantes); }

void frmABM_Clientes::FormatearGrillaConceptos() { FormatearGrilla(vsConceptos_, kConceptos); }

// A customer of years holds tens of thousands of documents and lines: the grids read them a page
// at a time as they are shown.
void frmABM_Clientes::LlenarComprobantesCliente() {
  // Row 0 is the heading, so one row means an empty grid. This drops the previous customer's
  // documents even when the new one has none.
  vsComprobantes_->setFilas(1);
  const auto consulta = Clientes::ConsultaComprobantesDelCliente(R().Id());
  // A missing query counts as zero rows, so the dereference further down is reached only when
  // there is a query.
  const int filas = consulta ? ContarFilas(*consulta) : 0;
  // The page reader keeps its own copies of the query and the row count because the grid may call
  // it after this method has returned, when the local variables are gone. It must not capture them
  // by reference.
  if (filas > 0)
    vsComprobantes_->CargarPaginas(filas, [c = *consulta, filas](int desde, int cuantas) {
      const Recordset r = TramoDeConsulta(c, desde, cuantas, filas);
      // One list per row, in the column order of kComprobantes; the Id goes first and null amounts
      // become empty cells.
      QList<QStringList> textos;
      for (int i = 0; i < r.Filas(); ++i)
        textos << QStringList{r.Campo(i, QStringLiteral("Id")).Texto(), FechaDe(r.Campo(i, QStringLiteral("Fecha"))),
                              r.Campo(i, QStringLiteral("Compr")).Texto(), Importe(r.Campo(i, QStringLiteral("Total"))),
                              Importe(r.Campo(i, QStringLiteral("Total_NC"))), Importe(r.Campo(i, QStringLiteral("Pagado"))),
                              Importe(r.Campo(i, QStringLiteral("Saldo")))};
      return textos;
    });
  // Runs for an empty grid too, with the same table that formatted the columns, so headings and
  // alignment cannot drift apart.
  AlinearFilas(vsComprobantes_, kComprobantes);
}

// Works like LlenarComprobantesCliente, with the lines sold: heading row only, count, then pages
// on demand from a reader that owns its copy of the query.
void frmABM_Clientes::LlenarConceptosCliente() {
  vsConceptos_->setFilas(1);
  const auto consulta = Clientes::ConsultaConceptosDelCliente(R().Id());
  const int filas = consulta ? ContarFilas(*consulta) : 0;
  if (filas > 0)
    vsConceptos_->CargarPaginas(filas, [c = *consulta, filas](int desde, int cuantas) {
      const Recordset r = TramoDeConsulta(c, desde, cuantas, filas);
      QList<QStringList> textos;
      for (int i = 0; i < r.Filas(); ++i) {
        // A null quantity stays blank. Others are written as plain numbers without padding, so
        // 2.50 shows as "2.5", unlike the amounts, which use the configured decimals.
        const Valor cantidad = r.Campo(i, QStringLiteral("Cantidad"));
        textos << QStringList{FechaDe(r.Campo(i, QStringLiteral("Fecha"))), r.Campo(i, QStringLiteral("Codigo")).Texto(),
                              r.Campo(i, QStringLiteral("Articulo")).Texto(),
                              cantidad.EsNulo() ? QString() : QString::number(cantidad.Real())};
      }
      return textos;
    });
  AlinearFilas(vsConceptos_, kConceptos);
}

void frmABM_Clientes::VerComprobante() {
  // With only the heading row, or with the heading itself as the current row, there is no document
  // to open.
  if (vsComprobantes_->Filas() <= 1 || vsComprobantes_->FilaActual() < 1) return;
  // Column 1 is the zero-width Id, the first entry of kComprobantes.
  const qint32 id = vsComprobantes_->Texto(vsComprobantes_->FilaActual(), 1).toInt();
  Fabricas::MostrarVenta(id, true);
}

void frmABM_Clientes::BotonPropio(Boton boton) {
  // The window declares a single button of its own, so any other value is ignored.
  if (boton != Boton::Propio1) return;
  // The documents tree of the customer shown (by its Id: two customers may share a name).
  Fabricas::MostrarBitacora(R().Id());
}

// Fills in the starting values of a new customer. The user may overwrite the code, which is why
// ValidarDatos checks it again for duplicates.
void frmABM_Clientes::Proponer() {
  txtPais_->setText(QStringLiteral("México"));
  // Padded with zeros to five digits: 42 gives "00042". A longer number is not cut, so 123456
  // stays as it is.
  txtCodigo_->setText(QStringLiteral("%1").arg(R().GetSiguienteIdCliente(), 5, 10, QChar(u'0')));
  txtCodigo_->setFocus();
  // No use chosen yet; ValidarDatos turns the empty tag into "0" before the record is filled.
  txtId_UsoDefaultCFDI_->setProperty("tag", QString());
}

// Loads every box from the record and then both grids. A field added to the window needs its pair
// here and its setter in CopiarAlRegistro, otherwise it would be shown without being saved, or
// saved without being shown.
void frmABM_Clientes::MostrarDatos() {
  const Clientes& c = R();
  const std::pair<QLineEdit*, QString> textos[] = {
      {txtCodigo_, c.codigo()},       {txtCliente_, c.Cliente()},     {txtEmail_, c.Email()},
      {txtRFC_, c.RFC()},             {txtCalle_, c.Calle()},         {txtNumExterior_, c.NumExterior()},
      {txtNumInterior_, c.NumInterior()}, {txtColonia_, c.Colonia()}, {txtLocalidad_, c.Localidad()},
      {txtMunicipio_, c.Municipio()}, {txtEstado_, c.estado()},       {txtPais_, c.Pais()},
      {txtCP_, c.CP()},               {txtContacto_, c.Contacto()},   {txtTelefono_, c.Telefono()},
      {txtcelular_, c.celular()},     {txtFax_, c.Fax()},             {txturl_, c.url()},
  };
  for (const auto& [caja, texto] : textos) caja->setText(texto);
  txtReferencia_->setPlainText(c.Referencia());
  txtNotas_->setPlainText(c.Notas());
  // Only the day reaches the box; CopiarAlRegistro later stores that day at midnight, so a time of
  // day does not survive a save.
  dtFecha_->setDate(c.FechaAlta().date());
  // An Id below 1 means no default use. It is handled here so that the catalogue is not asked for
  // a row that stands for nothing.
  if (c.Id_Uso_CFDI() < 1) {
    txtId_UsoDefaultCFDI_->clear();
    txtId_UsoDefaultCFDI_->setProperty("tag", QString());
  } else {
    MostrarUsoCFDI(c.Id_Uso_CFDI());
  }
  LlenarComprobantesCliente();
  LlenarConceptosCliente();
}

// Sets the Id and its text together, which keeps the tag and the box in step. The catalogue row
// must bring at least two texts, as the first two are joined into "code - description".
void frmABM_Clientes::MostrarUsoCFDI(qint32 id) {
  const QStringList uso = CatalogosSAT::Fila(CatalogosSAT::Catalogo::UsoCFDI, id);
  txtId_UsoDefaultCFDI_->setProperty("tag", QString::number(id));
  txtId_UsoDefaultCFDI_->setText(uso[0] + QStringLiteral(" - ") + uso[1]);
}

// Leaving the search without a choice gives -1, and any result below 1 empties both the box and
// the tag, so the customer is then saved with no default use.
void frmABM_Clientes::ElegirUsoCFDI() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Uso de CFDI"),
                                    CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::UsoCFDI),
                                    {QStringLiteral("Codigo"), QStringLiteral("Uso")}, {1500, 4500})
                        .value_or(-1);
  if (id >= 1) return MostrarUsoCFDI(id);
  txtId_UsoDefaultCFDI_->clear();
  txtId_UsoDefaultCFDI_->setProperty("tag", QString());
}

// Stops at the first problem, returning what Rechazar gives for the box concerned. It also changes
// boxes: it completes the country and the tag of the CFDI use, and CopiarAlRegistro relies on that
// having happened before.
bool frmABM_Clientes::ValidarDatos() {
  if (txtCodigo_->text().trimmed().isEmpty()) return Rechazar(txtCodigo_, QStringLiteral("El código de cliente es obligatorio"));
  const QString rfc = txtRFC_->text().trimmed();
  if (rfc.isEmpty()) return Rechazar(txtRFC_, QStringLiteral("El RFC es un dato obligatorio"));
  // Only a minimum length: eight characters are refused, nine pass. The finer check is the warning
  // given on leaving the box.
  if (rfc.size() < 9) return Rechazar(txtRFC_, QStringLiteral("RFC inválido"));
  if (txtCliente_->text().trimmed().isEmpty())
    return Rechazar(txtCliente_, QStringLiteral("Debe ingresar el nombre fiscal del cliente"));
  // A missing email is a question, not an error. The question is asked only when the box is empty,
  // and the save stops if the user does not accept.
  if (txtEmail_->text().trimmed().isEmpty() &&
      !Aceptado(txtEmail_, QStringLiteral("¿Confirma registrar el cliente sin el email?"),
                QStringLiteral("No podrá enviar las facturas por mail desde Korvex CFDI")))
    return false;
  if (txtPais_->text().trimmed().isEmpty()) txtPais_->setText(QStringLiteral("México"));
  // The record's Id goes along with the code because the question is whether another customer has
  // it; a customer saved again keeps its own code.
  if (R().getExisteCodigo(R().Id(), txtCodigo_->text()))
    return Rechazar(txtCodigo_, QStringLiteral("El código asignado pertenece a otro cliente"));
  // An empty tag means that no use was chosen; it is written as an explicit Id 0.
  if (txtId_UsoDefaultCFDI_->property("tag").toString().trimmed().isEmpty())
    txtId_UsoDefaultCFDI_->setProperty("tag", QStringLiteral("0"));
  // Unifies the spelling without the accent: "MEXICO" and "mexico" both become "México". Text that
  // already has the accent does not match and stays as typed.
  if (txtPais_->text().trimmed().toLower() == QLatin1String("mexico")) txtPais_->setText(QStringLiteral("México"));
  return true;
}

// The reverse of MostrarDatos. Texts are copied exactly as they stand in the boxes, without
// trimming.
void frmABM_Clientes::CopiarAlRegistro() {
  Clientes& c = R();
  c.setcodigo(txtCodigo_->text());
  c.setCliente(txtCliente_->text());
  c.setRFC(txtRFC_->text());
  c.setCalle(txtCalle_->text());
  c.setNumExterior(txtNumExterior_->text());
  c.setNumInterior(txtNumInterior_->text());
  c.setColonia(txtColonia_->text());
  c.setLocalidad(txtLocalidad_->text());
  c.setReferencia(txtReferencia_->toPlainText());
  c.setMunicipio(txtMunicipio_->text());
  c.setestado(txtEstado_->text());
  c.setPais(txtPais_->text());
  c.setCP(txtCP_->text());
  c.setTelefono(txtTelefono_->text());
  c.setcelular(txtcelular_->text());
  c.setFax(txtFax_->text());
  c.setEmail(txtEmail_->text());
  c.seturl(txturl_->text());
  c.setNotas(txtNotas_->toPlainText());
  c.setContacto(txtContacto_->text());
  // An invalid QTime beside a valid date makes QDateTime use midnight.
  c.setFechaAlta(QDateTime(dtFecha_->date(), QTime()));
  // An empty or non-numeric tag converts to 0, the same value as "no default use".
  c.setId_Uso_CFDI(txtId_UsoDefaultCFDI_->property("tag").toString().trimmed().toInt());
}

// Three headings and three widths, in the order of the columns of the search query; changing one
// list means changing the others.
FormularioABM::Busqueda frmABM_Clientes::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de Clientes"),
          Clientes::ConsultaDeBusqueda(),
          {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")},
          {1000, 5000, 2000}};
}

// The leading :: is needed because inside this function the plain name means the factory function,
// not the window class. The window is created without a parent, so whoever asked for it takes care
// of its lifetime.
QWidget* Fabricas::frmABM_Clientes() { return new ::frmABM_Clientes; }
