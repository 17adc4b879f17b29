/*
 * Shows what one customer still owes, with totals by currency, and lets the user print, export or
 * mail that summary with a collection letter. The constructor builds the boxes first and then
 * loads the open documents, which fill the grid and the totals and decide which buttons work.
 * Changes told by other windows repeat that load without message boxes. The mail builds its PDF
 * from the same layout, grid rows and header methods the class defines for its reports, so it
 * carries the figures on screen. `sinTotales_` records that a stored amount was no number and
 * keeps the mail button off.
 */
#include "collections/gui/frmClienteMoroso.h"

#include "collections/CuentasPorCobrar.h"
#include "collections/gui/EncabezadoCuentas.h"
#include "collections/gui/rptCuentas.h"
#include "records/ImportesGuardados.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "issuing/Cartas.h"
#include "issuing/Mail.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

using namespace CuentasPorCobrar;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// Six columns in the order of the row texts made in CargarSaldosPendientes. The report takes its
// detail as columns 1 to 6, so a column added or moved here has to be followed in the row builder,
// in GrabarDetalleParaReporte and in ColumnasDelDetalle.
const std::vector<ColumnaGrilla> kColumnas = {{"Fecha", 1100, C}, {"Comprobante", 4500, L}, {"Moneda", 700, C},
                                              {"Total", 1200, R}, {"Pagado", 1200, R},      {"Saldo", 1200, R}};
const QString kTituloMail = QStringLiteral("No puede enviarse el reporte de CxC");

QString Importe(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

} // namespace

frmClienteMoroso::frmClienteMoroso(qint32 idCliente)
    : PantallaDeReporte("frmClienteMoroso", QStringLiteral("Cliente Moroso"), 11415, 9660), idCliente_(idCliente) {
  // PDF only: no Excel export here.
  findChild<QPushButton*>(QStringLiteral("cmdExportarXls"))->hide();
  if (auto* marco = findChild<QGroupBox*>(QStringLiteral("fraExportar")))
    marco->setTitle(QStringLiteral("Exportar reporte a formato PDF"));
  cmdImprimir_ = findChild<QPushButton*>(QStringLiteral("cmdImprimir"));
  AyudasDeImprimirYSalir(QStringLiteral("Imprimir"), QString());
  cmdExportarPdf_ = findChild<QPushButton*>(QStringLiteral("cmdExportarPdf"));

  // DatosDelCliente creates the boxes and hands their pointers back through `cajas`; the members
  // must be set from it before anything below reads the address or the name.
  CajasDelCliente cajas;
  filtros_->addWidget(DatosDelCliente(this, idCliente_, cajas, true));
  txtCliente_ = cajas.txtCliente, txtRFC_ = cajas.txtRFC, txtContacto_ = cajas.txtContacto;
  txtTelefono_ = cajas.txtTelefono, txtEmail_ = cajas.txtEmail, txtcelular_ = cajas.txtcelular;
  filtros_->addWidget(new QLabel(QStringLiteral("Cuenta por Cobrar"), this));

  auto* pie = new QGridLayout;
  int columna = 0;
  // Each call takes the next grid column: the three totals fill columns 0 to 2. The message box
  // below spans those three, and the letter buttons stand in column 3.
  auto total = [&](const char* etiqueta, QLineEdit* caja) {
    caja->setAlignment(Qt::AlignRight);
    pie->addWidget(new QLabel(QString::fromUtf8(etiqueta), this), 0, columna);
    pie->addWidget(caja, 1, columna++);
  };
  total("Total", txtTotal_ = Caja("txtTotal"));
  total("Pagado", txtTotalCobrado_ = Caja("txtTotalCobrado"));
  total("Saldo", txtTotalSaldo_ = Caja("txtTotalSaldo"));
  txtMailCobranza_ = new QPlainTextEdit(this);
  txtMailCobranza_->setObjectName(QStringLiteral("txtMailCobranza"));
  pie->addWidget(new QLabel(QStringLiteral("Mensaje de Cobranza"), this), 2, 0);
  pie->addWidget(txtMailCobranza_, 3, 0, 1, 3);
  auto* cartas = new QVBoxLayout;
  // Paired by position with `textos`: button i takes its name and letter from here and its caption
  // from there, so both lists must keep the same order and length.
  const std::pair<const char*, QString (*)()> botones[] = {{"cmdCarta1", &CartaFormal}, {"Command2", &CartaDefault},
                                                           {"Command3", &Carta48Horas}, {"Command4", &CartaBreve}};
  const QString textos[] = {QStringLiteral("Carta Formal"), QStringLiteral("Carta Default"),
                            QStringLiteral("Carta \"48 Horas\""), QStringLiteral("Carta Breve")};
  for (int i = 0; i < 4; ++i) {
    auto* b = NuevoBoton(botones[i].first, textos[i]);
    // Copied to a local so that the click handler holds the function pointer itself; the array is
    // gone once the constructor returns.
    const auto carta = botones[i].second;
    // The letter replaces the whole message, including whatever the user had typed.
    connect(b, &QPushButton::clicked, this, [this, carta] { txtMailCobranza_->setPlainText(carta()); });
    cartas->addWidget(b);
  }
  cmdSendMail_ = NuevoBoton("cmdSendMail", QStringLiteral("Mail"), QStringLiteral("Enviar Email de cobranza"));
  cartas->addWidget(cmdSendMail_);
  pie->addLayout(cartas, 3, 3);
  pie_->addLayout(pie, 1);

  // Follows later edits only: the address already in the box raised no signal here, which is why
  // the state is also set by hand after the load.
  connect(txtEmail_, &QLineEdit::textChanged, this, [this] { cmdSendMail_->setEnabled(EmailValido() && !sinTotales_); });
  connect(cmdSendMail_, &QPushButton::clicked, this, &frmClienteMoroso::EnviarMail);
  // The folder dialog also proposes the file name, chosen or not.
  connect(findChild<QPushButton*>(QStringLiteral("cmdSelCarpeta")), &QPushButton::clicked, this,
          &frmClienteMoroso::ProponerNombre);

  FormatearGrilla(kColumnas);
  CargarMensajeCobranza();
  CargarSaldosPendientes(true);
  // Has to come after the load, since `sinTotales_` is known only then and the load sets this same
  // button from the balances alone.
  cmdSendMail_->setEnabled(EmailValido() && !sinTotales_);
  // What another window pays, credits or cancels shows here at once; the address and the text
  // typed stay.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) {
    // False keeps the load quiet: a payment made in another window must not open a message box
    // here. The button is worked out again afterwards, as in the constructor.
    Rellenar([this] { CargarSaldosPendientes(false); }, {2});
    cmdSendMail_->setEnabled(EmailValido() && !sinTotales_);
  });
  CentrarFormulario(this);
}

