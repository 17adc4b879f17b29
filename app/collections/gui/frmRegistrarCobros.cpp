/*
 * Registers a customer's payment against one invoice and issues its payment receipt, or finishes a
 * receipt whose stamping was left pending. The user picks customer, invoice and payment form in
 * that order; GenerarRecibo then validates the boxes, packs them with the invoice data last read
 * and calls EmitirRecibo. saldo_ holds the unrounded open balance behind the displayed texts,
 * while idVenta_, pendiente_ and emitiendo_ decide which actions are open. Notices from other
 * windows and the return of focus lead through Seguir to RefrescarSaldo, which reads the invoice
 * again and then lets MostrarPendiente settle the receipt boxes.
 */
#include "collections/gui/frmRegistrarCobros.h"

#include "collections/ConsultasRecibo.h"
#include "collections/EmisionDeRecibo.h"
#include "collections/gui/frmVerReciboDePago.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmExplicacion.h"
#include "core/gui/frmMain.h"
#include "masterdata/Clientes.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/gui/Controles.h"
#include "records/Folios.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

void Aviso(const QString& texto) { MsgInformacion(texto, TituloSistema); }

// Written again only when it changed: a box read from its start stays so.
void Poner(QLineEdit* caja, const QString& texto) {
  if (caja->text() != texto) caja->setText(texto);
}

// Boxes are read-only unless false is passed, so a new box that the user must type in has to ask
// for it.
QLineEdit* Caja(QWidget* padre, const char* nombre, bool bloqueada = true, Qt::Alignment al = Qt::AlignLeft) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setAlignment(al | Qt::AlignVCenter);
  if (bloqueada) SoloLectura(t);
  return t;
}


// The label takes the given column and the widget starts in the next one. Column 2 with a span of
// 3 puts the label in 2 and the box across 3 to 5.
void Fila(QGridLayout* g, int fila, int col, const QString& etiqueta, QWidget* w, int span = 1) {
  g->addWidget(new QLabel(etiqueta), fila, col);
  g->addWidget(w, fila, col + 1, 1, span);
}

// The title is a plain literal with accents in UTF-8, so it has to be converted with fromUtf8, as
// Explicar does.
struct Explicacion {
  const char* titulo;
  QString texto;
};

// The number is the position of the help button, counted from 1 in the order of the bank boxes.
// The sixth, for the operation number, is served by the default branch.
Explicacion TextoDeExplicacion(int boton) {
  const QString d = kCRLF + kCRLF;
  switch (boton) {
  case 1:
    return {"Banco Ordenante Extranjero",
            QStringLiteral("Es el nombre del banco ordenante, es requerido en caso de ser extranjero, considerar las reglas "
                           "de obligatoriedad de acuerdo con la columna Nombre del Banco ") +
                QStringLiteral("emisor de la cuenta ordenante en caso de extranjero del catálogo c_FormaPago publicado en "
                               "el Portal del SAT. Puede conformarse desde 1 hasta 300 caracteres.") +
                kCRLF + QStringLiteral("Ejemplo: NomBancoOrdExt= BANK OF TOKYO")};
  case 2:
    return {"RFC Emisor Cuenta Ordenante (RfcEmisorCtaOrd )",
            QStringLiteral("Es la clave del RFC de la entidad emisora de la cuenta origen, es decir, la operadora, el "
                           "banco, la institución financiera, emisor de monedero electrónico, etc., en caso de ser "
                           "extranjero se debe registrar el RFC genérico XEXX010101000, en caso de que éste no se "
                           "utilice, el RFC que se registre debe estar en la lista de RFC inscritos en el SAT.") +
                d +
                QStringLiteral("Considerar las reglas de obligatoriedad de acuerdo con la columna RFC del Emisor de la "
                               "cuenta ordenante del catálogo c_FormaPago publicado en el Portal del SAT. ") +
                d +
                QStringLiteral("Ejemplo: En el caso de que la entidad emisora de la cuenta ordenante sea una entidad "
                               "extranjera el RFC debe contener el RFC genérico extranjero. ") +
                d + QStringLiteral("RfcEmisorCtaOrd= XEXX010101000") + d +
                QStringLiteral("Ejemplo: En el caso de que el emisor no sea una entidad extranjera este campo debe "
                               "contener una longitud de 12 posiciones. RfcEmisorCtaOrd= MES420823153")};
  case 3:
    return {"Cuenta Ordenante (CtaOrdenante)",
            QStringLiteral("Se debe registrar el número de la cuenta con la que se realizó el pago, considerar las reglas "
                           "de obligatoriedad de acuerdo con la columna Cuenta Ordenante del catálogo c_FormaPago "
                           "publicado en el Portal del SAT.") +
                d + QStringLiteral("Puede conformarse desde 10 hasta 50 caracteres") + d + QStringLiteral("Ejemplo") +
                kCRLF + QStringLiteral("CtaOrdenante= 123456789101112131")};
  case 4:
    return {"RFC Emisor Cuenta Beneficiaria (RfcEmisorCtaBen)",
            QStringLiteral("Es la clave del RFC de la entidad operadora de la cuenta destino, es decir, la operadora, el "
                           "banco, la institución financiera, emisor de monedero electrónico, etc.") +
                d +
                QStringLiteral("Considerar las reglas de obligatoriedad de acuerdo con la columna RFC del Emisor Cuenta "
                               "de Beneficiario del catálogo c_FormaPago publicado en el Portal del SAT.")};
  case 5:
    return {"Cuenta Beneficiaria (CtaBeneficiario)",
            QStringLiteral("Se debe registrar el número de cuenta en donde se recibió el pago, considerar las reglas de "
                           "obligatoriedad de acuerdo con la columna Cuenta de Beneficiario del catálogo c_FormaPago "
                           "publicado en el Portal del SAT.") +
                d + QStringLiteral("Puede conformarse desde 10 hasta 50 caracteres")};
  default:
    return {"Número de Operación (NumOperacion)",
            QStringLiteral("Se debe registrar el número de cheque, número de autorización, número de referencia, clave "
                           "de rastreo en caso de ser SPEI, línea de captura o algún número de referencia análogo que "
                           "identifique la operación correspondiente del pago efectuado. ") +
                d + QStringLiteral("Puede conformarse desde 1 hasta 100 caracteres.") + d +
                QStringLiteral("Ejemplo: En el caso de que se pague con cheque se debe registrar el número de cheque que "
                               "se encuentra ubicado en la parte inferior izquierda de dicho documento.") +
                d + QStringLiteral("NumOperacion= 0000051") + d +
                QStringLiteral("Ejemplo: En el caso de que se pague en efectivo se debe registrar algun número de "
                               "referencia análogo que identifique la operación para control interno del emisor del "
                               "comprobante.") +
                d + QStringLiteral("NumOperacion= 01")};
  }
}

} // namespace

