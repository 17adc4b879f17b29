// The find box of the receipt and credit-note invoice searches in the Comprobante and Total
// columns: a key of three digits or more found through the texts' index of the sales gives the
// rows, the order and the count of the rule (every row of the customer's list whose column, as
// shown, holds the key), through the window's controls with the list walked beside it; keys the
// index cannot answer walk the list; and a key's work does not follow the customer's invoices.
#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/Principal.h"
#include "core/Recordset.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "support/EntornoPrueba.h"
#include "support/LecturaDeClave.h"
#include "support/SentenciasSqlite.h"
#include "support/Ventanas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <vector>

namespace {

// BRAVO (1) owes 101..104, 107 and 108; 105 is paid and 106 not stamped. 103 is a sales note (the
// credit notes list invoices only). ALFA (2) holds 201, with 101's folio and total. As shown:
//   101 05/03  FACTURA A 00001234        123.45
//   102 01/03  FACTURA A 00051234        500.00  (paid 100.00)
//   103 03/03  NOTA DE VENTA N 12345678   91.23
//   104 04/03  FACTURA A 00000007       1234.00
//   107 07/03  FACTURA A 00002345        451.23  (an active credit note of 100.00)
//   108 08/03  FACTURA A -0001234          0.01
// Receipts list them by date and Id: 102, 103, 104, 101, 107, 108; credit notes by Id: 101, 102,
// 104, 107, 108.
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C001', 'BRAVO', 'BBB010101BBB'), (2, 'C002', 'ALFA', 'AAA');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID) VALUES
  (101, 1, '2026-03-05 10:00:00', 'FACTURA', 'A', 1234, 1234500, 0, 1234500, 'ACTIVO', 'u101'),
  (102, 1, '2026-03-01 10:00:00', 'FACTURA', 'A', 51234, 5000000, 1000000, 4000000, 'ACTIVO', 'u102'),
  (103, 1, '2026-03-03 10:00:00', 'NOTA DE VENTA', 'N', 12345678, 912300, 0, 912300, 'ACTIVO', 'u103'),
  (104, 1, '2026-03-04 10:00:00', 'FACTURA', 'A', 7, 12340000, 0, 12340000, 'ACTIVO', 'u104'),
  (105, 1, '2026-03-02 10:00:00', 'FACTURA', 'A', 1234, 55500, 55500, 0, 'ACTIVO', 'u105'),
  (106, 1, '2026-03-06 10:00:00', 'FACTURA', 'A', 99123, 123400, 0, 123400, 'ACTIVO', NULL),
  (107, 1, '2026-03-07 10:00:00', 'FACTURA', 'A', 2345, 4512300, 0, 4512300, 'ACTIVO', 'u107'),
  (108, 1, '2026-03-08 10:00:00', 'FACTURA', 'A', -1234, 100, 0, 100, 'ACTIVO', 'u108'),
  (201, 2, '2026-03-01 10:00:00', 'FACTURA', 'A', 1234, 1234500, 0, 1234500, 'ACTIVO', 'u201');
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (1, 107, 1000000, 'ACTIVO');
)";

class BusquedaDeFacturasPorTexto : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    SqlDirecto(AbrirBaseDePrueba(), QString::fromLatin1(kFixture));
  }
  static QString Plan(const Consulta& c) {
    Recordset r;
    {
      Conexion con(*GestorBD);
      r = GestorBD->RetornarDatos(QStringLiteral("EXPLAIN QUERY PLAN ") + c.sentencia, c.parametros);
    }
    QStringList pasos;
    for (int i = 0; i < r.Filas(); ++i) pasos << r.Campo(i, QStringLiteral("detail")).Texto();
    return pasos.join(u'\n');
  }
};

struct Lista {
  const char* nombre;
  Consulta consulta;
};

struct Caso {
  int columna;  // 2 Comprobante, 3 Total, 4 Pagado
  const char* tecla;
  const char* recibos;  // by hand: the Ids shown, then the window's count
  const char* notas;
  bool porIndice;  // through the texts' index, not the customer's list
};

