/*
 * The sale window: it shows a stored sale, lets the user build or edit a sales note line by line,
 * and hands printing, stamping, cancelling, mail and copies to the actions registered in
 * AccionesVenta. Showing fills the boxes and lineas_ from the record; saving goes the other way
 * through ValidarDatos, CopiarAlRegistro and GrabarRegistro. Computed amounts live in totales_,
 * pagado_ and saldo_, and the chosen customer's id in its box's "tag" property. A change to
 * lineas_ has to be followed by CalcularTotales, and accionLarga_ keeps change notices from
 * redrawing the window while an action runs.
 */
#include "sales/gui/frmABM_Ventas.h"

#include "catalogues/Metodos_de_Pago.h"
#include "catalogues/Uso_CFDI.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/gui/Controles.h"
#include "records/Ventas_Detalles.h"
#include "issuing/Timbre.h"
#include "reports/ArchivoDeDatos.h"
#include "sales/CancelacionDeVenta.h"
#include "sales/ReglasVenta.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/EnvioDeVentaPdf.h"
#include "sales/gui/ImprimirVenta.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace RV = ReglasVenta;

namespace {

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QString::fromLatin1(nombre));
  l->setProperty("tag", QStringLiteral("NoBorrar"));
  return l;
}

QLineEdit* Caja(QWidget* padre, const char* nombre) {
  auto* c = new QLineEdit(padre);
  c->setObjectName(QString::fromLatin1(nombre));
  return c;
}

QPushButton* BotonDe(QWidget* padre, const char* nombre, const QString& texto, const QString& ayuda = {}) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  if (texto.isEmpty()) b->setIcon(padre->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  b->setToolTip(ayuda);
  // In a dialog Qt lets an auto-default button take the Enter key. Switched off, Enter in the
  // line's boxes is left to their own returnPressed handlers.
  b->setAutoDefault(false);
  return b;
}

QPlainTextEdit* Texto(QWidget* padre, const char* nombre) {
  auto* t = new QPlainTextEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  return t;
}

// A box the user may or may not type into, by a right: locked and light yellow without it.
void Permitir(QLineEdit* caja, bool permitido) {
  // Read-only rather than disabled, so the text can still be selected and copied. ClickFocus takes
  // a locked box out of the Tab order.
  caja->setReadOnly(!permitido);
  caja->setFocusPolicy(permitido ? Qt::StrongFocus : Qt::ClickFocus);
  caja->setStyleSheet(permitido ? QString() : QStringLiteral("background-color: #FFFFC0;"));
}

// A plain number text of the quantity ("3", "2.5"), as the grid and the quantity box show it.
QString TextoCantidad(double cantidad) { return QLocale::c().toString(cantidad, 'g', 15); }

// The line's number boxes: digits, the decimal point (a comma becomes one) and the minus sign,
// so that a typed "-2" stays what was typed and the add action refuses it with its message.
int DecimalesConSigno(int codigo) { return codigo == '-' ? codigo : SoloDecimales(codigo); }

// The grid's columns 1 to 12.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Código", 800, Qt::AlignCenter},
    {"ClaveProdServ", 0, Qt::AlignLeft | Qt::AlignVCenter},
    {"ClaveUnidad", 0, Qt::AlignLeft | Qt::AlignVCenter},
    {"Unidad", 0, Qt::AlignLeft | Qt::AlignVCenter},
    {"Concepto", 3000, Qt::AlignLeft | Qt::AlignVCenter},
    {"Precio", 1400, Qt::AlignRight | Qt::AlignVCenter},
    {"Cant.", 650, Qt::AlignRight | Qt::AlignVCenter},
    {"Sub Tot.", 1400, Qt::AlignRight | Qt::AlignVCenter},
    {"Desc.", 1100, Qt::AlignRight | Qt::AlignVCenter},
    {"Sub T. Final", 1400, Qt::AlignRight | Qt::AlignVCenter},
    {"IVA", 1300, Qt::AlignRight | Qt::AlignVCenter},
    {"Total", 1000, Qt::AlignRight | Qt::AlignVCenter},
};

// The customer's box: "code - name - RFC rfc".
QString TextoCliente(const Clientes& c) {
  return c.codigo() + QStringLiteral(" - ") + c.Cliente() + QStringLiteral(" - RFC ") + c.RFC();
}

// The window's actions: stamping, cancelling, downloads and queries, printing, mail and copies.
// A slot a test filled stays as it is.
void RegistrarAccionesConstruidas() {
  // The slots belong to the registered object and not to this window, so they outlive it and a
  // later window finds them filled. For that reason the lambdas capture nothing and take the sale,
  // the parent window and the callbacks from the ContextoVenta of each call.
  AccionesVenta& a = AccionesVenta::Registradas();
  if (!a.imprimir)
    a.imprimir = [](const ContextoVenta& c, bool pdf, bool sinMensaje) {
      // The empty folder argument makes GuardarPDFVenta write into the documents folder.
      if (pdf) ImpresionVenta::GuardarPDFVenta(c.idVenta, {}, sinMensaje, c.ventana, c.mostrarCertificacion);
      else ImpresionVenta::ImprimirVenta(c.idVenta, c.ventana, c.mostrarCertificacion);
    };
  if (!a.abrirCarpetaPDF) a.abrirCarpetaPDF = [](const ContextoVenta&) { ImpresionVenta::AbrirCarpetaPDF(); };
  // Uses the overload that takes the record, the lines and the customer, not the one with only the
  // id, so that the database is compared with what the user sees. The result is not needed here:
  // the stamp button reloads the window afterwards in every case.
  if (!a.timbrar)
    a.timbrar = [](const ContextoVenta& c) {
      // What the window shows is what is stamped, or nothing is.
      if (c.venta.Id() == c.idVenta) TimbrarVenta(c.venta, c.lineas, c.cliente);
    };
  if (!a.cancelarCFDI)
    a.cancelarCFDI = [](const ContextoVenta& c) {
      // The PDF again, silently, so that it carries the cancelled mark.
      if (CancelarCFDIVenta(c.idVenta))
        ImpresionVenta::GuardarPDFVenta(c.idVenta, {}, true, c.ventana, c.mostrarCertificacion);
    };
  if (!a.recuperarXml) a.recuperarXml = [](const ContextoVenta& c) { RecuperarXMLVenta(c.idVenta); };
  if (!a.restaurarQRCode) a.restaurarQRCode = [](const ContextoVenta& c) { RestaurarQRVenta(c.idVenta); };
  if (!a.statusSat) a.statusSat = [](const ContextoVenta& c) { StatusSatVenta(c.idVenta); };
  if (!a.consultarEnSAT) a.consultarEnSAT = [](const ContextoVenta& c) { ConsultarEnSATVenta(c.idVenta); };
  if (!a.cadenaValidacion) a.cadenaValidacion = [](const ContextoVenta& c) { VerCadenaValidacionVenta(c.idVenta); };
  if (!a.enviarMail)
    a.enviarMail = [](const ContextoVenta& c) {
      // Only a missing recipient moves the focus to the mail box; after another result the window
      // stays as it is.
      const auto r = EnvioDeVenta::EnviarFacturaPorCorreo(c.idVenta, c.mailPara, c.mailAsunto,
                                                          EnvioDeVenta::PdfDeLaVenta(c.ventana, c.mostrarCertificacion));
      if (r == EnvioDeVenta::Envio::SinDestinatario && c.enfocarMail) c.enfocarMail();
    };
  if (!a.hacerCopiaXML)
    a.hacerCopiaXML = [](const ContextoVenta& c) {
      // The folder box is emptied only after a copy that succeeded, so that after a failure the
      // path is still there for another try.
      if (EnvioDeVenta::CopiarFactura(c.idVenta, c.carpetaCopia,
                                      EnvioDeVenta::PdfDeLaVenta(c.ventana, c.mostrarCertificacion)) &&
          c.vaciarCarpetaCopia)
        c.vaciarCarpetaCopia();
    };
}

} // namespace

// The position in `propios` decides which button it is: Propio1 prints, Propio2 writes the PDF,
// Propio3 opens the folder, Propio4 cancels and Propio5 stamps. BotonPropio and MostrarVenta rely
// on that order. `ayudas` lists the seven standard buttons first and then these five, so a button
// added or moved has to change in both lists.
frmABM_Ventas::frmABM_Ventas(QWidget* padre)
    : FormularioABMDe<Ventas>(
          {.nombre = QStringLiteral("frmABM_Ventas"),
           .titulo = QStringLiteral("Ventas"),
           .ancho = 13275,
           .alto = 8070,
           .permiso = &Usuarios::Vende,
           .propios = {QStringLiteral("Imprimir"), QStringLiteral("Pdf"), QStringLiteral("Pdf - Xml"),
                       QStringLiteral("cancelar"), QStringLiteral("Timbrar")},
           .ayudas = {QStringLiteral("Buscar Comprobante"), QStringLiteral("Nueva Nota de Venta"),
                      QStringLiteral("Editar Nota de Venta"), QStringLiteral("Borrar Nota de Venta"),
                      QStringLiteral("Grabar"), QStringLiteral("Cancelar Operación"), QStringLiteral("Salir"),
                      QStringLiteral("Imprimir"), QStringLiteral("Crear archivo PDF"),
                      QStringLiteral("Abrir Carpeta de Archivos Pdfs - Xmls"), QStringLiteral("Cancelar CFDI"),
                      QStringLiteral("Timbrar y generar factura CFDI")}},
          padre) {
  cmdboton(Boton::Eliminar)->setText(QStringLiteral("Borrar"));
  RegistrarAccionesConstruidas();
  // Conectar uses the widget pointers that Construir fills, so the two cannot change places.
  Construir();
  Conectar();
  // Still usable this small, so that it fits a 1024 x 768 screen's main window.
  setMinimumSize(960, 520);
}

// --- Building the window

void frmABM_Ventas::Construir() {
  auto* todo = new QVBoxLayout(AreaDatos());
  todo->setContentsMargins(0, 0, 0, 0);
  todo->addWidget(ConstruirEncabezado());
  SSTab1_ = new QTabWidget(AreaDatos());
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));
  SSTab1_->setProperty("tag", QStringLiteral("NO"));
  // Other methods reach the tabs by index: MostrarVenta opens 0, ValidarDatos opens 1 for the
  // notes, and the mostrarCertificacion callback opens 2. A tab inserted before these shifts those
  // numbers.
  SSTab1_->addTab(ConstruirConceptos(), QStringLiteral("Conceptos"));
  SSTab1_->addTab(ConstruirNotas(), QStringLiteral("Notas && Monedas"));
  SSTab1_->addTab(ConstruirCertificacion(), QStringLiteral("Certificación CFDI"));
  SSTab1_->addTab(ConstruirArchivos(), QStringLiteral("Archivos"));
  todo->addWidget(SSTab1_, 1);
  todo->addWidget(ConstruirTotales());
  lblTotalVenta_ = new QLabel(QStringLiteral("Total en Letras"), AreaDatos());
  lblTotalVenta_->setObjectName(QStringLiteral("lblTotalVenta"));
  lblTotalVenta_->setStyleSheet(QStringLiteral("font-weight: bold;"));
  todo->addWidget(lblTotalVenta_);
}