frmRegistrarCobros::frmRegistrarCobros(QWidget* padre) : QWidget(padre) {
  setObjectName(QStringLiteral("frmRegistrarCobros"));
  setWindowTitle(QStringLiteral("Registrar Cobros y Emitir Recibos de pagos"));
  // Wide enough for a long customer name and the payment forms to show whole at 1024 x 768.
  resize(Twips(14600), Twips(7230));
  // Creates the boxes and buttons, so it must come before the date is set and before the change
  // notices are connected, since both use them.
  Construir();
  CentrarFormulario(this);
  AplicarSkin(this);
  txtFecha_->setDate(Hoy().date());
  // Another window's or another computer's document written: the invoice and its customer are
  // read again (the file's notice also tells a customer another program edited).
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) { Seguir(); });
}

void frmRegistrarCobros::Construir() {
  auto* todo = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  txtId_Cliente_ = Caja(this, "txtId_Cliente");
  cmdSelCliente_ = NuevoBoton(this, "cmdSelCliente", QStringLiteral("..."), QStringLiteral("Seleccionar Cliente"));
  arriba->addWidget(new QLabel(QStringLiteral("Cliente"), this));
  arriba->addWidget(txtId_Cliente_, 1);
  arriba->addWidget(cmdSelCliente_);
  cmdSelCliente_->setFixedWidth(Twips(450));
  auto* Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  auto* botones = new QHBoxLayout(Picture1);
  cmdGenerarRecibo_ = NuevoBoton(Picture1, "cmdGenerarRecibo", QStringLiteral("Generar Recibo de Pago"),
                            QStringLiteral("Generar Recibo de Pago y timbrarlo"));
  cmdTimbrarPendiente_ = NuevoBoton(Picture1, "cmdTimbrarPendiente", QStringLiteral("Timbrar"),
                                    QStringLiteral("Verificar con el PAC y terminar el recibo pendiente"));
  // Hidden until MostrarPendiente finds an unsettled receipt for the chosen invoice.
  cmdTimbrarPendiente_->setVisible(false);
  cmdSalir_ = NuevoBoton(Picture1, "cmdSalir", QStringLiteral("&Salir"));
  botones->addWidget(cmdGenerarRecibo_);
  botones->addWidget(cmdTimbrarPendiente_);
  botones->addWidget(cmdSalir_);
  arriba->addWidget(Picture1);
  todo->addLayout(arriba);
  lblPendiente_ = EtiquetaDePendiente(this);
  todo->addWidget(lblPendiente_);

  SSTab1_ = new QTabWidget(this);
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));
  todo->addWidget(SSTab1_, 1);

  // Tab "General".
  auto* general = new QWidget;
  auto* g = new QVBoxLayout(general);
  auto* fraFactura = new QGroupBox(QStringLiteral("Factura Original "), general);
  fraFactura->setObjectName(QStringLiteral("fraFactura"));
  auto* gf = new QGridLayout(fraFactura);
  txtId_Venta_Madre_ = Caja(fraFactura, "txtId_Venta_Madre");
  cmdSelComprobante_ = NuevoBoton(fraFactura, "cmdSelComprobante", QStringLiteral("..."),
                             QStringLiteral("Seleccionar comprobante original"));
  cmdAbrirComprobanteOriginal_ = NuevoBoton(fraFactura, "cmdAbrirComprobanteOriginal", QStringLiteral("Abrir"),
                                       QStringLiteral("Abrir el Comprobante Original"));
  // CargarFactura enables it and VaciarFactura disables it again, so it follows whether an invoice
  // is loaded.
  cmdAbrirComprobanteOriginal_->setEnabled(false);
  cmdSelComprobante_->setFixedWidth(Twips(450));
  dtFecha_ = Caja(fraFactura, "dtFecha");
  txtUUID_ = Caja(fraFactura, "txtUUID");
  txtFormaDePago_ = Caja(fraFactura, "txtFormaDePago");
  txtPagoEn_ = Caja(fraFactura, "txtPagoEn");
  const Qt::Alignment der = Qt::AlignRight;
  txtSubTotal1_ = Caja(fraFactura, "txtSubTotal1", true, der);
  txtDescuento_ = Caja(fraFactura, "txtDescuento", true, der);
  txtSubTotalFina_ = Caja(fraFactura, "txtSubTotalFina", true, der);
  txtIva_ = Caja(fraFactura, "txtIva", true, der);
  txtTotal_ = Caja(fraFactura, "txtTotal", true, der);
  txtPagado_ = Caja(fraFactura, "txtPagado", true, der);
  txtSaldo_ = Caja(fraFactura, "txtSaldo", true, der);
  txtTotalNotasCredito_ = Caja(fraFactura, "txtTotalNotasCredito", true, der);
  gf->addWidget(new QLabel(QStringLiteral("Seleccionar")), 0, 0);
  gf->addWidget(txtId_Venta_Madre_, 0, 1, 1, 2);
  gf->addWidget(cmdSelComprobante_, 0, 3);
  gf->addWidget(cmdAbrirComprobanteOriginal_, 0, 4);
  Fila(gf, 1, 0, QStringLiteral("Fecha"), dtFecha_);
  Fila(gf, 1, 2, QStringLiteral("UUID"), txtUUID_, 3);
  Fila(gf, 2, 0, QStringLiteral("F. de Pago"), txtFormaDePago_);
  Fila(gf, 2, 2, QStringLiteral("Mét. de pago"), txtPagoEn_, 3);
  Fila(gf, 3, 0, QStringLiteral("Sub Total"), txtSubTotal1_);
  Fila(gf, 3, 2, QStringLiteral("Descuento"), txtDescuento_);
  Fila(gf, 3, 4, QStringLiteral("Sub Total Final"), txtSubTotalFina_);
  Fila(gf, 4, 0, QStringLiteral("IVA"), txtIva_);
  Fila(gf, 4, 2, QStringLiteral("Total"), txtTotal_);
  Fila(gf, 4, 4, QStringLiteral("Pagado"), txtPagado_);
  Fila(gf, 5, 0, QStringLiteral("Saldo"), txtSaldo_);
  Fila(gf, 5, 2, QStringLiteral("Total Notas de Créditos asociadas"), txtTotalNotasCredito_);
  g->addWidget(fraFactura);

  auto* fraPago = new QGroupBox(QStringLiteral("Información del pago / Depósito"), general);
  fraPago->setObjectName(QStringLiteral("fraPago"));
  auto* gp = new QGridLayout(fraPago);
  txtFecha_ = new QDateEdit(fraPago);
  txtFecha_->setObjectName(QStringLiteral("txtFecha"));
  txtFecha_->setCalendarPopup(true);
  txtFecha_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  txtFormaDePagoDelRecibo_ = Caja(fraPago, "txtFormaDePagoDelRecibo");
  cmdSelFormaDePago_ = NuevoBoton(fraPago, "cmdSelFormaDePago", QStringLiteral("..."),
                             QStringLiteral("Seleccionar forma de pago del recibo"));
  txtNumParcialidad_ = Caja(fraPago, "txtNumParcialidad");
  txtConceptoRecibo_ = new QPlainTextEdit(fraPago);
  txtConceptoRecibo_->setObjectName(QStringLiteral("txtConceptoRecibo"));
  txtConceptoRecibo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtConceptoRecibo_->setMaximumHeight(Twips(900));
  Fila(gp, 0, 0, QStringLiteral("Fecha"), txtFecha_);
  Fila(gp, 0, 2, QStringLiteral("Forma de Pago"), txtFormaDePagoDelRecibo_);
  gp->addWidget(cmdSelFormaDePago_, 0, 4);
  Fila(gp, 0, 5, QStringLiteral("Parcialidad Nº"), txtNumParcialidad_);
  Fila(gp, 1, 0, QStringLiteral("Concepto del recibo"), txtConceptoRecibo_, 6);
  cmdSelFormaDePago_->setFixedWidth(Twips(450));
  // The payment form's text is the long one: its box takes the room, the partial number little.
  gp->setColumnStretch(3, 3);
  gp->setColumnStretch(6, 1);
  g->addWidget(fraPago);

  auto* fraRecibo = new QGroupBox(QStringLiteral("Recibo de Pago "), general);
  fraRecibo->setObjectName(QStringLiteral("fraRecibo"));
  auto* gr = new QGridLayout(fraRecibo);
  txtFolioRecibo_ = Caja(fraRecibo, "txtFolioRecibo", true, Qt::AlignHCenter);
  txtSerieRecibo_ = Caja(fraRecibo, "txtSerieRecibo", true, Qt::AlignHCenter);
  txtSaldoRecibo_ = Caja(fraRecibo, "txtSaldoRecibo", true, der);
  // The one box of this group created open to typing. Later it is locked for invoices paid in a
  // single payment and while a pending receipt is shown, and opened again otherwise.
  txtImporteRecibo_ = Caja(fraRecibo, "txtImporteRecibo", false, der);
  txtSaldoInsolutoRecibo_ = Caja(fraRecibo, "txtSaldoInsolutoRecibo", true, der);
  const char* titulos[] = {"Folio", "Serie", "Saldo", "Importe", "Pendiente"};
  // Titles and boxes are paired by position, so both arrays must be changed together and the
  // loop's limit with them.
  QLineEdit* cajas[] = {txtFolioRecibo_, txtSerieRecibo_, txtSaldoRecibo_, txtImporteRecibo_, txtSaldoInsolutoRecibo_};
  for (int i = 0; i < 5; ++i) {
    gr->addWidget(new QLabel(QString::fromLatin1(titulos[i])), 0, i);
    gr->addWidget(cajas[i], 1, i);
  }
  g->addWidget(fraRecibo);
  g->addStretch(1);
  SSTab1_->addTab(general, QStringLiteral("General"));

  // Tab "Información Bancarizada".
  auto* banco = new QWidget;
  auto* vb = new QVBoxLayout(banco);
  auto* fraBanco = new QGroupBox(QStringLiteral("Información bancarizada "), banco);
  fraBanco->setObjectName(QStringLiteral("fraBanco"));
  auto* gb = new QGridLayout(fraBanco);
  // These six boxes are optional as far as ValidarRecibo is concerned: it does not look at them,
  // and GenerarRecibo passes their text on as typed.
  txtNomBancoOrdExt_ = Caja(fraBanco, "txtNomBancoOrdExt", false);
  txtRfcEmisorCtaOrd_ = Caja(fraBanco, "txtRfcEmisorCtaOrd", false);
  txtCtaOrdenante_ = Caja(fraBanco, "txtCtaOrdenante", false);
  txtRfcEmisorCtaBen_ = Caja(fraBanco, "txtRfcEmisorCtaBen", false);
  txtCtaBeneficiario_ = Caja(fraBanco, "txtCtaBeneficiario", false);
  txtNumOperacion_ = Caja(fraBanco, "txtNumOperacion", false);
  const char* bancos[] = {"Banco Ordenante Extranjero", "RFC Emisor Cta. Ordenante", "Cta. Ordenante",
                          "Rfc Emisor Cta. Beneficiario", "Cta. Beneficiario", "Nº de Operación"};
  QLineEdit* cajasBanco[] = {txtNomBancoOrdExt_, txtRfcEmisorCtaOrd_, txtCtaOrdenante_,
                             txtRfcEmisorCtaBen_, txtCtaBeneficiario_, txtNumOperacion_};
  // The index ties together the label, the box, the button name Command1 to Command6 and the case
  // in TextoDeExplicacion. Inserting a field in the middle means renumbering those cases too.
  for (int i = 0; i < 6; ++i) {
    gb->addWidget(new QLabel(QString::fromUtf8(bancos[i])), i, 0);
    gb->addWidget(cajasBanco[i], i, 1);
    auto* b = NuevoBoton(fraBanco, "", QStringLiteral("?"), QStringLiteral("Explicación"));
    b->setObjectName(QStringLiteral("Command%1").arg(i + 1));
    gb->addWidget(b, i, 2);
    connect(b, &QPushButton::clicked, this, [this, i] { Explicar(i + 1); });
  }
  vb->addWidget(fraBanco);
  vb->addStretch(1);
  SSTab1_->addTab(banco, QStringLiteral("Información Bancarizada"));

  AplicarFiltroTeclas(txtImporteRecibo_, &SoloDecimales);
  SeleccionarTextoAlEntrar(this);
  connect(cmdSelCliente_, &QPushButton::clicked, this, [this] { ElegirCliente(); });
  connect(cmdSelComprobante_, &QPushButton::clicked, this, [this] { ElegirComprobante(); });
  connect(cmdSelFormaDePago_, &QPushButton::clicked, this, [this] { ElegirFormaDePago(); });
  connect(cmdAbrirComprobanteOriginal_, &QPushButton::clicked, this, [this] { AbrirComprobanteOriginal(); });
  // textChanged also fires when the program sets the text, not just when the user types. Code that
  // must fill the amount without recalculating or raising a message blocks the box's signals
  // first.
  connect(txtImporteRecibo_, &QLineEdit::textChanged, this, [this] { CalcularSaldoInsoluto(); });
  connect(cmdGenerarRecibo_, &QPushButton::clicked, this, [this] { GenerarRecibo(); });
  connect(cmdTimbrarPendiente_, &QPushButton::clicked, this, [this] { TimbrarPendiente(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { Cerrar(); });
}

// Importe compares the typed text with this same two-decimal form of the balance, so both must
// keep using one format.
QString frmRegistrarCobros::Texto(Moneda m) const { return Regional::FormatoMoneda(m, 2); }

// The event arrives both when the window gains and when it loses activation; the isActiveWindow
// test lets through just the gain.
void frmRegistrarCobros::changeEvent(QEvent* evento) {
  QWidget::changeEvent(evento);
  if (evento->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // Back from another window (the customers' among them, which sends no notice): looked at once
  // the activation is over.
  QTimer::singleShot(0, this, [this] { Seguir(); });
  // The sale window does not stay open beside this one (it may show the invoice being paid).
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Outside an MDI area there are no sibling windows to close. The list is a copy, so closing a
  // window while walking it does not disturb the loop.
  if (!sub || !sub->mdiArea()) return;
  for (QMdiSubWindow* otra : sub->mdiArea()->subWindowList())
    if (dynamic_cast<frmABM_Ventas*>(otra->widget())) otra->close();
}

void frmRegistrarCobros::LimpiarDatos() {
  idCliente_ = idVenta_ = 0;
  idFormaDePago_ = 0;
  mostrado_ = {};
  for (QLineEdit* c : {txtId_Cliente_, txtId_Venta_Madre_, txtSubTotal1_, txtDescuento_, txtSubTotalFina_, txtIva_,
                       txtTotal_, txtPagado_, txtSaldo_, dtFecha_, txtPagoEn_, txtUUID_, txtFormaDePago_}) {
    c->clear();
    c->setProperty("tag", QString());
  }
  txtConceptoRecibo_->clear();
  txtFecha_->setDate(Hoy().date());
  txtImporteRecibo_->clear();
  txtFormaDePagoDelRecibo_->clear();
  // With idVenta_ already at zero this makes no query: it hides the pending notice and its button
  // and clears pendiente_.
  MostrarPendiente();
}

// The window is emptied before the search opens, so cancelling leaves no customer rather than the
// former one. With both ids at zero, a refresh that arrives through Seguir while the search is
// open has nothing to reload.
void frmRegistrarCobros::ElegirCliente() {
  LimpiarDatos();
  const std::optional<qint32> id = MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), ConsultasRecibo::BusquedaDeClientes(),
                                                   {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")},
                                                   {1000, 5000, 500});
  if (id && *id > 0) MostrarCliente(*id);
  else LimpiarDatos();
}

// The customer is read anew on each call, which is how an edit made elsewhere reaches the box. The
// text joins code, name and RFC with dashes.
void frmRegistrarCobros::MostrarCliente(qint32 idCliente) {
  Clientes c;
  c.Cargar(idCliente);
  idCliente_ = idCliente;
  txtId_Cliente_->setProperty("tag", QString::number(idCliente));
  Poner(txtId_Cliente_, c.codigo() + QStringLiteral(" - ") + c.Cliente() + QStringLiteral(" - RFC ") + c.RFC());
}

void frmRegistrarCobros::MostrarReceptor() {
  // mostrado_ counts only while it belongs to the invoice on screen. With no invoice, or with data
  // read for another one, the customer is read directly.
  if (idVenta_ <= 0 || mostrado_.idVenta != idVenta_) {
    if (idCliente_ > 0) MostrarCliente(idCliente_);
    return;
  }
  // What the press checks is what the box shows: both from one reading.
  Poner(txtId_Cliente_, mostrado_.clienteExiste ? mostrado_.codigo + QStringLiteral(" - ") + mostrado_.nombre +
                                                        QStringLiteral(" - RFC ") + mostrado_.rfc
                                                  : QString());
}

// Common refresh for change notices and for the window becoming active. An invoice brings a full
// reading of its figures, a customer alone just its text, and with neither nothing happens.
void frmRegistrarCobros::Seguir() {
  // The press shows its own outcome when it ends.
  if (emitiendo_ || EmisionDeReciboEnCurso()) return;
  if (idVenta_ > 0) RefrescarSaldo();
  else if (idCliente_ > 0) MostrarCliente(idCliente_);
}

// Drops the invoice but keeps the customer and idFormaDePago_, so the payment form chosen before
// is read again together with the next invoice.
void frmRegistrarCobros::VaciarFactura() {
  idVenta_ = 0;
  saldo_ = Moneda();
  factura_ = {};
  mostrado_ = {};
  txtId_Venta_Madre_->setProperty("tag", QString());
  for (QLineEdit* c : {txtId_Venta_Madre_, txtSubTotal1_, txtDescuento_, txtSubTotalFina_, txtIva_, txtTotal_, txtPagado_,
                       txtSaldo_, dtFecha_, txtPagoEn_, txtUUID_})
    c->clear();
  txtConceptoRecibo_->clear();
  cmdAbrirComprobanteOriginal_->setEnabled(false);
  // The receipt's balance is cleared before its amount on purpose: clearing the amount fires
  // CalcularSaldoInsoluto, which meets an empty balance and returns at once.
  for (QLineEdit* c : {txtFolioRecibo_, txtSerieRecibo_, txtSaldoRecibo_, txtImporteRecibo_, txtSaldoInsolutoRecibo_,
                       txtNumParcialidad_})
    c->clear();
  MostrarPendiente();
}

void frmRegistrarCobros::ElegirComprobante() {
  if (idCliente_ <= 0) {
    Aviso(QStringLiteral("Primero debe seleccionar el cliente."));
    return;
  }
  // The search is limited to the chosen customer, which is why one is required first. Cancelling
  // it empties the invoice and leaves the customer in place.
  const std::optional<qint32> id = MostrarBusqueda(
      QStringLiteral("Búsqueda de Ventas"), ConsultasRecibo::BusquedaDeFacturas(idCliente_, 2),
      {QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"), QStringLiteral("Pagado"),
       QStringLiteral("Saldo")},
      {1000, 3000, 1300, 1200, 500});
  if (id && *id > 0) {
    CargarFactura(*id);
    txtImporteRecibo_->setFocus();
  } else {
    VaciarFactura();
  }
}

// The order matters. MostrarImportes sets saldo_ and txtSaldo_, the receipt boxes are then filled
// from them, and MostrarPendiente goes last because a pending receipt replaces what those boxes
// show.
void frmRegistrarCobros::CargarFactura(qint32 idVenta) {
  Ventas v;
  v.Cargar(idVenta);
  idVenta_ = idVenta;
  txtId_Venta_Madre_->setProperty("tag", QString::number(idVenta));
  MostrarImportes();
  txtConceptoRecibo_->setPlainText(ConsultasRecibo::ConceptoPropuesto(idVenta));
  cmdAbrirComprobanteOriginal_->setEnabled(true);
  cmdSelFormaDePago_->setEnabled(true);
  txtSaldoRecibo_->setText(txtSaldo_->text());
  // An invoice to be settled in one payment takes its whole balance as a locked amount. Any other
  // starts at zero and leaves the amount to the user.
  montoBloqueado_ = ConsultasRecibo::PagoEnUnaSolaExhibicion(v.PagoEn());
  if (montoBloqueado_) {
    SoloLectura(txtImporteRecibo_);
    txtImporteRecibo_->setText(txtSaldo_->text());
  } else {
    Escribible(txtImporteRecibo_);
    txtImporteRecibo_->setText(Texto(Moneda()));
  }
  // Called explicitly because setText emits no signal when the text stays the same. Going from one
  // instalment invoice to another, the amount may already read zero, and the remaining balance
  // would stay that of the former invoice.
  CalcularSaldoInsoluto();
  MostrarPendiente();
}

// Reads the invoice again and rewrites its boxes. It returns false when the invoice cannot be
// loaded, is not ACTIVO or has no UUID, and RefrescarSaldo then removes it from the window.
bool frmRegistrarCobros::MostrarImportes() {
  // Read before the figures it vouches for: a change between the two readings is taken for one.
  FacturaMostrada leida = LeerFacturaMostrada(idVenta_);
  mostrado_ = LeerReciboMostrado(idVenta_, idFormaDePago_);
  MostrarReceptor();
  if (idFormaDePago_ > 0) Poner(txtFormaDePagoDelRecibo_, mostrado_.formaDePago);
  const Moneda notas = TotalNotasDeCredito(idVenta_);
  Ventas v;
  if (!v.Cargar(idVenta_)) return false;
  // The folio is padded to eight digits: 123 is shown as 00000123.
  Poner(txtId_Venta_Madre_, v.Comprobante() + u' ' + v.Serie() + u' ' + QString::number(v.Folio()).rightJustified(8, u'0'));
  fechaFactura_ = v.Fecha().date();
  Poner(dtFecha_, Regional::FormatoFecha(fechaFactura_));
  Poner(txtFormaDePago_, v.FormaDePago());
  Poner(txtPagoEn_, v.PagoEn());
  txtSubTotal1_->setText(Texto(v.subtotal1()));
  txtDescuento_->setText(Texto(v.Descuento()));
  txtSubTotalFina_->setText(Texto(v.SubTotalFinal()));
  txtIva_->setText(Texto(v.IVA()));
  txtTotal_->setText(Texto(v.Total()));
  txtPagado_->setText(Texto(v.Pagado()));
  // The open balance: net of credit notes and of receipts whose stamping is still unsettled.
  saldo_ = ConsultasRecibo::SaldoNeto(idVenta_, true);
  txtSaldo_->setText(Texto(saldo_));
  Poner(txtUUID_, v.UUID());
  txtTotalNotasCredito_->setText(Texto(notas));
  // The snapshot takes the same balance the window shows and replaces factura_ only now, when
  // everything has been read. GenerarRecibo hands it to EmitirRecibo along with the payment.
  leida.saldo = saldo_;
  factura_ = leida;
  return v.Status().trimmed() == QStringLiteral("ACTIVO") && !v.UUID().trimmed().isEmpty();
}

// These figures are for display: GenerarRecibo does not read them back from the boxes, so a number
// shown here is not a number reserved.
void frmRegistrarCobros::MostrarSiguienteRecibo() {
  Folios f;
  f.Cargar(1);
  txtFolioRecibo_->setText(QString::number(SiguienteFolioRecibo(f.SerieComplementoPago())));
  txtSerieRecibo_->setText(f.SerieComplementoPago());
  txtNumParcialidad_->setText(QString::number(ConsultasRecibo::SiguienteParcialidad(idVenta_)));
}

// Decides between the two states of the receipt group, a pending receipt or a new payment. It
// relies on saldo_ being up to date, so callers that reload the invoice run MostrarImportes first.
void frmRegistrarCobros::MostrarPendiente() {
  const ReciboPendiente p = idVenta_ > 0 ? ReciboPendienteDeFactura(idVenta_) : ReciboPendiente{};
  pendiente_ = p.id;
  // The folio in the notice is padded to eight digits, so 51 reads 00000051. The last part tells
  // whether somebody is stamping it at this moment or the user can check it with Timbrar.
  if (p.id != 0)
    lblPendiente_->setText(QStringLiteral("TIMBRADO PENDIENTE: RECIBO DE PAGO %1%2 POR %3 SIN CONFIRMAR CON EL PAC (%4)")
                               .arg(p.serie)
                               .arg(p.folio, 8, 10, QChar(u'0'))
                               .arg(Texto(p.importe))
                               .arg(p.enCurso ? QStringLiteral("otro usuario lo está timbrando")
                                              : QStringLiteral("use Timbrar para verificarlo")));
  else
    lblPendiente_->clear();
  lblPendiente_->setVisible(p.id != 0);
  cmdTimbrarPendiente_->setVisible(p.id != 0);
  // No new receipt for this invoice until the pending one is settled.
  cmdGenerarRecibo_->setEnabled(p.id == 0 && !emitiendo_);
  // The receipt's boxes show the pending receipt, its amount fixed: the balance before and after it.
  if (p.id != 0) {
    txtFolioRecibo_->setText(QString::number(p.folio));
    txtSerieRecibo_->setText(p.serie);
    Recibos pendiente;
    if (pendiente.Cargar(p.id)) txtNumParcialidad_->setText(QString::number(pendiente.NumParcialidad()));
    // saldo_ already has the pending amount taken off, so it is added back to show the balance
    // before it. With 1000 owed and 300 pending, saldo_ is 700 and the boxes read 1000, 300 and
    // 700.
    txtSaldoRecibo_->setText(Texto(saldo_ + p.importe));
    {
      // The amount was already deducted from saldo_, so the usual recalculation would deduct it
      // twice. With 1000 owed and 800 pending it would even compare 800 with the 200 left and
      // raise the message about exceeding the balance.
      const QSignalBlocker quieto(txtImporteRecibo_);
      txtImporteRecibo_->setText(Texto(p.importe));
    }
    SoloLectura(txtImporteRecibo_);
    txtSaldoInsolutoRecibo_->setText(Texto(saldo_));
  } else if (idVenta_ > 0) {
    // The folio and instalment the next press takes: another program's receipt may have taken
    // the ones shown before.
    MostrarSiguienteRecibo();
  }
  // Runs once, on the first call after the pending receipt is gone: conPendiente_ still holds the
  // state of the previous call. In an instalment invoice the amount box keeps the figure it had,
  // which may exceed the new balance, so the recalculation is asked to stay silent.
  if (p.id == 0 && conPendiente_ && idVenta_ > 0) {
    // Settled: the boxes are this window's payment again.
    txtSaldoRecibo_->setText(Texto(saldo_));
    if (montoBloqueado_) {
      txtImporteRecibo_->setText(Texto(saldo_));
    } else {
      Escribible(txtImporteRecibo_);
    }
    CalcularSaldoInsoluto(false);
  }
  // Set at the end because the block above needs the former value. RefrescarSaldo reads the new
  // one right after this method returns.
  conPendiente_ = p.id != 0;
}

void frmRegistrarCobros::ElegirFormaDePago() {
  if (idVenta_ <= 0) {
    Aviso(QStringLiteral("Primero debe seleccionar el comprobante original."));
    return;
  }
  const std::optional<qint32> id = MostrarBusqueda(
      QStringLiteral("Búsqueda de Formas De Pago"), ConsultasRecibo::BusquedaDeFormasDePago(),
      {QStringLiteral("Codigo"), QStringLiteral("Forma de Pago"), QStringLiteral("Bancarizado")}, {900, 4500, 100});
  if (id && *id > 0) {
    MostrarFormaDePago(*id);
  } else {
    // The id and the copy inside mostrado_ are cleared together; otherwise the receipt could be
    // issued with a payment form the box no longer shows.
    idFormaDePago_ = mostrado_.idFormaDePago = 0;
    mostrado_.formaDePago.clear();
    txtFormaDePagoDelRecibo_->clear();
  }
}

// mostrado_ is updated here by hand so that what GenerarRecibo passes on matches the box without
// reading the invoice again.
void frmRegistrarCobros::MostrarFormaDePago(qint32 idFormaDePago) {
  idFormaDePago_ = idFormaDePago;
  const QString texto = TextoDeFormaDePago(idFormaDePago);
  mostrado_.idFormaDePago = idFormaDePago;
  mostrado_.formaDePago = texto;
  txtFormaDePagoDelRecibo_->setText(texto);
}

void frmRegistrarCobros::AbrirComprobanteOriginal() {
  if (idVenta_ <= 0) return;
  // The id is copied for the callback, which therefore depends on neither this window nor a later
  // change of idVenta_.
  const qint32 id = idVenta_;
  frmMain::Instancia().AbrirVentana(frmMain::Menu::GenerarVentas, [id](QWidget* w) {
    if (auto* ventas = dynamic_cast<frmABM_Ventas*>(w)) ventas->setId_Factura(id);
  });
}

// An empty box counts as zero and a text that is not a number gives no value, so callers can tell
// the two apart. With a balance of 100.004 the box shows 100.00; reading that text back would
// leave 0.004 unpaid, hence the return of saldo_ itself.
std::optional<Moneda> frmRegistrarCobros::Importe() const {
  const QString t = txtImporteRecibo_->text().trimmed();
  if (t.isEmpty()) return Moneda();
  // The balance as the window wrote it is the balance itself, never its rounded text.
  if (t == Texto(saldo_)) return saldo_;
  if (!Regional::EsNumerico(t)) return std::nullopt;
  return Regional::LeerMoneda(t);
}

// Writes the balance left after the typed amount. From a balance of 500, typing 200 leaves 300;
// typing 600 is capped to the balance and leaves 0; an invalid or negative amount counts as
// nothing and leaves 500. The argument says whether the user is told, and the refreshes pass
// false.
void frmRegistrarCobros::CalcularSaldoInsoluto(bool avisar) {
  if (txtSaldoRecibo_->text().trimmed().isEmpty()) {
    txtSaldoRecibo_->clear();
    txtSaldoInsolutoRecibo_->clear();
    return;
  }
  Moneda usado;
  const std::optional<Moneda> importe = Importe();
  if (!importe || *importe < Moneda()) {
    if (avisar) Aviso(QStringLiteral("El importe ingresado no es un número válido."));
  } else if (*importe > saldo_) {
    if (avisar) Aviso(QStringLiteral("El importe a pagar no puede ser mayor al saldo."));
    usado = saldo_;
  } else {
    usado = *importe;
  }
  txtSaldoInsolutoRecibo_->setText(Texto(saldo_ - usado));
}

// The checks stop at the first failure, show one message and in most cases move the focus to the
// control to correct. Customer and invoice go first because the later checks compare with the
// invoice's date and balance.
bool frmRegistrarCobros::ValidarRecibo() {
  if (idCliente_ <= 0) {
    Aviso(QStringLiteral("Debe seleccionar un cliente."));
    cmdSelCliente_->setFocus();
    return false;
  }
  if (idVenta_ <= 0) {
    Aviso(QStringLiteral("Debe seleccionar el comprobante original."));
    cmdSelComprobante_->setFocus();
    return false;
  }
  // Dates are compared without time, so a payment made on the day of the invoice is accepted.
  if (txtFecha_->date() < fechaFactura_) {
    Aviso(QStringLiteral("La fecha de pago no puede ser anterior a la fecha del comprobante original."));
    return false;
  }
  if (txtImporteRecibo_->text().trimmed().isEmpty()) txtImporteRecibo_->setText(QStringLiteral("0"));
  const std::optional<Moneda> importe = Importe();
  if (!importe) {
    Aviso(QStringLiteral("El importe del recibo no es un número válido."));
    txtImporteRecibo_->setFocus();
    return false;
  }
  // Zero and negative amounts both end here, including the 0 that has just been written into an
  // empty box.
  if (*importe <= Moneda()) {
    Aviso(QStringLiteral("Debe ingresar el importe del recibo."));
    txtImporteRecibo_->setFocus();
    return false;
  }
  if (txtFormaDePagoDelRecibo_->text().trimmed().isEmpty()) {
    Aviso(QStringLiteral("Debe seleccionar la forma de pago del recibo."));
    cmdSelFormaDePago_->setFocus();
    return false;
  }
  if (*importe > saldo_) {
    Aviso(QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original."));
    // The excessive amount is replaced by the full balance, yet the validation still fails: the
    // user sees the corrected figure and has to press again to accept it.
    txtImporteRecibo_->setText(txtSaldo_->text());
    txtImporteRecibo_->setFocus();
    return false;
  }
  // The payment form's text starts with its code, so the first two characters are enough to
  // recognize the undetermined one.
  if (txtFormaDePagoDelRecibo_->text().left(2) == QStringLiteral("NA")) {
    Aviso(QStringLiteral("La forma de pago del recibo no puede ser NA - NO DETERMINADO"));
    cmdSelFormaDePago_->setFocus();
    return false;
  }
  return true;
}

void frmRegistrarCobros::Explicar(int boton) {
  const Explicacion e = TextoDeExplicacion(boton);
  // One dialog instance serves all the help buttons, so both texts are set on each call before it
  // is opened.
  frmExplicacion& f = frmExplicacion::Instancia();
  f.setTitulo(QString::fromUtf8(e.titulo));
  f.setExplicacion(e.texto);
  f.exec();
}

void frmRegistrarCobros::GenerarRecibo() {
  // A second press while the first one runs does nothing.
  if (emitiendo_ || EmisionDeReciboEnCurso()) return;
  // A pending receipt of this invoice is finished by Timbrar, never by a new one.
  if (pendiente_ != 0) return;
  if (!ValidarRecibo()) return;
  // Set before the call so that refreshes and further presses arriving while EmitirRecibo runs are
  // turned away by Seguir, TimbrarPendiente and this method.
  emitiendo_ = true;
  cmdGenerarRecibo_->setEnabled(false);
  PagoDeRecibo p;
  p.idFactura = idVenta_;
  p.fecha = txtFecha_->date();
  p.formaDePago = txtFormaDePagoDelRecibo_->text();
  p.importe = Importe().value_or(Moneda());
  p.concepto = txtConceptoRecibo_->toPlainText();
  p.nomBancoOrdExt = txtNomBancoOrdExt_->text();
  p.rfcEmisorCtaOrd = txtRfcEmisorCtaOrd_->text();
  p.ctaOrdenante = txtCtaOrdenante_->text();
  p.rfcEmisorCtaBen = txtRfcEmisorCtaBen_->text();
  p.ctaBeneficiario = txtCtaBeneficiario_->text();
  p.numOperacion = txtNumOperacion_->text();
  // Along with the payment go the invoice and receipt data as last read for the window, so the
  // issue works from what the user had in view.
  p.factura = factura_;
  p.mostrado = mostrado_;
  qint32 idRecibo = 0;
  // The window may be destroyed while the receipt is being issued. The guarded pointer then
  // becomes null and the method leaves without touching a member.
  QPointer<frmRegistrarCobros> yo(this);
  const ResultadoRecibo r = EmitirRecibo(p, &idRecibo);
  if (!yo) return;
  // Cleared before the refresh, because MostrarPendiente keeps the button disabled while it is
  // true. If the attempt left a pending receipt, that same refresh disables the button again and
  // offers Timbrar.
  emitiendo_ = false;
  cmdGenerarRecibo_->setEnabled(true);
  if (r != ResultadoRecibo::Timbrado) return RefrescarSaldo();
  AbrirRecibo(idRecibo);
}

void frmRegistrarCobros::RefrescarSaldo() {
  // The invoice as it stands now (another user's payment, or a pending or concurrent receipt, may
  // have taken part of its balance); one that can no longer be paid leaves the window.
  if (idVenta_ > 0) {
    if (!MostrarImportes()) {
      VaciarFactura();
      if (idCliente_ > 0) MostrarCliente(idCliente_);
      return;
    }
    // Balance and locked amount follow the new reading, while an amount typed for an instalment
    // invoice is kept. Signals are blocked because the remaining balance is worked out once, at
    // the end.
    txtSaldoRecibo_->setText(txtSaldo_->text());
    if (montoBloqueado_) {
      const QSignalBlocker quieto(txtImporteRecibo_);
      txtImporteRecibo_->setText(txtSaldo_->text());
    }
  } else if (idCliente_ > 0) {
    MostrarCliente(idCliente_);
  }
  // With a pending receipt this call has already filled the boxes, and recalculating would take
  // its amount off a second time. That is why the calculation below is skipped in that case.
  MostrarPendiente();
  // The press already said what went wrong: the figures follow without another box.
  if (!conPendiente_) CalcularSaldoInsoluto(false);
}

void frmRegistrarCobros::TimbrarPendiente() {
  if (emitiendo_ || pendiente_ == 0 || EmisionDeReciboEnCurso()) return;
  emitiendo_ = true;
  cmdTimbrarPendiente_->setEnabled(false);
  // The id, and below it the receipt data, are copied to locals because the members may change or
  // vanish with the window during the call. Data without an invoice is passed as a null pointer.
  const qint32 id = pendiente_;
  QPointer<frmRegistrarCobros> yo(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Written anew (its attempt given back), it takes the invoice and the customer shown here.
  const ReciboMostrado mostrado = mostrado_;
  const ResultadoRecibo r = TimbrarReciboPendiente(id, mostrado.idVenta > 0 ? &mostrado : nullptr);
  // The wait cursor belongs to the whole application, so it is restored before checking whether
  // the window still exists; leaving first would keep it on everywhere.
  QApplication::restoreOverrideCursor();
  if (!yo) return;
  emitiendo_ = false;
  cmdTimbrarPendiente_->setEnabled(true);
  if (r == ResultadoRecibo::Timbrado) return AbrirRecibo(id);
  RefrescarSaldo();
}

void frmRegistrarCobros::AbrirRecibo(qint32 idRecibo) {
  // Found before closing, since this window may no longer be usable afterwards. The direct parent
  // is the MDI frame that is about to close, so the receipt is opened over the frame's own parent.
  // From Cerrar on, no member is used.
  QWidget* padre = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  Cerrar();
  frmVerReciboDePago::MostrarModal(idRecibo, padre);
}

// Inside the MDI area it is the surrounding frame that gets closed, together with its content.
// Without a frame the widget closes itself.
void frmRegistrarCobros::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// The leading :: is needed because inside Fabricas the plain name refers to this function and not
// to the window class.
QWidget* Fabricas::frmRegistrarCobros() { return new ::frmRegistrarCobros; }
