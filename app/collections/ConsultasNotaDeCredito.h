#pragma once
#include "core/ManejadorBD.h"

// The searches of the credit-note issue window. Each query's first column is the record's Id.
namespace ConsultasNotaDeCredito {

// Customers with at least one stamped, active invoice that still has a balance for credit notes
// (its balance less its active notes above 0): Id, Cliente, RFC, by name.
Consulta Clientes();
// Those invoices of customer `idCliente`: Id, date, "FACTURA serie 00000123", total, paid,
// balance (amounts with two decimals).
Consulta Facturas(qint32 idCliente);
// Relation types: Id, code, description, by Id.
Consulta TiposDeRelacion();
// Payment forms: Id, code, name, by code.
Consulta FormasDePago();

} // namespace ConsultasNotaDeCredito
