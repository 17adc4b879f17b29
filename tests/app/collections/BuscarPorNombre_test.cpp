// Buscar in the name column of the customer searches the receipt and credit-note windows open (both
// in the order of the name, then the Id): the row it moves to is the first that begins with the key,
// letter case ignored as the window ignores it, over the whole list or over the rows the find box
// keeps; and finding it reads the names' index, never the rows before it, on files of a thousand
// and of five thousand sales alike. Positions worked by hand from the fixture.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "bench/DatosDeEmisor.h"
#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "masterdata/Clientes.h"
#include "support/PasosQueCrecen.h"
#include "support/SentenciasSqlite.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>

namespace {

// Each customer has one stamped, active invoice with a balance: he is on both lists (receipts and
// credit notes), but for 14, whose invoice is paid. Customer 6's name begins with the Kelvin sign
// (U+212A), 11's with the long s (U+017F): the search takes them for k and s. 9 has no name. 15's
// is stored after a byte-order mark, which its shown text drops. Both lists, by name as SQLite
// compares texts (byte by byte: NULL, then uppercase, lowercase, accented letters, the mark), then by Id:
//   0: 9 (no name)  1: 2 ALBA  2: 3 Alba  3: 12 Casa Alba  4: 8 KIWI  5: 10 Salas  6: 1 alba
//   7: 13 alba  8: 7 kiosco  9: 4 Ábaco  10: 5 ábside  11: 11 ſal  12: 6 Kilo (Kelvin sign)  13: 15 Bomba
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES
  (1, 'C01', 'alba', 'AAA010101AA1'), (2, 'C02', 'ALBA', 'AAA010101AA2'), (3, 'C03', 'Alba', 'AAA010101AA3'),
  (4, 'C04', 'Ábaco', 'AAA010101AA4'), (5, 'C05', 'ábside', 'AAA010101AA5'), (6, 'C06', char(8490) || 'ilo', 'KKK010101AA6'),
  (7, 'C07', 'kiosco', 'KKK010101AA7'), (8, 'C08', 'KIWI', 'KKK010101AA8'), (9, 'C09', NULL, 'NNN010101AA9'),
  (10, 'C10', 'Salas', 'SSS010101A10'), (11, 'C11', char(383) || 'al', 'SSS010101A11'), (12, 'C12', 'Casa Alba', 'CCC010101A12'),
  (13, 'C13', 'alba', 'AAA010101A13'), (14, 'C14', 'aldo', 'AAA010101A14'),
  (15, 'C15', char(65279) || 'Bomba', 'BBB010101A15');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID)
  SELECT 100 + i, i, '2026-03-02 10:00:00', 'FACTURA', 'A', 100 + i, 1000000, CASE WHEN i = 14 THEN 1000000 ELSE 0 END,
    CASE WHEN i = 14 THEN 0 ELSE 1000000 END, 'ACTIVO', 'u' || i FROM n;
)";

struct Lista {
  const char* nombre;
  std::function<Consulta()> consulta;
  int columnas, nombreEn;  // the query's columns; the name's column (from 0)
  QStringList titulos;     // the captions the window shows, from the query's second column
};

const Lista kListas[] = {
    {"recibos", ConsultasRecibo::BusquedaDeClientes, 4, 2,
     {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")}},
    {"notas de crédito", ConsultasNotaDeCredito::Clientes, 3, 1, {QStringLiteral("Cliente"), QStringLiteral("RFC")}},
};

// Whether a statement Buscar ran is no work of the key: the program's own upkeep of the file, or a
// count read through indexes alone (no step of its plan a SCAN or a sort), which may follow the
// rows it counts. Planned on the program's connection, which knows its functions.
bool SinTrabajoDeLaClave(const QString& sql) {
  if (sql.startsWith(QStringLiteral("PRAGMA")) || sql.startsWith(QStringLiteral("ANALYZE")) ||
      sql.contains(QStringLiteral("sqlite_")))
    return true;
  if (!sql.startsWith(QStringLiteral("SELECT count(*) FROM"))) return false;
  // Its values unbound (NULL): the plan is the same.
  Parametros nulos;
  const QRegularExpression marca(QStringLiteral("\\?(\\d+)"));
  for (auto it = marca.globalMatch(sql); it.hasNext();)
    nulos.resize(std::max<size_t>(nulos.size(), it.next().captured(1).toULongLong()));
  Recordset plan;
  {
    Conexion cx(*GestorBD);
    plan = GestorBD->RetornarDatos(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, nulos);
  }
  if (plan.Filas() == 0) return false;
  for (int i = 0; i < plan.Filas(); ++i) {
    const QString paso = plan.Campo(i, 3).Texto();
    if (paso.startsWith(QStringLiteral("SCAN")) || paso.contains(QStringLiteral("TEMP B-TREE"))) return false;
  }
  return true;
}

class BuscarPorNombre : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
  }
};

