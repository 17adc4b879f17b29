#include "collections/EmisionDeRecibo.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/frmLogin.h"
#include "core/gui/frmSeleccionarBdInicial.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/MensajesQt.h"
#include "sales/TimbradoDeVenta.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenta"));
  QApplication::setWindowIcon(IconoDelPrograma());
  MensajesQt dialogos;
  EstablecerDialogos(&dialogos);

  const auto instancia = ObtenerInstanciaUnica();
  if (!instancia) {
    MsgInformacion(QStringLiteral("Ya existe una instancia del sistema en ejecución"), TituloSistema);
    return 0;
  }
  // Every kind of stamped document the program issues; a stamping cut short by a crash or a lost
  // answer is settled before anyone can stamp again.
  RegistrarTimbradoDeVentas();
  RegistrarTimbradoDeRecibos();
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