// Types `tecla` into the window's find box on `columna`, and reads the Ids shown and the count.
QString Escribir(FrmBusqueda& w, int columna, const QString& tecla) {
  Control<QComboBox>(w, QStringLiteral("cmbCampo"))->setCurrentIndex(columna - 1);
  auto* caja = Control<QLineEdit>(w, QStringLiteral("txtBuscar"));
  caja->setText(tecla);
  emit caja->textEdited(tecla);
  auto* g = Control<Grilla>(w, QStringLiteral("VSBuscar"));
  QStringList ids;
  for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
  return ids.join(u',') + QStringLiteral(" |") + Control<QLabel>(w, QStringLiteral("lblCantRegistros"))->text();
}

// Each case in both windows' lists, against the rule's window (the same list with no road of its
// own) and against the rows worked by hand.
void Probar(const std::vector<Lista>& listas, const std::vector<Caso>& casos,
            const std::function<QString(const Consulta&)>& plan) {
  const QStringList titulos{QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"),
                            QStringLiteral("Pagado"), QStringLiteral("Saldo")};
  for (const Lista& l : listas) {
    SCOPED_TRACE(l.nombre);
    Consulta regla = l.consulta;
    regla.filtro = nullptr;
    FrmBusqueda antes(QStringLiteral("Búsqueda"), regla, ContarFilas(regla));
    FrmBusqueda ahora(QStringLiteral("Búsqueda"), l.consulta, ContarFilas(l.consulta));
    for (FrmBusqueda* w : {&antes, &ahora}) {
      w->CargarGrilla(titulos, {1000, 3000, 1300, 1300, 100});
      w->show();
    }
    const bool recibos = QLatin1String(l.nombre) == QLatin1String("recibos");
    for (const Caso& c : casos) {
      const QString tecla = QString::fromUtf8(c.tecla);
      const QString visto = Escribir(ahora, c.columna, tecla);
      EXPECT_EQ(visto, Escribir(antes, c.columna, tecla)) << c.columna << ' ' << c.tecla;
      EXPECT_EQ(visto, QString::fromUtf8(recibos ? c.recibos : c.notas)) << c.columna << ' ' << c.tecla;
      const Consulta filtrada = FiltrarConsulta(l.consulta, 6, c.columna, tecla);
      const QString p = plan(filtrada);
      EXPECT_EQ(p.contains(QStringLiteral("VentasTextos")) || p.contains(QStringLiteral("VentasTotales")), c.porIndice)
          << c.columna << ' ' << c.tecla << '\n'
          << p.toStdString();
      if (c.porIndice) {
        // The index first, each sale it gives found by its Id: none of the customer's list walked.
        EXPECT_TRUE(p.startsWith(QStringLiteral("SCAN VentasTextos VIRTUAL TABLE")) ||
                    p.startsWith(QStringLiteral("SCAN VentasTotales VIRTUAL TABLE")))
            << p.toStdString();
        static const QRegularExpression porId(QStringLiteral(R"(^SEARCH Ventas USING .*[( ](Id|rowid)=\?)"));
        int busquedas = 0;
        for (const QString& paso : p.split(u'\n')) {
          EXPECT_FALSE(paso == QLatin1String("SCAN Ventas") || paso.startsWith(QLatin1String("SCAN Ventas ")))
              << p.toStdString();
          if (paso.startsWith(QLatin1String("SEARCH Ventas "))) {
            ++busquedas;
            EXPECT_TRUE(porId.match(paso).hasMatch()) << p.toStdString();
          }
        }
        EXPECT_EQ(busquedas, 1) << p.toStdString();
        EXPECT_EQ(filtrada.conteo, QStringLiteral("SELECT ?"));
      }
    }
  }
}

