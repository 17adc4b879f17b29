// The Excel table of a report, read back cell by cell from the workbook's XML.
#include "reports/TablaXlsx.h"
#include "LectorXlsx.h"

#include <QProcess>
#include <QTemporaryDir>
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