QWidget* frmABM_Ventas::ConstruirEncabezado() {
  auto* w = new QWidget(AreaDatos());
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  // A field takes two grid columns, the label in `col` and the box in the next one, so that labels
  // stand in even columns and boxes in odd ones.
  auto campo = [&](int fila, int col, const char* etiqueta, const QString& texto, const char* nombre) {
    g->addWidget(Etiqueta(w, etiqueta, texto), fila, col);
    QLineEdit* c = Caja(w, nombre);
    g->addWidget(c, fila, col + 1);
    return c;
  };
  cmbComprobante_ = campo(0, 0, "lblComprobante", QStringLiteral("Comprobante"), "cmbComprobante");
  // In spite of its prefix this is a line edit, locked because the kind of document is set by the
  // code and not typed.
  SoloLectura(cmbComprobante_);
  txtSerie_ = campo(0, 2, "lblSerie", QStringLiteral("Serie"), "txtSerie");
  txtFolio_ = campo(0, 4, "lblFolio", QStringLiteral("Folio"), "txtFolio");
  txtFecha_ = campo(0, 6, "lblFecha", QStringLiteral("Fecha"), "txtFecha");
  txtAlicuota_ = campo(0, 8, "lblAlicuota", QStringLiteral("% IVA"), "txtAlicuota");
  AplicarFiltroTeclas(txtAlicuota_, SoloDecimales);

  // A choice: label, pick button, locked box.
  auto eleccion = [&](int fila, int col, int columnas, const char* etiqueta, const QString& texto, const char* boton,
                      const QString& ayuda, const char* nombre, QPushButton*& b) {
    g->addWidget(Etiqueta(w, etiqueta, texto), fila, col);
    // `b` refers to the window's member pointer, which is filled here, while the box is returned.
    // `columnas` is the span of button and box together: from column 0 with a span of 5 they cover
    // columns 1 to 5, which leaves 6 for the next label and 7 to 9 for its box.
    b = BotonDe(w, boton, QString(), ayuda);
    auto* fila_ = new QHBoxLayout;
    fila_->addWidget(b);
    QLineEdit* c = Caja(w, nombre);
    SoloLectura(c);
    fila_->addWidget(c, 1);
    g->addLayout(fila_, fila, col + 1, 1, columnas);
    return c;
  };
  txtId_Cliente_ = eleccion(1, 0, 9, "lblCliente", QStringLiteral("Cliente"), "cmdSelCliente",
                            QStringLiteral("Seleccionar Cliente"), "txtId_Cliente", cmdSelCliente_);
  txtId_UsoDefaultCFDI_ =
      eleccion(2, 0, 5, "lblUsoCFDI", QStringLiteral("Uso CFDI"), "cmdSelUsoCFDI",
               QStringLiteral("Seleccionar uso default de CFDI para cliente"), "txtId_UsoDefaultCFDI", cmdSelUsoCFDI_);
  txtCondicionesDePago_ = eleccion(2, 6, 3, "lblCondicionesDePago", QStringLiteral("Cond. de Pago"),
                                   "cmdSelCondicionesDePago", QString(), "txtCondicionesDePago", cmdSelCondicionesDePago_);
  txtFormaDePago_ = eleccion(3, 0, 5, "lblFormaDePago", QStringLiteral("Forma de Pago"), "cmdSelFormaDePago",
                             QStringLiteral("Seleccionar una sola forma de pago"), "txtFormaDePago", cmdSelFormaDePago_);
  txtMetodoDePago_ = eleccion(3, 6, 3, "lblMetodoDePago", QStringLiteral("Método de Pago"), "cmdSelMetodoDePago",
                              QString(), "txtMetodoDePago", cmdSelMetodoDePago_);
  // Only the box columns grow with the window; the labels keep their natural width.
  for (int c : {1, 3, 5, 7, 9}) g->setColumnStretch(c, 1);
  return w;
}

QWidget* frmABM_Ventas::ConstruirTotales() {
  auto* w = new QWidget(AreaDatos());
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  int fila = 0, col = 0;
  // `fila` and `col` are captured by reference and move on with each call, so the order of the
  // calls is the order on screen. In the second row two single boxes bring `col` to 4; the UUID
  // label goes there and its box spans columns 5 to 9, ending flush with the five pairs of the
  // first row.
  auto total = [&](const char* etiqueta, const QString& texto, const char* nombre, int columnas = 1) {
    g->addWidget(Etiqueta(w, etiqueta, texto), fila, col);
    QLineEdit* c = Caja(w, nombre);
    // The totals are the sums of the lines; nobody types them.
    SoloLectura(c);
    c->setAlignment(Qt::AlignRight);
    g->addWidget(c, fila, col + 1, 1, columnas);
    g->setColumnStretch(col + 1, 1);
    col += 1 + columnas;
    return c;
  };
  txtSubTotal1_ = total("lblSubTotal1", QStringLiteral("Sub Total"), "txtSubTotal1");
  txtDescuento_ = total("lblDescuento", QStringLiteral("Descuento"), "txtDescuento");
  txtSubTotalFina_ = total("lblSubTotalFina", QStringLiteral("Sub Total Final"), "txtSubTotalFina");
  txtIva_ = total("lblIva", QStringLiteral("IVA"), "txtIva");
  txtTotal_ = total("lblTotal", QStringLiteral("Total"), "txtTotal");
  fila = 1;
  col = 0;
  txtPagado_ = total("lblPagado", QStringLiteral("Pagado"), "txtPagado");
  txtSaldo_ = total("lblSaldo", QStringLiteral("Saldo"), "txtSaldo");
  txtUUID_ = total("lblUUID", QStringLiteral("UUID"), "txtUUID", 5);
  // The lambda aligns its boxes to the right for amounts; the UUID is text.
  txtUUID_->setAlignment(Qt::AlignLeft);
  return w;
}

QWidget* frmABM_Ventas::ConstruirConceptos() {
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  auto* g = new QGridLayout;
  int col = 0;
  // Label in row 0 and box under it in row 1; each call moves `col` on by one.
  auto entrada = [&](const char* etiqueta, const QString& texto, const char* nombre, int estirar = 0) {
    g->addWidget(Etiqueta(w, etiqueta, texto), 0, col);
    QLineEdit* c = Caja(w, nombre);
    g->addWidget(c, 1, col);
    g->setColumnStretch(col++, estirar);
    return c;
  };
  txtArtCodigo_ = entrada("lblArtCodigo", QStringLiteral("Código"), "txtArtCodigo", 1);
  cmdBuscarArticulo_ = BotonDe(w, "cmdBuscarArticulo", QString(), QStringLiteral("Seleccionar concepto"));
  // The pick button has no label, so it takes its column by hand, and `col` must still advance or
  // the description would land on top of it.
  g->addWidget(cmdBuscarArticulo_, 1, col++);
  txtArtDescripcion_ = entrada("lblArtDescripcion", QStringLiteral("Descripción"), "txtArtDescripcion", 4);
  txtArtCantidad_ = entrada("lblArtCantidad", QStringLiteral("Cantidad"), "txtArtCantidad", 1);
  txtArtimporte_ = entrada("lblArtimporte", QStringLiteral("Precio"), "txtArtimporte", 1);
  txtArtSubTotal1_ = entrada("lblArtSubTotal1", QStringLiteral("Sub Total"), "txtArtSubTotal1", 1);
  txtArtDescuento_ = entrada("lblArtDescuento", QStringLiteral("Descuento"), "txtArtDescuento", 1);
  txtArtSubTotalFinal_ = entrada("lblArtSubTotalFinal", QStringLiteral("Sub T. Final"), "txtArtSubTotalFinal", 1);
  txtArtIVA_ = entrada("lblArtIVA", QStringLiteral("IVA"), "txtArtIVA", 1);
  txtArtTotal_ = entrada("lblArtTotal", QStringLiteral("Total"), "txtArtTotal", 1);
  // These four show computed amounts, written by CalcularImportesLinea and EditarLinea. The user
  // types only quantity, price and discount, which get the numeric key filter.
  for (QLineEdit* c : {txtArtSubTotal1_, txtArtSubTotalFinal_, txtArtIVA_, txtArtTotal_}) SoloLectura(c);
  for (QLineEdit* c : {txtArtCantidad_, txtArtimporte_, txtArtDescuento_}) AplicarFiltroTeclas(c, DecimalesConSigno);
  v->addLayout(g);

  auto* botones = new QHBoxLayout;
  chkArticuloSinIva_ = new QCheckBox(QStringLiteral("SIN IVA"), w);
  chkArticuloSinIva_->setObjectName(QStringLiteral("chkArticuloSinIva"));
  botones->addWidget(chkArticuloSinIva_);
  botones->addStretch(1);
  lblCancelado_ = new QLabel(w);
  lblCancelado_->setObjectName(QStringLiteral("lblCancelado"));
  lblCancelado_->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold; font-size: 14pt;"));
  // The longer pending notice wraps within the room between the check box and the buttons.
  lblCancelado_->setWordWrap(true);
  lblCancelado_->setAlignment(Qt::AlignCenter);
  // Whether this label is hidden is also used as state: PuedeEditarse and CancelarCFDI refuse
  // while it shows. It therefore starts hidden, and code that shows or hides it also changes what
  // the user may do.
  lblCancelado_->hide();
  botones->addWidget(lblCancelado_, 8);
  botones->addStretch(1);
  cmdNuevoDetalle_ = BotonDe(w, "cmdNuevoDetalle", QStringLiteral("A&gregar "), QStringLiteral("Agregar concepto a la factura"));
  cmdEditarDetalle_ = BotonDe(w, "cmdEditarDetalle", QStringLiteral("Editar"), QStringLiteral("Editar concepto"));
  cmdEliminarDetalle_ =
      BotonDe(w, "cmdEliminarDetalle", QStringLiteral("Quitar"), QStringLiteral("Quitar concepto de la factura"));
  for (QPushButton* b : {cmdNuevoDetalle_, cmdEditarDetalle_, cmdEliminarDetalle_}) botones->addWidget(b);
  v->addLayout(botones);

  vsGrilla_ = new Grilla(w);
  vsGrilla_->setObjectName(QStringLiteral("vsGrilla"));
  vsGrilla_->setProperty("tag", QStringLiteral("NO"));
  v->addWidget(vsGrilla_, 1);
  return w;
}

QWidget* frmABM_Ventas::ConstruirNotas() {
  auto* w = new QWidget;
  auto* g = new QGridLayout(w);
  g->addWidget(Etiqueta(w, "lblNotas", QStringLiteral("Notas y aclaraciones para representación impresa")), 0, 0);
  txtNotas_ = Texto(w, "txtNotas");
  g->addWidget(txtNotas_, 1, 0, 2, 1);
  g->setColumnStretch(0, 1);

  auto* opciones = new QGroupBox(QStringLiteral("Opciones: "), w);
  opciones->setObjectName(QStringLiteral("fraOpciones"));
  auto* vo = new QGridLayout(opciones);
  const char* captions[] = {"Entrega de mercadería", "Cumplimiento de Servicio", "Agregar firma", "Limpiar",
                            "Factura por cobrar", "Descuento cliente especial", "Descuento cortesía"};
  // The options are numbered from 1, as Leyenda's switch expects, while the captions are indexed
  // from 0.
  for (int i = 1; i <= 7; ++i) {
    Option_[i] = new QRadioButton(QString::fromUtf8(captions[i - 1]), opciones);
    Option_[i]->setObjectName(QStringLiteral("Option%1").arg(i));
    // Four to a column: option 4 goes to row 3 of column 0, and option 5 to row 0 of column 1.
    vo->addWidget(Option_[i], (i - 1) % 4, (i - 1) / 4);
  }
  // The options in two columns and the currency beside them: seven options one under another,
  // or stacked over the currency, do not fit the tab's height.
  g->addWidget(opciones, 1, 1, 2, 1);

  auto* moneda = new QGroupBox(QStringLiteral("Moneda: "), w);
  moneda->setObjectName(QStringLiteral("fraMoneda"));
  auto* gm = new QGridLayout(moneda);
  optMN_ = new QRadioButton(QStringLiteral("MN"), moneda);
  optMN_->setObjectName(QStringLiteral("optMN"));
  optDolar_ = new QRadioButton(QStringLiteral("Dólar"), moneda);
  optDolar_->setObjectName(QStringLiteral("optDolar"));
  // The two currency buttons sit in their own group box, so Qt keeps them exclusive apart from the
  // legend options.
  for (QRadioButton* o : {optMN_, optDolar_}) o->setProperty("tag", QStringLiteral("NO"));
  SkinLabel16_ = Etiqueta(moneda, "SkinLabel16", QStringLiteral("Cotización"));
  txtCotizacion_ = Caja(moneda, "txtCotizacion");
  AplicarFiltroTeclas(txtCotizacion_, SoloDecimales);
  gm->addWidget(optMN_, 0, 0);
  gm->addWidget(optDolar_, 0, 1);
  gm->addWidget(SkinLabel16_, 1, 0);
  gm->addWidget(txtCotizacion_, 1, 1);
  g->addWidget(moneda, 1, 2);
  g->setRowStretch(2, 1);
  return w;
}

