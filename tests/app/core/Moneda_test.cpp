/*
 * Checks the exact results of money parsing, rounding, conversion and formatting, up to both ends
 * of the qint64 range. Moneda counts whole ten-thousandths, so most amounts are built from text
 * through M and compared as counts, text or other Moneda values. AMoneda takes its number of
 * places from the global CantidadDecimales, while the Regional formatters get theirs as an
 * argument. Dates are checked as fixed day-first text.
 */
#include "core/Config.h"
#include "core/General.h"
#include "core/Moneda.h"
#include "core/Regional.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace {

// The optional is dereferenced unchecked, so pass only text that DesdeTexto accepts; anything else
// is undefined behaviour rather than a failed test.
Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

TEST(Moneda, PlainTextRoundTripsInTenThousandths) {
  EXPECT_EQ(M("1234.5").Diezmilesimos(), 12345000);
  EXPECT_EQ(M("-0.0001").Diezmilesimos(), -1);
  EXPECT_EQ(M(".5").TextoPlano(), QStringLiteral("0.5"));
  EXPECT_EQ(M("100").TextoPlano(), QStringLiteral("100"));
  EXPECT_EQ(M("-2.25").TextoPlano(), QStringLiteral("-2.25"));
  // 1.00005 is 10000.5 ten-thousandths and goes to the even 10000, which truncation would give
  // too; 1.00015 is 10001.5 and must go up to 10002.
  EXPECT_EQ(M("1.00005").Diezmilesimos(), 10000) << "a fifth decimal rounds half to even";
  EXPECT_EQ(M("1.00015").Diezmilesimos(), 10002);
  // The minimum has no positive counterpart in qint64, so building the text by negating the count
  // first would overflow here.
  EXPECT_EQ(Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::min()).TextoPlano(),
            QStringLiteral("-922337203685477.5808"));
  for (const char* malo : {"", "abc", "1.2.3", "1,000", "--1", "99999999999999999999"})
    EXPECT_FALSE(Moneda::DesdeTexto(QString::fromLatin1(malo)).has_value()) << malo;
}

TEST(Moneda, RoundingModes) {
  using R = Moneda::Redondeo;
  // At two places 2.345 is 234.5 cents and 2.355 is 235.5: half to even gives 234 and 236, while
  // half away from zero gives 235 for the first, and -235 for its negative.
  EXPECT_EQ(M("2.345").Redondear(2, R::MitadAlPar), M("2.34"));
  EXPECT_EQ(M("2.355").Redondear(2, R::MitadAlPar), M("2.36"));
  EXPECT_EQ(M("2.345").Redondear(2, R::MitadLejosDeCero), M("2.35"));
  EXPECT_EQ(M("-2.345").Redondear(2, R::MitadLejosDeCero), M("-2.35"));
  EXPECT_EQ(M("0.125").Redondear(2, R::MitadLejosDeCero), M("0.13"));
  EXPECT_EQ(M("9.995").Redondear(2, R::MitadLejosDeCero), M("10"));
}

TEST(General, NumeroATextoIsTheJobFileForm) {
  struct Caso {
    const char* importe;
    // True rounds to two places, half to even, so 0.125 gives 0.12 where AMoneda gives 0.13. False
    // keeps the places the amount has.
    bool redondeo;
    const char* texto;
  } casos[] = {
      {"0", false, "00"},          {"0.5", false, "0.5"},       {"1000", false, "01000"},
      {"1234.5", false, "01234.5"}, {"100", false, "0100"},      {"2.345", true, "02.34"},
      {"2.355", true, "02.36"},     {"2.3456", false, "02.3456"}, {"1234.567", true, "01234.57"},
      {"0.125", true, "0.12"},      {"0.001", true, "00"},       {"-2.5", false, "-02.5"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(NumeroATexto(M(c.importe), c.redondeo), QString::fromLatin1(c.texto)) << c.importe;
}

TEST(General, AMonedaRoundsHalvesAwayFromZeroToTheConfiguredDecimals) {
  CantidadDecimales = 2;
  EXPECT_EQ(AMoneda(QVariant()), Moneda());
  EXPECT_EQ(AMoneda(QVariant(QString())), Moneda());
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("abc"))), Moneda());
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("1234.5"))), M("1234.50"));
  EXPECT_EQ(AMoneda(QVariant(0.125)), M("0.13"));
  EXPECT_EQ(AMoneda(QVariant(-0.125)), M("-0.13"));
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("$1,234.565"))), M("1234.57"));
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("($5.005)"))), M("-5.01"));
  // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
  // 2.67.
  EXPECT_EQ(AMoneda(QVariant(2.675)), M("2.68")) << "decimal value of the number, not its binary approximation";
  EXPECT_EQ(AMoneda(Valor(QStringLiteral("7.125"))), M("7.13"));
  EXPECT_EQ(AMoneda(Valor()), Moneda());
  CantidadDecimales = 6;
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("1.234565"))), M("1.2346")) << "at most four places are kept";
  CantidadDecimales = 0;
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("2.5"))), M("3"));
  // The setting is global and outlives this test, so it goes back to two places for tests that run
  // later in the process.
  CantidadDecimales = 2;
}

