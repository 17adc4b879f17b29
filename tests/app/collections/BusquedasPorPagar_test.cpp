// The customer and invoice searches of the payment-receipt and credit-note windows: which stamped
// sales each may list, in which order, and that they read the stamped-sales index rather than
// every sale. Expected rows worked by hand from the fixture.
#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/Principal.h"
#include "core/Recordset.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "masterdata/Clientes.h"
#include "support/EntornoPrueba.h"
#include "support/FilasUnidas.h"
#include "support/LecturaDeClave.h"
#include "support/SentenciasSqlite.h"
#include "support/Ventanas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <vector>

namespace {

// Amounts in ten-thousandths. BRAVO (1) has open invoices (one of February); its others are not stamped (NULL, ''),
// cancelled or paid. ALFA (2): one open invoice whose only credit note is cancelled. CHARLIE (3):
// nothing left: an active credit note takes its balance to 0, one cancelled, one with no balance
// stored. DELTA (4): a "UUID" of blanks. ECO (5): a pending credit note for all its balance.
// A sale with no customer is open but lists no one.
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES
  (1, 'C001', 'BRAVO', 'BBB010101BBB'), (2, 'C002', 'ALFA', 'AAA010101AAA'), (3, 'C003', 'CHARLIE', 'CCC010101CCC'),
  (4, 'C004', 'DELTA', 'DDD010101DDD'), (5, 'C005', 'ECO', 'EEE010101EEE');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID) VALUES
  (10, 1, '2026-03-02 10:00:00', 'FACTURA', 'A', 10, 10000000, 0, 10000000, 'ACTIVO', 'uuid-10'),
  (11, 1, '2026-03-01 09:00:00', 'FACTURA', 'A', 11, 5000000, 2000000, 3000000, 'ACTIVO', 'uuid-11'),
  (12, 1, '2026-03-03 08:00:00', 'NOTA DE VENTA', '', 12, 750000, 0, 750000, 'ACTIVO', 'uuid-12'),
  (13, 1, '2026-03-04 08:00:00', 'FACTURA', 'A', 13, 1000000, 0, 1000000, 'ACTIVO', NULL),
  (14, 1, '2026-03-05 08:00:00', 'FACTURA', 'A', 14, 1000000, 0, 1000000, 'ACTIVO', ''),
  (15, 1, '2026-03-06 08:00:00', 'FACTURA', 'A', 15, 1000000, 0, 1000000, 'CANCELADO', 'uuid-15'),
  (16, 1, '2026-03-07 08:00:00', 'FACTURA', 'A', 16, 1000000, 1000000, 0, 'ACTIVO', 'uuid-16'),
  (17, 1, '2026-03-02 10:00:00', 'FACTURA', 'B', 17, 2500000, 0, 2500000, 'ACTIVO', 'uuid-17'),
  (18, 1, '2026-02-15 08:00:00', 'FACTURA', 'A', 18, 300000, 0, 300000, 'ACTIVO', 'uuid-18'),
  (20, 2, '2026-04-01 08:00:00', 'FACTURA', 'A', 20, 500000, 0, 500000, 'ACTIVO', 'uuid-20'),
  (30, 3, '2026-05-01 08:00:00', 'FACTURA', 'A', 30, 400000, 0, 400000, 'ACTIVO', 'uuid-30'),
  (31, 3, '2026-05-02 08:00:00', 'FACTURA', 'A', 31, 400000, 0, 400000, 'CANCELADO', 'uuid-31'),
  (32, 3, '2026-05-03 08:00:00', 'FACTURA', 'A', 32, 400000, 0, NULL, 'ACTIVO', 'uuid-32'),
  (40, 4, '2026-06-01 08:00:00', 'FACTURA', 'A', 40, 1000000, 0, 1000000, 'ACTIVO', '   '),
  (50, 5, '2026-07-01 08:00:00', 'FACTURA', 'A', 50, 800000, 0, 800000, 'ACTIVO', 'uuid-50'),
  (60, NULL, '2026-08-01 08:00:00', 'FACTURA', 'A', 60, 800000, 0, 800000, 'ACTIVO', 'uuid-60');
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES
  (1, 11, 1000000, 'ACTIVO'), (2, 20, 500000, 'CANCELADO'), (3, 30, 400000, 'ACTIVO'), (4, 50, 800000, 'PENDIENTE');
)";

class BusquedasPorPagar : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    SqlDirecto(AbrirBaseDePrueba(), QString::fromLatin1(kFixture));
  }
  static Recordset Leer(const Consulta& c, const QString& prefijo = {}) {
    Conexion con(*GestorBD);
    return GestorBD->RetornarDatos(prefijo + c.sentencia, c.parametros);
  }
  // Each row's fields joined by '|'.
  static QStringList Filas(const Consulta& c) {
    return FilasUnidas(Leer(c));
  }
  static QString Plan(const Consulta& c) {
    const Recordset r = Leer(c, QStringLiteral("EXPLAIN QUERY PLAN "));
    QStringList pasos;
    for (int i = 0; i < r.Filas(); ++i) pasos << r.Campo(i, QStringLiteral("detail")).Texto();
    return pasos.join(u'\n');
  }
};

TEST_F(BusquedasPorPagar, ClientesConAlgoPorPagarOAcreditar) {
  // Receipts: any stamped active sale with a balance left after its active credit notes.
  EXPECT_EQ(Filas(ConsultasRecibo::BusquedaDeClientes()),
            QStringList({"2|C002|ALFA|AAA010101AAA", "1|C001|BRAVO|BBB010101BBB", "4|C004|DELTA|DDD010101DDD",
                         "5|C005|ECO|EEE010101EEE"}));
  // Credit notes: invoices only, a UUID not blank once trimmed, pending notes count too.
  EXPECT_EQ(Filas(ConsultasNotaDeCredito::Clientes()), QStringList({"2|ALFA|AAA010101AAA", "1|BRAVO|BBB010101BBB"}));
}