QWidget* frmABM_Ventas::ConstruirCertificacion() {
  auto* w = new QWidget;
  auto* g = new QGridLayout(w);
  auto texto = [&](int fila, const char* etiqueta, const QString& caption, const char* nombre) {
    g->addWidget(Etiqueta(w, etiqueta, caption), fila, 0);
    QPlainTextEdit* t = Texto(w, nombre);
    // These texts come from the stamp and are only shown, so they can be copied but not typed
    // over.
    t->setReadOnly(true);
    g->addWidget(t, fila, 1);
    return t;
  };
  txtCadenaOriginalEmisor_ = texto(0, "lblCadenaOriginalEmisor", QStringLiteral("Cadena original"), "txtCadenaOriginalEmisor");
  txtSelloEmisor_ = texto(1, "lblSelloEmisor", QStringLiteral("Sello del emisor"), "txtSelloEmisor");
  txtCadenaOriginalPac_ = texto(2, "lblCadenaOriginalPac", QStringLiteral("Cadena del timbre"), "txtCadenaOriginalPac");
  txtSelloPac_ = texto(3, "lblSelloPac", QStringLiteral("Sello del SAT"), "txtSelloPac");
  g->setColumnStretch(1, 1);

  auto* qr = new QVBoxLayout;
  picQrCodeCFDI_ = new QLabel(w);
  picQrCodeCFDI_->setObjectName(QStringLiteral("picQrCodeCFDI"));
  picQrCodeCFDI_->setProperty("imagen", true);
  picQrCodeCFDI_->setFixedSize(Twips(2400), Twips(2400));
  // The picture is stretched to the fixed square, whatever the size of the stored image.
  picQrCodeCFDI_->setScaledContents(true);
  picQrCodeCFDI_->setFrameShape(QFrame::Box);
  qr->addWidget(picQrCodeCFDI_);
  cmdRestaurarQRCode_ = BotonDe(w, "cmdRestaurarQRCode", QStringLiteral("Restaurar QR Code"));
  qr->addWidget(cmdRestaurarQRCode_);
  cmbCadenaValidacion_ = BotonDe(w, "cmbCadenaValidacion", QStringLiteral("Ver Cadena QR Code"));
  qr->addWidget(cmbCadenaValidacion_);
  cmdStatusSat_ = BotonDe(w, "cmdStatusSat", QStringLiteral("Status en SAT"));
  cmdConsultarEnSAT_ = BotonDe(w, "cmdConsultarEnSAT", QStringLiteral("Consultar en SAT"));
  qr->addWidget(cmdStatusSat_);
  qr->addWidget(cmdConsultarEnSAT_);
  qr->addStretch(1);
  g->addLayout(qr, 0, 2, 4, 1);
  return w;
}

QWidget* frmABM_Ventas::ConstruirArchivos() {
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  fraArchivosCFDI_ = new QGroupBox(QStringLiteral("Archivos CFDI"), w);
  fraArchivosCFDI_->setObjectName(QStringLiteral("fraArchivosCFDI"));
  auto* g = new QGridLayout(fraArchivosCFDI_);
  lblCopiarA_ = Etiqueta(fraArchivosCFDI_, "lblCopiarA", QStringLiteral("Copiar a"));
  txtPathDestinoXML_ = Caja(fraArchivosCFDI_, "txtPathDestinoXML");
  cmdCopiarXML_ = BotonDe(fraArchivosCFDI_, "cmdCopiarXML", QString(), QStringLiteral("Copiar archivos CFDI "));
  cmdHacerCopiaXML_ = BotonDe(fraArchivosCFDI_, "cmdHacerCopiaXML", QStringLiteral("Hacer Copia"),
                              QStringLiteral("Copiar XML/PDF a carpeta seleccionada"));
  lblMailTo_ = Etiqueta(fraArchivosCFDI_, "lblMailTo", QStringLiteral("Mail"));
  txtMailTo_ = Caja(fraArchivosCFDI_, "txtMailTo");
  lblMailAsunto_ = Etiqueta(fraArchivosCFDI_, "lblMailAsunto", QStringLiteral("Asunto"));
  txtMailAsunto_ = Caja(fraArchivosCFDI_, "txtMailAsunto");
  cmdEnviarMail_ = BotonDe(fraArchivosCFDI_, "cmdEnviarMail", QStringLiteral("Enviar por mail"),
                           QStringLiteral("Enviar XML/PDF por mail"));
  g->addWidget(lblCopiarA_, 0, 0);
  g->addWidget(txtPathDestinoXML_, 0, 1);
  g->addWidget(cmdCopiarXML_, 0, 2);
  g->addWidget(cmdHacerCopiaXML_, 0, 3);
  g->addWidget(lblMailTo_, 1, 0);
  g->addWidget(txtMailTo_, 1, 1, 1, 3);
  g->addWidget(lblMailAsunto_, 2, 0);
  g->addWidget(txtMailAsunto_, 2, 1);
  g->addWidget(cmdEnviarMail_, 2, 2, 1, 2);
  v->addWidget(fraArchivosCFDI_);

  fraRecuperar_ = new QGroupBox(QStringLiteral("Recuperar del PAC"), w);
  fraRecuperar_->setObjectName(QStringLiteral("fraRecuperar"));
  lblPathRecuperar_ = Etiqueta(fraRecuperar_, "lblPathRecuperar", QStringLiteral("Carpeta de recuperación XML"));
  txtPathRecuperar_ = Caja(fraRecuperar_, "txtPathRecuperar");
  cmdRecuperarXml_ = BotonDe(fraRecuperar_, "cmdRecuperarXml", QStringLiteral("Recuperar"),
                             QStringLiteral("Recuperar factura XML, o Acuse de Cancelación de SAT"));
  auto* gr = new QGridLayout(fraRecuperar_);
  gr->addWidget(lblPathRecuperar_, 0, 0);
  gr->addWidget(txtPathRecuperar_, 0, 1);
  gr->addWidget(cmdRecuperarXml_, 0, 2);
  // Unnamed: neither cleared nor switched; it follows its frame.
  gr->addWidget(new QLabel(QStringLiteral("Recupera el Acuse de Cancelación de SAT para comprobantes cancelados, o el "
                                          "XML timbrado del PAC para facturas activas."),
                           fraRecuperar_),
                1, 0, 1, 3);
  gr->setColumnStretch(1, 1);
  v->addWidget(fraRecuperar_);
  v->addStretch(1);
  return w;
}

