/*
 * Lets the user pick a customer, invoice, relation type and payment form, splits the typed total
 * into base and VAT, and sends the note to be stamped. Each choice is held twice: its Id in the
 * box's tag, and the record as shown in mostrada_ or factura_, which ValidarNotaDeCredito compares
 * with the stored records before anything is issued. Every change of invoice ends in
 * MostrarPendiente, which decides whether a new note may be issued or a pending one must be
 * finished. enCurso_ is set while a stamping call runs, so that notices of changes do not refresh
 * the window under it. A stamped note leads to AbrirNota; any other result leads to Refrescar.
 */
#include "collections/gui/frmNotasDeCreditos.h"

#include "collections/ConsultasNotaDeCredito.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "collections/gui/frmVerNotaDeCredito.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/gui/Controles.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Caja(QWidget* padre, const char* nombre, bool soloLectura = true) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setProperty("tag", QString());
  if (soloLectura) SoloLectura(t);
  return t;
}


// An empty tag means that nothing is chosen, and its toInt gives 0, which the callers treat as no
// record.
QString Tag(const QLineEdit* t) { return t->property("tag").toString().trimmed(); }
void PonerTag(QLineEdit* t, const QString& v) { t->setProperty("tag", v); }

void Aviso(const QString& texto) { MsgInformacion(texto, TituloSistema); }

QString ComoMoneda(Moneda m) { return Regional::FormatoMoneda(m, 2); }

// A typed amount: the regional forms (sign, grouping, parentheses) and plain numbers.
std::optional<Moneda> Importe(const QLineEdit* t) { return Regional::LeerMoneda(t->text()); }

} // namespace