// The receipts' customer search ends its order in the Id, so its last rows are read from the end
// of the names' index, never through the customers before them; two customers of one name go by Id.
TEST_F(BusquedasPorPagar, LosUltimosClientesSeLeenDesdeElFinal) {
  SqlDirecto(GestorBD->Ruta(), QStringLiteral(
                                       "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (7, 'C007', 'ZULU'), (6, 'C006', 'ZULU');"
                                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Total, Pagado, Saldo, Status, UUID) "
                                       "VALUES (70, 7, '2026-09-01', 'FACTURA', 100, 0, 100, 'ACTIVO', 'u70'), "
                                       "(71, 6, '2026-09-02', 'FACTURA', 100, 0, 100, 'ACTIVO', 'u71')"));
  const Consulta c = ConsultasRecibo::BusquedaDeClientes();
  const QString inversa = InvertirOrden(c.sentencia);
  ASSERT_FALSE(inversa.isEmpty()) << c.sentencia.toStdString();
  const QString plan = Plan(Consulta(inversa));
  EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX Clientes_Cliente"))) << plan.toStdString();
  EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
  const int total = ContarFilas(c);
  ASSERT_EQ(total, 6);
  const Recordset r = TramoDeConsulta(c, total - 3, 3, total);
  QStringList ids;
  for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto() + u'|' + r.Campo(i, 2).Texto();
  EXPECT_EQ(ids, QStringList({"5|ECO", "6|ZULU", "7|ZULU"}));
}

TEST_F(BusquedasPorPagar, FacturasDeUnCliente) {
  struct Caso { qint32 cliente; QStringList recibo; QStringList nota; };
  const Caso casos[] = {
      // Receipts by date and Id, their balance net of active notes; credit notes by Id, the stored balance.
      // Receipts by the date itself (February before March), not by the day shown first.
      {1,
       {"18|15/02/2026|FACTURA A 00000018|30.00|0.00|30.00", "11|01/03/2026|FACTURA A 00000011|500.00|200.00|200.00",
        "10|02/03/2026|FACTURA A 00000010|1000.00|0.00|1000.00", "17|02/03/2026|FACTURA B 00000017|250.00|0.00|250.00",
        "12|03/03/2026|NOTA DE VENTA  00000012|75.00|0.00|75.00"},
       {"10|02/03/2026|FACTURA A 00000010|1000.00|0.00|1000.00", "11|01/03/2026|FACTURA A 00000011|500.00|200.00|300.00",
        "17|02/03/2026|FACTURA B 00000017|250.00|0.00|250.00", "18|15/02/2026|FACTURA A 00000018|30.00|0.00|30.00"}},
      {2, {"20|01/04/2026|FACTURA A 00000020|50.00|0.00|50.00"}, {"20|01/04/2026|FACTURA A 00000020|50.00|0.00|50.00"}},
      {3, {}, {}},
      {4, {"40|01/06/2026|FACTURA A 00000040|100.00|0.00|100.00"}, {}},
      {5, {"50|01/07/2026|FACTURA A 00000050|80.00|0.00|80.00"}, {}},
      {9, {}, {}},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Filas(ConsultasRecibo::BusquedaDeFacturas(c.cliente, 2)), c.recibo) << c.cliente;
    EXPECT_EQ(Filas(ConsultasNotaDeCredito::Facturas(c.cliente)), c.nota) << c.cliente;
    // The window's count, read apart from the rows, says as many.
    EXPECT_EQ(ContarFilas(ConsultasRecibo::BusquedaDeFacturas(c.cliente, 2)), c.recibo.size()) << c.cliente;
    EXPECT_EQ(ContarFilas(ConsultasNotaDeCredito::Facturas(c.cliente)), c.nota.size()) << c.cliente;
    // A page from the second row on is the list's own tail.
    const Recordset tramo = TramoDeConsulta(ConsultasRecibo::BusquedaDeFacturas(c.cliente, 2), 1, 2);
    EXPECT_EQ(tramo.Filas(), std::min<qsizetype>(2, std::max<qsizetype>(0, c.recibo.size() - 1))) << c.cliente;
    if (tramo.Filas() > 0) EXPECT_EQ(tramo.Campo(0, 0).Texto(), c.recibo[1].section(u'|', 0, 0)) << c.cliente;
  }
}

TEST_F(BusquedasPorPagar, LeenElIndiceDeLasTimbradasYNoCadaVenta) {
  const Consulta consultas[] = {ConsultasRecibo::BusquedaDeClientes(), ConsultasRecibo::BusquedaDeFacturas(1, 2),
                                ConsultasNotaDeCredito::Clientes(), ConsultasNotaDeCredito::Facturas(1)};
  // The credit notes' invoices have their own index, by Id.
  const char* indices[] = {"", "Ventas_Timbradas", "", "Ventas_PorAcreditar"};
  // The credit notes' customers are the kept ones, in their list's order: no sale is read.
  const QString clientes = Plan(consultas[2]);
  EXPECT_TRUE(clientes.startsWith(QStringLiteral("SCAN ClientesPorAcreditar USING INDEX ClientesPorAcreditar_Cliente")))
      << clientes.toStdString();
  EXPECT_FALSE(clientes.contains(QStringLiteral("Ventas"))) << clientes.toStdString();
  EXPECT_FALSE(clientes.contains(QStringLiteral("TEMP B-TREE"))) << clientes.toStdString();
  for (int i : {1, 3}) {
    const QString plan = Plan(consultas[i]);
    const QString indice = QString::fromLatin1(indices[i]);
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH Ventas USING COVERING INDEX %1").arg(indice)) ||
                plan.contains(QStringLiteral("SEARCH Ventas USING INDEX %1").arg(indice)))
        << plan.toStdString();
    EXPECT_TRUE(plan.contains(QStringLiteral(" (Id_Cliente=?)")) || plan.contains(QStringLiteral(" (Id_Cliente=? AND ")))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("SCAN Ventas"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("Ventas_Cliente"))) << plan.toStdString();
  }
  // The invoice searches: a page comes in the list's order without sorting the customer's
  // candidates (each read whole); the receipts' count reads the index alone, the credit notes'
  // is the customer's kept count.
  const QString facturas = Plan(Consulta{consultas[3].conteo, consultas[3].parametrosConteo});
  EXPECT_TRUE(facturas.contains(QStringLiteral("SEARCH ClientesPorAcreditar USING INTEGER PRIMARY KEY (rowid=?)")))
      << facturas.toStdString();
  EXPECT_FALSE(facturas.contains(QStringLiteral("Ventas"))) << facturas.toStdString();
  EXPECT_FALSE(Plan(consultas[3]).contains(QStringLiteral("TEMP B-TREE")));
  for (int i : {1}) {
    const Consulta& c = consultas[i];
    const QString plan = Plan(c);
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    ASSERT_FALSE(c.conteo.isEmpty());
    const QString conteo = Plan(Consulta{c.conteo, c.parametrosConteo});
    EXPECT_TRUE(conteo.startsWith(
        QStringLiteral("SEARCH Ventas USING COVERING INDEX %1 (Id_Cliente=?)").arg(QString::fromLatin1(indices[i]))))
        << conteo.toStdString();
  }
  // The receipts' customers come in name order from their index, each looked up in the sales owed
  // kept per customer: the first page stops after its rows, and no sale is read.
  const QString cobrar = Plan(consultas[0]);
  EXPECT_TRUE(cobrar.startsWith(QStringLiteral("SCAN Clientes USING INDEX Clientes_Cliente"))) << cobrar.toStdString();
  EXPECT_TRUE(cobrar.contains(QStringLiteral("SEARCH VentasPorCliente USING INTEGER PRIMARY KEY"))) << cobrar.toStdString();
  EXPECT_FALSE(cobrar.contains(QStringLiteral("Ventas "))) << cobrar.toStdString();
  EXPECT_FALSE(cobrar.contains(QStringLiteral("TEMP B-TREE"))) << cobrar.toStdString();
}

