// The customer search of the payment window after years of stamped sales: the customers it offers
// and their order, and no statement of the search working through more sales on a file with five
// times as many, most of them long paid.
#include "../support/EntornoPrueba.h"
#include "../support/PasosQueCrecen.h"
#include "../support/Ventanas.h"

#include "collections/gui/frmRegistrarCobros.h"
#include "core/Config.h"
#include "core/Principal.h"
#include "core/gui/Grilla.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// Forty customers; customer c is named "CLIENTE " followed by 100 - c, so that the names sort
// from customer 40 down to 1. Customers 1 to 20 have one stamped invoice still owed: 5 and 10
// with an active credit note for all of it, 15 with a cancelled one, 20 with a credit note still
// pending. Beside them `n` stamped invoices long paid, one in ten cancelled, spread over all forty.
QString Ventas(int n) {
  return QStringLiteral(R"(
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%02d', i), 'CLIENTE ' || (100 - i),
  printf('XAX0101%02d000', i) FROM c;
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID)
SELECT i, i, '2026-11-01 10:00:00', 'FACTURA', 'A', i, 1000000, 0, 1000000, 'ACTIVO', 'UUID-' || i FROM c;
INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Total, Status) VALUES (5, 'NC', 1, 1000000, 'ACTIVO'),
  (10, 'NC', 2, 1000000, 'ACTIVO'), (15, 'NC', 3, 1000000, 'CANCELADO'), (20, 'NC', 4, 1000000, 'PENDIENTE');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, UUID)
SELECT 100 + i, 1 + i % 40, datetime('2020-01-01 10:00:00', '+' || (i / 5) || ' days'), 'FACTURA', 'A', 100 + i, 1000000,
  1000000, 0, CASE WHEN i % 10 = 3 THEN 'CANCELADO' ELSE 'ACTIVO' END, 'UUID-P' || i FROM n;
)")
      .arg(n);
}

class ClientesConSaldoConAnos : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
  }
  void TearDown() override {
    delete v.data();
    EntornoPrueba::TearDown();
  }
  // Opens the window, presses the customer button and takes the row of `codigo` in the search;
  // the codes the search listed, in its order.
  QStringList Buscar(const QString& codigo) {
    delete v.data();
    v = new frmRegistrarCobros;
    v->show();
    QApplication::processEvents();
    QStringList codigos;
    AlMostrarModal([&codigos, codigo](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      for (int f = 1; f < g->Filas(); ++f) {
        codigos << g->Texto(f, 2);
        if (codigos.back() == codigo) g->setFilaActual(f);
      }
      Pulsar(d, 0);
    });
    Control<QPushButton>(*v, QStringLiteral("cmdSelCliente"))->click();
    return codigos;
  }
  QPointer<frmRegistrarCobros> v;
};

// Owed, by name: customers 20 down to 1, less 5 and 10 (their credit notes cover all); 15's note
// is cancelled and 20's still pending, so both owe.
const QStringList kConSaldo = {"C20", "C19", "C18", "C17", "C16", "C15", "C14", "C13", "C12",
                               "C11", "C09", "C08", "C07", "C06", "C04", "C03", "C02", "C01"};

TEST_F(ClientesConSaldoConAnos, TheCustomersThatOweInNameOrder) {
  AbrirBaseDePrueba();
  SqlDirecto(RutaBD, Ventas(300));
  EXPECT_EQ(Buscar(QStringLiteral("C07")), kConSaldo);
  EXPECT_EQ(Control<QLineEdit>(*v, QStringLiteral("txtId_Cliente"))->text(),
            QStringLiteral("C07 - CLIENTE 93 - RFC XAX010107000"));
  // Paid off: no longer offered.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Pagado = Total, Saldo = 0 WHERE Id = 7"));
  QStringList sin7 = kConSaldo;
  sin7.removeAll(QStringLiteral("C07"));
  EXPECT_EQ(Buscar(QStringLiteral("C01")), sin7);
}

// The search, on a file of 1,000 paid sales and one of 5,000: the same statements, none reading
// more rows on the larger.
TEST_F(ClientesConSaldoConAnos, TheSearchWorksThroughNoPaidSales) {
  const auto medir = [&](const QString& nombre, int n) {
    AbrirBaseDePrueba(nombre);
    SqlDirecto(RutaBD, Ventas(n));
    SentenciasSqlite t;
    EXPECT_EQ(Buscar(QStringLiteral("C01")), kConSaldo);
    delete v.data();
    return t.Pasos();
  };
  const PasosDeSentencias mil = medir(QStringLiteral("mil.db"), 1000);
  const PasosDeSentencias cincoMil = medir(QStringLiteral("cincomil.db"), 5000);
  EXPECT_GE(cincoMil.size(), 2u);
  const QStringList crecen = QueCrecen(mil, cincoMil);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

} // namespace
