/*
 * Words an amount in Spanish by walking its integer digits from left to right, adding each digit's
 * word and then the scale word due at that position. NumeroALetras works on text and yields the
 * lower-case sentence; ImporteEnLetras rounds the amount to cents, calls it and rewrites the
 * result into the printed line. The two are tied by exact wording: the zero sentence and the "con"
 * connector are searched for after upper-casing, so changing either in one function means changing
 * the other.
 */
#include "core/ImporteEnLetras.h"

#include "core/General.h"

namespace {

const char* const kUnidades[] = {"", "un ", "dos ", "tres ", "cuatro ", "cinco ", "seis ", "siete ", "ocho ", "nueve "};
// Indexed by the units digit that follows a tens digit of 1, from 0 to 5; 16 to 19 are built from
// "dieci" and the unit's word.
const char* const kDiezAQuince[] = {"diez ", "once ", "doce ", "trece ", "catorce ", "quince "};
// The first three entries are empty because tens digits 0, 1 and 2 are worded in code; they keep
// the index equal to the digit.
const char* const kDecenas[] = {"", "", "", "treinta ", "cuarenta ", "cincuenta ", "sesenta ", "setenta ", "ochenta ", "noventa "};
const char* const kDecenasY[] = {"", "", "", "treinta y ", "cuarenta y ", "cincuenta y ", "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
const char* const kCentenas[] = {"", "ciento ", "doscientos ", "trescientos ", "cuatrocientos ", "quinientos ",
                                 "seiscientos ", "setecientos ", "ochocientos ", "novecientos "};

// The leading number of a text read with "." as decimal point, as a plain conversion reads it.
double NumeroInicial(const QString& texto) {
  qsizetype fin = 0;
  if (fin < texto.size() && (texto[fin] == u'-' || texto[fin] == u'+')) ++fin;
  while (fin < texto.size() && texto[fin].isDigit()) ++fin;
  if (fin < texto.size() && texto[fin] == u'.') {
    ++fin;
    while (fin < texto.size() && texto[fin].isDigit()) ++fin;
  }
  return texto.left(fin).toDouble();
}

// The three digits of a group whose lowest position is `bajo` (1, 4, 7, ...), as a number.
int Grupo(const QString& entero, int bajo) {
  // Positions count from the right, starting at 1, and those beyond the text count as zero. For
  // "1234567", `bajo` 4 gives 234 and `bajo` 7 gives 1.
  const qsizetype n = entero.size();
  int valor = 0;
  for (int pos = bajo + 2; pos >= bajo; --pos) {
    valor *= 10;
    if (pos <= n) valor += entero[n - pos].digitValue();
  }
  return valor;
}

} // namespace

QString NumeroALetras(const QString& numero) {
  QString texto = numero;
  const bool negativo = texto.startsWith(u'-');
  if (negativo) texto.remove(0, 1);

  qsizetype sep = -1;
  for (qsizetype i = 0; i < texto.size(); ++i)
    if (texto[i] == u'.' || texto[i] == u',') {
      sep = i;
      break;
    }
  const QString entero = sep < 0 ? texto : texto.left(sep);
  QString decimales;
  if (sep >= 0)
    for (QChar c : texto.mid(sep + 1))
      if (c != u'.' && c != u',') decimales += c;

  // A single decimal means tenths, so "5.5" must read 50/100 and not 5/100. Longer fractions are
  // kept whole here.
  if (decimales.size() == 1) decimales += u'0';
  const QString centavos = decimales.isEmpty() ? QStringLiteral("00/100.") : decimales + QStringLiteral("/100.");

  const double valor = NumeroInicial(numero);
  // The scale words below end at the billones group, positions 13 to 15, so larger numbers are
  // turned away before the walk.
  if (valor < -999999999999999.0 || valor > 999999999999999.0) return QStringLiteral("Error en el dato introducido");

  const int n = static_cast<int>(entero.size());
  QString letras;
  // Tells whether the units digit still needs a word. It starts true for numbers whose first digit
  // is a unit, such as 5 or 5000; afterwards each tens digit sets it anew, closing it when the
  // unit is already spoken (12, "doce") or is zero (20, "veinte").
  bool unidadesAbiertas = true;
  // Remembers that "mil" was said for the group at position 10, which makes "millones" necessary
  // even when the millions group itself is zero.
  bool milEnDiez = false;
  for (int pos = n; pos >= 1; --pos) {
    const int d = entero[n - pos].digitValue();
    const int e = pos > 1 ? entero[n - pos + 1].digitValue() : -1;
    if (d < 0 || d > 9) continue;
    switch (pos % 3) {
    case 0: // hundreds
      // "cien" stands only before two zeros: 100000 gives "cien mil", but 101 gives "ciento uno".
      // Both lookaheads stay inside the text because a hundreds position has two digits after it.
      if (d == 1)
        letras += (entero[n - pos + 1] == u'0' && entero[n - pos + 2] == u'0') ? QStringLiteral("cien ")
                                                                                        : QStringLiteral("ciento ");
      else
        letras += QLatin1String(kCentenas[d]);
      break;
    case 2: // tens
      if (d == 0) {
        unidadesAbiertas = true;
      } else if (d == 1) {
        if (e >= 0 && e <= 5) {
          letras += QLatin1String(kDiezAQuince[e]);
          unidadesAbiertas = false;
        } else {
          letras += QStringLiteral("dieci");
          unidadesAbiertas = true;
        }
      } else if (d == 2) {
        letras += e == 0 ? QStringLiteral("veinte ") : QStringLiteral("veinti");
        unidadesAbiertas = e != 0;
      } else {
        letras += QLatin1String(e == 0 ? kDecenas[d] : kDecenasY[d]);
        unidadesAbiertas = e != 0;
      }
      break;
    default: // units
      if (unidadesAbiertas && d > 0) {
        // Only the last digit of the number says "uno"; before a scale word it is shortened, so 21
        // ends in "uno" and 21000 in "un mil".
        if (d == 1) letras += pos == 1 ? QStringLiteral("uno ") : QStringLiteral("un ");
        else letras += QLatin1String(kUnidades[d]);
      }
      break;
    }

    // Scale words follow the digit's word, whether or not the digit was worded.
    const bool primeroEsUno = entero[0] == u'1';
    // Up to six digits, this group holds the leading digit, taken as nonzero, so "mil" is due. In
    // longer numbers an empty group stays silent: 1000234 goes from "un millón" straight to
    // "doscientos".
    if (pos == 4) {
      if (n <= 6 || Grupo(entero, 4) != 0) letras += QStringLiteral("mil ");
    } else if (pos == 7) {
      const int millones = Grupo(entero, 7);
      // The singular is for exactly one million in the group. From thirteen digits on the group
      // may be empty: 1001000000000 still needs "millones" after "un billón un mil", while
      // 1000000000000 does not.
      if (n <= 9) letras += (n == 7 && primeroEsUno) ? QStringLiteral("millón ") : QStringLiteral("millones ");
      else if (n <= 12) letras += millones == 1 ? QStringLiteral("millón ") : QStringLiteral("millones ");
      else if (millones == 1) letras += QStringLiteral("millón ");
      else if (millones > 1 || milEnDiez) letras += QStringLiteral("millones ");
    } else if (pos == 10) {
      if (n <= 12 || Grupo(entero, 10) != 0) {
        letras += QStringLiteral("mil ");
        milEnDiez = true;
      }
    } else if (pos == 13) {
      letras += (n == 13 && primeroEsUno) ? QStringLiteral("billón ") : QStringLiteral("billones ");
    }
  }

  QString resultado = letras + QStringLiteral("con ") + centavos;
  if (negativo) resultado.prepend(QStringLiteral("Menos "));
  if (valor == 0) return QStringLiteral("Monto es igual a cero.");
  return resultado;
}

QString ImporteEnLetras(Moneda importe) {
  // Configured with three or four decimals, the cents would otherwise print as "345/100".
  const Moneda centavos = AMoneda(importe).Redondear(2, Moneda::Redondeo::MitadLejosDeCero);
  const QString mayusculas = NumeroALetras(centavos.TextoPlano()).toUpper();
  if (mayusculas == QLatin1String("MONTO ES IGUAL A CERO.")) return QStringLiteral("CERO PESOS, 0/100 M.N.");
  QString resultado = mayusculas;
  // No number word contains "CON", so only the connector is replaced. The blank that followed it
  // remains, which leaves two blanks before the cents.
  resultado.replace(QLatin1String("CON"), QLatin1String("PESOS "));
  return resultado + QStringLiteral(" M.N.");
}

QString ImporteEnLetras(const QVariant& importe) { return ImporteEnLetras(AMoneda(importe)); }
