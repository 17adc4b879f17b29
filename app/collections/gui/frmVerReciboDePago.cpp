/*
 * Shows one payment receipt, with its invoice and its customer, in a tabbed modal dialog and runs
 * the actions offered on it. Construir makes the widgets once and names them; MostrarRecibo reads
 * the records again on each show, activation or relevant change notice and fills the boxes by
 * those names. The receipt id has to be set before the dialog is shown, since loading, writing and
 * substituting all start from it. What was read at the last fill stays in mostrado_ and goes with
 * the next save of the concept. Printing, PDF and mail take the concept from the box, saved or
 * not. Cancelling and substituting both end in Sustituir, which can put a viewer on the new
 * receipt in place of this one.
 */
#include "collections/gui/frmVerReciboDePago.h"

#include "issuing/QR_Code.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/ConsultasRecibo.h"
#include "collections/ImpresionRecibo.h"
#include "collections/gui/GrupoDeCajas.h"
#include "collections/gui/ImprimirRecibo.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmMain.h"
#include "issuing/CFDI.h"
#include "issuing/FormasNumericas.h"
#include "issuing/Mail.h"
#include "issuing/Timbre.h"
#include "masterdata/Clientes.h"
#include "masterdata/gui/Controles.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "reports/gui/VistaPrevia.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The viewer shown last. The pointer turns null by itself when that dialog is deleted, so no
// closing path has to clear it.
QPointer<frmVerReciboDePago> g_abierto;

QString Importe(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

// The object name is more than a label: MostrarRecibo finds the box by it to put its text in.
QPlainTextEdit* Cuadro(QWidget* padre, const char* nombre) {
  auto* t = new QPlainTextEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setReadOnly(true);
  return t;
}

// Replaces `destino` with a copy of `origen`, never deleting the only copy: a copy onto itself
// does nothing, and the old file goes only once the new one is complete.
bool Copiar(const QString& origen, const QString& destino, QString* error) {
  // A file that does not exist has an empty canonical path, so two missing files would compare as
  // equal. The test that `destino` exists keeps that case from passing as a finished copy; it goes
  // on and fails at the copy with its message.
  if (QFileInfo(origen).canonicalFilePath() == QFileInfo(destino).canonicalFilePath() && QFileInfo::exists(destino))
    return true;
  // The copy is made beside the target, so the final rename stays within one folder. For "R15.xml"
  // the data first goes to "R15.xml.part".
  const QString tmp = destino + QStringLiteral(".part");
  // QFile::copy does not overwrite: a partial file left by an interrupted run would make every
  // later copy fail.
  QFile::remove(tmp);
  if (!QFile::copy(origen, tmp)) {
    if (error) *error = QStringLiteral("No se pudo copiar el archivo a ") + destino;
    return false;
  }
  // QFile::rename does not replace an existing file either, so the old one has to go first. If it
  // cannot be removed, the rename fails and the error is reported below.
  QFile::remove(destino);
  if (!QFile::rename(tmp, destino)) {
    QFile::remove(tmp);
    if (error) *error = QStringLiteral("No se pudo copiar el archivo a ") + destino;
    return false;
  }
  return true;
}

} // namespace

frmVerReciboDePago::frmVerReciboDePago(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("frmVerReciboDePago"));
  setWindowTitle(QStringLiteral("Recibo de Pago"));
  resize(Twips(14700), Twips(6600));
  // The widgets come first: the listener below uses them, and MostrarRecibo fills them without
  // checking that they exist.
  Construir();
  // Cancelled or substituted in another window: the receipt as it stands now, with what the user
  // typed (the concept, the mail) and the tab shown kept.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios& cambios) {
    // A hidden viewer has nothing to refresh, since showEvent reads the receipt again anyway.
    if (!isVisible()) return;
    // One reading covers the whole batch of changes, so the loop ends at the first one on either
    // table, even if several rows changed.
    for (const auto& cambio : cambios)
      if (cambio.first == QLatin1String("Recibos") || cambio.first == QLatin1String("Ventas")) {
        // MostrarRecibo overwrites these three boxes and goes back to the first tab, so their
        // contents are kept aside before it runs.
        const QString concepto = txtReciboConcepto_->toPlainText(), para = txtMailTo_->text(),
                      asunto = txtMailAsunto_->text();
        const int pestana = SSTab1_->currentIndex();
        // Example: the concept was read as "A", the user has typed "B" and another window stored
        // "C". After the refresh the box still says "B" and mostrado_ still expects "A", not "C",
        // so the save cannot take "C" for text this user has seen. Status and UUID do stay as just
        // read.
        const Valor conceptoLeido = mostrado_.concepto;
        MostrarRecibo();
        // The concept box keeps the text based on the concept read before: a save of it expects
        // that one still stored.
        txtReciboConcepto_->setPlainText(concepto);
        // This has to come after MostrarRecibo, which replaces the whole of mostrado_.
        mostrado_.concepto = conceptoLeido;
        txtMailTo_->setText(para);
        txtMailAsunto_->setText(asunto);
        SSTab1_->setCurrentIndex(pestana);
        return;
      }
  });
  AplicarSkin(this);
  CentrarFormulario(this);
}

