// Every record class's column list against the template database built from db/schema.sql:
// the same names, in the same order, of the same types, so a record and the schema cannot
// drift apart unnoticed.
#include "catalogues/CP.h"
#include "catalogues/Claves_Productos_Servicios.h"
#include "catalogues/Claves_Unidades_Medidas.h"
#include "catalogues/Metodos_de_Pago.h"
#include "catalogues/RegimenFiscal.h"
#include "catalogues/Tipos_Relacion.h"
#include "catalogues/Uso_CFDI.h"
#include "core/EntidadBD.h"
#include "core/Usuarios.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/Empresa.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/Medidas.h"
#include "records/Acuses_CBB.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "records/IntentosDeTimbrado.h"
#include "records/FoliosTimbradosAjenos.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Every record class (every class deriving from EntidadBD under app/): a new one goes here.
#define QUENTA_REGISTRO(C) {#C, &C::TablaBD}
// Pairs each class name with its TablaBD function. The macro makes the name from the same token as
// the function, so the two cannot disagree, and EveryRecordClassIsChecked compares these names
// with the ones it finds in the headers.
const struct {
  const char* clase;
  const EntidadBD::Tabla& (*tabla)();
} kRegistros[] = {
    QUENTA_REGISTRO(Usuarios),
    QUENTA_REGISTRO(Clientes),
    QUENTA_REGISTRO(Medidas),
    QUENTA_REGISTRO(Ventas),
    QUENTA_REGISTRO(Ventas_Detalles),
    QUENTA_REGISTRO(Folios),
    QUENTA_REGISTRO(Recibos),
    QUENTA_REGISTRO(Notas_de_Creditos),
    QUENTA_REGISTRO(Acuses_CBB),
    QUENTA_REGISTRO(Uso_CFDI),
    QUENTA_REGISTRO(RegimenFiscal),
    QUENTA_REGISTRO(CP),
    QUENTA_REGISTRO(Metodos_de_Pago),
    QUENTA_REGISTRO(Claves_Productos_Servicios),
    QUENTA_REGISTRO(Claves_Unidades_Medidas),
    QUENTA_REGISTRO(Tipos_Relacion),
    QUENTA_REGISTRO(Articulos),
    QUENTA_REGISTRO(CondicionesDePago),
    QUENTA_REGISTRO(FormasDePago),
    QUENTA_REGISTRO(Empresa),
    QUENTA_REGISTRO(IntentosDeTimbrado),
    QUENTA_REGISTRO(FoliosTimbradosAjenos),
};
#undef QUENTA_REGISTRO

// Maps a record's field type to the column type declared in the schema. Several field types share
// one SQL type, so listing a Fecha as Texto, or a Bandera as Importe, makes no difference here;
// only a change between TEXT, REAL and INTEGER shows.
QString TipoSql(EntidadBD::Tipo t) {
  switch (t) {
  case EntidadBD::Tipo::Texto:
  case EntidadBD::Tipo::Fecha:
  case EntidadBD::Tipo::Hash: return QStringLiteral("TEXT");
  case EntidadBD::Tipo::Real: return QStringLiteral("REAL");
  case EntidadBD::Tipo::Entero:
  case EntidadBD::Tipo::Bandera:
  case EntidadBD::Tipo::Importe: return QStringLiteral("INTEGER");
  }
  return {};
}

