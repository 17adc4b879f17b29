// A paged grid's reads over the data layer while events run inside them, as the report screens
// read their rows (a connection around each read): the error box of a read that fails while other
// page reads wait, and the grid's window closed or deleted while its page is read. The sanitizer
// build runs these too: there a statement or a model used after it was freed fails the test.
#include "support/MensajesGuion.h"
#include "support/EsperaDePrueba.h"

#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// Eight pages of the grid (256 rows each).
constexpr int kFilas = 2000;
const QString kSelect = QStringLiteral("SELECT Id, Texto FROM Filas ORDER BY Id LIMIT ? OFFSET ?");

void AsegurarAplicacion() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char nombre[] = "quenta_memoria_test";
  static char* argv[] = {nombre, nullptr};
  new QApplication(argc, argv);
}

// Runs statements directly with sqlite3 (no data layer, no dialogs).
void Sql(const QString& ruta, const QString& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  const QString texto = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << texto.toStdString();
}

// The pages of a table's leaves in key order, with the rows each holds.
std::vector<std::pair<qint64, int>> Hojas(const QString& ruta, const char* tabla) {
  std::vector<std::pair<qint64, int>> hojas;
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path", -1, &st,
                     nullptr);
  sqlite3_bind_text(st, 1, tabla, -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) hojas.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return hojas;
}

qint64 TamanoDePagina(const QString& ruta) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
  const qint64 tamano = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return tamano;
}

class LecturasDeGrilla : public ::testing::Test {
protected:
  void SetUp() override {
    AsegurarAplicacion();
    ASSERT_TRUE(dir_.isValid());
    // The data layer's log goes to the private temporary folder: this test's own.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("run"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("run"))));
    EstablecerDialogos(&dialogos_);
  }
  void TearDown() override {
    GestorBD.reset();
    EstablecerDialogos(nullptr);
    qunsetenv("XDG_RUNTIME_DIR");
  }

