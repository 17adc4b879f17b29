#include "admin/gui/frmConfiguracionFolios.h"
#include "collections/EmisionDeRecibo.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/frmLogin.h"
#include "core/gui/frmSeleccionarBdInicial.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/MensajesQt.h"
#include "issuing/DiarioDeTimbrado.h"
#include "records/Folios.h"
#include "reports/gui/rptGeneral.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "sales/TimbradoDeVenta.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenta"));
  QApplication::setWindowIcon(IconoDelPrograma());
  CargarTraduccionesDeQt();
  MensajesQt dialogos;
  EstablecerDialogos(&dialogos);

  const auto instancia = ObtenerInstanciaUnica();
  if (!instancia) {
    MsgInformacion(QStringLiteral("Ya existe una instancia del sistema en ejecución"), TituloSistema);
    return 0;
  }
  // What the lower layers call up through registrations: the search windows' listing, every kind
  // of stamped document the program issues, and the settling of a stamping cut short by a crash
  // or a lost answer before anyone can stamp again.
  EstablecerImpresionDeListado(ImprimirListado);
  RegistrarTimbradoDeVentas();
  RegistrarTimbradoDeRecibos();
  RegistrarTimbradoDeNotasDeCredito();
  EstablecerAperturaDeCertificados(AbrirCertificadosYFolios);
  // A key password left in clear in the database (the demo's, a tool's) is encrypted at once.
  AlAbrirLaBase([] { Folios::ProtegerClaveGuardada(); });
  AlAbrirLaBase([] { RecuperarTimbradosPendientes(true); });
  const bool listo = PrepararInicio([] {
    frmSeleccionarBdInicial ventana;
    ventana.exec();
  });
  if (!listo) return 0;
  // A receipt whose stamping a crash or a lost answer cut short is settled before anyone issues again.
  RecuperarRecibosPendientes(true);
  if (!frmLogin::Iniciar()) return 0;
  return app.exec();
}
