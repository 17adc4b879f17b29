// Stamping a sale end to end: the real library (fixed clock) against the fake providers on
// loopback, a real database; crashes are real kills of a forked child at each step of the road.
#include "sales/TimbradoDeVenta.h"

#include "EmisorDePrueba.h"
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"
#include "issuing/CFDI.h"
#include "issuing/TrabajosCFDI.h"
#include "sales/CancelacionDeVenta.h"
#include "records/IntentosDeTimbrado.h"
#include "core/ArchivosINI.h"
#include "support/BaseVersion1.h"
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"
#include "sales/gui/frmABM_Ventas.h"
#include "sales/gui/frmFacturaMostrador.h"
#include "sales/AccionesVenta.h"
#include "support/ProcesoHijo.h"
#include "core/gui/Grilla.h"
#include "core/CambiosDeDocumentos.h"
#include "support/EscrituraEnEspera.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quenta::prueba::FakePac;

namespace {

QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString N(int v) { return QString::number(v); }

class TimbradoDeVenta : public EntornoPrueba {
protected:
  // One provider for all the tests of a run that need one (starting it costs more than a
  // stamping); every test takes folios of its own, since the provider files documents by
  // transaction number (the folio).
  static void TearDownTestSuite() { comun_.reset(); }
  // Tests that never reach the provider leave its address a closed port.
  virtual bool NecesitaPAC() const { return true; }

  void SetUp() override {
    F = 41 + 1000 * siguiente_++;
    EntornoPrueba::SetUp();
    RegistrarTimbradoDeVentas();  // as the program does at start-up
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));

    if (NecesitaPAC()) {
      if (!comun_) {
        FakePac::Opciones o;
        o.credenciales = {"EKU9003173C9:Tabla1234"};
        o.verificarSello = false;  // the library's own tests check its seals; here the stamps are checked
        o.timbradoUnico = true;
        comun_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
      }
      ecodex_ = comun_.get();
      ASSERT_TRUE(ecodex_->Activo());
      ecodex_->Reiniciar();
      ajustes_.ecodex = ecodex_->Url();
    }
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    EscribirAjustes();

    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();

    SqlDirecto(RutaBD, SqlEmisorDePrueba(F) +
                           QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C1', 'PUBLICO EN "
                                          "GENERAL', 'XAXX010101000');"));
    ASSERT_TRUE(GuardarClaveDePrueba());
    venta_ = NuevaVenta(7);
  }

  void TearDown() override {
    EstablecerObservadorDePasos({});
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    if (ecodex_) ecodex_->Reiniciar();
    cd_.reset();
    qunsetenv("SELVAR_AJUSTES");
    EntornoPrueba::TearDown();
  }

  void EscribirAjustes() {
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }

  // A backup provider that answers (else its address is a closed port: its answer is lost).
  void ConRespaldo() {
    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.timbradoUnico = true;
    cd_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(cd_->Activo());
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    EscribirAjustes();
  }

  // A saved sales note NV<folio> of one line: 100.00 + 16% VAT.
  qint32 NuevaVenta(int folioNota) {
    SqlDirecto(RutaBD,
               QStringLiteral(
                   "INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, Alicuota, "
                   "Notas, Status, Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, FormaDePago, PagoEn, "
                   "Moneda, Cotizacion, Uso_Del_CFDI, Pagado, Saldo, Total_NC) VALUES ((SELECT MAX(Id) FROM Clientes), "
                   "'2026-12-10 11:00:00', 'NOTA DE VENTA', 'NV', %1, 1000000, 160000, 1160000, 160000, '', 'ACTIVO', 0, "
                   "1000000, 0, 0, '01 - Efectivo', 'PUE - Pago en una sola exhibición', 'MN', 10000, "
                   "'G03 - Gastos en general', 0, 1160000, 0);"
                   "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, "
                   "PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES ((SELECT MAX(Id) "
                   "FROM Ventas), 'A1', '01010101', 'H87', 'Pieza', 'Articulo de prueba', 1000000, 1, 1000000, 0, "
                   "1000000, 160000, 1160000);")
                   .arg(folioNota));
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }

  QString Campo(qint32 id, const QString& columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2").arg(columna).arg(id));
  }
  QString Contador() { return ConsultaDirecta(RutaBD, QStringLiteral("SELECT UltimoFolioFactura FROM Folios")); }
  QString Xml(int folio) { return CarpetaComprobantes + QStringLiteral("/Factura_A%1.xml").arg(folio, 8, 10, QChar(u'0')); }
  QByteArray Blob(qint32 id, const char* columna) {
    Conexion c(*GestorBD);
    return GestorBD->LeerBlob(QStringLiteral("Ventas"), QString::fromLatin1(columna), id).value_or(QByteArray());
  }

  // Stamps the sale answering Yes to the confirmation, the first box of a press (attempts left
  // pending elsewhere say nothing on the way).
  ResultadoTimbrado Timbrar(qint32 id) {
    dialogos->Responder(Mensajes::Respuesta::Si);
    return TimbrarVenta(id);
  }

  // The sale is the stamped invoice A<folio>: stored results agree with the file, the stamp verifies.
  // `oraculo`: also check the stamp and the stored stamp original string with the tax authority's
  // schema, transform and certificate.
  void EsFactura(qint32 id, int folio, bool recortado = true, bool oraculo = false) {
    EXPECT_EQ(Campo(id, QStringLiteral("Comprobante")), QStringLiteral("FACTURA"));
    EXPECT_EQ(Campo(id, QStringLiteral("Serie")), QStringLiteral("A"));
    EXPECT_EQ(Campo(id, QStringLiteral("Folio")), QString::number(folio));
    const QByteArray blob = Blob(id, "Archivo_XML");
    ASSERT_TRUE(blob.endsWith(QByteArray("\r\n\0\0", 4))) << blob.right(40).toStdString();
    const DatosTimbre d = LeerTimbre(blob.chopped(2));
    ASSERT_TRUE(d.presente);
    EXPECT_EQ(d.folio, QString::number(folio));
    EXPECT_EQ(Campo(id, QStringLiteral("UUID")), d.uuid);
    EXPECT_EQ(Campo(id, QStringLiteral("FechaTimbrado")), d.fecha);
    EXPECT_EQ(Campo(id, QStringLiteral("NumCertificadoSAT")), d.noCertificadoSAT);
    EXPECT_EQ(Campo(id, QStringLiteral("SelloPac")), d.selloSAT);
    EXPECT_EQ(Campo(id, QStringLiteral("SellorEmisor")), d.selloComprobante);
    EXPECT_FALSE(Campo(id, QStringLiteral("CadenaEmisor")).isEmpty());
    EXPECT_EQ(Campo(id, QStringLiteral("CadenaPac")), d.CadenaOriginal());
    if (oraculo) {
      std::string detalle, cadena;
      EXPECT_TRUE(quenta::prueba::TimbreVerifica(blob.chopped(2).toStdString(), Datos().toStdString(), detalle, &cadena))
          << detalle;
      EXPECT_EQ(Campo(id, QStringLiteral("CadenaPac")).toStdString(), cadena);
    }
    EXPECT_TRUE(Blob(id, "ArchivoQrCode").startsWith("BM"));
    // The documents folder holds the same document without the closing line break (still with
    // it when the program ended right after storing it).
    EXPECT_EQ(Leer(Xml(folio)), recortado ? blob.chopped(4) : blob.chopped(2));
  }

  void EsNota(qint32 id, int folioNota) {
    EXPECT_EQ(Campo(id, QStringLiteral("Comprobante")), QStringLiteral("NOTA DE VENTA"));
    EXPECT_EQ(Campo(id, QStringLiteral("Serie")), QStringLiteral("NV"));
    EXPECT_EQ(Campo(id, QStringLiteral("Folio")), QString::number(folioNota));
    EXPECT_TRUE(Blob(id, "Archivo_XML").isEmpty());
  }

  QString Pendientes() {
    return ConsultaDirecta(RutaBD,
                           QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Estado IN ('PREPARADO','ENVIADO')"));
  }

  static inline std::unique_ptr<FakePac> comun_;
  static inline int siguiente_ = 0;
  FakePac* ecodex_ = nullptr;
  std::unique_ptr<FakePac> cd_;
  int F = 41;  // the invoice counter at the start of the test
  quenta::prueba::AjustesPrueba ajustes_;
  void* biblioteca_ = nullptr;
  qint32 venta_ = 0;
};

TEST_F(TimbradoDeVenta, ExitoDaElFolioSiguienteYGuardaTodo) {
  // While the provider is asked, neither another stamping nor a recovery may run.
  const qint32 otra = NuevaVenta(8);
  ResultadoTimbrado otraDurante = ResultadoTimbrado::Timbrada;
  int pendientesDurante = -1;
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p != PasoTimbrado::Enviado) return;
    EXPECT_TRUE(TimbradoEnCurso());
    otraDurante = TimbrarVenta(otra);
    pendientesDurante = RecuperarTimbradosPendientes(false);
  });
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().front().texto,
            QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A%1 ?").arg(F + 1, 8, 10, QChar(u'0')));
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("El comprobante se ha timbrado correctamente"));
  EsFactura(venta_, F + 1, true, true);
  EXPECT_EQ(Contador(), N(F + 1));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/fact_temp.ini")));
  EXPECT_TRUE(Leer(Xml(F + 1)).endsWith("</cfdi:Comprobante>"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  EXPECT_EQ(otraDurante, ResultadoTimbrado::NoAplicable);
  EXPECT_EQ(pendientesDurante, 1);
  EsNota(otra, 8);
  // An invoice is not stamped again.
  EXPECT_EQ(TimbrarVenta(venta_), ResultadoTimbrado::NoAplicable);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
}

// What zbarimg reads in the picture `bmp`; a text naming the failure otherwise.
QString LeerQR(const QByteArray& bmp) {
  const QString ruta = QDir::tempPath() + QStringLiteral("/qr_%1.bmp").arg(::getpid());
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly) || f.write(bmp) != bmp.size()) return QStringLiteral("<no se escribió>");
  f.close();
  QProcess p;
  p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
  const bool fin = p.waitForFinished(30000);
  QFile::remove(ruta);
  if (!fin || p.exitCode() != 0) return QStringLiteral("<zbarimg falló>");
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The QR picture stored with the stamp, and the one "Restaurar QR Code" makes, name what the stamped
// XML says: the customer's RFC another computer changes while the provider stamps, and the RFCs
// edited afterwards, are not what the CFDI carries.
TEST_F(TimbradoDeVenta, ElQRDiceLoQueDiceElXMLTimbrado) {
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p == PasoTimbrado::Enviado)
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET RFC = 'XEXX010101000', Cliente = 'OTRO NOMBRE' WHERE "
                                        "Codigo = 'C1'"));
  });
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EstablecerObservadorDePasos({});
  ASSERT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT RFC FROM Clientes WHERE Codigo = 'C1'")),
            QStringLiteral("XEXX010101000"));
  const QByteArray xml = Blob(venta_, "Archivo_XML").chopped(2);
  ASSERT_TRUE(xml.contains("Rfc=\"XAXX010101000\"")) << "the CFDI names the customer as it was read";
  const DatosTimbre d = LeerTimbre(xml);
  ASSERT_TRUE(d.presente);
  // The verification text as the tax authority's page takes it, from the stamped document.
  const QString esperado = QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=") +
                           d.uuid + QStringLiteral("&re=") + d.rfcEmisor + QStringLiteral("&rr=XAXX010101000&tt=116.00&fe=") +
                           d.selloComprobante.right(8);
  EXPECT_EQ(LeerQR(Blob(venta_, "ArchivoQrCode")), esperado);

  // Both RFCs edited later, then the picture restored.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET RFC = 'BBA830831LJ2' WHERE Codigo = 'C1'; UPDATE Empresa SET "
                                    "RFC = 'AAA010101AAA'; UPDATE Ventas SET ArchivoQrCode = NULL WHERE Id = %1")
                         .arg(venta_));
  EXPECT_FALSE(RestaurarQRVenta(venta_).isEmpty());
  EXPECT_EQ(LeerQR(Blob(venta_, "ArchivoQrCode")), esperado);
}

