// The numbering row: counters that move by one statement, stale objects that cannot put old
// counters back, and the key password encrypted at rest.
#include "../support/EntornoPrueba.h"
#include "../support/IntercaladoSqlite.h"

#include "core/ManejadorBD.h"
#include "records/Folios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <cstring>
#include <set>
#include <vector>
#include <sqlite3.h>

namespace {

class FoliosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  QString ruta;
};

// Whether an encrypted PKCS#8 DER key opens with `clave`.
bool AbreLaLlave(const QString& archivo, const QString& clave) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray der = f.readAll();
  BIO* bio = BIO_new_mem_buf(der.constData(), static_cast<int>(der.size()));
  QByteArray pass = clave.toUtf8();
  EVP_PKEY* llave = d2i_PKCS8PrivateKey_bio(bio, nullptr, nullptr, pass.data());
  BIO_free(bio);
  const bool ok = llave != nullptr;
  EVP_PKEY_free(llave);
  return ok;
}

// A second connection raises the same counter with the class's own statement before every
// statement the class runs: a counter read by one statement and written by the next would give
// a folio twice; raised by one statement, every folio is given once.
TEST_F(FoliosTest, TwoConnectionsRaisingOneCounterGiveDistinctFolios) {
  constexpr int kVeces = 20;
  sqlite3* otra = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otra), SQLITE_OK);
  sqlite3_exec(otra, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  const QByteArray sql = Folios::SentenciaIncrementar(Folios::Contador::NotaCredito).toUtf8();
  std::vector<qint32> otros;
  std::vector<qint32> propios;
  {
    IntercaladoSqlite intercalado([&](const char* sentencia) {
      // Before the statements on the numbering row and those of its transaction.
      if (!std::strstr(sentencia, "Folios") && !std::strstr(sentencia, "BEGIN") && !std::strstr(sentencia, "COMMIT"))
        return;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(otra, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        otros.push_back(sqlite3_column_int(st, 0));
      sqlite3_finalize(st);
    });
    for (int i = 0; i < kVeces; ++i)
      if (const auto f = Folios::Incrementar(Folios::Contador::NotaCredito)) propios.push_back(*f);
  }
  sqlite3_close(otra);

  EXPECT_EQ(propios.size(), size_t{kVeces});
  ASSERT_GE(otros.size(), size_t{kVeces}) << "the other connection wrote before each of the class's statements";
  std::set<qint32> todos(propios.begin(), propios.end());
  todos.insert(otros.begin(), otros.end());
  EXPECT_EQ(todos.size(), propios.size() + otros.size()) << "no folio given twice";
  EXPECT_EQ(*todos.begin(), 1);
  EXPECT_EQ(*todos.rbegin(), static_cast<qint32>(todos.size()));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaCredito FROM Folios WHERE Id = 1")),
            QString::number(todos.size()));
  EXPECT_TRUE(dialogos->Mostrados().empty()) << qPrintable(dialogos->Textos().join(u'\n'));
}

TEST_F(FoliosTest, AFolioIsGivenBackOnlyWhileItIsTheLast) {
  const auto uno = Folios::Incrementar(Folios::Contador::ComplementoPago);
  ASSERT_EQ(uno, 1);
  EXPECT_TRUE(Folios::Devolver(Folios::Contador::ComplementoPago, 1));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioComplementoPago FROM Folios")), QStringLiteral("0"));

  ASSERT_EQ(Folios::Incrementar(Folios::Contador::ComplementoPago), 1);
  ASSERT_EQ(Folios::Incrementar(Folios::Contador::ComplementoPago), 2); // another receipt took 2
  EXPECT_FALSE(Folios::Devolver(Folios::Contador::ComplementoPago, 1)) << "never below an issued folio";
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioComplementoPago FROM Folios")), QStringLiteral("2"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QStringLiteral("0"));
}

