// The counter invoice after years of sales notes: the list read a page at a time in its order
// (the last row reached without the rows before it), the ticks checked among the ticked notes
// alone, and no statement of opening, ticking or reaching the last row working through more
// rows on a file with five times the notes.
#include "../support/EntornoPrueba.h"
#include "../support/PasosQueCrecen.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/Principal.h"
#include "core/VersionDeBase.h"
#include "core/gui/Grilla.h"
#include "sales/gui/frmFacturaMostrador.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace {

constexpr int kSel = 10;

// Notes 1..n, paid, of customers 1 and 2 (both "PUBLICO EN GENERAL"), note i dated i / 3 days
// after 1 January 2020 with folio 100000 - i: the list, by date and then folio, takes them in
// groups of three, each from the greatest Id down. Every third note (i a multiple of 3) was paid
// by card, the others in cash. Beside them as many sales the list leaves out: invoices, notes
// still owed.
QString Notas(int n) {
  return QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, FormaDePago, PagoEn,
  Moneda, Cotizacion)
SELECT i, 1 + i % 2, datetime('2020-01-01 09:00:00', '+' || (i / 3) || ' days'), 'NOTA DE VENTA', 'NV', 100000 - i,
  10000 * i, 10000 * i, 0, 'ACTIVO', CASE WHEN i % 3 = 0 THEN '04 - Tarjeta de crédito' ELSE '01 - Efectivo' END, 'PUE',
  'MN', 10000 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, FormaDePago, PagoEn,
  Moneda, Cotizacion)
SELECT 1000000 + i, 3, datetime('2020-01-01 10:00:00', '+' || (i / 3) || ' days'),
  CASE WHEN i % 2 = 0 THEN 'FACTURA' ELSE 'NOTA DE VENTA' END, 'X', i, 10000, 0, 10000, 'ACTIVO', '01 - Efectivo', 'PUE',
  'MN', 10000 FROM n;
)")
      .arg(n);
}

// The Id the list shows in row `fila` (from 1) of `n` notes, by the rule above.
int IdDeFila(int fila, int n) {
  if (fila <= 2) return 3 - fila;  // the first group holds notes 1 and 2
  const int grupo = (fila - 3) / 3 + 1, lugar = (fila - 3) % 3;
  const int mayor = std::min(3 * grupo + 2, n);
  return mayor - lugar;
}

class FacturaMostradorConAnos : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
  }
  void TearDown() override {
    delete w;
    EntornoPrueba::TearDown();
  }
  void Base(const QString& nombre, int notas) {
    const QString ruta = AbrirBaseDePrueba(nombre);
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'PUBLICO EN "
                                    "GENERAL', 'XAXX010101000'), (2, 'C2', 'PUBLICO EN GENERAL', 'XAXX010101000'), "
                                    "(3, 'C3', 'Ana López', 'LOAA800101AB1');") +
                         Notas(notas));
  }
  void Abrir() {
    delete w;
    w = new frmFacturaMostrador;
    w->setAbrirVenta([](qint32) {});
    w->show();
    QApplication::processEvents();
    g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
  }
  // Ticks or unticks a row as the user's click does (the row is brought into the view first).
  void Marcar(int fila, bool marcada = true) {
    g->setFilaActual(fila);
    auto* vista = g->findChild<QTableView*>();
    // The view holds a window of the list: the row is the view's current one.
    vista->model()->setData(vista->currentIndex().siblingAtColumn(kSel - 1), marcada ? Qt::Checked : Qt::Unchecked,
                            Qt::CheckStateRole);
  }
  QString Marcadas() const {
    QStringList r;
    for (int f : g->FilasMarcadas(kSel)) r << QString::number(f);
    return r.join(u' ');
  }
  QString Total() { return Control<QLineEdit>(*w, QStringLiteral("txtTotal"))->text(); }

  QPointer<frmFacturaMostrador> w;
  Grilla* g = nullptr;
};

const QString kForma = QStringLiteral("Las formas de pago de todas las notas deben ser la misma");