TEST_F(TimbradoDeVenta, UnaBaseDeLaPrimeraVersionSeActualizaYTimbra) {
  // An issuer database of the first schema version, with the tax catalogues its template had.
  const QString vieja = Datos() + QStringLiteral("/vieja.db");
  ASSERT_EQ(CrearBaseVersion1(vieja, RutaBD), QString());
  SqlDirecto(vieja, SqlEmisorDePrueba(5));
  dialogos->Limpiar();
  ASSERT_TRUE(EsBaseValida(vieja)) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("La base de datos ") + vieja +
                                                         QStringLiteral(" se actualizó de la versión 1")));
  RutaBD = vieja;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  ASSERT_TRUE(GuardarClaveDePrueba());

  // Its sales note NV7 becomes invoice A6: above the stored invoice A5, the rolled-back attempt's
  // folio given again.
  ASSERT_EQ(Timbrar(2), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(2, 6);
  EXPECT_EQ(Contador(), QStringLiteral("6"));
  EXPECT_EQ(Campo(1, QStringLiteral("UUID")), QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(Tipo || ' ' || Id_Documento || ' ' || Folio || "
                                                   "' ' || Estado, '; ') FROM IntentosDeTimbrado")),
            QStringLiteral("FACTURA 1 5 TIMBRADO; FACTURA 2 6 DESHECHO; FACTURA 2 6 TIMBRADO"));
}

class TimbradoSinPAC : public TimbradoDeVenta {
protected:
  bool NecesitaPAC() const override { return false; }
};

// A line amount another tool stored as text that is no number never reaches an invoice: the press
// is refused before its question, naming the note and the line, and nothing is written.
TEST_F(TimbradoSinPAC, UnImporteQueNoEsNumeroNoSeTimbra) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas_Detalles SET IVA = 'inf' WHERE Id_Venta = %1").arg(venta_));
  EXPECT_EQ(TimbrarVenta(venta_), ResultadoTimbrado::NoTimbrada);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("La nota de venta NV 7 guarda en su línea 1 (artículo \"A1\") un valor que no es un número: "
                           "IVA = «inf». No se timbró. Borre esa línea y vuelva a capturarla."));
  EXPECT_EQ(Contador(), N(F));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  EsNota(venta_, 7);
}

TEST_F(TimbradoSinPAC, ComprobacionesAntesDeTimbrar) {
  const QString carpeta = CarpetaComprobantes;
  CarpetaComprobantes = Datos() + QStringLiteral("/no_existe");
  EXPECT_EQ(TimbrarVenta(venta_), ResultadoTimbrado::NoTimbrada);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("No se encontró la carpeta para almacenar los archivos XMLs timbrados") + CarpetaComprobantes +
                QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS PARA XMLs Y PDFs'"));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Error de configuración"));
  CarpetaComprobantes = carpeta;

  // No to the question: nothing written.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::No);
  EXPECT_EQ(TimbrarVenta(venta_), ResultadoTimbrado::NoTimbrada);
  EXPECT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/fact_temp.ini")));

  // A missing key file is told after the question.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET Archivo_Key = '/no/existe.key'"));
  dialogos->Limpiar();
  EXPECT_EQ(Timbrar(venta_), ResultadoTimbrado::NoTimbrada);
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[1].texto,
            QStringLiteral("No se el archivo KEY /no/existe.key.\nConfigure esta información desde la opcion "
                           "'Archivo/Certificados y Folios' para poder timbrar"));
  EsNota(venta_, 7);
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado")), QStringLiteral("0"));
}

TEST_F(TimbradoSinPAC, FallaDeGeneracionDevuelveLaNota) {
  Folios f;
  ASSERT_TRUE(f.Cargar(1));
  ASSERT_TRUE(f.setClave(QStringLiteral("otra")));
  ASSERT_TRUE(f.Grabar());
  EXPECT_EQ(Timbrar(venta_), ResultadoTimbrado::NoTimbrada);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  const auto& m = dialogos->Mostrados().back();
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Hubo un error al generar el XML. Error "))) << m.texto.toStdString();
  EXPECT_EQ(m.icono, Mensajes::Icono::Critico);
  EsNota(venta_, 7);
  EXPECT_FALSE(Campo(venta_, QStringLiteral("Archivo_txt")).isEmpty());
  EXPECT_EQ(Contador(), N(F));
  EXPECT_FALSE(QFile::exists(Xml(F + 1)));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado FROM IntentosDeTimbrado")), QStringLiteral("DESHECHO"));
}

TEST_F(TimbradoDeVenta, RechazosClarosDevuelvenLaNotaYElFolio) {
  ConRespaldo();
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
  cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})", 1);
  EXPECT_EQ(Timbrar(venta_), ResultadoTimbrado::NoTimbrada);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  const auto& m = dialogos->Mostrados().back();
  EXPECT_EQ(m.titulo, QStringLiteral("Error al timbrar"));
  EXPECT_EQ(m.icono, Mensajes::Icono::Informacion);
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Error al timbrar la factura."))) << m.texto.toStdString();
  EsNota(venta_, 7);
  EXPECT_FALSE(Campo(venta_, QStringLiteral("SellorEmisor")).isEmpty());
  EXPECT_EQ(Contador(), N(F));
  EXPECT_FALSE(QFile::exists(Xml(F + 1)));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);

  // No answer from the first provider, a refusal from the backup: the first one may have
  // stamped, so nothing is given back even though its download finds nothing yet.
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})");
  cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})", 1);
  EXPECT_EQ(Timbrar(venta_), ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(Campo(venta_, QStringLiteral("Folio")), N(F + 1));
  EXPECT_TRUE(QFile::exists(Xml(F + 1)));
  EXPECT_EQ(Contador(), N(F));
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));

  // The retry sends the same sealed document under the reserved folio and succeeds; the counter
  // moves once.
  ecodex_->Reiniciar();
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(venta_, F + 1);
  EXPECT_EQ(Contador(), N(F + 1));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

TEST_F(TimbradoDeVenta, TimbradoSinRespuestaSeDescargaPorTransaccion) {
  // Every stamping request (the client tries both endpoint sets) is stamped and left unanswered.
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})");
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_GE(ecodex_->Cuenta("TimbraXML"), 1);
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EsFactura(venta_, F + 1, true, true);
  EXPECT_EQ(Contador(), N(F + 1));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  // The download named the sealed document sent, so the library compared what came back with it.
  QFile bitacora(CarpetaTemporal + QStringLiteral("/bitacora de proceso.txt"));
  ASSERT_TRUE(bitacora.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(bitacora.readAll()).contains(QStringLiteral("Cargando CFDI enviado : ") + Xml(F + 1)));
}

TEST_F(TimbradoDeVenta, RespuestaPerdidaReservaElFolioHastaResolverla) {
  // Neither provider answers: the document may be stamped somewhere.
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})");
  EXPECT_EQ(Timbrar(venta_), ResultadoTimbrado::Pendiente);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Exclamacion);
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Folio")), N(F + 1));
  EXPECT_TRUE(QFile::exists(Xml(F + 1)));  // the sealed document stays for the retry
  EXPECT_EQ(Contador(), N(F));

  // Another sale never gets that folio.
  ecodex_->Reiniciar();
  const qint32 otra = NuevaVenta(8);
  ASSERT_EQ(Timbrar(otra), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(otra, F + 2);

  // The retry sends the same sealed document under the reserved folio.
  const QByteArray sellado = Leer(Xml(F + 1));
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(venta_, F + 1);
  EXPECT_EQ(LeerTimbre(Leer(Xml(F + 1))).selloComprobante, LeerTimbre(sellado).selloComprobante);
  EXPECT_EQ(Contador(), N(F + 2));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

// An invoice left pending by a fault the provider did not code: once the provider answers, one
// press stamps it, its only boxes the confirmation and the success.
TEST_F(TimbradoDeVenta, UnaPulsacionBastaCuandoElPACResponde) {
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "Error interno del servicio"})");
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Reiniciar();
  dialogos->Limpiar();
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(dialogos->Textos().size(), 2u) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos()[0].startsWith(QStringLiteral("¿Confirma timbrar")));
  EXPECT_EQ(dialogos->Textos()[1], QStringLiteral("El comprobante se ha timbrado correctamente"));
  EsFactura(venta_, F + 1);
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

TEST_F(TimbradoDeVenta, NuncaDaUnFolioYaTimbrado) {
  // The counter was edited back, an invoice A42 is stored and a stamped A43 lies in the folder.
  const qint32 otra = NuevaVenta(8);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', Serie = 'A', Folio = %2 WHERE Id = %1;"
                                    "UPDATE Folios SET UltimoFolioFactura = 10;")
                         .arg(otra)
                         .arg(F + 1));
  const QByteArray ajeno = Leer(QStringLiteral(QUENTA_TEST_DATA "/samples/cfdi33_nomina12_stamped_test_02.xml"));
  ASSERT_TRUE(LeerTimbre(ajeno).presente);
  QFile f(Xml(F + 2));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ajeno);
  f.close();
  EXPECT_EQ(SiguienteFolioFactura(QStringLiteral("A"), venta_), F + 3);
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(venta_, F + 3);
  EXPECT_EQ(Leer(Xml(F + 2)), ajeno);
  EXPECT_EQ(Contador(), N(F + 3));
}

// The folios another clerk's program found held by genuine stamps of other documents are skipped,
// with a stamped file between them; a held folio of another series, or of the receipts' counter, is not.
TEST_F(TimbradoDeVenta, NuncaDaUnFolioQueRetieneUnTimbreAjeno) {
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO FoliosTimbradosAjenos (Tipo, Serie, Folio, UUID, Fecha) VALUES "
                                    "('FACTURA', 'A', %1, '11111111-1111-4111-8111-111111111111', '2026-12-10 11:00:00'), "
                                    "('FACTURA', 'A', %2, '22222222-2222-4222-8222-222222222222', '2026-12-10 11:00:00'), "
                                    "('FACTURA', 'A', %2, '33333333-3333-4333-8333-333333333333', '2026-12-10 11:00:00'), "
                                    "('FACTURA', 'A', %3, '44444444-4444-4444-8444-444444444444', '2026-12-10 11:00:00'), "
                                    "('FACTURA', 'B', %4, '55555555-5555-4555-8555-555555555555', '2026-12-10 11:00:00'), "
                                    "('PAGO', 'A', %4, '66666666-6666-4666-8666-666666666666', '2026-12-10 11:00:00');")
                         .arg(F + 1)
                         .arg(F + 2)
                         .arg(F + 4)
                         .arg(F + 5));
  const QByteArray ajeno = Leer(QStringLiteral(QUENTA_TEST_DATA "/samples/cfdi33_nomina12_stamped_test_02.xml"));
  ASSERT_TRUE(LeerTimbre(ajeno).presente);
  QFile f(Xml(F + 3));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ajeno);
  f.close();
  EXPECT_EQ(SiguienteFolioFactura(QStringLiteral("A"), venta_), F + 5);
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  EsFactura(venta_, F + 5);
  EXPECT_EQ(Contador(), N(F + 5));
  EXPECT_EQ(SiguienteFolioFactura(QStringLiteral("A"), 0), F + 6);
}