// A key in the date box of the invoice searches finds the customer's sales of the days that show
// it through their own index: the rows, their order and the count are those of the rule (every row
// of the list whose shown date holds the key), through the window's controls, with the list read
// whole beside it; and the filtered list and its count read that index, never the customer's list.
TEST_F(BusquedasPorPagar, UnaTeclaEnLaFechaHallaLasFacturasDeLaReglaPorSuIndice) {
  AsegurarAplicacion();
  const QStringList titulos{QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"),
                            QStringLiteral("Pagado"), QStringLiteral("Saldo")};
  struct Lista {
    const char* nombre;
    Consulta consulta;
  };
  const Lista listas[] = {{"recibos", ConsultasRecibo::BusquedaDeFacturas(1, 2)},
                          {"notas", ConsultasNotaDeCredito::Facturas(1)}};
  // BRAVO's rows. Receipts: 18 (15/02/2026), 11 (01/03/2026), 10 and 17 (02/03/2026), 12 (03/03/2026);
  // credit notes: 10 (02/03/2026), 11 (01/03/2026), 17 (02/03/2026), 18 (15/02/2026).
  // The fixture's sales show 14 days: a key a quarter of them show or more is found walking the list.
  struct Caso {
    const char* tecla;
    const char* recibos;
    const char* notas;
    bool porIndice;
  };
  const Caso casos[] = {
      {"1", "18,11 | 2 Registros", "11,18 | 2 Registros", false},
      {"03", "11,10,17,12 | 4 Registros", "10,11,17 | 3 Registros", false},
      {"02/03", "10,17 | 2 Registros", "10,17 | 2 Registros", true},
      {" 02/03 ", "10,17 | 2 Registros", "10,17 | 2 Registros", true},
      {"/2026", "18,11,10,17,12 | 5 Registros", "10,11,17,18 | 4 Registros", false},
      // The last row of the receipts' list, the last of the credit notes'.
      {"3/03", "12 | 1 Registros", " | 0 Registros", true},
      {"15/02", "18 | 1 Registros", "18 | 1 Registros", true},
      {"é", " | 0 Registros", " | 0 Registros", true},
      {"a", " | 0 Registros", " | 0 Registros", true},
      {"02/03/2027", " | 0 Registros", " | 0 Registros", true},
  };
  const auto estado = [](FrmBusqueda& w) {
    auto* g = Control<Grilla>(w, QStringLiteral("VSBuscar"));
    QStringList ids;
    for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
    return ids.join(u',') + QStringLiteral(" |") + Control<QLabel>(w, QStringLiteral("lblCantRegistros"))->text();
  };
  const auto escribir = [](FrmBusqueda& w, const QString& texto) {
    Control<QComboBox>(w, QStringLiteral("cmbCampo"))->setCurrentIndex(0);
    auto* caja = Control<QLineEdit>(w, QStringLiteral("txtBuscar"));
    caja->setText(texto);
    emit caja->textEdited(texto);
  };
  for (const Lista& l : listas) {
    SCOPED_TRACE(l.nombre);
    EXPECT_TRUE(l.consulta.filtro);
    // The rule: the list without its own road, filtered over every row.
    Consulta regla = l.consulta;
    regla.filtro = nullptr;
    FrmBusqueda antes(QStringLiteral("Búsqueda"), regla, ContarFilas(regla));
    FrmBusqueda ahora(QStringLiteral("Búsqueda"), l.consulta, ContarFilas(l.consulta));
    for (FrmBusqueda* w : {&antes, &ahora}) {
      w->CargarGrilla(titulos, {1000, 3000, 1300, 1300, 100});
      w->show();
    }
    for (const Caso& c : casos) {
      const QString tecla = QString::fromUtf8(c.tecla);
      for (FrmBusqueda* w : {&antes, &ahora}) escribir(*w, tecla);
      EXPECT_EQ(estado(ahora), estado(antes)) << c.tecla;
      EXPECT_EQ(estado(ahora), QString::fromUtf8(std::strcmp(l.nombre, "recibos") == 0 ? c.recibos : c.notas)) << c.tecla;
      // Counted with the rows; read by the index of the customer's sales by shown day.
      const Consulta filtrada = FiltrarConsulta(l.consulta, 6, 1, tecla.trimmed());
      EXPECT_EQ(filtrada.conteo, QStringLiteral("SELECT ?"));
      const QString plan = Plan(filtrada);
      EXPECT_EQ(plan.contains(QStringLiteral("INDEX Ventas_DiaPorSaldar (Id_Cliente=? AND ")), c.porIndice)
          << c.tecla << plan.toStdString();
      EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
    }
    // Another column still follows the rule over the customer's list.
    Control<QComboBox>(ahora, QStringLiteral("cmbCampo"))->setCurrentIndex(1);
    Control<QComboBox>(antes, QStringLiteral("cmbCampo"))->setCurrentIndex(1);
    for (FrmBusqueda* w : {&antes, &ahora}) {
      auto* caja = Control<QLineEdit>(*w, QStringLiteral("txtBuscar"));
      caja->setText(QStringLiteral("b"));
      emit caja->textEdited(QStringLiteral("b"));
    }
    EXPECT_EQ(estado(ahora), estado(antes));
    EXPECT_EQ(estado(ahora), QStringLiteral("17 | 1 Registros"));
  }
  // Many days show "03", none of ALFA's sales: his list is read by those days, not walked.
  for (const Consulta& c : {ConsultasRecibo::BusquedaDeFacturas(2, 2), ConsultasNotaDeCredito::Facturas(2)}) {
    const Consulta filtrada = FiltrarConsulta(c, 6, 1, QStringLiteral("03"));
    EXPECT_TRUE(Plan(filtrada).contains(QStringLiteral("INDEX Ventas_DiaPorSaldar (Id_Cliente=? AND ")))
        << Plan(filtrada).toStdString();
    EXPECT_EQ(ContarFilas(filtrada), 0);
    EXPECT_EQ(Filas(filtrada), QStringList{});
    // "04/2026" is his: the one row.
    EXPECT_EQ(Filas(FiltrarConsulta(c, 6, 1, QStringLiteral("04/2026"))).join(u' ').section(u'|', 0, 0),
              QStringLiteral("20"));
  }
  EXPECT_TRUE(dialogos->Mostrados().empty());
}