frmNotasDeCreditos::frmNotasDeCreditos(QWidget* padre) : QWidget(padre) {
  setObjectName(QStringLiteral("frmNotasDeCreditos"));
  setWindowTitle(QStringLiteral("Notas de Créditos"));
  // Wide enough for a long customer name, a relation type and a UUID to show whole at 1024 x 768.
  resize(Twips(14600), Twips(4875));

  auto* todo = new QVBoxLayout(this);
  auto* elecciones = new QGridLayout;
  txtId_Cliente_ = Caja(this, "txtId_Cliente");
  txtId_Venta_Madre_ = Caja(this, "txtId_Venta_Madre");
  txtId_TipoRelacion_ = Caja(this, "txtId_TipoRelacion");
  txtId_FormaDePago_ = Caja(this, "txtId_FormaDePago");
  cmdSelCliente_ = NuevoBoton(this, "cmdSelCliente", QStringLiteral("..."), QStringLiteral("Seleccionar Cliente"));
  cmdSelComprobante_ =
      NuevoBoton(this, "cmdSelComprobante", QStringLiteral("..."), QStringLiteral("Seleccionar factura original"));
  btSelTipoRelacion_ =
      NuevoBoton(this, "btSelTipoRelacion", QStringLiteral("..."), QStringLiteral("Seleccionar tipo de relación"));
  btSelFormaDePago_ =
      NuevoBoton(this, "btSelFormaDePago", QStringLiteral("..."), QStringLiteral("Seleccionar forma de pago"));
  for (QPushButton* b : {cmdSelCliente_, cmdSelComprobante_, btSelTipoRelacion_, btSelFormaDePago_})
    b->setFixedWidth(Twips(450));
  // The customer and the relation type take a whole row each: their texts are the long ones.
  elecciones->addWidget(new QLabel(QStringLiteral("Cliente"), this), 0, 0);
  elecciones->addWidget(txtId_Cliente_, 0, 1, 1, 4);
  elecciones->addWidget(cmdSelCliente_, 0, 5);
  elecciones->addWidget(new QLabel(QStringLiteral("Factura"), this), 1, 0);
  elecciones->addWidget(txtId_Venta_Madre_, 1, 1);
  elecciones->addWidget(cmdSelComprobante_, 1, 2);
  elecciones->addWidget(new QLabel(QStringLiteral("F. de Pago"), this), 1, 3);
  elecciones->addWidget(txtId_FormaDePago_, 1, 4);
  elecciones->addWidget(btSelFormaDePago_, 1, 5);
  elecciones->addWidget(new QLabel(QStringLiteral("Relación"), this), 2, 0);
  elecciones->addWidget(txtId_TipoRelacion_, 2, 1, 1, 4);
  elecciones->addWidget(btSelTipoRelacion_, 2, 5);
  elecciones->setColumnStretch(1, 1);
  elecciones->setColumnStretch(4, 1);
  todo->addLayout(elecciones);

  auto* medio = new QHBoxLayout;
  auto* factura = new QGroupBox(QStringLiteral("Factura Original "), this);
  factura->setObjectName(QStringLiteral("fraFactura"));
  auto* gf = new QGridLayout(factura);
  // Each entry holds the address of a member pointer, so the loop both creates the box and stores
  // it in the window. The order of the entries decides their place on the grid.
  struct {
    QLineEdit** caja;
    const char* nombre;
    const char* etiqueta;
  } const cajas[] = {{&txtSubTotal1_, "txtSubTotal1", "Sub Total"}, {&txtDescuento_, "txtDescuento", "Descuento"},
                     {&txtSubTotalFina_, "txtSubTotalFina", "Sub Total Final"}, {&txtIva_, "txtIva", "IVA"},
                     {&txtTotal_, "txtTotal", "Total"}, {&txtPagado_, "txtPagado", "Pagado"},
                     {&txtSaldo_, "txtSaldo", "Saldo"}, {&dtFecha_, "dtFecha", "Fecha"},
                     {&txtUUID_, "txtUUID", "UUID"}, {&txtFormaDePago_, "txtFormaDePago", "Form. Pago"},
                     {&txtPagoEn_, "txtPagoEn", ""}};
  int i = 0;
  for (const auto& c : cajas) {
    *c.caja = Caja(factura, c.nombre);
    // The first seven entries, the amounts, go down the left pair of columns and the rest down the
    // right pair. txtSaldo (i = 6) lands on row 6, columns 0 and 1; dtFecha (i = 7) on row 0,
    // columns 2 and 3.
    const int fila = i < 7 ? i : i - 7, col = i < 7 ? 0 : 2;
    gf->addWidget(new QLabel(QString::fromUtf8(c.etiqueta), factura), fila, col);
    gf->addWidget(*c.caja, fila, col + 1);
    if (i < 7) (*c.caja)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ++i;
  }
  gf->setColumnStretch(3, 1);
  medio->addWidget(factura, 1);

  auto* nota = new QGroupBox(QStringLiteral("Nota de Crédito"), this);
  nota->setObjectName(QStringLiteral("fraNotaDeCredito"));
  auto* gn = new QGridLayout(nota);
  txtNC_Alicuota_ = Caja(nota, "txtNC_Alicuota", false);
  txtNC_Total_ = Caja(nota, "txtNC_Total", false);
  txtNC_SubTotal_ = Caja(nota, "txtNC_SubTotal");
  txtNC_IVA_ = Caja(nota, "txtNC_IVA");
  gn->addWidget(new QLabel(QStringLiteral("% IVA"), nota), 0, 0);
  gn->addWidget(txtNC_Alicuota_, 0, 1);
  gn->addWidget(new QLabel(QStringLiteral("Sub Total"), nota), 1, 0);
  gn->addWidget(txtNC_SubTotal_, 1, 1);
  gn->addWidget(new QLabel(QStringLiteral("IVA"), nota), 2, 0);
  gn->addWidget(txtNC_IVA_, 2, 1);
  gn->addWidget(new QLabel(QStringLiteral("Total"), nota), 3, 0);
  gn->addWidget(txtNC_Total_, 3, 1);
  for (QLineEdit* t : {txtNC_Alicuota_, txtNC_Total_, txtNC_SubTotal_, txtNC_IVA_})
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  picQrCodeCFDI_ = new QLabel(nota);
  picQrCodeCFDI_->setObjectName(QStringLiteral("picQrCodeCFDI"));
  picQrCodeCFDI_->setFixedSize(Twips(1500), Twips(1500));
  picQrCodeCFDI_->setScaledContents(true);
  gn->addWidget(picQrCodeCFDI_, 0, 2, 4, 1);
  medio->addWidget(nota, 0);
  todo->addLayout(medio, 1);

  auto* pie = new QHBoxLayout;
  btNotaCredito_ = NuevoBoton(this, "btNotaCredito", QStringLiteral("Generar Nota de Crédito"),
                              QStringLiteral("Timbrar nota de crédito"));
  cmdTimbrarPendiente_ = NuevoBoton(this, "cmdTimbrarPendiente", QStringLiteral("Timbrar"),
                                    QStringLiteral("Verificar con el PAC y terminar la nota pendiente"));
  cmdTimbrarPendiente_->setVisible(false);
  cmdSalir_ = NuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
  lblPendiente_ = EtiquetaDePendiente(this);
  pie->addWidget(lblPendiente_, 1);
  pie->addWidget(btNotaCredito_);
  pie->addWidget(cmdTimbrarPendiente_);
  pie->addWidget(cmdSalir_);
  todo->addLayout(pie);

  connect(cmdSelCliente_, &QPushButton::clicked, this, [this] { ElegirCliente(); });
  connect(cmdSelComprobante_, &QPushButton::clicked, this, [this] { ElegirFactura(); });
  connect(btSelTipoRelacion_, &QPushButton::clicked, this, [this] { ElegirTipoRelacion(); });
  connect(btSelFormaDePago_, &QPushButton::clicked, this, [this] { ElegirFormaDePago(); });
  connect(btNotaCredito_, &QPushButton::clicked, this, [this] { GenerarNotaDeCredito(); });
  connect(cmdTimbrarPendiente_, &QPushButton::clicked, this, [this] { TimbrarPendiente(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { Cerrar(); });
  for (QLineEdit* t : {txtNC_Alicuota_, txtNC_Total_}) {
    // textChanged also fires when the code sets a text, so MostrarFactura and MostrarPendiente get
    // the split worked out just by filling these boxes. The base and VAT boxes are not connected,
    // so writing the results does not start another round.
    connect(t, &QLineEdit::textChanged, this, [this] { CalcularImportes(); });
    AplicarFiltroTeclas(t, &SoloDecimales);
  }
  SeleccionarTextoAlEntrar(this);
  // Another user's payment, note or change (another program's write to the file is told as a
  // change of every document): the window shows the records as they are now.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) {
    // During a stamping call the notice is dropped, not queued: the press itself refreshes the
    // window or closes it when the call returns.
    if (!enCurso_) Refrescar();
  });
}

