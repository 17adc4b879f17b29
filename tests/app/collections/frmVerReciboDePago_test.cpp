// The receipt viewer on stamped receipts: its fields, the concept, the printed receipt (PDF read
// back with pdftotext, its QR decoded with zbarimg), copies, and the substitute of a receipt
// whose substitution was cut short, through the cancellation window.
#include "collections/gui/frmVerReciboDePago.h"

#include "../support/Ventanas.h"
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "support/Pantalla.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/EmisionDeRecibo.h"
#include "collections/ImpresionRecibo.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "core/Ajustes.h"
#include "core/CambiosDeDocumentos.h"
#include "core/gui/Grilla.h"
#include "support/ServidorSmtpPrueba.h"

#include <QTest>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QSettings>

namespace {

using quenta::prueba::Ejecutar;

std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

// Runs `accion` on the modal window named `nombre` as soon as it is the active one (another modal
// window shown first, such as the one that opens it, is left alone); closes it if left open.
void AlMostrarVentana(const QString& nombre, std::function<void(QDialog&)> accion, int intentos = 2000) {
  QTimer::singleShot(intentos == 2000 ? 0 : 5, [nombre, accion, intentos] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || d->objectName() != nombre) {
      if (intentos > 0) AlMostrarVentana(nombre, accion, intentos - 1);
      else ADD_FAILURE() << "no window " << nombre.toStdString() << " was shown";
      return;
    }
    accion(*d);
    if (d->isVisible()) d->reject();
  });
}

// Picks "03" in the payment-form search that the window's "..." button opens.
void ElegirTransferencia(QWidget& ventana) {
  AlMostrarVentana(QStringLiteral("FrmBusqueda"), [](QDialog& b) {
    auto* g = Control<Grilla>(b, QStringLiteral("VSBuscar"));
    for (int r = 1; r < g->Filas(); ++r)
      if (g->Texto(r, 2) == QStringLiteral("03")) g->setFilaActual(r);
    Pulsar(b, 0);
  });
  Control<QPushButton>(ventana, QStringLiteral("cmdSelFormaDePago"))->click();
}

class frmVerReciboDePagoTest : public PruebaRecibos {
protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    AsegurarAplicacion();
  }
  void TearDown() override {
    delete v.data();
    PruebaRecibos::TearDown();
  }
  qint32 Emitir(qint32 factura, const char* importe) {
    PagoDeRecibo p;
    p.idFactura = factura;
    p.fecha = QDate(2026, 12, 9);
    p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
    p.importe = *Moneda::DesdeTexto(QString::fromLatin1(importe));
    p.concepto = QStringLiteral("Abono");
    qint32 id = 0;
    EXPECT_EQ(EmitirRecibo(p, &id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
    return id;
  }
  void Abrir(qint32 id) {
    delete v.data();
    v = new frmVerReciboDePago;
    v->setId_Recibo(id);
    v->show();
    QApplication::processEvents();
  }
  QString Txt(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n))->text(); }
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v, QString::fromLatin1(n)); }

  // The PDF's text (pdftotext, layout kept) and its first page as PNG; the QR decoded.
  std::string TextoPdf(const QString& pdf) {
    std::string texto;
    EXPECT_EQ(Ejecutar("pdftotext -layout '" + Local(pdf) + "' - 2>&1", &texto), 0);
    // Runs of blanks as one: what is looked for is the words, not the columns.
    return QString::fromStdString(texto).simplified().toStdString();
  }
  std::string QR(const QString& pdf) {
    const std::string png = Local(Datos()) + "/pagina";
    EXPECT_EQ(Ejecutar("pdftoppm -png -r 150 -f 1 -l 1 '" + Local(pdf) + "' '" + png + "' 2>&1"), 0);
    std::string qr;
    Ejecutar("zbarimg --raw -q " + png + "-1.png 2>/dev/null", &qr);
    while (!qr.empty() && (qr.back() == '\n' || qr.back() == '\r')) qr.pop_back();
    return qr;
  }

  QPointer<frmVerReciboDePago> v;
};

