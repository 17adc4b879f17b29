#pragma once
#include "core/EntidadBD.h"

#include <QDate>

#define QUENTA_COLUMNAS_EMPRESA(X)                                                                   \
  X(Nombre, Nombre, Texto)                                                                           \
  X(Id_RegimenFiscal, Id_RegimenFiscal, Entero)                                                      \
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
  X(Leyenda, Leyenda, Texto)                                                                         \
  X(UltimaNotaDeVenta, UltimaNotaDeVenta, Entero)                                                    \
  X(SerieNotasDeVenta, SerieNotasDeVenta, Texto)                                                     \
  X(InicioAnioFiscal, InicioAñoFiscal, Fecha)                                                        \
  X(FinAnioFiscal, FinAñoFiscal, Fecha)                                                              \
  X(MaximoFacturacionAnual, MaximaFacturacionAnual, Importe)                                         \
  X(MaximoPorFactura, MontoMaximoPorFactura, Importe)                                                \
  X(email, Email, Texto)                                                                             \
  X(telefono, Telefono, Texto)                                                                       \
  X(fax, Fax, Texto)                                                                                 \
  X(curp, Curp, Texto)                                                                               \
  X(logo, Logo, Texto)                                                                               \
  X(SucCalle, SucCalle, Texto)                                                                       \
  X(SucColonia, SucColonia, Texto)                                                                   \
  X(SucLocalidad, SucLocalidad, Texto)                                                               \
  X(SucMunicipio, SucMunicipio, Texto)                                                               \
  X(SucEstado, SucEstado, Texto)                                                                     \
  X(SucPais, SucPais, Texto)                                                                         \
  X(SucCP, SucCp, Texto)

// The issuer's fiscal data (table Empresa): always the one row with Id 1, which every reader
// loads with Cargar(1). Saving an empty object writes that row (updating it when it exists), so
// no second issuer row can arise, and the row cannot be deleted. Dates not set hold
// 1 January 1900; a billing limit of 0 means no limit. Texts only have "'" replaced by "´".
class Empresa : public EntidadBD {
  QUENTA_TABLA("Empresa", "RFC", QUENTA_COLUMNAS_EMPRESA)

  Empresa();

  // The value of a date that is not set.
  static QDate FechaSinDefinir() { return QDate(1900, 1, 1); }
  // The last day of a fiscal year that starts on `inicio`: the day before the same date a year
  // later (a year from 29 February starts again on 1 March).
  static QDate FinDeAnioFiscal(const QDate& inicio);

  // An empty object writes row 1: it updates it when it exists, else inserts it as row 1.
  bool Grabar() override;

protected:
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
  std::vector<Valor> ValoresVacios() const override;
  // Refuses, with its message: the issuer's row is never deleted.
  bool PuedeBorrarse(qint32 id) override;
};
