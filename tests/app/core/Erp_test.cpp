/*
 * Calls free functions directly, with no window or database: the choice of a counter statement by
 * document type, the certificate number cut out of an original string, the date check within an
 * RFC, and the path checks. The first and third tests walk tables of cases and stream the input,
 * so a failure names it. The path test alone changes shared state, the global CarpetaComprobantes,
 * and puts it back.
 */
#include "core/Config.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/Erp.h"
#include "records/Folios.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(Erp, CounterStatements) {
  const QString factura = Folios::SentenciaIncrementar(Folios::Contador::Factura);
  const QString nota =
      Folios::SentenciaIncrementar(Folios::Contador::NotaDeVenta);
  const struct {
    const char* tipo;
    // These members are references to the two strings above, which therefore have to outlive the
    // table.
    const QString& sentencia;
  } casos[] = {
      {"FACTURA", factura}, {"  factura ", factura}, {"NOTA DE VENTA", nota}, {"Nota de Venta", nota},
  };
  for (const auto& c : casos) EXPECT_EQ(SqlIncrementarFolio(QString::fromLatin1(c.tipo)), c.sentencia) << c.tipo;
  // An unknown type gives an empty string. FACTURAS shows that the whole text has to match, not
  // just its beginning.
  for (const char* otro : {"NOTA DE CREDITO", "RECIBO DE PAGO", "", "FACTURAS"})
    EXPECT_EQ(SqlIncrementarFolio(QString::fromLatin1(otro)), QString()) << otro;
}

TEST(Erp, CertificateNumberInTheOriginalString) {
  const QString conSerie = QStringLiteral(
      "||3.3|A|100|2019-05-02T10:20:30|01|30001000000300023708|100.00|MXN|116.00|I|PUE|06000|AAA010101AAA|...||");
  const QString sinSerie =
      QStringLiteral("||3.3|100|2019-05-02T10:20:30|01|30001000000300023709|100.00|MXN|116.00|I|PUE|06000||");
  // The flag says whether a series field is present. With series A the number is the sixth field
  // after the opening bars, without it the fifth.
  EXPECT_EQ(CertificadoEnCadenaOriginal(conSerie, true), QStringLiteral("30001000000300023708"));
  EXPECT_EQ(CertificadoEnCadenaOriginal(sinSerie, false), QStringLiteral("30001000000300023709"));
  EXPECT_EQ(CertificadoEnCadenaOriginal(QString(), true), QString());
  // Three fields end before the certificate's place, so the result is empty.
  EXPECT_EQ(CertificadoEnCadenaOriginal(QStringLiteral("||3.3|A|1|"), true), QString());
  // The last field before the closing bars.
  EXPECT_EQ(CertificadoEnCadenaOriginal(QStringLiteral("||3.3|A|1|f|01|123"), true), QStringLiteral("123"));
}

TEST(Erp, DateInsideAnRfc) {
  const struct {
    const char* rfc;
    bool valido;
  } casos[] = {
      {"GODE900101AB1", true},   // person, 1990-01-01
      {"GODE901301AB1", false},  // month 13
      {"GODE900132AB1", false},  // day 32
      {"GODEX00101AB1", false},  // a letter in the year
      {"ABC900101AB1", true},    // legal person, date at positions 4-9
      {"ABC901301AB1", false},
      {"  GODE900101AB1  ", true}, // blanks around are ignored
      {"GODE900000AB1", true},   // month 00 and day 00 pass
      {"GODE991231XY9", true},
      {"GODE", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarFechaRFC(QString::fromLatin1(c.rfc)), c.valido) << c.rfc;
}

TEST(Erp, PathTests) {
  EXPECT_FALSE(ExisteRuta(QString()));
  EXPECT_TRUE(ExisteRuta(QDir::tempPath()));
  EXPECT_FALSE(ExisteRuta(QDir::tempPath() + QStringLiteral("/no-existe-esta-ruta")));
  const QString antes = CarpetaComprobantes;
  // The checks up to the restoring line are EXPECT, not ASSERT: a failure must not leave the test
  // early with the global changed.
  CarpetaComprobantes = QDir::tempPath();
  EXPECT_TRUE(ExisteCarpetaPDF());
  CarpetaComprobantes.clear();
  EXPECT_FALSE(ExisteCarpetaPDF());
  CarpetaComprobantes = antes;
}

} // namespace
