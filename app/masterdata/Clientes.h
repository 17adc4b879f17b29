#pragma once
#include "core/EntidadBD.h"

// A customer (table Clientes). Every text is cleaned on the way in (LimpiarCadena): trimmed,
// tabs, line breaks and NULs removed, "'" as "´", ";" as ",", runs of blanks shortened.
class Clientes : public EntidadBD {
public:
  enum Columna {
    cCodigo, cCliente, cRFC, cCalle, cNumExterior, cNumInterior, cColonia, cLocalidad, cReferencia,
    cMunicipio, cEstado, cPais, cCP, cTelefono, ccelular, cFax, cEmail, curl, cNotas, cContacto,
    cFechaAlta, cId_Uso_CFDI,
  };

  Clientes();

#define QUENTA_TEXTO(propiedad, columna)                                                             \
  QString propiedad() const { return Texto(columna); }                                               \
  void set##propiedad(const QString& v) { PonerTexto(columna, v); }
  QUENTA_TEXTO(codigo, cCodigo)
  QUENTA_TEXTO(Cliente, cCliente)
  QUENTA_TEXTO(RFC, cRFC)
  QUENTA_TEXTO(Calle, cCalle)
  QUENTA_TEXTO(NumExterior, cNumExterior)
  QUENTA_TEXTO(NumInterior, cNumInterior)
  QUENTA_TEXTO(Colonia, cColonia)
  QUENTA_TEXTO(Localidad, cLocalidad)
  QUENTA_TEXTO(Referencia, cReferencia)
  QUENTA_TEXTO(Municipio, cMunicipio)
  QUENTA_TEXTO(estado, cEstado)
  QUENTA_TEXTO(Pais, cPais)
  QUENTA_TEXTO(CP, cCP)
  QUENTA_TEXTO(Telefono, cTelefono)
  QUENTA_TEXTO(celular, ccelular)
  QUENTA_TEXTO(Fax, cFax)
  QUENTA_TEXTO(Email, cEmail)
  QUENTA_TEXTO(url, curl)
  QUENTA_TEXTO(Notas, cNotas)
  QUENTA_TEXTO(Contacto, cContacto)
#undef QUENTA_TEXTO
  QDateTime FechaAlta() const { return Fecha(cFechaAlta); }
  void setFechaAlta(const QDateTime& v) { PonerFecha(cFechaAlta, v); }
  qint32 Id_Uso_CFDI() const { return Entero(cId_Uso_CFDI); }
  void setId_Uso_CFDI(qint32 v) { PonerEntero(cId_Uso_CFDI, v); }

  // The largest Id of the table plus 1 (1 for an empty table): the code proposed for a new customer.
  qint32 GetSiguienteIdCliente();

  static const Tabla& TablaClientes();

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
