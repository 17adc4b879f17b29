#pragma once
#include "core/EntidadBD.h"

#include <vector>

#define QUENTA_COLUMNAS_VENTAS_DETALLES(X)                                                           \
  X(Id_Venta, Id_Venta, Entero)                                                                      \
  X(Codigo, codigo, Texto)                                                                           \
  X(ClaveProdServ, ClaveProdServ, Texto)                                                             \
  X(ClaveUnidad, ClaveUnidad, Texto)                                                                 \
  X(UnidadMedida, Unidad, Texto)                                                                     \
  X(Articulo, articulo, Texto)                                                                       \
  X(PrecioUnitario, precio, Importe)                                                                 \
  X(Cantidad, Cantidad, Real)                                                                        \
  X(SubTotal1, subtotal1, Importe)                                                                   \
  X(Descuento, Descuento, Importe)                                                                   \
  X(SubTotalFinal, SubTotalFinal, Importe)                                                           \
  X(IVA, IVA, Importe)                                                                               \
  X(Total, Total, Importe)

// One line of a sale (table Ventas_Detalles), tied to its sale by Id_Venta. Lines are written
// with their sale (Ventas::GrabarConLineas) and go when the sale is deleted.
class Ventas_Detalles : public EntidadBD {
  QUENTA_TABLA("Ventas_Detalles", "Codigo", QUENTA_COLUMNAS_VENTAS_DETALLES)

  Ventas_Detalles();

  // The lines of sale `idVenta` in the order they were saved.
  static std::vector<Ventas_Detalles> DeLaVenta(qint32 idVenta);

private:
  friend class Ventas;
  // Inserts the line as a new row of sale `idVenta` (the object then holds that row).
  bool InsertarEn(qint32 idVenta);
};
