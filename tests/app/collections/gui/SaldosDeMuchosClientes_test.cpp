// The receivables control over tens of thousands of customers that owe: every row where the rule
// puts it, read from either end of the list and written whole by the export; its last row, a row
// clicked and a key in the file-name box costing about the same on a file with five times the
// customers, and its exports and print no more than half again the list's own statement.
#include "support/EntornoPrueba.h"
#include "support/SentenciasSqlite.h"
#include "support/Ventanas.h"

#include "collections/CuentasPorCobrar.h"
#include "collections/gui/frmCtrlCxC.h"
#include "core/Config.h"
#include "core/Principal.h"
#include "core/gui/Grilla.h"
#include "reports/LectorXlsx.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Customers 1..n, customer i named "CLIENTE " and n + 1 - i in six digits (the names sort from
// customer n down to 1), each owing i pesos and 25 cents in one active invoice; every seventh
// also owes 50 dollars. `sinNombre` customers without a name (n + 1 on) owe 7 pesos each. A paid
// invoice and a cancelled one owe nothing.
QString Deudores(int n, int sinNombre = 3) {
  return QStringLiteral(R"(
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('D%06d', i), printf('CLIENTE %06d', %1 + 1 - i),
  'XAXX010101000' FROM c;
WITH RECURSIVE c(i) AS (SELECT %1 + 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1 + %2)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, 'SN' || i, NULL, 'XAXX010101000' FROM c;
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1 + %2)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, Moneda)
SELECT i, i, '2026-11-01 10:00:00', 'FACTURA', 'A', i, s, 0, s, 'ACTIVO', 'MN'
FROM (SELECT i, CASE WHEN i > %1 THEN 70000 ELSE i * 10000 + 2500 END AS s FROM c);
WITH RECURSIVE c(i) AS (SELECT 7 UNION ALL SELECT i + 7 FROM c WHERE i + 7 <= %1)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, Moneda)
SELECT 1000000 + i, i, '2026-11-02 10:00:00', 'FACTURA', 'B', i, 500000, 0, 500000, 'ACTIVO', 'USD' FROM c;
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, Moneda)
VALUES (2000001, 1, '2026-11-03 10:00:00', 'FACTURA', 'C', 1, 90000, 90000, 0, 'ACTIVO', 'MN'),
  (2000002, 2, '2026-11-03 10:00:00', 'FACTURA', 'C', 2, 90000, 0, 90000, 'CANCELADO', 'MN');
)")
      .arg(n)
      .arg(sinNombre);
}

// 1234567 -> "1,234,567".
QString ConComas(qint64 v) {
  QString t = QString::number(v);
  for (qsizetype i = t.size() - 3; i > 0; i -= 3) t.insert(i, u',');
  return t;
}

// The rows the rule gives for Deudores(n), as "Id|name|currency|balance": the customers without a
// name first (a name that is none sorts first), by Id, then by name, each peso row before its
// dollar row.
QStringList FilasEsperadas(int n, int sinNombre = 3) {
  QStringList r;
  for (int i = n + 1; i <= n + sinNombre; ++i) r << QStringLiteral("%1||MN|$7.00").arg(i);
  for (int i = n; i >= 1; --i) {
    const QString nombre = QStringLiteral("CLIENTE %1").arg(n + 1 - i, 6, 10, QChar(u'0'));
    r << QStringLiteral("%1|%2|MN|$%3.25").arg(i).arg(nombre, ConComas(i));
    if (i % 7 == 0) r << QStringLiteral("%1|%2|USD|$50.00").arg(i).arg(nombre);
  }
  return r;
}

// What the customers owe in all: the peso balances (n(n+1)/2 pesos, 25 cents each, and 7 pesos
// each of the nameless), then 50 dollars per seventh customer.
QString TotalEsperado(int n, int sinNombre = 3) {
  const qint64 centavos = qint64(n) * (n + 1) / 2 * 100 + qint64(n) * 25 + qint64(sinNombre) * 700;
  return QStringLiteral("$%1.%2 MN / $%3.00 USD")
      .arg(ConComas(centavos / 100))
      .arg(centavos % 100, 2, 10, QChar(u'0'))
      .arg(ConComas(qint64(n / 7) * 50));
}

