// The sales search over years of sales: a key typed in its find box and the move to the last row
// read what they show, whatever the number of sales (the program's own statements, their work
// counted in SQLite's steps on files of a thousand and of five thousand sales), and the rows it
// finds and their order are those of the rule: the shown text contains the key, letter case
// ignored, accents not, in the order of the sales.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "bench/DatosDeEmisor.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "sales/ConsultasVenta.h"
#include "support/FilasUnidas.h"
#include "support/PiezasDeTotales.h"
#include "support/PasosQueCrecen.h"
#include "support/SentenciasSqlite.h"
#include "support/VentasDeTextosRaros.h"

#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMap>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

const QStringList kTitulos{QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"),
                           QStringLiteral("Comp."), QStringLiteral("Folio"), QStringLiteral("Total")};

class BusquedaDeVentasTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
  }
  // The search window as the sale window opens it, `accion` run on it.
  static void Abrir(const std::function<void(QDialog&)>& accion, int decimales = 2) {
    AlMostrarModal(accion);
    MostrarBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasVenta::BusquedaDeVentas(decimales), kTitulos,
                    {1000, 3000, 1300, 1200, 500, 700, 700, 1000});
  }
  // Types `texto` in the find box in field `campo` (0: the first caption), a key at a time.
  static void Escribir(QDialog& d, int campo, const QString& texto) {
    auto* combo = Control<QComboBox>(d, QStringLiteral("cmbCampo"));
    combo->setCurrentIndex(campo);
    emit combo->activated(campo);
    auto* caja = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
    caja->setFocus();
    caja->clear();
    emit caja->textEdited(QString());
    Teclear(caja, texto);
  }
  // A test file of `ventas` generated sales, the odd customer's three, and `mas`.
  QString BaseGenerada(const QString& nombre, int ventas, const QString& mas = {});
  // What the window shows: the Ids of its rows in order and its count.
  static QString Estado(QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    QStringList ids;
    for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
    return ids.join(u',') + QStringLiteral(" |") + Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text();
  }
};

// The SELECTs of the program's connections with their steps (the opening's look at the schema and
// SQLite's own reading of its statistics apart).
std::map<QString, qint64> Selects(const SentenciasSqlite& t) {
  std::map<QString, qint64> r;
  for (const auto& [sql, n] : t.Pasos())
    if (sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) ||
        sql.trimmed().startsWith(QStringLiteral("WITH"), Qt::CaseInsensitive))
      if (!sql.contains(QStringLiteral("sqlite_"))) r[sql] = n;
  return r;
}

// A customer of a name and RFC no generated customer has, with three sales among the last ones.
QString ClienteRaro(int ventas) {
  return QStringLiteral(
             "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (900001, 'Z1', 'Ñandú Pérez y Cía', 'ÑAPC800101AB1');"
             "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) "
             "VALUES (%1, 900001, '2026-01-02 10:00:00', 'FACTURA', 'A', %1, 1160000, 'ACTIVO', 'MN', 10000), "
             "(%2, 900001, '2026-01-03 10:00:00', 'FACTURA', 'A', %2, 1160000, 'ACTIVO', 'MN', 10000), "
             "(%3, 900001, '2026-01-04 10:00:00', 'NOTA DE VENTA', 'N', %3, 580000, 'ACTIVO', 'MN', 10000);")
      .arg(ventas + 1)
      .arg(ventas + 2)
      .arg(ventas + 3);
}

// What an action cost on one file: each statement's steps, and what the window showed.
struct Medida {
  std::map<QString, qint64> pasos;
  QStringList vistos;
};

QString BusquedaDeVentasTest::BaseGenerada(const QString& nombre, int ventas, const QString& mas) {
  const QString ruta = AbrirBaseDePrueba(QStringLiteral("%1%2.db").arg(nombre).arg(ventas));
  SqlDirecto(ruta, DatosDeEmisor::Sql(ventas) + ClienteRaro(ventas) + mas);
  return ruta;
}