void frmNotasDeCreditos::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // A show event comes each time the window is shown again; the skin and the centring are for the
  // first one only, so a window the user has moved stays put.
  if (cargada_) return;
  cargada_ = true;
  AplicarSkin(this);
  CentrarFormulario(this);
}

void frmNotasDeCreditos::ElegirCliente() {
  // Cleared before the search opens, since the invoice and figures on show belong to the former
  // customer. A cancelled search gives -1 and leaves no customer chosen. The relation type and
  // payment form are kept.
  LimpiarCampos();
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), ConsultasNotaDeCredito::Clientes(),
                                    {QStringLiteral("Cliente"), QStringLiteral("RFC")}, {5000, 500})
                        .value_or(-1);
  if (id > 0) MostrarCliente(id);
  else LimpiarCampos();
}

void frmNotasDeCreditos::ElegirFactura() {
  if (Tag(txtId_Cliente_).isEmpty()) return Aviso(QStringLiteral("Primero debe seleccionar el cliente."));
  const qint32 id =
      MostrarBusqueda(QStringLiteral("Búsqueda de Facturas"), ConsultasNotaDeCredito::Facturas(Tag(txtId_Cliente_).toInt()),
                      {QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"),
                       QStringLiteral("Pagado"), QStringLiteral("Saldo")},
                      {1000, 3200, 1300, 1300, 100})
          .value_or(-1);
  // Cancelling the search drops the invoice that was chosen before; it does not keep it.
  if (id > 0) MostrarFactura(id);
  else LimpiarFactura();
}

