/*
 * Builds the credit-note dialog, fills it from the stored note and hands each button's work to the
 * printing, mailing, copying and cancellation functions. The constructor only creates widgets and
 * connections; the first show event loads the data, so the note's id has to be set before the
 * dialog is shown. CargarNotaDeCredito is the single routine that fills the boxes, and it runs
 * again after a cancellation, a QR restore or a change notice from another window. The actions
 * read idNota_ at the moment of the press, and those that need a PDF file get it through a
 * callback to PdfSilencioso. Because loading lets events run, closing goes through done, which can
 * put off the end of the dialog while a load is under way.
 */
#include "collections/gui/frmVerNotaDeCredito.h"

#include "issuing/QR_Code.h"
#include "collections/CancelacionDeNotaDeCredito.h"
#include "collections/EnvioDeNotaDeCredito.h"
#include "collections/ImpresionNotaDeCredito.h"
#include "collections/gui/ImprimirNotaDeCredito.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/Empresa.h"
#include "masterdata/gui/Controles.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {


// Makes a multi-line box that can be selected and copied from but not edited, for the long
// original strings and seals. The parent widget owns it; the caller still has to place it in a
// layout.
QPlainTextEdit* Texto(QWidget* padre, const char* nombre) {
  auto* t = new QPlainTextEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setReadOnly(true);
  return t;
}

using ImpresionNotaDeCredito::ComoMoneda;

} // namespace

// Adds one caption and its read-only box to the grid and returns the box, which belongs to
// `padre`. The caption takes `columna` and the box starts at `columna` + 1, so callers place pairs
// at even columns: 0, 2, 4.
QLineEdit* frmVerNotaDeCredito::Caja(const char* nombre, const QString& etiqueta, QWidget* padre, QGridLayout* rejilla,
                                     int fila, int columna, int ancho) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  // The "tag" property starts empty; loading stores in it the row id behind the text of the
  // customer, company and invoice folio boxes.
  t->setProperty("tag", QString());
  SoloLectura(t);
  rejilla->addWidget(new QLabel(etiqueta, padre), fila, columna);
  // A long text (UUID, catalogue entry, name) takes the room of `ancho` caption-box pairs.
  rejilla->addWidget(t, fila, columna + 1, 1, ancho * 2 - 1);
  return t;
}