TEST_F(FoliosTest, AStaleObjectNeverPutsOldCountersBack) {
  Folios ventana;
  ASSERT_TRUE(ventana.Cargar(1));
  ASSERT_EQ(Folios::Incrementar(Folios::Contador::Factura), 1);
  ASSERT_EQ(Folios::Incrementar(Folios::Contador::NotaDeVenta), 1);

  // Texts change; the counters it did not touch stay as the other writers left them.
  ventana.setSerieFactura(QStringLiteral("F"));
  ASSERT_TRUE(ventana.Grabar());
  EXPECT_EQ(Directo(QStringLiteral("SELECT SerieFactura || '/' || UltimoFolioFactura || '/' || "
                                   "UltimoFolioNotaDeVenta FROM Folios")),
            QStringLiteral("F/1/1"));
  EXPECT_EQ(ventana.UltimoFolioFactura(), 1) << "the object reloads what is stored";

  // A counter set by hand is written when nobody moved it meanwhile...
  ventana.setUltimoFolioComplementoPago(40);
  ASSERT_TRUE(ventana.Grabar());
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioComplementoPago FROM Folios")), QStringLiteral("40"));

  // ...and refused, with nothing written, when it moved.
  ventana.setUltimoFolioFactura(0);
  ventana.setSerieFactura(QStringLiteral("G"));
  ASSERT_EQ(Folios::Incrementar(Folios::Contador::Factura), 2);
  EXPECT_FALSE(ventana.Grabar());
  EXPECT_EQ(Directo(QStringLiteral("SELECT SerieFactura || '/' || UltimoFolioFactura FROM Folios")),
            QStringLiteral("F/2"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Textos()[0].contains(QStringLiteral("UltimoFolioFactura")));
  EXPECT_FALSE(GestorBD->EnTransaccion());
}

// The floor holds in the record itself, whoever saves it: a counter set below the last folio of
// its series (issued, or reserved by a stamping attempt not given back) is not written.
TEST_F(FoliosTest, ACounterNeverGoesBelowTheLastFolioOfItsSeries) {
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'CLIENTE', 'XAXX010101000');"
                       "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Serie, Folio) VALUES (1, 1, 'FACTURA', ' A ', 9);"
                       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES "
                       "('FACTURA', 1, 'A', 11, 'PREPARADO'), ('FACTURA', 1, 'A', 14, 'DESHECHO');"
                       "UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = 11 WHERE Id = 1;"));
  EXPECT_EQ(Folios::UltimoEmitido(Folios::Contador::Factura, QStringLiteral("A")), 11);
  EXPECT_EQ(Folios::UltimoEmitido(Folios::Contador::Factura, QStringLiteral("B")), 0);
  EXPECT_EQ(Folios::UltimoEmitido(Folios::Contador::NotaDeVenta, QStringLiteral("A")), 0);
  Folios f;
  ASSERT_TRUE(f.Cargar(1));
  f.setUltimoFolioFactura(10);
  f.setSerieNotaDeVenta(QStringLiteral("NV2"));
  EXPECT_FALSE(f.Grabar());
  // Nothing of the row was written, the other series neither.
  EXPECT_EQ(Directo(QStringLiteral("SELECT SerieFactura || UltimoFolioFactura || '|' || SerieNotaDeVenta FROM Folios")),
            QStringLiteral("A11|"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Textos()[0].contains(QStringLiteral("el folio 11 de la serie \"A\""))) << qPrintable(dialogos->Textos()[0]);
}

TEST_F(FoliosTest, AnEmptyTableGetsItsRowFromTheFirstSave) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Folios"));
  Folios f;
  EXPECT_FALSE(f.Cargar(1));
  EXPECT_EQ(Folios::Incrementar(Folios::Contador::Factura), std::nullopt);
  f.setSerieNotaDeVenta(QStringLiteral("NV"));
  ASSERT_TRUE(f.Grabar());
  EXPECT_GT(f.Id(), 0);
  EXPECT_EQ(f.SerieNotaDeVenta(), QStringLiteral("NV"));
  EXPECT_EQ(f.obtenerId(QStringLiteral("NV")), -1) << "no code column";
  EXPECT_FALSE(f.getExisteCodigo(0, QStringLiteral("NV")));
}

