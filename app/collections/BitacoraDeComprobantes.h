#pragma once
// The documents issued to customers as a tree: each customer with sales notes or invoices, under
// it its sales, under each sale its payment receipts and then its credit notes. Every node is
// told by its kind and the row's Id (its key), never by its text; customers by their Id, never by
// their name (two customers may share one).
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace BitacoraDeComprobantes {

enum class Tipo { Cliente, Venta, Recibo, NotaDeCredito };

struct Nodo {
  Tipo tipo = Tipo::Cliente;
  qint32 id = 0;
  // The customer of a sale, the sale of a receipt or a credit note; 0 for a customer.
  qint32 padre = 0;
  // The customer's name, or the sale's kind ("FACTURA", "NOTA DE VENTA").
  QString nombre;
  QString folio; // as stored
  QString status;
  // Its stamping was sent and is not settled (its folio is reserved, a stamp may exist).
  bool pendiente = false;
};

// The customers that have at least one sales note or invoice, by Id; `idCliente` below 1 means
// every customer, otherwise only that one (none when it has no sales).
std::vector<Nodo> Clientes(qint32 idCliente);
// Those customers with an Id after `despuesDe` and up to `hasta`, by Id, at most `cuantos` of them
// (below 0: all): the tree reads them a page at a time as it shows them, from the key's index.
std::vector<Nodo> Clientes(qint32 idCliente, qint32 despuesDe, qint32 hasta, int cuantos);

// Every sale of the customer (below 1: of every customer) by customer and Id, then every receipt
// and every credit note of those sales, each group by Id: three queries whatever the number of
// documents.
std::vector<Nodo> Documentos(qint32 idCliente);
// The same documents in the same order, handed one by one: read a run of rows at a time, so
// every document of years of sales never sits in memory at once.
void RecorrerDocumentos(qint32 idCliente, const std::function<void(const Nodo&)>& cada);
// A page of each customer's documents in the tree's order: up to `cuantas` of its sales with an Id
// after the one paired with it, by Id, each followed by its receipts, then its credit notes, each
// by Id. Each page is read from the customer's index at its first sale and ends at its last: never
// the sales before it, nor a sort of all of them. `mas` tells, for each customer, whether sales
// remain after its page.
struct Pagina {
  std::vector<Nodo> nodos;
  bool mas = false;
};
std::vector<Pagina> PaginasDeDocumentos(const std::vector<std::pair<qint32, qint32>>& clientes, int cuantas);

// The customer of a document of the table ("Ventas", "Recibos", "Notas_de_Creditos") by its Id:
// a sale's own, a receipt's or a credit note's sale's; 0 when the row is not there (deleted).
qint32 ClienteDelDocumento(const QString& tabla, qint64 id);

// "CLIENTE", "FACTURA", "RECIBO_" or "N_CRED_" followed by the Id.
QString Clave(const Nodo& n);
// The text the tree shows: the customer's name, "FACTURA 102", " RECIBO DE PAGO 7",
// " NOTA DE CRÉDITO 3"; a document whose stamping is not settled ends in " (TIMBRADO PENDIENTE)".
QString Texto(const Nodo& n);
// The picture's key: "cliente", "factura", "recibo", "nc", with "_cancel" for any status other
// than "ACTIVO" (an empty one too), except on a document whose stamping is not settled.
QString Imagen(const Nodo& n);
// Only "ACTIVO", exactly, is active.
bool Activo(const Nodo& n);

} // namespace BitacoraDeComprobantes
