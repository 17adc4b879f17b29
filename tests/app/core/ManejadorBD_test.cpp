#include "../support/EntornoPrueba.h"
#include "../support/SentenciasSqlite.h"

#include "core/FallosDeLectura.h"
#include "core/ManejadorBD.h"
#include "core/NumeroGuardado.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"

#include "core/General.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStorageInfo>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

class ManejadorBDTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE Prueba (Id INTEGER PRIMARY KEY, Nombre TEXT NOT NULL, "
                                    "Grupo INTEGER, Datos BLOB)"));
  }
  QString Contar() { return ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Prueba")); }
  QString ruta;
};

// A write that fires the sales' triggers row after row (their frames taken and freed for every
// row) does not take fresh pages from the system for each row: a thousand sales of a thousand
// customers through the program's connection fault in fewer than five pages a sale (sixteen a
// sale while the freed top of the heap went back to the system every time).
TEST_F(ManejadorBDTest, TriggersFiredRowAfterRowDoNotTakeFreshMemoryForEachRow) {
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                  "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%05d', i), "
                                  "printf('%05d BETA', i * 7919 % 10007), printf('XAX%06d', i) FROM n"));
  auto fallos = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long>(u.ru_minflt);
  };
  GestorBD->AbrirConexion();
  const long antes = fallos();
  ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO Ventas (Id, Id_Cliente, "
      "Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID) SELECT 1000 + i, i, '2026-03-02 10:00:00', "
      "'FACTURA', 'A', i, 1000, 0, 1000, 'ACTIVO', 'u' || i FROM n")));
  const long despues = fallos();
  GestorBD->CerrarConexion();
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("1000"));
  EXPECT_LT(despues - antes, 5000) << antes << " -> " << despues;
}

TEST_F(ManejadorBDTest, RowsStayReadableAfterTheConnectionCloses) {
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Prueba (Nombre, Grupo) VALUES ('uno', 1), ('dos', NULL)"));
  GestorBD->AbrirConexion();
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id, Nombre, Grupo FROM Prueba ORDER BY Id"));
  GestorBD->CerrarConexion();
  EXPECT_FALSE(GestorBD->ConexionAbierta());
  ASSERT_TRUE(r.Abierto());
  ASSERT_EQ(r.Filas(), 2);
  EXPECT_EQ(r.Campo(0, QStringLiteral("nombre")).Texto(), QStringLiteral("uno"));
  EXPECT_EQ(r.Campo(1, QStringLiteral("NOMBRE")).Texto(), QStringLiteral("dos"));
  EXPECT_TRUE(r.Campo(1, QStringLiteral("Grupo")).EsNulo());
  EXPECT_TRUE(r.Campo(5, 0).EsNulo()) << "a row that does not exist reads as Null";
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// A text read binds back as the very bytes it was read from, whatever they are, and shows as
// decoded; the condition of a value read holds on its own row alone (letter case included, the
// column comparing without it) and compares as MismoGuardado does.
TEST_F(ManejadorBDTest, ATextReadBindsBackAsTheBytesItWasReadFrom) {
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Textos (Id INTEGER PRIMARY KEY, T COLLATE NOCASE)"));
  struct Caso {
    const char* nombre;
    const char* literal; // as stored
    QString mostrado;    // as read
    const char* vecino;  // another row's text, that compares otherwise
  };
  const Caso casos[] = {
      {"UTF-8", "'PEÑA'", QStringLiteral("PEÑA"), "'peña'"},
      {"U+FFFD", "'PE' || char(65533) || 'A'", QStringLiteral("PE\uFFFDA"), "CAST(X'5045D141' AS TEXT)"},
      {"no UTF-8", "CAST(X'5045D141' AS TEXT)", QStringLiteral("PE\uFFFDA"), "'PE' || char(65533) || 'A'"},
      {"marca de orden de bytes", "CAST(X'EFBBBF50454E41' AS TEXT)", QStringLiteral("PENA"), "'PENA'"},
      {"blob", "X'5045D141'", {}, "CAST(X'5045D141' AS TEXT)"},
      {"real", "2.5", QStringLiteral("2.5"), "'2.5'"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Textos; INSERT INTO Textos (Id, T) VALUES (1, %1), (2, %2)")
                         .arg(QString::fromUtf8(c.literal), QString::fromUtf8(c.vecino)));
    Conexion con(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT T FROM Textos ORDER BY Id"));
    ASSERT_EQ(r.Filas(), 2);
    const Valor leido = r.Campo(0, 0);
    if (!c.mostrado.isNull()) EXPECT_EQ(leido.Texto(), c.mostrado);
    EXPECT_FALSE(leido.MismoGuardado(r.Campo(1, 0)));
    EXPECT_TRUE(leido.MismoGuardado(leido));
    const Recordset donde = GestorBD->RetornarDatos(
        QStringLiteral("SELECT group_concat(Id) FROM Textos WHERE ") + CondicionComoSeGuardo(QLatin1String("T")), {leido});
    EXPECT_EQ(donde.Campo(0, 0).Texto(), QStringLiteral("1"));
    // Written back, it is stored byte for byte as it was.
    ASSERT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Textos (Id, T) VALUES (3, ?)"), {leido}));
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT (SELECT typeof(T) || hex(T) FROM Textos WHERE Id = 3) = "
                                                   "(SELECT typeof(T) || hex(T) FROM Textos WHERE Id = 1)")),
              QStringLiteral("1"));
  }
}