void frmNotasDeCreditos::ElegirTipoRelacion() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de tipos de relaciones"),
                                    ConsultasNotaDeCredito::TiposDeRelacion(),
                                    {QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, {1500, 1500})
                        .value_or(-1);
  if (id > 0) return MostrarTipoRelacion(id);
  // The record, the tag and the text go together. A record left here without its tag would still
  // be compared by CambioDeNotaMostrada, though nothing is chosen.
  mostrada_.tipoRelacion = {};
  PonerTag(txtId_TipoRelacion_, QString());
  txtId_TipoRelacion_->clear();
}

void frmNotasDeCreditos::ElegirFormaDePago() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Formas de pagos"), ConsultasNotaDeCredito::FormasDePago(),
                                    {QStringLiteral("Código"), QStringLiteral("Forma de Pago")}, {1000, 5000})
                        .value_or(-1);
  if (id > 0) return MostrarFormaDePago(id);
  mostrada_.formaDePago = {};
  PonerTag(txtId_FormaDePago_, QString());
  txtId_FormaDePago_->clear();
}

namespace {

// The box shows the record as read for the check, or says it is missing.
void Mostrar(QLineEdit* caja, const NotaMostrada::Registro& r, const QString& falta) {
  // The Id is kept even when the record is missing, so Refrescar looks it up again later. Id 42
  // missing from a catalogue shows "(Id 42: no está en el catálogo)" with "42" as the tag.
  PonerTag(caja, QString::number(r.id));
  caja->setText(r.existe ? r.texto : falta.arg(r.id));
}

} // namespace

void frmNotasDeCreditos::MostrarCliente(qint32 id) {
  // The arguments stand for customer, invoice, relation type and payment form, with 0 for those
  // not wanted. Only the part asked for is copied, so the other records in mostrada_ stay as they
  // were when shown.
  mostrada_.cliente = LeerNotaMostrada(id, 0, 0, 0).cliente;
  Mostrar(txtId_Cliente_, mostrada_.cliente, QStringLiteral("(cliente Id %1: no está en el catálogo de clientes)"));
}

void frmNotasDeCreditos::MostrarTipoRelacion(qint32 id) {
  mostrada_.tipoRelacion = LeerNotaMostrada(0, 0, id, 0).tipoRelacion;
  Mostrar(txtId_TipoRelacion_, mostrada_.tipoRelacion, QStringLiteral("(Id %1: no está en el catálogo)"));
}

void frmNotasDeCreditos::MostrarFormaDePago(qint32 id) {
  mostrada_.formaDePago = LeerNotaMostrada(0, 0, 0, id).formaDePago;
  Mostrar(txtId_FormaDePago_, mostrada_.formaDePago, QStringLiteral("(Id %1: no está en el catálogo)"));
}

void frmNotasDeCreditos::MostrarFactura(qint32 id) {
  // The tag is set first because MostrarImportes and MostrarPendiente take the invoice's Id from
  // it, not from a parameter.
  PonerTag(txtId_Venta_Madre_, QString::number(id));
  MostrarImportes();
  const double iva = LeerIvaDefault();
  // The rate goes through a text of four decimals to become a Moneda and is shown with two: 16
  // becomes "16.0000", then 16.00. A rate that cannot be converted shows as zero.
  txtNC_Alicuota_->setText(
      Regional::FormatoNumero(Moneda::DesdeTexto(QString::number(iva, 'f', 4)).value_or(Moneda()), 2));
  // Comes after the default rate, because a pending note puts its own rate and total over it.
  MostrarPendiente();
}