// The customer searches' find box: a key of three ASCII characters or more in the code, name or
// RFC column is looked up in the customers' texts index, a shorter one or one with another
// character in the customers' kept pieces; either gives the rows, the order and the count of the
// rule (every row of the list whose column, as shown, holds the key with letter case ignored),
// through the window's controls, with the list walked beside it; after a rename and a delete by
// another connection as well. Besides the fixture's, customers with odd texts, each with an invoice
// owed (so that every list shows them): accents, a long s and a Kelvin sign (the search takes them
// for s and k), a quote, no code, a name BRAVO shares, and the last customer.
const char* kClientesRaros = R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES
  (6, 'C006', 'Papelería Núñez', 'PANU800101AB1'), (7, 'c-007', 'PAPELERIA NUÑEZ', 'XAXX010101000'),
  (8, 'C008', 'Aſsa Kelvin', NULL), (9, NULL, 'bravo', 'BRA"VO'), (10, 'C010', 'BRAVO', 'BBB'),
  (11, 'ZZZ', 'ÚLTIMO ravo', 'ULT');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID) VALUES
  (76, 6, '2026-03-02 10:00:00', 'FACTURA', 'A', 76, 100000, 0, 100000, 'ACTIVO', 'uuid-76'),
  (77, 7, '2026-03-02 10:00:00', 'FACTURA', 'A', 77, 100000, 0, 100000, 'ACTIVO', 'uuid-77'),
  (78, 8, '2026-03-02 10:00:00', 'FACTURA', 'A', 78, 100000, 0, 100000, 'ACTIVO', 'uuid-78'),
  (79, 9, '2026-03-02 10:00:00', 'FACTURA', 'A', 79, 100000, 0, 100000, 'ACTIVO', 'uuid-79'),
  (80, 10, '2026-03-02 10:00:00', 'FACTURA', 'A', 80, 100000, 0, 100000, 'ACTIVO', 'uuid-80'),
  (81, 11, '2026-03-02 10:00:00', 'FACTURA', 'A', 81, 100000, 0, 100000, 'ACTIVO', 'uuid-81');
)";

