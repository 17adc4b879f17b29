#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"
#include "core/Recordset.h"

#include <functional>
#include <optional>

#define QUENTA_COLUMNAS_CLIENTES(X)                                                                  \
  X(Codigo, codigo, Texto)                                                                           \
  X(Cliente, Cliente, Texto)                                                                         \
  X(RFC, RFC, Texto)                                                                                 \
  X(Calle, Calle, Texto)                                                                             \
  X(NumExterior, NumExterior, Texto)                                                                 \
  X(NumInterior, NumInterior, Texto)                                                                 \
  X(Colonia, Colonia, Texto)                                                                         \
  X(Localidad, Localidad, Texto)                                                                     \
  X(Referencia, Referencia, Texto)                                                                   \
  X(Municipio, Municipio, Texto)                                                                     \
  X(Estado, estado, Texto)                                                                           \
  X(Pais, Pais, Texto)                                                                               \
  X(CP, CP, Texto)                                                                                   \
  X(Telefono, Telefono, Texto)                                                                       \
  X(celular, celular, Texto)                                                                         \
  X(Fax, Fax, Texto)                                                                                 \
  X(Email, Email, Texto)                                                                             \
  X(url, url, Texto)                                                                                 \
  X(Notas, Notas, Texto)                                                                             \
  X(Contacto, Contacto, Texto)                                                                       \
  X(FechaAlta, FechaAlta, Fecha)                                                                     \
  X(Id_Uso_CFDI, Id_Uso_CFDI, Entero)

// A customer (table Clientes). Every text is cleaned on the way in (LimpiarCadena): trimmed,
// tabs, line breaks and NULs removed, "'" as "´", ";" as ",", runs of blanks shortened.
class Clientes : public EntidadBD {
  QUENTA_TABLA("Clientes", "Codigo", QUENTA_COLUMNAS_CLIENTES)

  Clientes();

  // The largest Id of the table plus 1 (1 for an empty table): the code proposed for a new customer.
  qint32 GetSiguienteIdCliente();

  // The customer's sales documents in force, by date and number: Id, Fecha, Compr (kind, series
  // and eight-digit folio), Total, Total_NC, Pagado, Saldo. No rows while the sales tables are
  // missing from the database.
  static Recordset ComprobantesDelCliente(qint32 id);
  // Every line sold to the customer, whatever its document's kind or state: Fecha, Codigo,
  // Articulo, Cantidad, by date, code, description and quantity.
  static Recordset ConceptosDelCliente(qint32 id);
  // The same two lists as queries, for a grid that reads them a page at a time (a customer of
  // years holds tens of thousands of them); nothing while the sales tables are missing.
  static std::optional<Consulta> ConsultaComprobantesDelCliente(qint32 id);
  static std::optional<Consulta> ConsultaConceptosDelCliente(qint32 id);
  // The search list: Id, code, name and RFC, by Id.
  static Consulta ConsultaDeBusqueda();
  // The find box of a customer list whose columns are Id, code, name and RFC (`columnas`: its
  // SELECT ... FROM Clientes), of the customers that meet `condicion` (empty: all of them), in
  // `orden`: a key of three or more ASCII characters in the code, name or RFC column is looked up
  // in the customers' texts index (ClientesTextos) and each customer found checked as every row
  // would be; other keys walk the list.
  static std::function<bool(int, const QString&, Consulta&)> FiltroPorTextos(const QString& columnas,
                                                                              const QString& condicion,
                                                                              const QString& orden);

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
  std::vector<Valor> ValoresVacios() const override;
  // Refuses (with its message) a customer named by any sale, receipt or credit note.
  bool PuedeBorrarse(qint32 id) override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};

// The text cleaning of the customer and article records. `tabuladorABlanco`: a tab becomes a
// blank (articles) instead of being removed.
QString LimpiarCadena(const QString& texto, bool tabuladorABlanco = false);