TEST_F(frmVerReciboDePagoTest, CamposConceptoYReciboImpresoEnPesosYDolares) {
  const qint32 pesos = Factura(801, 11600000);
  const qint32 id = Emitir(pesos, "400");
  Abrir(id);
  EXPECT_EQ(Txt("txtRecibo_Serie") + u'|' + Txt("txtRecibo_Folio") + u'|' + Txt("txtParcialidadNumero") + u'|' +
                Txt("txtRecibo_Monto") + u'|' + Txt("txtRecibo_FechaPago") + u'|' + Txt("txtRecibo_ComprobanteTipo"),
            QStringLiteral("P|%1|1|$400.00|09/12/2026|P").arg(F + 1));
  EXPECT_EQ(Txt("txtFactura_SaldoAnterior") + u'|' + Txt("txtFactura_ImportePagado") + u'|' + Txt("txtFactura_SaldoInsoluto"),
            QStringLiteral("$1,160.00|$400.00|$760.00"));
  EXPECT_EQ(Txt("txtRecibo_LugarExpedicion"), QStringLiteral("26015"));
  EXPECT_EQ(Txt("txtMailTo") + u'|' + Txt("txtMailAsunto"), QStringLiteral("uno@example.com|Recibo de Pago"));
  EXPECT_FALSE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisible());
  EXPECT_TRUE(Btn("cmdCancelarComprobante")->isEnabled());

  // The concept is the only column written.
  const QString antes = ConsultaDirecta(RutaBD, QStringLiteral("SELECT quote(UUID) || quote(CadenaPac) || quote(ImpPagado) "
                                                               "|| quote(status) || quote(Archivo_txt) FROM Recibos"));
  Control<QPlainTextEdit>(*v, QStringLiteral("txtReciboConcepto"))->setPlainText(QStringLiteral("Pago de diciembre, 'primer' abono"));
  Btn("cmdActualizarConcepto")->click();
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("Conceptos actualizados."));
  EXPECT_EQ(Recibo(id, "Concepto"), QStringLiteral("Pago de diciembre, ´primer´ abono"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT quote(UUID) || quote(CadenaPac) || quote(ImpPagado) || "
                                                   "quote(status) || quote(Archivo_txt) FROM Recibos")),
            antes);

  // The preview: a modal print preview of the receipt's one page.
  bool vista = false;
  AlMostrarModal([&vista](QDialog& d) { vista = d.inherits("QPrintPreviewDialog"); });
  Btn("cmdImprimir")->click();
  EXPECT_TRUE(vista);

  // The PDF: what the receipt says, read back; its QR gives the verification text.
  Btn("cmdHacerPDF")->click();
  const QString pdf = CarpetaComprobantes + QStringLiteral("/RECIBO_DE_PAGO_P%1.pdf").arg(F + 1, 8, 10, QChar(u'0'));
  EXPECT_EQ(dialogos->Mostrados().back().texto, pdf + QStringLiteral(" generado"));
  const std::string texto = TextoPdf(pdf);
  if (const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    QFile::copy(pdf, carpeta + QStringLiteral("/RECIBO_DE_PAGO.pdf"));
  for (const std::string& t : {Recibo(id, "UUID").toStdString(), std::string("7C1F0E2A-9B3D-4E5F-8A6B-000000000801"),
                               std::string("$400.00"), std::string("$1,160.00"), std::string("$760.00"),
                               std::string("CUATROCIENTOS PESOS 00/100. M.N."), std::string("PARCIALIDAD Nº 1"),
                               std::string("Pago de diciembre"), std::string("MXN"), std::string("ESCUELA KEMPER URGATE"),
                               std::string("COMPLEMENTO PAGO"), std::string("COMPLEMENTO DE PAGO"),
                               std::string("TIPO DE COMPROBANTE P - PAGO"), std::string("COMPROBANTE ORIGINAL"),
                               std::string("SALDO ANTERIOR"), std::string("IMPORTE PAGADO"), std::string("SALDO INSOLUTO"),
                               std::string("RÉGIMEN FISCAL"), std::string("IMPORTE ABONADO"),
                               // The payment's own form, not only the invoice's.
                               std::string("FORMA DE PAGO 03 - Transferencia electrónica de fondos"),
                               std::string("Sello Digital del CFDI"), std::string("Sello del SAT"),
                               std::string("Cadena Original del complemento de certificación digital del SAT:"),
                               std::string("Este documento es una representación impresa de un CFDI")})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // The seals close the report: after the receipt's concept.
  EXPECT_LT(texto.find("Pago de diciembre"), texto.find("Sello Digital del CFDI")) << texto;
  const std::string qr = QR(pdf);
  EXPECT_EQ(qr, ImpresionRecibo::TextoQRRecibo(id).toStdString());
  const QString sello = Recibo(id, "SellorEmisor");
  EXPECT_EQ(QString::fromStdString(qr), QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=") +
                                            Recibo(id, "UUID") +
                                            QStringLiteral("&re=EKU9003173C9&rr=XAXX010101000&tt=0.00&fe=") + sello.right(8));

  // A dollar receipt says so, in figures and in words.
  const qint32 dolares = Factura(802, 11600000, "PPD - Pago en parcialidades o diferido", "DOLAR", 185000);
  const qint32 idUsd = Emitir(dolares, "250.5");
  Abrir(idUsd);
  Btn("cmdHacerPDF")->click();
  const QString pdfUsd = CarpetaComprobantes + QStringLiteral("/RECIBO_DE_PAGO_P%1.pdf").arg(F + 2, 8, 10, QChar(u'0'));
  const std::string textoUsd = TextoPdf(pdfUsd);
  for (const char* t : {"DOSCIENTOS CINCUENTA DOLARES 50/100. U$D", "USD - Tipo de cambio 18.5", "$250.50"})
    EXPECT_NE(textoUsd.find(t), std::string::npos) << t << "\n" << textoUsd;
  EXPECT_EQ(QR(pdfUsd), ImpresionRecibo::TextoQRRecibo(idUsd).toStdString());

  // The copy: nothing without a folder; with one, the stored XML (without its stored end) and the PDF.
  Btn("cmdHacerCopia")->click();
  dialogos->Limpiar();
  const QString destino = Datos() + QStringLiteral("/copia");
  ASSERT_TRUE(QDir().mkpath(destino));
  Control<QLineEdit>(*v, QStringLiteral("txtPathDestinoXML"))->setText(destino);
  Btn("cmdHacerCopia")->click();
  EXPECT_EQ(dialogos->Textos(), QStringList({"Archivos copiados."}));
  const QString base = destino + QStringLiteral("/RECIBO_DE_PAGO_P%1").arg(F + 2, 8, 10, QChar(u'0'));
  EXPECT_EQ(BytesDe(base + QStringLiteral(".xml")), BytesDe(Xml(F + 2)).trimmed());
  EXPECT_TRUE(BytesDe(base + QStringLiteral(".pdf")).startsWith("%PDF"));
  EXPECT_TRUE(QFile::exists(pdfUsd)) << "the documents folder keeps its PDF";
  // A copy into the documents folder itself never deletes the only copy.
  Control<QLineEdit>(*v, QStringLiteral("txtPathDestinoXML"))->setText(CarpetaComprobantes);
  Btn("cmdHacerCopia")->click();
  EXPECT_TRUE(BytesDe(pdfUsd).startsWith("%PDF"));
}

// On a 1024x768 screen the viewer and the cancellation window fit, and the boxes of long texts
// (UUIDs, payment forms and methods, the CFDI use, a long customer name and address) show them whole.
TEST_F(frmVerReciboDePagoTest, VisorYCancelacionCabenYMuestranLosTextosLargosEnteros) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'COMERCIALIZADORA DE ARTÍCULOS ESCOLARES DEL NORTE SA DE CV', "
                                    "Calle = 'AV. INSURGENTES SUR', NumExterior = '1602', NumInterior = '4B', "
                                    "Colonia = 'CRÉDITO CONSTRUCTOR', Municipio = 'BENITO JUÁREZ', "
                                    "Estado = 'CIUDAD DE MÉXICO', Pais = 'MÉXICO', CP = '03940'"));
  const qint32 id = Emitir(Factura(821, 11600000), "400");
  Abrir(id);
  ComprobarQueCabe(*v);
  auto* pestanas = Control<QTabWidget>(*v, QStringLiteral("SSTab1"));
  const std::vector<std::pair<int, std::vector<const char*>>> porPestana = {
      {0, {"txtRecibo_UUID", "txtRecibo_MetodoDePago", "txtReceptor_Nombre", "txtReceptor_DomicilioFiscal"}},
      {1, {"txtFactura_UUID", "txtFactura_FormaDePago", "txtFactura_MetodoPago", "txtUsoDelCFDI"}}};
  for (const auto& [pestana, cajas] : porPestana) {
    pestanas->setCurrentIndex(pestana);
    QApplication::processEvents();
    for (const char* c : cajas) ComprobarTextoEntero(Control<QLineEdit>(*v, QString::fromLatin1(c)));
    CapturarVentana(*v, QStringLiteral("frmVerReciboDePago_%1").arg(pestana));
  }

  frmCancelarReciboPago cancelar;
  cancelar.setId_Recibo(id);
  cancelar.show();
  QApplication::processEvents();
  ComprobarQueCabe(cancelar);
  for (const char* c : {"txtFactura_UUID", "txtReceptor_Nombre", "txtUsoDelCFDI", "txtFactura_FormaDePago",
                        "txtFactura_MetodoPago", "txtRecibo_UUID", "txtRecibo_MetodoDePago"})
    ComprobarTextoEntero(Control<QLineEdit>(cancelar, QString::fromLatin1(c)));
  CapturarVentana(cancelar, QStringLiteral("frmCancelarReciboPago"));
}

