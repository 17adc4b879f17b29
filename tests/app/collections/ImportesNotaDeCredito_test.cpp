// The split of a credit note's total into base and VAT, and the currency it is issued in.
#include "collections/ImportesNotaDeCredito.h"
#include "issuing/MonedaCFDI.h"

#include <gtest/gtest.h>

namespace {

Moneda M(const char* t) { return *Moneda::DesdeTexto(QString::fromLatin1(t)); }

TEST(DividirTotal, BaseYIvaSumanElTotalYCumplenLosLimites) {
  // Expected values worked by hand: base = total / (1 + rate) to the cent, VAT = total - base.
  struct Caso {
    const char* total;
    const char* tasa;
    const char* base;
    const char* iva;
  } const casos[] = {
      {"116", "16", "100", "16"},
      {"100", "16", "86.21", "13.79"},      // 86.2069 rounds up
      {"108", "8", "100", "8"},
      {"100", "8", "92.59", "7.41"},        // 92.5926
      {"100", "0", "100", "0"},
      {"0.01", "16", "0.01", "0"},          // the VAT of one cent at 16 % is under half a cent
      {"1234567.89", "16", "1064282.66", "170285.23"},
      {"0", "16", "0", "0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.total) + " @ " + c.tasa);
    const auto r = NotasDeCredito::DividirTotal(M(c.total), M(c.tasa));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->subTotal, M(c.base));
    EXPECT_EQ(r->iva, M(c.iva));
    EXPECT_EQ(r->subTotal + r->iva, M(c.total));
  }
}

TEST(DividirTotal, RechazaLoQueElComprobanteNoPuedeExpresar) {
  EXPECT_FALSE(NotasDeCredito::DividirTotal(M("-5"), M("16")));
  EXPECT_FALSE(NotasDeCredito::DividirTotal(M("100"), M("-5")));
  EXPECT_FALSE(NotasDeCredito::DividirTotal(M("100.005"), M("16")));  // a third decimal
}

TEST(MonedaDeVenta, LaNotaVaEnLaMonedaDeLaFactura) {
  struct Caso {
    const char* moneda;
    const char* cotizacion;
    const char* esperada;
    const char* cambio;
    bool valida;
  } const casos[] = {
      {"MN", "1", "MXN", "1", true},      {"MN", "0", "MXN", "1", true},
      {"DOLAR", "19.5", "USD", "19.5", true}, {"USD", "20.1234", "USD", "20.1234", true},
      {"DOLAR", "0", "USD", "0", false},  {"EUR", "21", "", "21", false},
      {"", "1", "", "1", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.moneda);
    const MonedaCFDI m = MonedaDeVenta(QString::fromLatin1(c.moneda), M(c.cotizacion));
    EXPECT_EQ(m.Valida(), c.valida) << m.error.toStdString();
    EXPECT_EQ(m.moneda, QString::fromLatin1(c.esperada));
    EXPECT_EQ(m.tipoCambio, M(c.cambio));
  }
}

} // namespace