void frmClienteMoroso::CargarMensajeCobranza() { txtMailCobranza_->setPlainText(LeerMailCobranza()); }

bool frmClienteMoroso::EmailValido() const { return ValidarEmail(txtEmail_->text()); }

QLineEdit* frmClienteMoroso::Caja(const char* nombre) {
  auto* c = new QLineEdit(this);
  c->setObjectName(QString::fromLatin1(nombre));
  SoloLectura(c);
  return c;
}

// Reads the customer's open documents again and redraws everything that depends on them: grid,
// totals and buttons. `avisar` governs only the message boxes; the totals and the buttons change
// either way.
void frmClienteMoroso::CargarSaldosPendientes(bool avisar) {
  // Shared because the row callback below runs after this method has returned: its copy of the
  // pointer keeps this list alive while the grid still asks for pages.
  auto abiertos = std::make_shared<std::vector<Documento>>();
  *abiertos = DocumentosPorCobrar(idCliente_);
  // Summed apart by currency, so amounts in different currencies are never added together:
  // documents of 100 and 50 in MXN and one of 30 in USD give 150 MXN and 30 USD.
  PorMoneda total, pagado, saldo;
  for (const auto& d : *abiertos) {
    total[d.moneda] += d.total;
    pagado[d.moneda] += d.pagado;
    saldo[d.moneda] += d.PorCobrar();
  }
  // The grid's texts are made a page at a time as they are shown.
  LlenarFilas(static_cast<int>(abiertos->size()), [abiertos](int desde, int cuantas) {
    QList<QStringList> filas;
    // Cuts the page at the end of the list. With 45 documents, a request for 20 rows from row 40
    // gives min(45, 60) = 45, so rows 40 to 44 are made; a start past the end gives no rows.
    const int hasta = qMin(static_cast<int>(abiertos->size()), desde + qMax(0, cuantas));
    for (int i = qMax(0, desde); i < hasta; ++i) {
      const Documento& d = (*abiertos)[static_cast<size_t>(i)];
      const auto f = Regional::LeerFechaBD(d.fecha);
      // A date that can't be read is shown as it is stored, so the document still appears in the
      // list.
      filas << QStringList{f ? Regional::FormatoFecha(f->date()) : d.fecha, TextoComprobante(d.comprobante, d.serie, d.folio, false),
                           d.moneda, Importe(d.total), Importe(d.pagado), Importe(d.PorCobrar())};
    }
    return filas;
  });
  txtTotal_->setText(TextoPorMoneda(total, CantidadDecimales));
  txtTotalCobrado_->setText(TextoPorMoneda(pagado, CantidadDecimales));
  txtTotalSaldo_->setText(TextoPorMoneda(saldo, CantidadDecimales));
  // A summed amount stored as no number: no totals, and no summary printed or sent with them.
  const auto noNumerico = std::find_if(abiertos->begin(), abiertos->end(), [](const Documento& d) { return d.noNumerico; });
  // Comes after the sums were written, because it overwrites them. All three totals are withdrawn
  // together, even if only one currency is affected, and the message tells of the first such
  // document only.
  if (noNumerico != abiertos->end()) {
    for (QLineEdit* caja : {txtTotal_, txtTotalCobrado_, txtTotalSaldo_}) caja->setText(QString::fromLatin1(kNoCalculable));
    if (avisar) MsgExclamacion(AvisoDeSumaNoCalculable(VentaNoNumerica(static_cast<qint32>(noNumerico->id))), TituloSistema);
  }
  sinTotales_ = noNumerico != abiertos->end();
  // Printing and exporting need at least one open document and totals that could be worked out.
  const bool hay = !abiertos->empty() && !sinTotales_;
  if (abiertos->empty() && avisar) MsgInformacion(QStringLiteral("El cliente no tiene cuentas por cobrar"), TituloSistema);
  cmdExportarPdf_->setEnabled(hay);
  cmdImprimir_->setEnabled(hay);
  cmdSendMail_->setEnabled(hay);
}