TEST_F(BusquedasPorPagar, UnaClaveDeTresLetrasHallaLosClientesDeLaReglaPorSuIndice) {
  AsegurarAplicacion();
  const QString ruta = RutaBD;
  SqlDirecto(ruta, QString::fromUtf8(kClientesRaros).replace(QStringLiteral("Kelvin"), QChar(0x212A) + QStringLiteral("elvin")));
  // Rows by hand. "clientes": the list of every customer, by Id; "por cobrar": the payment
  // window's customers with a balance (1, 2, 4, 5 and 6 to 11) by name (as stored: upper case first,
  // accented letters after z), ties by Id; "por acreditar": the credit-note window's customers (1, 2
  // and 6 to 11: CHARLIE's and ECO's notes take all, DELTA's UUID is blank), by name, ties by Id; it
  // has no code column (nullptr). The road of the rows of the first two lists: the texts index, the
  // pieces, or nullptr where the list by name is walked in its order (a key a good part of its
  // customers hold, whose pages stop early).
  struct Caso {
    int campo;  // 0 code, 1 name, 2 RFC
    const char* tecla;
    const char* clientes;
    const char* porCobrar;
    const char* porAcreditar;
    const char* indice;
    const char* indicePorCobrar;
  };
  const char* const T = "ClientesTextos VIRTUAL TABLE";
  const char* const P = "PiezasDeClientes";
  const Caso casos[] = {
      {1, "bravo", "1,9,10 | 3 Registros", "1,10,9 | 3 Registros", "1,10,9 | 3 Registros", T, T},
      {1, "RAVO", "1,9,10,11 | 4 Registros", "1,10,9,11 | 4 Registros", "1,10,9,11 | 4 Registros", T, T},
      {1, "papeleria", "7 | 1 Registros", "7 | 1 Registros", "7 | 1 Registros", T, T},
      {1, "ASS", "8 | 1 Registros", "8 | 1 Registros", "8 | 1 Registros", T, T},
      {1, "kelvin", "8 | 1 Registros", "8 | 1 Registros", "8 | 1 Registros", T, T},
      {1, "xyz", " | 0 Registros", " | 0 Registros", " | 0 Registros", T, T},
      {0, "c00", "1,2,3,4,5,6,8 | 7 Registros", "2,8,1,4,5,6 | 6 Registros", nullptr, T, T},
      {0, "C-0", "7 | 1 Registros", "7 | 1 Registros", nullptr, T, T},
      {0, "zzz", "11 | 1 Registros", "11 | 1 Registros", nullptr, T, T},
      {2, "a\"v", "9 | 1 Registros", "9 | 1 Registros", "9 | 1 Registros", T, T},
      {2, "bbb", "1,10 | 2 Registros", "1,10 | 2 Registros", "1,10 | 2 Registros", T, T},
      // Other than ASCII, three characters or more: the pieces.
      {1, "ñez", "6,7 | 2 Registros", "7,6 | 2 Registros", "7,6 | 2 Registros", P, P},
      {1, "NÚÑ", "6 | 1 Registros", "6 | 1 Registros", "6 | 1 Registros", P, P},
      {1, "ÑEZ", "6,7 | 2 Registros", "7,6 | 2 Registros", "7,6 | 2 Registros", P, P},
      // One or two characters: the pieces, their count in one row.
      {1, "ra", "1,9,10,11 | 4 Registros", "1,10,9,11 | 4 Registros", "1,10,9,11 | 4 Registros", P, nullptr},
      {1, "k", "8 | 1 Registros", "8 | 1 Registros", "8 | 1 Registros", P, P},
      {1, "\xE2\x84\xAA", "8 | 1 Registros", "8 | 1 Registros", "8 | 1 Registros", P, P},  // the Kelvin sign
      {1, "\xC5\xBF", "8 | 1 Registros", "8 | 1 Registros", "8 | 1 Registros", P, P},      // the long s
      {1, "ñ", "6,7 | 2 Registros", "7,6 | 2 Registros", "7,6 | 2 Registros", P, P},
      {1, "Ú", "6,11 | 2 Registros", "6,11 | 2 Registros", "6,11 | 2 Registros", P, P},
      {1, "í", "6 | 1 Registros", "6 | 1 Registros", "6 | 1 Registros", P, P},
      {1, "a", "1,2,3,4,6,7,8,9,10,11 | 10 Registros", "2,8,1,10,4,7,6,9,11 | 9 Registros",
       "2,8,1,10,7,6,9,11 | 8 Registros", P, nullptr},
      {1, "q", " | 0 Registros", " | 0 Registros", " | 0 Registros", P, P},
      {0, "c", "1,2,3,4,5,6,7,8,10 | 9 Registros", "2,8,1,10,4,5,7,6 | 8 Registros", nullptr, P, nullptr},
      {0, "-", "7 | 1 Registros", "7 | 1 Registros", nullptr, P, P},
      {2, "x", "7 | 1 Registros", "7 | 1 Registros", "7 | 1 Registros", P, P},
      {2, "\"", "9 | 1 Registros", "9 | 1 Registros", "9 | 1 Registros", P, P},
  };
  // After another computer renames one BRAVO and deletes the other (and his invoice).
  const Caso despues[] = {
      {1, "bravo", "1 | 1 Registros", "1 | 1 Registros", "1 | 1 Registros", T, T},
      {1, "nuevo", "10 | 1 Registros", "10 | 1 Registros", "10 | 1 Registros", T, T},
      {2, "a\"v", " | 0 Registros", " | 0 Registros", " | 0 Registros", T, T},
      {1, "RAVO", "1,11 | 2 Registros", "1,11 | 2 Registros", "1,11 | 2 Registros", T, T},
      {1, "Í", "6,10 | 2 Registros", "10,6 | 2 Registros", "10,6 | 2 Registros", P, P},
      {1, "ví", "10 | 1 Registros", "10 | 1 Registros", "10 | 1 Registros", P, P},
      {2, "\"", " | 0 Registros", " | 0 Registros", " | 0 Registros", P, P},
  };
  const auto estado = [](FrmBusqueda& w) {
    auto* g = Control<Grilla>(w, QStringLiteral("VSBuscar"));
    QStringList ids;
    for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
    return ids.join(u',') + QStringLiteral(" |") + Control<QLabel>(w, QStringLiteral("lblCantRegistros"))->text();
  };
  const auto escribir = [](FrmBusqueda& w, int campo, const QString& texto) {
    Control<QComboBox>(w, QStringLiteral("cmbCampo"))->setCurrentIndex(campo);
    auto* caja = Control<QLineEdit>(w, QStringLiteral("txtBuscar"));
    caja->setText(texto);
    emit caja->textEdited(texto);
  };
  static const QRegularExpression kRecorreClientes(QStringLiteral("SCAN Clientes( |$)"), QRegularExpression::MultilineOption);
  const auto probar = [&](const Caso* desde, const Caso* hasta) {
    for (const int lista : {0, 1, 2}) {
      SCOPED_TRACE(lista == 0 ? "clientes" : lista == 1 ? "por cobrar" : "por acreditar");
      const Consulta consulta = lista == 0   ? Clientes::ConsultaDeBusqueda()
                                : lista == 1 ? ConsultasRecibo::BusquedaDeClientes()
                                             : ConsultasNotaDeCredito::Clientes();
      ASSERT_TRUE(consulta.filtro);
      // The credit notes' list has no code column: its columns are one to the left.
      const int corrimiento = lista == 2 ? 1 : 0;
      const QStringList titulos = lista == 2 ? QStringList{QStringLiteral("Cliente"), QStringLiteral("RFC")}
                                             : QStringList{QStringLiteral("Código"), QStringLiteral("Cliente"),
                                                           QStringLiteral("RFC")};
      // The rule: the list without its own road, filtered over every row.
      Consulta regla = consulta;
      regla.filtro = nullptr;
      FrmBusqueda antes(QStringLiteral("Búsqueda"), regla, ContarFilas(regla));
      FrmBusqueda ahora(QStringLiteral("Búsqueda"), consulta, ContarFilas(consulta));
      for (FrmBusqueda* w : {&antes, &ahora}) {
        w->CargarGrilla(titulos, lista == 2 ? std::vector<int>{5000, 500} : std::vector<int>{1000, 5000, 500});
        w->show();
      }
      for (const Caso* c = desde; c != hasta; ++c) {
        const char* esperado = lista == 0 ? c->clientes : lista == 1 ? c->porCobrar : c->porAcreditar;
        if (!esperado) continue;
        const QString tecla = QString::fromUtf8(c->tecla);
        for (FrmBusqueda* w : {&antes, &ahora}) escribir(*w, c->campo - corrimiento, tecla);
        EXPECT_EQ(estado(ahora), estado(antes)) << c->tecla;
        EXPECT_EQ(estado(ahora), QString::fromUtf8(esperado)) << c->tecla;
        // The rows and their count come from the customers the index or the pieces give, never
        // from every customer.
        const Consulta filtrada = FiltrarConsulta(consulta, 4 - corrimiento, c->campo + 1 - corrimiento, tecla);
        const QString plan = Plan(filtrada);
        const QString planConteo = Plan(Consulta(filtrada.conteo, filtrada.parametrosConteo));
        EXPECT_FALSE(planConteo.contains(kRecorreClientes)) << c->tecla << planConteo.toStdString();
        EXPECT_FALSE(planConteo.contains(QStringLiteral("SCAN ClientesPorAcreditar"))) << c->tecla << planConteo.toStdString();
        if (lista == 2) continue;
        const char* indice = lista == 0 ? c->indice : c->indicePorCobrar;
        if (!indice) continue;
        EXPECT_TRUE(plan.contains(QString::fromLatin1(indice))) << c->tecla << plan.toStdString();
        EXPECT_FALSE(plan.contains(kRecorreClientes)) << c->tecla << plan.toStdString();
      }
    }
  };
  probar(std::begin(casos), std::end(casos));
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Cliente = 'NUEVO BRAVÍSIMO' WHERE Id = 10; "
                                  "DELETE FROM Ventas WHERE Id_Cliente = 9; DELETE FROM Clientes WHERE Id = 9;"));
  probar(std::begin(despues), std::end(despues));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// The customers a short or accented key finds, on a file of a thousand customers and again after