// Every key typed in the customer's and the RFC's find box, short keys and keys of letters in the
// folio and total boxes, and the move to the last row (Ctrl+End in the grid, with and without a
// filter), on a file of a thousand sales and on one of five thousand:
// each statement's steps at five thousand are those at a thousand, give or take a tenth, and what
// the rows it gives beyond those at a thousand cost at a thousand (a page at most), never the five
// times a walk over the sales takes.
TEST_F(BusquedaDeVentasTest, CadaTeclaYLaUltimaFilaLeenLoQueMuestranConMilYConCincoMilVentas) {
  struct Medida {
    std::map<QString, qint64> pasos, filas;
    QStringList vistos;
  };
  auto medir = [&](int ventas) {
    BaseGenerada(QStringLiteral("ventas"), ventas);
    Medida m;
    Abrir([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      auto* vista = g->findChild<QTableView*>();
      SentenciasSqlite t;
      Escribir(d, 1, QStringLiteral("ñandú"));
      m.vistos << Estado(d);
      Escribir(d, 2, QStringLiteral("ñapc"));
      m.vistos << Estado(d);
      // The last of the matches, and the last sale of all.
      vista->setFocus();
      QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
      m.vistos << QString::number(g->FilaActual()) + u' ' + g->Texto(g->FilaActual(), 1);
      Escribir(d, 2, QString());
      vista->setFocus();
      QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
      QApplication::processEvents();
      m.vistos << QString::number(g->FilaActual()) + u' ' + g->Texto(g->FilaActual(), 1) + u' ' +
                      g->Texto(g->FilaActual(), 3) + u' ' + g->Texto(g->FilaActual() - 300, 1);
      // Short keys and keys of letters in the folio and total boxes, and the last of their rows.
      for (const auto& [campo, texto] : std::vector<std::pair<int, QString>>{
               {4, QStringLiteral("7")}, {4, QStringLiteral("12")}, {5, QStringLiteral("1")}, {5, QStringLiteral(".5")},
               {5, QStringLiteral("-")}, {4, QStringLiteral("a")}, {5, QStringLiteral("a")}, {4, QStringLiteral("1a")}}) {
        Escribir(d, campo, texto);
        vista->setFocus();
        QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
      }
      m.pasos = Selects(t);
      m.filas = t.Filas();
      Pulsar(d, 1);
    });
    return m;
  };
  const Medida mil = medir(1000), cincoMil = medir(5000);
  EXPECT_EQ(mil.vistos, QStringList({"1001,1002,1003 | 3 Registros", "1001,1002,1003 | 3 Registros", "3 1003",
                                     "1003 1003 Ñandú Pérez y Cía 703"}));
  EXPECT_EQ(cincoMil.vistos, QStringList({"5001,5002,5003 | 3 Registros", "5001,5002,5003 | 3 Registros", "3 5003",
                                          "5003 5003 Ñandú Pérez y Cía 4703"}));
  ASSERT_FALSE(cincoMil.pasos.empty());
  QStringList crecen;
  for (const auto& [sql, pasos] : cincoMil.pasos) {
    const auto antes = mil.pasos.find(sql);
    const qint64 base = antes == mil.pasos.end() ? 0 : antes->second;
    // A short key finds more sales among more: each row more given (a page at most) may cost what
    // a row cost with a thousand.
    const qint64 filasMil = mil.filas.count(sql) ? mil.filas.at(sql) : 0;
    const qint64 filasCincoMil = cincoMil.filas.count(sql) ? cincoMil.filas.at(sql) : 0;
    const qint64 porFilas = filasMil > 0 ? base * qMax<qint64>(0, filasCincoMil - filasMil) / filasMil : 0;
    if (pasos > base + porFilas + qMax<qint64>(300, base / 10))
      crecen << QStringLiteral("%1 pasos con mil, %2 con cinco mil: %3").arg(base).arg(pasos).arg(sql);
  }
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

// Keys typed in the total box while totals show with three and with six decimals, each of their
// characters, and the last of their rows, on a file of a thousand sales and on one of five thousand:
// the rows are the rule's, and each statement's steps at five thousand are those at a thousand, give
// or take a tenth, never the five times a walk over the sales takes. The keys begin with a minus
// sign: no generated total is negative, so only the three sales added here show them.
TEST_F(BusquedaDeVentasTest, ElTotalConOtrosDecimalesLeeSuIndiceConMilYConCincoMilVentas) {
  auto medir = [&](int ventas) {
    BaseGenerada(QStringLiteral("decimales"), ventas,
                 QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                "Moneda, Cotizacion) VALUES (%1, 900001, '2026-01-05 10:00:00', 'FACTURA', 'A', %1, "
                                "-75000, 'ACTIVO', 'MN', 10000), (%2, 900001, '2026-01-06 10:00:00', 'FACTURA', 'A', "
                                "%2, -75000, 'ACTIVO', 'MN', 10000), (%3, 900001, '2026-01-07 10:00:00', 'FACTURA', "
                                "'A', %3, -1230000, 'ACTIVO', 'MN', 10000);")
                     .arg(ventas + 4)
                     .arg(ventas + 5)
                     .arg(ventas + 6));
    Medida m;
    for (const int decimales : {3, 6}) {
      Consulta regla = ConsultasVenta::BusquedaDeVentas(decimales);
      regla.filtro = nullptr;
      Abrir(
          [&](QDialog& d) {
            auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
            auto* vista = g->findChild<QTableView*>();
            for (const QString& texto :
                 {QStringLiteral("-7.50"), QStringLiteral("-7.5000"), QStringLiteral("-123.0"), QStringLiteral("-99")}) {
              // Each key is measured, those of one and two characters too (the first, a minus sign:
              // the sales below zero).
              auto* caja = Control<QLineEdit>(d, QStringLiteral("txtBuscar"));
              const auto medirTecla = [&](const QString& tecla) {
                SentenciasSqlite t;
                Teclear(caja, tecla);
                for (const auto& [sql, pasos] : Selects(t)) m.pasos[sql] += pasos;
              };
              Escribir(d, 5, QString());
              for (const QChar c : texto) medirTecla(QString(c));
              SentenciasSqlite t;
              vista->setFocus();
              QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
              for (const auto& [sql, pasos] : Selects(t)) m.pasos[sql] += pasos;
              const QString visto = Estado(d);
              m.vistos << QStringLiteral("%1 %2: %3").arg(decimales).arg(texto, visto);
              const Consulta f = FiltrarConsulta(regla, 7, 6, texto);
              const Recordset r = TramoDeConsulta(f, 0, 100);
              QStringList ids;
              for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
              EXPECT_EQ(visto, ids.join(u',') + QStringLiteral(" | %1 Registros").arg(ContarFilas(f))) << texto.toStdString();
            }
            Pulsar(d, 1);
          },
          decimales);
    }
    return m;
  };
  const Medida mil = medir(1000), cincoMil = medir(5000);
  // Shown with three decimals -7.500, -7.500 and -123.000; with six -7.500000, -7.500000 and -123.000000.
  EXPECT_EQ(mil.vistos, QStringList({"3 -7.50: 1004,1005 | 2 Registros", "3 -7.5000:  | 0 Registros",
                                     "3 -123.0: 1006 | 1 Registros", "3 -99:  | 0 Registros",
                                     "6 -7.50: 1004,1005 | 2 Registros", "6 -7.5000: 1004,1005 | 2 Registros",
                                     "6 -123.0: 1006 | 1 Registros", "6 -99:  | 0 Registros"}));
  EXPECT_EQ(cincoMil.vistos.size(), 8);
  EXPECT_EQ(cincoMil.vistos.value(5), QStringLiteral("6 -7.5000: 5004,5005 | 2 Registros"));
  ASSERT_FALSE(cincoMil.pasos.empty());
  const QStringList crecen = CrecenMasDeUnDecimo(mil.pasos, cincoMil.pasos);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

// The rows found by the customer's road are those the rule gives, in the sales' order, whichever
// road reads them: accents count, letter case does not, a sale of a customer that no longer exists
// is never listed; numbers are looked for as they show.
TEST_F(BusquedaDeVentasTest, LasVentasHalladasYSuOrdenSonLasDeLaRegla) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'José Pérez', 'AAA010101AAA'),
  (2, 'C2', 'JOSÉ PÉREZ', 'BBB020202BBB'), (3, 'C3', 'jose perez', 'aaa030303ccc'), (4, 'C4', 'Ñandú', 'ÑÑÑ040404DDD');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (10, 2, '2026-11-05 10:00:00', 'FACTURA', 'A', 7, 1160000, 'ACTIVO', 'MN', 10000),
  (11, 1, '2026-11-06 10:00:00', 'FACTURA', 'A', 8, 1234500, 'CANCELADO', 'MN', 10000),
  (12, 3, '2026-11-07 10:00:00', 'NOTA DE VENTA', 'N', 17, 99999, 'ACTIVO', 'MN', 10000),
  (13, 1, '2026-12-08 10:00:00', 'FACTURA', 'A', 70, 1160000, 'ACTIVO', 'USD', 175000),
  (14, 4, '2026-12-09 10:00:00', 'FACTURA', 'A', 71, 50000, 'ACTIVO', 'MN', 10000),
  (15, 99, '2026-12-10 10:00:00', 'FACTURA', 'A', 72, 1160000, 'ACTIVO', 'MN', 10000);
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 12, 'A', 9, 'PREPARADO');
)"));
  struct Caso {
    int campo;  // 0 Fecha, 1 Cliente, 2 RFC, 3 Comp., 4 Folio, 5 Total
    const char* texto;
    const char* esperado;
  };
  // Worked by hand from the rows above (Total with two decimals: 116.00, 123.45, 10.00, 116.00, 5.00).
  const Caso casos[] = {
      {1, "pérez", "10,11,13 | 3 Registros"},       // é and É alike; "perez" is another text
      {1, "PEREZ", "12 | 1 Registros"},
      {1, "jose", "12 | 1 Registros"},
      {1, "ñ", "14 | 1 Registros"},
      {1, "Ñ", "14 | 1 Registros"},
      {1, "n", "14 | 1 Registros"},                  // only Ñandú holds an n
      {1, "x", " | 0 Registros"},
      {2, "aaa", "11,12,13 | 3 Registros"},
      {2, "0202", "10 | 1 Registros"},
      {2, "ñÑñ", "14 | 1 Registros"},
      {0, "12/2026", "13,14 | 2 Registros"},
      {3, "pendiente", "12 | 1 Registros"},         // the stamping under way shows, not the note
      {4, "7", "10,12,13,14 | 4 Registros"},
      {5, "6.0", "10,13 | 2 Registros"},
      {5, "5", "11,14 | 2 Registros"},
      {5, ".00", "10,12,13,14 | 4 Registros"},
  };
  Abrir([&](QDialog& d) {
    EXPECT_EQ(Estado(d), QStringLiteral("10,11,12,13,14 | 5 Registros"));
    for (const Caso& c : casos) {
      Escribir(d, c.campo, QString::fromUtf8(c.texto));
      EXPECT_EQ(Estado(d), QString::fromLatin1(c.esperado)) << c.texto << " in field " << c.campo;
    }
    Pulsar(d, 1);
  });
}