// Null when no viewer has been opened or the last one is already deleted, so callers have to test
// it.
frmVerReciboDePago* frmVerReciboDePago::Abierto() { return g_abierto.data(); }

// Blocks until the viewer closes. The dialog deletes itself then, so `v` must not be used after
// exec. The viewer open before is rejected first, and g_abierto already points to the new one when
// its event loop starts.
void frmVerReciboDePago::MostrarModal(qint32 idRecibo, QWidget* padre) {
  if (g_abierto) g_abierto->reject();
  auto* v = new frmVerReciboDePago(padre);
  v->setAttribute(Qt::WA_DeleteOnClose);
  // Set before exec, because showEvent loads the receipt by this id.
  v->setId_Recibo(idRecibo);
  g_abierto = v;
  v->exec();
}

// Builds the five tabs and the row of buttons, without any data. The object names given here are a
// contract with MostrarRecibo, which looks the boxes up by them: a name changed only here leaves
// its box empty with no error.
void frmVerReciboDePago::Construir() {
  auto* todo = new QVBoxLayout(this);
  SSTab1_ = new QTabWidget(this);
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));

  // The pages are made without a parent; addTab hands each one to the tab widget, which then owns
  // it.
  auto* recibo = new QWidget;
  auto* vr = new QVBoxLayout(recibo);
  // Three pairs to a row, the long texts over two, so that each shows whole.
  vr->addWidget(GrupoDeCajas(recibo, QStringLiteral("Recibo de Pago"),
                             {{"Serie", "txtRecibo_Serie"}, {"Folio", "txtRecibo_Folio"},
                              {"Fecha Timbrado", "txtRecibo_Fecha"}, {"UUID", "txtRecibo_UUID", 2},
                              {"Expedido en ", "txtRecibo_LugarExpedicion"}, {"Comprobante Tipo", "txtRecibo_ComprobanteTipo"},
                              {"Parcialidad Nº", "txtParcialidadNumero"}, {"Monto", "txtRecibo_Monto"},
                              {"Método de pago", "txtRecibo_MetodoDePago", 2}, {"Moneda", "txtRecibo_Moneda"},
                              {"Fecha de Pago", "txtRecibo_FechaPago"}},
                             3));
  // The caption is the one the receipt has always shown; the box holds the payment form.
  if (auto* forma = recibo->findChild<QLineEdit*>(QStringLiteral("txtRecibo_MetodoDePago")))
    forma->setToolTip(QStringLiteral("Forma de pago del recibo"));
  auto* concepto = new QHBoxLayout;
  // Kept as a member, unlike the boxes filled by name, because saving, printing and the PDF all
  // read the text back from here.
  txtReciboConcepto_ = new QPlainTextEdit(recibo);
  txtReciboConcepto_->setObjectName(QStringLiteral("txtReciboConcepto"));
  txtReciboConcepto_->setMaximumHeight(Twips(800));
  auto* cmdActualizarConcepto = NuevoBoton(recibo, "cmdActualizarConcepto", QStringLiteral("Grabar Concepto"));
  concepto->addWidget(new QLabel(QStringLiteral("Concepto"), recibo));
  concepto->addWidget(txtReciboConcepto_, 1);
  concepto->addWidget(cmdActualizarConcepto);
  vr->addLayout(concepto);
  vr->addWidget(GrupoDeCajas(recibo, QStringLiteral("Receptor (Cliente)"),
                             {{"Nombre", "txtReceptor_Nombre", 2}, {"RFC", "txtReceptor_RFC"},
                              {"Domicilio Fiscal", "txtReceptor_DomicilioFiscal", 3},
                              {"Resid. Fiscal", "txtReceptor_ResidenciaFiscal"}},
                             3));
  SSTab1_->addTab(recibo, QStringLiteral("Recibo de Pago"));

  auto* factura = new QWidget;
  auto* vf = new QVBoxLayout(factura);
  vf->addWidget(GrupoDeCajas(factura, QStringLiteral("Factura Original"),
                             {{"Serie", "txtFactura_Serie"}, {"Folio", "txtFactura_Folio"}, {"Fecha", "txtFactura_Fecha"},
                              {"UUID", "txtFactura_UUID", 2}, {"Sub Total", "txtFactura_SubTotal"},
                              {"Forma de pago", "txtFactura_FormaDePago", 2}, {"Descuento", "txtFactura_Descuento"},
                              {"Método de Pago", "txtFactura_MetodoPago", 2}, {"Sub Total Final", "txtFactura_SubTotalFinal"},
                              {"Uso del CFDI", "txtUsoDelCFDI", 2}, {"IVA", "txtFactura_IVA"}, {"Total", "txtFactura_Total"}},
                             3));
  vf->addWidget(GrupoDeCajas(factura, QStringLiteral("Saldos"),
                             {{"Saldo Anterior", "txtFactura_SaldoAnterior"}, {"Importe Pagado", "txtFactura_ImportePagado"},
                              {"Saldo Insoluto", "txtFactura_SaldoInsoluto"}},
                             3));
  SSTab1_->addTab(factura, QStringLiteral("Factura Original"));

  auto* banco = new QWidget;
  auto* vb = new QVBoxLayout(banco);
  vb->addWidget(GrupoDeCajas(banco, QStringLiteral("Información Bancarizada"),
                             {{"RFC Emisor Cta Ordenante", "txtRecibo_RFC_Emisor_Cta_Ordenante"},
                              {"Banco Ordenante Extranjero", "txtRecibo_Banco"},
                              {"RFC Emisor Cta Beneficiario", "txtRecibo_RFC_Emisor_Cta_Beneficiario"},
                              {"Cta. Beneficiario", "txtRecibo_Cta_Beneficiario"},
                              {"Tipo de cambio", "txtRecibo_TipoCambio"}, {"Nº de Operación", "txtRecibo_NumOperacion"}},
                             2));
  vb->addStretch(1);
  SSTab1_->addTab(banco, QStringLiteral("Info. Bancarizada"));

  auto* cfdi = new QWidget;
  auto* vc = new QGridLayout(cfdi);
  // Each pair is the caption and the object name of its box. Both go through fromLatin1, so they
  // have to stay plain ASCII: an accented letter in a UTF-8 source would show as two characters.
  const char* cfdis[][2] = {{"Cadena Original del Emisor", "txtCadenaOriginalEmisor"},
                            {"Sello del Emisor", "txtSelloEmisor"},
                            {"Cadena Original del PAC", "txtCadenaOriginalPac"},
                            {"Sello del PAC", "txtSelloPac"}};
  // The bound is the number of pairs above, and `i` is also the grid row. A fifth pair needs the
  // bound raised with it.
  for (int i = 0; i < 4; ++i) {
    vc->addWidget(new QLabel(QString::fromLatin1(cfdis[i][0]), cfdi), i, 0);
    vc->addWidget(Cuadro(cfdi, cfdis[i][1]), i, 1);
  }
  SSTab1_->addTab(cfdi, QStringLiteral("CFDI"));

  auto* archivos = new QWidget;
  auto* va = new QVBoxLayout(archivos);
  auto* copiar = new QGroupBox(QStringLiteral("Copiar Archivos"), archivos);
  auto* lc = new QHBoxLayout(copiar);
  txtPathDestinoXML_ = new QLineEdit(copiar);
  txtPathDestinoXML_->setObjectName(QStringLiteral("txtPathDestinoXML"));
  auto* cmdSelCarpeta = NuevoBoton(copiar, "cmdSelCarpeta", QStringLiteral("..."));
  auto* cmdHacerCopia = NuevoBoton(copiar, "cmdHacerCopia", QStringLiteral("Hacer Copia"),
                              QStringLiteral("Copiar XML/PDF a carpeta seleccionada"));
  lc->addWidget(new QLabel(QStringLiteral("Copiar a"), copiar));
  lc->addWidget(txtPathDestinoXML_, 1);
  lc->addWidget(cmdSelCarpeta);
  lc->addWidget(cmdHacerCopia);
  va->addWidget(copiar);
  auto* mail = new QGroupBox(QStringLiteral("Enviar por Mail"), archivos);
  auto* lm = new QGridLayout(mail);
  txtMailTo_ = new QLineEdit(mail);
  txtMailTo_->setObjectName(QStringLiteral("txtMailTo"));
  txtMailAsunto_ = new QLineEdit(mail);
  txtMailAsunto_->setObjectName(QStringLiteral("txtMailAsunto"));
  cmdEnviarMail_ = NuevoBoton(mail, "cmdEnviarMail", QStringLiteral("Enviar por mail"), QStringLiteral("Enviar XML/PDF por mail"));
  lm->addWidget(new QLabel(QStringLiteral("Mail"), mail), 0, 0);
  lm->addWidget(txtMailTo_, 0, 1);
  lm->addWidget(new QLabel(QStringLiteral("Asunto"), mail), 1, 0);
  lm->addWidget(txtMailAsunto_, 1, 1);
  lm->addWidget(cmdEnviarMail_, 0, 2, 2, 1);
  va->addWidget(mail);
  va->addStretch(1);
  SSTab1_->addTab(archivos, QStringLiteral("Archivos CFDI"));
  todo->addWidget(SSTab1_, 1);

  auto* pie = new QHBoxLayout;
  // Built with its text in place; MostrarRecibo only decides whether it is seen.
  lblCancelado_ = new QLabel(QStringLiteral("COMPROBANTE CANCELADO"), this);
  lblCancelado_->setObjectName(QStringLiteral("lblCancelado"));
  lblCancelado_->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
  // This button and the next lead to the same dialog through Sustituir. This one, for an active
  // receipt, asks for confirmation first; the other serves a receipt already cancelled.
  cmdCancelarComprobante_ = NuevoBoton(this, "cmdCancelarComprobante", QStringLiteral("cancelar"),
                                  QStringLiteral("Cancelar Recibo y SUSTITUIR"));
  cmdSustituir_ = NuevoBoton(this, "cmdSustituir", QStringLiteral("sustituir"),
                        QStringLiteral("Emitir el recibo SUSTITUTO del recibo cancelado"));
  auto* cmdHacerPDF = NuevoBoton(this, "cmdHacerPDF", QStringLiteral("Pdf"), QStringLiteral("Crear archivo PDF"));
  auto* cmdPathPDF = NuevoBoton(this, "cmdPathPDF", QStringLiteral("Pdf - Xml"), QStringLiteral("Abrir Carpeta de Archivos Pdfs - Xmls"));
  auto* cmdImprimir = NuevoBoton(this, "cmdImprimir", QStringLiteral("Imprimir"));
  auto* cmdSalir = NuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
  pie->addWidget(lblCancelado_);
  pie->addStretch(1);
  for (QPushButton* b : {cmdCancelarComprobante_, cmdSustituir_, cmdHacerPDF, cmdPathPDF, cmdImprimir, cmdSalir})
    pie->addWidget(b);
  todo->addLayout(pie);

  SeleccionarTextoAlEntrar(this);
  connect(cmdActualizarConcepto, &QPushButton::clicked, this, [this] { ActualizarConcepto(); });
  connect(cmdImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
  connect(cmdHacerPDF, &QPushButton::clicked, this, [this] { HacerPDF(); });
  connect(cmdPathPDF, &QPushButton::clicked, this, [this] { AbrirCarpeta(); });
  connect(cmdSelCarpeta, &QPushButton::clicked, this, [this] { SeleccionarCarpetaDestino(); });
  connect(cmdHacerCopia, &QPushButton::clicked, this, [this] { HacerCopia(); });
  connect(cmdEnviarMail_, &QPushButton::clicked, this, [this] { EnviarMail(); });
  connect(cmdCancelarComprobante_, &QPushButton::clicked, this, [this] { CancelarComprobante(); });
  connect(cmdSustituir_, &QPushButton::clicked, this, [this] { Sustituir(); });
  // reject ends in done, so leaving by this button in the middle of a reading is held back there
  // like any other close.
  connect(cmdSalir, &QPushButton::clicked, this, [this] { reject(); });
}