  // A database of kFilas rows, about 37 to a page: Texto is "fila 0001".., Relleno fills the row.
  QString NuevaBase(const QString& nombre) {
    const QString ruta = dir_.filePath(nombre);
    Sql(ruta, QStringLiteral("CREATE TABLE Filas (Id INTEGER PRIMARY KEY, Texto TEXT NOT NULL, Relleno TEXT); "
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO Filas SELECT i, printf('fila %04d', i), hex(zeroblob(45)) FROM n;")
                  .arg(kFilas));
    GestorBD = std::make_unique<ManejadorBD>(ruta);
    return ruta;
  }

  // A grid page reader as the report screens make it: a connection around the query, the rows'
  // texts. `antes` runs first with the first row asked for.
  static Grilla::LectorDeFilas Lector(const QString& sql, std::function<void(int)> antes = {}) {
    return [sql, antes](int desde, int cuantas) {
      if (antes) antes(desde);
      Recordset r;
      {
        Conexion c(*GestorBD);
        r = GestorBD->RetornarDatos(sql, {static_cast<qint64>(cuantas), static_cast<qint64>(desde)});
      }
      QList<QStringList> filas;
      for (int f = 0; f < r.Filas(); ++f) filas << QStringList{r.Campo(f, 0).Texto(), r.Campo(f, 1).Texto()};
      return filas;
    };
  }

  // What a paint of these data rows (from 0) asks of the grid's model: their pages, read after it.
  static void Pintar(Grilla& g, std::initializer_list<int> filas) {
    auto* vista = g.findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    for (const int f : filas) vista->model()->data(vista->model()->index(f, 0), Qt::DisplayRole);
  }

  // Runs events until `listo` holds (bounded).
  static bool Esperar(const std::function<bool()>& listo) {
    const QDeadlineTimer plazo(kSegundosHastaUnCuelgue * 1000);
    while (!listo() && !plazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return listo();
  }

  // A text read now through the data layer: the program goes on after what the test did.
  static QString Leer(const QString& sql) {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(sql);
    return r.Filas() == 1 ? r.Campo(0, 0).Texto() : QStringLiteral("<sin fila>");
  }

  QTemporaryDir dir_;
  MensajesGuion dialogos_;
};

// A page read fails while the reads of other pages wait for their turn. The box is what a modal
// box is: an event loop, and the waiting reads run in it. The fault is told in one box, shown when
// the read's connection is closed, so the reads the box lets in find no statement or connection of
// another in use; the waiting reads, which meet the same fault, and the later scrolls add no box
// (one box a fault a screen), while another grid (another screen) tells it once too; and the
// program reads on afterwards.
TEST_F(LecturasDeGrilla, AFailedPageReadIsToldWithNothingInUseWhileTheQueuedReadsRun) {
  enum class Falla { PasoDeLaSentencia, PaginaDanada };
  struct Caso {
    const char* nombre;
    Falla falla;
    QString sql;
    QString caja;
  };
  const Caso casos[] = {
      // Row 300 (the grid's second page) makes the statement fail at its step: every read that
      // passes over it fails.
      {"sentencia que falla en un paso", Falla::PasoDeLaSentencia,
       QStringLiteral("SELECT Id, Texto FROM Filas WHERE abs(CASE WHEN Id = 300 THEN -9223372036854775807 - 1 ELSE 0 "
                      "END) = 0 ORDER BY Id LIMIT ? OFFSET ?"),
       QStringLiteral("Error Nº 1\ninteger overflow\nOriginado en SQLite")},
      // The leaf page holding row 300 overwritten.
      {"página de la tabla dañada", Falla::PaginaDanada, kSelect,
       QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite")},
  };
  int n = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const QString ruta = NuevaBase(QStringLiteral("filas%1.db").arg(++n));
    if (caso.falla == Falla::PaginaDanada) {
      int antes = 0;
      qint64 pagina = 0;
      for (const auto& [numero, celdas] : Hojas(ruta, "Filas")) {
        if (antes < 300 && antes + celdas >= 300) {
          ASSERT_GE(antes, 256) << "the damaged page must hold none of the first page's rows";
          pagina = numero;
        }
        antes += celdas;
      }
      ASSERT_EQ(antes, kFilas);
      ASSERT_GT(pagina, 1);
      QFile f(ruta);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.seek((pagina - 1) * TamanoDePagina(ruta)));
      f.write(QByteArray(64, '\xff'));
    }

    Grilla g;
    g.setColumnas(3);
    int lecturas = 0;
    g.CargarPaginas(kFilas, Lector(caso.sql, [&](int) { ++lecturas; }));
    ASSERT_EQ(g.Texto(1, 2), QStringLiteral("fila 0001"));
    ASSERT_EQ(lecturas, 1);

    struct Caja {
      QString texto;
      bool conexionAbierta;
    };
    std::vector<Caja> cajas;
    dialogos_.alMostrar = [&](const MensajesGuion::Dialogo& d) {
      cajas.push_back({d.texto, GestorBD->ConexionAbierta()});
      // The box's own event loop: what was posted before it (the waiting reads) is delivered.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    };
    // Pages 1, 2 and 3 asked for together: the first read fails, the other two wait.
    Pintar(g, {300, 600, 900});
    ASSERT_TRUE(Esperar([&] { return lecturas == 4; })) << lecturas;
    QCoreApplication::processEvents();
    dialogos_.alMostrar = nullptr;

    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, caso.caja);
    EXPECT_FALSE(cajas[0].conexionAbierta) << "a box shown while a read holds the connection";
    EXPECT_FALSE(GestorBD->ConexionAbierta());
    // The pages read stay, those that failed are empty (and not read again); the data layer reads on.
    EXPECT_EQ(g.Texto(256, 2), QStringLiteral("fila 0256"));
    EXPECT_EQ(g.Texto(301, 2), QString());
    EXPECT_EQ(lecturas, 4);
    EXPECT_EQ(Leer(QStringLiteral("SELECT Texto FROM Filas WHERE Id = 5")), QStringLiteral("fila 0005"));

    // Four more scrolls over the fault: read, and told no more.
    for (const int fila : {1100, 1300, 1600, 1900}) {
      Pintar(g, {fila});
      ASSERT_TRUE(Esperar([&, antes = lecturas] { return lecturas == antes + 1; }));
    }
    EXPECT_EQ(lecturas, 8);
    EXPECT_EQ(dialogos_.Mostrados().size(), 1u);

    // Another grid over the same rows is another screen: it tells the fault once as well.
    Grilla otra;
    otra.setColumnas(3);
    int otras = 0;
    otra.CargarPaginas(kFilas, Lector(caso.sql, [&](int) { ++otras; }));
    for (const int fila : {300, 600}) {
      Pintar(otra, {fila});
      ASSERT_TRUE(Esperar([&, antes = otras] { return otras == antes + 1; }));
    }
    EXPECT_EQ(otras, 3);
    EXPECT_EQ(dialogos_.Textos(), QStringList({caso.caja, caso.caja}));
    dialogos_.Limpiar();
  }
}

// The grid's window closed or deleted while one of its pages is read (the read lets events run):
// the window goes, and nothing of the grid or its model is touched afterwards (the sanitizer build
// sees any touch). Page 0 is read as the rows are loaded; page 1 is the one read when it goes.
TEST_F(LecturasDeGrilla, AWindowGoneDuringItsPageReadIsNotTouchedAfterwards) {
  enum class Como { SalirEnLaLectura, BorradaEnLaLectura, BorradaYLaLecturaFalla };
  enum class Camino { Pintura, Texto };
  struct Caso {
    const char* nombre;
    Como como;
    Camino camino;
  };
  const Caso casos[] = {
      // "Salir" handled in the events an earlier read let run: the window closes, and is deleted
      // in the events the page's read lets run.
      {"Salir durante la lectura pedida por la pintura", Como::SalirEnLaLectura, Camino::Pintura},
      {"ventana borrada en la lectura pedida por la pintura", Como::BorradaEnLaLectura, Camino::Pintura},
      {"Salir durante la lectura pedida por un texto", Como::SalirEnLaLectura, Camino::Texto},
      {"ventana borrada en la lectura pedida por un texto", Como::BorradaEnLaLectura, Camino::Texto},
      // The read that goes on fails: its fault is told, with the grid's record of the faults it
      // told gone with the grid.
      {"ventana borrada en una lectura que falla", Como::BorradaYLaLecturaFalla, Camino::Pintura},
  };
  const QString falla = QStringLiteral("Error Nº 1\nno such table: NoExiste\nOriginado en SQLite");
  int n = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    NuevaBase(QStringLiteral("ventana%1.db").arg(++n));
    QPointer<QWidget> ventana = new QWidget;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    auto* g = new Grilla(ventana);
    g->setColumnas(3);
    int lecturas = 0;
    bool idaEnLaLectura = false;
    Grilla::LectorDeFilas leer = Lector(kSelect);
    Grilla::LectorDeFilas leerMal = Lector(QStringLiteral("SELECT Id, Texto FROM NoExiste LIMIT ? OFFSET ?"));
    g->CargarPaginas(kFilas, [&, leer, leerMal](int desde, int cuantas) {
      ++lecturas;
      if (desde == 0) return leer(desde, cuantas);
      if (caso.como == Como::BorradaYLaLecturaFalla) {
        delete ventana.data();
        idaEnLaLectura = ventana.isNull();
        return leerMal(desde, cuantas);
      }
      if (caso.como == Como::BorradaEnLaLectura) {
        delete ventana.data();
      } else {
        QWidget* v = ventana.data();
        QMetaObject::invokeMethod(v, [v] { v->close(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();  // an earlier read's events: "Salir" is handled there
        if (!ventana) ADD_FAILURE() << "the window went before its page's read";
      }
      QList<QStringList> filas = leer(desde, cuantas);
      idaEnLaLectura = ventana.isNull();
      return filas;
    });
    ASSERT_EQ(lecturas, 1);
    ventana->show();
    QCoreApplication::processEvents();

    if (caso.camino == Camino::Pintura) {
      Pintar(*g, {300});
      ASSERT_TRUE(Esperar([&] { return lecturas == 2; }));
    } else {
      // The text of a row of an unread page, asked for directly (as the outputs ask for rows).
      EXPECT_EQ(g->Texto(301, 2), QString());
    }
    EXPECT_TRUE(idaEnLaLectura) << "the window was to go during the read";
    EXPECT_TRUE(ventana.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(lecturas, 2);
    EXPECT_EQ(dialogos_.Textos(), caso.como == Como::BorradaYLaLecturaFalla ? QStringList{falla} : QStringList());
    dialogos_.Limpiar();
    EXPECT_EQ(Leer(QStringLiteral("SELECT Texto FROM Filas WHERE Id = 7")), QStringLiteral("fila 0007"));
    delete ventana.data();
  }
}

}  // namespace
