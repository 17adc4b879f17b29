/*
 * Checks the exact Spanish wording of amounts, character by character, down to the double spaces
 * and the full stops. Most cases sit in tables of input and expected text, and a loop runs each
 * row through the function under test. The ImporteEnLetras tests hold a Decimales guard while they
 * compare, since the result depends on the process-wide CantidadDecimales. The NumeroALetras test
 * passes plain text and sets no decimals.
 */
#include "core/Config.h"
#include "core/ImporteEnLetras.h"

#include <gtest/gtest.h>

namespace {

// CantidadDecimales is a process-wide setting: each test sets it and puts it back.
class Decimales {
public:
  // The old value is saved in the initializer list, before the body overwrites the global; the
  // other way round the destructor would restore the new value.
  explicit Decimales(int d) : antes_(CantidadDecimales) { CantidadDecimales = d; }
  // Runs however the scope is left, so a failed check can't leak its decimals into the next test.
  ~Decimales() { CantidadDecimales = antes_; }

private:
  int antes_;
};

// The result is dereferenced unchecked, so pass only text that DesdeTexto can parse.
Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

TEST(ImporteEnLetras, PrintedLinesWithTwoDecimals) {
  Decimales dos(2);
  const struct {
    const char* importe;
    const char* letras;
  } casos[] = {
      {"0", "CERO PESOS, 0/100 M.N."},
      {"1", "UNO PESOS  00/100. M.N."},
      {"21", "VEINTIUNO PESOS  00/100. M.N."},
      {"100", "CIEN PESOS  00/100. M.N."},
      {"101", "CIENTO UNO PESOS  00/100. M.N."},
      {"1000", "UN MIL PESOS  00/100. M.N."},
      {"1000000", "UN MILLÓN PESOS  00/100. M.N."},
      {"1234.56", "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS  56/100. M.N."},
      {"0.5", "PESOS  50/100. M.N."},
      {"1.5", "UNO PESOS  50/100. M.N."},
      {"-5", "MENOS CINCO PESOS  00/100. M.N."},
      // rounded to CantidadDecimales, halves away from zero
      {"2.005", "DOS PESOS  01/100. M.N."},
      {"0.004", "CERO PESOS, 0/100 M.N."},
  };
  // The expected text needs fromUtf8 because of the Ó in MILLÓN. The amount is streamed to tell
  // which row failed.
  for (const auto& c : casos) EXPECT_EQ(ImporteEnLetras(M(c.importe)), QString::fromUtf8(c.letras)) << c.importe;
}

// Every scale word where it starts and ends: the singular only for a lone one at the head of
// its scale, the plural above, the thousands of millions as "mil millones".
TEST(ImporteEnLetras, EveryScaleBoundary) {
  Decimales dos(2);
  // Number agreement goes by the group of three digits: 1001000000 has 001 as its millions, so it
  // ends in UN MILLÓN although a thousand millions come before it.
  const struct {
    const char* importe;
    const char* letras;
  } casos[] = {
      {"999999", "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS  00/100. M.N."},
      {"1000000", "UN MILLÓN PESOS  00/100. M.N."},
      {"1000001", "UN MILLÓN UNO PESOS  00/100. M.N."},
      {"1001000", "UN MILLÓN UN MIL PESOS  00/100. M.N."},
      {"2000000", "DOS MILLONES PESOS  00/100. M.N."},
      {"10000000", "DIEZ MILLONES PESOS  00/100. M.N."},
      {"15000000", "QUINCE MILLONES PESOS  00/100. M.N."},
      {"21000000", "VEINTIUN MILLONES PESOS  00/100. M.N."},
      {"100000000", "CIEN MILLONES PESOS  00/100. M.N."},
      {"123456789", "CIENTO VEINTITRES MILLONES CUATROCIENTOS CINCUENTA Y SEIS MIL SETECIENTOS OCHENTA Y NUEVE PESOS  "
                    "00/100. M.N."},
      {"999999999.99", "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y "
                       "NUEVE PESOS  99/100. M.N."},
      {"1000000000", "UN MIL MILLONES PESOS  00/100. M.N."},
      {"1001000000", "UN MIL UN MILLÓN PESOS  00/100. M.N."},
      {"1000000000000", "UN BILLÓN PESOS  00/100. M.N."},
      {"2000000000000", "DOS BILLONES PESOS  00/100. M.N."},
  };
  for (const auto& c : casos) EXPECT_EQ(ImporteEnLetras(M(c.importe)), QString::fromUtf8(c.letras)) << c.importe;
}

TEST(ImporteEnLetras, AnyValueAsTheCurrencyConversionTakesIt) {
  Decimales dos(2);
  EXPECT_EQ(ImporteEnLetras(QVariant(1234.56)), QStringLiteral("UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS  56/100. M.N."));
  // The comma groups thousands here, whereas NumeroALetras reads "1,5" as one and a half.
  EXPECT_EQ(ImporteEnLetras(QVariant(QStringLiteral("1,000.50"))), QStringLiteral("UN MIL PESOS  50/100. M.N."));
  EXPECT_EQ(ImporteEnLetras(QVariant(21)), QStringLiteral("VEINTIUNO PESOS  00/100. M.N."));
  // Null and unreadable text both count as zero, not as an error.
  EXPECT_EQ(ImporteEnLetras(QVariant()), QStringLiteral("CERO PESOS, 0/100 M.N."));
  EXPECT_EQ(ImporteEnLetras(QVariant(QStringLiteral("abc"))), QStringLiteral("CERO PESOS, 0/100 M.N."));
}

// With three or four decimals configured, the printed cents are still hundredths of the amount.
TEST(ImporteEnLetras, CentsAreHundredthsWhateverTheDecimals) {
  {
    Decimales tres(3);
    EXPECT_EQ(ImporteEnLetras(M("12.345")), QStringLiteral("DOCE PESOS  35/100. M.N."));
    EXPECT_EQ(ImporteEnLetras(M("12.344")), QStringLiteral("DOCE PESOS  34/100. M.N."));
    // Rounding carries into the words: 0.995 becomes 1.00, hence UNO and 00.
    EXPECT_EQ(ImporteEnLetras(M("0.995")), QStringLiteral("UNO PESOS  00/100. M.N."));
  }
  {
    Decimales cuatro(4);
    EXPECT_EQ(ImporteEnLetras(M("99.9951")), QStringLiteral("CIEN PESOS  00/100. M.N."));
    // Rounding must be done in one step: 7.1249 gives 7.12, but passing through 7.125 would give
    // 7.13.
    EXPECT_EQ(ImporteEnLetras(M("-7.1249")), QStringLiteral("MENOS SIETE PESOS  12/100. M.N."));
  }
  {
    // With no decimals the whole amount is rounded first, so 12.5 becomes 13 and no cents remain.
    Decimales cero(0);
    EXPECT_EQ(ImporteEnLetras(M("12.5")), QStringLiteral("TRECE PESOS  00/100. M.N."));
  }
}

// Decimals are taken from the text without rounding: "0.5" is padded to 50, and "12.345" gives
// 345/100. Fifteen whole digits are the limit; 1000000000000000 returns the error text, with or
// without a sign.
TEST(NumeroALetras, Words) {
  const struct {
    const char* numero;
    const char* letras;
  } casos[] = {
      {"1234.56", "un mil doscientos treinta y cuatro con 56/100."},
      {"1000", "un mil con 00/100."},
      {"21000", "veintiun mil con 00/100."},
      {"31", "treinta y uno con 00/100."},
      {"0.5", "con 50/100."},
      {"1,5", "uno con 50/100."},
      {"11025", "once mil veinticinco con 00/100."},
      {"16", "dieciseis con 00/100."},
      {"22", "veintidos con 00/100."},
      {"20", "veinte con 00/100."},
      {"15", "quince con 00/100."},
      {"90", "noventa con 00/100."},
      {"115", "ciento quince con 00/100."},
      {"200", "doscientos con 00/100."},
      {"100000", "cien mil con 00/100."},
      {"101000", "ciento un mil con 00/100."},
      {"1500000", "un millón quinientos mil con 00/100."},
      {"21000000", "veintiun millones con 00/100."},
      {"1000001", "un millón uno con 00/100."},
      {"2000000", "dos millones con 00/100."},
      {"1000000000", "un mil millones con 00/100."},
      {"1001000000", "un mil un millón con 00/100."},
      {"2000000000", "dos mil millones con 00/100."},
      {"1002000000000", "un billón dos mil millones con 00/100."},
      {"1000000000000", "un billón con 00/100."},
      {"1000001000000", "un billón un millón con 00/100."},
      {"5000000000000", "cinco billones con 00/100."},
      {"12.345", "doce con 345/100."},
      {"7.", "siete con 00/100."},
      {"-5", "Menos cinco con 00/100."},
      {"-100", "Menos cien con 00/100."},
      {"0", "Monto es igual a cero."},
      {"0.00", "Monto es igual a cero."},
      {"-0", "Monto es igual a cero."},
      {"999999999999999",
       "novecientos noventa y nueve billones novecientos noventa y nueve mil novecientos noventa y nueve millones "
       "novecientos noventa y nueve mil novecientos noventa y nueve con 00/100."},
      {"1000000000000000", "Error en el dato introducido"},
      {"-1000000000000000", "Error en el dato introducido"},
  };
  for (const auto& c : casos) EXPECT_EQ(NumeroALetras(QString::fromLatin1(c.numero)), QString::fromUtf8(c.letras)) << c.numero;
}

} // namespace