// The key over the whole list, and over the rows the find box keeps for another text in the same
// column: the first row that begins with the key, the road through the index and the walk alike.
TEST_F(BuscarPorNombre, HallaLaPrimeraFilaQueEmpiezaConLaClave) {
  SqlDirecto(AbrirBaseDePrueba(), QString::fromUtf8(kFixture));
  struct Caso {
    const char* filtro;  // the find box's text; empty: the whole list
    const char* clave;
    int posicion;
  };
  // Kept for "a": 2, 3, 12, 10, 1, 13, 4 (Ábaco holds an a after its Á), 11, 15. For "l": 2, 3, 12,
  // 10, 1, 13, 11, 6. For "i": 8, 7, 5, 6. For "b": 2, 3, 12, 1, 13, 4, 5, 15.
  const Caso casos[] = {
      {"", "alba", 1},   {"", "ALBA", 1},  {"", "aLb", 1},    {"", "a", 1},    {"", "casa", 3},  {"", "á", 9},
      {"", "Áb", 9},     {"", "ÁBS", 10},  {"", "k", 4},      {"", "ki", 4},   {"", "kil", 12},  {"", "KIO", 8},
      {"", "s", 5},      {"", "ſA", 5},    {"", "SAL", 5},    {"", "ſal", 5},  {"", "sala", 5},  {"", "aldo", -1},
      {"", "z", -1},     {"", "alba s", -1}, {"", "bom", 13},  {"", "B", 13},
      {"alba", "alba", 0}, {"a", "c", 2},  {"a", "ſ", 3},     {"a", "á", 6},   {"l", "k", 7},    {"i", "ki", 0},
      {"i", "á", 2},     {"b", "a", 0},    {"b", "Á", 5},     {"a", "k", -1},  {"x", "x", -1},  {"b", "bo", 7},
      {"a", "bomba", 8},
  };
  for (const Lista& l : kListas) {
    const Consulta q = l.consulta();
    for (const Caso& c : casos) {
      const QString filtro = QString::fromUtf8(c.filtro), clave = QString::fromUtf8(c.clave);
      const Consulta f = filtro.isEmpty() ? q : FiltrarConsulta(q, l.columnas, l.nombreEn, filtro);
      // The list's own road answers for its name column...
      int posicion = -2;
      ASSERT_TRUE(f.primera) << l.nombre << ' ' << c.filtro << ' ' << c.clave;
      EXPECT_TRUE(f.primera(l.nombreEn, clave, posicion)) << l.nombre << ' ' << c.filtro << ' ' << c.clave;
      EXPECT_EQ(posicion, c.posicion) << l.nombre << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
      // ... and for no column without an index, nor for no key.
      EXPECT_FALSE(f.primera(0, clave, posicion)) << l.nombre;
      EXPECT_FALSE(f.primera(l.nombreEn, QString(), posicion)) << l.nombre;
      EXPECT_EQ(PrimeraFilaQueEmpieza(f, l.columnas, l.nombreEn, clave), c.posicion)
          << l.nombre << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
      Consulta recorrida = f;
      recorrida.primera = nullptr;
      EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, l.columnas, l.nombreEn, clave), c.posicion)
          << "the walk, " << l.nombre << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
    }
    // No key: the road leaves it to the walk, which gives what it always gave.
    Consulta recorrida = q;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(q, l.columnas, l.nombreEn, QString()),
              PrimeraFilaQueEmpieza(recorrida, l.columnas, l.nombreEn, QString()))
        << l.nombre;
  }
}