TEST(Regional, FixedMexicanFormats) {
  EXPECT_EQ(Regional::FormatoMoneda(M("1234.5"), 2), QStringLiteral("$1,234.50"));
  // Parentheses mark a negative in the money format, while FormatoNumero uses a minus sign and no
  // currency symbol.
  EXPECT_EQ(Regional::FormatoMoneda(M("-0.125"), 2), QStringLiteral("($0.13)"));
  EXPECT_EQ(Regional::FormatoMoneda(M("1234567.891"), 0), QStringLiteral("$1,234,568"));
  EXPECT_EQ(Regional::FormatoMoneda(M("-0.001"), 2), QStringLiteral("$0.00")) << "no negative zero";
  EXPECT_EQ(Regional::FormatoNumero(M("-3"), 2), QStringLiteral("-3.00"));
  EXPECT_EQ(Regional::FormatoNumero(M("0.5"), 6), QStringLiteral("0.500000"));
  EXPECT_EQ(Regional::LeerMoneda(QStringLiteral(" $1,234.50 ")), M("1234.5"));
  EXPECT_EQ(Regional::LeerMoneda(QStringLiteral("(1,000)")), M("-1000"));
  EXPECT_EQ(Regional::LeerMoneda(QStringLiteral("-$2.5")), M("-2.5"));
  for (const char* malo : {"", "$", "1,,000", ",5", "1 000", "12abc"})
    EXPECT_FALSE(Regional::EsNumerico(QString::fromLatin1(malo))) << malo;
  EXPECT_EQ(Regional::FormatoFecha(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
  EXPECT_EQ(Regional::LeerFecha(QStringLiteral("7/3/2026")), QDate(2026, 3, 7));
  EXPECT_EQ(Regional::FechaBD(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0))), QStringLiteral("2026-03-07 09:05:00"));
}

// Amounts as reports print millions of them: rounding half away from zero at each number of
// places, grouping at every length, no negative zero, places held to 0..6, both ends of the range.
TEST(Regional, AmountTextsAtEveryPlaceAndLength) {
  struct Caso {
    Moneda valor;
    // The places asked for, which may lie outside the range: 9 prints like 6, and -1 like 0.
    int decimales;
    const char* texto;
  };
  // The sign is settled after rounding: -0.4999 at 0 places gives $0, but -0.5 gives ($1).
  // Grouping follows rounding as well, since 999.995 becomes 1,000.00 and gains a separator.
  const Caso casos[] = {
      {M("0"), 2, "$0.00"},
      {M("5"), 0, "$5"},
      {M("999.995"), 2, "$1,000.00"},
      {M("-999.995"), 2, "($1,000.00)"},
      {M("999.9949"), 2, "$999.99"},
      {M("123456.7"), 0, "$123,457"},
      {M("-0.5"), 0, "($1)"},
      {M("-0.4999"), 0, "$0"},
      {M("1000000"), 2, "$1,000,000.00"},
      {M("100000"), 3, "$100,000.000"},
      {M("0.0005"), 3, "$0.001"},
      {M("0.0004"), 3, "$0.000"},
      {M("-0.0005"), 3, "($0.001)"},
      {M("12.3456"), 4, "$12.3456"},
      {M("12.3456"), 5, "$12.34560"},
      {M("12.3456"), 6, "$12.345600"},
      {M("12.3456"), 9, "$12.345600"},
      {M("12.5"), -1, "$13"},
      {Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::max()), 2, "$922,337,203,685,477.58"},
      {Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::min()), 2, "($922,337,203,685,477.58)"},
      {Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::min() + 1), 4, "($922,337,203,685,477.5807)"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Regional::FormatoMoneda(c.valor, c.decimales), QString::fromLatin1(c.texto))
        << c.texto << " at " << c.decimales;
  EXPECT_EQ(Regional::FormatoNumero(M("-1234567.5"), 1), QStringLiteral("-1,234,567.5"));
  EXPECT_EQ(Regional::FormatoNumero(M("-0.04"), 1), QStringLiteral("0.0"));
  EXPECT_EQ(Regional::FormatoMonedaGuardada(M("1234.5678"), 2), QStringLiteral("$1,234.5678"));
  // The places a stored value needs, never fewer than asked nor more than four.
  const std::tuple<const char*, int, int> guardados[] = {{"5", 2, 2},     {"5.1", 2, 2},    {"5.123", 2, 3},  {"-5.1234", 2, 4},
                                                         {"5.12", 0, 2},  {"5.1", 0, 1},    {"500", 0, 0},    {"0", 3, 3},
                                                         {"-0.0001", 0, 4}, {"5.12", 6, 4}, {"5.12", -2, 2}};
  // Trailing zeros among the four stored places do not count: 5.1 needs one place, so asking for 0
  // gives 1 and asking for 2 gives 2. Asking for 6 is cut to 4.
  for (const auto& [valor, pedidos, esperados] : guardados)
    EXPECT_EQ(Regional::DecimalesGuardados(M(valor), pedidos), esperados) << valor << " at " << pedidos;
  EXPECT_EQ(Regional::DecimalesGuardados(Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::min()), 0), 4);
}

TEST(Regional, DateTextsOfEveryFourDigitYear) {
  EXPECT_EQ(Regional::FormatoFecha(QDate(1000, 1, 1)), QStringLiteral("01/01/1000"));
  EXPECT_EQ(Regional::FormatoFecha(QDate(9999, 12, 31)), QStringLiteral("31/12/9999"));
  EXPECT_EQ(Regional::FormatoFecha(QDate(2024, 2, 29)), QStringLiteral("29/02/2024"));
  EXPECT_EQ(Regional::FormatoFecha(QDate()), QString());
  EXPECT_EQ(Regional::FormatoFechaHora(QDate(2026, 3, 7), QTime(9, 5, 3)), QStringLiteral("07/03/2026 09:05:03"));
  EXPECT_EQ(Regional::FormatoFechaHora(QDate(2026, 12, 31), QTime(23, 59, 59)), QStringLiteral("31/12/2026 23:59:59"));
  EXPECT_EQ(Regional::FormatoFechaHora(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3))),
            Regional::FormatoFechaHora(QDate(2026, 3, 7), QTime(9, 5, 3)));
}

} // namespace