void frmABM_Ventas::Conectar() {
  // With the window as receiver, Qt drops the connection when the window is destroyed, so no
  // notice reaches a window that is gone.
  connect(&CambiosDeDocumentos::Instancia(), &CambiosDeDocumentos::Cambio, this, &frmABM_Ventas::AlCambiarDocumento);
  // Handlers wired here run inside Ejecutar, which holds the window busy. SeguirCliente stays out
  // until the handler has returned, so a customer refresh cannot change the boxes under an open
  // search or question.
  auto trabajo = [this](QPushButton* b, void (frmABM_Ventas::*f)()) {
    connect(b, &QPushButton::clicked, this, [this, f] { Ejecutar([this, f] { (this->*f)(); }); });
  };
  trabajo(cmdSelCliente_, &frmABM_Ventas::ElegirCliente);
  trabajo(cmdSelUsoCFDI_, &frmABM_Ventas::ElegirUsoCFDI);
  trabajo(cmdSelFormaDePago_, &frmABM_Ventas::ElegirFormaDePago);
  trabajo(cmdSelMetodoDePago_, &frmABM_Ventas::ElegirMetodoDePago);
  trabajo(cmdSelCondicionesDePago_, &frmABM_Ventas::ElegirCondicionesDePago);
  trabajo(cmdBuscarArticulo_, &frmABM_Ventas::ElegirArticulo);
  trabajo(cmdNuevoDetalle_, &frmABM_Ventas::AgregarLinea);
  trabajo(cmdEditarDetalle_, &frmABM_Ventas::EditarLinea);
  trabajo(cmdEliminarDetalle_, &frmABM_Ventas::QuitarLinea);

  // textChanged fires for setText as well as for typing. Whatever fills the code box therefore
  // sets off the article lookup, which overwrites description, quantity, price and the tax check
  // box. CargarArticulo and EditarLinea set the code first for this reason.
  connect(txtArtCodigo_, &QLineEdit::textChanged, this, [this](const QString& t) { BuscarArticuloPorCodigo(t); });
  for (QLineEdit* c : {txtArtCantidad_, txtArtimporte_, txtArtDescuento_})
    connect(c, &QLineEdit::textChanged, this, [this] { CalcularImportesLinea(); });
  // The check box decides whether the line carries tax, so the amounts are computed again as with
  // the three typed boxes.
  connect(chkArticuloSinIva_, &QCheckBox::toggled, this, [this] { CalcularImportesLinea(); });
  // Enter walks through the entry: code, quantity, price and then the add button. Each step needs
  // a description, so a code that the loaded list does not know keeps the focus where it is.
  connect(txtArtCodigo_, &QLineEdit::returnPressed, this, [this] {
    if (!txtArtDescripcion_->text().isEmpty()) txtArtCantidad_->setFocus();
  });
  connect(txtArtCantidad_, &QLineEdit::returnPressed, this, [this] {
    if (!txtArtDescripcion_->text().isEmpty() && !txtArtCantidad_->text().isEmpty()) txtArtimporte_->setFocus();
  });
  connect(txtArtimporte_, &QLineEdit::returnPressed, this, [this] {
    if (txtArtDescripcion_->text().isEmpty() || txtArtCantidad_->text().isEmpty()) return;
    // click() on a disabled button does nothing, but the focus would still jump to the code box;
    // the test prevents that.
    if (!cmdNuevoDetalle_->isEnabled()) return;
    cmdNuevoDetalle_->click();
    txtArtCodigo_->setFocus();
  });
  // Leaving a box rewrites what was typed in the box's own form, never to another value: a text
  // that is not a number, or that carries more decimals than the box keeps, stays as typed for
  // the add action to refuse. An empty box stays empty.
  AlSalir(txtArtCantidad_, [this] {
    const QString texto = txtArtCantidad_->text().trimmed();
    const std::optional<double> q = Regional::LeerNumero(texto);
    // A text whose decimals cannot be counted takes 99, which is over the limit, and so stays as
    // typed. A typed "2.50" passes and is rewritten as "2.5".
    if (!q || RV::DecimalesTecleados(texto).value_or(99) > RV::kDecimalesCantidad) return;
    const QString t = TextoCantidad(*q);
    if (t != txtArtCantidad_->text()) txtArtCantidad_->setText(t);
  });
  AlSalir(txtArtimporte_, [this] {
    const QString texto = txtArtimporte_->text().trimmed();
    const std::optional<Moneda> p = Regional::LeerMoneda(texto);
    // The same road as the quantity, with the price's own limit of decimals and its own text form.
    if (!p || RV::DecimalesTecleados(texto).value_or(99) > RV::kDecimalesPrecio) return;
    const QString t = RV::TextoPrecio(*p, CantidadDecimales);
    if (t != txtArtimporte_->text()) txtArtimporte_->setText(t);
  });
  AlSalir(txtArtDescuento_, [this] {
    const QString texto = txtArtDescuento_->text().trimmed();
    const std::optional<Moneda> d = Regional::LeerMoneda(texto);
    // A discount is an amount of the document, so its limit is kDecimalesComprobante and not the
    // finer one of the price.
    if (!d || RV::DecimalesTecleados(texto).value_or(99) > kDecimalesComprobante) return;
    const QString t = RV::TextoPrecio(*d, CantidadDecimales);
    if (t != txtArtDescuento_->text()) txtArtDescuento_->setText(t);
  });
  // A new rate is not applied to the lines already in the list: each keeps the tax it was added
  // with. ValidarDatos looks for lines with another rate when the note is saved.
  connect(txtAlicuota_, &QLineEdit::textChanged, this, [this] { CalcularTotales(); });

  // `clicked` comes only from the user, not from setChecked. Code that chooses the currency, such
  // as MostrarVenta and Proponer, must therefore call SeleccionarDolar or SeleccionarPesos itself.
  connect(optDolar_, &QRadioButton::clicked, this, [this] { SeleccionarDolar(); });
  connect(optMN_, &QRadioButton::clicked, this, [this] { SeleccionarPesos(); });
  for (int i = 1; i <= 7; ++i) connect(Option_[i], &QRadioButton::clicked, this, [this, i] { Leyenda(i); });

  // The slot is kept as a pointer to member and read at the moment of the click, so an action
  // registered or replaced after the window was built is the one that runs. `recargar` is true for
  // the two actions after which the sale is read again from the database.
  auto accion = [this](QPushButton* b, AccionesVenta::Accion AccionesVenta::*slot, bool recargar) {
    connect(b, &QPushButton::clicked, this, [this, slot, recargar] {
      Ejecutar([this, slot, recargar] { Accion(AccionesVenta::Registradas().*slot, recargar); });
    });
  };
  accion(cmdRecuperarXml_, &AccionesVenta::recuperarXml, true);
  accion(cmdRestaurarQRCode_, &AccionesVenta::restaurarQRCode, true);
  accion(cmdStatusSat_, &AccionesVenta::statusSat, false);
  accion(cmdConsultarEnSAT_, &AccionesVenta::consultarEnSAT, false);
  accion(cmbCadenaValidacion_, &AccionesVenta::cadenaValidacion, false);
  connect(cmdCopiarXML_, &QPushButton::clicked, this, [this] {
    txtPathDestinoXML_->setText(
        SeleccionarCarpeta(QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI")));
  });
  accion(cmdHacerCopiaXML_, &AccionesVenta::hacerCopiaXML, false);
  accion(cmdEnviarMail_, &AccionesVenta::enviarMail, false);
}

// --- Public face

qint32 frmABM_Ventas::IdVentaActual() const {
  // R() is not const, hence the cast; the record is only read here.
  return const_cast<frmABM_Ventas*>(this)->R().Id();
}

void frmABM_Ventas::Recargar() {
  const qint32 id = R().Id();
  if (id == 0) return;
  HabilitarControles(false);
  // When the row cannot be loaded any more, the window goes to the last sale instead of leaving
  // the old values on screen as if they were current.
  if (R().Cargar(id)) MostrarVenta();
  else IrAlUltimo();
}

bool frmABM_Ventas::EjecutarAccionLarga(const std::function<void()>& accion) {
  return Ejecutar([this, &accion] { DuranteAccionLarga(accion); });
}

void frmABM_Ventas::DuranteAccionLarga(const std::function<void()>& accion) {
  // The former value is put back, not false, so that an action run inside another one does not
  // clear the flag while the outer one is still working.
  const bool antes = accionLarga_;
  accionLarga_ = true;
  accion();
  accionLarga_ = antes;
}

// --- Load, activation

void frmABM_Ventas::Preparar() {
  FormatearGrilla();
  SSTab1_->setCurrentIndex(0);
}

void frmABM_Ventas::PrimeraCarga() {
  // An id below 1 means that no particular sale was asked for. Fabricas::MostrarVenta sets it
  // before the window loads.
  if (idFactura_ < 1) {
    IrAlPrimero();
    return;
  }
  // Two cases give false here. A failed read stops below; a sale that simply does not exist goes
  // on and is shown as the empty record.
  const bool cargada = R().Cargar(idFactura_);
  HabilitarControles(false);
  // A read that failed (the file held by another program) has been told: no empty sale is shown
  // in its place.
  if (!cargada && R().LecturaFallida()) return;
  MostrarVenta();
}

void frmABM_Ventas::AlActivar() {
  // A sale shown here and the customer documents tree never stay open together (the tree goes at
  // the next turn of the event loop, so a tree button that opened this window returns safely).
  frmMain::CerrarAbierta(frmMain::Menu::Cuentas);
  // A running action may still need its temporary files, so they are left alone until the window
  // is activated with no action under way.
  if (!accionLarga_) BorrarArchivosTemporales();
  AplicarPermisos();
  // Read again on each activation, so that articles or prices changed in another window reach the
  // lookup by code.
  CargarArticulos();
  // Back from another window, the customers' among them: no notice tells this program's own
  // changes of a customer. Looked at once the activation is over, and only when no work of the
  // window (a question of a button) is under way.
  QTimer::singleShot(0, this, [this] { SeguirCliente(); });
}

void frmABM_Ventas::closeEvent(QCloseEvent* evento) {
  // The base class goes first because it decides whether the event is accepted, which the next
  // test reads.
  FormularioABM::closeEvent(evento);
  // Closed (not kept open by work under way): the exchange files go with the window.
  if (evento->isAccepted() && !accionLarga_) BorrarArchivosTemporales();
}

void frmABM_Ventas::AplicarPermisos() {
  // These two rights count as granted only when they hold -1, while the rights to edit and to
  // cancel are refused only when they hold 0. With no user both boxes are locked.
  const bool iva = UsuarioActual && UsuarioActual->Modifica_IVA() == -1;
  const bool precios = UsuarioActual && UsuarioActual->ModificaPrecios() == -1;
  Permitir(txtAlicuota_, iva);
  Permitir(txtArtimporte_, precios);
}

// --- Showing a sale

QString frmABM_Ventas::TextoImporte(Moneda m) const { return Regional::FormatoMoneda(m, CantidadDecimales); }

void frmABM_Ventas::MostrarDatos() { MostrarVenta(); }

void frmABM_Ventas::MostrarVenta() {
  // Several boxes fire handlers as they are filled: the rate box runs CalcularTotales while
  // lineas_ still holds the previous sale. Those results are passing ones; CargarDetalle and the
  // CalcularTotales after it, near the end, leave the right figures, so both have to stay after
  // the boxes.
  const Ventas& v = R();
  SSTab1_->setCurrentIndex(0);
  if (!accionLarga_) BorrarArchivosTemporales();
  txtAlicuota_->setText(v.Alicuota().TextoPlano());
  txtFecha_->setText(Regional::FormatoFecha(v.Fecha().date()));
  // Fills the CFDI use box with the customer's default, so it has to run before the sale's own
  // Uso_Del_CFDI is written below. The other way round the default would replace what was saved.
  MostrarCliente(v.Id_Cliente());
  txtIva_->setText(TextoImporte(v.IVA()));
  txtNotas_->setPlainText(v.Notas());
  txtSerie_->setText(v.Serie());
  txtSubTotal1_->setText(TextoImporte(v.subtotal1()));
  txtDescuento_->setText(TextoImporte(v.Descuento()));
  txtSubTotalFina_->setText(TextoImporte(v.SubTotalFinal()));
  txtTotal_->setText(TextoImporte(v.Total()));
  const bool cancelado = v.Status() == RV::kCancelado;
  const bool factura = v.Comprobante() == RV::kFactura;
  // A stamping not settled: the folio is reserved and a stamp may exist, so the sale is not
  // edited; the stamp button retries the settlement.
  const EstadoPendiente pendiente =
      factura || v.Id() == 0 ? EstadoPendiente{} : PendienteDeDocumento(QString::fromLatin1(kTipoFacturaDeVenta), v.Id());
  // An attempt number other than 0 means a stamping still waiting for its settlement. Invoices and
  // the empty record get a default EstadoPendiente without a question to the journal.
  const bool enEspera = pendiente.intento != 0;
  lblCancelado_->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold; font-size: %1pt;")
                                   .arg(enEspera && !cancelado ? 10 : 14));
  if (cancelado)
    lblCancelado_->setText(QStringLiteral("COMPROBANTE CANCELADO"));
  else if (enEspera)
    lblCancelado_->setText(QStringLiteral("TIMBRADO PENDIENTE: FACTURA %1%2 SIN CONFIRMAR CON EL PAC (%3)")
                               .arg(pendiente.serie)
                               .arg(pendiente.folio, 8, 10, QChar(u'0'))
                               .arg(pendiente.enCurso ? QStringLiteral("otro usuario la está timbrando")
                                                      : QStringLiteral("use Timbrar para verificarla")));
  else
    lblCancelado_->clear();
  // Shown for a cancelled sale and for a pending one alike, and this alone makes PuedeEditarse
  // refuse both.
  lblCancelado_->setVisible(cancelado || enEspera);
  chkArticuloSinIva_->setEnabled(!cancelado);
  cmbComprobante_->setText(v.Comprobante());
  // An invoice's folio is padded with zeros to eight digits, so 123 shows as 00000123; a note's is
  // shown plain.
  txtFolio_->setText(factura ? QStringLiteral("%1").arg(v.Folio(), 8, 10, QChar(u'0')) : QString::number(v.Folio()));
  txtFormaDePago_->setText(v.FormaDePago());
  txtMetodoDePago_->setText(v.PagoEn());
  txtId_UsoDefaultCFDI_->setText(v.Uso_Del_CFDI());
  txtCondicionesDePago_->setText(v.CondicionesDePago());
  // Has to stand before the currency is chosen: SeleccionarDolar keeps a rate it finds in the box
  // and supplies today's only for an unreadable text, 0 or 1. SeleccionarPesos writes 1 over it.
  txtCotizacion_->setText(RV::TextoCotizacion(v.cotizacion(), CantidadDecimales));
  if (v.moneda() == RV::kDolar) {
    optDolar_->setChecked(true);
    SeleccionarDolar();
  } else {
    optMN_->setChecked(true);
    SeleccionarPesos();
  }
  txtCadenaOriginalEmisor_->setPlainText(v.CadenaEmisor());
  txtSelloEmisor_->setPlainText(v.SelloEmisor());
  txtCadenaOriginalPac_->setPlainText(v.CadenaPAC());
  txtSelloPac_->setPlainText(v.SelloPAC());
  txtUUID_->setText(v.UUID());
  // Only a sales note with no stamping pending can be edited or deleted.
  cmdboton(Boton::Editar)->setEnabled(!factura && !enEspera);
  cmdboton(Boton::Eliminar)->setEnabled(!factura && !enEspera);
  cmdboton(Boton::Propio4)->setEnabled(factura && !cancelado);
  // Stays enabled for a pending note too, because pressing it again is how the waiting attempt is
  // settled.
  cmdboton(Boton::Propio5)->setEnabled(!factura);
  HabilitarHerramientasCFDI(factura);
  if (factura) {
    const QString qr = v.RecuperarArchivoQrCode();
    // With no file an empty picture is set, so that the code of the sale shown before does not
    // stay on screen.
    picQrCodeCFDI_->setPixmap(qr.isEmpty() ? QPixmap() : QPixmap(qr));
  } else {
    picQrCodeCFDI_->setPixmap(QPixmap());
  }
  CargarDetalle();
  CalcularTotales();
  // CalcularTotales has just derived paid and balance from the payment terms. The stored amounts,
  // which other documents may have moved, replace them here in the boxes and in the two fields.
  txtPagado_->setText(TextoImporte(v.Pagado()));
  txtSaldo_->setText(TextoImporte(v.Saldo()));
  pagado_ = v.Pagado();
  saldo_ = v.Saldo();
}

void frmABM_Ventas::AlCambiarDocumento(const QString& tabla, qint64 id) {
  const qint32 mostrada = R().Id();
  // An id of 0 is taken as a change that may touch any sale, so it passes like the shown sale's
  // own id.
  if (tabla != QLatin1String("Ventas") || mostrada < 1 || (id != mostrada && id != 0)) return;
  // The window's own work shows its result when it ends.
  if (accionLarga_) return;
  // Loaded into a separate record, so that R() keeps what the window read and can be compared with
  // it. When the load fails the window is left as it is.
  Ventas guardada;
  if (!guardada.Cargar(mostrada)) return;
  if (EnEdicion()) {
    // What is typed stays; the amounts that other documents move are the stored ones, which
    // saving writes back.
    pagado_ = guardada.Pagado();
    saldo_ = guardada.Saldo();
    txtPagado_->setText(TextoImporte(pagado_));
    txtSaldo_->setText(TextoImporte(saldo_));
    SeguirCliente();
    return;
  }
  // Any column of the row or any line another user changed: the note is shown as stored now.
  const Ventas& v = R();
  // Null when no lines were noted for the record; then the row alone decides.
  const std::vector<Ventas_Detalles>* leidas = v.LineasLeidas();
  if (v.FilaComoSeLeyo(guardada) && (!leidas || v.LineasComoSeLeyeron(*leidas))) {
    // The note is unchanged, but its customer may not be, and the customer's data is not part of
    // the comparison above.
    SeguirCliente();
    return;
  }
  Recargar();
}

bool frmABM_Ventas::SeguirCliente() {
  // The window's own work shows its result when it ends; a press or save checks for itself.
  if (accionLarga_ || Ocupada()) return false;
  // The id comes from the box's tag, not from its text. An empty tag converts to 0, so a note with
  // no customer chosen ends at the next test.
  const qint32 id = txtId_Cliente_->property("tag").toString().trimmed().toInt();
  if (id < 1) return false;
  Clientes ahora;
  // A failed read proves nothing about the customer, so it must not pass for a deletion. A
  // customer that is really gone goes on with Id 0.
  if (!ahora.Cargar(id) && ahora.LecturaFallida()) return false;
  // The id and the three values the box shows are compared; a change to another field, such as the
  // mail address, does not refresh the window.
  if (ahora.Id() == cliente_.Id() && ahora.codigo() == cliente_.codigo() && ahora.Cliente() == cliente_.Cliente() &&
      ahora.RFC() == cliente_.RFC())
    return false;
  if (EnEdicion()) {
    // A customer deleted meanwhile stays named as shown, for the save's box to say it is gone.
    if (ahora.Id() == 0) return false;
    // What is typed stays: only the customer's box says what it is now.
    cliente_ = ahora;
    // MostrarCliente is not used while editing, because it would also overwrite the CFDI use and
    // the mail boxes. cliente_ has been renewed along with the text, since the save's message and
    // the stamping take the customer from it.
    txtId_Cliente_->setText(TextoCliente(ahora));
  } else {
    Recargar();
  }
  return true;
}

void frmABM_Ventas::HabilitarHerramientasCFDI(bool on) {
  // The controls are listed beside their frames because in Qt enabling a frame does not bring back
  // a child that was disabled by itself.
  for (QWidget* w : std::initializer_list<QWidget*>{
           fraArchivosCFDI_, fraRecuperar_, lblCopiarA_, lblMailTo_, lblMailAsunto_, lblPathRecuperar_, cmdCopiarXML_,
           txtPathDestinoXML_, cmdHacerCopiaXML_, txtMailTo_, txtMailAsunto_, cmdEnviarMail_, cmdRestaurarQRCode_,
           cmbCadenaValidacion_, cmdStatusSat_, cmdConsultarEnSAT_, txtPathRecuperar_, cmdRecuperarXml_})
    w->setEnabled(on);
  // The recovery folder is offered only together with the tools; a sales note shows the box empty.
  txtPathRecuperar_->setText(on ? CarpetaComprobantes : QString());
}

void frmABM_Ventas::CambiarCotizacion(bool on) {
  SkinLabel16_->setEnabled(on);
  txtCotizacion_->setEnabled(on);
}

// --- New, edit, save, delete

void frmABM_Ventas::Proponer() {
  HabilitarHerramientasCFDI(false);
  // Lines, computed entry and the id under edit all belong to the sale shown before. An id left in
  // idEnEdicion_ would be taken by the first line added to the new note.
  lineas_.clear();
  entrada_.reset();
  idEnEdicion_ = 0;
  txtAlicuota_->setText(QLocale::c().toString(LeerIvaDefault(), 'g', 15));
  txtCotizacion_->setText(RV::TextoCotizacion(CotizacionDolar, CantidadDecimales));
  // Emptying a box's text does not touch its tag. Without this the new note would still carry the
  // previous customer's id, which ValidarDatos and CopiarAlRegistro read from there.
  for (QLineEdit* c : {txtId_Cliente_, txtId_UsoDefaultCFDI_, txtCondicionesDePago_}) c->setProperty("tag", QString());
  txtFecha_->setText(Regional::FormatoFecha(Hoy().date()));
  lblCancelado_->hide();
  AplicarPermisos();
  CargarFormaDePagoDefault();
  optMN_->setChecked(true);
  SeleccionarPesos();
  cmbComprobante_->setText(RV::kNotaDeVenta);
  // The last note folio plus one: after 41 the box proposes 42. It is only a proposal on screen;
  // nothing is reserved by showing it.
  txtFolio_->setText(QString::number(LeerUltimoFolioNotaDeVenta() + 1));
  txtSerie_->setText(LeerSerieNotaDeVenta());
  MostrarLineas();
  CalcularTotales();
  cmdSelCliente_->setFocus();
}

bool frmABM_Ventas::PuedeEditarse() {
  if (!UsuarioActual || UsuarioActual->EditaComprobantes() == 0) {
    MsgInformacion(QStringLiteral("No tiene privilegios de usuario para editar comprobantes de ventas "), TituloSistema);
    return false;
  }
  // isHidden tells only whether the label itself was hidden. isVisible would also be false while
  // another tab is in front, and a cancelled sale could then be edited from there.
  if (!lblCancelado_->isHidden()) {
    MsgInformacion(QStringLiteral("No puede editarse un comprobante cancelado"),
                   QStringLiteral("Validación de información fiscal"));
    if (optMN_->isChecked()) CambiarCotizacion(false);
    // The refusal puts the rate of the stored sale back into the box, and for a peso sale locks it
    // again.
    txtCotizacion_->setText(RV::TextoCotizacion(R().cotizacion(), CantidadDecimales));
    return false;
  }
  return true;
}

void frmABM_Ventas::AlEditar() {
  // The kind of document does not change by editing, the CFDI tools are for invoices, and a peso
  // sale has no rate to type, so these stay closed during the edit.
  cmbComprobante_->setEnabled(false);
  HabilitarHerramientasCFDI(false);
  if (optMN_->isChecked()) CambiarCotizacion(false);
  txtCotizacion_->setText(RV::TextoCotizacion(R().cotizacion(), CantidadDecimales));
}

bool frmABM_Ventas::ValidarDatos() {
  // A rate that cannot be read counts as zero for this comparison; the text itself also goes to
  // Validar as typed.
  const Moneda tasa = Regional::LeerMoneda(txtAlicuota_->text()).value_or(Moneda());
  const bool otraTasa =
      std::any_of(lineas_.begin(), lineas_.end(), [tasa](const LineaVenta& l) { return OtraTasa(l, tasa); });
  // The rules get the texts as typed and the customer as the tag's id, so what is checked is what
  // CopiarAlRegistro will read. An empty result means that the rules accept the note; the date is
  // then checked here.
  const std::optional<RV::Rechazo> r =
      RV::Validar({.comprobante = cmbComprobante_->text(),
                  .idCliente = txtId_Cliente_->property("tag").toString(),
                  .lineas = static_cast<int>(lineas_.size()),
                  .alicuota = txtAlicuota_->text(),
                  .descuento = totales_.descuento,
                  .notas = txtNotas_->toPlainText(),
                  .dolar = optDolar_->isChecked(),
                  .cotizacion = txtCotizacion_->text(),
                  .formaDePago = txtFormaDePago_->text(),
                  .metodoDePago = txtMetodoDePago_->text(),
                  .lineasConOtraTasa = otraTasa,
                  .conceptoSinClaves = RV::ConceptoSinClaves(lineas_).value_or(QString())});
  if (!r) {
    // A date that cannot be read would be saved as no date at all.
    if (!Regional::LeerFecha(txtFecha_->text().trimmed()))
      return Rechazar(txtFecha_, QStringLiteral("Debe ingresar una fecha válida"));
    return true;
  }
  QWidget* foco = nullptr;
  switch (r->foco) {
  case RV::Foco::Ninguno: break;
  case RV::Foco::Cliente: foco = cmdSelCliente_; break;
  case RV::Foco::Alicuota: foco = txtAlicuota_; break;
  case RV::Foco::Notas:
    // The notes are on the second tab, which has to be in front before its box can take the focus.
    SSTab1_->setCurrentIndex(1);
    foco = txtNotas_;
    break;
  case RV::Foco::FormaDePago: foco = cmdSelFormaDePago_; break;
  case RV::Foco::MetodoDePago: foco = cmdSelMetodoDePago_; break;
  }
  return Rechazar(foco, r->mensaje);
}

void frmABM_Ventas::CopiarAlRegistro() {
  Ventas& v = R();
  // A record with no id has not been saved yet. Only then is Total_NC set to zero; an edited note
  // keeps the value it has.
  const bool nueva = v.Id() == 0;
  if (nueva) v.setTotal_NC(Moneda());
  v.setAlicuota(Regional::LeerMoneda(txtAlicuota_->text()).value_or(Moneda()));
  v.setComprobante(cmbComprobante_->text());
  const QDate fecha = Regional::LeerFecha(txtFecha_->text().trimmed()).value_or(Hoy().date());
  // A new note carries the time it was saved; an edited one keeps its own.
  v.setFecha(nueva || !v.Fecha().isValid() ? QDateTime(fecha, Ahora().time()) : QDateTime(fecha, v.Fecha().time()));
  // The text is converted without a check here: something that is no number becomes folio 0.
  v.setFolio(txtFolio_->text().trimmed().toInt());
  v.setId_Cliente(txtId_Cliente_->property("tag").toString().trimmed().toInt());
  v.setSerie(txtSerie_->text());
  // The amounts come from totales_ and not from the boxes, whose text is formatted for display.
  v.setsubtotal1(totales_.subtotal);
  v.setDescuento(totales_.descuento);
  v.setSubTotalFinal(totales_.subtotalFinal);
  v.setIVA(totales_.iva);
  v.setTotal(totales_.total);
  v.setPagoEn(txtMetodoDePago_->text());
  // Written without looking at the former status. That holds because PuedeEditarse keeps cancelled
  // sales from being edited.
  v.setStatus(QStringLiteral("ACTIVO"));
  v.setAprobacion(QString());
  v.setivaretenido(Moneda());
  v.setPorcRetIVA(0);
  v.setFormaDePago(txtFormaDePago_->text());
  v.setNumCtaPago(QString());
  // A peso sale is stored with a rate of exactly 1, whatever the box says.
  if (optDolar_->isChecked()) {
    v.setmoneda(RV::kDolar);
    v.setcotizacion(Regional::LeerMoneda(txtCotizacion_->text()).value_or(Moneda()));
  } else {
    v.setmoneda(QStringLiteral("MN"));
    v.setcotizacion(Moneda::DesdeEntero(1));
  }
  v.setNotas(txtNotas_->toPlainText());
  v.setUso_Del_CFDI(txtId_UsoDefaultCFDI_->text());
  v.setCondicionesDePago(txtCondicionesDePago_->text());
  // These come from the last CalcularTotales or, when another document moved them during the edit,
  // from AlCambiarDocumento. Saving the stale ones would undo that movement.
  v.setPagado(pagado_);
  v.setSaldo(saldo_);
}

bool frmABM_Ventas::GrabarRegistro() {
  // A line read from the note is saved as that stored line with the window's changes: one left
  // alone is not written at all.
  const std::vector<Ventas_Detalles>* leidas = R().LineasLeidas();
  std::vector<Ventas_Detalles> detalles;
  detalles.reserve(lineas_.size());
  for (const LineaVenta& l : lineas_) {
    const Ventas_Detalles* leida = nullptr;
    // A line added in the window has id 0 and no stored counterpart, so ADetalle gets null for it,
    // as for an id that is not among the lines read.
    if (leidas && l.id != 0) {
      const auto i = std::find_if(leidas->begin(), leidas->end(), [&l](const Ventas_Detalles& d) { return d.Id() == l.id; });
      if (i != leidas->end()) leida = &*i;
    }
    // The list handed over is the whole note: a line taken off the grid is known only by its
    // absence from it.
    detalles.push_back(l.ADetalle(leida));
  }
  if (R().GrabarConLineas(detalles)) return true;
  // Two causes of failure are explained here. For the rest the method just returns false, and the
  // note stays unsaved with everything typed still in the boxes.
  if (!R().AvisoDeValorNoNumerico().isEmpty()) {
    MsgExclamacion(R().AvisoDeValorNoNumerico(), TituloSistema);
    return false;
  }
  if (R().ClienteEliminado()) {
    // What was typed stays; the customer is chosen again. A customer the window never showed was
    // missing when the note was read: nobody deleted it meanwhile.
    const QString noHecho = QStringLiteral("No se guardó ningún cambio.");
    MsgExclamacion(cliente_.Id() > 0 ? Ventas::AvisoDeClienteEliminado(TextoCliente(cliente_), noHecho)
                                     : Ventas::AvisoDeClienteInexistente(noHecho),
                   TituloSistema);
    // The tag goes as well as the text; otherwise the next attempt would send the id of the
    // missing customer again.
    txtId_Cliente_->setProperty("tag", QString());
    txtId_Cliente_->clear();
  }
  return false;
}

void frmABM_Ventas::DespuesDeGrabar() {
  // Shown first, because this reads the saved lines again and notes them with the record, and
  // Contexto below hands that state to the print action.
  MostrarVenta();
  if (ImprimirAutomaticamente != 0) {
    const auto& imprimir = AccionesVenta::Registradas().imprimir;
    // The two false values mean a preview rather than a PDF, with its messages.
    if (imprimir) imprimir(Contexto(), false, false);
  }
}

bool frmABM_Ventas::ConfirmarEliminacion() {
  if (!UsuarioActual || UsuarioActual->CancelaComprobantes() == 0) {
    MsgInformacion(QStringLiteral("No tiene privilegios de usuario para borrar comprobantes de ventas"), TituloSistema);
    return false;
  }
  return MsgPregunta(QStringLiteral("¿Confirma borrar el comprobante seleccionado?"),
                     QStringLiteral("¿Confirma la operación?"));
}

bool frmABM_Ventas::PuedeEliminarse() {
  // The UUID decides, not the kind of document: a sale that carries one has been stamped and is
  // not deleted, whatever its Comprobante says.
  const QString uuid = R().UUID();
  if (uuid.isEmpty()) return true;
  MsgCritico(QStringLiteral("El registro del CFDI UUID ") + uuid +
                 QStringLiteral(" no puede eliminarse. El comprobante está timbrado"),
             QStringLiteral("No puede borrar el folio ") + txtSerie_->text() + u' ' + txtFolio_->text());
  return false;
}

FormularioABM::Busqueda frmABM_Ventas::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de Ventas"),
          ConsultasVenta::BusquedaDeVentas(CantidadDecimales),
          {QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comp."),
           QStringLiteral("Folio"), QStringLiteral("Total")},
          {1000, 3000, 1300, 1200, 500, 700, 700, 1000}};
}

