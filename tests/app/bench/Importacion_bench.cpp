// The import of 50,000 customers and 50,000 articles from a source in memory into a fresh issuer
// database, against the bare insert of the same rows (one prepared statement per table, one
// transaction each) into another fresh copy, measured in the same run, the same number of runs.
#include "support/FuenteFalsa.h"
#include "support/MensajesGuion.h"

#include "admin/ImportacionBD.h"
#include "core/ManejadorBD.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// Builds one source in memory, then loads it in each round in two ways: with direct SQLite calls,
// and with ImportacionBD working through the global GestorBD. Each load gets its own copy of the
// template database, made before its clock starts. The times of both sides are gathered in two
// lists and reported as medians. That report is printed only if the last round's summary is
// exactly the expected text and no dialog was recorded in the whole run; otherwise the program
// exits with 1.
constexpr int kFilas = 50000;
constexpr int kRepeticiones = 3;

// The order matters: Origen overwrites cells 0, 1 and 21 by position, and InsercionDesnuda binds
// columns 1 to 21 in this order to the placeholders of its INSERT.
const QStringList kClientes{"Id",        "Codigo",  "Cliente",    "RFC",       "Calle",  "NumExterior", "NumInterior",
                            "Localidad", "Colonia", "Referencia", "Municipio", "Estado", "CP",          "Pais",
                            "Telefono",  "celular", "Fax",        "Email",     "url",    "Notas",       "Contacto",
                            "FechaAlta"};

FuenteFalsa Origen() {
  FuenteFalsa f;
  std::vector<std::vector<ValorFuente>> clientes, articulos;
  for (int i = 1; i <= kFilas; ++i) {
    // Every cell starts as the same text, "dato 7" in row 7; the Id, the code and the date then
    // replace theirs.
    std::vector<ValorFuente> c(static_cast<size_t>(kClientes.size()), ValorFuente::DeTexto(QStringLiteral("dato %1").arg(i)));
    c[0] = ValorFuente::DeEntero(i);
    c[1] = ValorFuente::DeTexto(QStringLiteral("C%1").arg(i));
    // The dates repeat every 3000 rows: row 1 gives 2 January 2015 and row 3000 gives 1 January
    // again.
    c[21] = ValorFuente::DeFecha(QDateTime(QDate(2015, 1, 1).addDays(i % 3000), QTime(0, 0)));
    clientes.push_back(std::move(c));
    // The values follow the column list given to Tabla below, which InsercionDesnuda repeats.
    articulos.push_back({ValorFuente::DeEntero(i), ValorFuente::DeTexto(QStringLiteral("01010101")),
                         ValorFuente::DeTexto(QStringLiteral("H87")), ValorFuente::DeTexto(QStringLiteral("A%1").arg(i)),
                         ValorFuente::DeTexto(QStringLiteral("Artículo número %1").arg(i)),
                         ValorFuente::DeImporte(1000000 + i), ValorFuente::DeTexto(QStringLiteral("PZA"))});
  }
  f.Tabla("Clientes", kClientes, std::move(clientes));
  f.Tabla("Articulos", {"Id", "ClaveProdServ", "ClaveUnidad", "Codigo", "Articulo", "Precio", "Unidad"}, std::move(articulos));
  return f;
}

// `n` must be new in each call: QFile::copy does not overwrite, so a repeated number would give
// back a database already filled.
QString CopiaNueva(QTemporaryDir& datos, int n) {
  const QString ruta = datos.filePath(QStringLiteral("bench%1.db").arg(n));
  QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta);
  // The copy takes the template's permissions, which may be read-only.
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  return ruta;
}