TEST_F(frmVerReciboDePagoTest, ElMailLlevaElXmlYElPdfDelRecibo) {
  const QString clave = QStringLiteral("Cl4ve de prueba!");
  ServidorSmtpPrueba smtp(clave);
  ASSERT_TRUE(smtp.Activo());
  Ajustes::Leer(QStringLiteral("Correo/Servidor"));
  {
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), smtp.puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), QStringLiteral("cobranza@emisor.mx"));
    ini.setValue(QStringLiteral("Correo/Clave"), clave);
    ini.setValue(QStringLiteral("Correo/CABundle"), smtp.Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 30);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 60);
  }
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET email = 'ventas@emisor.mx' WHERE Id = 1"));
  const qint32 id = Emitir(Factura(821, 11600000), "150");
  Abrir(id);
  auto* para = Control<QLineEdit>(*v, QStringLiteral("txtMailTo"));
  auto* asunto = Control<QLineEdit>(*v, QStringLiteral("txtMailAsunto"));

  // No address: said, the focus on the box, nothing sent.
  para->clear();
  dialogos->Limpiar();
  Btn("cmdEnviarMail")->click();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Debe ingresar una dirección de mail"));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("El cliente no tiene mail registrado"));
  EXPECT_EQ(v->focusWidget(), para);
  EXPECT_EQ(smtp.Recibidos(), 0);

  // To the address typed, with the subject typed: the stored XML and the receipt's PDF.
  para->setText(QStringLiteral("pagos@cliente.mx"));
  asunto->setText(QStringLiteral("Su recibo"));
  dialogos->Limpiar();
  Btn("cmdEnviarMail")->click();
  ASSERT_EQ(smtp.Recibidos(), 1) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("Mail enviado"));
  const QJsonObject sobre = smtp.Sobre(1);
  EXPECT_EQ(sobre[QStringLiteral("destinatarios")].toArray().at(0).toString(), QStringLiteral("pagos@cliente.mx"));
  EXPECT_EQ(sobre[QStringLiteral("encabezados")].toObject()[QStringLiteral("Subject")].toString(), QStringLiteral("Su recibo"));
  const QString folio = QStringLiteral("%1").arg(F + 1, 8, 10, QChar(u'0'));
  EXPECT_TRUE(QString::fromUtf8(smtp.Archivo(1, QStringLiteral("cuerpo.bin")))
                  .contains(QStringLiteral("Adjunto archivos PDF y XML correspondiente al recibo de pago ") + folio));
  EXPECT_EQ(smtp.Archivo(1, QStringLiteral("adjunto-1.bin")), BytesDe(Xml(F + 1)).trimmed());
  EXPECT_TRUE(smtp.Archivo(1, QStringLiteral("adjunto-2.bin")).startsWith("%PDF-"));
  const QJsonArray partes = sobre[QStringLiteral("partes")].toArray();
  QStringList nombres;
  for (const auto& p : partes) nombres << p.toObject()[QStringLiteral("nombre")].toString();
  EXPECT_TRUE(nombres.contains(QStringLiteral("RECIBO_DE_PAGO_P") + folio + QStringLiteral(".xml"))) << nombres.join(u',').toStdString();
  EXPECT_TRUE(nombres.contains(QStringLiteral("RECIBO_DE_PAGO_P") + folio + QStringLiteral(".pdf"))) << nombres.join(u',').toStdString();
}

TEST_F(frmVerReciboDePagoTest, LaVentanaDeCancelacionValidaAntesDeCancelar) {
  const qint32 id = Emitir(Factura(831, 11600000), "200");
  frmCancelarReciboPago w;
  w.setId_Recibo(id);
  w.show();
  QApplication::processEvents();
  auto* importe = Control<QLineEdit>(w, QStringLiteral("txtRebSusImporte"));
  auto* cmdSel = Control<QPushButton>(w, QStringLiteral("cmdSelFormaDePago"));
  auto* cmdCancelar = Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"));

  // The substitute carries the payment's date, and that is the date shown.
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtRebSusFecha"))->text(), QStringLiteral("09/12/2026"));
  // What the cancellation changes is in dark red; the rest is not.
  const std::pair<const char*, bool> colores[] = {{"txtFactura_Pagado", true}, {"txtFactura_Saldo", true},
                                                  {"txtStatusRecibo_a_Cancelar", true}, {"txtFactura_Total", false},
                                                  {"txtRecibo_Monto", false}};
  for (const auto& [caja, rojo] : colores)
    EXPECT_EQ(Control<QLineEdit>(w, QString::fromLatin1(caja))->palette().color(QPalette::Text) == QColor(0x800000), rojo)
        << caja;

  // The checks in their order, each leaving the focus where the fault is and the receipt as it was.
  struct Caso { const char* importe; bool conForma; const char* mensaje; QWidget* foco; };
  const Caso casos[] = {{"", false, "El monto ingresado no es un número válido.", importe},
                        {".", true, "El monto ingresado no es un número válido.", importe},
                        {"100", false, "Debe seleccionar la forma de pago", cmdSel}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.importe);
    importe->setText(QString::fromLatin1(c.importe));
    if (c.conForma) {
      ElegirTransferencia(w);
    } else {
      AlMostrarVentana(QStringLiteral("FrmBusqueda"), [](QDialog& b) { b.reject(); });
      cmdSel->click();
    }
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtRebSusFormaPago"))->text().isEmpty(), !c.conForma);
    dialogos->Limpiar();
    cmdCancelar->click();
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(c.mensaje)});
    EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Informacion);
    EXPECT_EQ(w.focusWidget(), c.foco);
    EXPECT_EQ(Recibo(id, "status"), QStringLiteral("ACTIVO"));
  }
  // Both given: the question, and No leaves everything as it was.
  importe->setText(QStringLiteral("100"));
  ElegirTransferencia(w);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtRebSusFormaPago"))->text(),
            QStringLiteral("03 - Transferencia electrónica de fondos"));
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::No);
  cmdCancelar->click();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("¿Confirma cancelar el comprobante actual?")});
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Pregunta);
  EXPECT_EQ(Recibo(id, "status"), QStringLiteral("ACTIVO"));
  EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 0);
  if (const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    w.grab().save(carpeta + QStringLiteral("/frmCancelarReciboPago.png"));
}

