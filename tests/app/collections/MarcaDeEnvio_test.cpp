// A send that may reach both providers is first marked in the journal ("Envio en curso"), so that a
// program ending during the call leaves both providers open. When that mark can't be written (the
// database held by another writer past the wait) or reaches no row (another program changed the
// attempt), nothing is sent: no request reaches either provider, the attempt stays as it was, and
// one box says why. Once the database can be written, the same press sends it.
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "core/Reloj.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <sqlite3.h>

namespace {

const char* const kSinRespuesta = R"({"tipo": "nada"})";
const char* const kNoEncontradoSinCodigo = R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})";

enum class Obstaculo {
  OtroEscritor,  // another connection holds the database's write lock through the press
  OtroPrograma,  // another program took the attempt (its owner changed): the write reaches no row
};

struct Caso {
  const char* nombre;
  TipoDoc tipo;
  bool reenvio;  // a document left sent with nothing known of its call, pressed again; else a first send
  Obstaculo obstaculo;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class MarcaDeEnvio : public PruebaRecibos, public ::testing::WithParamInterface<Caso> {
protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    if (HasFatalFailure()) return;
    RegistrarTimbradoDeNotasDeCredito();
    RegistrarTimbradoDeVentas();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = %1, "
                                      "UltimoFolioFactura = %1 WHERE Id = 1;")
                           .arg(F));
    quenta::prueba::FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    cd_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(cd_->Activo());
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
    // The other writer is waited for briefly: it holds the database through the whole press.
    GestorBD->setEsperaMaxima(300);
  }
  void TearDown() override {
    if (escritor_) sqlite3_close_v2(escritor_);
    PruebaRecibos::TearDown();
  }

  static int Solicitudes(quenta::prueba::FakePac& pac) {
    return static_cast<int>(QJsonDocument::fromJson(QByteArray::fromStdString(pac.Solicitudes())).array().size());
  }
  QString Intento(TipoDoc t, const char* columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COALESCE(%1, '') FROM IntentosDeTimbrado WHERE Tipo = '%2' "
                                                  "ORDER BY Id DESC LIMIT 1")
                                       .arg(QLatin1String(columna), QLatin1String(pendiente::TipoDeIntento(t))));
  }
  // The document, issued for 30.00 on invoice `f` (an invoice: the sales note `venta` stamped).
  ResultadoTimbrado Emitir(TipoDoc t, qint32 f, qint32 venta, qint32& id) {
    switch (t) {
    case TipoDoc::Factura:
      dialogos->Responder(Mensajes::Respuesta::Si);
      id = venta;
      return TimbrarVenta(venta);
    case TipoDoc::Nota: {
      EntradaNotaDeCredito e;
      e.idVenta = f;
      e.idTipoRelacion = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
      e.idFormaDePago = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM FormasDePago WHERE Codigo = '03'")).toInt();
      e.alicuota = Moneda::DesdeEntero(16);
      e.total = Moneda::DesdeEntero(30);
      const EmisionNotaDeCredito r = TimbrarNotaDeCredito(e);
      id = r.idNota;
      return r.resultado;
    }
    case TipoDoc::Recibo: {
      PagoDeRecibo p;
      p.idFactura = f;
      p.fecha = QDate(2026, 12, 9);
      p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
      p.importe = Moneda::DesdeEntero(30);
      p.concepto = QStringLiteral("Abono");
      const ResultadoRecibo r = EmitirRecibo(p, &id);
      return r == ResultadoRecibo::Timbrado    ? ResultadoTimbrado::Timbrada
             : r == ResultadoRecibo::Pendiente ? ResultadoTimbrado::Pendiente
                                               : ResultadoTimbrado::NoTimbrada;
    }
    }
    return ResultadoTimbrado::NoAplicable;
  }

  sqlite3* escritor_ = nullptr;
};