TEST_F(BusquedaDeFacturasPorTexto, UnaClaveDeCifrasHallaLasFacturasDeLaReglaPorElIndiceDeTextos) {
  AsegurarAplicacion();
  const std::vector<Caso> casos = {
      // The folio's digits, past the zeros printf pads it with; a minus sign of its own.
      {2, "1234", "102,103,101,108 | 4 Registros", "101,102,108 | 3 Registros", true},
      {2, "00001234", "101 | 1 Registros", "101 | 1 Registros", true},
      {2, "0001234", "101,108 | 2 Registros", "101,108 | 2 Registros", true},
      {2, "2345", "103,107 | 2 Registros", "107 | 1 Registros", true},
      {2, "345678", "103 | 1 Registros", " | 0 Registros", true},
      {2, "512", "102 | 1 Registros", "102 | 1 Registros", true},
      {2, "9999", " | 0 Registros", " | 0 Registros", true},
      // Too short past the zeros, or not only digits: the list is walked.
      {2, "0007", "104 | 1 Registros", "104 | 1 Registros", false},
      {2, "12", "102,103,101,108 | 4 Registros", "101,102,108 | 3 Registros", false},
      {2, "A 0000", "104,101,107 | 3 Registros", "101,104,107 | 3 Registros", false},
      // The total with two decimals.
      {3, "123", "104,101 | 2 Registros", "101,104 | 2 Registros", true},
      {3, "1.23", "103,107 | 2 Registros", "107 | 1 Registros", true},
      {3, ".00", "102,104 | 2 Registros", "102,104 | 2 Registros", true},
      {3, "0.01", "108 | 1 Registros", "108 | 1 Registros", true},
      {3, "-0.01", " | 0 Registros", " | 0 Registros", true},
      {3, "5", "102,101,107 | 3 Registros", "101,102,107 | 3 Registros", false},
      {3, "abc", " | 0 Registros", " | 0 Registros", false},
      // What is paid has no index of its texts.
      {4, "100.00", "102 | 1 Registros", "102 | 1 Registros", false},
  };
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)}, {"notas", ConsultasNotaDeCredito::Facturas(1)}},
         casos, &BusquedaDeFacturasPorTexto::Plan);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// A total shown with three to six decimals is looked up in the index of those texts, in the column of
// its decimals. With three: 123.450, 500.000, 91.230, 1234.000, 451.230 and 0.010; with six the same
// and three zeros more.
TEST_F(BusquedaDeFacturasPorTexto, UnTotalConOtrosDecimalesSeHallaPorSuIndice) {
  AsegurarAplicacion();
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 3)}},
         {{3, "123", "104,101 | 2 Registros", nullptr, true},
          {3, "3.450", "101 | 1 Registros", nullptr, true},
          {3, "0.010", "108 | 1 Registros", nullptr, true},
          {3, "1.230", "103,107 | 2 Registros", nullptr, true},
          {3, "4.000", "104 | 1 Registros", nullptr, true},
          {3, "0.0100", " | 0 Registros", nullptr, true},
          {3, "5", "102,101,107 | 3 Registros", nullptr, false},
          {2, "1234", "102,103,101,108 | 4 Registros", nullptr, true}},
         &BusquedaDeFacturasPorTexto::Plan);
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 6)}},
         {{3, "450000", "101 | 1 Registros", nullptr, true},
          {3, "0.010000", "108 | 1 Registros", nullptr, true},
          {3, "000000", "102,104 | 2 Registros", nullptr, true}},
         &BusquedaDeFacturasPorTexto::Plan);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// Where the index cannot tell, the list is walked and still shows the rule's rows: a series that
// shows digits (a key of digits may be there, in any sale), a folio stored as other than a whole
// number.
TEST_F(BusquedaDeFacturasPorTexto, DondeElIndiceNoRespondeLaListaSeRecorre) {
  AsegurarAplicacion();
  // ALFA's series shows a digit: no key of digits in the Comprobante column takes the index.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Serie = 'B12' WHERE Id = 201"));
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)}, {"notas", ConsultasNotaDeCredito::Facturas(1)}},
         {{2, "1234", "102,103,101,108 | 4 Registros", "101,102,108 | 3 Registros", false},
          {3, "123", "104,101 | 2 Registros", "101,104 | 2 Registros", true}},
         &BusquedaDeFacturasPorTexto::Plan);
  // 104's series shows the key.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Serie = 'A' WHERE Id = 201; UPDATE Ventas SET Serie = '1234' "
                                    "WHERE Id = 104"));
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)}, {"notas", ConsultasNotaDeCredito::Facturas(1)}},
         {{2, "1234", "102,103,104,101,108 | 5 Registros", "101,102,104,108 | 4 Registros", false},
          {2, "00007", "104 | 1 Registros", "104 | 1 Registros", false}},
         &BusquedaDeFacturasPorTexto::Plan);
  // A kind that shows digits (the credit notes list none but invoices): only 104 shows "4000".
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Serie = 'A', Comprobante = 'FACTURA 4000' WHERE Id = 104"));
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)}},
         {{2, "4000", "104 | 1 Registros", nullptr, false}, {2, "2345", "103,107 | 2 Registros", nullptr, false}},
         &BusquedaDeFacturasPorTexto::Plan);
  // 104's folio stored as 91234.5 (shown 00091234).
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', Folio = 91234.5 WHERE Id = 104"));
  Probar({{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)}, {"notas", ConsultasNotaDeCredito::Facturas(1)}},
         {{2, "1234", "102,103,104,101,108 | 5 Registros", "101,102,104,108 | 4 Registros", false}},
         &BusquedaDeFacturasPorTexto::Plan);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// A customer with 1,000 and then 5,000 invoices owed (folios 100001 on, totals xx.00): keys that