bool frmNotasDeCreditos::MostrarImportes() {
  const qint32 id = Tag(txtId_Venta_Madre_).toInt();
  // Read before the figures it vouches for: a change between the two readings is taken for one.
  FacturaMostrada leida = LeerFacturaMostrada(id);
  const NotaMostrada::Registro datos = LeerNotaMostrada(0, id, 0, 0).factura;
  Ventas v;
  // An invoice that cannot be loaded leaves the boxes, factura_ and mostrada_ as they were;
  // RefrescarFactura clears them on this false.
  if (!v.Cargar(id)) return false;
  // The note's receiver is the invoice's customer: the window shows that one.
  if (v.Id_Cliente() != Tag(txtId_Cliente_).toInt()) MostrarCliente(v.Id_Cliente());
  // The balance shown is what a note may still take: net of the other notes and of the receipts
  // being issued, so that another user's note shows here too.
  leida.saldo = NotasDeCredito::SaldoParaNotas(id);
  // The folio is padded to eight digits: 123 shows as 00000123.
  txtId_Venta_Madre_->setText(v.Comprobante() + u' ' + v.Serie() + u' ' +
                              QString::number(v.Folio()).rightJustified(8, u'0'));
  txtSubTotal1_->setText(ComoMoneda(v.subtotal1()));
  txtDescuento_->setText(ComoMoneda(v.Descuento()));
  txtSubTotalFina_->setText(ComoMoneda(v.SubTotalFinal()));
  txtIva_->setText(ComoMoneda(v.IVA()));
  txtTotal_->setText(ComoMoneda(v.Total()));
  txtPagado_->setText(ComoMoneda(v.Pagado()));
  txtSaldo_->setText(ComoMoneda(*leida.saldo));
  txtUUID_->setText(v.UUID());
  dtFecha_->setText(Regional::FormatoFecha(v.Fecha().date()));
  txtFormaDePago_->setText(v.FormaDePago());
  txtPagoEn_->setText(v.PagoEn());
  // Stored together with the figures just shown, since these are what the next press is checked
  // against. Updating them without the boxes would let a change pass that the user has not seen.
  factura_ = leida;
  mostrada_.factura = datos;
  // The boxes are filled even when the answer is false. MostrarFactura ignores the answer;
  // RefrescarFactura clears the invoice on it.
  return v.Status().trimmed() == QStringLiteral("ACTIVO") && !v.UUID().trimmed().isEmpty();
}

void frmNotasDeCreditos::Refrescar() {
  if (const qint32 id = Tag(txtId_Cliente_).toInt(); id > 0) MostrarCliente(id);
  if (const qint32 id = Tag(txtId_TipoRelacion_).toInt(); id > 0) MostrarTipoRelacion(id);
  if (const qint32 id = Tag(txtId_FormaDePago_).toInt(); id > 0) MostrarFormaDePago(id);
  // The invoice goes last: it may replace the customer with its own, and a pending note may
  // replace the relation type and payment form just read.
  RefrescarFactura();
}

void frmNotasDeCreditos::RefrescarFactura() {
  // LimpiarFactura calls MostrarPendiente itself, so by either way out the pending state is
  // brought up to date.
  if (!Tag(txtId_Venta_Madre_).isEmpty() && !MostrarImportes()) return LimpiarFactura();
  MostrarPendiente();
}

