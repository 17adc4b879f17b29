/*
 * Finds stamping attempts whose Estado is still kPreparado or kEnviado, either all of them in
 * ascending Id order or the newest one of a single document. Both queries hold a Conexion while
 * they run and bind the states as parameters.
 */
#include "issuing/IntentosDeTimbrado.h"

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

qint32 IntentosDeTimbrado::PendienteDe(const QString& tipo, qint32 idDocumento) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM IntentosDeTimbrado WHERE Tipo = ? AND Id_Documento = ? AND Estado IN (?, ?) "
                     "ORDER BY Id DESC LIMIT 1"),
      {tipo, static_cast<qint64>(idDocumento), QString::fromLatin1(kPreparado), QString::fromLatin1(kEnviado)});
  // With open attempts 4 and 9 for the document, the descending order gives 9; 0 means no row
  // matched.
  return r.Filas() > 0 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}