// A value read that is no number converts as SQLite's own CAST converts it, with nothing undefined
// on the way (a NaN or infinite real, a text 'NaN' or 'inf'), and is told apart from a number.
TEST_F(ManejadorBDTest, AValueThatIsNoNumberConvertsAsSQLiteDoesAndIsToldApart) {
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Importes (Id INTEGER PRIMARY KEY, I INTEGER)"));
  const struct {
    const char* literal;
    bool numero;
  } casos[] = {
      {"9e999", false},  {"-9e999", false}, {"1e30", false}, {"-1e30", false}, {"'NaN'", false},
      {"'inf'", false},  {"'-Infinity'", false}, {"'abc'", false}, {"X'3132'", false},
      {"12", true},      {"-12.75", true},  {"' 7 '", true},   {"NULL", true},  {"9.2e18", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.literal);
    const QString literal = QString::fromLatin1(c.literal);
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Importes; INSERT INTO Importes (Id, I) VALUES (1, %1)").arg(literal));
    Conexion con(*GestorBD);
    const Valor v = GestorBD->RetornarDatos(QStringLiteral("SELECT I FROM Importes")).Campo(0, 0);
    EXPECT_EQ(EsNumeroGuardado(v), c.numero);
    if (!v.EsBlob())
      EXPECT_EQ(QString::number(v.Entero()),
                ConsultaDirecta(ruta, QStringLiteral("SELECT COALESCE(CAST(I AS INTEGER), 0) FROM Importes")));
  }
}

