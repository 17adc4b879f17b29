/*
 * Lists the stamping attempts that were begun but neither stored nor rolled back, for the whole
 * table or for one sale. Both queries take PREPARADO and ENVIADO as unfinished, so a new
 * unfinished state would have to be added to each.
 */
#include "sales/IntentosDeTimbrado.h"

#include "core/ManejadorBD.h"

IntentosDeTimbrado::IntentosDeTimbrado() : EntidadBD(TablaBD()) {}

QString IntentosDeTimbrado::LimpiarTexto(int, const QString& texto) const { return texto; }

std::vector<qint32> IntentosDeTimbrado::Pendientes() {
  std::vector<qint32> ids;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM IntentosDeTimbrado WHERE Estado IN (?, ?) ORDER BY Id"),
      {QString::fromLatin1(kPreparado), QString::fromLatin1(kEnviado)});
  for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return ids;
}

// Descending Id with LIMIT 1 picks the newest attempt when a sale has several unfinished.
qint32 IntentosDeTimbrado::PendienteDeVenta(qint32 idVenta) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM IntentosDeTimbrado WHERE Id_Venta = ? AND Estado IN (?, ?) "
                     "ORDER BY Id DESC LIMIT 1"),
      {static_cast<qint64>(idVenta), QString::fromLatin1(kPreparado), QString::fromLatin1(kEnviado)});
  return r.Filas() > 0 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}
