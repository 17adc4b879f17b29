#pragma once
// Helpers of the window tests: controls by object name, the button array, modal windows.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "support/EsperaDePrueba.h"

// The control of `ventana` with that object name (the test fails when it is missing).
template <class T = QWidget>
T* Control(const QWidget& ventana, const QString& nombre) {
  T* c = ventana.findChild<T*>(nombre);
  EXPECT_NE(c, nullptr) << "no control " << nombre.toStdString();
  return c;
}

inline QPushButton* Boton(const QWidget& ventana, int indice) {
  return Control<QPushButton>(ventana, QStringLiteral("cmdboton_%1").arg(indice));
}

// Clicks cmdboton(indice) as a user would: a disabled button does nothing.
inline void Pulsar(const QWidget& ventana, int indice) {
  if (QPushButton* b = Boton(ventana, indice)) b->click();
}

// The indexes of the enabled buttons of the array, e.g. "0 1 2 3 4 5 6 7 10".
inline QString Habilitados(const QWidget& ventana) {
  QStringList r;
  for (int i = 0; i <= 12; ++i)
    if (auto* b = ventana.findChild<QPushButton*>(QStringLiteral("cmdboton_%1").arg(i)); b && b->isEnabled())
      r << QString::number(i);
  return r.join(u' ');
}

// Types one character into a control through the key events a keyboard sends.
inline void Teclear(QWidget* control, const QString& texto) {
  for (QChar c : texto) {
    QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(control, &pulsa);
  }
}

inline void Tecla(QWidget* control, int tecla) {
  QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(control, &pulsa);
}

// Runs `accion` on the next modal window as soon as it is shown; a window the action leaves
// open is then cancelled, so a test never hangs on it. It looks for the window at least 200
// times and until only a hang would keep it away: the work before the window may let events run
// for a while on a busy machine.
inline void AlMostrarModal(std::function<void(QDialog&)> accion, int intentos = 200,
                           QDeadlineTimer plazo = QDeadlineTimer(kSegundosHastaUnCuelgue * 1000)) {
  QTimer::singleShot(intentos == 200 ? 0 : 5, [accion, intentos, plazo] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) {
      // Pending events run before the window is shown (the data layer lets them run).
      if (intentos > 0 || !plazo.hasExpired()) AlMostrarModal(accion, std::max(intentos - 1, 0), plazo);
      else ADD_FAILURE() << "no modal window was shown";
      return;
    }
    accion(*d);
    if (d->isVisible()) d->reject();
  });
}

// The same for the first modal window of type T shown: a modal window of another kind (the one
// whose button opens it, while the reads before it let events run) is passed over.
template <class T>
void AlMostrarModalDe(std::function<void(T&)> accion,
                      QDeadlineTimer plazo = QDeadlineTimer(kSegundosHastaUnCuelgue * 1000)) {
  QTimer::singleShot(5, [accion, plazo] {
    auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) {
      if (!plazo.hasExpired()) AlMostrarModalDe<T>(accion, plazo);
      else ADD_FAILURE() << "no modal window of that kind was shown";
      return;
    }
    accion(*d);
    if (d->isVisible()) d->reject();
  });
}

// Runs `accion` on the modal window shown while `pulsar` runs, when one is shown; nothing waits
// for a window that never comes, nor acts on a later one.
inline void ConModal(const std::function<void()>& pulsar, const std::function<void(QDialog&)>& accion) {
  auto mirar = std::make_shared<std::function<void()>>();
  const std::weak_ptr<std::function<void()>> w = mirar;
  *mirar = [w, accion] {
    if (!w.lock()) return;
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible()) {
      accion(*d);
      if (d->isVisible()) d->reject();
      return;
    }
    QTimer::singleShot(5, [w] {
      if (auto m = w.lock()) (*m)();
    });
  };
  QTimer::singleShot(0, [w] {
    if (auto m = w.lock()) (*m)();
  });
  pulsar();
}