// Creates the widgets and connects them without reading any data, since the note's id is only set
// after construction. The members are declared without initial values, so each one must be
// assigned here before a handler or a load can touch it.
frmVerNotaDeCredito::frmVerNotaDeCredito(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("frmVerNotaDeCredito"));
  setWindowTitle(QStringLiteral("Notas de Créditos"));
  setModal(true);
  resize(Twips(14700), Twips(7185));

  auto* todo = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  picCancelado_ = new QLabel(this);
  picCancelado_->setObjectName(QStringLiteral("picCancelado"));
  // The word is a child of picCancelado_, so showing or hiding that label shows or hides both.
  Label1_ = new QLabel(QStringLiteral("CANCELADO"), picCancelado_);
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
  // A QLabel takes its size from its own text or picture and not from its children, so without
  // this minimum the layout could shrink it until the word inside is cut off.
  picCancelado_->setMinimumSize(Twips(2000), Twips(400));
  cmdImprimir_ = NuevoBoton(this, "cmdImprimir", QStringLiteral("Imprimir"));
  cmdHacerPDF_ = NuevoBoton(this, "cmdHacerPDF", QStringLiteral("Pdf"));
  cmdPathPDF_ = NuevoBoton(this, "cmdPathPDF", QStringLiteral("Pdf - Xml"));
  cmdCancelarComprobante_ = NuevoBoton(this, "cmdCancelarComprobante", QStringLiteral("cancelar"));
  cmdSalir_ = NuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
  arriba->addWidget(picCancelado_);
  arriba->addStretch(1);
  for (QPushButton* b : {cmdImprimir_, cmdHacerPDF_, cmdPathPDF_, cmdCancelarComprobante_, cmdSalir_}) arriba->addWidget(b);
  todo->addLayout(arriba);

  SSTab1_ = new QTabWidget(this);
  SSTab1_->setObjectName(QStringLiteral("SSTab1"));
  todo->addWidget(SSTab1_, 1);

  // Tab "Nota de Crédito".
  auto* tabNota = new QWidget(SSTab1_);
  auto* vn = new QVBoxLayout(tabNota);
  auto* receptor = new QGroupBox(QStringLiteral("Receptor (Cliente)"), tabNota);
  auto* gr = new QGridLayout(receptor);
  txtReceptor_Nombre_ = Caja("txtReceptor_Nombre", QStringLiteral("Nombre"), receptor, gr, 0, 0);
  txtReceptor_RFC_ = Caja("txtReceptor_RFC", QStringLiteral("RFC"), receptor, gr, 0, 2);
  // Column 1 holds the name box, which takes the spare width; the RFC box in column 3 keeps its
  // natural size.
  gr->setColumnStretch(1, 1);
  vn->addWidget(receptor);

  auto* nota = new QGroupBox(QStringLiteral("Nota de Crédito"), tabNota);
  auto* gn = new QGridLayout(nota);
  txtNC_Serie_ = Caja("txtNC_Serie", QStringLiteral("Serie"), nota, gn, 0, 0);
  txtNC_Folio_ = Caja("txtNC_Folio", QStringLiteral("Folio"), nota, gn, 0, 2);
  txtNC_Fecha_ = Caja("txtNC_Fecha", QStringLiteral("Fecha"), nota, gn, 0, 4);
  // A width of 2 makes the box span 2 * 2 - 1 = 3 columns: the caption is in column 0, the box in
  // columns 1 to 3, and the next caption can start at column 4. A pair placed at column 2 of the
  // same row would overlap it.
  txtNC_UUID_ = Caja("txtNC_UUID", QStringLiteral("UUID"), nota, gn, 1, 0, 2);
  txtNC_Status_ = Caja("txtNC_Status", QStringLiteral("Status"), nota, gn, 1, 4);
  txtNC_LugarExpedicion_ = Caja("txtNC_LugarExpedicion", QStringLiteral("Lugar de Expedición"), nota, gn, 2, 0);
  txtNC_ComprobanteTipo_ = Caja("txtNC_ComprobanteTipo", QStringLiteral("Comprobante Tipo"), nota, gn, 2, 2);
  txtNC_Moneda_ = Caja("txtNC_Moneda", QStringLiteral("Moneda"), nota, gn, 2, 4);
  txtNC_MetodoDePago_ = Caja("txtNC_MetodoDePago", QStringLiteral("Método de pago"), nota, gn, 3, 0, 2);
  txtNC_Monto_ = Caja("txtNC_Monto", QStringLiteral("Monto"), nota, gn, 3, 4);
  txtNC_FormaPago_ = Caja("txtNC_FormaPago", QStringLiteral("Forma de Pago"), nota, gn, 4, 0, 2);
  txtNC_FechaHoraExpedicion_ =
      Caja("txtNC_FechaHoraExpedicion", QStringLiteral("Fecha y Hora de Expedición"), nota, gn, 4, 4);
  txtNC_TipoRelacion_ = Caja("txtNC_TipoRelacion", QStringLiteral("Tipo de Relación"), nota, gn, 5, 0, 2);
  txtNC_NumCertSAT_ = Caja("txtNC_NumCertSAT", QStringLiteral("Nº de Certificado SAT"), nota, gn, 5, 4);
  txtId_Empresa_ = Caja("txtId_Empresa", QStringLiteral("Empresa"), nota, gn, 6, 0, 2);
  txtNC_NumSerieCSD_Emisor_ =
      Caja("txtNC_NumSerieCSD_Emisor", QStringLiteral("No. de serie del CSD Emisor"), nota, gn, 6, 4);
  // Columns 1, 3 and 5 hold the boxes, so they share the spare width and the caption columns stay
  // narrow.
  for (int c : {1, 3, 5}) gn->setColumnStretch(c, 1);
  vn->addWidget(nota);

  auto* factura = new QGroupBox(QStringLiteral("Factura Original"), tabNota);
  auto* gf = new QGridLayout(factura);
  txtFactura_Serie_ = Caja("txtFactura_Serie", QStringLiteral("Serie"), factura, gf, 0, 0);
  txtFactura_Folio_ = Caja("txtFactura_Folio", QStringLiteral("Folio"), factura, gf, 0, 2);
  txtFactura_Fecha_ = Caja("txtFactura_Fecha", QStringLiteral("Fecha"), factura, gf, 0, 4);
  txtFactura_UUID_ = Caja("txtFactura_UUID", QStringLiteral("UUID"), factura, gf, 1, 0, 2);
  txtFactura_SubTotal_ = Caja("txtFactura_SubTotal", QStringLiteral("Sub Total"), factura, gf, 1, 4);
  txtFactura_FormaDePago_ = Caja("txtFactura_FormaDePago", QStringLiteral("Forma de pago"), factura, gf, 2, 0, 2);
  txtFactura_Descuento_ = Caja("txtFactura_Descuento", QStringLiteral("Descuento"), factura, gf, 2, 4);
  txtFactura_MetodoPago_ = Caja("txtFactura_MetodoPago", QStringLiteral("Método de Pago"), factura, gf, 3, 0, 2);
  txtFactura_SubTotalFinal_ = Caja("txtFactura_SubTotalFinal", QStringLiteral("Sub Total Final"), factura, gf, 3, 4);
  txtFactura_UsoDelCFDI_ = Caja("txtFactura_UsoDelCFDI", QStringLiteral("Uso del CFDI"), factura, gf, 4, 0, 2);
  txtFactura_IVA_ = Caja("txtFactura_IVA", QStringLiteral("IVA"), factura, gf, 4, 4);
  txtFactura_Total_ = Caja("txtFactura_Total", QStringLiteral("Total"), factura, gf, 5, 4);
  for (int c : {1, 3, 5}) gf->setColumnStretch(c, 1);
  vn->addWidget(factura);
  SSTab1_->addTab(tabNota, QStringLiteral("Nota de Crédito"));

  // Tab "CFDI".
  auto* tabCfdi = new QWidget(SSTab1_);
  auto* gc = new QGridLayout(tabCfdi);
  picQrCodeCFDI_ = new QLabel(tabCfdi);
  picQrCodeCFDI_->setObjectName(QStringLiteral("picQrCodeCFDI"));
  picQrCodeCFDI_->setFixedSize(Twips(1842), Twips(1842));
  // The picture is stretched to the fixed square whatever its own size in pixels, so the layout
  // does not move when a code is loaded or cleared.
  picQrCodeCFDI_->setScaledContents(true);
  cmdRestaurarQRCode_ = NuevoBoton(tabCfdi, "cmdRestaurarQRCode", QStringLiteral("Restaurar QR Code"));
  cmbCadenaValidacion_ = NuevoBoton(tabCfdi, "cmbCadenaValidacion", QStringLiteral("Ver Cadena QR Code"));
  cmdConsultarEnSAT_ = NuevoBoton(tabCfdi, "cmdConsultarEnSAT", QStringLiteral("Consultar en SAT"));
  cmdStatusSat_ = NuevoBoton(tabCfdi, "cmdStatusSat", QStringLiteral("Status en SAT"));
  auto* botonesQR = new QVBoxLayout;
  botonesQR->addWidget(picQrCodeCFDI_);
  for (QPushButton* b : {cmdRestaurarQRCode_, cmbCadenaValidacion_, cmdConsultarEnSAT_, cmdStatusSat_})
    botonesQR->addWidget(b);
  botonesQR->addStretch(1);
  // The QR column spans the three rows that the mail group, the copy group and the strings occupy
  // in column 1. A further row on the right needs a larger span here.
  gc->addLayout(botonesQR, 0, 0, 3, 1);

  auto* mail = new QGroupBox(QStringLiteral("Enviar por Mail"), tabCfdi);
  auto* gm = new QGridLayout(mail);
  // The mail boxes are made directly and not with Caja, because Caja makes its boxes read-only and
  // these are typed in.
  txtMailTo_ = new QLineEdit(mail);
  txtMailTo_->setObjectName(QStringLiteral("txtMailTo"));
  txtMailAsunto_ = new QLineEdit(mail);
  txtMailAsunto_->setObjectName(QStringLiteral("txtMailAsunto"));
  cmdEnviarMail_ = NuevoBoton(mail, "cmdEnviarMail", QStringLiteral("Enviar por mail"));
  gm->addWidget(new QLabel(QStringLiteral("Mail"), mail), 0, 0);
  gm->addWidget(txtMailTo_, 0, 1);
  gm->addWidget(new QLabel(QStringLiteral("Asunto"), mail), 1, 0);
  gm->addWidget(txtMailAsunto_, 1, 1);
  gm->addWidget(cmdEnviarMail_, 0, 2, 2, 1);
  gc->addWidget(mail, 0, 1);

  auto* copia = new QGroupBox(QStringLiteral("Copiar Archivos"), tabCfdi);
  auto* gk = new QGridLayout(copia);
  // Editable as well: the folder can be typed or chosen with the "..." button, and the copy uses
  // whatever text the box holds.
  txtPathDestinoXML_ = new QLineEdit(copia);
  txtPathDestinoXML_->setObjectName(QStringLiteral("txtPathDestinoXML"));
  cmdSelCarpeta_ = NuevoBoton(copia, "cmdSelCarpeta", QStringLiteral("..."));
  cmdHacerCopia_ = NuevoBoton(copia, "cmdHacerCopia", QStringLiteral("Hacer Copia"));
  gk->addWidget(new QLabel(QStringLiteral("Copiar a"), copia), 0, 0);
  gk->addWidget(txtPathDestinoXML_, 0, 1);
  gk->addWidget(cmdSelCarpeta_, 0, 2);
  gk->addWidget(cmdHacerCopia_, 0, 3);
  gc->addWidget(copia, 1, 1);

  // Captions go in rows 0 and 2, each with its text box in the row below: original strings on top,
  // seals underneath, issuer on the left and PAC on the right.
  auto* cadenas = new QGridLayout;
  txtCadenaOriginalEmisor_ = Texto(tabCfdi, "txtCadenaOriginalEmisor");
  txtCadenaOriginalPac_ = Texto(tabCfdi, "txtCadenaOriginalPac");
  txtSelloPac_ = Texto(tabCfdi, "txtSelloPac");
  txtSelloEmisor_ = Texto(tabCfdi, "txtSelloEmisor");
  cadenas->addWidget(new QLabel(QStringLiteral("Cadena Original del Emisor"), tabCfdi), 0, 0);
  cadenas->addWidget(txtCadenaOriginalEmisor_, 1, 0);
  cadenas->addWidget(new QLabel(QStringLiteral("Cadena Original del PAC"), tabCfdi), 0, 1);
  cadenas->addWidget(txtCadenaOriginalPac_, 1, 1);
  cadenas->addWidget(new QLabel(QStringLiteral("Sello del Emisor"), tabCfdi), 2, 0);
  cadenas->addWidget(txtSelloEmisor_, 3, 0);
  cadenas->addWidget(new QLabel(QStringLiteral("Sello del PAC"), tabCfdi), 2, 1);
  cadenas->addWidget(txtSelloPac_, 3, 1);
  gc->addLayout(cadenas, 2, 1);
  gc->setColumnStretch(1, 1);
  SSTab1_->addTab(tabCfdi, QStringLiteral("CFDI"));

  // The handlers capture the dialog and not the note's id, so they work with the id set after
  // construction.
  connect(cmdImprimir_, &QPushButton::clicked, this, [this] { Imprimir(); });
  connect(cmdHacerPDF_, &QPushButton::clicked, this, [this] { HacerPdf(); });
  connect(cmdPathPDF_, &QPushButton::clicked, this, [] {
    // The folder is checked before it is opened, so that a missing one gives a message about the
    // configuration.
    if (!ExisteArchivo(CarpetaComprobantes)) {
      MsgInformacion(QStringLiteral("No existe la carpeta ") + CarpetaComprobantes +
                         QStringLiteral("\nDebe configurar la carpeta de almacenamiento de comprobantes PDFs para la "
                                        "empresa."),
                     QStringLiteral("Error de Configuración"));
      return;
    }
    AbrirCarpetaOAvisar(CarpetaComprobantes);
  });
  connect(cmdCancelarComprobante_, &QPushButton::clicked, this, [this] { Cancelar(); });
  // QDialog::reject ends in the virtual done, so this button is also held back while a load is
  // running.
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdRestaurarQRCode_, &QPushButton::clicked, this, [this] { RestaurarQR(); });
  connect(cmbCadenaValidacion_, &QPushButton::clicked, this, [this] { VerCadenaValidacionNota(idNota_); });
  connect(cmdConsultarEnSAT_, &QPushButton::clicked, this, [this] { ConsultarEnSATNota(idNota_); });
  connect(cmdStatusSat_, &QPushButton::clicked, this, [this] { StatusSatNota(idNota_); });
  connect(cmdEnviarMail_, &QPushButton::clicked, this, [this] { EnviarMail(); });
  connect(cmdSelCarpeta_, &QPushButton::clicked, this, [this] { SeleccionarCarpeta(); });
  connect(cmdHacerCopia_, &QPushButton::clicked, this, [this] { HacerCopia(); });
  // Cancelled in another window: the note as it stands now, with the mail and folder typed kept.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios& cambios) {
    // Before the first show there is nothing on screen to refresh, and the first load will read
    // the current data anyway.
    if (!cargada_) return;
    for (const auto& [tabla, id] : cambios)
      if (tabla == QLatin1String("Notas_de_Creditos") && (id == idNota_ || id == 0)) {
        // The texts are taken before the reload because it rewrites the subject, and also the
        // address when the customer has one.
        const QString para = txtMailTo_->text(), asunto = txtMailAsunto_->text(), carpeta = txtPathDestinoXML_->text();
        CargarNotaDeCredito();
        txtMailTo_->setText(para);
        txtMailAsunto_->setText(asunto);
        txtPathDestinoXML_->setText(carpeta);
        // One reload covers the whole batch, even when several of its entries match.
        return;
      }
  });
}