// The constructor leaves the boxes empty; the first reading happens here, once the id is set.
void frmVerReciboDePago::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  MostrarRecibo();
}

// accept, reject, Esc and the window's close button all come through here. When AplazarFin answers
// true the end has been put off, and calling QDialog::done anyway would close the dialog under a
// reading still in progress.
void frmVerReciboDePago::done(int resultado) {
  if (!TrabajoDeVentana::AplazarFin(this, resultado)) QDialog::done(resultado);
}

// ActivationChange comes both when the window gains the focus and when it loses it; the
// isActiveWindow test leaves only the gain, so the records are not read again on the way out.
void frmVerReciboDePago::changeEvent(QEvent* evento) {
  QDialog::changeEvent(evento);
  if (evento->type() == QEvent::ActivationChange && isActiveWindow()) MostrarRecibo();
}

// Follows the ids from the receipt to its invoice and from the invoice to its customer, then fills
// the boxes from the three records. It also takes a new mostrado_, so a caller that wants to keep
// typed text has to save and restore it, as the change listener does.
void frmVerReciboDePago::MostrarRecibo() {
  // The reads let events run: a close asked meanwhile (Salir, another viewer opening) waits.
  TrabajoDeVentana trabajo(this);
  // Goes back to the receipt tab on every reading; the change listener puts the user's tab back
  // afterwards.
  SSTab1_->setCurrentIndex(0);
  Recibos r;
  r.Cargar(idRecibo_);
  Ventas v;
  v.Cargar(r.Id_Factura());
  Clientes c;
  c.Cargar(v.Id_Cliente());
  // Whatever is not exactly "ACTIVO" shows the cancelled label and disables cancelling. The
  // substitute button is stricter and asks for "CANCELADO", so a receipt with a third status would
  // show the label and could use neither button.
  const bool activo = r.Status() == QStringLiteral("ACTIVO");
  lblCancelado_->setVisible(!activo);
  cmdCancelarComprobante_->setEnabled(activo);
  // A cancelled receipt whose substitute was never stamped can still get it.
  const bool sinSustituto = r.Id() > 0 && r.Status() == QStringLiteral("CANCELADO") && !TieneSustituto(r.Id());
  cmdSustituir_->setVisible(sinSustituto);
  cmdSustituir_->setEnabled(sinSustituto);
  // A stamped receipt shows the receiver it was stamped with, whatever the customer's row says now.
  const std::optional<ComprobanteSellado> sellado =
      r.UUID().trimmed().isEmpty() ? std::nullopt : ComprobanteSelladoGuardado(QStringLiteral("Recibos"), r.Id());
  // Pairs of box name and text. The list is complete before the first box is written, so the calls
  // made for its values are over by then. The folio loses its leading zeros, "00000123" showing as
  // "123", and one that is not a number shows as "0". The amount paid feeds two boxes, one on the
  // receipt tab and one among the balances. An exchange rate that cannot be read shows as a zero
  // amount.
  const std::vector<std::pair<const char*, QString>> valores = {
      {"txtRecibo_Serie", r.Serie()},
      {"txtRecibo_Folio", QString::number(r.Folio().trimmed().toInt())},
      {"txtRecibo_UUID", r.UUID()},
      {"txtRecibo_Fecha", r.FechaTimbrado()},
      {"txtRecibo_LugarExpedicion", LugarExpedicionRecibo(idRecibo_)},
      {"txtRecibo_ComprobanteTipo", QStringLiteral("P")},
      {"txtParcialidadNumero", QString::number(r.NumParcialidad())},
      {"txtRecibo_Monto", Importe(r.ImpPagado())},
      {"txtRecibo_MetodoDePago", r.FormaDePago()},
      {"txtRecibo_Moneda", r.moneda()},
      {"txtRecibo_FechaPago", Regional::FormatoFecha(r.Fecha().date())},
      {"txtReceptor_Nombre", sellado ? sellado->nombreReceptor : c.Cliente()},
      {"txtReceptor_RFC", sellado ? sellado->rfcReceptor : c.RFC()},
      {"txtReceptor_ResidenciaFiscal", QString()},
      {"txtReceptor_DomicilioFiscal", DomicilioCliente(c.Id())},
      {"txtFactura_Serie", v.Serie()},
      {"txtFactura_Folio", FormasNumericas::FolioOchoDigitos(v.Folio())},
      {"txtFactura_Fecha", Regional::FormatoFecha(v.Fecha().date())},
      {"txtFactura_UUID", v.UUID()},
      {"txtFactura_FormaDePago", v.FormaDePago()},
      {"txtFactura_MetodoPago", v.PagoEn()},
      {"txtUsoDelCFDI", v.Uso_Del_CFDI()},
      {"txtFactura_SubTotal", Importe(v.subtotal1())},
      {"txtFactura_Descuento", Importe(v.Descuento())},
      {"txtFactura_SubTotalFinal", Importe(v.SubTotalFinal())},
      {"txtFactura_IVA", Importe(v.IVA())},
      {"txtFactura_Total", Importe(v.Total())},
      {"txtFactura_SaldoAnterior", Importe(r.ImpSaldoAnt())},
      {"txtFactura_ImportePagado", Importe(r.ImpPagado())},
      {"txtFactura_SaldoInsoluto", Importe(r.ImpSaldoInsoluto())},
      {"txtRecibo_RFC_Emisor_Cta_Ordenante", r.RfcEmisorCtaOrd()},
      {"txtRecibo_Banco", r.NomBancoOrdExt()},
      {"txtRecibo_RFC_Emisor_Cta_Beneficiario", r.RfcEmisorCtaBen()},
      {"txtRecibo_Cta_Beneficiario", r.CtaBeneficiario()},
      {"txtRecibo_TipoCambio", Importe(Regional::LeerMoneda(r.cotizacion()).value_or(Moneda()))},
      {"txtRecibo_NumOperacion", r.NumOperacion()},
  };
  // A name without a QLineEdit behind it is passed over in silence. The type counts as much as the
  // name: a box turned into another kind of widget would no longer be found.
  for (const auto& [nombre, texto] : valores)
    if (auto* t = findChild<QLineEdit*>(QString::fromLatin1(nombre))) t->setText(texto);
  // These four are multi-line boxes, which the search above for QLineEdit does not find, so they
  // have a list and a search of their own.
  const std::vector<std::pair<const char*, QString>> cuadros = {{"txtCadenaOriginalEmisor", r.CadenaEmisor()},
                                                                {"txtSelloEmisor", r.SellorEmisor()},
                                                                {"txtCadenaOriginalPac", r.CadenaPAC()},
                                                                {"txtSelloPac", r.SelloPAC()}};
  for (const auto& [nombre, texto] : cuadros)
    if (auto* t = findChild<QPlainTextEdit*>(QString::fromLatin1(nombre))) t->setPlainText(texto);
  txtReciboConcepto_->setPlainText(r.Concepto());
  // Taken from the same record as the text just put in the box, so the two agree. The order is
  // concept, status and UUID.
  mostrado_ = {r.LeidoDe(Recibos::cConcepto), r.LeidoDe(Recibos::cstatus), r.LeidoDe(Recibos::cUUID)};
  // The address goes back to the customer's and the subject to a fixed text. The longer subject in
  // EnviarMail is therefore used only when the user empties the box.
  txtMailTo_->setText(c.Email());
  txtMailAsunto_->setText(QStringLiteral("Recibo de Pago"));
}

