#include "collections/gui/EncabezadoCuentas.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/Regional.h"
#include "core/Reloj.h"

void PonerDatosDelEmisor(Reportes::Reporte& r) {
  r.PonerTexto(QStringLiteral("lblDomicilioEmisor"), DomicilioEmpresa());
  r.PonerTexto(QStringLiteral("lblFechaReporte"), QStringLiteral("Al ") + Regional::FormatoFecha(Hoy().date()));
  r.PonerTexto(QStringLiteral("lblFRCEmisor"), RfcEmpresa());
  r.PonerTexto(QStringLiteral("lblLeyendaComercial"), LeyendaComercial);
  r.PonerTexto(QStringLiteral("lblNombreComercial"), NombreComercial);
  r.PonerTexto(QStringLiteral("lblNombreEmisor"), NombreEmpresa());
  const QString logo = RutaLogo();
  if (!logo.isEmpty()) r.PonerImagen(QStringLiteral("imgLogo"), logo);
}