TEST_F(frmVerReciboDePagoTest, SustitutoPendienteSeEmiteDesdeElVisor) {
  const qint32 f = Factura(811, 11600000);
  const qint32 id = Emitir(f, "300");
  // Cancelled at the provider; the program ends before the substitute (nothing more is run).
  ASSERT_TRUE(CancelarReciboEnPAC(id));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));

  Abrir(id);
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisible());
  EXPECT_FALSE(Btn("cmdCancelarComprobante")->isEnabled());
  ASSERT_TRUE(Btn("cmdSustituir")->isEnabled());

  // The cancellation window, on a receipt already cancelled, only issues the substitute; after
  // it the viewer shows the substitute.
  QString visto;
  AlMostrarVentana(QStringLiteral("frmCancelarReciboPago"), [&](QDialog& d) {
    EXPECT_EQ(Control<QLineEdit>(d, QStringLiteral("txtFactura_SaldoAnterior"))->text(), QStringLiteral("$1,160.00"));
    Control<QLineEdit>(d, QStringLiteral("txtRebSusImporte"))->setText(QStringLiteral("1160.01"));
    EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("El importe ingresado no puede ser mayor al saldo insoluto."));
    EXPECT_EQ(Control<QLineEdit>(d, QStringLiteral("txtRebSusImporte"))->text(), QStringLiteral("0"));
    Control<QLineEdit>(d, QStringLiteral("txtRebSusImporte"))->setText(QStringLiteral("350"));
    EXPECT_EQ(Control<QLineEdit>(d, QStringLiteral("txtFactura_SaldoInsoluto"))->text(), QStringLiteral("$810.00"));
    ElegirTransferencia(d);
    AlMostrarVentana(QStringLiteral("frmVerReciboDePago"), [&visto](QDialog& nuevo) {
      visto = Control<QLineEdit>(nuevo, QStringLiteral("txtRecibo_Folio"))->text() + u'|' +
              Control<QLineEdit>(nuevo, QStringLiteral("txtRecibo_Monto"))->text() + u'|' +
              Control<QLineEdit>(nuevo, QStringLiteral("txtParcialidadNumero"))->text();
    });
    Control<QPushButton>(d, QStringLiteral("cmdCancelarComprobante"))->click();
  });
  Btn("cmdSustituir")->click();
  EXPECT_EQ(visto, QStringLiteral("%1|$350.00|1").arg(F + 1));
  EXPECT_TRUE(dialogos->Textos().contains(QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")));
  EXPECT_TRUE(TieneSustituto(id));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("3500000|8100000"));
  // The two receipts share series and folio: their PDFs carry the UUID too.
  Recibos a, b;
  ASSERT_TRUE(a.Cargar(id));
  ASSERT_TRUE(b.Cargar(ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos")).toInt()));
  EXPECT_EQ(ImpresionRecibo::NombreArchivo(a, QStringLiteral("/c"), QStringLiteral(".pdf")),
            QStringLiteral("/c/RECIBO_DE_PAGO_P%1_").arg(F + 1, 8, 10, QChar(u'0')) + a.UUID() + QStringLiteral(".pdf"));
  EXPECT_NE(ImpresionRecibo::NombreArchivo(a, QStringLiteral("/c"), QStringLiteral(".pdf")),
            ImpresionRecibo::NombreArchivo(b, QStringLiteral("/c"), QStringLiteral(".pdf")));
}

// The window on a receipt that is not the last shows the figures its substitute will carry: the
// previous balance of the same instalment, and its limit the invoice's balance without the
// receipt. Invoice of 168.81 in three: 50.05 (168.81 -> 118.76), 33.33 (118.76 -> 85.43), 85.43.
// The middle one is cancelled and substituted from the window with the same amount: the stored
// substitute says what the window showed, and the chain of instalments stays unbroken.
TEST_F(frmVerReciboDePagoTest, ElSustitutoDeUnaParcialidadIntermediaMuestraSuSaldoAnterior) {
  const qint32 f = Factura(832, 1688100);
  Emitir(f, "50.05");
  const qint32 id = Emitir(f, "33.33");
  Emitir(f, "85.43");
  frmCancelarReciboPago w;
  w.setId_Recibo(id);
  w.show();
  QApplication::processEvents();
  auto* importe = Control<QLineEdit>(w, QStringLiteral("txtRebSusImporte"));
  auto texto = [&](const char* n) { return Control<QLineEdit>(w, QString::fromLatin1(n))->text(); };
  EXPECT_EQ(texto("txtRebSusParcialidad"), QStringLiteral("2"));
  EXPECT_EQ(texto("txtFactura_SaldoAnterior") + u'|' + texto("txtFactura_SaldoInsoluto"), QStringLiteral("$118.76|$118.76"));
  // The invoice without this receipt owes 168.81 - 50.05 - 85.43 = 33.33: a cent more is refused.
  dialogos->Limpiar();
  importe->setText(QStringLiteral("33.34"));
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El importe ingresado no puede ser mayor a $33.33, el saldo de la factura sin el "
                                       "recibo a cancelar.")});
  EXPECT_EQ(importe->text(), QStringLiteral("0"));
  // A fraction of a cent is refused before anything is cancelled.
  importe->setText(QStringLiteral("20.005"));
  ElegirTransferencia(w);
  dialogos->Limpiar();
  Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El monto ingresado no es un número válido.")});
  EXPECT_EQ(Recibo(id, "status"), QStringLiteral("ACTIVO"));

  importe->setText(QStringLiteral("33.33"));
  EXPECT_EQ(texto("txtFactura_SaldoAnterior") + u'|' + texto("txtFactura_SaldoInsoluto"), QStringLiteral("$118.76|$85.43"));
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
  EXPECT_EQ(w.result(), QDialog::Accepted) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id, "status"), QStringLiteral("CANCELADO"));
  const QString sus = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT NumParcialidad || '|' || ImpSaldoAnt || '|' || ImpPagado || '|' || "
                                                   "ImpSaldoInsoluto FROM Recibos WHERE Id = %1")
                                        .arg(sus)),
            QStringLiteral("2|1187600|333300|854300"));
  const QByteArray xml = Blob(sus.toInt());
  EXPECT_TRUE(xml.contains("NumParcialidad=\"2\"") && xml.contains("ImpSaldoAnt=\"118.76\"") &&
              xml.contains("ImpPagado=\"33.33\"") && xml.contains("ImpSaldoInsoluto=\"85.43\""))
      << xml.toStdString();
  // Every instalment active again: each starts where the one before ended, the invoice paid.
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(NumParcialidad || ':' || ImpSaldoAnt || '->' || "
                                                   "ImpSaldoInsoluto, ' ') FROM (SELECT * FROM Recibos WHERE Id_Factura = %1 "
                                                   "AND status = 'ACTIVO' ORDER BY NumParcialidad)")
                                        .arg(f)),
            QStringLiteral("1:1688100->1187600 2:1187600->854300 3:854300->0"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("1688100|0"));
}