QString Fila(const Grilla& g, int f) {
  QStringList t;
  for (int c = 1; c <= 4; ++c) t << g.Texto(f, c);
  return t.join(u'|');
}

// Lets the page reads the paint asked for run.
void Asentar() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

using PasosDeSentencias = std::map<QString, qint64>;

PasosDeSentencias Resta(const PasosDeSentencias& despues, const PasosDeSentencias& antes) {
  PasosDeSentencias r;
  for (const auto& [sql, n] : despues) {
    const auto a = antes.find(sql);
    if (const qint64 d = n - (a == antes.end() ? 0 : a->second); d > 0) r[sql] = d;
  }
  return r;
}

qint64 Suma(const PasosDeSentencias& p) {
  qint64 s = 0;
  for (const auto& [sql, n] : p) s += n;
  return s;
}

class SaldosDeMuchosClientes : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
    ASSERT_TRUE(salida.isValid());
  }

  QTableView* Vista(const Grilla& g) { return g.findChild<QTableView*>(); }

  // Exports through the window's buttons into the test's folder; the file written.
  QString Exportar(frmCtrlCxC& w, const char* boton) {
    Control<QLineEdit>(w, QStringLiteral("txtCarpeta"))->setText(salida.path());
    Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("saldos"));
    dialogos->Limpiar();
    Control<QPushButton>(w, QString::fromLatin1(boton))->click();
    EXPECT_EQ(dialogos->Mostrados().size(), 1u) << boton;
    if (dialogos->Mostrados().empty()) return {};
    EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Exportación finalizada")) << boton;
    return dialogos->Mostrados().back().texto;
  }

  QTemporaryDir salida;
};

// 20,000 customers and 600 without a name (23,457 rows): longer than the grid's window and than an
// export's run, and the nameless more than two pages. Read from the last row up, as a clerk scrolls
// back from the end, every row is the rule's, the nameless customers at the top included; the
// spreadsheet holds them all in the same order.
TEST_F(SaldosDeMuchosClientes, EveryRowWhereTheRuleSaysFromEitherEnd) {
  constexpr int n = 20000, sinNombre = 600;
  AbrirBaseDePrueba();
  SqlDirecto(RutaBD, Deudores(n, sinNombre));
  const QStringList esperadas = FilasEsperadas(n, sinNombre);
  ASSERT_EQ(esperadas.size(), 23457);

  frmCtrlCxC w;
  w.show();
  Asentar();
  auto* g = Control<Grilla>(w, QStringLiteral("vsCliente"));
  ASSERT_EQ(g->Filas() - 1, esperadas.size());
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(), TotalEsperado(n, sinNombre));

  Vista(*g)->setFocus();
  QTest::keyClick(Vista(*g), Qt::Key_End, Qt::ControlModifier);
  Asentar();
  EXPECT_EQ(g->FilaActual(), g->Filas() - 1);
  EXPECT_EQ(Fila(*g, g->Filas() - 1), QStringLiteral("1|CLIENTE 020000|MN|$1.25"));
  QStringList leidas;
  for (int f = g->Filas() - 1; f >= 1; --f) leidas.prepend(Fila(*g, f));
  EXPECT_EQ(leidas, esperadas);

  const QString xlsx = Exportar(w, "cmdExportarXls");
  QStringList hoja = LeerHoja(xlsx).split(u'\n');
  const qsizetype encabezado = hoja.indexOf(QStringLiteral("Cliente\tMoneda\tSaldo"));
  ASSERT_GE(encabezado, 0);
  hoja = hoja.mid(encabezado + 1);
  while (!hoja.isEmpty() && hoja.last().isEmpty()) hoja.removeLast();
  QStringList escritas;
  for (const QString& e : esperadas) escritas << e.section(u'|', 1).replace(u'|', u'\t');
  const QString total = TotalEsperado(n, sinNombre);
  escritas << QStringLiteral("Total por cobrar\tMN\t$") + total.section(u'$', 1, 1).section(u' ', 0, 0)
           << QStringLiteral("Total por cobrar\tUSD\t$") + total.section(u'$', 2, 2).section(u' ', 0, 0);
  EXPECT_EQ(hoja, escritas);
}

