#include "admin/gui/Arranque.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/MensajesQt.h"
#include "core/gui/frmMain.h"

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
  RegistrarArranque();
  // The start's last steps read, and reads let events run: a main window closed there asked to
  // quit before the event loop ran, which such a request does not reach. The window goes while
  // the application still exists, as when the loop ends.
  if (!Arrancar() || !frmMain::Instancia().isVisible()) {
    frmMain::Descargar();
    return 0;
  }
  return app.exec();
}