// The date, kind, folio and total boxes find, through their own indexes, the rows the rule finds by
// looking at every listed sale: odd dates, folios and totals, sales whose customer is missing or
// was removed, sales changed and removed after they were written, with the total shown with two to
// six decimals (each in its index).
TEST_F(BusquedaDeVentasTest, LaFechaElTipoElFolioYElTotalHallanLasVentasDeLaRegla) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, VentasDeTextosRaros());
  for (const int decimales : {2, 3, 4, 5, 6}) {
    QStringList filas;
    EXPECT_EQ(DiferenciasConLaRegla(decimales, &filas), QStringList()) << decimales << '\n' << filas.join(u'\n').toStdString();
  }
  // Worked by hand from the rows (listed: 501-504 and 506-510; shown dates 15/03/2023, 16/03/2023,
  // 05/11/2024, 13/05/2023, none, 16/03/2024, 15/03/2023, none, 31/12/2031).
  const auto leer = [](int decimales, int columna, const char* texto) {
    const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(decimales), 7, columna, QString::fromUtf8(texto));
    const Recordset r = TramoDeConsulta(f, 0, 100);
    QStringList ids;
    for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
    // The printed listing reads the statement whole, with its own values: the same rows.
    Recordset todo;
    {
      Conexion cx(*GestorBD);
      todo = GestorBD->RetornarDatos(f.sentencia, f.parametros);
    }
    if (!todo.Abierto()) return QStringLiteral("el listado no se leyó");
    QStringList listadas;
    for (int i = 0; i < todo.Filas(); ++i) listadas << todo.Campo(i, 0).Texto();
    EXPECT_EQ(listadas, ids) << texto << " in column " << columna;
    return ids.join(u',') + QStringLiteral(" (%1)").arg(ContarFilas(f));
  };
  EXPECT_EQ(leer(2, 1, "15/03"), QStringLiteral("501,508 (2)"));
  EXPECT_EQ(leer(2, 1, "16"), QStringLiteral("502,507 (2)"));
  // No day shows it: no row, in the grid and in the listing.
  EXPECT_EQ(leer(2, 1, "a"), QStringLiteral(" (0)"));
  EXPECT_EQ(leer(2, 1, "99/"), QStringLiteral(" (0)"));
  EXPECT_EQ(leer(2, 5, "1234"), QStringLiteral("501,504 (2)"));
  EXPECT_EQ(leer(2, 5, "12-"), QStringLiteral("508 (1)"));
  EXPECT_EQ(leer(2, 6, "10.0"), QStringLiteral("508 (1)"));
  EXPECT_EQ(leer(2, 6, ".00"), QStringLiteral("502,503,506,507,508,509,510 (7)"));
  EXPECT_EQ(leer(3, 6, "1.0"), QStringLiteral("502,504 (2)"));
  // Shown with three decimals 123.450, 4321.000, -25.000, 1.005, 0.000, 555.000, 10.000 (9.9999
  // rounds up), 120.000, 2023.000; with four 123.4500, 4321.0000, -25.0000, 1.0050, 0.0000,
  // 555.0000, 9.9999, 120.0000, 2023.0000; with five and six the same and one or two zeros more.
  EXPECT_EQ(leer(3, 6, "10.0"), QStringLiteral("508 (1)"));
  EXPECT_EQ(leer(4, 6, "10.0"), QStringLiteral(" (0)"));
  EXPECT_EQ(leer(4, 6, "9.9999"), QStringLiteral("508 (1)"));
  EXPECT_EQ(leer(4, 6, "500"), QStringLiteral("501 (1)"));
  EXPECT_EQ(leer(5, 6, "500"), QStringLiteral("501,504 (2)"));
  EXPECT_EQ(leer(6, 6, "500"), QStringLiteral("501,504 (2)"));
  EXPECT_EQ(leer(5, 6, "0000"), QStringLiteral("502,503,506,507,509,510 (6)"));
  EXPECT_EQ(leer(6, 6, "0000"), QStringLiteral("501,502,503,506,507,509,510 (7)"));
  EXPECT_EQ(leer(6, 6, "00000"), QStringLiteral("502,503,506,507,509,510 (6)"));
  EXPECT_EQ(leer(3, 6, "-25.000"), QStringLiteral("503 (1)"));
  // 501 and 509 (no day) are being stamped; 510 is a credit note, accent and all.
  EXPECT_EQ(leer(2, 4, "pendiente"), QStringLiteral("501,509 (2)"));
  EXPECT_EQ(leer(2, 4, "crédito"), QStringLiteral("510 (1)"));
  EXPECT_EQ(leer(2, 4, "credito"), QStringLiteral(" (0)"));
  EXPECT_EQ(leer(2, 4, "nota de v"), QStringLiteral("503,504 (2)"));
}

// Whole-number folios and totals (the program's own), among them a negative folio and total, a
// missing folio and total, a total that rounds up and one of less than a cent, and a sale of a
// customer that does not exist (4, never listed); the last sale alone holds a 9 in its folio.
const char* kVentasCortas = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'Uno', 'AAA010101AAA'), (2, 'C2', 'Dos', 'BBB020202BBB');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (1, 1, '2026-01-01 10:00:00', 'FACTURA', 'A', 1, 1000000, 'ACTIVO', 'MN', 10000),
  (2, 1, '2026-01-02 10:00:00', 'FACTURA', 'A', 12, 123400, 'ACTIVO', 'MN', 10000),
  (3, 2, '2026-01-03 10:00:00', 'NOTA DE VENTA', 'N', -7, -50000, 'ACTIVO', 'MN', 10000),
  (4, 99, '2026-01-04 10:00:00', 'FACTURA', 'A', 7, 70000, 'ACTIVO', 'MN', 10000),
  (5, 2, '2026-01-05 10:00:00', 'FACTURA', 'A', 70, NULL, 'ACTIVO', 'MN', 10000),
  (6, 1, '2026-01-06 10:00:00', 'FACTURA', 'A', NULL, 5, 'ACTIVO', 'MN', 10000),
  (7, 2, '2026-01-07 10:00:00', 'FACTURA', 'A', 123, 99999, 'ACTIVO', 'MN', 10000),
  (8, 1, '2026-01-08 10:00:00', 'FACTURA', 'A', 9, 8900, 'ACTIVO', 'MN', 10000);
)";

// Keys of one or two characters, and keys of characters no whole-number folio or total shows, typed
// in the window's folio and total boxes: its rows, their order, its count and its last row are
// those worked by hand from the rule (the shown text holds the key), and those of the rule's own
// walk over every listed sale.
TEST_F(BusquedaDeVentasTest, LasClavesCortasYLasDeOtrosCaracteresDanLasFilasDeLaRegla) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QString::fromLatin1(kVentasCortas));
  struct Caso {
    int decimales;
    int campo;  // 4 Folio, 5 Total
    const char* texto;
    const char* esperado;
  };
  // Shown (listed sales 1, 2, 3, 5, 6, 7, 8): folios 1, 12, -7, 70, (none), 123, 9; totals with two
  // decimals 100.00, 12.34, -5.00, 0.00, 0.00, 10.00, 0.89; with none 100, 12, -5, 0, 0, 10, 1; with
  // one 100.0, 12.3, -5.0, 0.0, 0.0, 10.0, 0.9; with three 100.000, 12.340, -5.000, 0.000, 0.001 or
  // 0.000, 10.000, 0.890.
  const Caso casos[] = {
      {2, 4, "1", "1,2,7 | 3 Registros"},
      {2, 4, "7", "3,5 | 2 Registros"},  // not 4, whose customer does not exist
      {2, 4, "12", "2,7 | 2 Registros"},
      {2, 4, "-", "3 | 1 Registros"},
      {2, 4, "-7", "3 | 1 Registros"},
      {2, 4, "0", "5 | 1 Registros"},
      {2, 4, "9", "8 | 1 Registros"},  // the last sale only
      {2, 4, "99", " | 0 Registros"},
      {2, 4, ".", " | 0 Registros"},
      {2, 4, "a", " | 0 Registros"},
      {2, 4, "A1", " | 0 Registros"},
      {2, 4, "1a2", " | 0 Registros"},
      {2, 5, "1", "1,2,7 | 3 Registros"},
      {2, 5, "0", "1,3,5,6,7,8 | 6 Registros"},
      {2, 5, ".", "1,2,3,5,6,7,8 | 7 Registros"},
      {2, 5, "-", "3 | 1 Registros"},
      {2, 5, "89", "8 | 1 Registros"},
      {2, 5, "00", "1,3,5,6,7 | 5 Registros"},
      {2, 5, ".0", "1,3,5,6,7 | 5 Registros"},
      {2, 5, "34", "2 | 1 Registros"},
      {2, 5, "e", " | 0 Registros"},
      {2, 5, "x.5", " | 0 Registros"},
      {0, 5, "1", "1,2,7,8 | 4 Registros"},
      {0, 5, ".", " | 0 Registros"},
      {0, 5, "a", " | 0 Registros"},
      {1, 5, "0.", "1,5,6,7,8 | 5 Registros"},
      {1, 5, ".9", "8 | 1 Registros"},
      {3, 5, "34", "2 | 1 Registros"},
      {3, 5, "00", "1,3,5,6,7 | 5 Registros"},
      {3, 5, "890", "8 | 1 Registros"},
      {3, 5, ".", "1,2,3,5,6,7,8 | 7 Registros"},
      {3, 5, "-", "3 | 1 Registros"},
      {3, 5, "B", " | 0 Registros"},
      // With four 100.0000, 12.3400, -5.0000, 0.0000, 0.0005, 9.9999, 0.8900; with five and six each
      // of those and one or two more zeros.
      {4, 5, "9", "7,8 | 2 Registros"},
      {4, 5, "00", "1,2,3,5,6,8 | 6 Registros"},
      {4, 5, "90", "8 | 1 Registros"},
      {4, 5, "99", "7 | 1 Registros"},
      {4, 5, "-", "3 | 1 Registros"},
      {5, 5, "90", "7,8 | 2 Registros"},
      {5, 5, "00", "1,2,3,5,6,8 | 6 Registros"},
      {5, 5, "e", " | 0 Registros"},
      {6, 5, "00", "1,2,3,5,6,7,8 | 7 Registros"},
      {6, 5, "5", "3,6 | 2 Registros"},
      {6, 5, "0.", "1,5,6,8 | 4 Registros"},
  };
  for (const int decimales : {0, 1, 2, 3, 4, 5, 6}) {
    // The rule's own walk: every listed sale looked at in the shown text of the box.
    Consulta regla = ConsultasVenta::BusquedaDeVentas(decimales);
    regla.filtro = nullptr;
    Abrir(
        [&](QDialog& d) {
          auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
          auto* vista = g->findChild<QTableView*>();
          for (const Caso& c : casos) {
            if (c.decimales != decimales) continue;
            const QString texto = QString::fromUtf8(c.texto);
            Escribir(d, c.campo, texto);
            const QString visto = Estado(d);
            EXPECT_EQ(visto, QString::fromLatin1(c.esperado)) << c.texto << " in field " << c.campo << ", " << decimales;
            const Consulta f = FiltrarConsulta(regla, 7, c.campo + 1, texto);
            const Recordset r = TramoDeConsulta(f, 0, 100);
            QStringList ids;
            for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
            EXPECT_EQ(visto, ids.join(u',') + QStringLiteral(" | %1 Registros").arg(ContarFilas(f)))
                << c.texto << " in field " << c.campo << ", " << decimales;
            // The last row, reached from the end.
            if (!ids.isEmpty()) {
              vista->setFocus();
              QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
              EXPECT_EQ(g->Texto(g->FilaActual(), 1), ids.last()) << c.texto;
            }
          }
          Pulsar(d, 1);
        },
        decimales);
  }
}