// The floor: the same rows with one prepared INSERT per table, bound and stepped, one
// transaction per table, straight on SQLite.
void InsercionDesnuda(const QString& ruta, FuenteFalsa& f) {
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(ruta).constData(), &db);
  TablaFuente t;
  QString error;
  // Inserts whatever `t` holds at the call, so each Leer must come just before its insertar.
  // `primera` is 1 in both calls, which leaves Id out.
  auto insertar = [&](const char* sql, const QStringList& columnas, int primera) {
    // Without an open transaction SQLite would commit after every row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    for (const auto& fila : t.filas) {
      for (int c = primera; c < columnas.size(); ++c) {
        const ValorFuente& v = fila[static_cast<size_t>(c)];
        // SQLite numbers parameters from 1: with `primera` 1, column 21 goes to parameter 21.
        const int n = c - primera + 1;
        // The UTF-8 buffers below die at the end of their statement, before the step, hence
        // SQLITE_TRANSIENT, which makes SQLite copy them.
        if (v.tipo == ValorFuente::Tipo::Importe) sqlite3_bind_int64(s, n, v.entero);
        else if (v.tipo == ValorFuente::Tipo::Fecha)
          sqlite3_bind_text(s, n, v.fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else sqlite3_bind_text(s, n, v.texto.toUtf8().constData(), -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(s);
      // A statement must be reset before it can be bound again for the next row.
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  };
  f.Leer(QStringLiteral("Clientes"), {}, t, error);
  insertar("INSERT INTO Clientes (Codigo, Cliente, RFC, Calle, NumExterior, NumInterior, Localidad, Colonia, Referencia, "
           "Municipio, Estado, CP, Pais, Telefono, celular, Fax, Email, url, Notas, Contacto, FechaAlta) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           kClientes, 1);
  f.Leer(QStringLiteral("Articulos"), {"Id", "ClaveProdServ", "ClaveUnidad", "Codigo", "Articulo", "Precio", "Unidad"}, t, error);
  insertar("INSERT INTO Articulos (ClaveProdServ, ClaveUnidad, Codigo, Articulo, Precio, Unidad) VALUES (?, ?, ?, ?, ?, ?)",
           {"Id", "ClaveProdServ", "ClaveUnidad", "Codigo", "Articulo", "Precio", "Unidad"}, 1);
  sqlite3_close(db);
}

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty; of 3 values
// it gives v[1].
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  FuenteFalsa origen = Origen();

  std::vector<double> referencia, importacion;
  int n = 0;
  QString resumen;
  for (int r = 0; r < kRepeticiones; ++r) {
    const QString desnuda = CopiaNueva(datos, n++);
    auto a = std::chrono::steady_clock::now();
    InsercionDesnuda(desnuda, origen);
    // This time includes opening and closing the connection and reading the source.
    referencia.push_back(Ms(a));

    // The manager is created before the clock starts, so its construction is not in the import's
    // time.
    GestorBD = std::make_unique<ManejadorBD>(CopiaNueva(datos, n++));
    a = std::chrono::steady_clock::now();
    ImportacionBD i(origen);
    i.ImportarConceptos();
    i.ImportarClientes();
    importacion.push_back(Ms(a));
    resumen = i.Resumen();
    // Releases this round's manager, untimed, before the next round begins.
    GestorBD.reset();
  }
  // A single arg fills both %1 marks, since both tables have kFilas rows.
  const QString esperado = QStringLiteral(" %1 Conceptos de facturación importados\r\n %1 clientes importados\r\n").arg(kFilas);
  if (resumen != esperado || !dialogos.Mostrados().empty()) {
    std::fprintf(stderr, "failed: %s %s\n", qPrintable(resumen), qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("median of %d runs, %d customers + %d articles\n", kRepeticiones, kFilas, kFilas);
  std::printf("reference: bare prepared inserts, one transaction per table  %8.1f ms\n", Mediana(referencia));
  // The ratio divides the two medians; the target is only printed and does not change the exit
  // code.
  std::printf("import (ImportarConceptos + ImportarClientes)              %8.1f ms  (%.2f x reference; target < 5000 ms)\n",
              Mediana(importacion), Mediana(importacion) / Mediana(referencia));
  return 0;
}
