// The listing layouts: each prints its captions, its rows in file order and its fixed texts.
#include "reports/gui/Listados.h"
#include "support/EntornoPrueba.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Reportes;

namespace {

// Exports the report, then has pdftotext read the file back, so the checks see what was really
// printed. "-layout" keeps the columns of a row side by side on one text line, and the last "-"
// sends the text to standard output. A failed step is recorded with EXPECT, as ASSERT can't be
// used in a function that returns a value; the text then comes back empty or partial and the
// caller's checks go on.
QString TextoDelPdf(Reporte& r, const QString& pdf) {
  EXPECT_TRUE(r.ExportarPdf(pdf));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

// One layout to try with a single row. The values of `fila` pair by position with the report's
// `campos`, so their order matters.
struct Caso {
  const char* nombre;
  Reporte (*crear)();
  QStringList fila;
  QStringList esperados;     // texts the page must hold
  QStringList ausentes;      // texts it must not
  QPageLayout::Orientation orientacion;
};

} // namespace

TEST(Listados, CadaListadoImprimeSusColumnasYSusFilas) {
  AsegurarAplicacion();
  QTemporaryDir dir;
  // The third case also covers a rewritten value: "FACTURA A-12 factura" must print as "Fact. A-12
  // factura", so the capitalised word is shortened and the lower-case one stays. Its `ausentes`
  // entry proves the long form is gone.
  const QList<Caso> casos = {
      {"articulos", rptArticulosVendidos,
       {"01/12/2026", "ART-7", "70101501", "Tornillo", "$1.00", "3", "$3.00", "$0.00", "$3.00", "$0.48", "$3.48"},
       {"Código", "Clave", "P.U.", "ART-7", "70101501", "Tornillo", "$3.48"}, {}, QPageLayout::Portrait},
      {"mensuales", rptVentasMensuales,
       {"Diciembre 2026", "FACTURA", "ACTIVO", "$10.00", "$0.00", "$10.00", "$1.60", "$11.60", "$0.00", "4", "MN+USD"},
       {"Ventas Mensuales", "Mes", "IVA Retenido", "Diciembre 2026", "$11.60", "Moneda", "MN+USD"}, {}, QPageLayout::Landscape},
      {"clientes", rptVentasPorClientes,
       {"02/12/2026", "CLIENTE UNO", "FACTURA A-12 factura", "ACTIVO", "$1", "$0", "$1", "$0.16", "$1.16", "$0"},
       {"Ventas por clientes", "CLIENTE UNO", "Fact. A-12 factura"}, {"FACTURA A-12"}, QPageLayout::Landscape},
  };
  for (const Caso& c : casos) {
    Reporte r = c.crear();
    EXPECT_EQ(r.orientacion, c.orientacion) << c.nombre;
    // A layout that gains or loses a field fails here, before the shifted values confuse the text
    // checks below.
    EXPECT_EQ(r.campos.size(), c.fila.size()) << c.nombre;
    r.PonerFilas({c.fila});
    const QString texto = TextoDelPdf(r, dir.filePath(QString::fromLatin1(c.nombre) + QStringLiteral(".pdf")));
    for (const QString& e : c.esperados) EXPECT_TRUE(texto.contains(e)) << c.nombre << ": " << e.toStdString() << "\n" << texto.toStdString();
    for (const QString& a : c.ausentes) EXPECT_FALSE(texto.contains(a)) << c.nombre << ": " << a.toStdString();
  }
}

TEST(Listados, ArticulosVendidosPoneCodigoYClaveEnSuColumna) {
  AsegurarAplicacion();
  Reporte r = rptArticulosVendidos();
  r.PonerFilas({{"01/12/2026", "ART-7", "70101501", "Tornillo", "$1.00", "3", "$3.00", "$0.00", "$3.00", "$0.48", "$3.48"}});
  const Documento d = r.Generar();
  QHash<QString, Colocado> por;
  // Elements are keyed by control name and a repeated name keeps the last one, so a single row is
  // used.
  for (const Colocado& e : d.paginas[0].elementos) por.insert(e.control.nombre, e);
  EXPECT_EQ(por.value(QStringLiteral("codigo")).control.texto, QStringLiteral("ART-7"));
  EXPECT_EQ(por.value(QStringLiteral("clave")).control.texto, QStringLiteral("70101501"));
  EXPECT_EQ(por.value(QStringLiteral("lbl_clave")).control.texto, QStringLiteral("Clave"));
  // A missing name would give a default element on both sides and compare equal; the text checks
  // above are what prove that both exist.
  EXPECT_EQ(por.value(QStringLiteral("lbl_clave")).rect.left(), por.value(QStringLiteral("clave")).rect.left());

  // Printed, an eight-digit key stays inside its column: apart from the description beside it.
  QTemporaryDir dir;
  // A new report with its own rows, since `r` has already been run through Generar.
  Reporte impreso = rptArticulosVendidos();
  impreso.PonerFilas(
      {{"01/12/2026", "ART-7", "70101501", "Tornillo", "$1.00", "3", "$3.00", "$0.00", "$3.00", "$0.48", "$3.48"}});
  const QString pdf = dir.filePath(QStringLiteral("articulos.pdf"));
  ASSERT_TRUE(impreso.ExportarPdf(pdf));
  if (const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS"); !carpeta.isEmpty())
    QFile::copy(pdf, QString::fromLocal8Bit(carpeta) + QStringLiteral("/articulos_vendidos.pdf"));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  // The whitespace is required on both sides of the key: if it ran into the description, the text
  // would read "70101501Tornillo" and not match.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("ART-7\\s+70101501\\s+Tornillo")).match(texto).hasMatch())
      << texto.toStdString();
}

TEST(Listados, PresupuestoConPaginaNDeMYTextoAdicionalEnVariasLineas) {
  AsegurarAplicacion();
  QTemporaryDir dir;
  Reporte r = rptPresupuesto();
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("lblTitulo"), QStringLiteral("Presupuesto")));
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("lblTextoAdicional"), QStringLiteral("Precios con IVA.\r\nEntrega en 3 días.")));
  ASSERT_TRUE(r.PonerVisible(QStringLiteral("imgLogo"), false));
  QList<QStringList> filas;
  // Enough rows to need a second page, which the page count below confirms.
  for (int i = 1; i <= 80; ++i) filas.append({QStringLiteral("A%1").arg(i), QStringLiteral("Artículo %1").arg(i), QStringLiteral("$%1.00").arg(i)});
  r.PonerFilas(filas);
  const QString pdf = dir.filePath(QStringLiteral("presupuesto.pdf"));
  ASSERT_TRUE(r.ExportarPdf(pdf));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(60000));
  // Without a match the capture is empty and converts to 0, so unreadable pdfinfo output also
  // stops at the next check.
  const int paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
  ASSERT_GE(paginas, 2);
  for (int i = 1; i <= paginas; ++i) {
    QProcess p;
    // "-f" and "-l" with the same number extract one page alone, so page 2 of 3 must itself hold
    // "Página 2 de 3".
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                                          QString::number(i), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Página\\s+%1\\s+de\\s+%2").arg(i).arg(paginas)).match(texto).hasMatch()) << texto.toStdString();
    if (i == 1) {
      EXPECT_TRUE(texto.contains(QStringLiteral("Presupuesto")));
      // The pattern demands a line break between the two sentences, which the CR LF in the text
      // must produce, and allows for the indentation that "-layout" adds.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("Precios con IVA\\.\\s*\\n\\s*Entrega en 3 días")).match(texto).hasMatch()) << texto.toStdString();
    }
  }
}