TEST_F(ManejadorBDTest, RoutinesInsideATransactionShareItsConnection) {
  GestorBD->AbrirConexion();
  ASSERT_TRUE(GestorBD->IniciarTransaccion());
  // A nested routine opens and closes: the transaction and connection stay.
  GestorBD->AbrirConexion();
  EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES (?)"), {QStringLiteral("a")}));
  GestorBD->CerrarConexion();
  EXPECT_TRUE(GestorBD->ConexionAbierta());
  EXPECT_TRUE(GestorBD->EnTransaccion());
  EXPECT_TRUE(GestorBD->IniciarTransaccion()) << "a second start joins the open transaction";
  EXPECT_EQ(Contar(), QStringLiteral("0")) << "nothing is visible outside before the commit";
  EXPECT_TRUE(GestorBD->FinalizarTransaccion(true));
  EXPECT_TRUE(GestorBD->ConexionAbierta());
  GestorBD->CerrarConexion();
  EXPECT_FALSE(GestorBD->ConexionAbierta());
  EXPECT_EQ(Contar(), QStringLiteral("1"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// The statistics of the tables a connection's queries used are gathered as it closes, when they
// are missing; not while a transaction is open, and not by waiting for another program's lock.
TEST_F(ManejadorBDTest, StatisticsAreGatheredWhenTheConnectionCloses) {
  SqlDirecto(ruta, QStringLiteral("CREATE INDEX Prueba_Grupo ON Prueba (Grupo);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO Prueba (Nombre, Grupo) SELECT 'x', i % 100 FROM n;"));
  const QString estadisticas = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'");
  const QString consulta = QStringLiteral("SELECT count(*) FROM Prueba WHERE Grupo = ?");
  {
    // Another program writing: the connection closes at once, without them.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
      Conexion c(*GestorBD);
      EXPECT_EQ(GestorBD->RetornarDatos(consulta, {qint64{7}}).Campo(0, 0).Entero(), 20);
    }
    EXPECT_FALSE(GestorBD->ConexionAbierta());
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
  }
  EXPECT_EQ(ConsultaDirecta(ruta, estadisticas), QStringLiteral("0"));
  {
    Transaccion t(*GestorBD);
    EXPECT_EQ(GestorBD->RetornarDatos(consulta, {qint64{7}}).Campo(0, 0).Entero(), 20);
    GestorBD->CerrarConexion();
    // Inside the transaction nothing is gathered.
    EXPECT_EQ(ConsultaDirecta(ruta, estadisticas), QStringLiteral("0"));
  }
  // Closed: the index's rows per value (20), from the sample of its rows.
  const QStringList stat =
      ConsultaDirecta(ruta, QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl = 'Prueba' AND idx = 'Prueba_Grupo'"))
          .split(u' ');
  ASSERT_EQ(stat.size(), 2) << stat.join(u' ').toStdString();
  EXPECT_GT(stat[0].toInt(), 0);
  EXPECT_EQ(stat[1], QStringLiteral("20"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// Statistics gathered once stay until the table outgrows them: a table with an index that holds no
// row (a partial index over rows a sound file never has) is not analyzed again at every close.
// The closes after the first run no ANALYZE, whichever index the queries used, and the empty index
// reads as a single row.
TEST_F(ManejadorBDTest, StatisticsAreNotGatheredAgainForAnEmptyIndex) {
  SqlDirecto(ruta, QStringLiteral("CREATE INDEX Prueba_Grupo ON Prueba (Grupo);"
                                  "CREATE INDEX Prueba_Raros ON Prueba (Id) WHERE Grupo < 0;"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO Prueba (Nombre, Grupo) SELECT 'x', i % 100 FROM n;"));
  const auto cerrarTrasConsultar = [&](const QString& consulta) {
    SentenciasSqlite sentencias;
    {
      Conexion c(*GestorBD);
      EXPECT_FALSE(GestorBD->RetornarDatos(consulta).Campo(0, 0).EsNulo());
    }
    EXPECT_FALSE(GestorBD->ConexionAbierta());
    int analisis = 0;
    for (const auto& [sql, pasos] : sentencias.Pasos())
      if (sql.startsWith(QStringLiteral("ANALYZE"))) ++analisis;
    return analisis;
  };
  EXPECT_GT(cerrarTrasConsultar(QStringLiteral("SELECT count(*) FROM Prueba WHERE Grupo = 7")), 0);
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx = 'Prueba_Raros'")),
            QStringLiteral("1 1"));
  for (const char* consulta : {"SELECT count(*) FROM Prueba WHERE Grupo = 7", "SELECT count(*) FROM Prueba WHERE Grupo < 0",
                               "SELECT count(*) FROM Prueba WHERE Grupo = 7"}) {
    SCOPED_TRACE(consulta);
    EXPECT_EQ(cerrarTrasConsultar(QString::fromLatin1(consulta)), 0);
  }
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ManejadorBDTest, AFailingStatementRollsTheWholeTransactionBack) {
  GestorBD->AbrirConexion();
  ASSERT_TRUE(GestorBD->IniciarTransaccion());
  EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('cabecera')")));
  // NOT NULL violated: the statement fails and is reported.
  EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES (?)"), {Valor()}));
  EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('renglón')")));
  EXPECT_FALSE(GestorBD->FinalizarTransaccion(true)) << "a doomed transaction is not committed";
  GestorBD->CerrarConexion();
  EXPECT_EQ(Contar(), QStringLiteral("0"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  const auto& d = dialogos->Mostrados()[0];
  EXPECT_EQ(d.icono, Mensajes::Icono::Critico);
  EXPECT_EQ(d.titulo, TituloSistema);
  EXPECT_TRUE(d.texto.startsWith(QStringLiteral("Error Nº 1299\n"))) << d.texto.toStdString();
  EXPECT_TRUE(d.texto.contains(QStringLiteral("NOT NULL constraint failed: Prueba.Nombre\n")));
  EXPECT_TRUE(d.texto.endsWith(QStringLiteral("\nOriginado en SQLite")));
}

TEST_F(ManejadorBDTest, TheGuardCommitsOnlyWhenToldAndNestedGuardsJoin) {
  {
    Transaccion t(*GestorBD);
    ASSERT_TRUE(t.Activa());
    EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('sin confirmar')")));
  } // left without Confirmar: rolled back
  EXPECT_EQ(Contar(), QStringLiteral("0"));
  EXPECT_FALSE(GestorBD->ConexionAbierta());

  {
    Transaccion t(*GestorBD);
    EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('a')")));
    {
      Transaccion interna(*GestorBD);
      EXPECT_TRUE(interna.Ejecutar(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('b')")));
      EXPECT_TRUE(interna.Confirmar());
    }
    EXPECT_TRUE(GestorBD->EnTransaccion()) << "the inner guard does not end the outer transaction";
    EXPECT_TRUE(t.Confirmar());
  }
  EXPECT_EQ(Contar(), QStringLiteral("2"));

  {
    Transaccion t(*GestorBD);
    EXPECT_TRUE(t.Ejecutar(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('c')")));
    { Transaccion interna(*GestorBD); } // a nested routine that bailed out
    EXPECT_FALSE(t.Confirmar());
  }
  EXPECT_EQ(Contar(), QStringLiteral("2"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ManejadorBDTest, LogicErrorsOfTransactionsAreWarnings) {
  EXPECT_FALSE(GestorBD->FinalizarTransaccion(true));
  EXPECT_FALSE(GestorBD->IniciarTransaccion()) << "no connection open";
  const auto& m = dialogos->Mostrados();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].texto, QStringLiteral("No hay una transacción abierta actualmente."));
  EXPECT_EQ(m[1].texto, QStringLiteral("No se encuentra una conexión activa."));
  for (const auto& d : m) {
    EXPECT_EQ(d.titulo, QStringLiteral("Error de lógica"));
    EXPECT_EQ(d.icono, Mensajes::Icono::Exclamacion);
  }
  EXPECT_FALSE(GestorBD->EnTransaccion());
}

TEST_F(ManejadorBDTest, AFailedQueryGivesARecordsetThatIsNotOpen) {
  GestorBD->AbrirConexion();
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM NoExiste"));
  GestorBD->CerrarConexion();
  EXPECT_FALSE(r.Abierto());
  EXPECT_EQ(r.Filas(), 0);
  ASSERT_EQ(dialogos->Textos().size(), 1);
  EXPECT_EQ(dialogos->Textos()[0],
            QStringLiteral("Error Nº 1\nno such table: NoExiste\nOriginado en SQLite"));
}

// Faults met while the caller keeps the connection open are told when it closes, in the order they
// came, the same fault once; none while the connection is open (a box's event loop would run other
// reads under the caller's connection). With no connection open a fault is told at once.
TEST_F(ManejadorBDTest, FaultsMetWithTheConnectionOpenAreToldWhenItCloses) {
  const QString sinTabla = QStringLiteral("Error Nº 1\nno such table: NoExiste\nOriginado en SQLite");
  const QString sinNombre = QStringLiteral("Error Nº 1299\nNOT NULL constraint failed: Prueba.Nombre\nOriginado en SQLite");
  std::vector<bool> abierta;
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) { abierta.push_back(GestorBD->ConexionAbierta()); };
  GestorBD->AbrirConexion();
  EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM NoExiste")).Abierto());
  EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES (NULL)")));
  EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM NoExiste")).Abierto());
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << "told while the connection is open";
  // The connection still works for the caller's next statement.
  EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('uno')")));
  GestorBD->CerrarConexion();
  EXPECT_EQ(dialogos->Textos(), (QStringList{sinTabla, sinNombre}));
  EXPECT_EQ(abierta, (std::vector<bool>{false, false}));
  EXPECT_EQ(Contar(), QStringLiteral("1"));

  dialogos->Limpiar();
  EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("SELECT 1")));  // no connection open
  EXPECT_EQ(dialogos->Textos().size(), 1);
  dialogos->alMostrar = nullptr;
}

TEST_F(ManejadorBDTest, AMissingDatabaseEndsTheProgram) {
  GestorBD = std::make_unique<ManejadorBD>(Datos() + QStringLiteral("/no-existe.db"));
  EXPECT_THROW(GestorBD->AbrirConexion(), ProgramaTerminado);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("No se encuentra la base de datos %1/no-existe.db, que figura en la lista de bases de datos "
                           "%1/Valdura.Ini. Restaure el archivo o quítelo de la lista, y vuelva a iniciar el programa.")
                .arg(Datos()));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_FALSE(QFile::exists(Datos() + QStringLiteral("/no-existe.db"))) << "opening must not create the file";
}

// The database removed while the program runs (it was open and used): the next access names the
// file and the list it comes from, once, and creates nothing in its place.
TEST_F(ManejadorBDTest, ADatabaseRemovedWhileTheProgramRunsIsNamedWithItsList) {
  GestorBD->AbrirConexion();
  EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('antes')")));
  GestorBD->CerrarConexion();
  ASSERT_TRUE(QFile::remove(ruta));
  EXPECT_THROW(GestorBD->AbrirConexion(), ProgramaTerminado);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se encuentra la base de datos %1, que figura en la lista de bases de datos "
                                       "%2/Valdura.Ini. Restaure el archivo o quítelo de la lista, y vuelva a iniciar "
                                       "el programa.")
                            .arg(ruta, Datos())});
  EXPECT_FALSE(QFile::exists(ruta));
}

TEST_F(ManejadorBDTest, AFileThatIsNotADatabaseEndsTheProgramToo) {
  const QString basura = Datos() + QStringLiteral("/basura.db");
  QFile f(basura);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  GestorBD = std::make_unique<ManejadorBD>(basura);
  EXPECT_THROW(GestorBD->AbrirConexion(), ProgramaTerminado);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El archivo %1, que figura en la lista de bases de datos %2/Valdura.Ini, no es "
                                       "una base de datos válida o está dañado. Restaure una copia de respaldo o quítelo "
                                       "de la lista, y vuelva a iniciar el programa.")
                            .arg(basura, Datos())});
}

// The common faults of the file: one box each, in words that say what to do; the technical text
// goes to the log.
TEST_F(ManejadorBDTest, CommonFaultsGiveOneMessageThatSaysWhatToDo) {
  // The wait for another program's lock is 50 ms of the program's clock, which moves 10 ms at
  // each reading.
  GestorBD->setEsperaMaxima(50);
  FijarReloj([t = kAhoraDePrueba]() mutable { return t = t.addMSecs(10); });
  // Another program holding the write lock (a second connection, as another user's copy would).
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &otro), SQLITE_OK);
  auto otroEjecuta = [&](const char* sql) { ASSERT_EQ(sqlite3_exec(otro, sql, nullptr, nullptr, nullptr), SQLITE_OK); };
  const QString ocupada =
      QStringLiteral("Otro usuario está grabando en la base de datos %1 en este momento. Espere unos segundos e "
                     "intente de nuevo.")
          .arg(ruta);
  const QString llena = QStringLiteral("El disco %1, donde está la base de datos %2, está lleno. Libere espacio en ese "
                                       "disco e intente de nuevo.")
                            .arg(QStorageInfo(Datos()).rootPath(), ruta);
  const QString soloLectura =
      QStringLiteral("No se puede grabar en la base de datos %1: el archivo o su carpeta son de solo lectura. Pida "
                     "permiso de escritura sobre ellos e intente de nuevo.")
          .arg(ruta);
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    std::function<void()> operar;
    std::function<void()> despues;
    QString mensaje;
  };
  const QString insertar = QStringLiteral("INSERT INTO Prueba (Nombre, Datos) VALUES ('x', zeroblob(200000))");
  const std::vector<Caso> casos = {
      {"a write while another writes",
       [&] { otroEjecuta("BEGIN IMMEDIATE"); },
       [&] {
         GestorBD->AbrirConexion();
         EXPECT_FALSE(GestorBD->EjecutarSQL(insertar));
         GestorBD->CerrarConexion();
       },
       [&] { otroEjecuta("ROLLBACK"); }, ocupada},
      // The open itself waits and fails: the query that follows adds no second box.
      {"an open while another holds the file",
       [&] { otroEjecuta("BEGIN EXCLUSIVE"); otroEjecuta("INSERT INTO Prueba (Nombre) VALUES ('y')"); },
       [&] {
         EXPECT_FALSE(GestorBD->AbrirConexion());
         EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Prueba")).Abierto());
         GestorBD->CerrarConexion();
       },
       [&] { otroEjecuta("ROLLBACK"); }, ocupada},
      {"a transaction while another writes",
       [&] { otroEjecuta("BEGIN IMMEDIATE"); },
       [&] {
         Transaccion t(*GestorBD);
         EXPECT_FALSE(t.Ejecutar(insertar));
         EXPECT_FALSE(t.Confirmar());
       },
       [&] { otroEjecuta("ROLLBACK"); }, ocupada},
      // A transaction that meets the fault: its later statements add no second box.
      {"a transaction on a read-only database", [] {},
       [&] {
         Transaccion t(*GestorBD);
         EXPECT_TRUE(t.Ejecutar(QStringLiteral("PRAGMA query_only = 1")));
         EXPECT_FALSE(t.Ejecutar(insertar));
         EXPECT_FALSE(t.Ejecutar(insertar));
         EXPECT_FALSE(t.Confirmar());
       },
       [] {}, soloLectura},
      {"a read-only database", [] {},
       [&] {
         GestorBD->AbrirConexion();
         EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("PRAGMA query_only = 1")));
         EXPECT_FALSE(GestorBD->EjecutarSQL(insertar));
         GestorBD->CerrarConexion();
       },
       [] {}, soloLectura},
      {"a full disk", [] {},
       [&] {
         GestorBD->AbrirConexion();
         // The file may grow no further, as on a disk without room.
         const Recordset paginas = GestorBD->RetornarDatos(QStringLiteral("PRAGMA page_count"));
         EXPECT_TRUE(GestorBD->EjecutarSQL(
             QStringLiteral("PRAGMA max_page_count = %1").arg(paginas.Campo(0, 0).Entero() + 1)));
         EXPECT_FALSE(GestorBD->EjecutarSQL(insertar));
         GestorBD->CerrarConexion();
       },
       [] {}, llena},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    dialogos->Limpiar();
    c.preparar();
    c.operar();
    c.despues();
    EXPECT_EQ(dialogos->Textos(), QStringList{c.mensaje});
  }
  sqlite3_close(otro);
  EXPECT_EQ(Contar(), QStringLiteral("0")) << "nothing was written";

  QFile bitacora(QDir(ObtenerCarpetaTemporal()).filePath(QStringLiteral("bitacora de proceso.txt")));
  ASSERT_TRUE(bitacora.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(bitacora.readAll());
  for (const char* tecnico : {"Error Nº 5 database is locked", "Error Nº 8 attempt to write a readonly database",
                              "Error Nº 13 database or disk is full", "Error Nº 21 No hay una conexión abierta"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(tecnico))) << tecnico;
}