TEST_F(FoliosTest, TheKeyPasswordIsEncryptedAtRestAndStillOpensTheKey) {
  const QString llave = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000400002434.key");
  const QString clave = QStringLiteral("12345678a");
  ASSERT_TRUE(AbreLaLlave(llave, clave)) << "the test key and its password";

  Folios f;
  ASSERT_TRUE(f.Cargar(1));
  f.setArchivo_Key(llave);
  ASSERT_TRUE(f.setClave(clave));
  ASSERT_TRUE(f.Grabar());
  GestorBD.reset(); // nothing of the database held open

  QFile base(ruta);
  ASSERT_TRUE(base.open(QIODevice::ReadOnly));
  const QByteArray bytes = base.readAll();
  EXPECT_FALSE(bytes.contains(clave.toUtf8())) << "the password is not in the database file";
  EXPECT_TRUE(Directo(QStringLiteral("SELECT clave FROM Folios")).startsWith(QStringLiteral("AES256GCM:")));
  QProcess strings;
  strings.start(QStringLiteral("strings"), {QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("4"), ruta});
  ASSERT_TRUE(strings.waitForFinished(10000));
  const QByteArray salida = strings.readAllStandardOutput();
  EXPECT_TRUE(salida.contains("Folios")) << "strings reads the file";
  EXPECT_FALSE(salida.contains(clave.toUtf8()));

  GestorBD = std::make_unique<ManejadorBD>(ruta);
  Folios leida;
  ASSERT_TRUE(leida.Cargar(1));
  EXPECT_EQ(leida.Clave(), clave);
  EXPECT_TRUE(AbreLaLlave(leida.Archivo_Key(), leida.Clave()));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(FoliosTest, APasswordIsKeptAsTypedAndUnreadableWithoutItsKeyFile) {
  Folios f;
  ASSERT_TRUE(f.Cargar(1));
  const QString clave = QStringLiteral("o'clock ´ñ");
  ASSERT_TRUE(f.setClave(clave));
  ASSERT_TRUE(f.Grabar());
  Folios r;
  ASSERT_TRUE(r.Cargar(1));
  EXPECT_EQ(r.Clave(), clave) << "no apostrophe rule on the password";

  // A database copied to another account cannot give the password away.
  ASSERT_TRUE(QFile::remove(RutaLlaveDeSecretos()));
  EXPECT_EQ(r.Clave(), QString());

  ASSERT_TRUE(r.setClave(QString()));
  EXPECT_EQ(r.ClaveGuardada(), QString());
}

// Every account (or computer) that opens the database reads the password after entering it once:
// the re-entry adds that account's copy and leaves the others alone; the same password saved again
// changes nothing; a changed password drops the other accounts' copies, which hold the old one.
TEST_F(FoliosTest, EachAccountReadsThePasswordAfterEnteringItOnce) {
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  auto En = [](const QByteArray& carpeta) { qputenv("QUENTA_HOME", carpeta); };
  auto Leer = [] {
    Folios f;
    f.Cargar(1);
    return f.Clave() + (f.ClaveDeOtraCuenta() ? QStringLiteral("|otra cuenta") : QString());
  };
  auto Guardar = [](const QString& c) {
    Folios f;
    return f.Cargar(1) && f.setClave(c) && f.Grabar();
  };
  auto Copias = [this] { return Directo(QStringLiteral("SELECT COUNT(*) FROM CopiasClaveLlave")); };

  ASSERT_TRUE(Guardar(QStringLiteral("uno")));
  const QString fila = Directo(QStringLiteral("SELECT clave FROM Folios"));
  En(otra.path().toUtf8());
  EXPECT_EQ(Leer(), QStringLiteral("|otra cuenta"));
  ASSERT_TRUE(Guardar(QStringLiteral("uno")));
  EXPECT_EQ(Leer(), QStringLiteral("uno"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT clave FROM Folios")), fila) << "the first account's copy stays";
  EXPECT_EQ(Copias(), QStringLiteral("1"));
  EXPECT_FALSE(Directo(QStringLiteral("SELECT Clave FROM CopiasClaveLlave")).contains(QStringLiteral("uno")));

  En(primera);
  EXPECT_EQ(Leer(), QStringLiteral("uno"));
  ASSERT_TRUE(Guardar(QStringLiteral("uno")));
  EXPECT_EQ(Directo(QStringLiteral("SELECT clave FROM Folios")), fila);
  EXPECT_EQ(Copias(), QStringLiteral("1"));

  ASSERT_TRUE(Guardar(QStringLiteral("dos")));
  EXPECT_EQ(Leer(), QStringLiteral("dos"));
  EXPECT_EQ(Copias(), QStringLiteral("0"));
  En(otra.path().toUtf8());
  EXPECT_EQ(Leer(), QStringLiteral("|otra cuenta"));
  En(primera);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// The files stamping uses: the row's where they can be read here, else this account's copy of the
// same name; a copy in some account's store readable neither way must be chosen on this account.
TEST_F(FoliosTest, EachAccountStampsWithTheFilesItCanRead) {
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra, fuera;
  ASSERT_TRUE(otra.isValid() && fuera.isValid());
  auto Escribir = [](const QString& ruta) {
    QFile f(ruta);
    return QDir().mkpath(QFileInfo(ruta).path()) && f.open(QIODevice::WriteOnly) && f.write("x") == 1;
  };
  const QString almacenPrimero = QString::fromUtf8(primera) + QStringLiteral("/certificados/");
  const QString almacenOtro = otra.path() + QStringLiteral("/certificados/");
  // Only in the first account's store, in both stores, and a key outside any store.
  ASSERT_TRUE(Escribir(almacenPrimero + QStringLiteral("100.cer")) && Escribir(almacenPrimero + QStringLiteral("100.key")));
  ASSERT_TRUE(Escribir(almacenPrimero + QStringLiteral("200.cer")) && Escribir(almacenOtro + QStringLiteral("200.cer")));
  ASSERT_TRUE(Escribir(almacenPrimero + QStringLiteral("200.key")) && Escribir(almacenOtro + QStringLiteral("200.key")));
  const QString ausente = QStringLiteral("/nadie/certificados/300.cer");
  const QString suelta = fuera.path() + QStringLiteral("/mia.key");
  ASSERT_TRUE(Escribir(suelta));
  // The first store unreadable here: the other account, or the database on another computer.
  const QString oculto = QString::fromUtf8(primera) + QStringLiteral("/guardado");

  struct Caso {
    const char* nombre;
    QString cer, key;
    bool primeraCarpeta, almacenPrimeroVisible;
    QString usaCer, usaKey;
    bool deOtraCuenta;
  };
  const std::vector<Caso> casos{
      {"the owner reads its own", almacenPrimero + "100.cer", almacenPrimero + "100.key", true, true,
       almacenPrimero + "100.cer", almacenPrimero + "100.key", false},
      {"another folder that can read the row's files uses them", almacenPrimero + "100.cer", almacenPrimero + "100.key",
       false, true, almacenPrimero + "100.cer", almacenPrimero + "100.key", false},
      {"another computer without a copy", almacenPrimero + "100.cer", almacenPrimero + "100.key", false, false,
       almacenPrimero + "100.cer", almacenPrimero + "100.key", true},
      {"another computer with its own copies", almacenPrimero + "200.cer", almacenPrimero + "200.key", false, false,
       almacenOtro + "200.cer", almacenOtro + "200.key", false},
      {"a store nobody has here", ausente, suelta, true, true, ausente, suelta, true},
      {"files outside any store are the user's own: not another account's", fuera.path() + "/no.cer", suelta, true,
       true, fuera.path() + "/no.cer", suelta, false},
      {"nothing configured", QString(), QString(), true, true, QString(), QString(), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    qputenv("QUENTA_HOME", c.primeraCarpeta ? primera : otra.path().toUtf8());
    if (!c.almacenPrimeroVisible) ASSERT_TRUE(QDir().rename(almacenPrimero, oculto));
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    f.setArchivo_Cer(c.cer);
    f.setArchivo_Key(c.key);
    EXPECT_EQ(f.RutaCer().toStdString(), c.usaCer.toStdString());
    EXPECT_EQ(f.RutaKey().toStdString(), c.usaKey.toStdString());
    EXPECT_EQ(f.ArchivosDeOtraCuenta(), c.deOtraCuenta);
    if (!c.almacenPrimeroVisible) ASSERT_TRUE(QDir().rename(oculto, almacenPrimero));
  }
  qputenv("QUENTA_HOME", primera);
}

} // namespace