// Each sale's pieces of one and two characters of its shown folio and total (two decimals, and three
// to six) and their counts, as the rule gives them from the sales and customers as they stand, after every kind
// of write, from the program's connection and from another program's: the window's counts and rows
// for short keys follow them.
TEST_F(BusquedaDeVentasTest, LasPiezasCortasSiguenCadaEscritura) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QString::fromLatin1(kVentasCortas));
  const auto leer = [](const QString& sql) {
    Conexion con(*GestorBD);
    return FilasUnidas(GestorBD->RetornarDatos(sql));
  };
  // The rule, worked out here from the rows: box|piece|sale for every listed sale whose folio or
  // total is a whole number or missing (a missing folio shows nothing, a missing total 0.00).
  const auto piezasDeLaRegla = [&] {
    QStringList r;
    Conexion con(*GestorBD);
    const Recordset v = GestorBD->RetornarDatos(QStringLiteral(
        "SELECT Ventas.Id, typeof(Folio), Folio, typeof(Total), printf('%.2f', Total / 10000.0) FROM Ventas INNER JOIN "
        "Clientes ON Ventas.Id_Cliente = Clientes.Id"));
    for (int i = 0; i < v.Filas(); ++i) {
      const qint64 id = v.Campo(i, 0).Entero();
      QStringList textos{QString(), QString()};
      bool hay[2] = {false, false};
      if (v.Campo(i, 1).Texto() == QLatin1String("integer")) hay[0] = true, textos[0] = QString::number(v.Campo(i, 2).Entero());
      if (v.Campo(i, 3).Texto() == QLatin1String("integer") || v.Campo(i, 3).Texto() == QLatin1String("null"))
        hay[1] = true, textos[1] = v.Campo(i, 4).Texto();  // as the search shows it
      for (int caja = 0; caja < 2; ++caja) {
        if (!hay[caja]) continue;
        QSet<QString> piezas;
        for (int k = 0; k < textos[caja].size(); ++k) {
          piezas.insert(textos[caja].mid(k, 1));
          if (k + 1 < textos[caja].size()) piezas.insert(textos[caja].mid(k, 2));
        }
        for (const QString& p : piezas) r << QStringLiteral("%1|%2|%3").arg(caja).arg(p).arg(id);
      }
    }
    r.sort();
    return r;
  };
  // The same for the total with three to six decimals (support/PiezasDeTotales.h).
  const auto decimalesDeLaRegla = [&] { return PiezasDeLaRegla(leer(QString::fromLatin1(kTextosDeTotales))); };
  const auto comprobar = [&](const char* paso) {
    const PiezasDeTotales decimales = decimalesDeLaRegla();
    QStringList guardadasConDecimales = leer(QStringLiteral("SELECT Grama, Id, Mascara FROM VentasCortasDecimales"));
    guardadasConDecimales.sort();
    EXPECT_EQ(guardadasConDecimales, decimales.piezas) << paso;
    QStringList contadasConDecimales =
        leer(QStringLiteral("SELECT Decimales, Grama, Ventas FROM ConteosDeCortasDecimales WHERE Ventas <> 0"));
    contadasConDecimales.sort();
    EXPECT_EQ(contadasConDecimales, decimales.conteos) << paso;
    for (const int d : {3, 4, 6})
      for (const QString& texto : {QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("7")}) {
        const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(d), 7, 6, texto);
        EXPECT_EQ(ContarFilas(f), TramoDeConsulta(f, 0, 1000).Filas()) << paso << " " << d << " " << texto.toStdString();
      }
    const QStringList regla = piezasDeLaRegla();
    QStringList guardadas = leer(QStringLiteral("SELECT Caja, Grama, Id FROM VentasCortas"));
    guardadas.sort();
    EXPECT_EQ(guardadas, regla) << paso;
    QMap<QString, int> cuentas;
    for (const QString& f : regla) ++cuentas[f.section(u'|', 0, 1)];
    QStringList esperadas;
    for (auto it = cuentas.cbegin(); it != cuentas.cend(); ++it) esperadas << it.key() + u'|' + QString::number(it.value());
    QStringList contadas = leer(QStringLiteral("SELECT Caja, Grama, Ventas FROM ConteosDeCortas WHERE Ventas <> 0"));
    contadas.sort();
    esperadas.sort();
    EXPECT_EQ(contadas, esperadas) << paso;
    // The window's count and rows for a few short keys.
    for (const auto& [columna, texto] : std::vector<std::pair<int, QString>>{{5, QStringLiteral("1")}, {5, QStringLiteral("7")},
                                                                            {6, QStringLiteral("0")}, {6, QStringLiteral(".")},
                                                                            {6, QStringLiteral("-")}, {5, QStringLiteral("12")}}) {
      const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, columna, texto);
      EXPECT_EQ(ContarFilas(f), TramoDeConsulta(f, 0, 1000).Filas()) << paso << " " << texto.toStdString();
    }
  };
  comprobar("al principio");
  ASSERT_FALSE(piezasDeLaRegla().isEmpty());
  ASSERT_FALSE(decimalesDeLaRegla().piezas.isEmpty());
  struct Escritura {
    bool otroPrograma;
    const char* sql;
  };
  const Escritura escrituras[] = {
      {false, "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) VALUES (20, 2, 456, 4560000, 'ACTIVO')"},
      {true, "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) VALUES (21, 1, -1, -10, 'ACTIVO')"},
      {false, "UPDATE Ventas SET Folio = 4444 WHERE Id = 1"},
      {true, "UPDATE Ventas SET Total = 7770000 WHERE Id = 2"},
      {false, "UPDATE Ventas SET Folio = NULL, Total = NULL WHERE Id = 3"},
      {true, "UPDATE Ventas SET Id_Cliente = 2 WHERE Id = 4"},   // its customer now exists
      {false, "UPDATE Ventas SET Id_Cliente = 77 WHERE Id = 5"}, // and this one's no longer does
      {true, "UPDATE Ventas SET Id = 30 WHERE Id = 7"},
      {false, "UPDATE Ventas SET Saldo = 5, Status = 'CANCELADO' WHERE Id = 8"},  // nothing shown changes
      {true, "DELETE FROM Ventas WHERE Id = 20"},
      {false, "DELETE FROM Clientes WHERE Id = 1"},
      {true, "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (77, 'C77', 'Siete', 'SSS070707SSS')"},
      {false, "UPDATE Clientes SET Id = 1 WHERE Id = 2"},
      {true, "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (2, 'C2', 'Dos', 'BBB020202BBB')"},
      {false, "UPDATE Ventas SET Folio = 5 || Folio WHERE Id_Cliente = 1"},
      {true, "DELETE FROM Ventas WHERE Id_Cliente = 77"},
      // Totals of four decimals (another text with three), as one shown with four is stored.
      {false, "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) VALUES (22, 1, 22, 12345, 'ACTIVO')"},
      {true, "UPDATE Ventas SET Total = 99995 WHERE Id = 22"},
      {false, "UPDATE Ventas SET Total = 1.5 WHERE Id = 22"},  // stored as other than a whole number
      {true, "UPDATE Ventas SET Total = 15000 WHERE Id = 22"},
  };
  for (const Escritura& e : escrituras) {
    if (e.otroPrograma) {
      SqlDirecto(ruta, QString::fromLatin1(e.sql));
    } else {
      Conexion con(*GestorBD);
      ASSERT_TRUE(GestorBD->EjecutarSQL(QString::fromLatin1(e.sql))) << e.sql;
    }
    comprobar(e.sql);
  }
}