void frmVerReciboDePago::ActualizarConcepto() {
  // mostrado_ goes with the text so that the save is tied to the concept, status and UUID the user
  // had in view, not to whatever is stored by now.
  if (ConsultasRecibo::GrabarConcepto(idRecibo_, txtReciboConcepto_->toPlainText(), mostrado_)) {
    MsgInformacion(QStringLiteral("Conceptos actualizados."), TituloSistema);
    return;
  }
  // Told by the data layer; the viewer shows the receipt as it is stored now (nothing, if gone).
  MostrarRecibo();
}

// The text comes from the box, so a concept typed but not yet saved is printed as well.
void frmVerReciboDePago::Imprimir() {
  Reportes::Documento doc;
  QString error;
  if (!ImprimirRecibo::GenerarReporteRecibo(idRecibo_, txtReciboConcepto_->toPlainText(), doc, &error)) {
    MsgCritico(error, TituloSistema);
    return;
  }
  // The document is moved into the preview; `doc` must not be used after this line.
  QPrintPreviewDialog* vista = Reportes::CrearVistaPrevia(std::move(doc), QStringLiteral("Recibo de Pago"), this, true);
  vista->exec();
}

// The record is loaded only to build the file name; EscribirPdf gets the id and the concept now in
// the box. EnviarMail builds the same path, so a mail sent later writes over this PDF.
void frmVerReciboDePago::HacerPDF() {
  Recibos r;
  r.Cargar(idRecibo_);
  const QString ruta = ImpresionRecibo::NombreArchivo(r, CarpetaComprobantes, QStringLiteral(".pdf"));
  QString error;
  if (!ImprimirRecibo::EscribirPdf(idRecibo_, txtReciboConcepto_->toPlainText(), ruta, &error)) {
    MsgCritico(QStringLiteral("No se pudo generar el PDF ") + ruta + QStringLiteral("\n") + error, TituloSistema);
    return;
  }
  MsgInformacion(ruta + QStringLiteral(" generado"), TituloSistema);
}