// A dialog can receive more than one show event, so the skin, the centring and the load run on the
// first one only. Changing the id afterwards does not refresh the boxes by itself;
// CargarNotaDeCredito has to be called.
void frmVerNotaDeCredito::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (cargada_) return;
  // Set before loading and not after it: the load lets events run, and a second show event
  // arriving meanwhile would otherwise start another load inside the first.
  cargada_ = true;
  AplicarSkin(this);
  CentrarFormulario(this);
  SSTab1_->setCurrentIndex(0);
  CargarNotaDeCredito();
}

// Accept, reject and the window's close button all reach QDialog::done, so this one override
// covers every normal way of closing. When AplazarFin returns true the dialog is not ended here;
// otherwise it ends at once with the given result.
void frmVerNotaDeCredito::done(int resultado) {
  if (!TrabajoDeVentana::AplazarFin(this, resultado)) QDialog::done(resultado);
}

// Reads the note with its invoice and customer in one call and copies them to the boxes. The
// `trabajo` object marks the dialog as busy for as long as it lives, so it must stay the first
// local of the function and cover all the reads.
void frmVerNotaDeCredito::CargarNotaDeCredito() {
  // The reads let events run, the first time before the modal loop has started: a close asked
  // meanwhile waits until they are over.
  TrabajoDeVentana trabajo(this);
  ImpresionNotaDeCredito::NotaImpresa n;
  // When the note cannot be loaded the boxes keep what they showed before; nothing is half filled.
  if (!ImpresionNotaDeCredito::Cargar(idNota_, n)) return;
  const Notas_de_Creditos& nota = n.nota;
  const Ventas& f = n.factura;
  Empresa e;
  // The company is always the row with id 1, not one taken from the note.
  e.Cargar(1);
  txtNC_Serie_->setText(nota.Serie());
  txtNC_Folio_->setText(ImpresionNotaDeCredito::Folio8(nota.Folio()));
  txtNC_UUID_->setText(nota.UUID());
  txtNC_Monto_->setText(ComoMoneda(nota.Total()));
  txtNC_Moneda_->setText(n.moneda);
  // The payment method here and the voucher type below are fixed texts, not values read from the
  // note.
  txtNC_MetodoDePago_->setText(QStringLiteral("PUE - Pago en una sola exhibición"));
  txtNC_TipoRelacion_->setText(n.tipoRelacion);
  txtNC_LugarExpedicion_->setText(n.lugarDeExpedicion);
  txtNC_Fecha_->setText(Regional::FormatoFecha(nota.Fecha().date()));
  txtNC_ComprobanteTipo_->setText(QStringLiteral("E - EGRESO"));
  txtNC_Status_->setText(nota.Status().toUpper().trimmed());
  txtNC_NumSerieCSD_Emisor_->setText(n.certificadoEmisor);
  txtNC_NumCertSAT_->setText(nota.NumCertificadoSAT());
  txtNC_FechaHoraExpedicion_->setText(nota.Fecha_Timbrado());
  txtNC_FormaPago_->setText(n.formaDePago);
  txtId_Empresa_->setProperty("tag", QString::number(e.Id()));
  txtId_Empresa_->setText(e.Nombre().toUpper());
  txtCadenaOriginalEmisor_->setPlainText(nota.Cadena_Emisor());
  txtSelloEmisor_->setPlainText(nota.Sello_Emisor());
  txtCadenaOriginalPac_->setPlainText(nota.Cadena_Pac());
  txtSelloPac_->setPlainText(nota.Sello_Pac());
  // A stamped note shows the receiver it was stamped with, whatever the customer's row says now.
  const std::optional<ComprobanteSellado> sellado =
      nota.UUID().trimmed().isEmpty() ? std::nullopt : ComprobanteSelladoGuardado(QStringLiteral("Notas_de_Creditos"), nota.Id());
  // The name and RFC come from the stamped document when there is one, while the tag keeps the id
  // of the customer's row in both cases.
  txtReceptor_Nombre_->setText(sellado ? sellado->nombreReceptor : n.cliente.Cliente());
  txtReceptor_Nombre_->setProperty("tag", QString::number(n.cliente.Id()));
  txtReceptor_RFC_->setText(sellado ? sellado->rfcReceptor : n.cliente.RFC());
  // A customer without an address leaves the box as it is, so an address typed by hand is not
  // wiped.
  if (!n.cliente.Email().trimmed().isEmpty()) txtMailTo_->setText(n.cliente.Email());
  // Put together from boxes filled above, so it must come after the series, folio and company are
  // set. With "A", "12" and "EMPRESA" in them the subject is "Nota de Crédito A 12 - EMPRESA".
  txtMailAsunto_->setText(QStringLiteral("Nota de Crédito ") + txtNC_Serie_->text() + u' ' + txtNC_Folio_->text() +
                          QStringLiteral(" - ") + txtId_Empresa_->text());
  txtFactura_Serie_->setText(f.Serie());
  txtFactura_Folio_->setText(QString::number(f.Folio()));
  txtFactura_Folio_->setProperty("tag", QString::number(f.Id()));
  txtFactura_Fecha_->setText(Regional::FormatoFecha(f.Fecha().date()));
  txtFactura_UUID_->setText(f.UUID());
  txtFactura_FormaDePago_->setText(f.FormaDePago());
  txtFactura_MetodoPago_->setText(f.PagoEn());
  txtFactura_UsoDelCFDI_->setText(f.Uso_Del_CFDI());
  txtFactura_SubTotal_->setText(ComoMoneda(f.subtotal1()));
  txtFactura_Descuento_->setText(ComoMoneda(f.Descuento()));
  txtFactura_SubTotalFinal_->setText(ComoMoneda(f.SubTotalFinal()));
  txtFactura_IVA_->setText(ComoMoneda(f.IVA()));
  txtFactura_Total_->setText(ComoMoneda(f.Total()));
  // The picture passes through its file, which goes at once.
  const QString qr = nota.RecuperarArchivoQrCode();
  // An empty path gives an empty pixmap, which clears the code of an earlier load. QPixmap reads
  // the file into memory on construction, which is why the file can be removed on the next line.
  picQrCodeCFDI_->setPixmap(qr.isEmpty() ? QPixmap() : QPixmap(qr));
  if (!qr.isEmpty()) QFile::remove(qr);
  picCancelado_->setVisible(nota.Status() == QStringLiteral("CANCELADO"));
  // Cancelling is offered for the status ACTIVO alone; any other text, an empty one included,
  // disables the button. The reload after a cancellation brings it up to date.
  cmdCancelarComprobante_->setEnabled(nota.Status().trimmed() == QStringLiteral("ACTIVO"));
}

