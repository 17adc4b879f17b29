/*
 * Gates a setup window behind the user's right, checked again on every activation. Activations
 * arrive two ways: as window events when it stands alone, or as the MDI area's signal when it sits
 * in a child window; both end in the same check.
 */
#include "admin/gui/VentanaDeConfiguracion.h"

#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/GeneralVentanas.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

VentanaDeConfiguracion::VentanaDeConfiguracion(QWidget* padre) : QWidget(padre) {}

bool VentanaDeConfiguracion::event(QEvent* evento) {
  switch (evento->type()) {
  case QEvent::ParentChange: SeguirArea(); break;
  case QEvent::WindowActivate:
    if (isWindow()) Activar();
    break;
  default: break;
  }
  return QWidget::event(evento);
}

void VentanaDeConfiguracion::SeguirArea() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Reparenting can repeat, so a child window already followed is skipped; a second connection
  // would run each activation twice.
  if (!sub || sub == subventana_ || !sub->mdiArea()) return;
  subventana_ = sub;
  connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activa) {
    if (activa && activa == subventana_) Activar();
  });
}

void VentanaDeConfiguracion::Activar() {
  if (rechazado_) return;
  // The fill reads through the data layer, and the box runs its own loop.
  TrabajoDeVentana trabajo(this);
  if (UsuarioActual && UsuarioActual->Admin_Setup() != 0) {
    AlActivar();
    return;
  }
  // Set before the box opens, since activations arriving during its loop would otherwise ask
  // again.
  rechazado_ = true;
  MsgInformacion(QStringLiteral("No tiene privilegios de usuario para realizar esta operación"), TituloSistema);
  // Closed once the activation under way is over.
  QObject* ventana = subventana_ ? static_cast<QObject*>(subventana_) : this;
  QMetaObject::invokeMethod(ventana, "close", Qt::QueuedConnection);
}

void VentanaDeConfiguracion::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}