TEST_F(TimbradoDeVenta, CancelacionDescargaYAcuse) {
  UsuarioActual = std::make_unique<Usuarios>();
  UsuarioActual->setNombreCompleto(QStringLiteral("Ana Pérez"));
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  const QString cancela = CarpetaTemporal + QStringLiteral("/cancela.ini");

  // Download again: the provider's copy replaces the stored XML.
  ASSERT_TRUE(RecuperarXMLVenta(venta_)) << dialogos->Textos().join(u'\n').toStdString();
  const QString recuperado = CarpetaComprobantes + QStringLiteral("/Recuperacion_Factura_A%1.xml").arg(F + 1, 8, 10, QChar(u'0'));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("El archivo es ") + recuperado);
  EXPECT_EQ(Blob(venta_, "Archivo_XML"), Leer(recuperado) + QByteArray("\0\0", 2));

  // Refused by the provider, and the backup unreachable: the joined text holds "Respaldo", "PAC"
  // and "Cancelado", yet nothing was cancelled.
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelado"})", 1);
  EXPECT_FALSE(CancelarCFDIVenta(venta_));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  const auto& m = dialogos->Mostrados().back();
  EXPECT_TRUE(m.texto.contains(QStringLiteral("Respaldo")) && m.texto.contains(QStringLiteral("Cancelado")));
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Hubo un error ")));
  EXPECT_TRUE(m.texto.endsWith(QStringLiteral("\r\nNO Se CANCELÓ el CFDI")));
  EXPECT_EQ(m.titulo, QStringLiteral("Error al tratar de Cancelar CFDI"));
  EXPECT_EQ(m.icono, Mensajes::Icono::Critico);
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("ACTIVO"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Notas")), QString());
  EXPECT_FALSE(QFile::exists(cancela));

  // The request reached the provider and its answer never came: it may have cancelled it, and the
  // box says so and how to confirm it, never that it was not cancelled.
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "nada"})", 1);
  EXPECT_FALSE(CancelarCFDIVenta(venta_));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  const QString incierta = dialogos->Mostrados().back().texto;
  EXPECT_TRUE(incierta.contains(QStringLiteral("; no se sabe si cancelo el CFDI"))) << incierta.toStdString();
  EXPECT_TRUE(incierta.endsWith(QStringLiteral(
      "\r\nNO SE CONFIRMÓ la cancelación del CFDI: el PAC pudo haberla hecho. Vuelva a cancelarlo para confirmarla; "
      "si ya estaba cancelado, el PAC lo confirma y se registra.")))
      << incierta.toStdString();
  EXPECT_FALSE(incierta.contains(QStringLiteral("NO Se CANCELÓ")));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("ACTIVO"));

  // Refused, and the other cancellation that follows sent and left without an answer: the same.
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelado"})", 1);
  ecodex_->Programar("CancelaOtros", R"({"tipo": "nada"})", 1);
  EXPECT_FALSE(CancelarCFDIVenta(venta_));
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  const QString otros = dialogos->Mostrados().back().texto;
  EXPECT_TRUE(otros.contains(QStringLiteral("Ecodex: No Cancelado; no se sabe si cancelo el CFDI"))) << otros.toStdString();
  EXPECT_TRUE(otros.endsWith(QStringLiteral(
      "\r\nNO SE CONFIRMÓ la cancelación del CFDI: el PAC pudo haberla hecho. Vuelva a cancelarlo para confirmarla; "
      "si ya estaba cancelado, el PAC lo confirma y se registra.")))
      << otros.toStdString();
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("ACTIVO"));

  // The provider's own success cancels it, with the trail in the notes.
  ASSERT_TRUE(CancelarCFDIVenta(venta_)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("CANCELADO"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Notas")), QStringLiteral(" - CANCELADO POR Ana Pérez EL 10/12/2026 A LAS 12:00:00"));
  EXPECT_FALSE(QFile::exists(cancela));

  // A cancelled invoice fetches its acknowledgement and stores nothing.
  const QByteArray xml = Blob(venta_, "Archivo_XML");
  ASSERT_TRUE(RecuperarXMLVenta(venta_)) << dialogos->Textos().join(u'\n').toStdString();
  const QString acuse = CarpetaComprobantes + QStringLiteral("/AcuseDeCancelacion_Factura_A%1.xml").arg(F + 1, 8, 10, QChar(u'0'));
  EXPECT_TRUE(Leer(acuse).contains("EstatusUUID"));
  EXPECT_EQ(Blob(venta_, "Archivo_XML"), xml);

  // The status query's text, empty as the core's query gives it, in a box.
  StatusSatVenta(venta_);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().texto, QString());
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Informacion);

  // The QR picture written again; the verification text shown, nothing changed.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET ArchivoQrCode = NULL WHERE Id = %1").arg(venta_));
  EXPECT_FALSE(RestaurarQRVenta(venta_).isEmpty());
  EXPECT_TRUE(Blob(venta_, "ArchivoQrCode").startsWith("BM"));
  dialogos->ResponderTexto(QStringLiteral("otra cosa"));
  VerCadenaValidacionVenta(venta_);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Verificación on line"));
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("Cadena de validación"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("CANCELADO"));
}

// An invoice whose stored job text does not tell where it was stamped (an earlier version's row),
// with the test mode on: the sale window refuses its cancellation before its question, says why,
// and asks no provider.
TEST_F(TimbradoDeVenta, SinSaberDondeSeTimbroNoSeCancelaEnModoDePrueba) {
  AsegurarAplicacion();
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Archivo_txt = NULL WHERE Id = %1;"
                                    "INSERT INTO Config (Clave, Valor) VALUES ('TIMBRADO_DE_PRUEBA', '-1') ON CONFLICT "
                                    "(Clave) DO UPDATE SET Valor = excluded.Valor;")
                         .arg(venta_));
  ecodex_->Reiniciar();
  QPointer<frmABM_Ventas> v = new frmABM_Ventas;
  v->setId_Factura(venta_);
  v->show();
  QApplication::setActiveWindow(v);
  QApplication::processEvents();
  dialogos->Limpiar();
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(),
            QStringLiteral("No se sabe con qué servicio del PAC (de producción o de prueba) ni con qué RFC se timbró el "
                           "comprobante, y con la configuración de ahora su cancelación iría al servicio de prueba. No se "
                           "envía: si el comprobante es de producción, el servicio de prueba podría darlo por cancelado "
                           "mientras ante el SAT sigue vigente. Para cancelarlo, quite el \"Modo de prueba\" en \"Set Up\" "
                           "y vuelva a cancelarlo.\r\nNO Se CANCELÓ el CFDI")
                .toStdString());
  ASSERT_FALSE(dialogos->Mostrados().empty());
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Critico);
  ecodex_->Esperar();
  EXPECT_EQ(ecodex_->Solicitudes(), "[]");
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("ACTIVO"));
  delete v.data();
}

// The cancellation stores the sale as it stands once the provider has answered: a payment another
// computer recorded while the provider was being asked (its paid amount and balance) stays, and
// the sale is cancelled.
// A stamped invoice holding a stored amount that is no number is not cancelled: the monthly sums
// would move it as another amount, and an infinite one keeps the state change from being recorded
// once the provider has cancelled it. One box names the invoice and the value before the provider
// is asked; nothing changes. The infinite real goes last: once stored, the monthly sums cannot
// take it out again.
TEST_F(TimbradoDeVenta, UnaFacturaConUnImporteQueNoEsNumeroNoSeCancela) {
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Reiniciar();
  const struct {
    const char *columna, *valor, *mostrado;
  } casos[] = {
      {"Total", "'NaN'", "Total = «NaN»"},
      {"Pagado", "'inf'", "Pagado = «inf»"},
      {"Iva", "9e999", "Iva = «inf»"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    const QString antes = Campo(venta_, QString::fromLatin1(c.columna));
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET %1 = %2 WHERE Id = %3").arg(QLatin1String(c.columna), QLatin1String(c.valor)).arg(venta_));
    const QString fila = ConsultaDirecta(RutaBD, QStringLiteral("SELECT quote(Status) || quote(Notas) || quote(Total) || "
                                                                "quote(Iva) || quote(Pagado) FROM Ventas WHERE Id = %1").arg(venta_));
    const QString meses = ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(quote(Status) || quote(Total) || "
                                                                 "quote(Iva), ';') FROM VentasPorMes"));
    dialogos->Limpiar();
    EXPECT_FALSE(CancelarCFDIVenta(venta_));
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La factura A %1 guarda un valor que no es un número: %2. NO "
                                                             "se canceló el CFDI.")
                                                  .arg(F + 1)
                                                  .arg(QString::fromUtf8(c.mostrado))});
    EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 0);
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT quote(Status) || quote(Notas) || quote(Total) || quote(Iva) || "
                                                     "quote(Pagado) FROM Ventas WHERE Id = %1").arg(venta_)),
              fila);
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(quote(Status) || quote(Total) || quote(Iva), ';') "
                                                     "FROM VentasPorMes")),
              meses);
    if (QLatin1String(c.valor) != QLatin1String("9e999"))
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET %1 = %2 WHERE Id = %3").arg(QLatin1String(c.columna), antes).arg(venta_));
  }
}

TEST_F(TimbradoDeVenta, LaCancelacionConservaElPagoHechoDuranteLaLlamada) {
  UsuarioActual = std::make_unique<Usuarios>();
  UsuarioActual->setNombreCompleto(QStringLiteral("Ana Pérez"));
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Reiniciar();
  ecodex_->Programar("CancelaMultiple", quenta::prueba::kRetenerHastaSoltar, 1);
  // The other computer: once the provider holds the request, it records a payment of 50.00 and
  // lets the provider answer.
  bool pagado = false;
  std::thread otra([&] {
    for (int i = 0; i < 6000 && ecodex_->Cuenta("CancelaMultiple") == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ecodex_->Cuenta("CancelaMultiple") == 1) {
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Pagado = 500000, Saldo = 660000 WHERE Id = %1;").arg(venta_));
      pagado = true;
    }
    ecodex_->Soltar();
  });
  const bool cancelada = CancelarCFDIVenta(venta_);
  otra.join();
  ASSERT_TRUE(pagado);
  EXPECT_TRUE(cancelada) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("CANCELADO"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Notas")), QStringLiteral(" - CANCELADO POR Ana Pérez EL 10/12/2026 A LAS 12:00:00"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Pagado")), QStringLiteral("500000"));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Saldo")), QStringLiteral("660000"));
}

// A stamped file the journal writes where the invoice's file was missing gets the mode of every
// other document file (the library writes them 0666 less the umask): the other clerks' accounts
// read it. Both roads: the start's settlement and the invoice's own Timbrar.
TEST_F(TimbradoDeVenta, ElArchivoQueEscribeElDiarioLoLeenLosDemas) {
  const mode_t mascara = ::umask(022);
  struct Caso {
    const char* nombre;
    bool presion;
  };
  const Caso casos[] = {{"al iniciar", false}, {"al timbrar", true}};
  int folio = F;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const qint32 id = c.presion ? NuevaVenta(9) : venta_;
    ++folio;
    // Stamped, the answer lost, no download finds it yet.
    ecodex_->Reiniciar();
    ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})");
    ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
    ASSERT_EQ(Timbrar(id), ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Esperar();
    // The clerk removed the file; the provider now answers the download.
    ASSERT_TRUE(QFile::remove(Xml(folio)));
    ecodex_->Reiniciar();
    dialogos->Limpiar();
    if (c.presion) {
      EXPECT_EQ(TimbrarVenta(id), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    } else {
      RecuperarTimbradosPendientes(false);
    }
    EsFactura(id, folio);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Xml(folio)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
  ::umask(mascara);
}

// A crash at each step of the road, then the next start: no stamped invoice lost, no folio given
// twice, no stamped file overwritten.
std::string NombreDePaso(const ::testing::TestParamInfo<PasoTimbrado>& info) {
  static const char* const kNombres[] = {"Preparado", "Generado", "Enviado", "Llamada", "Timbrado", "Guardado"};
  return kNombres[static_cast<int>(info.param)];
}

// The sale window's checks run again once its question is answered, right before the provider is
// asked: a receipt, an active credit note or a cancellation another computer recorded while the
// question was open refuses with its one reason and nothing is sent; with nothing changed the
// same press cancels.
TEST_F(TimbradoDeVenta, LaCancelacionRevisaLaFacturaTrasLaPregunta) {
  AsegurarAplicacion();
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  const QString pregunta = QStringLiteral("¿Confirma CANCELAR el comprobante actual?");
  struct Caso {
    const char* nombre;
    const char* ajeno;  // what the other computer records while the question is open (%1: the sale)
    const char* aviso;
  };
  const Caso casos[] = {
      {"un recibo", "INSERT INTO Recibos (Id_Factura, status, UUID, ImpPagado) VALUES (%1, 'ACTIVO', 'AJENO', 100000)",
       "La factura seleccionada tiene  1 recibos asociados."},
      {"una nota de credito", "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, Total) VALUES (%1, 'NC', 1, "
                              "'ACTIVO', 100000)",
       "La factura seleccionada tiene  1 notas de crédito activas asociadas."},
      {"la cancelacion", "UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = %1", "La factura seleccionada ya está cancelada."},
      {"nada", nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Recibos; DELETE FROM Notas_de_Creditos; UPDATE Ventas SET Status = "
                                      "'ACTIVO' WHERE Id = %1;")
                           .arg(venta_));
    QPointer<frmABM_Ventas> v = new frmABM_Ventas;
    v->setId_Factura(venta_);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.texto != pregunta) return;
      if (c.ajeno) SqlDirecto(RutaBD, QString::fromUtf8(c.ajeno).arg(venta_));
      dialogos->Responder(Mensajes::Respuesta::Si);
    };
    const int antes = ecodex_->Cuenta("CancelaMultiple");
    dialogos->Limpiar();
    Pulsar(*v, 14);
    dialogos->alMostrar = {};
    const QStringList avisos = c.aviso ? QStringList{pregunta, QString::fromUtf8(c.aviso)} : QStringList{pregunta};
    EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(), avisos.join(u'\n').toStdString());
    EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple") - antes, c.aviso ? 0 : 1);
    // Only the press that went on wrote the trail.
    EXPECT_EQ(Campo(venta_, QStringLiteral("Notas")).isEmpty(), c.aviso != nullptr);
    if (!c.aviso) EXPECT_EQ(Campo(venta_, QStringLiteral("Status")), QStringLiteral("CANCELADO"));
    delete v.data();
  }
}