// four thousand more (every one in the three lists: a stamped invoice owed; names begin with a
// number, so that those a key finds are spread over the order by name as real names are): the
// count, the first page and the last page of each list cost the same SQLite steps at both sizes,
// give or take half and a few hundred; where a list by name sorts the customers a key finds (a key
// fewer than a quarter of them hold, or a longer one with an accent), its steps follow those
// customers, as many more as there are.
TEST_F(BusquedasPorPagar, UnaClaveCortaCuestaLoMismoConCincoVecesLosClientes) {
  const QString ruta = RutaBD;
  const auto agregarClientes = [&](int desde, int hasta) {
  SqlDirecto(ruta, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%05d', i), printf('%05d ', i * 7919 % 10007) || "
                       "CASE i % 8 WHEN 0 THEN 'Papelería Núñez' WHEN 1 THEN 'FERRETERÍA' WHEN 2 THEN 'Ñandú' WHEN 3 THEN "
                       "'ÓPTICA' WHEN 4 THEN 'Abarrotes' WHEN 5 THEN 'Aſsa' ELSE 'MATERIALES' END, printf('XAX%06d', i) FROM n; "
                       "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, "
                       "UUID) SELECT 1000 + i, i, '2026-03-02 10:00:00', 'FACTURA', 'A', 1000 + i, 1000, 0, 1000, 'ACTIVO', "
                       "'u' || i FROM n;")
                       .arg(desde)
                       .arg(hasta));
  };
  struct Caso {
    int lista;  // 0 every customer, 1 to collect, 2 to credit
    int columna;
    const char* tecla;
    bool porHallados;  // its steps may follow the customers it finds
  };
  const Caso casos[] = {
      {0, 2, "a", false}, {0, 2, "ñ", false}, {0, 2, "Ú", false}, {0, 1, "c0", false}, {0, 3, "x", false},
      {0, 2, "q", false}, {0, 2, "s", false}, {0, 2, "ÑEZ", true},
      // A quarter of the customers hold ñ and í: the lists by name sort those they find.
      {1, 2, "a", false}, {1, 2, "r", false}, {1, 2, "ñ", true}, {1, 2, "Ó", true}, {1, 1, "c", false},
      {1, 2, "q", false}, {1, 2, "ÓPT", true},
      {2, 1, "a", false}, {2, 1, "R", false}, {2, 1, "í", true}, {2, 1, "Ó", true}, {2, 2, "x", false},
      {2, 1, "q", false},
  };
  const auto consulta = [](int lista) {
    return lista == 0 ? Clientes::ConsultaDeBusqueda()
                      : lista == 1 ? ConsultasRecibo::BusquedaDeClientes() : ConsultasNotaDeCredito::Clientes();
  };
  // Steps and rows found of each case: the count, the first page and the last one.
  const auto medir = [&] {
    // One connection for them all; the program's own upkeep of the file is no key's work.
    return MedirEnConexionNueva(ruta, [&](const SentenciasSqlite& sentencias) {
      std::vector<std::pair<qint64, int>> r;
      for (const Caso& c : casos) {
        const LecturaDeClave l = LeerClave(sentencias, consulta(c.lista), c.lista == 2 ? 3 : 4, c.columna, QString::fromUtf8(c.tecla));
        EXPECT_EQ(l.primera.Filas(), std::min(l.filas, 50)) << c.tecla;
        EXPECT_EQ(l.ultima.Filas(), std::min(l.filas, 50)) << c.tecla;
        r.emplace_back(l.pasos, l.filas);
      }
      return r;
    });
  };
  agregarClientes(101, 1100);
  const auto mil = medir();
  agregarClientes(1101, 5100);
  const auto cincoMil = medir();
  for (size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    const auto [pasosA, a] = mil[i];
    const auto [pasosB, b] = cincoMil[i];
    // The keys find as many more customers as there are (the fixture's few aside), or none.
    if (std::strcmp(c.tecla, "q") == 0) EXPECT_EQ(b, 0);
    else EXPECT_GE(b, 4 * a - 40) << c.lista << ' ' << c.tecla;
    const double permitido = 1.5 * static_cast<double>(pasosA) * (c.porHallados ? static_cast<double>(b) / std::max(a, 1) : 1.0) + 500;
    EXPECT_LE(static_cast<double>(pasosB), permitido)
        << c.lista << ' ' << c.tecla << ": " << pasosA << " -> " << pasosB << " pasos, " << a << " -> " << b;
  }
}

// A one-letter key held by a fifth of the customers, all of them owing and with an invoice to
// credit: with five times the customers, the lists by name show the same first and last pages of
// the holders, in the rule's order (name, then Id), for about the same steps, since a page is found
// walking the list in its order once that is cheaper than sorting every holder.
TEST_F(BusquedasPorPagar, UnaClaveDeUnaQuintaParteCuestaLoMismoConCincoVecesLosClientes) {
  const QString ruta = RutaBD;
  const auto agregarClientes = [&](int desde, int hasta) {
    SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                    "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%05d', i), "
                                    "printf('%05d ', i * 7919 % 10007) || CASE WHEN i % 5 = 0 THEN 'KILO' ELSE 'BETA' END, "
                                    "printf('XAX%06d', i) FROM n; "
                                    "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                    "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, "
                                    "Saldo, Status, UUID) SELECT 1000 + i, i, '2026-03-02 10:00:00', 'FACTURA', 'A', "
                                    "1000 + i, 1000, 0, 1000, 'ACTIVO', 'u' || i FROM n;")
                          .arg(desde)
                          .arg(hasta));
  };
  struct Lista {
    int lista;    // 1 to collect, 2 to credit
    int columnas;
    int columna;  // the name's
  };
  const Lista listas[] = {{1, 4, 2}, {2, 3, 1}};
  // The holders of "k" are the added customers of Id a multiple of five (the fixture's names hold
  // none); the rule's order is the name, then the Id.
  const auto esperados = [&](bool alFinal) {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Id FROM (SELECT Id, Cliente FROM Clientes WHERE Id > 100 AND Id % 5 = 0 ORDER BY Cliente %1, "
                       "Id %1 LIMIT 50) ORDER BY Cliente, Id")
            .arg(alFinal ? QStringLiteral("DESC") : QString()),
        {});
    QStringList ids;
    for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
    return ids;
  };
  const auto ids = [](const Recordset& r) {
    QStringList l;
    for (int i = 0; i < r.Filas(); ++i) l << r.Campo(i, 0).Texto();
    return l;
  };
  // Steps of the count, the first page and the last one, per list.
  const auto medir = [&](int holders) {
    return MedirEnConexionNueva(ruta, [&](const SentenciasSqlite& sentencias) {
      std::vector<qint64> r;
      const QStringList primeros = esperados(false), ultimos = esperados(true);
      for (const Lista& l : listas) {
        const Consulta q = l.lista == 1 ? ConsultasRecibo::BusquedaDeClientes() : ConsultasNotaDeCredito::Clientes();
        const LecturaDeClave k = LeerClave(sentencias, q, l.columnas, l.columna, QStringLiteral("k"));
        EXPECT_EQ(k.filas, holders) << l.lista;
        EXPECT_EQ(ids(k.primera), primeros) << l.lista;
        EXPECT_EQ(ids(k.ultima), ultimos) << l.lista;
        r.push_back(k.pasos);
      }
      return r;
    });
  };
  agregarClientes(101, 2100);
  const auto dosMil = medir(400);
  agregarClientes(2101, 10100);
  const auto diezMil = medir(2000);
  for (size_t i = 0; i < std::size(listas); ++i)
    EXPECT_LE(static_cast<double>(diezMil[i]), 1.5 * static_cast<double>(dosMil[i]) + 500)
        << listas[i].lista << ": " << dosMil[i] << " -> " << diezMil[i] << " pasos";
}

