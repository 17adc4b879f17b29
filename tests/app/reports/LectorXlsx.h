#pragma once
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

// A small reader: the first sheet's rows, cells joined by tabs, shared strings resolved.
inline QString LeerHoja(const QString& xlsx) {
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