// More sales than the customer index reads for one key: the rows are found walking the sales in
// order, and the count and the last row are still those of the rule.
TEST_F(BusquedaDeVentasTest, UnClienteDeMuchasVentasSeListaEnteroYEnOrden) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'Grande', 'GGG010101AAA'), (2, 'C2', 'Chico', 'CCC010101AAA');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion)
  SELECT i, CASE WHEN i % 2 = 0 THEN 1 ELSE 2 END, '2026-01-01 10:00:00', 'FACTURA', 'A', i, 10000, 'ACTIVO', 'MN', 10000 FROM n;
)"));
  Abrir([&](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    Escribir(d, 1, QStringLiteral("grand"));
    EXPECT_EQ(Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text(), QStringLiteral(" 22500 Registros"));
    ASSERT_EQ(g->Filas(), 22501);
    // The even sales, in order, at the beginning, across a page, near and at the end.
    for (int f : {1, 2, 256, 257, 11000, 22000, 22244, 22245, 22499, 22500})
      EXPECT_EQ(g->Texto(f, 1), QString::number(2 * f)) << f;
    Escribir(d, 1, QStringLiteral("chic"));
    EXPECT_EQ(Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text(), QStringLiteral(" 22500 Registros"));
    for (int f : {1, 257, 22500}) EXPECT_EQ(g->Texto(f, 1), QString::number(2 * f - 1)) << f;
    Pulsar(d, 1);
  });
}

// A list read backwards near its end gives every row in its own order, ties of its order included;
// an order whose last column is not an Id is never turned around (its ties could come back in
// another order).
TEST(ConsultaPaginada, ElOrdenSeInvierteSoloSiNingunaFilaEmpata) {
  struct Caso {
    const char* sentencia;
    const char* inversa;
  };
  const Caso casos[] = {
      {"SELECT Id, Nombre FROM Muchos ORDER BY Id", "SELECT Id, Nombre FROM Muchos ORDER BY Id DESC"},
      {"SELECT a.Id FROM a INNER JOIN b ON a.x = b.Id ORDER BY a.Id", "SELECT a.Id FROM a INNER JOIN b ON a.x = b.Id ORDER BY a.Id DESC"},
      {"SELECT Id, Grupo FROM T order by Grupo DESC, id", "SELECT Id, Grupo FROM T ORDER BY Grupo ASC, id DESC"},
      {"SELECT Id, Grupo FROM T ORDER BY Grupo, Id ASC;", "SELECT Id, Grupo FROM T ORDER BY Grupo DESC, Id DESC"},
      {"SELECT Id, Codigo FROM T ORDER BY Codigo", ""},
      {"SELECT Id FROM (SELECT Id FROM T ORDER BY Id)", ""},
      {"SELECT Id FROM T ORDER BY Id LIMIT 5", ""},
      {"SELECT Id FROM T ORDER BY Id COLLATE NOCASE", ""},
      {"SELECT Id FROM T ORDER BY 1", ""},
      {"SELECT Id, Texto FROM T ORDER BY Texto, Ident", ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(InvertirOrden(QString::fromLatin1(c.sentencia)).toStdString(), c.inversa) << c.sentencia;
}

TEST_F(BusquedaDeVentasTest, LaListaLeidaDesdeElFinalDaCadaFilaEnSuOrden) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Grupo INTEGER, Nombre TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                                  "INSERT INTO T SELECT i, i % 7, 'N' || i FROM n;"));
  // By the rule: group from 6 down to 0, each group's Ids rising.
  QStringList esperado;
  for (int grupo = 6; grupo >= 0; --grupo)
    for (int i = 1; i <= 1500; ++i)
      if (i % 7 == grupo) esperado << QString::number(i);
  const Consulta c(QStringLiteral("SELECT Id, Nombre FROM T WHERE Id > ? ORDER BY Grupo DESC, Id"), {qint64(0)});
  const int total = ContarFilas(c);
  ASSERT_EQ(total, 1500);
  QStringList leidos;
  for (int desde = 0; desde < total; desde += 256) {
    const Recordset r = TramoDeConsulta(c, desde, 256, total);
    for (int f = 0; f < r.Filas(); ++f) leidos << r.Campo(f, 0).Texto();
  }
  EXPECT_EQ(leidos, esperado);
  // A run that ends at the last row but does not start at a page.
  const Recordset cola = TramoDeConsulta(c, 1497, 10, total);
  ASSERT_EQ(cola.Filas(), 3);
  EXPECT_EQ(cola.Campo(2, 0).Texto(), esperado.last());
  // Filtered, the same.
  const Consulta f = FiltrarConsulta(c, 2, 1, QStringLiteral("n1"));
  const int filtradas = ContarFilas(f);
  QStringList conN1;
  for (const QString& id : esperado)
    if (id.startsWith(u'1')) conN1 << id;
  ASSERT_EQ(filtradas, conN1.size());
  QStringList leidasFiltradas;
  for (int desde = 0; desde < filtradas; desde += 100) {
    const Recordset r = TramoDeConsulta(f, desde, 100, filtradas);
    for (int k = 0; k < r.Filas(); ++k) leidasFiltradas << r.Campo(k, 0).Texto();
  }
  EXPECT_EQ(leidasFiltradas, conN1);
}

} // namespace