// The same actions on 6,000 and 30,000 customers (6,860 and 34,288 rows). Moving to the last row,
// clicking the row at the top of the grid's window there and a key in the file-name box cost on
// the larger at most twice their steps on the smaller and 500 more (a walk over the rows before
// them costs five times as much); each export and the print, on the larger, no more than half
// again the steps of the list's one statement read whole.
TEST_F(SaldosDeMuchosClientes, NoActionWalksTheRowsBeforeWhatItReads) {
  struct Medidas {
    PasosDeSentencias fin, clic, tecla;
    qint64 pdf = 0, xlsx = 0, imprimir = 0, lista = 0;
  };
  const auto medir = [&](const QString& nombre, int n) {
    AbrirBaseDePrueba(nombre);
    SqlDirecto(RutaBD, Deudores(n));
    SentenciasSqlite t;
    Medidas m;
    auto w = std::make_unique<frmCtrlCxC>();
    w->show();
    Asentar();
    auto* g = Control<Grilla>(*w, QStringLiteral("vsCliente"));
    auto* vista = Vista(*g);
    const auto accion = [&](const std::function<void()>& hacer) {
      const PasosDeSentencias antes = t.Pasos();
      hacer();
      Asentar();
      return Resta(t.Pasos(), antes);
    };
    m.fin = accion([&] {
      vista->setFocus();
      QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
    });
    EXPECT_EQ(Fila(*g, g->Filas() - 1), QStringLiteral("1|CLIENTE %1|MN|$1.25").arg(n, 6, 10, QChar(u'0')));
    m.clic = accion([&] {
      const QModelIndex i = vista->model()->index(0, 1);
      vista->scrollTo(i);
      QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(i).center());
    });
    EXPECT_GT(g->FilaActual(), 1);
    EXPECT_EQ(Fila(*g, g->FilaActual()), FilasEsperadas(n).at(g->FilaActual() - 1));
    m.tecla = accion([&] {
      auto* archivo = Control<QLineEdit>(*w, QStringLiteral("txtArchivo"));
      archivo->setFocus();
      QTest::keyClick(archivo, Qt::Key_A);
    });
    m.pdf = Suma(accion([&] { EXPECT_FALSE(Exportar(*w, "cmdExportarPdf").isEmpty()); }));
    m.xlsx = Suma(accion([&] { EXPECT_FALSE(Exportar(*w, "cmdExportarXls").isEmpty()); }));
    m.imprimir = Suma(accion([&] {
      Control<QPushButton>(*w, QStringLiteral("cmdImprimir"))->click();
      EXPECT_NE(w->UltimaVistaPrevia(), nullptr);
      if (w->UltimaVistaPrevia()) w->UltimaVistaPrevia()->close();
    }));
    w.reset();
    const PasosDeSentencias antes = t.Pasos();
    EXPECT_EQ(CuentasPorCobrar::SaldosDeClientes().size(), static_cast<size_t>(FilasEsperadas(n).size()));
    m.lista = Resta(t.Pasos(), antes)[CuentasPorCobrar::SentenciaDeSaldos()];
    return m;
  };
  const Medidas chico = medir(QStringLiteral("seismil.db"), 6000);
  const Medidas grande = medir(QStringLiteral("treintamil.db"), 30000);

  for (const auto& [accion, a, b] : {std::tuple{"última fila", chico.fin, grande.fin},
                                     std::tuple{"clic en una fila", chico.clic, grande.clic},
                                     std::tuple{"tecla en txtArchivo", chico.tecla, grande.tecla}}) {
    // Summed over the action's statements: which page the paint asks for first, and so by which
    // end it is read, depends on where the grid's window falls in the list.
    QStringList grandes;
    for (const auto& [sql, n] : b) grandes << QStringLiteral("%1 pasos: %2").arg(n).arg(sql);
    EXPECT_LE(Suma(b), 2 * Suma(a) + 500) << accion << ": " << Suma(a) << " pasos con 6,000 clientes\n"
                                          << grandes.join(u'\n').toStdString();
  }
  ASSERT_GT(grande.lista, 0);
  for (const auto& [salida, pasos] : {std::pair{"pdf", grande.pdf}, std::pair{"xlsx", grande.xlsx},
                                      std::pair{"impresión", grande.imprimir}})
    EXPECT_LE(pasos, grande.lista * 3 / 2) << salida << ": " << pasos << " pasos; la lista entera, " << grande.lista;
}

} // namespace
