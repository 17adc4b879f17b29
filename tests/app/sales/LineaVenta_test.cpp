#include "ReglasCFDI.h"

#include "sales/LineaVenta.h"

#include <gtest/gtest.h>

namespace {

Moneda M(const char* t) { return *Moneda::DesdeTexto(QString::fromLatin1(t)); }

TEST(LineaVenta, AmountsRoundOnceToTheDocumentDecimals) {
  const struct {
    const char *precio, *cantidad, *descuento, *tasa; // tasa "" : no VAT
    const char *subtotal, *final_, *iva, *total;
  } casos[] = {
      {"10", "3", "0", "16", "30", "30", "4.8", "34.8"},
      {"100", "3", "10", "16", "300", "290", "46.4", "336.4"},
      {"50", "2", "0", "", "100", "100", "0", "100"},
      {"0.3333", "7", "0", "16", "2.33", "2.33", "0.37", "2.7"},
      {"1.0125", "1", "0", "16", "1.01", "1.01", "0.16", "1.17"},
      {"0.125", "1", "0", "16", "0.13", "0.13", "0.02", "0.15"},
      {"19.99", "0.5", "0", "8", "10", "10", "0.8", "10.8"},
      {"10", "1", "20", "16", "10", "-10", "-1.6", "-11.6"}, // a discount above the subtotal
      {"33.3333", "3", "0", "16", "100", "100", "16", "116"},
      {"7.77", "1.25", "0.01", "16", "9.71", "9.7", "1.55", "11.25"},
  };
  for (const auto& c : casos) {
    std::optional<Moneda> tasa;
    if (*c.tasa) tasa = M(c.tasa);
    const auto r = CalcularImportesLinea(M(c.precio), QString::fromLatin1(c.cantidad).toDouble(), M(c.descuento), tasa);
    ASSERT_TRUE(r) << c.precio;
    EXPECT_EQ(r->subtotal, M(c.subtotal)) << c.precio << " x " << c.cantidad;
    EXPECT_EQ(r->subtotalFinal, M(c.final_)) << c.precio;
    EXPECT_EQ(r->iva, M(c.iva)) << c.precio;
    EXPECT_EQ(r->total, M(c.total)) << c.precio;
    EXPECT_EQ(r->subtotalFinal + r->iva, r->total);
  }
  EXPECT_FALSE(CalcularImportesLinea(M("900000000000"), 1e9, Moneda(), M("16"))) << "out of range";
}

// Many lines of many shapes at 16 %, 8 % and without VAT: every document obeys the rules (see
// the next-but-one test for what two decimals cannot hold).
TEST(LineaVenta, DocumentsOfManyLinesObeyTheArithmeticRules) {
  const char* precios[] = {"0.10", "3.3333", "1.005", "9.999", "12.345", "99.99", "1234.5678", "2.125"};
  const char* cantidades[] = {"1", "3", "0.5", "1.25", "7", "2.5", "12"};
  const char* descuentos[] = {"0", "0.01", "1.5"};
  const double tasas[] = {0.16, 0.08, 0};
  for (int doc = 0; doc < 24; ++doc) {
    std::vector<LineaVenta> lineas;
    std::vector<ConceptoCFDI> conceptos;
    for (int k = 0; k < 6; ++k) {
      const int n = doc * 7 + k * 3;
      LineaVenta l;
      l.precio = M(precios[n % 8]);
      const QString cantidad = QString::fromLatin1(cantidades[(n / 2) % 7]);
      l.cantidad = cantidad.toDouble();
      const double tasa = tasas[(n + k) % 3];
      std::optional<Moneda> t;
      if (tasa > 0) t = Moneda::DesdeDiezmilesimos(static_cast<qint64>(tasa * 100 * 10000 + 0.5));
      const auto r = CalcularImportesLinea(l.precio, l.cantidad, M(descuentos[n % 3]), t);
      ASSERT_TRUE(r);
      l.importes = *r;
      lineas.push_back(l);
      conceptos.push_back({cantidad, l.precio, r->subtotal, r->descuento, r->iva, tasa});
    }
    const TotalesVenta s = SumarLineas(lineas);
    EXPECT_EQ(FallasCFDI33(conceptos, {s.subtotal, s.descuento, s.iva, s.total}), QStringList()) << "document " << doc;
  }
}

TEST(LineaVenta, ACheckerThatCatchesTheOldRounding) {
  // A price of 0.0375 at 16 %: total = round(0.0375 × 1.16) = 0.0435 and VAT = 0.0060 at four
  // places, each then rounded to two: subtotal 0.04, VAT 0.01, total 0.04.
  const std::vector<ConceptoCFDI> c = {{"1", M("0.0375"), M("0.04"), Moneda(), M("0.01"), 0.16}};
  EXPECT_EQ(FallasCFDI33(c, {M("0.04"), Moneda(), M("0.01"), M("0.04")}),
            QStringList{QStringLiteral("Total no es SubTotal - Descuento + IVA")});
  const auto r = CalcularImportesLinea(M("0.0375"), 1, Moneda(), M("16"));
  ASSERT_TRUE(r);
  EXPECT_EQ(QStringList({r->subtotal.TextoPlano(), r->iva.TextoPlano(), r->total.TextoPlano()}).join(u' '),
            QStringLiteral("0.04 0.01 0.05"));
}

// Every line the window accepts (a quantity of up to six decimals, a price of up to four) gives
// a concept within the limits, with the quantity and price written as the sale holds them: the
// amount is their product rounded to two decimals, and the limits are the products of the
// widened factors, truncated below and rounded up above. The fractions are chosen so that the
// widening is narrow: 0.333 × 1.01 = 0.33633 gives 0.34, and the upper limit
// 0.3335 × 1.015 = 0.3385025 rounded up is 0.34.
TEST(LineaVenta, EveryAcceptedLineLiesWithinTheConceptLimits) {
  const struct {
    const char *cantidad, *precio, *importe;
  } casos[] = {
      {"0.333", "1.01", "0.34"},
      {"2.345", "35.76", "83.86"},
      {"0.000001", "9999.9999", "0.01"},
      {"123456.789012", "0.0001", "12.35"},
      {"1.000001", "0.0125", "0.01"},
      {"7.777777", "3.3333", "25.93"},
      {"0.5", "0.0001", "0"},
      {"999.999999", "1234.5678", "1234567.8"},
  };
  for (const auto& c : casos) {
    const QString cantidad = QString::fromLatin1(c.cantidad);
    const auto r = CalcularImportesLinea(M(c.precio), cantidad.toDouble(), Moneda(), M("16"));
    ASSERT_TRUE(r) << c.cantidad;
    EXPECT_EQ(r->subtotal, M(c.importe)) << c.cantidad << " x " << c.precio;
    EXPECT_EQ(FallasCFDI33({{cantidad, M(c.precio), r->subtotal, Moneda(), r->iva, 0.16}},
                           {r->subtotal, Moneda(), r->iva, r->total}),
              QStringList())
        << c.cantidad << " x " << c.precio;
  }
  // The checker refuses what lies outside: 2.000000 × 10.01 has the limits
  // 1.9999995 × 10.005 = 20.00999... truncated to 20.00, and 2.0000005 × 10.015 = 20.030005...
  // rounded up to 20.04.
  const struct {
    const char* importe;
    bool dentro;
  } limites[] = {{"19.99", false}, {"20", true}, {"20.02", true}, {"20.04", true}, {"20.05", false}};
  for (const auto& l : limites) {
    const QStringList f = FallasCFDI33({{QStringLiteral("2.000000"), M("10.01"), M(l.importe), Moneda(), Moneda(), 0}},
                                       {M(l.importe), Moneda(), Moneda(), M(l.importe)});
    EXPECT_EQ(f, l.dentro ? QStringList() : QStringList{QStringLiteral("concepto 1: importe fuera de límites")})
        << l.importe;
  }
}

TEST(LineaVenta, DescriptionsKeepNoSeparatorsOrBreaks) {
  EXPECT_EQ(LimpiarDescripcion(QStringLiteral("a;b\r\nc\td\ne\rf")), QStringLiteral("a,b - c d e f"));
}

} // namespace