// hold the fixture's few sales cost about the same steps (count, first page, last page) at both,
// where the walk of his list took five times as many.
TEST_F(BusquedaDeFacturasPorTexto, UnaClaveCuestaLoMismoConCincoVecesLasFacturas) {
  const QString ruta = RutaBD;
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (3, 'C003', 'CARGA', 'CCC');"
                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                       "Status, UUID) VALUES (301, 3, '2026-01-01 09:00:00', 'FACTURA', 'A', 7777777, 12345600, 0, "
                       "12345600, 'ACTIVO', 'u301'), (302, 3, '2026-12-01 09:00:00', 'FACTURA', 'A', 7777778, 5500, 0, "
                       "5500, 'ACTIVO', 'u302');"));
  const auto agregar = [&](int desde, int hasta) {
    SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                    "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, "
                                    "Saldo, Status, UUID) SELECT 1000 + i, 3, datetime('2026-02-01', '+' || (i % 200) || "
                                    "' hours'), 'FACTURA', 'A', 100000 + i, 10000 * (10 + i % 90), 0, 10000 * (10 + i % "
                                    "90), 'ACTIVO', 'g' || i FROM n;")
                           .arg(desde)
                           .arg(hasta));
  };
  struct Clave {
    int columna;
    const char* tecla;
    int halladas;  // by hand: 301 and 302 alone hold them
  };
  const Clave claves[] = {{2, "7777777", 1}, {2, "777777", 2}, {2, "0777777", 2}, {2, "99999", 0},
                          {3, "1234.56", 1}, {3, "0.55", 1},   {3, "5.55", 0}};
  const auto medir = [&] {
    return MedirEnConexionNueva(ruta, [&](const SentenciasSqlite& sentencias) {
      std::vector<std::pair<qint64, int>> r;
      for (int lista : {1, 2}) {
        for (const Clave& c : claves) {
          const Consulta q = lista == 1 ? ConsultasRecibo::BusquedaDeFacturas(3, 2) : ConsultasNotaDeCredito::Facturas(3);
          const LecturaDeClave l = LeerClave(sentencias, q, 6, c.columna, QString::fromUtf8(c.tecla));
          EXPECT_EQ(l.filas, c.halladas) << lista << ' ' << c.tecla;
          EXPECT_EQ(l.primera.Filas(), l.filas) << lista << ' ' << c.tecla;
          EXPECT_EQ(l.ultima.Filas(), l.filas) << lista << ' ' << c.tecla;
          r.emplace_back(l.pasos, l.filas);
        }
      }
      return r;
    });
  };
  agregar(1, 1000);
  const auto mil = medir();
  agregar(1001, 5000);
  const auto cincoMil = medir();
  ASSERT_EQ(mil.size(), cincoMil.size());
  for (size_t i = 0; i < mil.size(); ++i) {
    const Clave& c = claves[i % std::size(claves)];
    EXPECT_LE(static_cast<double>(cincoMil[i].first), 1.5 * static_cast<double>(mil[i].first) + 500)
        << (i < std::size(claves) ? "recibos " : "notas ") << c.tecla << ": " << mil[i].first << " -> "
        << cincoMil[i].first << " pasos";
  }
}

} // namespace
