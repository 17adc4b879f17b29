#pragma once
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The busy pointer for the life of a scope; nothing when there is no GUI application (tests
// and tools without one).
class PunteroEspera {
public:
  PunteroEspera() : activo_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (activo_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~PunteroEspera() {
    if (activo_) QGuiApplication::restoreOverrideCursor();
  }
  PunteroEspera(const PunteroEspera&) = delete;
  PunteroEspera& operator=(const PunteroEspera&) = delete;

private:
  bool activo_;
};
