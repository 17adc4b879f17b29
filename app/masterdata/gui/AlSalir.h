#pragma once
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

// Runs `accion` each time `control` loses the focus (the windows' "leave" handlers).
inline void AlSalir(QWidget* control, std::function<void()> accion) {
  class Filtro final : public QObject {
  public:
    Filtro(QObject* padre, std::function<void()> a) : QObject(padre), accion_(std::move(a)) {}

  protected:
    bool eventFilter(QObject*, QEvent* evento) override {
      if (evento->type() == QEvent::FocusOut) accion_();
      return false;
    }

  private:
    std::function<void()> accion_;
  };
  control->installEventFilter(new Filtro(control, std::move(accion)));
}