// --- The own buttons and the actions of other files

ContextoVenta frmABM_Ventas::Contexto() const {
  const Ventas& venta = const_cast<frmABM_Ventas*>(this)->R();
  const std::vector<Ventas_Detalles>* leidas = venta.LineasLeidas();
  // venta, lineas and cliente are given as they were read, not from the boxes or lineas_, because
  // the stamping compares them with the database. The three callbacks hold `this`, so a context
  // must not be used after the window is gone.
  return {.idVenta = IdVentaActual(),
          .ventana = const_cast<frmABM_Ventas*>(this),
          .mailPara = txtMailTo_->text(),
          .mailAsunto = txtMailAsunto_->text(),
          .carpetaCopia = txtPathDestinoXML_->text(),
          .carpetaRecuperar = txtPathRecuperar_->text(),
          .enfocarMail = [this] { txtMailTo_->setFocus(); },
          .vaciarCarpetaCopia = [this] { txtPathDestinoXML_->clear(); },
          .mostrarCertificacion = [this] { SSTab1_->setCurrentIndex(2); },
          .venta = venta,
          .lineas = leidas ? *leidas : std::vector<Ventas_Detalles>{},
          .cliente = cliente_};
}

void frmABM_Ventas::Accion(const AccionesVenta::Accion& accion, bool recargar) {
  // Not built yet: the button does nothing rather than pretend.
  if (!accion) return;
  // Called from a button's handler, which already holds the window busy.
  const ContextoVenta c = Contexto();
  DuranteAccionLarga([&] { accion(c); });
  // The context was taken before the action, so its id tells which sale the action worked on. If
  // the window shows another sale by now, that one is not reloaded.
  if (recargar && c.idVenta != 0 && R().Id() == c.idVenta) Recargar();
}