// A substitute whose answer was lost: the window says it is pending, shows and keeps its amount and
// form, and its next press finishes that one; when it was settled elsewhere meanwhile (another
// program's start), the press shows that one. A window opened later says the same.
enum class Saldado { PorEstaVentana, EnEstePrograma, EnOtroPrograma };
class SustitutoPendiente : public frmVerReciboDePagoTest, public ::testing::WithParamInterface<Saldado> {};

TEST_P(SustitutoPendiente, SeDiceYLaSiguientePresionLoTermina) {
  const Saldado saldado = GetParam();
  const bool saldadoEnOtroLado = saldado != Saldado::PorEstaVentana;
  const qint32 f = Factura(812, 11600000);
  const qint32 id = Emitir(f, "300");
  ASSERT_TRUE(CancelarReciboEnPAC(id));
  frmCancelarReciboPago w;
  w.setId_Recibo(id);
  w.show();
  QApplication::processEvents();
  auto* lbl = Control<QLabel>(w, QStringLiteral("lblPendiente"));
  auto* importe = Control<QLineEdit>(w, QStringLiteral("txtRebSusImporte"));
  EXPECT_FALSE(lbl->isVisible());
  importe->setText(QStringLiteral("350"));
  ElegirTransferencia(w);
  // The provider stamps it and drops the connection; its copy cannot be fetched.
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})", 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  const int antes = ecodex_->Timbres();
  dialogos->Limpiar();
  Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  ASSERT_FALSE(dialogos->Textos().isEmpty());
  EXPECT_TRUE(pendiente::SinRespuestaDeEcodex(dialogos->Textos().last())
                  .endsWith(QStringLiteral("No se pudo confirmar con el PAC el timbrado del recibo de pago de sustitución "
                                           "P%1. El folio queda reservado para este documento; se verificará al volver a "
                                           "timbrarlo o al iniciar el sistema.")
                                .arg(F + 1, 8, 10, QChar(u'0'))))
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos().last().contains(pendiente::kRespuestaDeEcodex));

  const QString pendiente = QStringLiteral("TIMBRADO PENDIENTE: RECIBO DE PAGO DE SUSTITUCIÓN P%1 POR $350.00 SIN "
                                           "CONFIRMAR CON EL PAC (use Sustituir para verificarlo)")
                                .arg(F + 1, 8, 10, QChar(u'0'));
  // Before the substitute the invoice owed $1,160.00; after its $350.00, $810.00.
  auto comoSeVe = [](QWidget& v) {
    return QStringList{Control<QLabel>(v, QStringLiteral("lblPendiente"))->isVisible() ? QStringLiteral("visible") : QString(),
                       Control<QLabel>(v, QStringLiteral("lblPendiente"))->text(),
                       Control<QLineEdit>(v, QStringLiteral("txtRebSusImporte"))->text(),
                       Control<QLineEdit>(v, QStringLiteral("txtRebSusImporte"))->isReadOnly() ? QStringLiteral("fijo") : QString(),
                       Control<QLineEdit>(v, QStringLiteral("txtRebSusFormaPago"))->text(),
                       Control<QPushButton>(v, QStringLiteral("cmdSelFormaDePago"))->isEnabled() ? QStringLiteral("elegible") : QString(),
                       Control<QLineEdit>(v, QStringLiteral("txtFactura_SaldoAnterior"))->text(),
                       Control<QLineEdit>(v, QStringLiteral("txtFactura_SaldoInsoluto"))->text()};
  };
  const QStringList esperado = {QStringLiteral("visible"), pendiente, QStringLiteral("350.00"), QStringLiteral("fijo"),
                                QStringLiteral("03 - Transferencia electrónica de fondos"), QString(),
                                QStringLiteral("$1,160.00"), QStringLiteral("$810.00")};
  EXPECT_EQ(comoSeVe(w).join(u'|').toStdString(), esperado.join(u'|').toStdString());
  if (const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    w.grab().save(carpeta + QStringLiteral("/frmCancelarReciboPago_pendiente.png"));
  {
    frmCancelarReciboPago otra;
    otra.setId_Recibo(id);
    otra.show();
    QApplication::processEvents();
    EXPECT_EQ(comoSeVe(otra).join(u'|').toStdString(), esperado.join(u'|').toStdString());
  }

  // Pressed again: the same substitute gets the stamp the provider already gave; nothing else is sent.
  ecodex_->Reiniciar();
  dialogos->Limpiar();
  if (saldado == Saldado::EnEstePrograma) {
    // The window sees the change at once and shows the stamped substitute.
    EXPECT_EQ(RecuperarTimbradosPendientes(false), 0);
    QApplication::processEvents();
  } else {
    if (saldado == Saldado::EnOtroPrograma) {
      // Another program's changes never reach this one's windows: only the press finds it out.
      const QSignalBlocker sordo(&CambiosDeDocumentos::Instancia());
      EXPECT_EQ(RecuperarTimbradosPendientes(false), 0);
      QApplication::processEvents();
      EXPECT_TRUE(w.isVisible());
    }
    Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
  }
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(dialogos->Textos(),
            saldadoEnOtroLado ? QStringList{}
                              : QStringList{QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")})
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(TieneSustituto(id));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("3500000|8100000"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id_Factura = %1").arg(f)),
            QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Casos, SustitutoPendiente,
                         ::testing::Values(Saldado::PorEstaVentana, Saldado::EnEstePrograma, Saldado::EnOtroPrograma),
                         [](const ::testing::TestParamInfo<Saldado>& i) {
                           return std::string(i.param == Saldado::PorEstaVentana   ? "PorEstaVentana"
                                              : i.param == Saldado::EnEstePrograma ? "EnEstePrograma"
                                                                                    : "EnOtroPrograma");
                         });

// The receipt cancelled elsewhere while its viewer is open: the viewer says so at once, offers the
// substitute, and keeps the concept typed, the mail and the tab the user was on.
TEST_F(frmVerReciboDePagoTest, UnaCancelacionHechaEnOtraVentanaSeVeEnElVisorAbierto) {
  const qint32 recibo = Emitir(Factura(751, 11600000), "300");
  ASSERT_GT(recibo, 0);
  Abrir(recibo);
  ASSERT_FALSE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisible());
  ASSERT_TRUE(Btn("cmdCancelarComprobante")->isEnabled());
  Control<QPlainTextEdit>(*v, QStringLiteral("txtReciboConcepto"))->setPlainText(QStringLiteral("Abono corregido"));
  Control<QLineEdit>(*v, QStringLiteral("txtMailTo"))->setText(QStringLiteral("pagos@example.com"));
  Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(4);

  ASSERT_TRUE(CancelarReciboEnPAC(recibo)) << dialogos->Textos().join(u'\n').toStdString();
  // The notice reaches the viewer through the event loop: turned until it shows it (bounded).
  QTest::qWaitFor([&] { return Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisible(); }, 10000);
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisible());
  EXPECT_FALSE(Btn("cmdCancelarComprobante")->isEnabled());
  EXPECT_TRUE(Btn("cmdSustituir")->isVisible());
  EXPECT_EQ(Control<QPlainTextEdit>(*v, QStringLiteral("txtReciboConcepto"))->toPlainText(), QStringLiteral("Abono corregido"));
  EXPECT_EQ(Txt("txtMailTo"), QStringLiteral("pagos@example.com"));
  EXPECT_EQ(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(), 4);
}

// "Grabar Concepto" writes only over the receipt as the viewer read it: deleted, or given another
// concept, by another user meanwhile, the clerk reads the one box, no success, nothing is written,
// and the viewer shows what is stored.
TEST_F(frmVerReciboDePagoTest, ElConceptoSoloSeGrabaSobreElReciboComoSeLeyo) {
  const QString perdido = QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía "
                                         "abierto. No se grabó ningún cambio.");
  struct Caso {
    const char* nombre;
    const char* otro;                                            // the other user's statement ("%1" the receipt's Id)
    const char* uuid = "'A1B2C3D4-0000-4000-8000-000000000001'"; // the receipt's UUID when shown
  };
  for (const Caso& c :
       {Caso{"borrado", "DELETE FROM Recibos WHERE Id = %1"},
        Caso{"otro concepto", "UPDATE Recibos SET Concepto = 'Del otro usuario' WHERE Id = %1"},
        // Another computer cancels the receipt: its concept and UUID stay as shown.
        Caso{"cancelado", "UPDATE Recibos SET status = 'CANCELADO' WHERE Id = %1"},
        // Shown before its stamp; another computer's stamping completes it: only the UUID (and
        // the stamp's own columns) change.
        Caso{"timbrado",
             "UPDATE Recibos SET UUID = 'A1B2C3D4-0000-4000-8000-000000000002', FechaTimbrado = '2026-12-09T10:00:00' "
             "WHERE Id = %1",
             "NULL"}}) {
    SCOPED_TRACE(c.nombre);
    const qint32 factura = Factura(901, 11600000);
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Serie, Folio, Concepto, status, UUID, ImpPagado) "
                                      "VALUES (%1, 'P', '7', 'Abono', 'ACTIVO', %2, 4000000)")
                           .arg(factura)
                           .arg(QString::fromLatin1(c.uuid)));
    const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT max(Id) FROM Recibos")).toInt();
    Abrir(id);
    auto* concepto = Control<QPlainTextEdit>(*v, QStringLiteral("txtReciboConcepto"));
    ASSERT_EQ(concepto->toPlainText(), QStringLiteral("Abono"));
    concepto->setPlainText(QStringLiteral("Abono de diciembre"));
    SqlDirecto(RutaBD, QString::fromLatin1(c.otro).arg(id));
    const QString fila = QStringLiteral("SELECT ifnull((SELECT quote(Concepto) || quote(status) || quote(UUID) FROM "
                                        "Recibos WHERE Id = %1), 'ninguna')")
                             .arg(id);
    const QString guardada = ConsultaDirecta(RutaBD, fila);
    dialogos->Limpiar();
    Btn("cmdActualizarConcepto")->click();
    QApplication::processEvents();
    EXPECT_EQ(dialogos->Textos(), QStringList{perdido});
    EXPECT_EQ(ConsultaDirecta(RutaBD, fila), guardada);
    EXPECT_EQ(concepto->toPlainText(),
              ConsultaDirecta(RutaBD, QStringLiteral("SELECT ifnull((SELECT Concepto FROM Recibos WHERE Id = %1), '')").arg(id)))
        << "the viewer shows what is stored";
  }
}