TEST_P(MarcaDeEnvio, SinLaMarcaNoSeEnviaNada) {
  const Caso& c = GetParam();
  const qint32 f = Factura(F - 1, 1160000);
  qint32 venta = 0;
  if (c.tipo == TipoDoc::Factura) {
    SqlDirecto(RutaBD, pendiente::SqlDeNotaDeVenta());
    venta = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }
  qint32 id = 0;
  if (c.reenvio) {
    // Sent before, and the program ended before its call (its detail empty): both providers are asked again.
    ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
    ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
    ASSERT_EQ(Emitir(c.tipo, f, venta, id), ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Detalle = '' WHERE Estado = 'ENVIADO';"));
    ecodex_->Esperar();
    ecodex_->Reiniciar();
    ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  }

  // At the moment the send is about to be marked, the other writer or program acts.
  int ecodexAntes = -1, cdAntes = -1;
  QString estado, detalle, fila;
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p != PasoTimbrado::Enviado || ecodexAntes >= 0) return;
    ecodexAntes = Solicitudes(*ecodex_);
    cdAntes = Solicitudes(*cd_);
    estado = Intento(c.tipo, "Estado");
    detalle = Intento(c.tipo, "Detalle");
    if (c.obstaculo == Obstaculo::OtroPrograma) {
      SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Dueno = '%1' WHERE Estado = 'ENVIADO';")
                             .arg(kDuenoLejano));
      return;
    }
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(RutaBD).constData(), &escritor_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(escritor_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The wait for the other writer runs on the program's clock, which moves 10 ms at each reading.
    FijarReloj([t = kAhoraDePrueba]() mutable { return t = t.addMSecs(10); });
  });
  dialogos->Limpiar();
  const ResultadoTimbrado r = c.reenvio ? (pendiente::Presionar(*dialogos, c.tipo, id) == QStringLiteral("pendiente")
                                               ? ResultadoTimbrado::Pendiente
                                               : ResultadoTimbrado::NoAplicable)
                                        : Emitir(c.tipo, f, venta, id);
  EstablecerObservadorDePasos({});
  FijarReloj([] { return kAhoraDePrueba; });
  ASSERT_GE(ecodexAntes, 0) << "the send was never reached";
  if (escritor_) {
    sqlite3_exec(escritor_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(escritor_);
    escritor_ = nullptr;
  }
  ecodex_->Esperar();
  cd_->Esperar();
  EXPECT_EQ(r, ResultadoTimbrado::Pendiente);
  EXPECT_EQ(Solicitudes(*ecodex_), ecodexAntes);
  EXPECT_EQ(Solicitudes(*cd_), cdAntes);
  EXPECT_EQ(Intento(c.tipo, "Estado"), estado);
  EXPECT_EQ(Intento(c.tipo, "Detalle"), detalle);
  EXPECT_EQ(estado, QStringLiteral("ENVIADO"));
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);

  const QString nombre = c.tipo == TipoDoc::Factura ? QStringLiteral("la factura A")
                         : c.tipo == TipoDoc::Nota  ? QStringLiteral("la nota de crédito NC")
                                                    : QStringLiteral("el recibo de pago P");
  const QString porque =
      c.obstaculo == Obstaculo::OtroEscritor
          ? QStringLiteral(":\r\n\r\nOtro usuario está grabando en la base de datos ") + RutaBD +
                QStringLiteral(" en este momento. Espere unos segundos e intente de nuevo.")
          : QStringLiteral(": otro programa cambió ese intento de timbrado mientras tanto.");
  EXPECT_EQ(pendiente::Cajas(*dialogos),
            QStringList{QStringLiteral("No se envió ") + nombre + QString::number(F + 1).rightJustified(8, u'0') +
                        QStringLiteral(" al PAC, porque antes de enviarlo no se pudo anotar el envío en la base de datos") +
                        porque +
                        QStringLiteral("\r\n\r\nEl documento queda pendiente, con su folio reservado; vuelva a "
                                       "timbrarlo cuando se pueda grabar en la base de datos.")});

  // The database free again (the other program gone), the same press sends it, and it is stamped once.
  if (c.obstaculo == Obstaculo::OtroPrograma)
    SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Dueno = '' WHERE Estado = 'ENVIADO';"));
  const int timbres = ecodex_->Timbres();
  ecodex_->Reiniciar();
  dialogos->Limpiar();
  EXPECT_EQ(pendiente::Presionar(*dialogos, c.tipo, id), QStringLiteral("timbrado")) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Intento(c.tipo, "Estado"), QStringLiteral("TIMBRADO"));
  EXPECT_EQ(ecodex_->Timbres() - timbres, 1);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MarcaDeEnvio,
    ::testing::Values(Caso{"PrimerEnvioDeReciboConOtroEscritor", TipoDoc::Recibo, false, Obstaculo::OtroEscritor},
                      Caso{"PrimerEnvioDeFacturaConOtroEscritor", TipoDoc::Factura, false, Obstaculo::OtroEscritor},
                      Caso{"ReenvioDeNotaConOtroEscritor", TipoDoc::Nota, true, Obstaculo::OtroEscritor},
                      Caso{"ReenvioDeReciboTomadoPorOtroPrograma", TipoDoc::Recibo, true, Obstaculo::OtroPrograma}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