class Plantilla {
public:
  // Read-only and without the create flag, so a missing template is not replaced by a new empty
  // database.
  Plantilla() { sqlite3_open_v2(QUENTA_BIN_DIR "/Template_BD.db", &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~Plantilla() { sqlite3_close_v2(db_); }
  // A copy would close the same handle a second time.
  Plantilla(const Plantilla&) = delete;
  Plantilla& operator=(const Plantilla&) = delete;

  // "name TYPE" of each column that a record class holds: the Id key and blob columns left out.
  QStringList Columnas(const char* tabla) const {
    QStringList r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, upper(type), pk FROM pragma_table_info(?)", -1, &st, nullptr) !=
        SQLITE_OK)
      return r;
    // SQLITE_STATIC makes no copy, so the name must stay valid until the statement is finalized
    // below.
    sqlite3_bind_text(st, 1, tabla, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      if (sqlite3_column_int(st, 2) != 0 || tipo == QStringLiteral("BLOB")) continue;
      r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u' ' + tipo;
    }
    sqlite3_finalize(st);
    return r;
  }

  // What differs between a column list and its table; empty when they agree.
  QStringList Diferencias(const EntidadBD::Tabla& t) const {
    const QStringList esquema = Columnas(t.nombre);
    QStringList lista;
    for (const auto& c : t.columnas) lista << QString::fromLatin1(c.nombre) + u' ' + TipoSql(c.tipo);
    QStringList d;
    if (esquema.isEmpty()) d << QStringLiteral("no table %1 in the template").arg(QLatin1String(t.nombre));
    // Compares position by position up to the longer list, with "(none)" standing in past the end
    // of the shorter one. An entry missing from the middle therefore shifts all those after it and
    // reports each of them, while one missing from the end reports a single difference.
    for (qsizetype i = 0; i < std::max(esquema.size(), lista.size()); ++i) {
      const QString e = esquema.value(i, QStringLiteral("(none)"));
      const QString l = lista.value(i, QStringLiteral("(none)"));
      if (e != l) d << QStringLiteral("column %1: template %2, list %3").arg(i).arg(e, l);
    }
    return d;
  }

  bool Abierta() const { return db_ != nullptr; }

private:
  sqlite3* db_ = nullptr;
};

TEST(ColumnasDeTablas, EveryRecordClassMatchesTheTemplateTable) {
  Plantilla p;
  ASSERT_TRUE(p.Abierta());
  for (const auto& r : kRegistros) {
    const QStringList d = p.Diferencias(r.tabla());
    EXPECT_TRUE(d.isEmpty()) << r.clase << ":\n" << qPrintable(d.join(u'\n'));
    if (!r.tabla().columnaCodigo) continue; // a table without a code column
    const QString codigo = QString::fromLatin1(r.tabla().columnaCodigo);
    // Columnas gives "name TYPE", so the anchor and the trailing blank make the whole name match:
    // a code column Codigo is not satisfied by a longer name that starts the same way. It also has
    // to be a column that Columnas keeps, neither a key nor a blob.
    EXPECT_TRUE(p.Columnas(r.tabla().nombre).filter(QRegularExpression(u'^' + codigo + u' ')).size() == 1)
        << r.clase << ": code column " << qPrintable(codigo);
  }
}

TEST(ColumnasDeTablas, EveryRecordClassIsChecked) {
  QSet<QString> enCodigo;
  // Finds a class only when EntidadBD is its first base and is inherited publicly, written in a
  // header under app/. MedidasCruzadas below is in a .cpp outside that folder and so is not
  // expected in kRegistros.
  const QRegularExpression clase(QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+EntidadBD\b)"));
  QDirIterator it(QStringLiteral(QUENTA_SOURCE_DIR "/app"), {QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const auto& m : clase.globalMatch(QString::fromUtf8(f.readAll()))) enCodigo.insert(m.captured(1));
  }
  QSet<QString> probadas;
  for (const auto& r : kRegistros) probadas.insert(QString::fromLatin1(r.clase));
  // Equality works both ways: a record class absent from kRegistros fails, and so does a listed
  // class that the pattern no longer finds.
  EXPECT_EQ(enCodigo, probadas);
  EXPECT_FALSE(probadas.isEmpty());
}

// The units table's two columns listed the other way round: both are texts, so only their
// order tells them apart.
#define COLUMNAS_MEDIDAS_CRUZADAS(X)                                                                 \
  X(Medida, Medida, Texto)                                                                           \
  X(Codigo, codigo, Texto)
// Stands for the same table as Medidas, so both positions disagree with the template and two
// differences are expected.
class MedidasCruzadas : public EntidadBD {
  QUENTA_TABLA("Medidas", "Codigo", COLUMNAS_MEDIDAS_CRUZADAS)
};

// A copy of a class's list with entries i and j swapped.
EntidadBD::Tabla Cruzada(const EntidadBD::Tabla& t, size_t i, size_t j) {
  // Works on a copy, since TablaBD() hands out the list by reference and the class's own must stay
  // as it is. The indexes are the class's column constants, used as positions in columnas.
  EntidadBD::Tabla c = t;
  std::swap(c.columnas[i], c.columnas[j]);
  return c;
}

TEST(ColumnasDeTablas, TwoSwappedEntriesAreCaught) {
  Plantilla p;
  ASSERT_TRUE(p.Abierta());
  // The unswapped list agrees first, so the differences found next come from the swap alone.
  ASSERT_TRUE(p.Diferencias(Medidas::TablaBD()).isEmpty());
  const QStringList medidas = p.Diferencias(MedidasCruzadas::TablaBD());
  EXPECT_EQ(medidas.size(), 2) << qPrintable(medidas.join(u'\n'));

  // Each swap puts two entries out of place and so gives exactly two differences. The two flags
  // have the same SQL type and are told apart by name alone.
  const struct {
    const char* caso;
    EntidadBD::Tabla tabla;
    int diferencias;
  } casos[] = {
      {"two texts of Clientes", Cruzada(Clientes::TablaBD(), Clientes::cCalle, Clientes::cColonia), 2},
      {"a date and a number of Clientes", Cruzada(Clientes::TablaBD(), Clientes::cFechaAlta, Clientes::cId_Uso_CFDI), 2},
      {"the hash and a flag of Usuarios", Cruzada(Usuarios::TablaBD(), Usuarios::cClave, Usuarios::cVende), 2},
      {"two flags of Usuarios", Cruzada(Usuarios::TablaBD(), Usuarios::cAbm_Clientes, Usuarios::cFacturaFinalDelDia), 2},
  };
  for (const auto& c : casos) {
    const QStringList d = p.Diferencias(c.tabla);
    EXPECT_EQ(d.size(), c.diferencias) << c.caso << ":\n" << qPrintable(d.join(u'\n'));
  }

  EntidadBD::Tabla tipo = Clientes::TablaBD();
  // The name still matches; only TEXT against INTEGER differs, at one position.
  tipo.columnas[Clientes::cFechaAlta].tipo = EntidadBD::Tipo::Entero;
  EXPECT_EQ(p.Diferencias(tipo).size(), 1) << "a column of the wrong type";
  EntidadBD::Tabla corta = Medidas::TablaBD();
  // Dropping the last entry shifts nothing, hence one difference, "(none)" against the template's
  // column.
  corta.columnas.pop_back();
  EXPECT_EQ(p.Diferencias(corta).size(), 1) << "a column missing from the list";
}

} // namespace