class MuerteDurante : public TimbradoDeVenta, public ::testing::WithParamInterface<PasoTimbrado> {
protected:
  // Before the document is sent no provider is asked, by the road or by the recovery.
  bool NecesitaPAC() const override { return GetParam() >= PasoTimbrado::Enviado; }
};

TEST_P(MuerteDurante, ElSiguienteInicioRecupera) {
  const PasoTimbrado paso = GetParam();
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    dialogos->Responder(Mensajes::Respuesta::Si);
    EstablecerObservadorDePasos([paso](PasoTimbrado p) {
      if (p == paso) ::raise(SIGKILL);
    });
    TimbrarVenta(venta_);
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;

  const QByteArray enCarpeta = Leer(Xml(F + 1));
  const int pendientes = RecuperarTimbradosPendientes(false);
  const bool timbrado = paso == PasoTimbrado::Timbrado || paso == PasoTimbrado::Guardado;
  if (timbrado) {
    EXPECT_EQ(pendientes, 0);
    EsFactura(venta_, F + 1, paso != PasoTimbrado::Guardado, paso == PasoTimbrado::Timbrado);
    // The stamped file is the one the provider gave, not another.
    EXPECT_EQ(LeerTimbre(Leer(Xml(F + 1))).uuid, LeerTimbre(enCarpeta).uuid);
    EXPECT_EQ(Contador(), N(F + 1));
  } else if (paso == PasoTimbrado::Enviado) {
    // Sent, the provider has nothing, the backup's answer is unknown: the folio stays reserved.
    EXPECT_EQ(pendientes, 1);
    EXPECT_EQ(Campo(venta_, QStringLiteral("Folio")), N(F + 1));
    EXPECT_EQ(Contador(), N(F));
    EXPECT_EQ(SiguienteFolioFactura(QStringLiteral("A"), NuevaVenta(8)), F + 2);
    ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    EsFactura(venta_, F + 1);
  } else {
    // Nothing reached the provider: the sale is its sales note again and the folio free.
    EXPECT_EQ(pendientes, 0);
    EsNota(venta_, 7);
    EXPECT_FALSE(QFile::exists(Xml(F + 1)));
    EXPECT_EQ(Contador(), N(F));
    EXPECT_EQ(SiguienteFolioFactura(QStringLiteral("A"), venta_), F + 1);
  }
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Ventas WHERE Comprobante = "
                                                   "'FACTURA' GROUP BY Serie, Folio HAVING COUNT(*) > 1)")),
            QStringLiteral("0"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Pasos, MuerteDurante,
                         ::testing::Values(PasoTimbrado::Preparado, PasoTimbrado::Generado, PasoTimbrado::Enviado,
                                           PasoTimbrado::Timbrado, PasoTimbrado::Guardado),
                         NombreDePaso);

// What a provider does with the stamping request, for the main provider (the backup reachable,
// asked only after a clear refusal) and for the backup (the main one refusing clearly). Whatever
// happens, the stamps the providers issued are the stamps the program stored: at most one per
// document, its folio on no other.
struct Conducta {
  const char* nombre;
  bool respaldo;       // the backup behaves so; else the main provider
  const char* accion;  // the fake's action for the stamping request ("" none)
  bool rechazo;        // a clear refusal: nothing stamped, the sale back to its note
  bool lento = false;  // the answer comes after the program stopped waiting (the fake holds it)
  bool disco = false;  // writing the stamped file fails on this machine
  bool alRespaldo = false;  // the main provider refuses clearly and the backup stamps
};

std::string NombreDeConducta(const ::testing::TestParamInfo<Conducta>& info) { return info.param.nombre; }
void PrintTo(const Conducta& c, std::ostream* os) { *os << c.nombre; }

class ConductaDelPAC : public TimbradoDeVenta, public ::testing::WithParamInterface<Conducta> {};

TEST_P(ConductaDelPAC, LosTimbresEmitidosSonLosGuardados) {
  const Conducta& c = GetParam();
  const char* const kRechazoEcodex = R"({"tipo": "fault", "texto": "(302) Sello mal formado"})";
  ConRespaldo();
  // The fake holds the request until the program gives up, whatever the machine's load; the
  // retry below gets the usual time-out back.
  if (c.lento) {
    ajustes_.segundosTotal = quenta::prueba::kSegundosConRetencion;
    EscribirAjustes();
  }
  FakePac& pac = c.respaldo ? *cd_ : *ecodex_;
  const char* operacion = c.respaldo ? "timbrar" : "TimbraXML";
  if (c.respaldo) ecodex_->Programar("TimbraXML", kRechazoEcodex);
  if (*c.accion) pac.Programar(operacion, c.accion, 1);
  const int antes = ecodex_->Timbres() + (cd_ ? cd_->Timbres() : 0);
  auto emitidos = [&] { return ecodex_->Timbres() + (cd_ ? cd_->Timbres() : 0) - antes; };

  // A full disk while the library writes the stamped file: files may not grow past the sealed
  // one's size until the library has answered.
  struct rlimit limite {};
  ::getrlimit(RLIMIT_FSIZE, &limite);
  if (c.disco) {
    ::signal(SIGXFSZ, SIG_IGN);
    EstablecerObservadorDePasos([&](PasoTimbrado p) {
      if (p == PasoTimbrado::Llamada) {
        struct rlimit lleno = limite;
        lleno.rlim_cur = static_cast<rlim_t>(QFileInfo(Xml(F + 1)).size());
        ::setrlimit(RLIMIT_FSIZE, &lleno);
      } else if (p == PasoTimbrado::Timbrado) {
        ::setrlimit(RLIMIT_FSIZE, &limite);
      }
    });
  }
  const ResultadoTimbrado primero = Timbrar(venta_);
  ::setrlimit(RLIMIT_FSIZE, &limite);
  EstablecerObservadorDePasos({});
  ecodex_->Esperar();
  if (cd_) cd_->Esperar();
  if (c.lento) {
    ajustes_.segundosTotal = quenta::prueba::kSegundosConRespuesta;
    EscribirAjustes();
  }
  // After an answer that may follow a stamp at the main provider the backup is never asked.
  if (!c.respaldo) {
    EXPECT_EQ(cd_->Cuenta("timbrar"), c.alRespaldo ? 1 : 0);
  }

  if (c.rechazo) {
    EXPECT_EQ(primero, ResultadoTimbrado::NoTimbrada) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(emitidos(), 0);
    EsNota(venta_, 7);
    EXPECT_FALSE(QFile::exists(Xml(F + 1)));
    EXPECT_EQ(Pendientes(), QStringLiteral("0"));
    EXPECT_EQ(Contador(), N(F));
    return;
  }
  EXPECT_NE(primero, ResultadoTimbrado::NoTimbrada) << dialogos->Textos().join(u'\n').toStdString();
  if (primero == ResultadoTimbrado::Pendiente) {
    // The folio stays with the sale and the sealed document stays for the retry.
    EXPECT_EQ(Campo(venta_, QStringLiteral("Folio")), N(F + 1));
    EXPECT_TRUE(QFile::exists(Xml(F + 1)));
    EXPECT_EQ(Contador(), N(F));
    // The next start settles what a download finds; the user's retry sends the same document again.
    RecuperarTimbradosPendientes(false);
    if (Pendientes() == QStringLiteral("1")) {
      ASSERT_EQ(Timbrar(venta_), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
    }
  }
  // The library could not write what the provider answered: the stamp came by the download.
  if (c.disco) {
    EXPECT_GE(ecodex_->Cuenta("ObtenerComprobante"), 1);
  }
  EXPECT_EQ(emitidos(), 1);
  EsFactura(venta_, F + 1);
  EXPECT_EQ(Contador(), N(F + 1));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE Serie = 'A' AND Folio = %1").arg(F + 1)),
            QStringLiteral("1"));
}

const char* const kPaginaDeError = R"({"tipo": "hacer_y_cuerpo", "estado": 500, "cuerpo": "<html><body>Service Unavailable</body></html>"})";
const char* const kIlegible = R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})";

INSTANTIATE_TEST_SUITE_P(
    Proveedores, ConductaDelPAC,
    ::testing::Values(Conducta{"PrincipalTimbraYDaErrorHTTP", false, kPaginaDeError, false},
                      Conducta{"PrincipalTimbraYDaBasura", false, kIlegible, false},
                      Conducta{"PrincipalTimbraYCorta", false, R"({"tipo": "cortar"})", false},
                      Conducta{"PrincipalDiceYaTimbrado", false, R"({"tipo": "ya_timbrado"})", false},
                      Conducta{"PrincipalRechaza", false, R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", false,
                               false, false, true},
                      Conducta{"PrincipalTardaDemasiado", false, quenta::prueba::kRetenerHastaQueCierre, false, true},
                      Conducta{"DiscoLlenoAlGuardarLaRespuesta", false, "", false, false, true},
                      Conducta{"RespaldoTimbraYDaErrorHTTP", true, kPaginaDeError, false},
                      Conducta{"RespaldoTimbraYDaBasura", true, kIlegible, false},
                      Conducta{"RespaldoTimbraYCorta", true, R"({"tipo": "cortar"})", false},
                      Conducta{"RespaldoDiceYaTimbrado", true, R"({"tipo": "ya_timbrado"})", false},
                      Conducta{"RespaldoRechaza", true, R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})", true},
                      Conducta{"RespaldoTardaDemasiado", true, quenta::prueba::kRetenerHastaQueCierre, false, true}),
    NombreDeConducta);

}  // namespace

namespace {

// Two clerks on one issuer database, as two real processes: the first stops at a step of its
// stamping while the second starts and stamps another sale; the first then goes on. Both sales
// end stamped, under different folios, and neither file is written over.
class DosProcesos : public TimbradoDeVenta, public ::testing::WithParamInterface<PasoTimbrado> {};

TEST_P(DosProcesos, CadaUnoTimbraLoSuyo) {
  const qint32 otra = NuevaVenta(8);
  const int antes = ecodex_->Timbres();
  int listo[2], seguir[2];
  ASSERT_EQ(::pipe(listo), 0);
  ASSERT_EQ(::pipe(seguir), 0);
  const PasoTimbrado alto = GetParam();
  const pid_t primero = ::fork();
  ASSERT_GE(primero, 0);
  if (primero == 0) {
    dialogos->Responder(Mensajes::Respuesta::Si);
    EstablecerObservadorDePasos([&](PasoTimbrado p) {
      if (p != alto) return;
      char c = 1;
      if (::write(listo[1], &c, 1) != 1 || ::read(seguir[0], &c, 1) != 1) ::_exit(4);
    });
    ::_exit(TimbrarVenta(venta_) == ResultadoTimbrado::Timbrada ? 0 : 3);
  }
  char c = 0;
  ASSERT_EQ(::read(listo[0], &c, 1), 1);

  // The second clerk works from a temporary folder of its own, as another user does.
  const QString propia = Datos() + QStringLiteral("/tmp_segundo");
  ASSERT_TRUE(QDir().mkpath(propia));
  CarpetaTemporal = propia;

  // The second clerk's start leaves the first one's attempt alone, and its stamping takes the
  // next folio.
  EXPECT_EQ(RecuperarTimbradosPendientes(false), 1);
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));
  ASSERT_EQ(Timbrar(otra), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  const QByteArray segundo = Leer(Xml(F + 2));

  ASSERT_EQ(::write(seguir[1], &c, 1), 1);
  int estado = 0;
  ASSERT_EQ(::waitpid(primero, &estado, 0), primero);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
  for (int fd : {listo[0], listo[1], seguir[0], seguir[1]}) ::close(fd);

  EsFactura(venta_, F + 1);
  EsFactura(otra, F + 2);
  EXPECT_EQ(Leer(Xml(F + 2)), segundo);
  EXPECT_NE(LeerTimbre(Leer(Xml(F + 1))).uuid, LeerTimbre(segundo).uuid);
  EXPECT_EQ(ecodex_->Timbres() - antes, 2);
  EXPECT_EQ(Contador(), N(F + 2));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Pasos, DosProcesos,
                         ::testing::Values(PasoTimbrado::Preparado, PasoTimbrado::Generado, PasoTimbrado::Enviado),
                         NombreDePaso);

}  // namespace

