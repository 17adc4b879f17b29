// Loaded into the real program with LD_PRELOAD by the exit tests: once the main window is shown,
// it ends the program the way QUENTA_SALIDA names: "menu" (Archivo > Salir), "barra" (the
// toolbar's Salir) or "cierre" (the window's close button).
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

void Cerrar(QWidget& principal, const QByteArray& modo) {
  if (modo == "menu") {
    principal.findChild<QAction*>(QStringLiteral("Salir"))->trigger();
  } else if (modo == "barra") {
    principal.findChild<QAction*>(QStringLiteral("Toolbar1_Salir"))->trigger();
  } else {
    // The platform window's close request, as the close button sends it.
    principal.windowHandle()->close();
  }
}

void Esperar(int intentos) {
  QTimer::singleShot(50, [intentos] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Shown and its first activation over (its last step gives the web entry its address):
      // a close that arrived while show() ran would be undone by the show.
      auto* web = w->findChild<QAction*>(QStringLiteral("PaginaWeb"));
      if (w->objectName() == QLatin1String("frmMain") && w->isVisible() && web && web->data().isValid()) {
        Cerrar(*w, qgetenv("QUENTA_SALIDA"));
        return;
      }
    }
    if (intentos > 0) Esperar(intentos - 1);
    else QCoreApplication::exit(99); // the main window never showed
  });
}

void Conducir() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) Esperar(2400);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Conducir)
