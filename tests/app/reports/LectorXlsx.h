#pragma once
// A small reader of the workbooks the reports write: the first sheet's cells with their type, raw
// value and number format, and the sheet as a spreadsheet shows it (cells joined by tabs, numbers
// shown through their number format). The parts come out of the archive through unzip, so the
// reader shares nothing with the writer.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>

inline QByteArray ParteDelXlsx(const QString& xlsx, const QString& parte) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, parte});
  EXPECT_TRUE(p.waitForFinished(60000));
  return p.readAllStandardOutput();
}

struct CeldaXlsx {
  QString tipo;     // "n" a number, "s" a shared string, "inlineStr", "str", "b"...
  QString valor;    // the stored value (a shared string already resolved)
  QString formato;  // the number format's code ("General" when none)
  bool Vacia() const { return tipo.isEmpty(); }
};

// The number formats of the cell styles, by style index.
inline QStringList FormatosDeEstilos(const QString& xlsx) {
  static const QHash<int, QString> integrados = {{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                                 {2, QStringLiteral("0.00")}, {3, QStringLiteral("#,##0")},
                                                 {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("mm-dd-yy")}};
  QHash<int, QString> propios;
  QStringList estilos;
  QXmlStreamReader x(ParteDelXlsx(xlsx, QStringLiteral("xl/styles.xml")));
  bool enCeldas = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"numFmt")
      propios.insert(x.attributes().value(QStringLiteral("numFmtId")).toInt(), x.attributes().value(QStringLiteral("formatCode")).toString());
    else if (x.isStartElement() && x.name() == u"cellXfs") enCeldas = true;
    else if (x.isEndElement() && x.name() == u"cellXfs") enCeldas = false;
    else if (enCeldas && x.isStartElement() && x.name() == u"xf") {
      const int id = x.attributes().value(QStringLiteral("numFmtId")).toInt();
      estilos << propios.value(id, integrados.value(id, QStringLiteral("General")));
    }
  }
  return estilos;
}

// The first sheet's rows of cells; a blank cell has no type.
inline QList<QList<CeldaXlsx>> LeerCeldas(const QString& xlsx) {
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
  }
  const QStringList estilos = FormatosDeEstilos(xlsx);
  const QByteArray hoja = ParteDelXlsx(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
  EXPECT_FALSE(hoja.isEmpty()) << "no sheet in " << xlsx.toStdString();
  QXmlStreamReader x(hoja);
  QList<QList<CeldaXlsx>> filas;
  QList<CeldaXlsx> celdas;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"row") celdas.clear();
    else if (x.isStartElement() && x.name() == u"c") {
      // Blank cells are not written: the cell's reference ("C5") says its column.
      int columna = 0;
      for (QChar letra : x.attributes().value(QStringLiteral("r")).toString()) {
        if (!letra.isUpper()) break;
        columna = columna * 26 + (letra.unicode() - 'A' + 1);
      }
      while (celdas.size() < columna - 1) celdas << CeldaXlsx();
      CeldaXlsx c;
      c.tipo = x.attributes().hasAttribute(QStringLiteral("t")) ? x.attributes().value(QStringLiteral("t")).toString() : QStringLiteral("n");
      c.formato = estilos.value(x.attributes().value(QStringLiteral("s")).toInt(), QStringLiteral("General"));
      celdas << c;
    } else if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t") && !celdas.isEmpty()) {
      const QString v = x.readElementText();
      celdas.last().valor = celdas.last().tipo == u"s" ? compartidas.value(v.toInt()) : v;
    } else if (x.isEndElement() && x.name() == u"row") {
      filas << celdas;
    }
  }
  EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
  return filas;
}

// A number as a spreadsheet shows it through the formats the reports use: dates (serial days
// from 30/12/1899), currency with its decimals and negatives in brackets, General.
inline QString MostrarNumero(double v, const QString& formato) {
  if (formato.contains(QLatin1String("yy"))) {
    // In UTC: a serial is a wall-clock date and time, with no zone's offsets of 1899 in it.
    const QDateTime t = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(std::llround(v * 86400000.0));
    return t.toString(formato.contains(QLatin1String("hh")) ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy"));
  }
  if (formato.contains(u'$')) {
    const QString seccion = formato.section(u';', 0, 0);
    const int punto = seccion.indexOf(u'.');
    const int decimales = punto < 0 ? 0 : int(seccion.mid(punto + 1).count(u'0'));
    const QString m = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::fabs(v), 'f', decimales);
    return v < 0 ? QStringLiteral("($%1)").arg(m) : QStringLiteral("$%1").arg(m);
  }
  return QString::number(v, 'g', 15);
}

inline QString LeerHoja(const QString& xlsx) {
  QString salida;
  for (const QList<CeldaXlsx>& fila : LeerCeldas(xlsx)) {
    QStringList textos;
    for (const CeldaXlsx& c : fila) textos << (c.tipo == u"n" ? MostrarNumero(c.valor.toDouble(), c.formato) : c.valor);
    salida += textos.join(u'\t') + u'\n';
  }
  return salida;
}
