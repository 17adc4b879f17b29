// The stamp's fields from the original strings, a receipt's expedition postcode and the counts
// of an invoice's receipts and credit notes.
#include "../support/EntornoPrueba.h"

#include "core/Principal.h"
#include "issuing/Timbre.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

namespace {

// Checks how single values are read out of bar-separated original strings and how an invoice's
// receipts and credit notes are counted. The first two tests work on plain strings. The fixture
// after them opens a test database, saves rows through the record classes and passes the ids it
// gets back to the functions under test. Two outcomes are kept apart there: a count of zero, and
// no count at all because the table could not be read.
TEST(CampoCadena, TheStampsThreeFields) {
  const QString cadena = QStringLiteral("||1.1|AAAA-1|2019-08-17T10:00:00|XYZ|S|0001||");
  EXPECT_EQ(ExtraerUUID(cadena), QStringLiteral("AAAA-1"));
  EXPECT_EQ(ExtraerFechaTimbrado(cadena), QStringLiteral("2019-08-17T10:00:00"));
  EXPECT_EQ(ExtraerNumCertificadoSAT(cadena), QStringLiteral("0001"));
}

// A field's number is its index, from zero, when the string is split at every bar. The two opening
// bars make fields 0 and 1 empty, so the version is field 2 and, in the first case, 0001 is field
// 7. A number past the last field gives an empty string.
TEST(CampoCadena, EdgesOfTheFieldWalk) {
  struct Caso {
    const char* cadena;
    int n;
    const char* campo;
  } const casos[] = {
      {"||1.1|U|F|R|S|0001", 7, "0001"},          // last field without a closing bar: whole
      {"||1.1||F", 3, ""},                         // two bars in a row: empty field
      {"||1.1|U", 7, ""},                          // cut short
      {"", 3, ""},
      {"||1.1|ÁÑ-ü|F||", 3, "ÁÑ-ü"},
      {"||3.3|A|15|2026-12-10T09:30:00|0001|0|XXX|0|P|06000||", 11, "06000"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(CampoCadenaOriginal(QString::fromUtf8(c.cadena), c.n), QString::fromUtf8(c.campo)) << c.cadena;
}

class ConteosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
  }
  static qint32 Venta() {
    Ventas v;
    v.setComprobante(QStringLiteral("FACTURA"));
    // EXPECT and not ASSERT: a fatal assertion leaves with a bare return, which does not compile
    // in a function that returns an id.
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }
  static qint32 Recibo(qint32 venta, const QString& status, const QString& serie = {}, const QString& cadena = {}) {
    Recibos r;
    r.setId_Factura(venta);
    r.setStatus(status);
    r.setSerie(serie);
    r.setCadenaEmisor(cadena);
    EXPECT_TRUE(r.Grabar());
    return r.Id();
  }
  static void Nota(qint32 venta, const QString& status) {
    Notas_de_Creditos n;
    n.setId_Venta(venta);
    n.setStatus(status);
    EXPECT_TRUE(n.Grabar());
  }
};

TEST_F(ConteosTest, ActiveCreditNotesAndEveryReceipt) {
  const qint32 factura = Venta(), otra = Venta(), sinNada = Venta();
  Nota(factura, QStringLiteral("ACTIVO"));
  Nota(factura, QStringLiteral("ACTIVO"));
  Nota(factura, QStringLiteral("CANCELADO"));
  Nota(otra, QStringLiteral("ACTIVO"));
  Recibo(factura, QStringLiteral("ACTIVO"));
  Recibo(factura, QStringLiteral("CANCELADO"));

  // Only the two active notes of three count, while the cancelled receipt counts beside the active
  // one.
  EXPECT_EQ(CantidadNotasDeCreditoActivas(factura), 2);
  EXPECT_EQ(CantidadRecibosDeFactura(factura), 2);
  EXPECT_EQ(CantidadRecibos(factura), 2);
  EXPECT_EQ(CantidadNotasDeCreditoActivas(otra), 1);
  EXPECT_EQ(CantidadRecibos(otra), 0);
  EXPECT_EQ(CantidadNotasDeCreditoActivas(sinNada), 0);
  EXPECT_EQ(CantidadRecibosDeFactura(sinNada), 0);
  EXPECT_EQ(CantidadRecibos(sinNada), 0) << "the first receipt is partial payment 1";
  EXPECT_TRUE(dialogos->Mostrados().empty());

  // A count that cannot be read is no count at all, never a zero.
  SqlDirecto(RutaBD, QStringLiteral("ALTER TABLE Recibos RENAME TO Danada"));
  // Only Recibos is out of reach here; the credit notes' table is renamed after these two calls.
  EXPECT_EQ(CantidadRecibosDeFactura(factura), std::nullopt);
  EXPECT_EQ(CantidadRecibos(sinNada), std::nullopt);
  SqlDirecto(RutaBD, QStringLiteral("ALTER TABLE Notas_de_Creditos RENAME TO Danada2"));
  EXPECT_EQ(CantidadNotasDeCreditoActivas(sinNada), std::nullopt);
  // One dialog for each of the three failed calls above. The list was still empty before the first
  // rename, so another failing call in between changes this number.
  EXPECT_EQ(dialogos->Mostrados().size(), 3u) << "each failure told by the data layer";
}

TEST_F(ConteosTest, ReceiptPostcodeFromItsOriginalString) {
  const qint32 venta = Venta();
  const qint32 conSerie = Recibo(venta, QStringLiteral("ACTIVO"), QStringLiteral("R"),
                                 QStringLiteral("||3.3|R|15|2026-12-10T09:30:00|30001000000500003416|0|XXX|0|P|06000|"
                                                "EKU9003173C9|Emisor|601||"));
  // A blank series has no field of its own in the string, so the postcode moves from field 11 to
  // field 10. Reading field 11 here would give EKU9003173C9.
  const qint32 sinSerie = Recibo(venta, QStringLiteral("ACTIVO"), QStringLiteral("  "),
                                 QStringLiteral("||3.3|15|2026-12-10T09:30:00|30001000000500003416|0|XXX|0|P|44100|"
                                                "EKU9003173C9||"));
  const qint32 blanco = Recibo(venta, QStringLiteral("ACTIVO"), QStringLiteral("R"), QStringLiteral("   "));
  EXPECT_EQ(LugarExpedicionRecibo(conSerie), QStringLiteral("06000"));
  EXPECT_EQ(LugarExpedicionRecibo(sinSerie), QStringLiteral("44100"));
  // Qt compares a null and an empty string as equal, so either satisfies these two checks.
  EXPECT_EQ(LugarExpedicionRecibo(blanco), QString());
  EXPECT_EQ(LugarExpedicionRecibo(9999), QString());
}

} // namespace