namespace {

// A stand-in kind of stamped document, declared as every kind is: its rows in a table of its
// own (DocumentosDePrueba), its own counter and series "P", its files in a folder of its own; the
// document is a sale's invoice text under the attempt's series and folio. A stamp also adds 1 to
// the source sale's Pagado, in the same transaction.
class DocumentoDePrueba final : public ClaseDeTimbrado {
public:
  explicit DocumentoDePrueba(QString carpeta) : carpeta_(std::move(carpeta)) {}
  QString Tipo() const override { return QStringLiteral("PRUEBA"); }
  QString Nombre(const IntentosDeTimbrado& i) const override {
    return QStringLiteral("el documento de prueba ") + i.Serie() + QString::number(i.Folio());
  }
  QString TextoDeError() const override { return QStringLiteral("Error al timbrar el documento de prueba."); }
  QString NombreDeJob() const override { return QStringLiteral("prueba_temp.ini"); }
  bool Timbrable(qint32 id) const override { return Uno(QStringLiteral("SELECT COUNT(*) FROM DocumentosDePrueba WHERE Id = ? AND UUID IS NULL"), id) == 1; }
  QString SerieNueva() const override { return QStringLiteral("P"); }
  qint64 UltimoFolio(const QString&) const override { return Uno(QStringLiteral("SELECT Ultimo FROM ContadorDePrueba"), 0); }
  QString RutaXML(const QString& serie, qint32 folio) const override {
    return carpeta_ + QStringLiteral("/Prueba_") + serie + QString::number(folio) + QStringLiteral(".xml");
  }
  QString ClaveLlave() const override {
    Folios f;
    f.Cargar(1);
    return f.Clave();
  }
  QString Preparar(IntentosDeTimbrado& intento) const override {
    const qint64 venta = Uno(QStringLiteral("SELECT Id_Venta FROM DocumentosDePrueba WHERE Id = ?"), intento.Id_Documento());
    if (!GestorBD->EjecutarSQL(QStringLiteral("UPDATE DocumentosDePrueba SET Serie = ?, Folio = ? WHERE Id = ?"),
                               {intento.Serie(), static_cast<qint64>(intento.Folio()), static_cast<qint64>(intento.Id_Documento())}) ||
        !GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Serie = ?, Folio = ? WHERE Id = ?"),
                               {intento.Serie(), static_cast<qint64>(intento.Folio()), venta}))
      return {};
    QString texto = ArmarIniFactura(static_cast<qint32>(venta));
    texto.replace(RutaXMLFactura(intento.Serie(), intento.Folio()), RutaXML(intento.Serie(), intento.Folio()));
    return texto;
  }
  QString TextoDeJob(const IntentosDeTimbrado& intento) const override {
    const qint64 venta = Uno(QStringLiteral("SELECT Id_Venta FROM DocumentosDePrueba WHERE Id = ?"), intento.Id_Documento());
    QString texto = ArmarIniFactura(static_cast<qint32>(venta));
    return texto.replace(RutaXMLFactura(intento.Serie(), intento.Folio()), RutaXML(intento.Serie(), intento.Folio()));
  }
  bool GuardarSello(const IntentosDeTimbrado& intento, const QString& sello, const QString&) const override {
    return GestorBD->EjecutarSQL(QStringLiteral("UPDATE DocumentosDePrueba SET Sello = ? WHERE Id = ?"),
                                 {sello, static_cast<qint64>(intento.Id_Documento())});
  }
  QString SelloEmisor(const IntentosDeTimbrado& intento) const override {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Sello FROM DocumentosDePrueba WHERE Id = ?"),
                                                {static_cast<qint64>(intento.Id_Documento())});
    return r.Filas() > 0 ? r.Campo(0, 0).Texto() : QString();
  }
  bool GuardarTimbre(const IntentosDeTimbrado& intento, const ResultadoPAC& r) const override {
    const qint64 id = intento.Id_Documento();
    return GestorBD->EjecutarSQL(QStringLiteral("UPDATE DocumentosDePrueba SET UUID = ? WHERE Id = ?"),
                                 {LeerTimbre(r.xml).uuid, id}) &&
           GestorBD->EjecutarSQL(QStringLiteral("UPDATE ContadorDePrueba SET Ultimo = MAX(Ultimo, ?)"),
                                 {static_cast<qint64>(intento.Folio())}) &&
           GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Pagado = Pagado + 1 WHERE Id = (SELECT Id_Venta "
                                                "FROM DocumentosDePrueba WHERE Id = ?)"),
                                 {id});
  }
  bool Devolver(const IntentosDeTimbrado& intento) const override {
    return GestorBD->EjecutarSQL(QStringLiteral("UPDATE DocumentosDePrueba SET Serie = NULL, Folio = NULL WHERE Id = ?"),
                                 {static_cast<qint64>(intento.Id_Documento())});
  }
  QString JobDeDescarga(const IntentosDeTimbrado& intento) const override {
    return GrabarIniRecuperarCFDI(static_cast<qint32>(
        Uno(QStringLiteral("SELECT Id_Venta FROM DocumentosDePrueba WHERE Id = ?"), intento.Id_Documento())));
  }

private:
  static qint64 Uno(const QString& sql, qint64 id) {
    Conexion c(*GestorBD);
    const Recordset r = sql.contains(u'?') ? GestorBD->RetornarDatos(sql, {id}) : GestorBD->RetornarDatos(sql);
    return r.Filas() > 0 ? r.Campo(0, 0).Entero() : -1;
  }
  QString carpeta_;
};

// The stand-in kind killed at each step of the road, then the next start: what the kind's
// declaration says happens, and nothing else.
class ClaseSustituta : public TimbradoDeVenta, public ::testing::WithParamInterface<PasoTimbrado> {
protected:
  bool NecesitaPAC() const override { return GetParam() >= PasoTimbrado::Enviado; }
  void SetUp() override {
    TimbradoDeVenta::SetUp();
    carpeta_ = Datos() + QStringLiteral("/prueba");
    ASSERT_TRUE(QDir().mkpath(carpeta_));
    SqlDirecto(RutaBD, QStringLiteral("CREATE TABLE DocumentosDePrueba (Id INTEGER PRIMARY KEY, Id_Venta INTEGER, "
                                      "Serie TEXT, Folio INTEGER, Sello TEXT, UUID TEXT);"
                                      "CREATE TABLE ContadorDePrueba (Ultimo INTEGER);"
                                      "INSERT INTO ContadorDePrueba VALUES (%1);"
                                      "INSERT INTO DocumentosDePrueba (Id, Id_Venta) VALUES (1, %2);")
                           .arg(F)
                           .arg(venta_));
    RegistrarClaseDeTimbrado(std::make_unique<DocumentoDePrueba>(carpeta_));
  }
  QString Documento(const QString& columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM DocumentosDePrueba WHERE Id = 1").arg(columna));
  }
  QString carpeta_;
};

TEST_P(ClaseSustituta, ElSiguienteInicioLaResuelve) {
  const PasoTimbrado paso = GetParam();
  const ClaseDeTimbrado& clase = *ClaseDeTimbradoRegistrada(QStringLiteral("PRUEBA"));
  const QString archivo = clase.RutaXML(QStringLiteral("P"), F + 1);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    EstablecerObservadorDePasos([paso](PasoTimbrado p) {
      if (p == paso) ::raise(SIGKILL);
    });
    TimbrarDocumento(clase, 1);
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;

  const int pendientes = RecuperarTimbradosPendientes(false);
  if (paso == PasoTimbrado::Timbrado || paso == PasoTimbrado::Guardado) {
    EXPECT_EQ(pendientes, 0);
  } else if (paso == PasoTimbrado::Enviado) {
    // Sent but not stamped: the folio stays with the document until the retry sends it again.
    EXPECT_EQ(pendientes, 1);
    EXPECT_EQ(Documento(QStringLiteral("Folio")), N(F + 1));
    EXPECT_EQ(SiguienteFolio(clase, QStringLiteral("P"), 2), F + 2);
    dialogos->Responder(Mensajes::Respuesta::Aceptar);
    ASSERT_EQ(TimbrarDocumento(clase, 1), ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
  } else {
    // Nothing reached a provider: the kind gave back what it took.
    EXPECT_EQ(pendientes, 0);
    EXPECT_EQ(Documento(QStringLiteral("Serie")), QStringLiteral("<null>"));
    EXPECT_EQ(Documento(QStringLiteral("UUID")), QStringLiteral("<null>"));
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Ultimo FROM ContadorDePrueba")), N(F));
    EXPECT_EQ(Campo(venta_, QStringLiteral("Pagado")), QStringLiteral("0"));
    EXPECT_EQ(SiguienteFolio(clase, QStringLiteral("P"), 1), F + 1);
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PRUEBA'")),
              QStringLiteral("DESHECHO"));
    return;
  }
  // Stamped: the stored UUID is the file's, the counter and the other change moved once.
  const DatosTimbre t = LeerTimbre(Leer(archivo));
  ASSERT_TRUE(t.presente);
  EXPECT_EQ(t.folio, N(F + 1));
  EXPECT_EQ(Documento(QStringLiteral("UUID")), t.uuid);
  EXPECT_EQ(Documento(QStringLiteral("Sello")), t.selloComprobante);
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Ultimo FROM ContadorDePrueba")), N(F + 1));
  EXPECT_EQ(Campo(venta_, QStringLiteral("Pagado")), QStringLiteral("1"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PRUEBA'")),
            QStringLiteral("TIMBRADO"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Pasos, ClaseSustituta,
                         ::testing::Values(PasoTimbrado::Preparado, PasoTimbrado::Generado, PasoTimbrado::Enviado,
                                           PasoTimbrado::Timbrado, PasoTimbrado::Guardado),
                         NombreDePaso);

// The stamp button of the sale window stamps the note the window shows, or nothing. Another
// computer is a second connection writing what its sale window saves.
class TimbrarLoQueSeMuestra : public TimbradoDeVenta {
public:
  // What the window shows: a text box, the first line's description in the grid.
  QString Txt(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n))->text(); }
  QString Concepto() { return Control<Grilla>(*v, QStringLiteral("vsGrilla"))->Texto(1, 5); }

protected:
  void SetUp() override {
    TimbradoDeVenta::SetUp();
    if (HasFatalFailure()) return;
    AsegurarAplicacion();
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    AccionesVenta::Registradas() = {};  // the window's own actions
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    ConRespaldo();
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C2', 'ZZ OTRO CLIENTE SA', "
                                      "'XAXX010101000')"));
  }
  void TearDown() override {
    delete v.data();
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    AccionesVenta::Registradas() = {};
    TimbradoDeVenta::TearDown();
  }
  // A note NV<folioNota> of customer C1, as NuevaVenta makes it.
  qint32 Nota(int folioNota) {
    const qint32 id = NuevaVenta(folioNota);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'C1') "
                                      "WHERE Id = %1")
                           .arg(id));
    return id;
  }
  void Abrir(qint32 id) {
    delete v.data();
    v = new frmABM_Ventas;
    v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  // Every request either provider has received.
  int Solicitudes() {
    auto n = [](FakePac& f) {
      return static_cast<int>(QJsonDocument::fromJson(QByteArray::fromStdString(f.Solicitudes())).array().size());
    };
    return n(*ecodex_) + n(*cd_);
  }
  static QString Pregunta(int folio) {
    return QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A%1 ?").arg(folio, 8, 10, QChar(u'0'));
  }
  QString Intentos(qint32 id) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Id_Documento = %1").arg(id));
  }
  // Timbrar pressed once the second connection has written `sql`: before the press, or while the
  // question is open (then answered Yes). The provider requests counted before the press.
  int PulsarTrasOtro(const QString& sql, bool conLaPregunta) {
    dialogos->Limpiar();
    bool escrito = false;
    if (conLaPregunta) {
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (d.botones != Mensajes::Botones::SiNo) return;
        SqlDirecto(RutaBD, sql);
        escrito = true;
        dialogos->Responder(Mensajes::Respuesta::Si);
      };
    } else {
      SqlDirecto(RutaBD, sql);
      escrito = true;
    }
    const int antes = Solicitudes();
    Pulsar(*v, 15);
    dialogos->alMostrar = {};
    EXPECT_TRUE(escrito);
    return antes;
  }
  // The press took nothing for note `id`: no provider request since `antes`, the counter still at
  // `folio`, no attempt.
  void NadaTomado(qint32 id, int antes, int folio) {
    EXPECT_EQ(Solicitudes(), antes) << "a provider was asked";
    EXPECT_EQ(Contador(), N(folio));
    EXPECT_EQ(Intentos(id), QStringLiteral("0"));
  }
  // The next press on the shown note: one question, one success, invoice A<folio>; its stored XML.
  QByteArray TimbrarOtraVez(qint32 id, int folio) {
    dialogos->Limpiar();
    dialogos->Responder(Mensajes::Respuesta::Si);
    Pulsar(*v, 15);
    EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(folio), kExito}));
    EsFactura(id, folio);
    return Blob(id, "Archivo_XML");
  }

  static inline const QString kExito = QStringLiteral("El comprobante se ha timbrado correctamente");
  static inline const QString kModificada =
      QStringLiteral("Otro usuario modificó esta nota de venta mientras usted la tenía abierta. No se timbró; revise la "
                     "nota que se muestra y vuelva a timbrar si es correcta.");
  static inline const QString kEliminada =
      QStringLiteral("Otro usuario eliminó esta nota de venta mientras usted la tenía abierta. No se timbró.");
  QPointer<frmABM_Ventas> v;
};

