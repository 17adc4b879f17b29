#include "admin/gui/Arranque.h"

#include "admin/gui/frmConfiguracionFolios.h"
#include "collections/EmisionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "core/Principal.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/frmActualizacionDeBase.h"
#include "core/gui/frmLogin.h"
#include "core/gui/frmSeleccionarBdInicial.h"
#include "issuing/DiarioDeTimbrado.h"
#include "masterdata/DatosDelEmisor.h"
#include "records/Folios.h"
#include "reports/gui/rptGeneral.h"
#include "sales/TimbradoDeVenta.h"

void RegistrarArranque() {
  // What the lower layers call up through registrations: the search windows' listing, every kind
  // of stamped document the program issues, and the settling of a stamping cut short by a crash
  // or a lost answer before anyone can stamp again.
  EstablecerImpresionDeListado(ImprimirListado);
  RegistrarTimbradoDeVentas();
  RegistrarTimbradoDeRecibos();
  RegistrarTimbradoDeNotasDeCredito();
  EstablecerAperturaDeCertificados(AbrirCertificadosYFolios);
  EstablecerAvisoDeCambioDeRfc(AvisoDePendientesConOtraCuenta);
  // An older database is upgraded in sight: a window says what is happening while it works.
  EstablecerActualizacionVisible(frmActualizacionDeBase::Actualizar);
  // A key password left in clear in the database (the demo's, a tool's) is encrypted at once.
  AlAbrirLaBase([] { Folios::ProtegerClaveGuardada(); });
  AlAbrirLaBase([] {
    RecuperarTimbradosPendientes(true);
    // A credit note the program left a draft (before its folio) is told and removed.
    DescartarBorradoresDeNotas();
  });
}

bool Arrancar() {
  // One wait for another program's lock over the whole start, to the main window's first reads.
  const UnInicio inicio;
  const bool listo = PrepararInicio([] {
    frmSeleccionarBdInicial ventana;
    ventana.exec();
  });
  if (!listo) return false;
  // A receipt whose stamping a crash or a lost answer cut short is settled before anyone issues
  // again; one another program is issuing now is left to it.
  RecuperarRecibosPendientes(true);
  if (UnInicio::Detenido()) return false;
  return frmLogin::Iniciar();
}