// Through the window: the key typed in the name box keeps its rows, Buscar moves to the first that
// begins with it; a key no row begins with leaves the row where it was, with its one box.
TEST_F(BuscarPorNombre, LaVentanaVaALaFilaHallada) {
  SqlDirecto(AbrirBaseDePrueba(), QString::fromUtf8(kFixture));
  for (const Lista& l : kListas) {
    const qsizetype cajas = dialogos->Textos().size();
    QStringList vistos;
    AlMostrarModal([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      for (const char* clave : {"casa", "KI", "ſa", "alba", "ábs", "zz"}) {
        auto* combo = Control<QComboBox>(d, QStringLiteral("cmbCampo"));
        combo->setCurrentIndex(l.nombreEn - 1);
        emit combo->activated(l.nombreEn - 1);
        auto* caja = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
        caja->setFocus();
        caja->clear();
        emit caja->textEdited(QString());
        Teclear(caja, QString::fromUtf8(clave));
        Pulsar(d, 3);
        vistos << QStringLiteral("%1:%2").arg(g->FilaActual()).arg(g->Texto(g->FilaActual(), 1));
      }
      Pulsar(d, 1);
    });
    std::vector<int> anchos(static_cast<size_t>(l.titulos.size()), 1500);
    MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), l.consulta(), l.titulos, anchos);
    // Kept for "casa": 12. "KI": 8, 7, 6 (the Kelvin sign's). "ſa": 12, 10, 11 (Casa Alba holds "sa";
    // Salas begins with it). "alba": 2, 3, 12, 1, 13. "ábs": 5. "zz": none.
    EXPECT_EQ(vistos.mid(0, 5), QStringList({"1:12", "1:8", "2:10", "1:2", "1:5"})) << l.nombre;
    EXPECT_EQ(dialogos->Textos().mid(cajas), QStringList(QStringLiteral("No existen registros que cumplan este criterio.")))
        << l.nombre;
  }
}

// Customers for Buscar in the code and RFC columns. 3 and 8 have no name (first in the order), 6 no
// code, 4 no RFC, 5 nothing to pay (on neither list). Both lists, by name and then Id, with code and RFC:
//   0: 3 B10 bet010101AA3  1: 8 X9 ZZZ010101AA8  2: 4 B2 - (Ana)  3: 2 az2 BET010101AA2 (Beto)
//   4: 6 - MAR010101AA6 (Carla)  5: 7 a[1 XAXX010101000 (Dora)  6: 1 AZ1 MAR010101AA1 (Mario)
const char* kOtrasColumnas = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES
  (1, 'AZ1', 'Mario', 'MAR010101AA1'), (2, 'az2', 'Beto', 'BET010101AA2'), (3, 'B10', NULL, 'bet010101AA3'),
  (4, 'B2', 'Ana', NULL), (5, 'AZ3', 'Zoe', 'BEZ010101AA5'), (6, NULL, 'Carla', 'MAR010101AA6'),
  (7, 'a[1', 'Dora', 'XAXX010101000'), (8, 'X9', NULL, 'ZZZ010101AA8');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID)
  SELECT 100 + i, i, '2026-03-02 10:00:00', 'FACTURA', 'A', 100 + i, 1000000, CASE WHEN i = 5 THEN 1000000 ELSE 0 END,
    CASE WHEN i = 5 THEN 0 ELSE 1000000 END, 'ACTIVO', 'u' || i FROM n;
)";

struct OtroCaso {
  const char* filtro;  // the find box's text in the same column; empty: the whole list
  const char* clave;
  int posicion;
};

// Buscar in `columna` of `q` (of `columnas`): the road through the column's index, and the walk.
void BuscarEnOtraColumna(const Consulta& q, int columnas, int columna, const std::vector<OtroCaso>& casos,
                         const char* lista) {
  for (const OtroCaso& c : casos) {
    const QString filtro = QString::fromUtf8(c.filtro), clave = QString::fromUtf8(c.clave);
    const Consulta f = filtro.isEmpty() ? q : FiltrarConsulta(q, columnas, columna, filtro);
    int posicion = -2;
    ASSERT_TRUE(f.primera) << lista << ' ' << c.filtro << ' ' << c.clave;
    EXPECT_TRUE(f.primera(columna, clave, posicion)) << lista << ' ' << c.filtro << ' ' << c.clave;
    EXPECT_EQ(posicion, c.posicion) << lista << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
    EXPECT_EQ(PrimeraFilaQueEmpieza(f, columnas, columna, clave), c.posicion)
        << lista << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, columnas, columna, clave), c.posicion)
        << "the walk, " << lista << " filtro '" << c.filtro << "' clave '" << c.clave << "'";
  }
}

// Buscar in the code column of the receipt window's customer search: the first row, in the list's
// order, whose code begins with the key, letter case ignored. The codes' index compares them
// without letter case (COLLATE NOCASE), whose order puts a Z after a [.
TEST_F(BuscarPorNombre, ElCodigoHallaLaPrimeraFilaQueEmpiezaConLaClave) {
  SqlDirecto(AbrirBaseDePrueba(), QString::fromUtf8(kOtrasColumnas));
  // Kept for "1": 3 B10, 7 a[1, 1 AZ1. For "z": 2 az2, 1 AZ1.
  BuscarEnOtraColumna(ConsultasRecibo::BusquedaDeClientes(), 4, 1,
                      {{"", "az", 3},    {"", "AZ", 3},   {"", "aZ1", 6},  {"", "b", 0},    {"", "B2", 2},
                       {"", "x", 1},     {"", "a[", 5},   {"", "A[1", 5},  {"", "c", -1},   {"", "zz", -1},
                       {"", "az3", -1},  {"1", "a", 1},   {"1", "b", 0},   {"1", "x", -1},  {"1", "AZ", 2},
                       {"z", "AZ1", 1},  {"z", "a", 0},   {"z", "b", -1}},
                      "recibos");
}