void frmNotasDeCreditos::MostrarPendiente() {
  const QString factura = Tag(txtId_Venta_Madre_);
  const NotaPendiente p = factura.isEmpty() ? NotaPendiente{} : NotaPendienteDeFactura(factura.toInt());
  // GenerarNotaDeCredito refuses to run while this is not 0, and TimbrarPendiente refuses while it
  // is 0, so just one of the two can act on an invoice.
  pendiente_ = p.id;
  if (p.id != 0)
    lblPendiente_->setText(
        QStringLiteral("TIMBRADO PENDIENTE: NOTA DE CRÉDITO %1%2 POR %3 SIN CONFIRMAR CON EL PAC (%4)")
            .arg(p.serie)
            .arg(p.folio, 8, 10, QChar(u'0'))
            .arg(ComoMoneda(p.total))
            .arg(p.enCurso ? QStringLiteral("otro usuario la está timbrando")
                           : QStringLiteral("use Timbrar para verificarla")));
  else
    lblPendiente_->clear();
  lblPendiente_->setVisible(p.id != 0);
  cmdTimbrarPendiente_->setVisible(p.id != 0);
  // No new note for this invoice until the pending one is settled.
  btNotaCredito_->setEnabled(p.id == 0 && !enCurso_);
  // The note's boxes show the pending note, its figures fixed, until it is settled.
  if (p.id != 0) {
    Notas_de_Creditos n;
    n.Cargar(p.id);
    // Its own relation type and payment form: what its CFDI carries.
    if (n.Id_Tipo_Relacion() > 0) MostrarTipoRelacion(n.Id_Tipo_Relacion());
    if (n.Id_FormaDePago() > 0) MostrarFormaDePago(n.Id_FormaDePago());
    // Setting these two texts runs CalcularImportes, which fills the base and VAT boxes for the
    // pending note.
    txtNC_Alicuota_->setText(Regional::FormatoNumero(n.Alicuota(), 2));
    txtNC_Total_->setText(Regional::FormatoNumero(n.Total(), 2));
    SoloLectura(txtNC_Alicuota_);
    SoloLectura(txtNC_Total_);
  } else if (conPendiente_) {
    Escribible(txtNC_Alicuota_);
    Escribible(txtNC_Total_);
  }
  // Remembers that the boxes were locked by a pending note, so that the next pass without one
  // unlocks them. Passes with no pending note before or after leave the boxes alone.
  conPendiente_ = p.id != 0;
}

void frmNotasDeCreditos::LimpiarFactura() {
  // Emptied first, as the closing MostrarPendiente reads it: with no invoice it hides the pending
  // notice and its button. factura_ and mostrada_.factura are emptied too, so nothing of the old
  // invoice remains to be compared.
  PonerTag(txtId_Venta_Madre_, QString());
  factura_ = {};
  mostrada_.factura = {};
  for (QLineEdit* t : {txtId_Venta_Madre_, txtSubTotal1_, txtDescuento_, txtSubTotalFina_, txtIva_, txtTotal_,
                       txtPagado_, txtSaldo_, dtFecha_, txtPagoEn_, txtUUID_, txtFormaDePago_})
    t->clear();
  MostrarPendiente();
}

void frmNotasDeCreditos::LimpiarCampos() {
  PonerTag(txtId_Cliente_, QString());
  txtId_Cliente_->clear();
  mostrada_.cliente = {};
  LimpiarFactura();
  // Clearing a rate box that holds text fires textChanged, and CalcularImportes then puts "0" back
  // in it.
  for (QLineEdit* t : {txtNC_Alicuota_, txtNC_IVA_, txtNC_SubTotal_, txtNC_Total_}) t->clear();
}

void frmNotasDeCreditos::CalcularImportes() {
  // Replacing a text runs this again, nested: each step leaves valid text behind.
  if (txtNC_Alicuota_->text().trimmed().isEmpty()) txtNC_Alicuota_->setText(QStringLiteral("0"));
  // Both start at zero and stay so when their text is refused, which matches the "0" written in
  // the box. The outer run therefore works out the same split as the nested one.
  Moneda r, t;
  const std::optional<Moneda> alicuota = Importe(txtNC_Alicuota_);
  if (!alicuota || *alicuota < Moneda()) {
    Aviso(QStringLiteral("La Alicuota IVA ingresada no es un número válido."));
    txtNC_Alicuota_->setText(QStringLiteral("0"));
  } else {
    r = *alicuota;
  }
  const std::optional<Moneda> total = Importe(txtNC_Total_);
  if (!total) {
    // Text that cannot be read as an amount becomes 0 without a notice; only a negative total is
    // told to the user.
    txtNC_Total_->setText(QStringLiteral("0"));
  } else if (*total < Moneda()) {
    Aviso(QStringLiteral("El total ingresado no es un número válido."));
    txtNC_Total_->setText(QStringLiteral("0"));
  } else {
    t = *total;
  }
  // The total includes the VAT: at a rate of 16, a total of 116.00 gives a base of 100.00 and a
  // VAT of 16.00. When the total cannot be split, as with 10.005, the result is empty and both
  // boxes go blank instead of keeping older figures.
  importes_ = NotasDeCredito::DividirTotal(t, r);
  txtNC_IVA_->setText(importes_ ? ComoMoneda(importes_->iva) : QString());
  txtNC_SubTotal_->setText(importes_ ? ComoMoneda(importes_->subTotal) : QString());
}

