// The Excel table of a report, read back cell by cell from the workbook's XML.
#include "reports/TablaXlsx.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Reportes;

namespace {

// A small reader: the first sheet's rows, cells joined by tabs, shared strings resolved.
QString LeerHoja(const QString& xlsx) {
  static const char* lector = R"(
import re, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
compartidas = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        compartidas.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
hoja = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for fila in hoja.iter('{%s}row' % ns['m']):
    celdas = []
    for c in fila.findall('m:c', ns):
        v = c.find('m:v', ns)
        texto = '' if v is None else v.text
        if c.get('t') == 's':
            texto = compartidas[int(texto)]
        celdas.append(texto)
    sys.stdout.write('\t'.join(celdas) + '\n')
)";
  QProcess p;
  p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(lector), xlsx});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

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