// Another computer changed the note's customer, a line, or its amount, or deleted it, after the
// window read it: before the press, or while the question is open. No provider is asked, no
// folio or attempt is taken, one box says so and the window shows the note as stored; the next
// press stamps exactly that note.
TEST_F(TimbrarLoQueSeMuestra, UnaNotaQueOtroCambioNoSeTimbraComoLaVentanaLaMostraba) {
  struct Caso {
    const char* nombre;
    const char* otro;  // what the second connection writes (%1: the note)
    bool conLaPregunta;
    bool eliminada;
    QString (*muestra)(TimbrarLoQueSeMuestra&);  // what the window shows afterwards
    const char* mostrado;
    const char* enLaFactura;  // in the invoice the next press stamps
  };
  auto cliente = [](TimbrarLoQueSeMuestra& t) { return t.Txt("txtId_Cliente"); };
  auto concepto = [](TimbrarLoQueSeMuestra& t) { return t.Concepto(); };
  auto total = [](TimbrarLoQueSeMuestra& t) { return t.Txt("txtTotal"); };
  const char* kCliente = "UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'C2') WHERE Id = %1";
  const char* kLinea = "UPDATE Ventas_Detalles SET Articulo = 'Articulo corregido' WHERE Id_Venta = %1";
  // Ten pieces in place of one: 1,000.00 + 16% VAT.
  const char* kImporte =
      "UPDATE Ventas SET SubTotal1 = 10000000, Iva = 1600000, Total = 11600000, SubTotalFinal = 10000000, Saldo = "
      "11600000 WHERE Id = %1; UPDATE Ventas_Detalles SET Cantidad = 10, SubTotal1 = 10000000, SubTotalFinal = 10000000, "
      "IVA = 1600000, Total = 11600000 WHERE Id_Venta = %1";
  const char* kBorrada = "DELETE FROM Ventas_Detalles WHERE Id_Venta = %1; DELETE FROM Ventas WHERE Id = %1";
  const Caso casos[] = {
      {"el cliente", kCliente, false, false, cliente, "C2 - ZZ OTRO CLIENTE SA - RFC XAXX010101000",
       "Nombre=\"ZZ OTRO CLIENTE SA\""},
      {"el cliente, con la pregunta abierta", kCliente, true, false, cliente,
       "C2 - ZZ OTRO CLIENTE SA - RFC XAXX010101000", "Nombre=\"ZZ OTRO CLIENTE SA\""},
      {"una linea", kLinea, false, false, concepto, "Articulo corregido", "Descripcion=\"Articulo corregido\""},
      {"una linea, con la pregunta abierta", kLinea, true, false, concepto, "Articulo corregido",
       "Descripcion=\"Articulo corregido\""},
      {"el importe", kImporte, false, false, total, "$1,160.00", "Total=\"1160\""},
      {"el importe, con la pregunta abierta", kImporte, true, false, total, "$1,160.00", "Total=\"1160\""},
      {"eliminada", kBorrada, false, true, nullptr, nullptr, nullptr},
      {"eliminada con la pregunta abierta", kBorrada, true, true, nullptr, nullptr, nullptr},
  };
  int folio = F;
  int nota = 20;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const qint32 id = Nota(++nota);
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    ASSERT_EQ(Txt("txtTotal"), QStringLiteral("$116.00"));
    const int antes = PulsarTrasOtro(QString::fromLatin1(c.otro).arg(id), c.conLaPregunta);
    if (HasFatalFailure()) return;
    const QString aviso = c.eliminada ? kEliminada : kModificada;
    EXPECT_EQ(dialogos->Textos(), c.conLaPregunta ? QStringList({Pregunta(folio + 1), aviso}) : QStringList{aviso});
    NadaTomado(id, antes, folio);
    EXPECT_FALSE(v->Ocupada());
    if (c.eliminada) {
      EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE Id = %1").arg(id)),
                QStringLiteral("0"));
      EXPECT_NE(v->IdVentaActual(), id) << "the window still shows the deleted note";
      continue;
    }
    EsNota(id, nota);
    ASSERT_EQ(v->IdVentaActual(), id);
    EXPECT_EQ(c.muestra(*this), QString::fromUtf8(c.mostrado));

    // The clerk looks at the note as it is now, and stamps it.
    const QByteArray xml = TimbrarOtraVez(id, ++folio);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(xml.contains(c.enLaFactura)) << xml.toStdString();
    EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtFolio"),
              QStringLiteral("FACTURA %1").arg(folio, 8, 10, QChar(u'0')));
    if (HasFatalFailure()) return;
  }
}

// The invoice's Receptor element as stamped in the sale's stored XML.
QString ReceptorDe(const QByteArray& xml) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<cfdi:Receptor [^>]*>")).match(QString::fromUtf8(xml));
  return m.hasMatch() ? m.captured(0) : QString();
}

const QString kClienteModificado =
    QStringLiteral("Otro usuario modificó el cliente de esta nota de venta mientras usted la tenía abierta. No se "
                   "timbró; revise los datos del cliente que se muestran y vuelva a timbrar si son correctos.");

// Another computer changed the name or RFC of the note's customer (the Clientes row, the note
// untouched) after the window read it: before the press, or while the question is open. No
// provider is asked, no folio or attempt is taken, one box says so, the window shows the customer
// as stored; the next press stamps the stored name and RFC in the Receptor.
TEST_F(TimbrarLoQueSeMuestra, UnClienteQueOtroCambioNoSeTimbraComoLaVentanaLoMostraba) {
  struct Caso {
    const char* nombre;
    const char* otro;  // what the second connection writes to customer C1
    bool conLaPregunta;
    const char* mostrado;  // the customer box afterwards
    const char* rfc;
    const char* razon;
  };
  const Caso casos[] = {
      {"el nombre", "UPDATE Clientes SET Cliente = 'PUBLICO RENOMBRADO POR B' WHERE Codigo = 'C1'", false,
       "C1 - PUBLICO RENOMBRADO POR B - RFC XAXX010101000", "XAXX010101000", "PUBLICO RENOMBRADO POR B"},
      {"el RFC", "UPDATE Clientes SET RFC = 'XEXX010101000' WHERE Codigo = 'C1'", false,
       "C1 - PUBLICO EN GENERAL - RFC XEXX010101000", "XEXX010101000", "PUBLICO EN GENERAL"},
      {"el nombre y el RFC, con la pregunta abierta",
       "UPDATE Clientes SET Cliente = 'BAR W7 RENOMBRADO POR B', RFC = 'XEXX010101000' WHERE Codigo = 'C1'", true,
       "C1 - BAR W7 RENOMBRADO POR B - RFC XEXX010101000", "XEXX010101000", "BAR W7 RENOMBRADO POR B"},
      {"el RFC, con la pregunta abierta", "UPDATE Clientes SET RFC = 'XEXX010101000' WHERE Codigo = 'C1'", true,
       "C1 - PUBLICO EN GENERAL - RFC XEXX010101000", "XEXX010101000", "PUBLICO EN GENERAL"},
  };
  int folio = F;
  int nota = 100;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'PUBLICO EN GENERAL', RFC = 'XAXX010101000' "
                                      "WHERE Codigo = 'C1'"));
    const qint32 id = Nota(++nota);
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    ASSERT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO EN GENERAL - RFC XAXX010101000"));
    const int antes = PulsarTrasOtro(QString::fromUtf8(c.otro), c.conLaPregunta);
    if (HasFatalFailure()) return;
    EXPECT_EQ(dialogos->Textos(),
              c.conLaPregunta ? QStringList({Pregunta(folio + 1), kClienteModificado}) : QStringList{kClienteModificado});
    NadaTomado(id, antes, folio);
    EsNota(id, nota);
    ASSERT_EQ(v->IdVentaActual(), id);
    EXPECT_EQ(Txt("txtId_Cliente"), QString::fromUtf8(c.mostrado));

    // The clerk looks at the customer as it is now, and stamps the note.
    const QString receptor = ReceptorDe(TimbrarOtraVez(id, ++folio));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(receptor.contains(QStringLiteral("Rfc=\"%1\"").arg(QString::fromUtf8(c.rfc)))) << receptor.toStdString();
    EXPECT_TRUE(receptor.contains(QStringLiteral("Nombre=\"%1\"").arg(QString::fromUtf8(c.razon)))) << receptor.toStdString();
    if (HasFatalFailure()) return;
  }
}

// A receiver the invoice can't carry: the note's customer row is gone (deleted by another
// computer after the window read it, before the press or while the question is open, or already
// gone when the window read the note), or it has no RFC. One box before any provider is asked; no
// folio, no attempt. The stamping of a stored sale without a window refuses the same.
TEST_F(TimbrarLoQueSeMuestra, UnaNotaSinClienteOSinRFCNoSeEnviaAlPAC) {
  enum class Cuando { AntesDePulsar, ConLaPregunta, AntesDeAbrirla, SinVentana };
  struct Caso {
    const char* nombre;
    const char* otro;  // what the second connection writes (customer C3 of note %1)
    Cuando cuando;
    const char* aviso;
  };
  const char* kBorrado = "DELETE FROM Clientes WHERE Codigo = 'C3'";
  const char* kSinRFC = "UPDATE Clientes SET RFC = '' WHERE Codigo = 'C3'";
  const char* kEliminado = "Otro usuario eliminó el cliente C3 - ZZO COMERCIAL de esta nota de venta mientras usted "
                           "la tenía abierta. No se timbró; elija el cliente de la nota y vuelva a timbrar.";
  const char* kNoExiste =
      "El cliente de esta nota de venta ya no existe. No se timbró; elija el cliente de la nota y vuelva a timbrar.";
  const char* kNoTieneRFC = "El cliente C3 - ZZO COMERCIAL no tiene RFC, y sin él no se puede timbrar. No se timbró; "
                            "capture su RFC en Clientes y vuelva a timbrar.";
  const Caso casos[] = {
      {"borrado antes de pulsar", kBorrado, Cuando::AntesDePulsar, kEliminado},
      {"borrado con la pregunta abierta", kBorrado, Cuando::ConLaPregunta, kEliminado},
      {"borrado antes de abrir la nota", kBorrado, Cuando::AntesDeAbrirla, kNoExiste},
      {"borrado, sin ventana", kBorrado, Cuando::SinVentana, kNoExiste},
      {"sin RFC al abrir la nota", kSinRFC, Cuando::AntesDeAbrirla, kNoTieneRFC},
      {"sin RFC, sin ventana", kSinRFC, Cuando::SinVentana, kNoTieneRFC},
  };
  int nota = 120;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'C3'; INSERT INTO Clientes (Codigo, Cliente, "
                                      "RFC) VALUES ('C3', 'ZZO COMERCIAL', 'XAXX010101000')"));
    const qint32 id = Nota(++nota);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'C3') "
                                      "WHERE Id = %1")
                           .arg(id));
    const QString sql = QString::fromLatin1(c.otro);
    if (c.cuando == Cuando::AntesDeAbrirla || c.cuando == Cuando::SinVentana) SqlDirecto(RutaBD, sql);
    dialogos->Limpiar();
    const int antes = Solicitudes();
    if (c.cuando == Cuando::SinVentana) {
      EXPECT_EQ(TimbrarVenta(id), ResultadoTimbrado::NoTimbrada);
    } else {
      Abrir(id);
      ASSERT_EQ(v->IdVentaActual(), id);
      bool escrito = c.cuando == Cuando::AntesDeAbrirla;
      if (c.cuando == Cuando::ConLaPregunta) {
        dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
          if (d.botones != Mensajes::Botones::SiNo) return;
          SqlDirecto(RutaBD, sql);
          escrito = true;
          dialogos->Responder(Mensajes::Respuesta::Si);
        };
      } else if (c.cuando == Cuando::AntesDePulsar) {
        SqlDirecto(RutaBD, sql);
        escrito = true;
      }
      Pulsar(*v, 15);
      dialogos->alMostrar = {};
      ASSERT_TRUE(escrito);
    }
    const QString aviso = QString::fromUtf8(c.aviso);
    EXPECT_EQ(dialogos->Textos(),
              c.cuando == Cuando::ConLaPregunta ? QStringList({Pregunta(F + 1), aviso}) : QStringList{aviso});
    NadaTomado(id, antes, F);
    EsNota(id, nota);
    if (HasFatalFailure()) return;
  }
}