// Index 1 is the CFDI tab because it is added second. Inserting a tab before it would change what
// this call and the setCurrentIndex(0) of showEvent open. The report functions receive it as a
// callback.
void frmVerNotaDeCredito::MostrarPestanaCFDI() { SSTab1_->setCurrentIndex(1); }

// Produces the PDF without the interactive part and returns the path of the file. It differs from
// HacerPdf only in the third argument, and from Imprimir in the second and third. It takes the id
// as a parameter because the cancel, mail and copy functions pass it to their callback.
QString frmVerNotaDeCredito::PdfSilencioso(qint32 id) {
  return ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(id, true, true, this, [this] { MostrarPestanaCFDI(); })
      .ruta;
}

void frmVerNotaDeCredito::Imprimir() {
  ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(idNota_, false, false, this, [this] { MostrarPestanaCFDI(); });
}

void frmVerNotaDeCredito::HacerPdf() {
  ImpresionNotaDeCredito::GenerarReporteNotaDeCredito(idNota_, true, false, this, [this] { MostrarPestanaCFDI(); });
}

// The callback drops the path, since the cancellation only needs the PDF to be made. The outcome
// is not examined: the note is read again in either case, so the status, the banner and the button
// follow what is stored. Override cursors form a stack, so the call that sets one needs its
// matching restore.
void frmVerNotaDeCredito::Cancelar() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CancelarNotaDeCredito(idNota_, [this](qint32 id) { PdfSilencioso(id); });
  QApplication::restoreOverrideCursor();
  CargarNotaDeCredito();
}