void frmVerReciboDePago::AbrirCarpeta() {
  if (!ExisteRuta(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No existe la carpeta ") + CarpetaComprobantes +
                       QStringLiteral("\nDebe configurar la carpeta de almacenamiento de comprobantes PDFs desde Archivo/Setup"),
                   QStringLiteral("Error de Configuración"));
    return;
  }
  AbrirCarpetaOAvisar(CarpetaComprobantes);
}

// The folder given by the dialog replaces what was in the box. With the box empty, HacerCopia does
// nothing.
void frmVerReciboDePago::SeleccionarCarpetaDestino() {
  txtPathDestinoXML_->setText(
      Dialogos().SeleccionarCarpeta(QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI")));
}

// RecuperarXML leaves the stored XML in a temporary file and returns its path. This method then
// owns that file and has to remove it.
bool frmVerReciboDePago::EscribirXML(const QString& destino, QString* error) {
  Recibos r;
  r.Cargar(idRecibo_);
  const QString temporal = r.RecuperarXML();
  // An empty path means there is no XML to write, and no temporary file to remove.
  if (temporal.isEmpty()) {
    if (error) *error = QStringLiteral("El recibo no tiene su XML guardado.");
    return false;
  }
  // The order matters: the stored end is taken off the temporary file before the copy, so
  // `destino` receives the finished XML. If that step fails, the copy does not run and an existing
  // `destino` stays as it was.
  const bool ok = QuitarFinDeArchivo(temporal, error) && Copiar(temporal, destino, error);
  // Reached after success and failure alike, which is why the result is kept in `ok` instead of
  // returned at once.
  QFile::remove(temporal);
  return ok;
}

void frmVerReciboDePago::HacerCopia() {
  const QString carpeta = txtPathDestinoXML_->text().trimmed();
  if (carpeta.isEmpty()) return;
  Recibos r;
  r.Cargar(idRecibo_);
  QString error;
  // Both names come from the same record and folder, so the pair differs only in its extension.
  // The XML goes first: without it no PDF is written, while an XML already written stays if the
  // PDF fails.
  if (!EscribirXML(ImpresionRecibo::NombreArchivo(r, carpeta, QStringLiteral(".xml")), &error)) {
    MsgCritico(error, TituloSistema);
    return;
  }
  // The PDF is written straight into the chosen folder: no copy to move, none to delete.
  const QString pdf = ImpresionRecibo::NombreArchivo(r, carpeta, QStringLiteral(".pdf"));
  if (!ImprimirRecibo::EscribirPdf(idRecibo_, txtReciboConcepto_->toPlainText(), pdf, &error)) {
    MsgCritico(QStringLiteral("No se pudo generar el PDF ") + pdf + QStringLiteral("\n") + error, TituloSistema);
    return;
  }
  MsgInformacion(QStringLiteral("Archivos copiados."), TituloSistema);
}

void frmVerReciboDePago::EnviarMail() {
  Recibos r;
  r.Cargar(idRecibo_);
  // Address and folder are checked before the button is disabled and before any file is written,
  // so these early returns have nothing to undo.
  if (txtMailTo_->text().trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe ingresar una dirección de mail"), QStringLiteral("El cliente no tiene mail registrado"));
    txtMailTo_->setFocus();
    return;
  }
  if (!ExisteRuta(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No se encontró la carpeta ") + CarpetaComprobantes + QStringLiteral(".") +
                       QStringLiteral("\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS PARA XMLs "
                                      "Y PDFs' para poder timbrar"),
                   QStringLiteral("Error de configuración"));
    return;
  }
  // Keeps a second click from starting another sending while this one is still running.
  cmdEnviarMail_->setEnabled(false);
  // Enables the button again when the method ends, by whichever return. A new early exit added
  // below needs no code of its own for this.
  struct Rehabilitar {
    QPushButton* b;
    ~Rehabilitar() { b->setEnabled(true); }
  } rehabilitar{cmdEnviarMail_};
  const QString xml = ImpresionRecibo::NombreArchivo(r, CarpetaComprobantes, QStringLiteral(".xml"));
  const QString pdf = ImpresionRecibo::NombreArchivo(r, CarpetaComprobantes, QStringLiteral(".pdf"));
  QString error;
  // Both attachments are written again for each mail, so they carry the stored XML and the concept
  // now in the box, not files from an earlier run. They stay in the receipts folder afterwards.
  if (!EscribirXML(xml, &error)) {
    MsgCritico(error, TituloSistema);
    return;
  }
  if (!ImprimirRecibo::EscribirPdf(idRecibo_, txtReciboConcepto_->toPlainText(), pdf, &error)) {
    MsgCritico(QStringLiteral("No se pudo generar el PDF ") + pdf + QStringLiteral("\n") + error, TituloSistema);
    return;
  }
  const QString cuerpo = QStringLiteral("Adjunto archivos PDF y XML correspondiente al recibo de pago ") +
                         FormasNumericas::FolioOchoDigitos(r.Folio()) + QStringLiteral("  -  ") + QStringLiteral("\r\n") +
                         QStringLiteral("NO RESPONDER A ESTE CORREO. NO SERA LEIDO. Esta cuenta de correo solo se utiliza "
                                        "para la entrega de comprobantes digitales de Korvex CFDI.");
  // A subject of only spaces counts as empty, but one that has text is sent as typed, untrimmed.
  // With series "RP" and folio "15" the default starts "RECIBO DE PAGO CFDI RP15 de " and ends
  // with the company's name.
  const QString asunto = !txtMailAsunto_->text().trimmed().isEmpty()
                             ? txtMailAsunto_->text()
                             : QStringLiteral("RECIBO DE PAGO CFDI ") + r.Serie() + r.Folio() + QStringLiteral(" de ") +
                                   NombreEmpresa();
  // Both paths travel in one string, the XML first, separated by a comma.
  EnviarCorreo(txtMailTo_->text(), asunto, cuerpo, xml + u',' + pdf);
}

void frmVerReciboDePago::CancelarComprobante() {
  // Declining leaves everything as it was: the documents tree is closed only after a yes.
  if (!MsgPregunta(QStringLiteral("¿Confirma cancelar el comprobante actual?"), TituloAplicacion())) return;
  // The documents tree would show the receipt as it was: it closes before the cancellation.
  frmMain::CerrarAbierta(frmMain::Menu::Cuentas);
  // Lets the events pending from that closing run before the next modal dialog opens.
  QApplication::processEvents();
  Sustituir();
}

// Opens the cancellation dialog on this receipt and acts on the id it returns. A positive id opens
// the new viewer under this one's parent, not under this dialog, which is about to end and would
// take a child down with it. Otherwise the receipt is read again, but only while g_abierto still
// points here: if another viewer took over meanwhile, this one no longer needs its data.
void frmVerReciboDePago::Sustituir() {
  const qint32 nuevo = frmCancelarReciboPago::Mostrar(idRecibo_, this);
  // After a stamped substitute this viewer closes and one opens on the substitute.
  if (nuevo > 0) MostrarModal(nuevo, parentWidget());
  else if (g_abierto == this) MostrarRecibo();
}