// Checks what was typed and chosen first, then the stored records, and stops at the first failure.
// Each failure is told to the user here, so the caller only has to return.
bool frmNotasDeCreditos::ValidarNotaDeCredito() {
  // Returns false so that a check can tell, move the focus and leave in one statement; a null foco
  // leaves the focus where it is.
  const auto falla = [](const QString& texto, QWidget* foco) {
    Aviso(texto);
    if (foco) foco->setFocus();
    return false;
  };
  if (Tag(txtId_Cliente_).isEmpty()) return falla(QStringLiteral("Primero debe seleccionar el cliente."), cmdSelCliente_);
  if (Tag(txtId_Venta_Madre_).isEmpty())
    return falla(QStringLiteral("Debe seleccionar la factura original."), cmdSelComprobante_);
  if (txtNC_Alicuota_->text().trimmed().isEmpty())
    return falla(QStringLiteral("Debe definir la alícuota IVA para la nota de crédito."), txtNC_Alicuota_);
  const std::optional<Moneda> alicuota = Importe(txtNC_Alicuota_);
  if (!alicuota || *alicuota < Moneda())
    return falla(QStringLiteral("La alícuota IVA ingresada para la nota de crédito no es válida."), txtNC_Alicuota_);
  const std::optional<Moneda> total = Importe(txtNC_Total_);
  // A total the currency cannot carry (more than two decimals) is no valid total either.
  if (!total || !NotasDeCredito::DividirTotal(*total, *alicuota))
    return falla(QStringLiteral("El total ingresado para la nota de crédito no es válido."), nullptr);
  if (Tag(txtId_TipoRelacion_).isEmpty()) return falla(QStringLiteral("Debe seleccionar el tipo de relación."), nullptr);
  if (Tag(txtId_FormaDePago_).isEmpty()) return falla(QStringLiteral("Debe seleccionar la forma de pago."), nullptr);
  // Another user's payment, change or cancellation since the invoice was shown, or a change of the
  // customer or of a code picked: the one box, and the records as they are now. Another user's
  // notes still being issued are settled by the press first, which then checks the balance shown.
  QString cambio = CambioDeFactura(factura_, kNotaDeLaFactura);
  if (cambio.isEmpty()) cambio = CambioDeNotaMostrada(mostrada_);
  if (!cambio.isEmpty()) {
    MsgExclamacion(cambio, TituloSistema);
    // The press is refused even if the entry would still be valid: the user sees the new records
    // and has to press again. This runs before the ceiling check, so that one starts from records
    // the user has seen.
    Refrescar();
    return false;
  }
  // The ceiling is what the invoice still owes less its other credit notes, read afresh.
  const Moneda saldo = NotasDeCredito::SaldoParaNotas(Tag(txtId_Venta_Madre_).toInt());
  // With 500.00 still open and 600.00 typed, the box is lowered to 500.00, which also redoes the
  // split, and the press fails. The lowered amount is issued only if the user presses again.
  if (*total > saldo) {
    Aviso(QStringLiteral("El importe de la nota de crédito no puede superar los ") + ComoMoneda(saldo));
    txtNC_Total_->setText(ComoMoneda(saldo));
    txtNC_Total_->setFocus();
    return false;
  }
  // Comes after the ceiling because that step can itself write a zero: on an invoice with nothing
  // left, 10.00 is lowered to 0.00 and the next press stops here.
  if (*total <= Moneda())
    return falla(QStringLiteral("El total de la nota de crédito debe ser mayor que cero."), txtNC_Total_);
  return true;
}