TEST_F(ManejadorBDTest, HostileTextIsStoredAndComparedAsData) {
  const QStringList textos = {QStringLiteral("O'Brien"), QStringLiteral("a; DROP TABLE Prueba; --"),
                              QStringLiteral("x\" OR 1=1 --"), QStringLiteral("' OR '1'='1")};
  GestorBD->AbrirConexion();
  for (const QString& t : textos)
    EXPECT_TRUE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES (?)"), {t}));
  for (const QString& t : textos) {
    const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Nombre FROM Prueba WHERE Nombre = ?"), {t});
    ASSERT_EQ(r.Filas(), 1) << t.toStdString();
    EXPECT_EQ(r.Campo(0, 0).Texto(), t);
  }
  GestorBD->CerrarConexion();
  EXPECT_EQ(Contar(), QStringLiteral("4"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ManejadorBDTest, OneStatementPerCallAndEveryParameterBound) {
  GestorBD->AbrirConexion();
  EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('a'); DELETE FROM Prueba")));
  EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES (?)")));
  GestorBD->CerrarConexion();
  EXPECT_EQ(Contar(), QStringLiteral("0"));
  EXPECT_EQ(dialogos->Mostrados().size(), 2u);
}

TEST_F(ManejadorBDTest, BlobsAreWrittenAndReadBack) {
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Prueba (Id, Nombre) VALUES (7, 'con archivo')"));
  QByteArray bytes("<xml>\0\x01\xff</xml>", 14);
  GestorBD->AbrirConexion();
  EXPECT_TRUE(GestorBD->GrabarBlob(QStringLiteral("Prueba"), QStringLiteral("Datos"), 7, bytes));
  EXPECT_EQ(GestorBD->LeerBlob(QStringLiteral("Prueba"), QStringLiteral("Datos"), 7), bytes);
  EXPECT_FALSE(GestorBD->LeerBlob(QStringLiteral("Prueba"), QStringLiteral("Datos"), 8).has_value());
  EXPECT_FALSE(GestorBD->GrabarBlob(QStringLiteral("Prueba"), QStringLiteral("Datos"), 8, bytes))
      << "no such row: reported, not silently ignored";
  EXPECT_FALSE(GestorBD->GrabarBlob(QStringLiteral("Prueba; --"), QStringLiteral("Datos"), 7, bytes));
  GestorBD->CerrarConexion();
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT typeof(Datos) FROM Prueba WHERE Id = 7")), QStringLiteral("blob"));
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Textos()[0], QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía "
                                                  "abierto. No se grabó ningún cambio."));
}

