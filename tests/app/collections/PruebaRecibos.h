#pragma once
// The world of the receipt tests: a real issuer database, the tests' build of the library (fixed
// clock) and the fake first provider on loopback, shared by every test of a run; each test takes
// receipt folios of its own (the provider files documents by transaction number, the folio).
#include "EmisorDePrueba.h"
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "platform/SelvarLib.h"
#include "collections/EmisionDeRecibo.h"
#include "issuing/DiarioDeTimbrado.h"
#include "sales/TimbradoDeVenta.h"
#include "support/EntornoPrueba.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

inline QByteArray BytesDe(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PruebaRecibos : public EntornoPrueba {
protected:
  // A plain payment of `importe` to invoice `factura` by transfer, as the payment window takes it.
  static PagoDeRecibo PagoSencillo(qint32 factura, const char* importe) {
    PagoDeRecibo p;
    p.idFactura = factura;
    p.fecha = QDate(2026, 12, 9);
    p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
    p.importe = *Moneda::DesdeTexto(QString::fromLatin1(importe));
    p.concepto = QStringLiteral("Abono");
    return p;
  }

  static void TearDownTestSuite() { comun_.reset(); }
  virtual bool NecesitaPAC() const { return true; }

  void SetUp() override {
    F = 41 + 1000 * siguiente_++;
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    CantidadDecimales = 2;
    if (NecesitaPAC()) {
      if (!comun_) {
        quenta::prueba::FakePac::Opciones o;
        o.credenciales = {"EKU9003173C9:Tabla1234"};
        o.verificarSello = false;
        comun_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::Ecodex, o);
      }
      ecodex_ = comun_.get();
      ASSERT_TRUE(ecodex_->Activo());
      ecodex_->Reiniciar();
      ajustes_.ecodex = ecodex_->Url();
    }
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    SqlDirecto(RutaBD,
               SqlEmisorDePrueba(1) +
                   QStringLiteral("UPDATE Folios SET SerieComplementoPago = 'P', UltimoFolioComplementoPago = %1 WHERE Id = 1;"
                                  "INSERT INTO Clientes (Codigo, Cliente, RFC, Email) VALUES ('C1', 'CLIENTE UNO', "
                                  "'XAXX010101000', 'uno@example.com');"
                                  "DELETE FROM FormasDePago;"
                                  "INSERT INTO FormasDePago (Codigo, FormaDePago, Bancarizado) VALUES ('03', "
                                  "'Transferencia electrónica de fondos', 'SI'), ('NA', 'NO DETERMINADO', 'NO'), ('99', "
                                  "'Por definir', 'NO');")
                       .arg(F));
    ASSERT_TRUE(GuardarClaveDePrueba());
    RegistrarTimbradoDeRecibos();  // as the program does at start-up
  }

  // A backup provider that answers (else its address is a closed port: its answer is lost).
  // `timbradoUnico`: asked again, it hands back the stamp it issued before, as the real one does.
  void ConRespaldo(bool timbradoUnico = false) {
    quenta::prueba::FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.timbradoUnico = timbradoUnico;
    cd_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(cd_->Activo());
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }
  // The same, refusing the next stamping.
  void ConRespaldoQueRechaza() {
    ConRespaldo();
    ASSERT_TRUE(cd_ && cd_->Activo());
    cd_->Programar("timbrar", R"({"tipo": "error", "codigo": "301", "errmsg": "Estructura invalida"})", 1);
  }

  void TearDown() override {
    EstablecerObservadorDePasos({});
    cd_.reset();
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    if (ecodex_) ecodex_->Reiniciar();
    qunsetenv("SELVAR_AJUSTES");
    EntornoPrueba::TearDown();
  }

  // A stamped, active invoice A<folio> of customer C1 for `total` (ten-thousandths: 1160 is
  // 11600000), nothing paid; `pagoEn` its payment method, `moneda` "MN" or "DOLAR".
  qint32 Factura(int folio, qint64 total, const char* pagoEn = "PPD - Pago en parcialidades o diferido",
                 const char* moneda = "MN", qint64 cotizacion = 10000, const char* uuid = nullptr) {
    const QString u = uuid ? QString::fromLatin1(uuid)
                           : QStringLiteral("7C1F0E2A-9B3D-4E5F-8A6B-%1").arg(folio, 12, 10, QChar(u'0'));
    SqlDirecto(RutaBD,
               QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, "
                              "Alicuota, Notas, Status, Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, "
                              "FormaDePago, PagoEn, Moneda, Cotizacion, Uso_Del_CFDI, Pagado, Saldo, Total_NC, UUID) VALUES "
                              "((SELECT MAX(Id) FROM Clientes), '2026-12-01 11:00:00', 'FACTURA', 'A', %1, %2, %3, %4, "
                              "160000, '', 'ACTIVO', 0, %2, 0, 0, '99 - Por definir', '%5', '%6', %7, "
                              "'G03 - Gastos en general', 0, %4, 0, '%8');")
                   .arg(folio)
                   .arg(total * 100 / 116)
                   .arg(total - total * 100 / 116)
                   .arg(total)
                   .arg(QString::fromUtf8(pagoEn), QString::fromLatin1(moneda))
                   .arg(cotizacion)
                   .arg(u));
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }

  void NotaDeCredito(qint32 idVenta, qint64 total, const char* status = "ACTIVO") {
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, Total) VALUES "
                                      "(%1, 'NC', 1, '%2', %3)")
                           .arg(idVenta)
                           .arg(QString::fromLatin1(status))
                           .arg(total));
  }

  QString Venta(qint32 id, const char* columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2").arg(QLatin1String(columna)).arg(id));
  }
  QString Recibo(qint32 id, const char* columna) {
    return ConsultaDirecta(RutaBD,
                           QStringLiteral("SELECT %1 FROM Recibos WHERE Id = %2").arg(QLatin1String(columna)).arg(id));
  }
  // A receipt of invoice `idVenta` for `importe` (ten-thousandths) that a program on another
  // computer (the database on a network share) sent for stamping under folio `folio` and still
  // works on: its row without stamp, and its open attempt owned by that program.
  static inline const QString kDuenoLejano = QStringLiteral("caja-lejana|0b6c2a55-1e0f-4c3a-9d71-5a2e8f4b7c10|4242|987654");
  qint32 ReciboDeOtraComputadora(qint32 idVenta, qint64 importe, int folio) {
    SqlDirecto(RutaBD,
               QStringLiteral("INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, Cotizacion, "
                              "ImpPagado, NumParcialidad) VALUES (%1, '2026-12-09 00:00:00', 'RECIBO DE PAGO', 'P', '%2', "
                              "'ACTIVO', 'MXN', '1', %3, 1);"
                              "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, "
                              "Estado, Fecha, Detalle, Dueno) VALUES ('PAGO', last_insert_rowid(), 'P', %2, '%4', "
                              "'555000000000000001', 'ENVIADO', '2026-12-09 10:00:00', '', '%5');")
                   .arg(idVenta)
                   .arg(folio)
                   .arg(importe)
                   .arg(Xml(folio), kDuenoLejano));
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos")).toInt();
  }
  QString Contador() { return ConsultaDirecta(RutaBD, QStringLiteral("SELECT UltimoFolioComplementoPago FROM Folios")); }
  QString Recibos_() { return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos")); }
  QString Xml(int folio) {
    return CarpetaComprobantes + QStringLiteral("/RECIBO_P%1.xml").arg(folio, 8, 10, QChar(u'0'));
  }
  QByteArray Blob(qint32 id) {
    Conexion c(*GestorBD);
    return GestorBD->LeerBlob(QStringLiteral("Recibos"), QStringLiteral("Archivo_XML"), id).value_or(QByteArray());
  }

  static inline std::unique_ptr<quenta::prueba::FakePac> comun_;
  static inline int siguiente_ = 0;
  quenta::prueba::FakePac* ecodex_ = nullptr;
  std::unique_ptr<quenta::prueba::FakePac> cd_;
  quenta::prueba::AjustesPrueba ajustes_;
  void* biblioteca_ = nullptr;
  int F = 41;  // the receipt counter at the start of the test
};