// Buscar (the first row whose box begins with the key, among the rows that hold it) in the date,
// customer and RFC boxes gives the row the rule gives walking the rows found, by the list's own road
// as by the walk: accents count, letter
// case does not, a day whose first sale has no customer is passed over, a sale without a date never
// begins with anything, and a key that only some rows hold inside finds none. Each position is
// worked by hand; the walk over the rows found gives the same.
TEST_F(BusquedaDeVentasTest, BuscarDaLaPrimeraFilaQueEmpiezaConLaClave) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'José Pérez', 'AAA010101AAA'),
  (2, 'C2', 'JOSÉ PÉREZ', 'BBB020202BBB'), (3, 'C3', 'jose perez', 'aaa030303ccc'), (4, 'C4', 'Ñandú', 'ÑÑÑ040404DDD'),
  (5, 'C5', 'Ana Josefa', 'XAJ050505EEE');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (1, 4, '2023-07-30 10:00:00', 'FACTURA', 'A', 1, 10000, 'ACTIVO', 'MN', 10000),
  (2, 5, '2024-02-29 10:00:00', 'FACTURA', 'A', 2, 10000, 'ACTIVO', 'MN', 10000),
  (3, 1, '2023-03-03 10:00:00', 'FACTURA', 'A', 3, 10000, 'ACTIVO', 'MN', 10000),
  (10, 5, '2026-11-05 10:00:00', 'FACTURA', 'A', 10, 10000, 'ACTIVO', 'MN', 10000),
  (11, 2, '2026-11-06 10:00:00', 'FACTURA', 'A', 11, 10000, 'CANCELADO', 'MN', 10000),
  (12, 3, '2025-01-16 10:00:00', 'NOTA DE VENTA', 'N', 12, 10000, 'ACTIVO', 'MN', 10000),
  (13, 1, '2026-12-08 10:00:00', 'FACTURA', 'A', 13, 10000, 'ACTIVO', 'MN', 10000),
  (14, 4, '2026-12-09 10:00:00', 'FACTURA', 'A', 14, 10000, 'ACTIVO', 'MN', 10000),
  (15, 99, '2026-11-01 10:00:00', 'FACTURA', 'A', 15, 10000, 'ACTIVO', 'MN', 10000),
  (16, 5, '2026-01-01 10:00:00', 'FACTURA', 'A', 16, 10000, 'ACTIVO', 'MN', 10000),
  (17, 3, NULL, 'FACTURA', 'A', 17, 10000, 'ACTIVO', 'MN', 10000);
)"));
  struct Caso {
    int columna;  // 1 Fecha, 2 Cliente, 3 RFC
    const char* texto;
    int posicion;  // among the rows that hold the key, from 0; -1 none
  };
  // Listed (15's customer does not exist): 1 Ñandú 30/07/2023, 2 Ana Josefa 29/02/2024, 3 José Pérez
  // 03/03/2023, 10 Ana Josefa 05/11/2026, 11 JOSÉ PÉREZ 06/11/2026, 12 jose perez 16/01/2025, 13 José
  // Pérez 08/12/2026, 14 Ñandú 09/12/2026, 16 Ana Josefa 01/01/2026, 17 jose perez without a date.
  const Caso casos[] = {
      {2, "jos", 1},      // 2,3,10,11,12,13,16,17 hold it; Ana Josefa's 2 does not begin with it
      {2, "josé", 0},     // 3,11,13
      {2, "e", -1},       // every customer but Ñandú holds an e, none begins with one
      {2, "ñ", 0},        // 1,14
      {2, "x", -1},       // none holds it
      {2, "PÉREZ", -1},   // 3,11,13 hold it after the first name
      {3, "a", 1},        // 2,3,10,12,13,16,17; XAJ… does not begin with it
      {3, "x", 0},        // 2,10,16
      {3, "0", -1},       // every RFC holds a 0 inside
      {3, "ccc", -1},     // 12,17, at the end of the RFC
      {1, "1", 2},        // 10,11,12,13,14,16: 16/01/2025 is the third
      {1, "01", 1},       // 12,16: 01/11/2026 begins with it, but its only sale has no customer
      {1, "0", 2},        // every dated sale but 17: 03/03/2023 is the third
      {1, "3", 0},        // 1,3
      {1, "2026", -1},    // 10,11,13,14,16 hold the year at the end
      {1, "/", -1},
  };
  for (const Caso& c : casos) {
    const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, c.columna, QString::fromUtf8(c.texto));
    ASSERT_TRUE(f.primera) << c.texto << " in column " << c.columna;
    // The list's own road ...
    int posicion = -2;
    EXPECT_TRUE(f.primera(c.columna, QString::fromUtf8(c.texto), posicion)) << c.texto << " in column " << c.columna;
    EXPECT_EQ(posicion, c.posicion) << c.texto << " in column " << c.columna;
    // ... and for another key or column it has none.
    EXPECT_FALSE(f.primera(c.columna, QStringLiteral("zz"), posicion));
    EXPECT_FALSE(f.primera(c.columna == 1 ? 2 : 1, QString::fromUtf8(c.texto), posicion));
    EXPECT_EQ(PrimeraFilaQueEmpieza(f, 7, c.columna, QString::fromUtf8(c.texto)), c.posicion)
        << c.texto << " in column " << c.columna;
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, 7, c.columna, QString::fromUtf8(c.texto)), c.posicion)
        << "the walk, " << c.texto << " in column " << c.columna;
  }
  // Through the window: the row found becomes the current one; none, its one box.
  Abrir([&](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    Escribir(d, 1, QStringLiteral("jos"));
    Pulsar(d, 3);
    EXPECT_EQ(g->FilaActual(), 2);
    EXPECT_EQ(g->Texto(g->FilaActual(), 1), QStringLiteral("3"));
    Escribir(d, 0, QStringLiteral("01"));
    Pulsar(d, 3);
    EXPECT_EQ(g->Texto(g->FilaActual(), 1), QStringLiteral("16"));
    Escribir(d, 1, QStringLiteral("e"));
    Pulsar(d, 3);
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No existen registros que cumplan este criterio.")});
    Pulsar(d, 1);
  });
}

// Buscar in the customer and RFC boxes, for keys that many rows hold and whose first row that
// begins with them is the last one or none, on a file of a thousand sales and on one of five
// thousand: each statement's steps at five thousand are those at a thousand, give or take a tenth,
// never the walk over every row found.
TEST_F(BusquedaDeVentasTest, BuscarNoRecorreLasFilasConMilYConCincoMilVentas) {
  auto medir = [&](int ventas) {
    // A customer whose name and RFC begin with an a (no generated one does), with the last sale.
    BaseGenerada(QStringLiteral("buscar"), ventas,
                 QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (900002, 'Z2', 'alba sa', "
                                "'ABA800101AB1');"
                                "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                "Moneda, Cotizacion) VALUES (%1, 900002, '2026-01-05 10:00:00', 'FACTURA', 'A', %1, "
                                "1160000, 'ACTIVO', 'MN', 10000);")
                     .arg(ventas + 4));
    Medida m;
    const qsizetype cajas = dialogos->Textos().size();
    Abrir([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      for (const auto& [campo, texto] : std::vector<std::pair<int, QString>>{
               {1, QStringLiteral("a")}, {2, QStringLiteral("a")}, {1, QStringLiteral("s")}, {2, QStringLiteral("ñ")}}) {
        Escribir(d, campo, texto);
        // Buscar's own statements (the filter's count is another action's).
        SentenciasSqlite t;
        Pulsar(d, 3);
        for (const auto& [sql, pasos] : Selects(t)) m.pasos[sql] += pasos;
        m.vistos << QStringLiteral("%1 %2 %3").arg(texto, Control<QLabel>(d, QStringLiteral("lblCantRegistros"))->text(),
                                                     g->Texto(g->FilaActual(), 1));
      }
      Pulsar(d, 1);
    });
    m.vistos << dialogos->Textos().mid(cajas);
    return m;
  };
  const Medida mil = medir(1000), cincoMil = medir(5000);
  // "a": every generated customer's name and RFC holds an A, none begins with one: the last sale is
  // found. "s": every generated name holds one, none begins with one. "ñ": the RFC ÑAPC… alone holds
  // it, and its first sale is the first of the three rows.
  EXPECT_EQ(mil.vistos.mid(0, 2), QStringList({"a  1004 Registros 1004", "a  1004 Registros 1004"}));
  EXPECT_EQ(cincoMil.vistos.mid(0, 2), QStringList({"a  5004 Registros 5004", "a  5004 Registros 5004"}));
  EXPECT_EQ(mil.vistos.value(3), QStringLiteral("ñ  3 Registros 1001"));
  EXPECT_EQ(cincoMil.vistos.value(3), QStringLiteral("ñ  3 Registros 5001"));
  for (const Medida* m : {&mil, &cincoMil})
    EXPECT_EQ(m->vistos.mid(4), QStringList(1, QStringLiteral("No existen registros que cumplan este criterio.")));
  ASSERT_FALSE(cincoMil.pasos.empty());
  const QStringList crecen = CrecenMasDeUnDecimo(mil.pasos, cincoMil.pasos);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

// A date key that hundreds of days begin with (the days are looked at in runs): 1,500 sales, one a
// day from 01/01/2020, the later the day the lower the Id, so the first row by Id that begins with
// the key is that of the latest such day. Positions worked out from the rule outside the program.
TEST_F(BusquedaDeVentasTest, BuscarEnLaFechaConCientosDeDiasQueEmpiezanConLaClave) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'Uno', 'AAA010101AAA');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion)
  SELECT i, 1, date('2020-01-01', '+' || (1500 - i) || ' days') || ' 10:00:00', 'FACTURA', 'A', i, 10000, 'ACTIVO', 'MN',
    10000 FROM n;
)"));
  struct Caso {
    const char* texto;
    int filas, posicion;
  };
  // "1": 490 days begin with it, 1,066 hold it; the first to begin is 19/01/2024 (sale 21). "2": 487
  // days, 29/01/2024 (sale 11). "3": 31/01/2024 (sale 9). "05/0": 05/02/2024 (sale 4), the first found.
  const Caso casos[] = {{"1", 1066, 13}, {"2", 1500, 10}, {"3", 611, 1}, {"05/0", 38, 0}, {"32", 0, -1}};
  for (const Caso& c : casos) {
    const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, 1, QString::fromUtf8(c.texto));
    EXPECT_EQ(ContarFilas(f), c.filas) << c.texto;
    ASSERT_TRUE(f.primera) << c.texto;
    int posicion = -2;
    EXPECT_TRUE(f.primera(1, QString::fromUtf8(c.texto), posicion)) << c.texto;
    EXPECT_EQ(posicion, c.posicion) << c.texto;
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, 7, 1, QString::fromUtf8(c.texto)), c.posicion) << "the walk, " << c.texto;
  }
}