// Proposes a name made of the customer and today's date. Spaces are dropped and slashes become
// dashes, since a slash would be read as a folder separator: "Casa Luz / Sur" becomes
// "CASALUZ-SUR".
void frmClienteMoroso::ProponerNombre() {
  QString nombre = QStringLiteral("SALDO_PENDIENTE_") + txtCliente_->text().toUpper() + QStringLiteral("_AL_") +
                   Regional::FormatoFecha(Hoy().date());
  nombre.remove(u' ');
  nombre.replace(u'/', u'-');
  txtArchivo_->setText(nombre);
}

// Mails the summary in this order: address checked, user asked, PDF written and verified, mail
// sent, PDF deleted. Each failure before the sending ends the method with nothing mailed.
void frmClienteMoroso::EnviarMail() {
  const QString para = txtEmail_->text().trimmed();
  if (para.isEmpty()) {
    MsgInformacion(QStringLiteral("El cliente no tiene una dirección de mail registrada."), kTituloMail);
    return;
  }
  if (!ValidarEmail(para)) {
    MsgInformacion(QStringLiteral("El mail del cliente no es correcto."), kTituloMail);
    txtEmail_->setFocus();
    return;
  }
  if (!MsgPregunta(QStringLiteral("¿Confirma enviar el mail con el resumen de cuentas por cobrar al cliente?"),
                   TituloAplicacion()))
    return;
  QString rfc = txtRFC_->text();
  // Only the RFC's letters and digits go into the file name: "ABC-010101 AB1" gives
  // "CxCABC010101AB1.pdf".
  rfc.remove(u' ').remove(u'-');
  const QString adjunto = ObtenerCarpetaTemporal() + QStringLiteral("/CxC") + rfc + QStringLiteral(".pdf");
  // A file left from an earlier mail is removed first; otherwise it could pass the check below and
  // go out as the current summary.
  QFile::remove(adjunto);
  Reportes::Reporte reporte = Layout();
  // The rows come from the grid and the header from the boxes, with no new reading of the
  // documents, so the customer gets what the user sees.
  reporte.PonerFilas(GrabarDetalleParaReporte());
  ArmarEncabezado(reporte, Camino::Exportar);
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool escrito = Reportes::ExportarAArchivo(reporte, Reportes::Formato::Pdf, adjunto, &error);
  // Restored before any message box can open, so the user does not answer it under a wait cursor.
  QApplication::restoreOverrideCursor();
  // The mail goes only with a summary that is really there.
  QFile f(adjunto);
  // The writer's own result is not enough: the file must also open and begin with the PDF
  // signature. The tests stop at the first that fails, so nothing is opened when the export
  // failed.
  if (!escrito || !f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-")) {
    // Closed before the removal because Windows does not delete a file that is still open.
    f.close();
    QFile::remove(adjunto);
    MsgCritico(QStringLiteral("No se pudo generar el resumen en PDF; el mail no se envió.\n") + error, TituloSistema);
    return;
  }
  f.close();
  EnviarCorreo(para, QStringLiteral("Resumen de saldos pendientes"), txtMailCobranza_->toPlainText(), adjunto);
  // The attachment is deleted as soon as EnviarCorreo returns, whatever came of the sending, so
  // that call must be finished with the file by then.
  QFile::remove(adjunto);
}