void frmABM_Ventas::BotonPropio(Boton boton) {
  const AccionesVenta& a = AccionesVenta::Registradas();
  switch (boton) {
  case Boton::Propio1:
  case Boton::Propio2:
    ImprimirFactura(boton == Boton::Propio2, false);
    break;
  case Boton::Propio3: Accion(a.abrirCarpetaPDF, false); break;
  case Boton::Propio4: CancelarCFDI(); break;
  case Boton::Propio5: {
    // The braces limit the notice's life to this case: it lasts through the stamping and the
    // reload that follows it.
    EsperaConAviso espera(QStringLiteral("Timbrando el comprobante con el proveedor de certificación, espere por favor..."));
    Accion(a.timbrar, true);
    break;
  }
  default: break;
  }
}

void frmABM_Ventas::CancelarCFDI() {
  if (!UsuarioActual || UsuarioActual->CancelaComprobantes() == 0) {
    MsgInformacion(QStringLiteral("No tiene privilegios de usuario para cancelar comprobantes de ventas"), TituloSistema);
    return;
  }
  // For an invoice the label shows only when it is cancelled already, so there is nothing left to
  // do.
  if (!lblCancelado_->isHidden()) return;
  // Asked before the confirmation, so that the user does not confirm a cancellation that would
  // then be refused.
  if (!VentaCancelable(R().Id())) return;
  if (!MsgPregunta(QStringLiteral("¿Confirma CANCELAR el comprobante actual?"), QStringLiteral("Confirma la operación?")))
    return;
  Accion(AccionesVenta::Registradas().cancelarCFDI, true);
}

// --- Header choices

void frmABM_Ventas::ElegirCliente() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), Clientes::ConsultaDeBusqueda(),
                                   {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")},
                                   {1000, 5000, 500})
                       .value_or(-1);
  // A search closed without a choice gives -1 and empties the customer, tag included; it does not
  // keep the former one. The searches for CFDI use, form of payment and conditions do the same.
  if (i < 1) {
    txtId_Cliente_->setProperty("tag", QString());
    txtId_Cliente_->clear();
  } else {
    MostrarCliente(i);
  }
}

void frmABM_Ventas::ElegirUsoCFDI() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de Uso de CFDI"), Uso_CFDI::ConsultaDeBusqueda(),
                                   {QStringLiteral("Codigo"), QStringLiteral("Uso")}, {1500, 4500})
                       .value_or(-1);
  if (i < 1) {
    txtId_UsoDefaultCFDI_->setProperty("tag", QString());
    txtId_UsoDefaultCFDI_->clear();
  } else {
    MostrarUsoCFDI(i);
  }
}

void frmABM_Ventas::ElegirFormaDePago() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de FormasDePago"), FormasDePago::ConsultaDeBusqueda(),
                                   {QStringLiteral("Codigo"), QStringLiteral("Forma de Pago")}, {900, 3000})
                       .value_or(-1);
  if (i < 1) txtFormaDePago_->clear();
  else MostrarFormaDePago(i);
  // The form of payment decides whether the sale is paid or owed, so pagado_ and saldo_ have to be
  // derived again.
  CalcularTotales();
}

void frmABM_Ventas::ElegirMetodoDePago() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de Métodos de Pago"), Metodos_de_Pago::ConsultaDeBusqueda(),
                                   {QStringLiteral("Codigo"), QStringLiteral("Metodo")}, {1500, 1500})
                       .value_or(-1);
  // Unlike the other searches, closing this one without a choice leaves the method as it was.
  if (i >= 1) MostrarMetodoDePago(i);
  CalcularTotales();
}

void frmABM_Ventas::ElegirCondicionesDePago() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de Condiciones De Pago"),
                                   CondicionesDePago::ConsultaDeBusqueda(), {QStringLiteral("CondicionesDePago")}, {1500})
                       .value_or(-1);
  if (i < 1) {
    txtCondicionesDePago_->setProperty("tag", QString());
    txtCondicionesDePago_->clear();
  } else {
    MostrarCondicionesDePago(i);
  }
}

void frmABM_Ventas::MostrarCliente(qint32 id) {
  Clientes c;
  c.Cargar(id);
  // Kept even when the customer was not found. Its Id is then 0 while the tag still holds the
  // note's customer, and GrabarRegistro uses that difference to tell a customer deleted meanwhile
  // from one that was already missing.
  cliente_ = c;
  txtId_Cliente_->setProperty("tag", QString::number(id));
  txtId_Cliente_->setText(TextoCliente(c));
  // Replaces the CFDI use with this customer's default, which is wanted when a customer is picked;
  // MostrarVenta writes the sale's own value afterwards.
  MostrarUsoCFDI(c.Id_Uso_CFDI());
  txtMailTo_->setText(c.Email());
  // Only an invoice can be mailed, so for a note the subject is left alone. Folio 123 is written
  // as 00000123, after the series.
  if (R().Comprobante() == RV::kFactura)
    txtMailAsunto_->setText(QStringLiteral("Factura electrónica ") + R().Serie() +
                            QStringLiteral("%1").arg(R().Folio(), 8, 10, QChar(u'0')));
}

void frmABM_Ventas::MostrarUsoCFDI(qint32 id) {
  Uso_CFDI u;
  u.Cargar(id);
  txtId_UsoDefaultCFDI_->setProperty("tag", QString::number(id));
  txtId_UsoDefaultCFDI_->setText(u.codigo() + QStringLiteral(" - ") + u.Uso());
}