// Where the pieces cannot answer, the list is walked as the rule walks it: a key with a character
// outside the Basic Multilingual Plane (SQLite counts it as one character, the search as two), and
// any short key while another tool has stored a customer's code as a blob (its shown text is the
// program's own).
TEST_F(BusquedasPorPagar, SinPiezasQueRespondanLaListaSeRecorreComoLaRegla) {
  const QString ruta = RutaBD;
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (12, 'C012', 'FLOR 🌹 ROJA', 'F')"));
  const auto filas = [](const Consulta& c) {
    QStringList r;
    const Recordset t = TramoDeConsulta(c, 0, 100);
    for (int i = 0; i < t.Filas(); ++i) r << t.Campo(i, 0).Texto();
    return r.join(u',') + QStringLiteral(" | ") + QString::number(ContarFilas(c));
  };
  struct Caso {
    int columna;
    const char* tecla;
    const char* esperado;  // by hand
  };
  const auto probar = [&](const std::vector<Caso>& casos, bool porPiezas) {
    const Consulta consulta = Clientes::ConsultaDeBusqueda();
    Consulta regla = consulta;
    regla.filtro = nullptr;
    for (const Caso& c : casos) {
      const QString tecla = QString::fromUtf8(c.tecla);
      const Consulta filtrada = FiltrarConsulta(consulta, 4, c.columna, tecla);
      EXPECT_EQ(filas(filtrada), filas(FiltrarConsulta(regla, 4, c.columna, tecla))) << c.tecla;
      if (c.esperado) EXPECT_EQ(filas(filtrada), QString::fromUtf8(c.esperado)) << c.tecla;
      EXPECT_EQ(Plan(filtrada).contains(QStringLiteral("PiezasDeClientes")), porPiezas) << c.tecla;
    }
  };
  probar({{2, "🌹", "12 | 1"}, {2, "🌹 R", "12 | 1"}}, false);
  probar({{1, "2", "2,12 | 2"}, {2, "o", "1,5,12 | 3"}}, true);
  // A number written into these text columns is stored as its text (as the pieces take it); a
  // blob is not. While a code is a blob, every short key walks (its shown text is the rule's alone).
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Codigo = 2.5 WHERE Id = 3"));
  probar({{1, "2", "2,3,12 | 3"}, {1, ".5", "3 | 1"}}, true);
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Codigo = X'433032' WHERE Id = 3"));
  probar({{1, "2", nullptr}, {1, "0", nullptr}, {2, "o", "1,5,12 | 3"}}, false);
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Codigo = 'C003' WHERE Id = 3"));
  probar({{1, "2", "2,12 | 2"}}, true);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace

namespace {

// Buscar in a customer's invoice list: the first row whose column begins with the key, among the
// rows the same key in the same column keeps (as the window filters them before it looks).
struct Hallada {
  int fila;
  bool respondida;  // told by the list's own road, without walking the rows
};
Hallada PrimeraDe(const Consulta& lista, int columna, const QString& clave) {
  const Consulta filtrada = FiltrarConsulta(lista, 6, columna, clave);
  int posicion = -2;
  const bool respondida = filtrada.primera && filtrada.primera(columna, clave, posicion);
  return {PrimeraFilaQueEmpieza(filtrada, 6, columna, clave), respondida};
}
int PorElRecorrido(const Consulta& lista, int columna, const QString& clave) {
  Consulta filtrada = FiltrarConsulta(lista, 6, columna, clave);
  filtrada.primera = nullptr;
  return PrimeraFilaQueEmpieza(filtrada, 6, columna, clave);
}

} // namespace

// A key no row of the list can begin with is told at once: no kind of the file's sales begins so
// (the document), no amount is written so (its form), no total of the customer begins so (the
// totals' index), no balance of his begins so (the balances' index by customer, and his invoices
// with an active credit note). Any other key walks to its row. Rows worked by hand from the fixture; the walk must agree.
TEST_F(BusquedasPorPagar, BuscarEnLasFacturasDeUnClienteDaLaFilaDeLaReglaYSinRecorrerLaQueNoEsta) {
  // BRAVO's receipts: 18 (FACTURA A 00000018, 30.00, 0.00, 30.00), 11 (FACTURA A 00000011, 500.00,
  // 200.00, 200.00 net of its active note; 300.00 stored), 10 (1000.00, 0.00, 1000.00), 17 (FACTURA B 00000017, 250.00, 0.00, 250.00),
  // 12 (NOTA DE VENTA  00000012, 75.00, 0.00, 75.00). His credit-note list: 10, 11 (300.00 stored),
  // 17, 18. A row's place is among those the key keeps: "5" in the receipts' total keeps 11, 17
  // and 12, and 11 begins with it.
  struct Caso {
    const char* lista;
    int columna;
    const char* clave;
    int fila;
    bool respondida;
  };
  const Caso casos[] = {
      // Held by every row, begun by none: the document's folios, the amounts' zeros.
      {"recibos", 2, "0000001", -1, true},  {"recibos", 2, "A 0", -1, true},
      {"recibos", 2, "FACTURAS", -1, true}, {"recibos", 2, "nota", 0, false},
      {"recibos", 2, "factura b", 0, false}, {"recibos", 2, "FACTURA", 0, false},
      {"recibos", 3, "0", -1, true},        {"recibos", 3, "0.00", -1, true},
      {"recibos", 3, "00", -1, true},       {"recibos", 3, "5.", -1, true},
      {"recibos", 3, "5", 0, false},        {"recibos", 3, "25", 0, false},
      {"recibos", 4, "00", -1, true},       {"recibos", 4, "0.0", 0, false},
      {"recibos", 4, "20", 0, false},       {"recibos", 5, "00", -1, true},
      // The balance net of 11's active note (200.00 of its 300.00 stored) is the one looked at.
      {"recibos", 5, "0", -1, true},        {"recibos", 5, "5", -1, true},
      {"recibos", 5, "-", -1, true},        {"recibos", 5, "300", -1, true},
      {"recibos", 5, "200", 0, false},      {"recibos", 5, "2", 0, false},
      {"notas", 2, "0000001", -1, true},    {"notas", 2, "A", -1, true},
      {"notas", 2, "factura b 0000001", 0, false},
      {"notas", 3, "0", -1, true},          {"notas", 3, "50", 0, false},
      {"notas", 4, "00", -1, true},         {"notas", 4, "0", 0, false},
      {"notas", 5, "0", -1, true},          {"notas", 5, "0.00", -1, true},
      {"notas", 5, "5", -1, true},          {"notas", 5, "50", -1, true},
      {"notas", 5, "30", 0, false},         {"notas", 5, "25", 0, false},
      {"notas", 5, "1000.00", 0, false},
  };
  for (const Caso& c : casos) {
    const Consulta lista = QByteArray(c.lista) == "recibos" ? ConsultasRecibo::BusquedaDeFacturas(1, 2)
                                                            : ConsultasNotaDeCredito::Facturas(1);
    const QString clave = QString::fromUtf8(c.clave);
    SCOPED_TRACE(std::string(c.lista) + " " + std::to_string(c.columna) + " " + c.clave);
    const Hallada h = PrimeraDe(lista, c.columna, clave);
    EXPECT_EQ(h.fila, c.fila);
    EXPECT_EQ(h.respondida, c.respondida);
    EXPECT_EQ(PorElRecorrido(lista, c.columna, clave), c.fila);
  }

  // A kind written as a number (kept as the text "777", the column's affinity) that a key of digits
  // begins, and a balance stored as a text (its shown form SQLite's own): the rows are walked to them.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Comprobante = 777 WHERE Id = 17; "
                                    "UPDATE Ventas SET Saldo = '4000000' WHERE Id = 18;"));
  const Hallada tipo = PrimeraDe(ConsultasRecibo::BusquedaDeFacturas(1, 2), 2, QStringLiteral("777"));
  EXPECT_FALSE(tipo.respondida);
  EXPECT_EQ(tipo.fila, 0);
  // The receipts' find box too: "777 B 00000017" holds the key in its kind, not in its folio (the
  // credit notes list invoices alone).
  const Consulta filtrada = FiltrarConsulta(ConsultasRecibo::BusquedaDeFacturas(1, 2), 6, 2, QStringLiteral("777"));
  EXPECT_EQ(Filas(filtrada).join(u' ').section(u'|', 0, 0), QStringLiteral("17"));
  EXPECT_EQ(ContarFilas(filtrada), 1);
  // 18's balance, now the text '4000000', shows 400.00.
  const Hallada saldo = PrimeraDe(ConsultasNotaDeCredito::Facturas(1), 5, QStringLiteral("4"));
  EXPECT_FALSE(saldo.respondida);
  EXPECT_EQ(saldo.fila, 0);
}