// Buscar in the RFC column of both customer searches, through the RFCs' index (upgrade step 47).
TEST_F(BuscarPorNombre, ElRfcHallaLaPrimeraFilaQueEmpiezaConLaClave) {
  SqlDirecto(AbrirBaseDePrueba(), QString::fromUtf8(kOtrasColumnas));
  // Kept for "01": 3, 8, 2, 6, 7, 1 (4 has no RFC). For "aa": 3, 8, 2, 6, 1.
  const std::vector<OtroCaso> casos{
      {"", "bet", 0},  {"", "BET010101AA2", 3}, {"", "mar", 4}, {"", "z", 1},    {"", "x", 5},    {"", "bez", -1},
      {"", "a", -1},   {"01", "mar", 3},        {"01", "b", 0}, {"aa", "x", -1}, {"aa", "z", 1},  {"aa", "MAR", 3},
  };
  for (const Lista& l : kListas) BuscarEnOtraColumna(l.consulta(), l.columnas, l.nombreEn + 1, casos, l.nombre);
}

// Buscar in the code, name and RFC columns of the customers' list by Id (the customers window's and
// the sales windows' customer search), through each text's index. Every customer is listed, by Id:
//   0: 1 AZ1 Mario  1: 2 az2 Beto  2: 3 B10 -  3: 4 B2 Ana  4: 5 AZ3 Zoe  5: 6 - Carla  6: 7 a[1 Dora
//   7: 8 X9 -
TEST_F(BuscarPorNombre, LaListaPorIdHallaLaPrimeraFilaQueEmpiezaConLaClave) {
  SqlDirecto(AbrirBaseDePrueba(), QString::fromUtf8(kOtrasColumnas));
  const Consulta q = Clientes::ConsultaDeBusqueda();
  // Kept for "1" in the code: 1, 3, 7.
  BuscarEnOtraColumna(q, 4, 1,
                      {{"", "az", 0}, {"", "az3", 4}, {"", "b", 2}, {"", "x", 7}, {"", "A[", 6}, {"", "c", -1},
                       {"1", "a", 0}, {"1", "b", 1}, {"1", "a[", 2}, {"1", "x", -1}},
                      "código");
  // Kept for "a" in the name: 1, 4, 6, 7.
  BuscarEnOtraColumna(q, 4, 2,
                      {{"", "c", 5}, {"", "Z", 4}, {"", "b", 1}, {"", "ana", 3}, {"", "x", -1}, {"a", "c", 2},
                       {"a", "d", 3}, {"a", "b", -1}},
                      "nombre");
  // Kept for "aa" in the RFC: 1, 2, 3, 5, 6, 8.
  BuscarEnOtraColumna(q, 4, 3,
                      {{"", "bet", 1}, {"", "bez", 4}, {"", "mar", 0}, {"", "zz", 7}, {"", "a", -1}, {"aa", "z", 5},
                       {"aa", "bez", 3}, {"aa", "x", -1}},
                      "RFC");
}