void frmABM_Ventas::MostrarFormaDePago(qint32 id) {
  FormasDePago f;
  f.Cargar(id);
  txtFormaDePago_->setText(f.codigo() + QStringLiteral(" - ") + f.FormaDePago());
  // Form "99" goes with the PPD method and every other form with PUE. MostrarMetodoDePago keeps
  // the same pairing from the other side, so a change to one needs the other. Neither refreshes
  // the totals; the methods that call them after a search do.
  txtMetodoDePago_->setText(f.codigo() == QLatin1String("99") ? RV::kPpd : RV::kPue);
}

void frmABM_Ventas::MostrarMetodoDePago(qint32 id) {
  Metodos_de_Pago m;
  m.Cargar(id);
  txtMetodoDePago_->setText(m.codigo() + QStringLiteral(" - ") + m.Metodo());
  // PUE keeps the form chosen, unless it is "to be defined", which a sale paid at once cannot carry.
  if (m.codigo() == QLatin1String("PPD")) txtFormaDePago_->setText(RV::kPorDefinir);
  else if (txtFormaDePago_->text().trimmed().startsWith(QLatin1String("99"))) txtFormaDePago_->clear();
}

void frmABM_Ventas::MostrarCondicionesDePago(qint32 id) {
  CondicionesDePago c;
  c.Cargar(id);
  txtCondicionesDePago_->setProperty("tag", QString::number(id));
  // The box's text is what CopiarAlRegistro stores, so the capitals and the trimming end up in the
  // note.
  txtCondicionesDePago_->setText(c.Condiciones().toUpper().trimmed());
}

void frmABM_Ventas::CargarFormaDePagoDefault() {
  const QString forma = ConsultasVenta::FormaDePagoDefault();
  // With no default form the box keeps what it has, and the method box is not touched in either
  // case.
  if (!forma.isEmpty()) txtFormaDePago_->setText(forma);
}

// --- Lines

void frmABM_Ventas::FormatearGrilla() { ::FormatearGrilla(vsGrilla_, kColumnas); }

void frmABM_Ventas::MostrarLineas() {
  // Row 0 holds the headings, so line n of the note is in row n and at index n - 1 of lineas_.
  // EditarLinea and QuitarLinea count on this.
  vsGrilla_->setFilas(1 + static_cast<int>(lineas_.size()));
  int f = 1;
  for (const LineaVenta& l : lineas_) {
    // The order has to match kColumnas, since cell 0 goes to column 1. GrabarDetalleParaReporte
    // picks its values by these same column numbers, so a column moved here must be moved there
    // too.
    const QString celdas[] = {l.codigo,
                              l.claveProdServ,
                              l.claveUnidad,
                              l.unidad,
                              l.articulo,
                              RV::TextoPrecio(l.precio, CantidadDecimales),
                              TextoCantidad(l.cantidad),
                              TextoImporte(l.importes.subtotal),
                              TextoImporte(l.importes.descuento),
                              TextoImporte(l.importes.subtotalFinal),
                              TextoImporte(l.importes.iva),
                              TextoImporte(l.importes.total)};
    vsGrilla_->setTexto(f, 0, QString());
    for (int c = 0; c < 12; ++c) vsGrilla_->setTexto(f, c + 1, celdas[c]);
    ++f;
  }
  AlinearFilas(vsGrilla_, kColumnas);
}

void frmABM_Ventas::ElegirArticulo() {
  const qint32 i = MostrarBusqueda(QStringLiteral("Búsqueda de Articulos"), Articulos::ConsultaDeBusqueda(CantidadDecimales),
                                   {QStringLiteral("Código"), QStringLiteral("Artículo"), QStringLiteral("Precio"),
                                    QStringLiteral("IVA"), QStringLiteral("Total")},
                                   {800, 4500, 1000, 1000, 100})
                       .value_or(-1);
  if (i > 0) CargarArticulo(i);
}

void frmABM_Ventas::CargarArticulo(qint32 id) {
  Articulos a;
  a.Cargar(id);
  // Setting the code already runs BuscarArticuloPorCodigo, which fills or clears the other boxes.
  // The values written after it stand in either case, even when the loaded list does not hold this
  // article.
  txtArtCodigo_->setText(a.codigo());
  txtArtDescripcion_->setText(a.articulo());
  txtArtCantidad_->setText(QStringLiteral("1"));
  chkArticuloSinIva_->setChecked(a.IVA() == Moneda());
  txtArtimporte_->setText(RV::TextoPrecio(a.precio(), CantidadDecimales));
  txtArtCantidad_->setFocus();
}

void frmABM_Ventas::BuscarArticuloPorCodigo(const QString& codigo) {
  // With no list loaded nothing can be looked up, so the boxes keep what they hold instead of
  // being cleared at each key.
  if (articulos_.Vacio()) return;
  if (const auto a = articulos_.Buscar(codigo)) {
    // The article's own tax, whichever road brought it: typed or picked.
    chkArticuloSinIva_->setChecked(a->iva == Moneda());
    txtArtDescripcion_->setText(a->articulo);
    txtArtCantidad_->setText(QStringLiteral("1"));
    txtArtimporte_->setText(RV::TextoPrecio(a->precio, CantidadDecimales));
  } else {
    // An unknown code, including one only half typed, leaves no description or price behind from
    // the article matched before.
    txtArtDescripcion_->clear();
    txtArtCantidad_->clear();
    txtArtimporte_->clear();
  }
}

void frmABM_Ventas::CalcularImportesLinea() {
  // Left empty for a line without tax: the box "SIN IVA" checked, or no rate given. A rate that
  // cannot be read is passed as zero instead, which is not the same as none.
  std::optional<Moneda> tasa;
  if (!chkArticuloSinIva_->isChecked() && !txtAlicuota_->text().trimmed().isEmpty())
    tasa = Regional::LeerMoneda(txtAlicuota_->text()).value_or(Moneda());
  // Unreadable texts count as zero while the user is still typing, so nothing is refused at this
  // point; AgregarLinea does the refusing.
  const double cantidad = Regional::LeerNumero(txtArtCantidad_->text().trimmed()).value_or(0);
  const Moneda precio = Regional::LeerMoneda(txtArtimporte_->text().trimmed()).value_or(Moneda());
  const Moneda descuento = Regional::LeerMoneda(txtArtDescuento_->text().trimmed()).value_or(Moneda());
  // The leading :: calls the free function; without it the name would mean this method, which
  // takes no arguments. An empty result means that the amounts could not be computed, and
  // AgregarLinea then refuses the line.
  entrada_ = ::CalcularImportesLinea(precio, cantidad, descuento, tasa);
  const std::pair<QLineEdit*, Moneda ImportesLinea::*> cajas[] = {{txtArtSubTotal1_, &ImportesLinea::subtotal},
                                                                  {txtArtSubTotalFinal_, &ImportesLinea::subtotalFinal},
                                                                  {txtArtIVA_, &ImportesLinea::iva},
                                                                  {txtArtTotal_, &ImportesLinea::total}};
  // Each box is paired with the member of ImportesLinea it shows. Without a result all four are
  // emptied, so no amounts of an earlier entry remain.
  for (const auto& [caja, campo] : cajas) caja->setText(entrada_ ? TextoImporte((*entrada_).*campo) : QString());
}

void frmABM_Ventas::AgregarLinea() {
  // Every refusal returns before lineas_ or idEnEdicion_ is touched. The entry stays in its boxes
  // and, when it is a line being edited, keeps its identity for the next attempt.
  if (txtArtCodigo_->text().trimmed().isEmpty()) {
    Rechazar(nullptr, QStringLiteral("Debe seleccionar un articulo"));
    return;
  }
  if (txtArtimporte_->text().trimmed().isEmpty()) {
    Rechazar(nullptr, QStringLiteral("Debe ingresar el precio de venta sin iva del articulo"));
    return;
  }
  // A price that cannot be read becomes zero and is refused by the same test as a price of zero or
  // less.
  const Moneda precio = Regional::LeerMoneda(txtArtimporte_->text().trimmed()).value_or(Moneda());
  if (precio <= Moneda()) {
    Rechazar(txtArtimporte_, QStringLiteral("El precio de venta debe ser mayor que cero."));
    return;
  }
  // A price or quantity goes into the invoice as typed: nothing is rounded away unseen.
  if (RV::DecimalesTecleados(txtArtimporte_->text()).value_or(0) > RV::kDecimalesPrecio) {
    Rechazar(txtArtimporte_, QStringLiteral("El precio de venta admite hasta cuatro decimales."));
    return;
  }
  // An empty quantity means one. Writing it into the box also fires the recalculation, so entrada_
  // follows.
  if (txtArtCantidad_->text().trimmed().isEmpty()) txtArtCantidad_->setText(QStringLiteral("1"));
  const std::optional<double> cantidad = Regional::LeerNumero(txtArtCantidad_->text().trimmed());
  if (!cantidad) {
    Rechazar(txtArtCantidad_, QStringLiteral("Debe ingresar una cantidad válida"));
    return;
  }
  if (*cantidad <= 0) {
    Rechazar(txtArtCantidad_, QStringLiteral("La cantidad debe ser mayor a cero"));
    return;
  }
  // An uncountable text passes as 0 here because the number was already read above. With six
  // decimals allowed, 0.1234567 has seven and is refused.
  if (RV::DecimalesTecleados(txtArtCantidad_->text()).value_or(0) > RV::kDecimalesCantidad) {
    Rechazar(txtArtCantidad_, QStringLiteral("La cantidad admite hasta seis decimales."));
    return;
  }
  // An empty discount becomes a written zero, so that the checks below read the same text the user
  // sees.
  if (txtArtDescuento_->text().trimmed().isEmpty()) txtArtDescuento_->setText(TextoImporte(Moneda()));
  const std::optional<Moneda> descuento = Regional::LeerMoneda(txtArtDescuento_->text().trimmed());
  if (!descuento || *descuento < Moneda()) {
    Rechazar(txtArtDescuento_, QStringLiteral("El descuento debe ser un importe de cero o más."));
    return;
  }
  if (RV::DecimalesTecleados(txtArtDescuento_->text()).value_or(0) > kDecimalesComprobante) {
    Rechazar(txtArtDescuento_, QStringLiteral("El descuento admite hasta dos decimales."));
    return;
  }
  // entrada_ usually holds the amounts already, from the last change of a box or from EditarLinea.
  // It is computed again only when empty, so the stored amounts of a line added back unchanged are
  // not replaced.
  if (!entrada_) CalcularImportesLinea();
  if (!entrada_) {
    Rechazar(txtArtCantidad_, QStringLiteral("El importe del concepto excede el máximo permitido"));
    return;
  }

  LineaVenta l;
  // Takes the id of the line being edited and resets it in one step. GrabarRegistro can then match
  // the line with its stored row, and the next line added counts as new.
  l.id = std::exchange(idEnEdicion_, 0);
  l.codigo = txtArtCodigo_->text();
  l.articulo = LimpiarDescripcion(txtArtDescripcion_->text());
  l.precio = precio;
  l.cantidad = *cantidad;
  l.importes = *entrada_;
  Articulos a;
  // The product and unit keys come from the article's present record, also for a line that was
  // edited. A code with no article leaves them empty, for ValidarDatos to find through
  // ConceptoSinClaves.
  if (const qint32 id = a.obtenerId(l.codigo); id > 0 && a.Cargar(id)) {
    l.claveProdServ = a.ClaveProdServ();
    l.claveUnidad = a.ClaveUnidad();
    l.unidad = a.Unidad();
  }
  // Added at the end, so a line that was edited comes back as the last row and not in its old
  // place.
  lineas_.push_back(l);
  MostrarLineas();
  LimpiarEntrada();
  CalcularTotales();
  txtArtCodigo_->setFocus();
}