// A concept stored in bytes that do not read back as stored (typed in a single-byte code page by
// another tool, "Abono año" in Latin-1; or kept as a blob) never blocks "Grabar Concepto": a new
// concept is saved, and the concept saved as shown keeps its bytes and type.
TEST_F(frmVerReciboDePagoTest, UnConceptoQueNoSeLeeComoSeGuardoNoImpideGrabarlo) {
  const QString hex = QStringLiteral("41626F6E6F2061F16F");
  struct Caso {
    const char* nombre;
    QString guardado;  // the concept's SQL literal
    QString escrito;   // the clerk's concept; empty: the one shown, left alone
    QString queda;     // typeof(Concepto) || ':' || hex(Concepto) afterwards
  };
  const QString nuevo = QStringLiteral("Abono de diciembre");
  // "Abono de diciembre" in UTF-8.
  const QString hexNuevo = QStringLiteral("text:41626F6E6F2064652064696369656D627265");
  const Caso casos[] = {
      {"texto no UTF-8, concepto nuevo", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex), nuevo, hexNuevo},
      {"texto no UTF-8, sin cambios", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex), {}, QStringLiteral("text:") + hex},
      {"blob, concepto nuevo", QStringLiteral("X'%1'").arg(hex), nuevo, hexNuevo},
      {"blob, sin cambios", QStringLiteral("X'%1'").arg(hex), {}, QStringLiteral("blob:") + hex},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const qint32 factura = Factura(902, 11600000);
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Serie, Folio, Concepto, status, UUID, ImpPagado) "
                                      "VALUES (%1, 'P', '8', %2, 'ACTIVO', 'A1B2C3D4-0000-4000-8000-000000000003', "
                                      "4000000)")
                           .arg(factura)
                           .arg(c.guardado));
    const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT max(Id) FROM Recibos")).toInt();
    Abrir(id);
    auto* concepto = Control<QPlainTextEdit>(*v, QStringLiteral("txtReciboConcepto"));
    // The Latin-1 "ñ" reads as U+FFFD.
    ASSERT_EQ(concepto->toPlainText(), QStringLiteral("Abono a\uFFFDo"));
    if (!c.escrito.isEmpty()) concepto->setPlainText(c.escrito);
    dialogos->Limpiar();
    Btn("cmdActualizarConcepto")->click();
    QApplication::processEvents();
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Conceptos actualizados.")});
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT typeof(Concepto) || ':' || hex(Concepto) FROM Recibos WHERE "
                                                     "Id = %1")
                                          .arg(id)),
              c.queda);
  }
}