// 600 notes, over three pages of the grid: every row in the list's order, the last row read first,
// the ticks of rows far apart checked against each other.
TEST_F(FacturaMostradorConAnos, TheRowsOfEveryPageInTheListsOrderAndTheTicksOfFarRows) {
  Base(QStringLiteral("seiscientas.db"), 600);
  Abrir();
  ASSERT_EQ(g->Filas(), 601);
  // The last rows first, straight from the end of the list; then every row from the top.
  for (int f : {600, 599, 598, 597, 1, 2, 3})
    EXPECT_EQ(g->Texto(f, 1), QString::number(IdDeFila(f, 600))) << f;
  EXPECT_EQ(IdDeFila(600, 600), 600);
  EXPECT_EQ(IdDeFila(597, 600), 599);
  EXPECT_EQ(IdDeFila(300, 600), 302);
  for (int f = 1; f <= 600; ++f) {
    ASSERT_EQ(g->Texto(f, 1), QString::number(IdDeFila(f, 600))) << f;
    ASSERT_EQ(g->Texto(f, 6), QString::number(100000 - IdDeFila(f, 600))) << f;
  }
  EXPECT_EQ(g->Texto(600, 2), QStringLiteral("19/07/2020"));  // 200 days after 1 January 2020, a leap year
  EXPECT_EQ(g->Texto(600, 7), QStringLiteral("$600.00"));
  EXPECT_EQ(g->Texto(600, 8), QStringLiteral("04 - Tarjeta de crédito"));

  // Row 1 is note 2 (cash, customer 1); row 2 note 1 (cash, customer 2, the same name); row 300
  // note 302 (cash), row 600 note 600 (card); row 598 note 598 (cash, customer 1). Note i totals i pesos.
  struct Caso {
    const char* nombre;
    std::vector<int> ticks;
    QString marcadas, mensajes, total;
  } casos[] = {
      {"cash from the first page and the last", {1, 2, 300, 598}, "1 2 300 598", "", "$903.00"},
      // The card note lies below the cash ones: it is the one taken back.
      {"card ticked last", {1, 600}, "1", kForma, "$2.00"},
      // The card note ticked first lies below too: still the one taken back, the total as it was.
      {"card ticked first", {600, 300}, "300", kForma, "$600.00"},
      {"untick", {1, 300, -1}, "300", "", "$302.00"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (int f : g->FilasMarcadas(kSel)) g->setMarcada(f, kSel, false);
    Control<QLineEdit>(*w, QStringLiteral("txtTotal"))->clear();
    dialogos->Limpiar();
    QString total;
    for (int t : c.ticks) {
      Marcar(std::abs(t), t > 0);
      if (!Total().isEmpty()) total = Total();
    }
    EXPECT_EQ(Marcadas(), c.marcadas);
    EXPECT_EQ(dialogos->Textos().join(u'|'), c.mensajes);
    EXPECT_EQ(total, c.total);
  }
}

// Opening the window, ticking notes of the first page, reaching the last row and ticking it (its
// card refused): the same statements on a file of 1,000 notes and one of 5,000, none of them
// reading more rows on the larger; the count of the list is kept by the database.
TEST_F(FacturaMostradorConAnos, NoStatementWorksThroughTheNotes) {
  const auto medir = [&](const QString& nombre, int notas) {
    Base(nombre, notas);
    dialogos->Limpiar();
    SentenciasSqlite t;
    Abrir();
    Marcar(1);
    Marcar(2);
    const int ultima = g->Filas() - 1;
    EXPECT_EQ(ultima, notas);
    g->setFilaActual(ultima);
    QApplication::processEvents();
    EXPECT_EQ(g->Texto(ultima, 1), QString::number(3 * (notas / 3)));
    Marcar(ultima);
    EXPECT_EQ(Marcadas(), QStringLiteral("1 2"));
    EXPECT_EQ(dialogos->Textos(), QStringList{kForma});
    delete w;
    return t.Pasos();
  };
  const PasosDeSentencias mil = medir(QStringLiteral("mil.db"), 1000);
  const PasosDeSentencias cincoMil = medir(QStringLiteral("cincomil.db"), 5000);
  EXPECT_GE(cincoMil.size(), 3u);
  const QStringList crecen = QueCrecen(mil, cincoMil);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

// From the last row up, a page at a time: each page is read from the first row read of the page
// below it, so the eighth page above the last costs what the first does, and every row is the
// rule's. A note without a folio on the date of that first row does not compare with it: the
// page is then counted from the end, and the note is still in its place (first of its date).
TEST_F(FacturaMostradorConAnos, ScrollingUpFromTheEndReadsEachPageFromTheOneBelow) {
  constexpr int n = 5000;
  // Rows 4863..4865 are the notes of day 1621 (4865, 4864, 4863); the note without a folio, paid,
  // goes before them, and the rows after it move one down.
  constexpr int kSinFolio = 9000000, kFilaSinFolio = 4863;
  for (const bool sinFolio : {false, true}) {
    SCOPED_TRACE(sinFolio ? "a note without a folio" : "every note with its folio");
    Base(sinFolio ? QStringLiteral("sinfolio.db") : QStringLiteral("subir.db"), n);
    if (sinFolio)
      SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, "
                                        "Saldo, Status, FormaDePago, PagoEn, Moneda, Cotizacion) VALUES (%1, 1, "
                                        "datetime('2020-01-01 09:00:00', '+1621 days'), 'NOTA DE VENTA', 'NV', NULL, 10000, "
                                        "10000, 0, 'ACTIVO', '01 - Efectivo', 'PUE', 'MN', 10000)")
                                 .arg(kSinFolio));
    const int filas = sinFolio ? n + 1 : n;
    const auto esperado = [&](int fila) {
      if (!sinFolio || fila < kFilaSinFolio) return IdDeFila(fila, n);
      return fila == kFilaSinFolio ? kSinFolio : IdDeFila(fila - 1, n);
    };
    SentenciasSqlite t;
    const auto pasos = [&] {
      qint64 k = 0;
      for (const auto& [sql, p] : t.Pasos())
        if (!sql.contains(QStringLiteral("sqlite_")) && !sql.startsWith(QStringLiteral("PRAGMA")) &&
            !sql.startsWith(QStringLiteral("ANALYZE")))
          k += p;
      return k;
    };
    Abrir();
    auto* vista = g->findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    vista->setFocus();
    QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(g->FilaActual(), filas);
    EXPECT_EQ(g->Texto(filas, 1), QString::number(esperado(filas)));
    // The page of 256 rows that holds the last row, then each page above it.
    const int ultimaPagina = (filas - 1) / 256;
    std::vector<qint64> porPagina;
    for (int k = 1; k <= 8; ++k) {
      const int pagina = ultimaPagina - k;
      const qint64 antes = pasos();
      g->setFilaSuperior(256 * pagina + 100);
      (void)w->grab();
      QApplication::processEvents();
      porPagina.push_back(pasos() - antes);
      for (int fila : {256 * pagina + 1, 256 * pagina + 100, 256 * pagina + 256})
        EXPECT_EQ(g->Texto(fila, 1), QString::number(esperado(fila))) << fila;
      if (sinFolio && pagina == (kFilaSinFolio - 1) / 256)
        EXPECT_EQ(g->Texto(kFilaSinFolio, 1), QString::number(kSinFolio));
    }
    ASSERT_GT(porPagina.front(), 0);
    EXPECT_LE(static_cast<double>(porPagina.back()), 1.5 * static_cast<double>(porPagina.front()) + 500)
        << porPagina.front() << " -> " << porPagina.back() << " pasos";
    delete w;
  }
}