// Buscar in the kind and folio boxes, rows worked out by hand from the rule: the first row of the
// list (the sales that hold the key) whose text begins with it. A key no sale's text begins with is
// told from the indexes (the list's road says -1); any other is walked (the road says nothing), and
// both give the walk's row. The series (nothing, one with blanks), the kinds (nothing, one only on a
// sale without a date) and the folios (0, below zero, the ends of the 64-bit range) each hold the
// only sale that begins with some key, so that none is left out of the look in the indexes.
TEST_F(BusquedaDeVentasTest, BuscarEnElTipoYElFolioDaLaFilaDeLaRegla) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'Uno', 'AAA010101AAA'), (2, 'C2', 'Dos', 'BBB020202BBB');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (1, 1, '2026-01-01 10:00:00', 'FACTURA', 'A', 10, 10000, 'ACTIVO', 'MN', 10000),
  (2, 1, '2026-01-02 10:00:00', 'NOTA DE VENTA', 'N', 205, 10000, 'ACTIVO', 'MN', 10000),
  (3, 99, '2026-01-03 10:00:00', 'FACTURA', 'A', 5, 10000, 'ACTIVO', 'MN', 10000),
  (4, 2, '2026-01-04 10:00:00', 'FACTURA', NULL, 51, 10000, 'ACTIVO', 'MN', 10000),
  (5, 2, NULL, 'NOTA DE VENTA', ' B ', -15, 10000, 'ACTIVO', 'MN', 10000),
  (6, 1, '2026-01-06 10:00:00', NULL, 'A', 0, 10000, 'ACTIVO', 'MN', 10000),
  (7, 2, '2026-01-07 10:00:00', 'FACTURA', 'A', 9223372036854775807, 10000, 'ACTIVO', 'MN', 10000),
  (8, 1, '2026-01-08 10:00:00', 'FACTURA', 'C', -9223372036854775808, 10000, 'ACTIVO', 'MN', 10000),
  (9, 1, '2026-01-09 10:00:00', 'FACTURA', 'A', 3050, 10000, 'ACTIVO', 'MN', 10000),
  (10, 2, '2026-01-10 10:00:00', 'NOTA DE VENTA', 'N', NULL, 10000, 'ACTIVO', 'MN', 10000),
  (11, 1, 'sin fecha', 'RECIBO', 'R', 77, 10000, 'ACTIVO', 'MN', 10000);
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 9, 'A', 3050, 'ENVIADO');
)"));
  struct Caso {
    int columna;  // 4 kind, 5 folio
    const char* texto;
    int posicion;  // among the rows that hold the key, from 0; -1 none
    bool indices;  // told from the indexes, without the walk
  };
  // Listed (3's customer does not exist), with kind and folio: 1 FACTURA 10, 2 NOTA DE VENTA 205, 4
  // FACTURA 51, 5 NOTA DE VENTA -15, 6 (no kind) 0, 7 FACTURA 9223372036854775807, 8 FACTURA
  // -9223372036854775808, 9 TIMBRADO PENDIENTE 3050, 10 NOTA DE VENTA (no folio), 11 RECIBO 77.
  const Caso casos[] = {
      {5, "0", 2, false},        // 1,2,6,7,8,9 hold it; 6 (0) begins with it
      {5, "05", -1, true},       // 2 and 9 hold it
      {5, "00", -1, true},       // none holds it
      {5, "5", 1, false},        // 2,4,5,7,8,9; 4 (51), of the series of nothing
      {5, "51", 0, false},       // 4
      {5, "-1", 0, false},       // 5 (-15), of the series " B "
      {5, "-", 0, false},        // 5,8
      {5, "-0", -1, true},       // none
      {5, "-9", 0, false},       // 8, the least of all
      {5, "-9223372036854775808", 0, false},
      {5, "92", 0, false},       // 7,8; 7, the greatest of all
      {5, "9223372036854775808", -1, true},  // 8 holds it after its minus sign
      {5, "7", 2, false},        // 7,8,11; 11 (77)
      {5, "4", -1, true},        // 7,8 hold it inside
      {5, "8", -1, true},        // 7,8 hold it inside
      {5, "2", 0, false},        // 2,7,8
      {4, "VENTA", -1, true},    // 2,5,10 hold it after NOTA DE
      {4, "nota", 0, false},     // 2,5,10
      {4, "A", -1, true},        // every kind but RECIBO holds an A, none begins with one
      {4, "F", 0, false},        // 1,4,7,8
      {4, "fac", 0, false},      // 1,4,7,8: 9 shows its stamping under way
      {4, "tim", 0, false},      // 9
      {4, "PEND", -1, true},     // 9 holds it
      {4, "rec", 0, false},      // 11, whose date cannot be read
      {4, "IBO", -1, true},      // 11 holds it
  };
  for (const Caso& c : casos) {
    const QString texto = QString::fromUtf8(c.texto);
    const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, c.columna, texto);
    ASSERT_TRUE(f.primera) << c.texto << " in column " << c.columna;
    int posicion = -2;
    EXPECT_EQ(f.primera(c.columna, texto, posicion), c.indices) << c.texto << " in column " << c.columna;
    if (c.indices) EXPECT_EQ(posicion, -1) << c.texto << " in column " << c.columna;
    // For another key or column the road says nothing.
    EXPECT_FALSE(f.primera(c.columna, QStringLiteral("zz"), posicion));
    EXPECT_FALSE(f.primera(c.columna == 4 ? 5 : 4, texto, posicion));
    EXPECT_EQ(PrimeraFilaQueEmpieza(f, 7, c.columna, texto), c.posicion) << c.texto << " in column " << c.columna;
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, 7, c.columna, texto), c.posicion)
        << "the walk, " << c.texto << " in column " << c.columna;
  }
  // A folio stored as a text (only another tool writes one): the indexes cannot tell, the walk does.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Folio = '05A' WHERE Id = 10;"));
  const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, 5, QStringLiteral("05"));
  int posicion = -2;
  EXPECT_FALSE(f.primera && f.primera(5, QStringLiteral("05"), posicion));
  EXPECT_EQ(PrimeraFilaQueEmpieza(f, 7, 5, QStringLiteral("05")), 2);  // 2 (205), 9 (3050), 10 (05A)
}