// Over files of a thousand and of five thousand sales (the lists hold some three hundred and some
// eleven hundred customers), each with one more customer named in lowercase, last by name: Buscar's
// statements do the same work on both, but for the counts of the rows before the row found, read
// in the names' index alone; today's walk numbers every row before it.
TEST_F(BuscarPorNombre, NoRecorreLasFilasConMilYConCincoMilVentas) {
  struct Caso {
    const char* filtro;
    const char* clave;
    bool ultima;  // the row found is the last; otherwise none begins with the key
  };
  // Every generated name ("CLIENTE NÚMERO n SA DE CV") and "zafiro sa" hold an a; none begins with one.
  const Caso casos[] = {{"a", "a", false}, {"", "a", false}, {"", "z", true}, {"a", "z", true}, {"sa", "zafiro", true}};
  struct Medida {
    std::map<QString, qint64> pasos;
    QStringList vistos;
  };
  auto medir = [&](int ventas, const Lista& l) {
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("buscar%1.db").arg(ventas));
    SqlDirecto(ruta, DatosDeEmisor::Sql(ventas) +
                         QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (900001, 'Z1', 'zafiro sa', "
                                        "'ZAF800101AB1');"
                                        "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, "
                                        "Saldo, Status, UUID) VALUES (%1, 900001, '2026-01-05 10:00:00', 'FACTURA', 'A', %1, "
                                        "1160000, 0, 1160000, 'ACTIVO', 'uz');")
                             .arg(ventas + 1));
    Medida m;
    const Consulta q = l.consulta();
    for (const Caso& c : casos) {
      const QString filtro = QString::fromUtf8(c.filtro);
      const Consulta f = filtro.isEmpty() ? q : FiltrarConsulta(q, l.columnas, l.nombreEn, filtro);
      const int filas = ContarFilas(f);
      int posicion = -2;
      std::map<QString, qint64> pasos;
      {
        SentenciasSqlite t;
        posicion = PrimeraFilaQueEmpieza(f, l.columnas, l.nombreEn, QString::fromUtf8(c.clave));
        pasos = t.Pasos();
      }
      for (const auto& [sql, n] : pasos)
        if (!SinTrabajoDeLaClave(sql)) m.pasos[sql] += n;
      m.vistos << QStringLiteral("%1 %2: %3")
                      .arg(QString::fromUtf8(c.filtro), QString::fromUtf8(c.clave),
                           posicion == (c.ultima ? filas - 1 : -1) ? QStringLiteral("true") : QStringLiteral("false"));
      EXPECT_GT(filas, 250) << l.nombre << ' ' << c.filtro;
    }
    GestorBD.reset();
    return m;
  };
  for (const Lista& l : kListas) {
    const Medida mil = medir(1000, l), cincoMil = medir(5000, l);
    const QStringList esperados{"a a: true", " a: true", " z: true", "a z: true", "sa zafiro: true"};
    EXPECT_EQ(mil.vistos, esperados) << l.nombre;
    EXPECT_EQ(cincoMil.vistos, esperados) << l.nombre;
    ASSERT_FALSE(cincoMil.pasos.empty());
    const QStringList crecen = CrecenMasDeUnDecimo(mil.pasos, cincoMil.pasos);
    EXPECT_TRUE(crecen.isEmpty()) << l.nombre << ":\n" << crecen.join(u'\n').toStdString();
  }
}

// The customers' list by Id on files of a thousand and of five thousand customers, the last one
// "zafiro": Buscar in the code, name and RFC for "z" (the last row) and "a" (none begins with it;
// every RFC holds one), over the whole list and over the rows an "a" in the RFC keeps. Its
// statements do the same work on both, but for the count of the customers before the row found,
// read by Id alone; the walk numbered every customer.
TEST_F(BuscarPorNombre, LaListaPorIdNoRecorreLosClientesConMilYConCincoMil) {
  auto medir = [&](int clientes) {
    SqlDirecto(AbrirBaseDePrueba(QStringLiteral("clientes%1.db").arg(clientes)),
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, 'C' || i, 'CLIENTE ' || i, "
                              "'XAX' || printf('%06d', i) || 'AB1' FROM n;"
                              "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (%2, 'Z1', 'zafiro', "
                              "'ZAF800101AB1');")
                   .arg(clientes)
                   .arg(clientes + 1));
    std::map<QString, qint64> pasos;
    QStringList vistos;
    const Consulta q = Clientes::ConsultaDeBusqueda();
    for (int columna = 1; columna <= 3; ++columna)
      for (const auto& [filtro, clave] : {std::pair{"", "z"}, std::pair{"", "a"}, std::pair{"a", "z"}}) {
        const Consulta f = *filtro ? FiltrarConsulta(q, 4, 3, QString::fromUtf8(filtro)) : q;
        SentenciasSqlite t;
        vistos << QString::number(PrimeraFilaQueEmpieza(f, 4, columna, QString::fromUtf8(clave)));
        for (const auto& [sql, n] : t.Pasos())
          if (!SinTrabajoDeLaClave(sql)) pasos[sql] += n;
      }
    GestorBD.reset();
    return std::pair{pasos, vistos};
  };
  const auto [mil, vistosMil] = medir(1000);
  const auto [cincoMil, vistosCincoMil] = medir(5000);
  EXPECT_EQ(vistosMil.join(u' '), QStringLiteral("1000 -1 1000 1000 -1 1000 1000 -1 1000"));
  EXPECT_EQ(vistosCincoMil.join(u' '), QStringLiteral("5000 -1 5000 5000 -1 5000 5000 -1 5000"));
  ASSERT_FALSE(cincoMil.empty());
  const QStringList crecen = CrecenMasDeUnDecimo(mil, cincoMil);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

} // namespace