void frmNotasDeCreditos::GenerarNotaDeCredito() {
  // A pending note of this invoice is finished by Timbrar, never by a new one.
  if (enCurso_ || pendiente_ != 0) return;
  if (!ValidarNotaDeCredito()) return;
  EntradaNotaDeCredito e;
  e.idVenta = Tag(txtId_Venta_Madre_).toInt();
  e.idTipoRelacion = Tag(txtId_TipoRelacion_).toInt();
  e.idFormaDePago = Tag(txtId_FormaDePago_).toInt();
  // The validation has just read both texts, so the zero fallbacks here and in the next line are
  // not expected to be used.
  e.alicuota = Importe(txtNC_Alicuota_).value_or(Moneda());
  e.total = Importe(txtNC_Total_).value_or(Moneda());
  // The records as shown travel with the entry, so the stamping step has them to compare with the
  // stored ones.
  e.factura = factura_;
  e.mostrada = mostrada_;
  enCurso_ = true;
  btNotaCredito_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const EmisionNotaDeCredito r = TimbrarNotaDeCredito(e);
  QApplication::restoreOverrideCursor();
  btNotaCredito_->setEnabled(true);
  // Must be reset before Refrescar: MostrarPendiente enables the button only while enCurso_ is
  // false, and otherwise it would stay disabled. If the attempt left a pending note, that same
  // refresh disables the button again and offers Timbrar.
  enCurso_ = false;
  // Not stamped: the records as they are now (another user's change may be why).
  if (r.resultado != ResultadoTimbrado::Timbrada) return Refrescar();
  AbrirNota(r.idNota);
}

void frmNotasDeCreditos::TimbrarPendiente() {
  if (enCurso_ || pendiente_ == 0) return;
  // A copy of the Id, so that the note opened at the end is the one that was sent, whatever
  // pendiente_ holds by then.
  const qint32 id = pendiente_;
  enCurso_ = true;
  cmdTimbrarPendiente_->setEnabled(false);
  // Turns null if the window is destroyed while the call runs. The cursor belongs to the
  // application, so it is restored in either case; the test then has to come before any member is
  // touched.
  QPointer<frmNotasDeCreditos> yo(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ResultadoTimbrado r = ReintentarNotaDeCredito(id, mostrada_, factura_);
  QApplication::restoreOverrideCursor();
  if (!yo) return;
  // As in GenerarNotaDeCredito, reset before Refrescar; a pending note found settled there frees
  // the button for new notes.
  enCurso_ = false;
  cmdTimbrarPendiente_->setEnabled(true);
  if (r == ResultadoTimbrado::Timbrada) return AbrirNota(id);
  Refrescar();
}

void frmNotasDeCreditos::AbrirNota(qint32 idNota) {
  {
    // The inner block ends the record's life before the window closes and the modal view opens.
    Notas_de_Creditos n;
    n.Cargar(idNota);
    const QString qr = n.RecuperarArchivoQrCode();
    if (!qr.isEmpty()) {
      picQrCodeCFDI_->setPixmap(QPixmap(qr));
      // QPixmap has read the image by now, so the file is no longer needed. An empty path means
      // there is no image and the label is left alone.
      QFile::remove(qr);
    }
  }
  // The window closes first, because exec does not return until the view is closed. From here on
  // only idNota is used, none of the window's members.
  Cerrar();
  frmVerNotaDeCredito vista;
  vista.setId_NotaCredito(idNota);
  vista.exec();
}

void frmNotasDeCreditos::Cerrar() {
  // Inside an MDI area the parent is the subwindow that frames this widget, and the frame is what
  // has to close; as a window of its own it closes directly.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// The leading :: names the class, since the plain name here is this function. The window is
// created without a parent, so whoever calls takes charge of placing it.
QWidget* Fabricas::frmNotasDeCreditos() { return new ::frmNotasDeCreditos; }