// Buscar in the folio and kind boxes for keys that many rows hold and none begins with, and for one
// that the first sale begins with, on a file of a thousand sales and on one of five thousand: the
// box that says so, or the row, and each statement's steps at five thousand are those at a
// thousand, give or take a tenth, never the walk over every row found.
TEST_F(BusquedaDeVentasTest, BuscarEnElTipoYElFolioNoRecorreLasFilasConMilYConCincoMilVentas) {
  auto medir = [&](int ventas) {
    BaseGenerada(QStringLiteral("buscar"), ventas);
    Medida m;
    const qsizetype cajas = dialogos->Textos().size();
    Abrir([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      for (const auto& [campo, texto] : std::vector<std::pair<int, QString>>{{4, QStringLiteral("0")},
                                                                             {4, QStringLiteral("05")},
                                                                             {3, QStringLiteral("VENTA")},
                                                                             {4, QStringLiteral("1")}}) {
        Escribir(d, campo, texto);
        const qsizetype antes = dialogos->Textos().size();
        // Buscar's own statements (the filter's count is another action's).
        SentenciasSqlite t;
        Pulsar(d, 3);
        for (const auto& [sql, pasos] : Selects(t)) m.pasos[sql] += pasos;
        m.vistos << (dialogos->Textos().size() > antes ? dialogos->Textos().last()
                                                       : QStringLiteral("%1 %2").arg(texto, g->Texto(g->FilaActual(), 1)));
      }
      Pulsar(d, 1);
    });
    EXPECT_EQ(dialogos->Textos().size() - cajas, 3);
    return m;
  };
  const Medida mil = medir(1000), cincoMil = medir(5000);
  // Folios are the sales' Ids, from 1; kinds FACTURA and NOTA DE VENTA.
  const QString ninguno = QStringLiteral("No existen registros que cumplan este criterio.");
  for (const Medida* m : {&mil, &cincoMil})
    EXPECT_EQ(m->vistos, QStringList({ninguno, ninguno, ninguno, QStringLiteral("1 1")}));
  ASSERT_FALSE(cincoMil.pasos.empty());
  const QStringList crecen = CrecenMasDeUnDecimo(mil.pasos, cincoMil.pasos);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

// Buscar in the total box, rows worked out by hand from the rule (the texts are the `sqlite3`
// shell's printf of each total): the first row of the list (the sales whose total holds the key)
// whose total begins with it, from its index of texts at two and at three decimals, as the walk gives
// it. Sale 3's customer does not exist, so the 50.00 that begins with 5 is not listed.
TEST_F(BusquedaDeVentasTest, BuscarEnElTotalDaLaFilaDeLaRegla) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'Uno', 'AAA010101AAA'), (2, 'C2', 'Dos', 'BBB020202BBB');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (1, 1, '2026-01-01 10:00:00', 'FACTURA', 'A', 1, 1234500, 'ACTIVO', 'MN', 10000),
  (2, 1, '2026-01-02 10:00:00', 'FACTURA', 'A', 2, 3700, 'ACTIVO', 'MN', 10000),
  (3, 99, '2026-01-03 10:00:00', 'FACTURA', 'A', 3, 500000, 'ACTIVO', 'MN', 10000),
  (4, 2, '2026-01-04 10:00:00', 'FACTURA', 'A', 4, -150000, 'ACTIVO', 'MN', 10000),
  (5, 2, '2026-01-05 10:00:00', 'FACTURA', 'A', 5, NULL, 'ACTIVO', 'MN', 10000),
  (6, 1, '2026-01-06 10:00:00', 'FACTURA', 'A', 6, 50000, 'ACTIVO', 'MN', 10000),
  (7, 2, '2026-01-07 10:00:00', 'FACTURA', 'A', 7, 1230, 'ACTIVO', 'MN', 10000),
  (8, 1, '2026-01-08 10:00:00', 'FACTURA', 'A', 8, 1000000000, 'ACTIVO', 'MN', 10000),
  (9, 2, '2026-01-09 10:00:00', 'FACTURA', 'A', 9, -1, 'ACTIVO', 'MN', 10000),
  (10, 1, '2026-01-10 10:00:00', 'FACTURA', 'A', 10, 9990000, 'ACTIVO', 'MN', 10000),
  (11, 2, '2026-01-11 10:00:00', 'FACTURA', 'A', 11, 1000000, 'ACTIVO', 'MN', 10000);
)"));
  struct Caso {
    int decimales;
    const char* texto;
    int posicion;  // among the rows that hold the key, from 0; -1 none
  };
  // Listed, with two decimals: 1 123.45, 2 0.37, 4 -15.00, 5 0.00 (no total), 6 5.00, 7 0.12,
  // 8 100000.00, 9 -0.00, 10 999.00, 11 100.00. With three: 123.450, 0.370, -15.000, 0.000, 5.000,
  // 0.123, 100000.000, -0.000, 999.000, 100.000.
  const Caso casos[] = {
      {2, "0", 0},       // 2,4,5,6,7,8,9,10,11; 2 (0.37)
      {2, "0.0", 0},     // 5,8,9,11; 5
      {2, "0.00", 0},    // 5,8,9,11; 5
      {2, "00", -1},     // 4,5,6,8,9,10,11; no total begins with two zeros
      {2, ".", -1},      // every one
      {2, "-", 0},       // 4,9; 4
      {2, "-0", 0},      // 9
      {2, "-0.0", 0},    // 9, the last but one: counted from the end
      {2, "1", 0},       // 1,4,7,8,11; 1
      {2, "10", 0},      // 8,11; 8, counted from the end
      {2, "100", 0},     // 8,11; 8, counted from the end
      {2, "5", 2},       // 1,4,6; 6, counted from the end (3's 50.00 is not listed)
      {2, "5.", 1},      // 4,6; 6
      {2, "99", 0},      // 10
      {2, "12", 0},      // 1,7; 1
      {2, "2", -1},      // 1,7 hold it inside
      {2, "45", -1},     // 1
      {2, "0.3", 0},     // 2
      {2, "0.123", -1},  // none: three decimals are not shown
      {2, "1.2", -1},    // none
      {3, "0.123", 0},   // 7
      {3, "12", 0},      // 1,7; 1
      {3, "3", -1},      // 1,2,7 hold it inside
      {3, "0", 1},       // every one; 2, after 1
      {3, "5.", 1},      // 4,6; 6
      {3, "-", 0},       // 4,9; 4
      {3, ".", -1},      // every one
      {3, "-0.000", 0},  // 9
      {3, "0.1234", -1}, // none
  };
  for (const Caso& c : casos) {
    const QString texto = QString::fromUtf8(c.texto);
    const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(c.decimales), 7, 6, texto);
    ASSERT_TRUE(f.primera) << c.texto << " with " << c.decimales;
    int posicion = -2;
    EXPECT_TRUE(f.primera(6, texto, posicion)) << c.texto << " with " << c.decimales;
    EXPECT_EQ(posicion, c.posicion) << c.texto << " with " << c.decimales;
    // For another key or column the road says nothing.
    EXPECT_FALSE(f.primera(6, QStringLiteral("7"), posicion));
    EXPECT_FALSE(f.primera(5, texto, posicion));
    EXPECT_EQ(PrimeraFilaQueEmpieza(f, 7, 6, texto), c.posicion) << c.texto << " with " << c.decimales;
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    EXPECT_EQ(PrimeraFilaQueEmpieza(recorrida, 7, 6, texto), c.posicion)
        << "the walk, " << c.texto << " with " << c.decimales;
  }
  // A total stored as a text (only another tool writes one): the index cannot tell, the walk does.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Total = '5A' WHERE Id = 10;"));
  const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, 6, QStringLiteral("5"));
  int posicion = -2;
  EXPECT_FALSE(f.primera && f.primera(6, QStringLiteral("5"), posicion));
  EXPECT_EQ(PrimeraFilaQueEmpieza(f, 7, 6, QStringLiteral("5")), 2);  // 1, 4, 6 (5.00)
}

// Buscar in the total box for keys that many rows hold and that none or only the last sale begins
// with, and for one the first sale begins with, on a file of a thousand sales and on one of five
// thousand: the box or the row, and each statement's steps at five thousand are those at a
// thousand, give or take a tenth, never the walk over every row found.
TEST_F(BusquedaDeVentasTest, BuscarEnElTotalNoRecorreLasFilasConMilYConCincoMilVentas) {
  auto medir = [&](int ventas) {
    // The last sale, of 0.37, the only total below one.
    BaseGenerada(QStringLiteral("total"), ventas,
                 QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, "
                                "Moneda, Cotizacion) VALUES (%1, 900001, '2026-01-05 10:00:00', 'FACTURA', 'A', %1, "
                                "3700, 'ACTIVO', 'MN', 10000);")
                     .arg(ventas + 4));
    Medida m;
    Abrir([&](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      // The first sale's own total begins with its first three characters.
      const QString primera = g->Texto(1, 7).left(3);
      for (const QString& texto : {QStringLiteral("00"), QStringLiteral("."), QStringLiteral("0"), primera}) {
        Escribir(d, 5, texto);
        const qsizetype antes = dialogos->Textos().size();
        // Buscar's own statements (the filter's count is another action's).
        SentenciasSqlite t;
        Pulsar(d, 3);
        for (const auto& [sql, pasos] : Selects(t)) m.pasos[sql] += pasos;
        m.vistos << (dialogos->Textos().size() > antes
                         ? dialogos->Textos().last()
                         : QStringLiteral("%1 %2").arg(g->Texto(g->FilaActual(), 1), g->Texto(g->FilaActual(), 7)));
      }
      Pulsar(d, 1);
    });
    return m;
  };
  const Medida mil = medir(1000), cincoMil = medir(5000);
  const QString ninguno = QStringLiteral("No existen registros que cumplan este criterio.");
  EXPECT_EQ(mil.vistos.mid(0, 3), QStringList({ninguno, ninguno, QStringLiteral("1004 0.37")}));
  EXPECT_EQ(cincoMil.vistos.mid(0, 3), QStringList({ninguno, ninguno, QStringLiteral("5004 0.37")}));
  for (const Medida* m : {&mil, &cincoMil}) EXPECT_TRUE(m->vistos.value(3).startsWith(QStringLiteral("1 "))) << m->vistos.value(3).toStdString();
  ASSERT_FALSE(cincoMil.pasos.empty());
  const QStringList crecen = CrecenMasDeUnDecimo(mil.pasos, cincoMil.pasos);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}
