#pragma once
// A small reader of the workbooks the reports write: the first sheet's rows, cells joined by tabs,
// shared strings resolved. The parts come out of the archive through unzip, so the reader shares
// nothing with the writer.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

inline QByteArray ParteDelXlsx(const QString& xlsx, const QString& parte) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, parte});
  EXPECT_TRUE(p.waitForFinished(60000));
  return p.readAllStandardOutput();
}

inline QString LeerHoja(const QString& xlsx) {
  QStringList compartidas;
  {
    QXmlStreamReader x(ParteDelXlsx(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QString actual;
    bool dentro = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"si") actual.clear(), dentro = true;
      else if (x.isStartElement() && x.name() == u"t" && dentro) actual += x.readElementText();
      else if (x.isEndElement() && x.name() == u"si") compartidas << actual, dentro = false;
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
  }
  const QByteArray hoja = ParteDelXlsx(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
  EXPECT_FALSE(hoja.isEmpty()) << "no sheet in " << xlsx.toStdString();
  QXmlStreamReader x(hoja);
  QString salida;
  QStringList celdas;
  QString tipo;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"row") celdas.clear();
    else if (x.isStartElement() && x.name() == u"c") {
      tipo = x.attributes().value(QStringLiteral("t")).toString();
      // Blank cells are not written: the cell's reference ("C5") says its column.
      int columna = 0;
      for (QChar letra : x.attributes().value(QStringLiteral("r")).toString()) {
        if (!letra.isUpper()) break;
        columna = columna * 26 + (letra.unicode() - 'A' + 1);
      }
      while (celdas.size() < columna) celdas << QString();
      if (columna == 0) celdas << QString();
    } else if (x.isStartElement() && x.name() == u"v") {
      const QString v = x.readElementText();
      celdas.last() = tipo == u"s" ? compartidas.value(v.toInt()) : v;
    } else if (x.isEndElement() && x.name() == u"row") {
      salida += celdas.join(u'\t') + u'\n';
    }
  }
  EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
  return salida;
}