// A substitute the window can't issue is refused before anything is cancelled: the receipt stays
// as it was, nothing reaches the provider and the invoice keeps its paid amount. On an active
// receipt (cancel and substitute) and on one cancelled without substitute (the viewer's Sustituir).
// Invoice of 1160.00 with a receipt of 300.00; "another computer" pays 800.00 of it while the
// window is open, which leaves 1160.00 - 800.00 = 360.00 for the substitute.
enum class EstadoDelRecibo { Activo, CanceladoSinSustituto };
class SustitutoRechazado : public frmVerReciboDePagoTest, public ::testing::WithParamInterface<EstadoDelRecibo> {};

TEST_P(SustitutoRechazado, AntesDeCancelarNadaYConUnSoloAviso) {
  const bool activo = GetParam() == EstadoDelRecibo::Activo;
  // DuranteLaPreguntaVisto: the program notices the other computer's write (the file's change
  // count, looked at every few seconds) while the question is open.
  enum class PagoAjeno { No, AntesDePulsar, DuranteLaPregunta, DuranteLaPreguntaVisto };
  const QString cero = QStringLiteral("Debe ingresar el importe del recibo.");
  const QString tope = QStringLiteral("El importe ingresado no puede ser mayor a $360.00, el saldo de la factura sin el "
                                      "recibo a cancelar.");
  const QString pregunta = QStringLiteral("¿Confirma cancelar el comprobante actual?");
  struct Caso {
    const char* nombre;
    const char* escrito;
    bool conForma;
    PagoAjeno pago;
    QStringList avisos;  // the boxes of the press
  };
  const Caso casos[] = {
      // 1160.01 is refused while typed and the window puts "0" in its place.
      {"cero puesto por la ventana", "1160.01", true, PagoAjeno::No, {cero}},
      {"cero escrito", "0", true, PagoAjeno::No, {cero}},
      {"cero con decimales", "0.00", true, PagoAjeno::No, {cero}},
      {"negativo", "-5", true, PagoAjeno::No, {cero}},
      {"sobre el tope", "500", true, PagoAjeno::AntesDePulsar, {tope}},
      {"sobre el tope tras la pregunta", "500", true, PagoAjeno::DuranteLaPregunta, {pregunta, tope}},
      {"sobre el tope tras la pregunta, visto", "500", true, PagoAjeno::DuranteLaPreguntaVisto, {pregunta, tope}},
      {"fraccion de centavo", "20.005", true, PagoAjeno::No, {QStringLiteral("El monto ingresado no es un número válido.")}},
      {"sin forma de pago", "100", false, PagoAjeno::No, {QStringLiteral("Debe seleccionar la forma de pago")}},
  };
  int folio = 840;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A cancelled receipt is asked nothing: there is no question for the other computer to wait on.
    const bool enLaPregunta = c.pago == PagoAjeno::DuranteLaPregunta || c.pago == PagoAjeno::DuranteLaPreguntaVisto;
    if (!activo && enLaPregunta) continue;
    const qint32 f = Factura(folio++, 11600000);
    const qint32 id = Emitir(f, "300");
    if (!activo) ASSERT_TRUE(CancelarReciboEnPAC(id)) << dialogos->Textos().join(u'\n').toStdString();
    frmCancelarReciboPago w;
    w.setId_Recibo(id);
    w.show();
    QApplication::processEvents();
    auto* importe = Control<QLineEdit>(w, QStringLiteral("txtRebSusImporte"));
    dialogos->Limpiar();
    importe->setText(QString::fromLatin1(c.escrito));
    if (QByteArray(c.escrito) == "1160.01") {
      EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El importe ingresado no puede ser mayor al saldo insoluto.")});
      EXPECT_EQ(importe->text(), QStringLiteral("0"));
    } else {
      EXPECT_EQ(dialogos->Textos(), QStringList{});
    }
    if (c.conForma) ElegirTransferencia(w);
    // A receipt of 800.00 stamped on another computer: this program hears nothing of it.
    const auto pagoAjeno = [&] {
      SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, "
                                        "Cotizacion, ImpPagado, NumParcialidad, UUID) VALUES (%1, '2026-12-10 00:00:00', "
                                        "'RECIBO DE PAGO', 'P', '9%1', 'ACTIVO', 'MXN', '1', 8000000, 2, "
                                        "'AJENO-%1');"
                                        "UPDATE Ventas SET Pagado = Pagado + 8000000, Saldo = Saldo - 8000000 WHERE Id = %1;")
                             .arg(f));
    };
    if (c.pago == PagoAjeno::AntesDePulsar) pagoAjeno();
    // The clerk answers Sí to any question.
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.texto != pregunta) return;
      if (c.pago == PagoAjeno::DuranteLaPregunta) pagoAjeno();
      if (c.pago == PagoAjeno::DuranteLaPreguntaVisto) {
        CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
        pagoAjeno();
        CambiosDeDocumentos::Instancia().RevisarArchivo();
        // The box's own event loop: the notice is delivered while the question is open.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        CambiosDeDocumentos::Instancia().VigilarArchivo({});
      }
      dialogos->Responder(Mensajes::Respuesta::Si);
    };
    const int cancelaciones = ecodex_->Cuenta("CancelaMultiple"), timbres = ecodex_->Cuenta("TimbraXML");
    dialogos->Limpiar();
    Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
    dialogos->alMostrar = {};
    EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(), c.avisos.join(u'\n').toStdString());
    ASSERT_FALSE(dialogos->Mostrados().empty());
    EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Informacion);
    EXPECT_TRUE(w.isVisible());
    // The amount stays as typed (only a refusal while it is typed puts 0 in its place).
    EXPECT_EQ(importe->text(), QByteArray(c.escrito) == "1160.01" ? QStringLiteral("0") : QString::fromLatin1(c.escrito));
    // A change seen while the question was open is shown: the invoice's balance, 1160.00 - 300.00 - 800.00.
    if (c.pago == PagoAjeno::DuranteLaPreguntaVisto) {
      EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtFactura_Saldo"))->text(), QStringLiteral("$60.00"));
    }
    // The focus where the fault lies.
    EXPECT_EQ(w.focusWidget(), c.conForma ? static_cast<QWidget*>(importe)
                                          : Control<QPushButton>(w, QStringLiteral("cmdSelFormaDePago")));
    EXPECT_EQ(Recibo(id, "status"), activo ? QStringLiteral("ACTIVO") : QStringLiteral("CANCELADO"));
    EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple") - cancelaciones, 0);
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML") - timbres, 0);
    // Paid: the receipt's 300.00 while it is active, and the other computer's 800.00.
    const bool ajeno = c.pago != PagoAjeno::No;
    const char* pagado = activo ? (ajeno ? "11000000|600000" : "3000000|8600000") : (ajeno ? "8000000|3600000" : "0|11600000");
    EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QString::fromLatin1(pagado));
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id_Factura = %1").arg(f)),
              ajeno ? QStringLiteral("2") : QStringLiteral("1"));
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, SustitutoRechazado,
                         ::testing::Values(EstadoDelRecibo::Activo, EstadoDelRecibo::CanceladoSinSustituto),
                         [](const ::testing::TestParamInfo<EstadoDelRecibo>& i) {
                           return std::string(i.param == EstadoDelRecibo::Activo ? "Activo" : "CanceladoSinSustituto");
                         });

