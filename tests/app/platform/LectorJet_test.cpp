#include "platform/LectorJet.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const char* nombre) { return QStringLiteral(QUENTA_TEST_DATA "/jet/") + QString::fromLatin1(nombre); }

std::unique_ptr<LectorJet> Abrir(const QString& ruta, const QString& clave = QStringLiteral("cualquiera")) {
  QString error;
  auto l = LectorJet::Abrir(ruta, clave, error);
  EXPECT_TRUE(l) << error.toStdString();
  return l;
}

QByteArray Cabecera(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

// One value as mdb-export prints it (its default formats): texts quoted, Null empty, dates
// "MM/dd/yy HH:mm:ss", currency with four decimals, booleans 1 / 0.
QString ComoMdbExport(const ValorFuente& v) {
  switch (v.tipo) {
  case ValorFuente::Tipo::Nulo: return {};
  case ValorFuente::Tipo::Texto: return QStringLiteral("\"") + v.texto + QStringLiteral("\"");
  case ValorFuente::Tipo::Entero:
  case ValorFuente::Tipo::Booleano: return QString::number(v.entero);
  case ValorFuente::Tipo::Real: return QString::number(v.real, 'g', 15);
  case ValorFuente::Tipo::Importe: {
    const qint64 a = v.entero < 0 ? -v.entero : v.entero;
    return QStringLiteral("%1%2.%3").arg(v.entero < 0 ? QStringLiteral("-") : QString()).arg(a / 10000).arg(a % 10000, 4, 10, QChar(u'0'));
  }
  case ValorFuente::Tipo::Fecha: return QStringLiteral("\"") + v.fecha.toString(QStringLiteral("MM/dd/yy HH:mm:ss")) + QStringLiteral("\"");
  }
  return {};
}

// The rows of a table as the oracle prints them, sorted (the two readers need not agree on order).
QStringList FilasDelOraculo(const QString& archivo, const QString& tabla) {
  QProcess p;
  p.start(QStringLiteral("mdb-export"), {archivo, tabla});
  EXPECT_TRUE(p.waitForFinished(30000));
  QStringList lineas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  if (!lineas.isEmpty()) lineas.removeFirst();  // the header
  lineas.sort();
  return lineas;
}

QStringList FilasLeidas(const TablaFuente& t) {
  QStringList lineas;
  for (const auto& fila : t.filas) {
    QStringList celdas;
    for (const ValorFuente& v : fila) celdas << ComoMdbExport(v);
    lineas << celdas.join(u',');
  }
  lineas.sort();
  return lineas;
}

TEST(LectorJet, ListaLasTablasDeCadaArchivo) {
  const struct {
    const char* archivo;
    QStringList tablas;
  } casos[] = {
      {"jet3-acentos.mdb", {"Table1", "Table2", "Table3", "Table4"}},
      {"jet4-acentos.mdb", {"Table1", "Table2", "Table3", "Table4"}},
      {"jet4-numeric.mdb", {"test"}},
      {"jet4-empty.mdb", {}},
  };
  for (const auto& c : casos) {
    auto l = Abrir(Fixture(c.archivo));
    ASSERT_TRUE(l) << c.archivo;
    EXPECT_EQ(l->Tablas(), c.tablas) << c.archivo;
  }
}

// Every column type of the fixtures, read to the values worked out from the files' contents
// (see tests/data/jet/SOURCES.txt), in Jet 3 (Windows-1252 text) and Jet 4 (UTF-16 text).
TEST(LectorJet, LeeCadaTipoDeColumna) {
  for (const char* archivo : {"jet3-acentos.mdb", "jet4-acentos.mdb"}) {
    SCOPED_TRACE(archivo);
    auto l = Abrir(Fixture(archivo));
    ASSERT_TRUE(l);
    TablaFuente t;
    QString error;
    // Column names match whatever their case.
    ASSERT_TRUE(l->Leer(QStringLiteral("table1"), {"a", "B", "C", "D", "E", "F", "G", "H", "I"}, t, error))
        << error.toStdString();
    ASSERT_EQ(t.filas.size(), 2u);
    const auto& llena = t.filas[0][0].texto == QStringLiteral("abcdefg") ? t.filas[0] : t.filas[1];
    const auto& otra = &llena == &t.filas[0] ? t.filas[1] : t.filas[0];
    ASSERT_EQ(llena.size(), 9u);
    EXPECT_EQ(llena[0].texto, QStringLiteral("abcdefg"));
    EXPECT_EQ(llena[1].tipo, ValorFuente::Tipo::Texto);
    EXPECT_EQ(llena[1].texto, QStringLiteral("áéíóúñÑ€¿"));
    EXPECT_EQ(llena[2].tipo, ValorFuente::Tipo::Entero);
    EXPECT_EQ(llena[2].entero, 2);
    EXPECT_EQ(llena[3].entero, 222);
    EXPECT_EQ(llena[4].entero, 333333333);
    EXPECT_EQ(llena[5].tipo, ValorFuente::Tipo::Real);
    EXPECT_DOUBLE_EQ(llena[5].real, 444.555);
    EXPECT_EQ(llena[6].tipo, ValorFuente::Tipo::Fecha);
    EXPECT_EQ(llena[6].fecha, QDateTime(QDate(1974, 9, 21), QTime(0, 0)));
    EXPECT_EQ(llena[7].tipo, ValorFuente::Tipo::Importe);
    EXPECT_EQ(llena[7].entero, 35000);  // 3.5 in ten-thousandths
    EXPECT_EQ(llena[8].tipo, ValorFuente::Tipo::Booleano);
    EXPECT_EQ(llena[8].entero, 1);

    ASSERT_EQ(otra.size(), 9u);
    EXPECT_EQ(otra[0].texto, QStringLiteral("a"));
    EXPECT_TRUE(otra[2].EsNulo());
    EXPECT_EQ(otra[3].tipo, ValorFuente::Tipo::Entero);
    EXPECT_EQ(otra[3].entero, 0);
    EXPECT_EQ(otra[6].fecha, QDateTime(QDate(1981, 12, 12), QTime(0, 0)));
    EXPECT_EQ(otra[7].entero, 0);
    EXPECT_EQ(otra[8].entero, 0);
  }
}

// Whole tables against mdb-export, the reader the mdbtools package ships.
TEST(LectorJet, CoincideConMdbExport) {
  const struct {
    const char* archivo;
    const char* tabla;
  } casos[] = {{"jet3-acentos.mdb", "Table1"}, {"jet4-acentos.mdb", "Table1"}, {"jet4-numeric.mdb", "test"},
               {"jet4-password.mdb", "Table1"}, {"jet4-acentos.mdb", "Table2"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.archivo) + " " + c.tabla);
    auto l = Abrir(Fixture(c.archivo), QStringLiteral("password"));
    ASSERT_TRUE(l);
    TablaFuente t;
    QString error;
    ASSERT_TRUE(l->Leer(QString::fromLatin1(c.tabla), {}, t, error)) << error.toStdString();
    const QStringList leidas = FilasLeidas(t);
    const QStringList oraculo = FilasDelOraculo(Fixture(c.archivo), QString::fromLatin1(c.tabla));
    EXPECT_EQ(leidas, oraculo) << leidas.join(u'\n').toStdString() << "\n--\n" << oraculo.join(u'\n').toStdString();
  }
}