Reportes::Reporte frmClienteMoroso::Layout() const { return rptClienteMoroso(); }

// Gives the texts as the grid shows them, already formatted. The range must agree with
// ColumnasDelDetalle.
QList<QStringList> frmClienteMoroso::GrabarDetalleParaReporte() const { return FilasDeGrilla(1, 6); }

std::optional<std::pair<int, int>> frmClienteMoroso::ColumnasDelDetalle() const { return std::pair{1, 6}; }

// Fills the heading, the letter and the totals. The path is not looked at, so the header is the
// same whichever way the report leaves.
void frmClienteMoroso::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  Empresa e;
  e.Cargar(1);
  r.PonerTexto(QStringLiteral("lblFechaEmision"),
               QStringLiteral("Resumen de Cuentas por Pagar al ") + Regional::FormatoFecha(Hoy().date()));
  r.PonerTexto(QStringLiteral("lblNombreComercial"), e.Nombre());
  r.PonerTexto(QStringLiteral("lblSlogan"), LeyendaComercial);
  r.PonerTexto(QStringLiteral("lblDomicilioEmpresa"), DomicilioEmpresa());
  r.PonerTexto(QStringLiteral("lblInformacionDeContacto"), DatosDeContactoEmpresa());
  // The picture is set only when a path is stored and its file is there; in any other case the
  // control itself is hidden.
  if (!e.Logo().isEmpty() && ExisteArchivo(e.Logo())) r.PonerImagen(QStringLiteral("imgLogo"), e.Logo());
  // Without a picture its ruled frame would print as an empty box.
  else if (Reportes::Control* logo = r.Buscar(QStringLiteral("imgLogo"))) logo->visible = false;
  r.PonerTexto(QStringLiteral("lblCliente"), QStringLiteral("Cliente: ") + txtCliente_->text());
  r.PonerTexto(QStringLiteral("lblRFC"), QStringLiteral("RFC: ") + txtRFC_->text());
  // The letter as it stands in the box, edits included; EnviarMail also uses this text as the body
  // of the mail.
  r.PonerTexto(QStringLiteral("lblMensaje"), txtMailCobranza_->toPlainText());
  // The totals are copied as text from the boxes, so CargarSaldosPendientes must have run before.
  r.PonerTexto(QStringLiteral("lblTotal"), QStringLiteral("Total Ventas: ") + txtTotal_->text());
  r.PonerTexto(QStringLiteral("lblPagado"), QStringLiteral("Total Pagado: ") + txtTotalCobrado_->text());
  r.PonerTexto(QStringLiteral("lblSaldo"), QStringLiteral("Saldo Pendiente: ") + txtTotalSaldo_->text());
}