void frmVerNotaDeCredito::EnviarMail() {
  // Disabled until the sending returns, so that a second press handled meanwhile cannot send the
  // same note twice.
  cmdEnviarMail_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto r = EnvioDeNotaDeCredito::EnviarNotaPorCorreo(idNota_, txtMailTo_->text(), txtMailAsunto_->text(),
                                                           [this](qint32 id) { return PdfSilencioso(id); });
  QApplication::restoreOverrideCursor();
  cmdEnviarMail_->setEnabled(true);
  // Without a recipient the cursor goes to the address box, ready for typing. This comes after the
  // button is enabled again, so the user can retry at once.
  if (r == EnvioDeNotaDeCredito::Envio::SinDestinatario) txtMailTo_->setFocus();
}

void frmVerNotaDeCredito::SeleccionarCarpeta() {
  // The leading :: is required: inside the class the member of the same name hides the free
  // function, and the call would not compile without it.
  txtPathDestinoXML_->setText(
      ::SeleccionarCarpeta(QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI")));
}

// The folder box is emptied only when the copy reports success; otherwise the path stays there for
// another try.
void frmVerNotaDeCredito::HacerCopia() {
  if (EnvioDeNotaDeCredito::CopiarNota(idNota_, txtPathDestinoXML_->text(),
                                       [this](qint32 id) { return PdfSilencioso(id); }))
    txtPathDestinoXML_->clear();
}

// Shows the restored picture first and then reloads the whole note, which sets the picture again
// from the stored data, so the stored code is what remains on screen. The button stays disabled
// until the reload is over, because a press handled during its reads would start a second restore.
void frmVerNotaDeCredito::RestaurarQR() {
  cmdRestaurarQRCode_->setEnabled(false);
  const QString ruta = RestaurarQRNota(idNota_);
  if (!ruta.isEmpty()) picQrCodeCFDI_->setPixmap(QPixmap(ruta));
  CargarNotaDeCredito();
  cmdRestaurarQRCode_->setEnabled(true);
}
