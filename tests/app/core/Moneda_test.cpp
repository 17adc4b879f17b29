#include "core/Config.h"
#include "core/General.h"
#include "core/Moneda.h"
#include "core/Regional.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

TEST(Moneda, PlainTextRoundTripsInTenThousandths) {
  EXPECT_EQ(M("1234.5").Diezmilesimos(), 12345000);
  EXPECT_EQ(M("-0.0001").Diezmilesimos(), -1);
  EXPECT_EQ(M(".5").TextoPlano(), QStringLiteral("0.5"));
  EXPECT_EQ(M("100").TextoPlano(), QStringLiteral("100"));
  EXPECT_EQ(M("-2.25").TextoPlano(), QStringLiteral("-2.25"));
  EXPECT_EQ(M("1.00005").Diezmilesimos(), 10000) << "a fifth decimal rounds half to even";
  EXPECT_EQ(M("1.00015").Diezmilesimos(), 10002);
  EXPECT_EQ(Moneda::DesdeDiezmilesimos(std::numeric_limits<qint64>::min()).TextoPlano(),
            QStringLiteral("-922337203685477.5808"));
  for (const char* malo : {"", "abc", "1.2.3", "1,000", "--1", "99999999999999999999"})
    EXPECT_FALSE(Moneda::DesdeTexto(QString::fromLatin1(malo)).has_value()) << malo;
}

TEST(Moneda, RoundingModes) {
  using R = Moneda::Redondeo;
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
  EXPECT_EQ(AMoneda(QVariant(2.675)), M("2.68")) << "decimal value of the number, not its binary approximation";
  EXPECT_EQ(AMoneda(Valor(QStringLiteral("7.125"))), M("7.13"));
  EXPECT_EQ(AMoneda(Valor()), Moneda());
  CantidadDecimales = 6;
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("1.234565"))), M("1.2346")) << "at most four places are kept";
  CantidadDecimales = 0;
  EXPECT_EQ(AMoneda(QVariant(QStringLiteral("2.5"))), M("3"));
  CantidadDecimales = 2;
}

TEST(Regional, FixedMexicanFormats) {
  EXPECT_EQ(Regional::FormatoMoneda(M("1234.5"), 2), QStringLiteral("$1,234.50"));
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

} // namespace