// No false alarm: another computer changed another customer, saved the note's customer with
// nothing changed, or changed a field of it the invoice does not take; or the window itself gave
// the note another customer. One question, one success, the receiver as stored.
TEST_F(TimbrarLoQueSeMuestra, UnClienteComoSeMuestraSeTimbraSinAviso) {
  struct Caso {
    const char* nombre;
    const char* otro;  // what the second connection writes; none: the window picks customer C2
    const char* razon;
  };
  const Caso casos[] = {
      {"otro cliente cambiado", "UPDATE Clientes SET Cliente = 'ZZ RENOMBRADO', RFC = 'XEXX010101000' WHERE Codigo = 'C2'",
       "PUBLICO EN GENERAL"},
      {"el mismo cliente guardado sin cambios",
       "UPDATE Clientes SET Codigo = Codigo, Cliente = Cliente, RFC = RFC, Email = Email WHERE Codigo = 'C1'",
       "PUBLICO EN GENERAL"},
      {"un dato que la factura no toma", "UPDATE Clientes SET Telefono = '5555555555', Email = 'b@example.com' WHERE "
                                         "Codigo = 'C1'",
       "PUBLICO EN GENERAL"},
      {"la ventana le dio otro cliente", nullptr, "ZZ OTRO CLIENTE SA"},
  };
  int folio = F;
  int nota = 140;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'ZZ OTRO CLIENTE SA', RFC = 'XAXX010101000' WHERE "
                                      "Codigo = 'C2'"));
    const qint32 id = Nota(++nota);
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    dialogos->Limpiar();
    if (c.otro) {
      SqlDirecto(RutaBD, QString::fromLatin1(c.otro));
    } else {
      Pulsar(*v, 6);
      AlMostrarModal([](QDialog& d) {
        auto* b = Control<Grilla>(d, QStringLiteral("VSBuscar"));
        const int fila = b->BuscarFila(QStringLiteral("C2"), 1, 2);
        ASSERT_GT(fila, 0);
        b->setFilaActual(fila);
        Pulsar(d, 0);
      });
      Control<QPushButton>(*v, QStringLiteral("cmdSelCliente"))->click();
      dialogos->Responder(Mensajes::Respuesta::Si);
      Pulsar(*v, 8);
      ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."));
    }
    const int antes = Solicitudes();
    dialogos->Limpiar();
    dialogos->Responder(Mensajes::Respuesta::Si);
    Pulsar(*v, 15);
    ASSERT_EQ(dialogos->Textos(), QStringList({Pregunta(folio + 1), kExito}));
    EXPECT_GT(Solicitudes(), antes);
    EsFactura(id, ++folio);
    const QString receptor = ReceptorDe(Blob(id, "Archivo_XML"));
    EXPECT_TRUE(receptor.contains(QStringLiteral("Nombre=\"%1\"").arg(QString::fromUtf8(c.razon)))) << receptor.toStdString();
    if (HasFatalFailure()) return;
  }
}

// The check and the folio are one: another computer's change, begun while the question is open,
// is committed only while the press waits for the file to take the folio (the data layer's wait
// reads the program's clock; that reading lets the other computer finish). A check read before
// that transaction would find the note and its customer as shown and stamp what the other
// computer wrote; the press is refused instead.
TEST_F(TimbrarLoQueSeMuestra, UnCambioQueOtroConfirmaMientrasLaPulsacionEsperaLaBaseSeRechaza) {
  struct Caso {
    const char* nombre;
    const char* otro;  // %1: the note
    QString aviso;
  };
  const Caso casos[] = {
      {"el nombre del cliente", "UPDATE Clientes SET Cliente = 'RENOMBRADO MIENTRAS ESPERA' WHERE Codigo = 'C1'",
       kClienteModificado},
      {"el RFC del cliente", "UPDATE Clientes SET RFC = 'XEXX010101000' WHERE Codigo = 'C1'", kClienteModificado},
      {"el cliente, eliminado", "DELETE FROM Clientes WHERE Codigo = 'C1'",
       QStringLiteral("Otro usuario eliminó el cliente C1 - PUBLICO EN GENERAL de esta nota de venta mientras usted la "
                      "tenía abierta. No se timbró; elija el cliente de la nota y vuelva a timbrar.")},
      {"la forma de pago de la nota", "UPDATE Ventas SET FormaDePago = '03 - Transferencia' WHERE Id = %1", kModificada},
      {"una línea de la nota", "UPDATE Ventas_Detalles SET Articulo = 'Articulo de B' WHERE Id_Venta = %1", kModificada},
  };
  int nota = 160;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'C1'; INSERT INTO Clientes (Codigo, Cliente, "
                                      "RFC) VALUES ('C1', 'PUBLICO EN GENERAL', 'XAXX010101000')"));
    const qint32 id = Nota(++nota);
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    const QString sql = QString::fromUtf8(c.otro).arg(id);
    const int antes = Solicitudes();
    bool confirmado = false;
    {
      EscrituraEnEspera otro(RutaBD);
      ASSERT_TRUE(otro.Abierta());
      dialogos->Limpiar();
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (d.botones != Mensajes::Botones::SiNo) return;
        ASSERT_TRUE(otro.Empezar(sql)) << otro.Error();
        dialogos->Responder(Mensajes::Respuesta::Si);
      };
      Pulsar(*v, 15);
      dialogos->alMostrar = {};
      confirmado = otro.Confirmada();
    }
    ASSERT_TRUE(confirmado) << "the press never waited for the other computer's write: "
                            << dialogos->Textos().join(u'|').toStdString();
    EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), c.aviso}));
    NadaTomado(id, antes, F);
    EsNota(id, nota);
    if (HasFatalFailure()) return;
  }
}

// Every column of the note the invoice takes, and every column of its line, changed by another
// computer after the window read the note: one box, nothing sent or taken. A quantity changed by
// half a piece (the line's amounts as they were) is a change too.
TEST_F(TimbrarLoQueSeMuestra, CadaDatoDeLaNotaQueTomaLaFacturaSeRevisa) {
  struct Caso {
    const char* columna;
    const char* otro;  // %1: the note
  };
  const Caso casos[] = {
      {"FormaDePago", "UPDATE Ventas SET FormaDePago = '03 - Transferencia electrónica de fondos' WHERE Id = %1"},
      {"CondicionesDePago", "UPDATE Ventas SET CondicionesDePago = 'CONTADO' WHERE Id = %1"},
      {"PagoEn", "UPDATE Ventas SET PagoEn = 'PPD - Pago en parcialidades o diferido' WHERE Id = %1"},
      {"Uso_Del_CFDI", "UPDATE Ventas SET Uso_Del_CFDI = 'P01 - Por definir' WHERE Id = %1"},
      {"NumCtaPago", "UPDATE Ventas SET NumCtaPago = '1234' WHERE Id = %1"},
      {"Moneda", "UPDATE Ventas SET Moneda = 'USD' WHERE Id = %1"},
      {"Cotizacion", "UPDATE Ventas SET Cotizacion = 200000 WHERE Id = %1"},
      {"SubTotal1", "UPDATE Ventas SET SubTotal1 = 1000100 WHERE Id = %1"},
      {"Descuento", "UPDATE Ventas SET Descuento = 100 WHERE Id = %1"},
      {"Iva", "UPDATE Ventas SET Iva = 160100 WHERE Id = %1"},
      {"Total", "UPDATE Ventas SET Total = 1160100 WHERE Id = %1"},
      {"Alicuota", "UPDATE Ventas SET Alicuota = 80000 WHERE Id = %1"},
      {"Id_Cliente", "UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'C2') WHERE Id = %1"},
      {"Ventas_Detalles.Cantidad, de 1 a 1.5", "UPDATE Ventas_Detalles SET Cantidad = 1.5 WHERE Id_Venta = %1"},
      {"Ventas_Detalles.Codigo", "UPDATE Ventas_Detalles SET Codigo = 'A2' WHERE Id_Venta = %1"},
      {"Ventas_Detalles.ClaveProdServ", "UPDATE Ventas_Detalles SET ClaveProdServ = '43211500' WHERE Id_Venta = %1"},
      {"Ventas_Detalles.ClaveUnidad", "UPDATE Ventas_Detalles SET ClaveUnidad = 'E48' WHERE Id_Venta = %1"},
      {"Ventas_Detalles.UnidadMedida", "UPDATE Ventas_Detalles SET UnidadMedida = 'Servicio' WHERE Id_Venta = %1"},
      {"Ventas_Detalles.Articulo", "UPDATE Ventas_Detalles SET Articulo = 'Articulo de B' WHERE Id_Venta = %1"},
      {"Ventas_Detalles.PrecioUnitario", "UPDATE Ventas_Detalles SET PrecioUnitario = 1000100 WHERE Id_Venta = %1"},
      {"Ventas_Detalles.SubTotal1", "UPDATE Ventas_Detalles SET SubTotal1 = 1000100 WHERE Id_Venta = %1"},
      {"Ventas_Detalles.Descuento", "UPDATE Ventas_Detalles SET Descuento = 100 WHERE Id_Venta = %1"},
      {"Ventas_Detalles.SubTotalFinal", "UPDATE Ventas_Detalles SET SubTotalFinal = 1000100 WHERE Id_Venta = %1"},
      {"Ventas_Detalles.IVA", "UPDATE Ventas_Detalles SET IVA = 160100 WHERE Id_Venta = %1"},
  };
  int nota = 180;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.columna);
    const qint32 id = Nota(++nota);
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    SqlDirecto(RutaBD, QString::fromUtf8(c.otro).arg(id));
    dialogos->Limpiar();
    const int antes = Solicitudes();
    Pulsar(*v, 15);
    EXPECT_EQ(dialogos->Textos(), QStringList{kModificada});
    NadaTomado(id, antes, F);
    if (HasFatalFailure()) return;
  }
}

// The window follows the note's customer: a change another computer made to its name or RFC is
// shown at the watcher's next look, with no box; while the note is edited only the customer's box
// changes and what is typed stays. Another customer's change, or the same customer saved with
// nothing changed, leaves the window as it is (the tab it shows included).
TEST_F(TimbrarLoQueSeMuestra, LaVentanaSigueAlClienteDeLaNota) {
  const qint32 id = Nota(200);
  Abrir(id);
  ASSERT_EQ(v->IdVentaActual(), id);
  auto* pestanas = v->findChild<QTabWidget*>();
  ASSERT_NE(pestanas, nullptr);
  CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
  dialogos->Limpiar();
  auto otro = [](const QString& sql) {
    SqlDirecto(RutaBD, sql);
    CambiosDeDocumentos::Instancia().RevisarArchivo();
    QApplication::processEvents();
  };

  // Nothing of the shown customer changed: the window stays on the tab the clerk chose.
  pestanas->setCurrentIndex(1);
  otro(QStringLiteral("UPDATE Clientes SET Cliente = 'ZZ RENOMBRADO' WHERE Codigo = 'C2'"));
  otro(QStringLiteral("UPDATE Clientes SET Cliente = Cliente, RFC = RFC WHERE Codigo = 'C1'"));
  EXPECT_EQ(pestanas->currentIndex(), 1) << "the note was shown again";
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO EN GENERAL - RFC XAXX010101000"));

  otro(QStringLiteral("UPDATE Clientes SET Cliente = 'PUBLICO RENOMBRADO', RFC = 'XEXX010101000' WHERE Codigo = 'C1'"));
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO RENOMBRADO - RFC XEXX010101000"));

  // Being edited: the notes typed stay, the customer's box says what the customer is now.
  Pulsar(*v, 6);
  Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas"))->setPlainText(QStringLiteral("ESCRITO"));
  otro(QStringLiteral("UPDATE Clientes SET RFC = 'XAXX010101000' WHERE Codigo = 'C1'"));
  EXPECT_TRUE(::Boton(*v, 8)->isEnabled()) << "still editing";
  EXPECT_EQ(Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas"))->toPlainText(), QStringLiteral("ESCRITO"));
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO RENOMBRADO - RFC XAXX010101000"));
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'|').toStdString();

  // Saved, the note stamps the customer as shown without a box.
  dialogos->Responder(Mensajes::Respuesta::Si);
  Pulsar(*v, 8);
  ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."));
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  const QString receptor = ReceptorDe(Blob(id, "Archivo_XML"));
  EXPECT_TRUE(receptor.contains(QStringLiteral("Rfc=\"XAXX010101000\""))) << receptor.toStdString();
  EXPECT_TRUE(receptor.contains(QStringLiteral("Nombre=\"PUBLICO RENOMBRADO\""))) << receptor.toStdString();
}

