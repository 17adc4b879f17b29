#include "records/Ventas_Detalles.h"

#include "core/ManejadorBD.h"

Ventas_Detalles::Ventas_Detalles() : EntidadBD(TablaBD()) {}

std::vector<Ventas_Detalles> Ventas_Detalles::DeLaVenta(qint32 idVenta) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas_Detalles WHERE Id_Venta = ? ORDER BY Id"),
                                {static_cast<qint64>(idVenta)});
  }
  std::vector<Ventas_Detalles> lineas(static_cast<size_t>(r.Filas()));
  for (int i = 0; i < r.Filas(); ++i) lineas[static_cast<size_t>(i)].CargarFila(r, i);
  return lineas;
}

bool Ventas_Detalles::InsertarEn(qint32 idVenta) {
  setId_Venta(idVenta);
  // No reload: the line holds what was inserted (a sale of hundreds of lines stays quick).
  return Insertar();
}
