// The Excel table of a report, read back cell by cell from the workbook's XML.
#include "reports/TablaXlsx.h"
#include "LectorXlsx.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Reportes;


TEST(TablaXlsx, TitulosColumnasYFilasComoTexto) {
  QTemporaryDir dir;
  TablaXlsx t;
  t.titulos = {QStringLiteral("Mi Empresa"), QStringLiteral("Resúmen de ventas del 01/01/2026 Al 31/01/2026")};
  t.columnas = {QStringLiteral("Fecha"), QStringLiteral("Total")};
  t.anchos = {850, 1700};
  t.filas = {{QStringLiteral("02/01/2026"), QStringLiteral("$1,160.00")}, {QStringLiteral("03/01/2026"), QStringLiteral("($5.00)")}};
  const QString ruta = dir.filePath(QStringLiteral("ventas.xlsx"));
  QString error;
  ASSERT_TRUE(EscribirXlsx(t, ruta, &error)) << error.toStdString();
  EXPECT_EQ(LeerHoja(ruta), QStringLiteral("Mi Empresa\nResúmen de ventas del 01/01/2026 Al 31/01/2026\nFecha\tTotal\n"
                                           "02/01/2026\t$1,160.00\n03/01/2026\t($5.00)\n"));
}

TEST(TablaXlsx, UnaCarpetaQueNoExisteEsUnFallo) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(EscribirXlsx({}, dir.filePath(QStringLiteral("no/existe/x.xlsx")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(TablaXlsx, UnValorVacioNoCorreLasColumnasSiguientes) {
  QTemporaryDir dir;
  TablaXlsx t;
  t.columnas = {QStringLiteral("Fecha"), QStringLiteral("Serie"), QStringLiteral("Total")};
  t.filas = {{QStringLiteral("04/01/2026"), QString(), QStringLiteral("$1.00")}};
  const QString ruta = dir.filePath(QStringLiteral("vacio.xlsx"));
  ASSERT_TRUE(EscribirXlsx(t, ruta));
  EXPECT_EQ(LeerHoja(ruta), QStringLiteral("Fecha\tSerie\tTotal\n04/01/2026\t\t$1.00\n"));
}

TEST(TablaXlsx, NumerosImportesYFechasComoCeldasTipadasSoloSiElTextoEsExactamenteUno) {
  // Column 0 is marked numeric, column 1 is not; each case is one row.
  const struct {
    const char* texto;
    int columna;
    const char* tipo;    // "n" typed, "inlineStr" kept as text
    double valor;
    const char* formato;
  } casos[] = {
      {"$1,160.00", 1, "n", 1160, "\"$\"#,##0.00;(\"$\"#,##0.00)"},
      {"($5.00)", 1, "n", -5, "\"$\"#,##0.00;(\"$\"#,##0.00)"},
      {"$0.00", 0, "n", 0, "\"$\"#,##0.00;(\"$\"#,##0.00)"},
      {"$1,234,567.5", 0, "n", 1234567.5, "\"$\"#,##0.0;(\"$\"#,##0.0)"},
      {"$12", 0, "n", 12, "\"$\"#,##0;(\"$\"#,##0)"},
      {"$1,16.00", 0, "inlineStr", 0, ""},   // a broken group
      {"$12345.00", 0, "inlineStr", 0, ""},  // not grouped as the screens group
      {"$01.00", 0, "inlineStr", 0, ""},
      {"($5.00", 0, "inlineStr", 0, ""},
      {"10", 0, "n", 10, "General"},
      {"-2.5", 0, "n", -2.5, "General"},
      {"2.50", 0, "inlineStr", 0, ""},      // not how a quantity prints
      {"007", 0, "inlineStr", 0, ""},       // a code
      {"1,000", 0, "inlineStr", 0, ""},
      {"31161500", 1, "inlineStr", 0, ""},  // a plain number in a text column: a key
      {"31/12/2026", 1, "n", 46387, "dd/mm/yyyy"},
      {"04/01/2026 18:00:00", 1, "n", 46026.75, "dd/mm/yyyy hh:mm:ss"},
      {"31/02/2026", 1, "inlineStr", 0, ""},
      {"4/01/2026", 1, "inlineStr", 0, ""},
  };
  QTemporaryDir dir;
  TablaXlsx t;
  t.columnas = {QStringLiteral("Numerica"), QStringLiteral("Texto")};
  t.numericas = {true, false};
  for (const auto& c : casos) {
    QStringList fila{QString(), QString()};
    fila[c.columna] = QString::fromUtf8(c.texto);
    t.filas << fila;
  }
  const QString ruta = dir.filePath(QStringLiteral("tipos.xlsx"));
  ASSERT_TRUE(EscribirXlsx(t, ruta));
  const QList<QList<CeldaXlsx>> celdas = LeerCeldas(ruta);
  ASSERT_EQ(celdas.size(), 1 + std::size(casos));
  for (size_t i = 0; i < std::size(casos); ++i) {
    const auto& c = casos[i];
    const QList<CeldaXlsx>& fila = celdas[qsizetype(i) + 1];
    ASSERT_GT(fila.size(), c.columna) << c.texto;
    const CeldaXlsx& celda = fila[c.columna];
    EXPECT_EQ(celda.tipo, QString::fromLatin1(c.tipo)) << c.texto;
    if (celda.tipo == u"n") {
      EXPECT_NEAR(celda.valor.toDouble(), c.valor, 1e-9) << c.texto;
      EXPECT_EQ(celda.formato, QString::fromLatin1(c.formato)) << c.texto;
    } else {
      EXPECT_EQ(celda.valor, QString::fromUtf8(c.texto)) << "the text unchanged";
    }
  }
  // Read through the formats, the sheet shows what the screens show.
  EXPECT_TRUE(LeerHoja(ruta).contains(QStringLiteral("\t$1,160.00\n\t($5.00)\n$0.00\n$1,234,567.5\n$12\n"))) << LeerHoja(ruta).toStdString();
}

// An address stored with CR LF (or a lone CR) between its lines reads in the cell as its lines,
// never with the "_x000D_" escape that a CR in a cell's text is written as.
TEST(TablaXlsx, UnSaltoDeLineaGuardadoSeVeComoSaltoEnLaCelda) {
  QTemporaryDir dir;
  TablaXlsx t;
  t.columnas = {QStringLiteral("Cliente"), QStringLiteral("Domicilio")};
  t.filas = {{QStringLiteral("ACME"), QStringLiteral("Av. Juárez 10\r\nCol. Centro\rCP 06000")},
             {QStringLiteral("Peña"), QStringLiteral("Calle 5\nSin número")}};
  const QString ruta = dir.filePath(QStringLiteral("clientes.xlsx"));
  ASSERT_TRUE(EscribirXlsx(t, ruta));
  const auto celdas = LeerCeldas(ruta);
  ASSERT_EQ(celdas.size(), 3);
  EXPECT_EQ(celdas[1][1].valor, QStringLiteral("Av. Juárez 10\nCol. Centro\nCP 06000"));
  EXPECT_EQ(celdas[2][1].valor, QStringLiteral("Calle 5\nSin número"));
  EXPECT_FALSE(ParteDelXlsx(ruta, QStringLiteral("xl/sharedStrings.xml")).contains("_x000D_"));
}

// A sheet holds 1,048,576 rows. With one title row and the captions, 1,048,574 rows of a list fit
// in the first sheet; the rest go on in the next one under the same title and captions, and the
// totals (a blank row, then their row) follow the last row, in the next sheet when they don't fit.
struct HojaLlena {
  int filas;
  const char* segunda;  // the second sheet's rows, "r:cells" with cells joined by tabs (an amount as its number)
};
void PrintTo(const HojaLlena& h, std::ostream* os) { *os << h.filas << " filas"; }

class TablaXlsxLarga : public testing::TestWithParam<HojaLlena> {};

TEST_P(TablaXlsxLarga, LasFilasQueNoCabenEnUnaHojaSiguenEnOtra) {
  const HojaLlena caso = GetParam();
  QTemporaryDir dir;
  TablaXlsx t;
  t.titulos = {QStringLiteral("Mi Empresa")};
  t.columnas = {QStringLiteral("N"), QStringLiteral("Total")};
  t.anchos = {850, 1700};
  t.siguiente = [n = 0, &caso](QStringList& fila) mutable {
    if (n == caso.filas) return false;
    fila = {QString::number(++n)};
    return true;
  };
  t.totales = {{QStringLiteral("Total"), QStringLiteral("$5.00")}};
  const QString ruta = dir.filePath(QStringLiteral("larga.xlsx"));
  QString error;
  ASSERT_TRUE(EscribirXlsx(t, ruta, &error)) << error.toStdString();

  // The number of rows of a sheet, then its last `ultimas` rows as "r:cells" (a cell's text or
  // stored number), read from its XML: a blank row has no element.
  auto filas = [&](int hoja, int ultimas) {
    QStringList r;
    int cuantas = 0;
    QXmlStreamReader x(ParteDelXlsx(ruta, QStringLiteral("xl/worksheets/sheet%1.xml").arg(hoja)));
    QString numero;
    QStringList celdas;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"row") numero = x.attributes().value(QStringLiteral("r")).toString(), celdas.clear();
      else if (x.isStartElement() && (x.name() == u"t" || x.name() == u"v")) celdas << x.readElementText();
      else if (x.isEndElement() && x.name() == u"row") {
        ++cuantas;
        r << numero + u':' + celdas.join(u'\t');
        if (r.size() > ultimas) r.removeFirst();
      }
    }
    EXPECT_FALSE(x.hasError()) << hoja << ": " << x.errorString().toStdString();
    r.prepend(QString::number(cuantas));
    return r;
  };
  // The first sheet: full to its last row, which is the 1,048,574th of the list.
  EXPECT_EQ(filas(1, 2), (QStringList{QStringLiteral("1048576"), QStringLiteral("1048575:1048573"),
                                      QStringLiteral("1048576:1048574")}));
  const QStringList segunda = filas(2, 100);
  EXPECT_EQ(segunda.mid(1).join(u'|'), QString::fromUtf8(caso.segunda));
  EXPECT_TRUE(ParteDelXlsx(ruta, QStringLiteral("xl/worksheets/sheet3.xml")).isEmpty());
  // Both sheets have the columns' widths.
  auto anchos = [&](int hoja) {
    const QByteArray x = ParteDelXlsx(ruta, QStringLiteral("xl/worksheets/sheet%1.xml").arg(hoja));
    const qsizetype i = x.indexOf("<cols>");
    return i < 0 ? QByteArray() : x.mid(i, x.indexOf("</cols>") - i);
  };
  EXPECT_FALSE(anchos(1).isEmpty());
  EXPECT_EQ(anchos(2), anchos(1));
}

INSTANTIATE_TEST_SUITE_P(
    Hojas, TablaXlsxLarga,
    testing::Values(
        // Three rows more than the first sheet holds; the totals after them.
        HojaLlena{1048577, "1:Mi Empresa|2:N\tTotal|3:1048575|4:1048576|5:1048577|7:Total\t5"},
        // The first sheet full: the totals alone in the second one.
        HojaLlena{1048574, "1:Mi Empresa|2:N\tTotal|4:Total\t5"}),
    [](const testing::TestParamInfo<HojaLlena>& i) { return std::to_string(i.param.filas) + "Filas"; });
