#include "admin/gui/Arranque.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/MensajesQt.h"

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
  if (!Arrancar()) return 0;
  return app.exec();
}