// A file of the version before the notes' index, upgraded by the program: every row kept, the
// indexes of the lists and counts there, and the list the same.
TEST_F(FacturaMostradorConAnos, AnOlderFileUpgradesKeepingEveryRow) {
  Base(QStringLiteral("anterior.db"), 600);
  const QString ruta = RutaBD;
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Recibos (Id_Factura, Serie, Folio) VALUES (1, 'P', '7'); INSERT INTO "
                                  "Notas_de_Creditos (Id_Venta, Serie, Folio) VALUES (1, 'NC', 3);"));
  const QString filas = QStringLiteral("SELECT (SELECT count(*) || ':' || sum(Id) || ':' || sum(Saldo) FROM Ventas) || '|' || "
                                       "(SELECT count(*) FROM Recibos) || '|' || (SELECT count(*) FROM "
                                       "Notas_de_Creditos) || '|' || (SELECT count(*) FROM Clientes)");
  const QString indices = QStringLiteral(
      "SELECT COALESCE(group_concat(name, ' '), '') FROM (SELECT name FROM sqlite_master WHERE name IN ('Ventas_NotasPagadas', "
      "'Ventas_ConSaldo', 'Recibos_UltimoEmitido', 'Notas_de_Creditos_UltimoEmitido') ORDER BY name)");
  const QString antes = ConsultaDirecta(ruta, filas);
  // 1,200 sales (Ids 1..600 and 1000001..1000600: 2 x 180,300 + 600,000,000), the 600 beside the
  // notes owing 1 peso each.
  EXPECT_EQ(antes, QStringLiteral("1200:600360600:6000000|1|1|3"));
  SqlDirecto(ruta, QStringLiteral("DROP INDEX Ventas_NotasPagadas; DROP INDEX Ventas_ConSaldo; DROP INDEX "
                                  "Recibos_UltimoEmitido; DROP INDEX Notas_de_Creditos_UltimoEmitido; PRAGMA user_version = 20;"));
  EXPECT_EQ(ConsultaDirecta(ruta, indices), QString());
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ConsultaDirecta(ruta, filas), antes);
  EXPECT_EQ(ConsultaDirecta(ruta, indices), QStringLiteral("Notas_de_Creditos_UltimoEmitido Recibos_UltimoEmitido "
                                                           "Ventas_ConSaldo Ventas_NotasPagadas"));
  Abrir();
  ASSERT_EQ(g->Filas(), 601);
  EXPECT_EQ(g->Texto(600, 1), QStringLiteral("600"));
  EXPECT_EQ(g->Texto(1, 1), QStringLiteral("2"));
}

} // namespace