// Another program holds the file: the open waits the 15 s it states on the program's clock, as
// long as that takes on a busy machine and no longer, then says so in one box. The clock moves a
// fixed step at each reading; the wait is over at the first reading 15 s after its start, however
// few or many the retries the step leaves.
TEST_F(ManejadorBDTest, ABlockedOpenEndsAtItsStatedTimeOnTheProgramsClock) {
  ASSERT_EQ(GestorBD->EsperaMaxima(), 15000);
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &otro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE; INSERT INTO Prueba (Nombre) VALUES ('y')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const QString ocupada =
      QStringLiteral("Otro usuario está grabando en la base de datos %1 en este momento. Espere unos segundos e "
                     "intente de nuevo.")
          .arg(ruta);
  for (const qint64 paso : {qint64{250}, qint64{5000}}) {
    SCOPED_TRACE(paso);
    dialogos->Limpiar();
    std::vector<QDateTime> lecturas;
    FijarReloj([&lecturas, paso] {
      lecturas.push_back(kAhoraDePrueba.addMSecs(paso * static_cast<qint64>(lecturas.size())));
      return lecturas.back();
    });
    std::optional<QDateTime> alDecirlo;
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) { alDecirlo = lecturas.empty() ? QDateTime() : lecturas.back(); };
    EXPECT_FALSE(GestorBD->AbrirConexion());
    EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM Prueba")).Abierto());
    GestorBD->CerrarConexion();
    dialogos->alMostrar = nullptr;
    EXPECT_EQ(dialogos->Textos(), QStringList{ocupada});
    ASSERT_TRUE(alDecirlo.has_value());
    ASSERT_FALSE(lecturas.empty());
    EXPECT_EQ(lecturas.front(), kAhoraDePrueba);
    EXPECT_EQ(lecturas.front().msecsTo(*alDecirlo), 15000) << "told at the clock's " << alDecirlo->toString().toStdString();
  }
  FijarReloj([] { return kAhoraDePrueba; });
  sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  // Free again: the open waits for nobody.
  dialogos->Limpiar();
  GestorBD->AbrirConexion();
  EXPECT_EQ(GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM Prueba")).Campo(0, 0).Entero(), 0);
  GestorBD->CerrarConexion();
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ManejadorBDTest, NuevoIdAndValidarSentencia) {
  EXPECT_EQ(GestorBD->NuevoId(QStringLiteral("Prueba"), QStringLiteral("Id")), 1);
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Prueba (Id, Nombre, Grupo) VALUES (4, 'a', 1), (9, 'b', 2)"));
  EXPECT_EQ(GestorBD->NuevoId(QStringLiteral("Prueba"), QStringLiteral("Id")), 10);
  EXPECT_EQ(GestorBD->NuevoId(QStringLiteral("Prueba"), QStringLiteral("Id"), QStringLiteral("Grupo"), 1), 5);
  EXPECT_EQ(GestorBD->NuevoId(QStringLiteral("Prueba"), QStringLiteral("Id"), QStringLiteral("Grupo"), 3), 1);

  GestorBD->AbrirConexion();
  EXPECT_TRUE(GestorBD->validarSentencia(QStringLiteral("DELETE FROM Prueba")));
  EXPECT_FALSE(GestorBD->validarSentencia(QStringLiteral("DELETE FROM NoExiste")));
  GestorBD->CerrarConexion();
  EXPECT_EQ(Contar(), QStringLiteral("2")) << "validation leaves no change";
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// A screen (a report, the search window) is told each fault of its reads once: a damaged page met
// by every page read says nothing new after its first box. Another screen, or work for no screen,
// is told again; another program's lock, which passes, each time; and a screen gone during its
// own read leaves the faults after it to be told.
TEST_F(ManejadorBDTest, AScreenIsToldEachFaultOnce) {
  const QString falla = QStringLiteral("Error Nº 1\nno such table: NoExiste\nOriginado en SQLite");
  auto fallar = [] {
    Conexion c(*GestorBD);
    EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM NoExiste")).Abierto());
  };
  AvisosDePantalla pantalla, otra;
  {
    const AvisosDePantalla::Ambito a(&pantalla);
    fallar();
    fallar();
  }
  {
    const AvisosDePantalla::Ambito a(&pantalla);
    fallar();
  }
  EXPECT_EQ(dialogos->Textos(), QStringList{falla}) << "the screen's scroll after its first read";
  {
    const AvisosDePantalla::Ambito a(&otra);
    fallar();
    // Within it, work for no screen (what the data layer's event loops run).
    const AvisosDePantalla::Ambito ninguna(nullptr);
    fallar();
  }
  fallar();
  EXPECT_EQ(dialogos->Textos(), QStringList({falla, falla, falla, falla}));

  dialogos->Limpiar();
  GestorBD->setEsperaMaxima(50);
  FijarReloj([t = kAhoraDePrueba]() mutable { return t = t.addMSecs(10); });
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &otro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    const AvisosDePantalla::Ambito a(&pantalla);
    for (int i = 0; i < 2; ++i) {
      Conexion c(*GestorBD);
      EXPECT_FALSE(GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Prueba (Nombre) VALUES ('x')")));
    }
  }
  sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  EXPECT_EQ(dialogos->Mostrados().size(), 2u) << "a lock is told each time it is met";

  dialogos->Limpiar();
  {
    auto ida = std::make_unique<AvisosDePantalla>();
    const AvisosDePantalla::Ambito a(ida.get());
    fallar();
    ida.reset();
    fallar();
  }
  EXPECT_EQ(dialogos->Textos(), QStringList({falla, falla}));
  EXPECT_EQ(Contar(), QStringLiteral("0"));
}

// An output (an export, a print) keeps the faults of its reads from the data layer's boxes, its
// screen's reads under it included, whether or not the screen told them before, and another
// program's lock as well: it tells them itself. What the data layer's event loops run meanwhile
// is other work, told in full and none of the output's. A scope that only notes them shows them
// as the screen's rule says, and knows of them all the same.
TEST_F(ManejadorBDTest, AnOutputKeepsTheFaultsOfItsReadsToTellThemItself) {
  const QString falla = QStringLiteral("Error Nº 1\nno such table: NoExiste\nOriginado en SQLite");
  auto fallar = [] {
    Conexion c(*GestorBD);
    EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM NoExiste")).Abierto());
  };
  auto leer = [] {
    Conexion c(*GestorBD);
    EXPECT_TRUE(GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM Prueba")).Abierto());
  };
  AvisosDePantalla pantalla;
  {
    const AvisosDePantalla::Ambito a(&pantalla);
    fallar();
  }
  EXPECT_EQ(dialogos->Textos(), QStringList{falla}) << "the screen's one box";
  {
    FallosDeLectura salida(FallosDeLectura::Modo::Retener);
    leer();
    EXPECT_FALSE(salida.Hubo());
    {
      const AvisosDePantalla::Ambito a(&pantalla);
      fallar();
    }
    fallar();
    EXPECT_EQ(salida.Texto(), falla);
    {
      const AvisosDePantalla::Ambito otraTarea(nullptr);
      FallosDeLectura suya(FallosDeLectura::Modo::Anotar);
      fallar();
      EXPECT_EQ(suya.Texto(), falla);
    }
  }
  EXPECT_EQ(dialogos->Textos(), QStringList({falla, falla})) << "the output's faults are not shown; the other work's is";
  {
    FallosDeLectura anotadas;
    const AvisosDePantalla::Ambito a(&pantalla);
    fallar();
    EXPECT_EQ(anotadas.Texto(), falla) << "noted although the screen told it before";
  }
  EXPECT_EQ(dialogos->Mostrados().size(), 2u);

  dialogos->Limpiar();
  GestorBD->setEsperaMaxima(50);
  FijarReloj([t = kAhoraDePrueba]() mutable { return t = t.addMSecs(10); });
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &otro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  QString ocupada;
  {
    FallosDeLectura salida(FallosDeLectura::Modo::Retener);
    Conexion c(*GestorBD);
    EXPECT_FALSE(GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM Prueba")).Abierto());
    ocupada = salida.Texto();
  }
  sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  EXPECT_TRUE(ocupada.startsWith(QStringLiteral("Otro usuario está grabando"))) << ocupada.toStdString();
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ManejadorBDTest, TwoOpensInARowLeaveOneConnection) {
  GestorBD->AbrirConexion();
  GestorBD->AbrirConexion();
  EXPECT_TRUE(GestorBD->ConexionAbierta());
  GestorBD->CerrarConexion();
  EXPECT_FALSE(GestorBD->ConexionAbierta());
}

} // namespace

namespace {

TEST_F(ManejadorBDTest, ThePointerIsBusyWhileTheDatabaseIsInUse) {
  AsegurarAplicacion();
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  GestorBD->AbrirConexion();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  GestorBD->RetornarDatos(QStringLiteral("SELECT 1"));
  GestorBD->IniciarTransaccion();
  GestorBD->CerrarConexion(); // a nested routine's close inside the transaction
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  GestorBD->AbrirConexion();
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  GestorBD->FinalizarTransaccion(true);
  GestorBD->CerrarConexion();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one level of the cursor stack, pushed once";
}

} // namespace
