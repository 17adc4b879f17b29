// The sales summary layout: its header controls, column captions and rows in a PDF.
#include "reports/gui/Listados.h"
#include "support/EntornoPrueba.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The report is checked twice: as the generated document, then as the PDF read back through the
// external tools pdftotext and pdfinfo, which must be installed.
TEST(rptResumenDeVentas, ImprimeEncabezadoColumnasYFilasEnApaisado) {
  AsegurarAplicacion();
  // Deletes the folder and the PDF in it when the test ends, even after a failed ASSERT.
  QTemporaryDir dir;
  Reportes::Reporte r = rptResumenDeVentas();
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("lblNombre"), QStringLiteral("EMPRESA DE PRUEBA SA")));
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("lblFecha"), QStringLiteral("Reporte Emitido el lunes, 14 de diciembre de 2026")));
  ASSERT_TRUE(r.PonerTexto(QStringLiteral("lblFecha_Comprobante"),
                           QStringLiteral("Resúmen de ventas del 01/12/2026 Al 14/12/2026 - Todos los comprobantes")));
  // Fields in file order: fecha; comprobante; subtotal; descuento; subtotalfinal; iva; total; estado; moneda; cotizacion
  r.PonerFilas({{"01/12/2026", "FACTURA A-00000001", "$100.00", "$0.00", "$100.00", "$16.00", "$116.00", "ACTIVO", "MN", "$1.00"},
                {"02/12/2026", "NOTA 00000007", "$50.00", "$5.00", "$45.00", "$7.20", "$52.20", "CANCELADO", "USD", "$17.50"}});
  const Reportes::Documento d = r.Generar();
  ASSERT_EQ(d.orientacion, QPageLayout::Landscape);
  const QString pdf = dir.filePath(QStringLiteral("resumen.pdf"));
  ASSERT_TRUE(Reportes::Reporte::EscribirPdf(d, pdf));
  QProcess p;
  // -layout keeps words side by side as on the page, so a caption such as "Sub Total Final" can be
  // found as one text; the final "-" sends the text to standard output.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // Also false when the program cannot start, so a missing tool stops the test here.
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  // "$17.50" is the last field of the second row, so finding it shows that the row printed through
  // to its final column.
  for (const char* esperado : {"EMPRESA DE PRUEBA SA", "Reporte Emitido el lunes", "Todos los comprobantes",
                               "Sub Total Final", "Cotización", "FACTURA A-00000001", "CANCELADO", "$17.50"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
  // Landscape Letter: 792 x 612 points.
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(60000));
  // 11 x 8.5 inches at 72 points each; a portrait page would read 612 x 792.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("792 x 612 pts")));
}
