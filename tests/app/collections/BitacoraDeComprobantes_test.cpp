// The documents tree reads its documents in runs of rows: with more documents of each kind than
// one run holds, every one still comes, once, in order (customer and Id for sales, Id for receipts
// and credit notes), and the runs of one customer's sales stop at his.
#include "collections/BitacoraDeComprobantes.h"
#include "support/EntornoPrueba.h"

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
    SqlDirecto(AbrirBaseDePrueba(), QString::fromLatin1(kFixture));
  }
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

}  // namespace