// This program's own change of the customer (its customers window writes through the program's
// connection, and no notice tells it) is shown when the clerk comes back to the sale window.
TEST_F(TimbrarLoQueSeMuestra, LaVentanaMuestraElClienteQueCambioEsteProgramaAlVolverAElla) {
  const qint32 id = Nota(210);
  Abrir(id);
  ASSERT_EQ(v->IdVentaActual(), id);
  ASSERT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO EN GENERAL - RFC XAXX010101000"));
  QWidget otra;
  otra.show();
  QApplication::setActiveWindow(&otra);
  QApplication::processEvents();
  {
    Conexion c(*GestorBD);
    ASSERT_TRUE(GestorBD->EjecutarSQL(
        QStringLiteral("UPDATE Clientes SET Cliente = 'PUBLICO CORREGIDO', RFC = 'XEXX010101000' WHERE Codigo = 'C1'")));
  }
  QApplication::processEvents();
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - PUBLICO EN GENERAL - RFC XAXX010101000")) << "not yet back";
  QApplication::setActiveWindow(v);
  const QString corregido = QStringLiteral("C1 - PUBLICO CORREGIDO - RFC XEXX010101000");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Txt("txtId_Cliente") == corregido; }, 5000)) << Txt("txtId_Cliente").toStdString();
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  EXPECT_TRUE(ReceptorDe(Blob(id, "Archivo_XML")).contains(QStringLiteral("Nombre=\"PUBLICO CORREGIDO\"")));
}

// Another computer stamped the note the window shows, before the press or while its question is
// open: one box names the invoice it became, nothing is sent or taken, and the window shows it.
TEST_F(TimbrarLoQueSeMuestra, UnaNotaQueOtroTimbroNoSeTimbraDeNuevo) {
  int nota = 60;
  for (const bool conLaPregunta : {true, false}) {
    SCOPED_TRACE(conLaPregunta ? "con la pregunta abierta" : "antes de pulsar");
    const qint32 id = Nota(++nota);
    const int suFolio = F + 50 + nota;
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    const QString sql =
        QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', Serie = 'A', Folio = %2, UUID = "
                       "'6F1C2D3E-4A5B-4C6D-8E7F-9012345678%3' WHERE Id = %1; UPDATE Folios SET UltimoFolioFactura = %2")
            .arg(id)
            .arg(suFolio)
            .arg(nota);
    dialogos->Limpiar();
    if (conLaPregunta) {
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (d.botones != Mensajes::Botones::SiNo) return;
        SqlDirecto(RutaBD, sql);
        dialogos->Responder(Mensajes::Respuesta::Si);
      };
    } else {
      SqlDirecto(RutaBD, sql);
    }
    const int antes = Solicitudes();
    Pulsar(*v, 15);
    dialogos->alMostrar = {};
    const QString aviso = QStringLiteral("Otro usuario timbró esta nota de venta como la factura A%1 mientras usted la "
                                         "tenía abierta. No se timbró de nuevo.")
                              .arg(suFolio, 8, 10, QChar(u'0'));
    EXPECT_EQ(dialogos->Textos(), conLaPregunta ? QStringList({Pregunta(F + 1), aviso}) : QStringList{aviso});
    EXPECT_EQ(Solicitudes(), antes) << "a provider was asked";
    EXPECT_EQ(Intentos(id), QStringLiteral("0"));
    EXPECT_EQ(Contador(), N(suFolio));
    ASSERT_EQ(v->IdVentaActual(), id);
    EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtFolio"), QStringLiteral("FACTURA %1").arg(suFolio, 8, 10, QChar(u'0')));
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET UltimoFolioFactura = %1").arg(F));
    if (HasFatalFailure()) return;
  }
}

// No false alarm: a note nobody touched, a note the window itself has just saved, a note another
// computer saved before the window read it, and the note the counter invoice merges: one question,
// one success, the folio the question named.
TEST_F(TimbrarLoQueSeMuestra, UnaNotaComoSeMuestraSeTimbraSinAviso) {
  enum class Antes { Nada, GuardadaPorLaVentana, GuardadaPorOtroAntesDeLeerla, FacturaMostrador };
  struct Caso {
    const char* nombre;
    Antes antes;
  };
  const Caso casos[] = {
      {"nadie la tocó", Antes::Nada},
      {"recién guardada por la propia ventana", Antes::GuardadaPorLaVentana},
      {"guardada por otro antes de abrirla", Antes::GuardadaPorOtroAntesDeLeerla},
      {"la factura de mostrador", Antes::FacturaMostrador},
  };
  int folio = F;
  int nota = 40;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    qint32 id = Nota(++nota);
    if (c.antes == Antes::GuardadaPorOtroAntesDeLeerla)
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas_Detalles SET Articulo = 'Otro articulo' WHERE Id_Venta = %1").arg(id));
    if (c.antes == Antes::FacturaMostrador) {
      // Two paid notes merged by the counter invoice window into a new note, which the sale window
      // then shows.
      const qint32 otra = Nota(++nota);
      SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Pagado = Total, Saldo = 0 WHERE Id IN (%1, %2)").arg(id).arg(otra));
      qint32 abierta = 0;
      QPointer<frmFacturaMostrador> w = new frmFacturaMostrador;
      w->setAbrirVenta([&abierta](qint32 n) { abierta = n; });
      w->show();
      for (const auto& [boton, codigo] : {std::pair{"cmdSelCliente", "C1"}, std::pair{"cmdSelUsoCFDI", "G03"}}) {
        AlMostrarModal([codigo](QDialog& d) {
          auto* b = Control<Grilla>(d, QStringLiteral("VSBuscar"));
          const int fila = b->BuscarFila(QString::fromLatin1(codigo), 1, 2);
          ASSERT_GT(fila, 0);
          b->setFilaActual(fila);
          Pulsar(d, 0);
        });
        Control<QPushButton>(*w, QString::fromLatin1(boton))->click();
      }
      QAbstractItemModel* m = Control<Grilla>(*w, QStringLiteral("vsGrilla"))->findChild<QTableView*>()->model();
      for (int fila = 0; fila < m->rowCount(); ++fila) m->setData(m->index(fila, 9), Qt::Checked, Qt::CheckStateRole);
      dialogos->Limpiar();
      dialogos->Responder(Mensajes::Respuesta::Si);
      Control<QPushButton>(*w, QStringLiteral("cmdAceptar"))->click();
      QApplication::processEvents();
      delete w.data();
      ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("Nota de Venta generada."));
      ASSERT_GT(abierta, otra);
      id = abierta;
    }
    Abrir(id);
    ASSERT_EQ(v->IdVentaActual(), id);
    if (c.antes == Antes::GuardadaPorLaVentana) {
      dialogos->Limpiar();
      Pulsar(*v, 6);
      Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas"))->setPlainText(QStringLiteral("ENTREGAR EL LUNES"));
      dialogos->Responder(Mensajes::Respuesta::Si);
      Pulsar(*v, 8);
      ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."));
    }
    const int antes = Solicitudes();
    dialogos->Limpiar();
    dialogos->Responder(Mensajes::Respuesta::Si);
    Pulsar(*v, 15);
    ASSERT_EQ(dialogos->Textos(), QStringList({Pregunta(folio + 1), kExito}));
    EXPECT_GT(Solicitudes(), antes);
    EsFactura(id, ++folio);
    if (HasFatalFailure()) return;
  }
}

// A note whose own earlier press was left prepared and never sent (that computer ended before
// sending it): the next press gives the note back its sales-note series and folio, then stamps
// it. That give-back is this press's own step, no other user's change: one question, one success,
// the folio the question named.
TEST_F(TimbrarLoQueSeMuestra, LaPulsacionQueDescartaElIntentoPropioNoLoTomaPorUnCambioDeOtro) {
  const int nota = 90;
  const qint32 id = Nota(nota);
  SqlDirecto(RutaBD,
             QStringLiteral("BEGIN;"
                            "UPDATE Ventas SET Serie = 'A', Folio = %2 WHERE Id = %1;"
                            "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, "
                            "Estado, SerieAnterior, FolioAnterior, Fecha, Detalle, Datos, Dueno) VALUES ('%3', %1, 'A', %2, "
                            "'%4', '1796925600999', 'PREPARADO', 'NV', %5, '2026-12-10 12:00:00', '', '', '');"
                            "COMMIT;")
                 .arg(id)
                 .arg(F + 1)
                 .arg(QString::fromLatin1(kTipoFacturaDeVenta), Xml(F + 1))
                 .arg(nota));
  Abrir(id);
  ASSERT_EQ(v->IdVentaActual(), id);
  const int antes = Solicitudes();
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  EXPECT_GT(Solicitudes(), antes);
  EsFactura(id, F + 1);
}

// Two clerks press Timbrar on two notes at once: both questions name the next folio; the one whose
// stamp comes second gets the folio after it and is told so in its success box. The other clerk is
// another process with its own connection, its question held open until this clerk's is shown.
TEST_F(TimbrarLoQueSeMuestra, DosPulsacionesALaVezDicenCadaUnaElFolioQueTimbraron) {
  const qint32 otra = Nota(8);
  Proceso otro;
  otro.Iniciar([&](const Proceso::Decir& decir, const Proceso::Decir& alto) {
    (void)GestorBD.release();
    GestorBD = std::make_unique<ManejadorBD>(RutaBD);
    dialogos->Limpiar();
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.botones != Mensajes::Botones::SiNo) return decir(d.texto);
      alto(d.texto);
      dialogos->Responder(Mensajes::Respuesta::Si);
    };
    Ventas leida;
    Clientes cliente;
    if (!leida.Cargar(otra) || !cliente.Cargar(leida.Id_Cliente())) return 2;
    return TimbrarVenta(leida, leida.Lineas(), cliente) == ResultadoTimbrado::Timbrada ? 0 : 1;
  });
  ASSERT_EQ(otro.Linea(kSegundosHastaUnCuelgue).value_or(QString()), Pregunta(F + 1));

  Abrir(venta_);
  dialogos->Limpiar();
  int finDelOtro = -1;
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
    if (d.botones != Mensajes::Botones::SiNo) return;
    // Both questions are open: the other clerk answers first and its stamp takes the folio.
    otro.Soltar();
    finDelOtro = otro.Esperar(kSegundosHastaUnCuelgue);
    dialogos->Responder(Mensajes::Respuesta::Si);
  };
  Pulsar(*v, 15);
  dialogos->alMostrar = {};
  ASSERT_EQ(finDelOtro, 0);
  EXPECT_EQ(otro.Lineas(5), QStringList{kExito});
  EXPECT_EQ(dialogos->Textos(),
            QStringList({Pregunta(F + 1),
                         kExito + QStringLiteral("\r\n\r\nSe timbró como la factura A%1, no como la factura A%2: otro "
                                                 "documento tomó ese folio mientras usted confirmaba.")
                                      .arg(F + 2, 8, 10, QChar(u'0'))
                                      .arg(F + 1, 8, 10, QChar(u'0'))}));
  EsFactura(otra, F + 1);
  EsFactura(venta_, F + 2);
  EXPECT_EQ(Txt("txtFolio"), QStringLiteral("%1").arg(F + 2, 8, 10, QChar(u'0')));
}

}  // namespace