TEST(LectorJet, ContrasenaDeLaBase) {
  EXPECT_EQ(LectorJet::ClaveDeCabecera(Cabecera(Fixture("jet4-password.mdb"))), QStringLiteral("password"));
  EXPECT_EQ(LectorJet::ClaveDeCabecera(Cabecera(Fixture("jet4-numeric.mdb"))), QString());
  EXPECT_EQ(LectorJet::ClaveDeCabecera(Cabecera(Fixture("jet3-acentos.mdb"))), QString());
  EXPECT_EQ(LectorJet::ClaveDeCabecera(QByteArray("SQLite format 3")), std::nullopt);

  QString error;
  EXPECT_FALSE(LectorJet::Abrir(Fixture("jet4-password.mdb"), QStringLiteral("LqV_90581362"), error));
  EXPECT_TRUE(error.contains(QStringLiteral("contraseña"))) << error.toStdString();
  EXPECT_FALSE(LectorJet::Abrir(Fixture("jet4-password.mdb"), QStringLiteral("Password"), error));
  EXPECT_TRUE(LectorJet::Abrir(Fixture("jet4-password.mdb"), QStringLiteral("password"), error));
  // A file without a password opens whatever password is given, as Jet opens it.
  EXPECT_TRUE(LectorJet::Abrir(Fixture("jet4-numeric.mdb"), QStringLiteral("LqV_90581362"), error));
}

TEST(LectorJet, TablaOColumnaQueNoExiste) {
  auto l = Abrir(Fixture("jet4-acentos.mdb"));
  ASSERT_TRUE(l);
  TablaFuente t;
  QString error;
  EXPECT_FALSE(l->Leer(QStringLiteral("ventas"), {}, t, error));
  EXPECT_TRUE(error.contains(QStringLiteral("ventas")));
  EXPECT_FALSE(l->Leer(QStringLiteral("Table1"), {"A", "Precio"}, t, error));
  EXPECT_TRUE(error.contains(QStringLiteral("Precio")));
}

// Files that are not Jet databases, or are cut short, are refused or read without a fault (the
// sanitizer build runs this too).
TEST(LectorJet, ArchivosQueNoSonBasesODanados) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  QFile original(Fixture("jet4-acentos.mdb"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  const struct {
    const char* nombre;
    QByteArray contenido;
  } casos[] = {
      {"texto.mdb", QByteArray("esto no es una base de datos\n").repeated(200)},
      {"vacio.mdb", QByteArray()},
      {"cabecera.mdb", bytes.left(3000)},
      {"media_pagina.mdb", bytes.left(4096 * 5 + 100)},
      {"cinco_paginas.mdb", bytes.left(4096 * 5)},
      {"mitad.mdb", bytes.left(bytes.size() / 2 / 4096 * 4096)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = carpeta.filePath(QString::fromLatin1(c.nombre));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.contenido);
    f.close();
    QString error;
    auto l = LectorJet::Abrir(ruta, QString(), error);
    if (!l) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    // Whole pages of a cut file may open; reading what is there must not fault.
    for (const QString& tabla : l->Tablas()) {
      TablaFuente t;
      l->Leer(tabla, {}, t, error);
    }
  }
  // The source is never written.
  EXPECT_EQ(QFileInfo(Fixture("jet4-acentos.mdb")).size(), bytes.size());
}

} // namespace