// The figures the window shows for the substitute are those it will carry, and the press stores
// them. Invoice of 1160.00, receipt of 300.00 (its instalment started at 1160.00).
enum class Cifras { PendienteQuePagaElResto, SaldoAnteriorGuardadoMenorQueLoPagado, PendienteEnviadoConOtroSaldoAnterior };
class CifrasDelSustituto : public frmVerReciboDePagoTest, public ::testing::WithParamInterface<Cifras> {};

TEST_P(CifrasDelSustituto, LaVentanaMuestraLoQueElSustitutoLlevara) {
  const Cifras caso = GetParam();
  const qint32 f = Factura(860, 11600000);
  const qint32 id = Emitir(f, "300");
  // An older row: its previous balance was never stored (0) or stored below what it paid (100.00).
  if (caso == Cifras::SaldoAnteriorGuardadoMenorQueLoPagado)
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Recibos SET ImpSaldoAnt = 1000000 WHERE Id = %1").arg(id));
  if (caso == Cifras::PendienteEnviadoConOtroSaldoAnterior)
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Recibos SET ImpSaldoAnt = 0 WHERE Id = %1").arg(id));
  struct Esperado {
    const char* escrito;  // typed on a window with no pending substitute
    const char* importe, *anterior, *insoluto;
    const char* guardado;  // ImpSaldoAnt|ImpPagado|ImpSaldoInsoluto of the substitute, then the invoice's Pagado|Saldo
  };
  const Esperado e =
      caso == Cifras::PendienteQuePagaElResto
          // The substitute pays the whole invoice: 1160.00 - 1160.00 = 0.
          ? Esperado{nullptr, "1,160.00", "$1,160.00", "$0.00", "11600000|11600000|0 11600000|0"}
      : caso == Cifras::SaldoAnteriorGuardadoMenorQueLoPagado
          // A balance of 100.00 before paying 300.00 can't be: the invoice's 1160.00 stands in.
          ? Esperado{"300", "300", "$1,160.00", "$860.00", "11600000|3000000|8600000 3000000|8600000"}
          // Sent when the invoice owed 1160.00; recomputed now it would read 1160.00 - 350.00.
          : Esperado{nullptr, "350.00", "$1,160.00", "$810.00", "11600000|3500000|8100000 3500000|8100000"};
  if (caso != Cifras::SaldoAnteriorGuardadoMenorQueLoPagado) {
    // Cancelled; the substitute is sent and stamped, its answer lost: it is pending.
    ASSERT_TRUE(CancelarReciboEnPAC(id));
    frmCancelarReciboPago primera;
    primera.setId_Recibo(id);
    primera.show();
    QApplication::processEvents();
    Control<QLineEdit>(primera, QStringLiteral("txtRebSusImporte"))
        ->setText(caso == Cifras::PendienteQuePagaElResto ? QStringLiteral("1160") : QStringLiteral("350"));
    ElegirTransferencia(primera);
    ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})", 1);
    ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
    Control<QPushButton>(primera, QStringLiteral("cmdCancelarComprobante"))->click();
    ASSERT_TRUE(primera.isVisible());
    ASSERT_NE(::SustitutoPendiente(id).id, 0) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Reiniciar();
  }
  frmCancelarReciboPago w;
  w.setId_Recibo(id);
  dialogos->Limpiar();
  w.show();
  QApplication::processEvents();
  auto* importe = Control<QLineEdit>(w, QStringLiteral("txtRebSusImporte"));
  if (e.escrito) {
    importe->setText(QString::fromLatin1(e.escrito));
    ElegirTransferencia(w);
  }
  auto texto = [&](const char* n) { return Control<QLineEdit>(w, QString::fromLatin1(n))->text(); };
  EXPECT_EQ(dialogos->Textos(), QStringList{});
  EXPECT_EQ((importe->text() + u'|' + texto("txtFactura_SaldoAnterior") + u'|' + texto("txtFactura_SaldoInsoluto")).toStdString(),
            std::string(e.importe) + '|' + e.anterior + '|' + e.insoluto);

  dialogos->Responder(Mensajes::Respuesta::Si);
  Control<QPushButton>(w, QStringLiteral("cmdCancelarComprobante"))->click();
  EXPECT_EQ(w.result(), QDialog::Accepted) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(TieneSustituto(id));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT ImpSaldoAnt || '|' || ImpPagado || '|' || ImpSaldoInsoluto FROM "
                                                   "Recibos WHERE Id_Factura = %1 AND status = 'ACTIVO'")
                                        .arg(f)) +
                u' ' + Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"),
            QString::fromLatin1(e.guardado));
}

INSTANTIATE_TEST_SUITE_P(Casos, CifrasDelSustituto,
                         ::testing::Values(Cifras::PendienteQuePagaElResto, Cifras::SaldoAnteriorGuardadoMenorQueLoPagado,
                                           Cifras::PendienteEnviadoConOtroSaldoAnterior),
                         [](const ::testing::TestParamInfo<Cifras>& i) {
                           return std::string(i.param == Cifras::PendienteQuePagaElResto ? "PendienteQuePagaElResto"
                                              : i.param == Cifras::SaldoAnteriorGuardadoMenorQueLoPagado
                                                  ? "SaldoAnteriorGuardadoMenorQueLoPagado"
                                                  : "PendienteEnviadoConOtroSaldoAnterior");
                         });

} // namespace
