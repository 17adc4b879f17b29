#pragma once
#include "core/ConsultaPaginada.h"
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
  // A customer list as its find box sees it: the customer behind each row is Clientes.Id.
  struct ListaDeClientes {
    QString columnas;    // SELECT ... (no FROM): the list's columns
    QString tablas;      // the list's FROM, without the word, beginning with Clientes
    QString trasPiezas;  // the same tables joined after PiezasDeClientes on its Id ("CROSS JOIN ...")
    QString condicion;   // the list's own condition on those tables; empty: none
    QString orden;       // ORDER BY ..., ending in the customer's Id
    QString inversa;     // the same order reversed
    // Which text each column (from 0) shows: 0 the code, 1 the name, 2 the RFC, -1 another.
    std::vector<int> cajas;
    // The column of ConteosDePiezas that counts the list's customers holding a piece.
    QString conteoDePiezas;
    // How many customers the list holds (one row, one column); empty for a list of every customer
    // by Id, whose order is the pieces' own.
    QString total;
    // The list itself (without a find-box road): a key most of its rows hold walks it in order.
    Consulta general{QString{}};
    // Its order when it is that of a text an index keeps: Buscar in that column, over the list or
    // over the rows the find box keeps, finds its row there.
    std::optional<OrdenPorTexto> porTexto;
  };
  // The find box of such a list: a key in the code, name or RFC column gives the rows of the rule
  // (those whose column, as shown, holds the key with letter case ignored), each checked as every
  // row would be, in the list's order. A key of three or more ASCII characters is looked up in the
  // customers' texts index (ClientesTextos); a shorter one, or one with another character, in the
  // customers' pieces of one and two characters (PiezasDeClientes), its count in one row. A key
  // with a character outside the Basic Multilingual Plane, or a file with a text stored as a blob,
  // walks the list.
  static std::function<bool(int, const QString&, Consulta&)> FiltroDeBusqueda(const ListaDeClientes& lista);
  // The order of a list by the customer's name (Clientes.Cliente, shown in column `columna`): `de`
  // reads its rows through an index of `clave` (that name, or a copy the database keeps), then `id`.
  static OrdenPorTexto OrdenPorNombre(int columna, const QString& de, const QString& clave, const QString& id);
  // 1 when a customer's code, name or RFC is stored as a number or a blob (shown and sorted otherwise).
  static QString TextosRaros();

private:
  // The same, without Buscar's road over the rows kept.
  static std::function<bool(int, const QString&, Consulta&)> FiltroSinBuscar(const ListaDeClientes& lista);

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