void frmABM_Ventas::LimpiarEntrada() {
  txtArtCodigo_->clear();
  txtArtDescripcion_->clear();
  chkArticuloSinIva_->setChecked(false);
  // The typed boxes first: each change recomputes the amounts, which are emptied last.
  for (QLineEdit* c : {txtArtCantidad_, txtArtimporte_, txtArtDescuento_, txtArtSubTotal1_, txtArtSubTotalFinal_,
                       txtArtIVA_, txtArtTotal_})
    c->clear();
  // Only now, since the clearing above has run the recalculation and filled entrada_ with the
  // amounts of an empty entry.
  entrada_.reset();
}

void frmABM_Ventas::EditarLinea() {
  const int fila = vsGrilla_->FilaActual();
  if (fila >= 1 && fila <= static_cast<int>(lineas_.size())) {
    // A copy, not a reference, because the element is erased further down while its values are
    // still being used to fill the boxes.
    const LineaVenta l = lineas_[static_cast<size_t>(fila - 1)];
    // From here on the line exists only in the entry boxes and this id, until AgregarLinea puts it
    // back into lineas_.
    idEnEdicion_ = l.id;
    // The code goes first: its lookup writes the article's own description, quantity 1 and list
    // price, which the line's values then replace.
    txtArtCodigo_->setText(l.codigo);
    QString descripcion = l.articulo;
    txtArtDescripcion_->setText(descripcion.replace(u'\n', QStringLiteral("\r\n")));
    txtArtCantidad_->setText(TextoCantidad(l.cantidad));
    txtArtDescuento_->setText(TextoImporte(l.importes.descuento));
    txtArtimporte_->setText(RV::TextoPrecio(l.precio, CantidadDecimales));
    chkArticuloSinIva_->setChecked(l.importes.iva == Moneda());
    // The line as it was: added back unchanged it is the same line.
    entrada_ = l.importes;
    // Each setText above ran the recalculation with the present rate. These boxes are rewritten so
    // that they show the line's stored amounts, as entrada_ now does.
    txtArtSubTotal1_->setText(TextoImporte(l.importes.subtotal));
    txtArtSubTotalFinal_->setText(TextoImporte(l.importes.subtotalFinal));
    txtArtIVA_->setText(TextoImporte(l.importes.iva));
    txtArtTotal_->setText(TextoImporte(l.importes.total));
    lineas_.erase(lineas_.begin() + (fila - 1));
    MostrarLineas();
  }
  CalcularTotales();
}

void frmABM_Ventas::QuitarLinea() {
  const int fila = vsGrilla_->FilaActual();
  // Row 0 is the heading, so only rows 1 to the number of lines stand for a line; otherwise
  // nothing is removed.
  if (fila >= 1 && fila <= static_cast<int>(lineas_.size())) {
    // Only the window's list changes. The stored note keeps the line until it is saved.
    lineas_.erase(lineas_.begin() + (fila - 1));
    MostrarLineas();
  }
  CalcularTotales();
}

// --- Totals, currency, legends

void frmABM_Ventas::CalcularTotales() {
  // The sums are taken afresh from lineas_ each time, not adjusted, so adding, editing and
  // removing can all end here. The entry still in the boxes is not counted.
  totales_ = SumarLineas(lineas_);
  txtSubTotal1_->setText(TextoImporte(totales_.subtotal));
  txtDescuento_->setText(TextoImporte(totales_.descuento));
  txtSubTotalFina_->setText(TextoImporte(totales_.subtotalFinal));
  txtIva_->setText(TextoImporte(totales_.iva));
  txtTotal_->setText(TextoImporte(totales_.total));
  lblTotalVenta_->setText(RV::TotalEnLetras(totales_.total, optDolar_->isChecked()));
  // The rule is also told whether the sale is a new one, that is, whether its record has no id
  // yet.
  const bool cxc = RV::GeneraCuentaPorCobrar(R().Id() == 0, txtFormaDePago_->text(), txtMetodoDePago_->text());
  // It is all or nothing: with a total of 116.00, a sale on credit gets 0.00 paid and 116.00 owed,
  // and any other gets 116.00 paid and 0.00 owed. MostrarVenta and AlCambiarDocumento put the
  // stored amounts over these where payments may have moved them.
  pagado_ = cxc ? Moneda() : totales_.total;
  saldo_ = cxc ? totales_.total : Moneda();
  txtPagado_->setText(TextoImporte(pagado_));
  txtSaldo_->setText(TextoImporte(saldo_));
}

void frmABM_Ventas::SeleccionarDolar() {
  CambiarCotizacion(true);
  const std::optional<Moneda> c = Regional::LeerMoneda(txtCotizacion_->text());
  // A rate of 1 is what the peso side leaves in the box, so it counts as no rate, like 0 or an
  // unreadable text. One such as 18.50 is kept, which lets a stored dollar sale show its own rate.
  if (!c || *c == Moneda::DesdeEntero(1) || *c == Moneda())
    txtCotizacion_->setText(RV::TextoCotizacion(CotizacionDolar, CantidadDecimales));
  // Only the currency wording of the text is changed; the amount does not depend on the currency
  // chosen.
  lblTotalVenta_->setText(RV::LetrasEnMoneda(lblTotalVenta_->text(), true));
}

void frmABM_Ventas::SeleccionarPesos() {
  CambiarCotizacion(false);
  // Forgets the dollar rate that was there: going back to dollars proposes CotizacionDolar again.
  txtCotizacion_->setText(TextoImporte(Moneda::DesdeEntero(1)));
  lblTotalVenta_->setText(RV::LetrasEnMoneda(lblTotalVenta_->text(), false));
}

void frmABM_Ventas::Leyenda(int opcion) {
  // Read once before the switch; legends 1 to 3 and 5 to 7 are built on these notes, so what was
  // typed is passed on and not lost.
  const QString notas = txtNotas_->toPlainText();
  // A legend whose condition fails deselects itself.
  auto rehusar = [this, opcion](const QString& mensaje) {
    MsgInformacion(mensaje, TituloSistema);
    // Qt does not let the checked button of an exclusive group be unchecked by code, so the
    // exclusivity is lifted for that moment and then set again.
    Option_[opcion]->setAutoExclusive(false);
    Option_[opcion]->setChecked(false);
    Option_[opcion]->setAutoExclusive(true);
  };
  const QString sinDescuentos = QStringLiteral("No hay descuentos en la facturas");
  switch (opcion) {
  case 1: txtNotas_->setPlainText(RV::Agregar(notas, RV::kEntregaMercaderia)); break;
  case 2: txtNotas_->setPlainText(RV::Agregar(notas, RV::kCumplimientoServicio)); break;
  case 3: txtNotas_->setPlainText(RV::AgregarFirma(notas, txtId_Cliente_->text())); break;
  case 4: txtNotas_->clear(); break;
  case 5:
    // The legend quotes the total and the date from the boxes at this moment; a later change of
    // either does not alter the text already in the notes.
    if (totales_.total > Moneda()) txtNotas_->setPlainText(RV::Agregar(notas, RV::LeyendaPorCobrar(txtTotal_->text(), txtFecha_->text())));
    else rehusar(QStringLiteral("El importe de la factuar debe ser mayor a cero"));
    break;
  case 6:
    if (totales_.descuento > Moneda())
      txtNotas_->setPlainText(RV::Agregar(notas, RV::LeyendaDescuentoEspecial(txtDescuento_->text())));
    else rehusar(sinDescuentos);
    break;
  case 7:
    if (totales_.descuento > Moneda())
      txtNotas_->setPlainText(RV::Agregar(notas, RV::LeyendaDescuentoCortesia(txtDescuento_->text())));
    else rehusar(sinDescuentos);
    break;
  default: break;
  }
}

// --- The routines by their own names

void frmABM_Ventas::NuevaVenta() { NuevoRegistro(); }

bool frmABM_Ventas::ValidarVenta() { return ValidarDatos(); }

bool frmABM_Ventas::GrabarVenta() {
  // No validation happens on this road, so ValidarVenta has to come first.
  CopiarAlRegistro();
  return GrabarRegistro();
}

void frmABM_Ventas::BorrarVenta() { EliminarRegistro(); }

void frmABM_Ventas::BuscarVenta() { BuscarRegistro(); }

void frmABM_Ventas::CargarDetalle() {
  lineas_.clear();
  // The lines are being replaced, so an id left from an interrupted edit would point to a line of
  // the former list.
  idEnEdicion_ = 0;
  if (R().Id() != 0) {
    // The lines as read stay with the record, apart from the grid's edits: a save or delete
    // reaches the note only while its lines are still these.
    std::vector<Ventas_Detalles> leidas = R().Lineas();
    // The loop has to come before the move in the next statement, which leaves `leidas` empty.
    for (const Ventas_Detalles& d : leidas) lineas_.push_back(LineaVenta::DeDetalle(d));
    R().AnotarLineasLeidas(std::move(leidas));
  }
  MostrarLineas();
}

void frmABM_Ventas::CargarArticulos() { articulos_.Cargar(); }

void frmABM_Ventas::ImprimirFactura(bool pdf, bool sinMensaje) {
  const AccionesVenta& a = AccionesVenta::Registradas();
  if (!a.imprimir) return;
  // The print action takes two arguments more than the others, so it is wrapped to fit Accion.
  // Through Accion it also runs with accionLarga_ set, which keeps the temporary files from being
  // deleted while it prints.
  Accion([&a, pdf, sinMensaje](const ContextoVenta& c) { a.imprimir(c, pdf, sinMensaje); }, false);
}

void frmABM_Ventas::ImprimirNotaDeVenta(bool pdf) {
  // An invoice or an empty window is passed over without a message.
  if (R().Id() == 0 || R().Comprobante() != RV::kNotaDeVenta) return;
  ImprimirFactura(pdf, false);
}

bool frmABM_Ventas::GrabarDetalleParaReporte() {
  // Quantity, unit, product key, unit key, description, price, then the five amounts.
  static constexpr int kOrden[] = {7, 4, 2, 3, 5, 6, 8, 9, 10, 11, 12};
  QList<QStringList> filas;
  // Starts at 1 to leave out the headings. The texts are taken as the grid shows them, so
  // MostrarLineas must have run since the last change; the article code, column 1, is not handed
  // over.
  for (int f = 1; f < vsGrilla_->Filas(); ++f) {
    QStringList fila;
    for (int c : kOrden) fila << vsGrilla_->Texto(f, c);
    filas << fila;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool hecho = Reportes::GrabarArchivoDeDatos(filas);
  // Restored before the result is returned, so that a failure does not leave the hourglass on.
  QApplication::restoreOverrideCursor();
  return hecho;
}

// The :: is needed because inside this function the plain name means the factory itself and not
// the window class.
QWidget* Fabricas::frmABM_Ventas() { return new ::frmABM_Ventas; }

void Fabricas::MostrarVenta(int idFactura, bool reabrir) {
  frmMain& principal = frmMain::Instancia();
  // When the open window does not close, for instance because of work under way, the call ends and
  // the requested sale is not shown.
  if (reabrir && !principal.CerrarVentana(frmMain::Menu::GenerarVentas)) return;
  QApplication::processEvents();
  // Only a window built now loads, and so reads the sale to show.
  principal.AbrirVentana(frmMain::Menu::GenerarVentas, [idFactura](QWidget* w) {
    // The id has to be in place before the window's first load, where PrimeraCarga reads it.
    if (auto* ventas = dynamic_cast<::frmABM_Ventas*>(w)) ventas->setId_Factura(idFactura);
  });
}