// A page of the payment window's customer search away from the rows read (as the scroll bar or
// Ctrl+End leaves the view) skips the customers before it: each costs a look-up, not his sales.
// With five times the sales per customer the page's steps stay the same, and it holds the rule's
// customers: those with a stamped, active sale owed net of its active credit notes, by name, then Id.
TEST_F(BusquedasPorPagar, UnaPaginaLejosDeLosExtremosNoLeeLasVentasDeLosClientesQueSalta) {
  const QString ruta = RutaBD;
  // 400 customers; a third of them with every sale paid, one in seven with a credit note that takes
  // the balance of each sale to nothing.
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                  "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%05d', i), "
                                  "printf('%05d CLIENTE', i * 7919 % 10007), printf('XAX%06d', i) FROM n;"));
  int siguiente = 100000;
  const auto agregarVentas = [&](int porCliente) {
    SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2 * 400 - 1) "
                                    "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, "
                                    "Saldo, Status, UUID) SELECT %1 + i, 101 + i % 400, '2026-03-02 10:00:00', 'FACTURA', "
                                    "'A', %1 + i, 10000, CASE WHEN (101 + i % 400) % 3 = 0 THEN 10000 ELSE 0 END, "
                                    "CASE WHEN (101 + i % 400) % 3 = 0 THEN 0 ELSE 10000 END, 'ACTIVO', 'u' || (%1 + i) FROM n; "
                                    "INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) SELECT Id, 10000, 'ACTIVO' "
                                    "FROM Ventas WHERE Id >= %1 AND Id_Cliente % 7 = 0;")
                           .arg(siguiente)
                           .arg(porCliente));
    siguiente += porCliente * 400;
  };
  // The rule, apart from the program's statements: the customers owed, in order.
  const auto deLaRegla = [&] {
    Conexion c(*GestorBD);
    return FilasUnidas(GestorBD->RetornarDatos(QStringLiteral(
        "SELECT Id, Codigo, Cliente, RFC FROM Clientes WHERE EXISTS (SELECT 1 FROM Ventas v WHERE v.Id_Cliente = "
        "Clientes.Id AND v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo - COALESCE((SELECT "
        "sum(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0) "
        "ORDER BY Cliente, Id")));
  };
  const auto medir = [&] {
    const QStringList regla = deLaRegla();
    return MedirEnConexionNueva(ruta, [&](const SentenciasSqlite& sentencias) {
      const Consulta c = ConsultasRecibo::BusquedaDeClientes();
      const int total = ContarFilas(c);
      EXPECT_EQ(total, regla.size());
      const qint64 antes = sentencias.PasosDelPrograma();
      // Nearer the start than the end: the 150 rows before it are skipped.
      PaginasDeConsulta paginas(c, total);
      EXPECT_EQ(FilasUnidas(paginas.Tramo(150, 10)), regla.mid(150, 10));
      return sentencias.PasosDelPrograma() - antes;
    });
  };
  agregarVentas(2);
  const qint64 dos = medir();
  agregarVentas(8);
  const qint64 diez = medir();
  EXPECT_GT(dos, 0);
  EXPECT_LE(diez, dos + dos / 10 + 50) << dos << " -> " << diez << " pasos";
}
