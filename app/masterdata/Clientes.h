#pragma once
#include "core/EntidadBD.h"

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

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
  std::vector<Valor> ValoresVacios() const override;
  // Refuses (with its message) a customer who has active stamped invoices.
  bool PuedeBorrarse(qint32 id) override;
};

// The text cleaning of the customer and article records. `tabuladorABlanco`: a tab becomes a
// blank (articles) instead of being removed.
QString LimpiarCadena(const QString& texto, bool tabuladorABlanco = false);
