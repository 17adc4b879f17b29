// The documents tree reads its documents in runs of rows: with more documents of each kind than
// one run holds, every one still comes, once, in order (customer and Id for sales, Id for receipts
// and credit notes), and the runs of one customer's sales stop at his.
#include "collections/BitacoraDeComprobantes.h"
#include "support/EntornoPrueba.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace {

using BitacoraDeComprobantes::Nodo;
using BitacoraDeComprobantes::Tipo;

// 45,000 sales (well past two runs) of customers 1 to 3 by turns (Id mod 3, plus 1), every tenth a
// sales note, the rest invoices, and one quote that is neither; a receipt and a credit note for
// each of the first 25,000 sales.
const char* kFixture = R"(
INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (1, 'C1', 'UNO'), (2, 'C2', 'DOS'), (3, 'C3', 'TRES');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000)
INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Folio, Status, Total)
SELECT i, i % 3 + 1, CASE WHEN i % 10 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, i, 'ACTIVO', 100 FROM n;
INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Folio, Status, Total) VALUES (45001, 1, 'COTIZACION', 45001, 'ACTIVO', 1);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000)
INSERT INTO Recibos (Id, Id_Factura, Folio, status) SELECT i, i, i, 'ACTIVO' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000)
INSERT INTO Notas_de_Creditos (Id, Id_Venta, Folio, Status) SELECT i, i, i, 'ACTIVO' FROM n;
)";

class BitacoraDeComprobantesTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromLatin1(kFixture));
  }
  QString ruta;
};

// What the tree must hand: the sales of each customer asked for (0: all) by customer and Id, then
// the receipts and credit notes of those sales by Id. Worked from the fixture's rule.
std::vector<std::pair<Tipo, qint32>> Esperados(qint32 cliente) {
  std::vector<std::pair<Tipo, qint32>> e;
  for (qint32 c = 1; c <= 3; ++c)
    if (cliente == 0 || cliente == c)
      for (qint32 i = 1; i <= 45000; ++i)
        if (i % 3 + 1 == c) e.emplace_back(Tipo::Venta, i);
  for (Tipo t : {Tipo::Recibo, Tipo::NotaDeCredito})
    for (qint32 i = 1; i <= 25000; ++i)
      if (cliente == 0 || i % 3 + 1 == cliente) e.emplace_back(t, i);
  return e;
}

TEST_F(BitacoraDeComprobantesTest, EveryDocumentComesOncePastTheFirstRuns) {
  for (qint32 cliente : {0, 2}) {
    SCOPED_TRACE(cliente);
    const auto esperados = Esperados(cliente);
    std::vector<std::pair<Tipo, qint32>> vistos;
    size_t conPadreMal = 0;
    // A run that starts over would never end: more nodes than documents stop it.
    EXPECT_NO_THROW(BitacoraDeComprobantes::RecorrerDocumentos(cliente, [&](const Nodo& n) {
      vistos.emplace_back(n.tipo, n.id);
      const qint32 padre = n.tipo == Tipo::Venta ? n.id % 3 + 1 : n.id;
      if (n.padre != padre) ++conPadreMal;
      if (vistos.size() > esperados.size()) throw std::runtime_error("más nodos que documentos");
    }));
    EXPECT_EQ(vistos.size(), esperados.size());
    EXPECT_TRUE(vistos == esperados);
    EXPECT_EQ(conPadreMal, 0u);
  }
  // Every sale of all three customers: more than two runs of 20,000.
  EXPECT_EQ(Esperados(0).size(), 45000u + 25000u + 25000u);
}

// A document is pending only while an attempt of its own kind is open (prepared or sent): the
// sales, receipts and credit notes share Ids, and settled or discarded attempts mark nothing.
TEST_F(BitacoraDeComprobantesTest, PendingOnlyWithAnOpenAttemptOfItsOwnKind) {
  SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES "
                         "('FACTURA', 7, 'A', 7, 'ENVIADO'), ('PAGO', 8, 'P', 8, 'PREPARADO'), "
                         "('PAGO_SUSTITUTO', 9, 'P', 9, 'ENVIADO'), ('NOTA_CREDITO', 10, 'NC', 10, 'PREPARADO'), "
                         "('FACTURA', 11, 'A', 11, 'TIMBRADO'), ('PAGO', 12, 'P', 12, 'DESHECHO'), "
                         "('NOTA_CREDITO', 13, 'NC', 13, 'DESHECHO');"));
  const std::set<std::pair<Tipo, qint32>> esperados = {
      {Tipo::Venta, 7}, {Tipo::Recibo, 8}, {Tipo::Recibo, 9}, {Tipo::NotaDeCredito, 10}};
  for (qint32 cliente : {0, 2}) {
    SCOPED_TRACE(cliente);
    std::set<std::pair<Tipo, qint32>> pendientes;
    BitacoraDeComprobantes::RecorrerDocumentos(cliente, [&](const Nodo& n) {
      if (n.pendiente) pendientes.emplace(n.tipo, n.id);
    });
    std::set<std::pair<Tipo, qint32>> deSuCliente;
    for (const auto& e : esperados)
      if (cliente == 0 || e.second % 3 + 1 == cliente) deSuCliente.insert(e);
    EXPECT_EQ(pendientes, deSuCliente);
  }
}

}  // namespace
