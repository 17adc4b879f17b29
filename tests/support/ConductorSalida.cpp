// Loaded into the real program with LD_PRELOAD by the exit tests: once the main window is shown,
// it ends the program the way QUENTA_SALIDA names: "menu" (Archivo > Salir), "barra" (the
// toolbar's Salir) or "cierre" (the window's close button). "durante": the close button pressed
// as the main window shows, which is met by the first read of its activation, while the start is
// still under way (no event loop runs yet).
#include <QAction>
#include <QApplication>
#include <QThread>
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

// Outside any event loop: the start, whose reads let events run.
bool EnElInicio() { return QThread::currentThread()->loopLevel() == 0; }

// Closes the main window during the start's reads, then watches: a program that reaches its event
// loop after that runs on with no window, and ends here with 97; a close that came only once the
// loop ran (no read let it in during the start) ends with 98.
class CierreDuranteElInicio : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Show && objeto->objectName() == QLatin1String("frmMain") && !pedido_) {
      pedido_ = true;
      auto* principal = static_cast<QWidget*>(objeto);
      QTimer::singleShot(0, principal, [principal] {
        if (!EnElInicio()) return QCoreApplication::exit(98);
        principal->windowHandle()->close();
        auto* vigia = new QTimer(QCoreApplication::instance());
        QObject::connect(vigia, &QTimer::timeout, [] {
          if (!EnElInicio()) QCoreApplication::exit(97);
        });
        vigia->start(20);
      });
    }
    return false;
  }

private:
  bool pedido_ = false;
};

void Conducir() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  if (qgetenv("QUENTA_SALIDA") == "durante") app->installEventFilter(new CierreDuranteElInicio(app));
  else Esperar(2400);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Conducir)
