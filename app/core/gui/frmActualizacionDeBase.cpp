#include "core/gui/frmActualizacionDeBase.h"

#include "core/gui/GeneralVentanas.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <thread>

frmActualizacionDeBase::frmActualizacionDeBase(const QString& ruta, int desde, int hasta, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmActualizacionDeBase"));
  setWindowTitle(QStringLiteral("Actualización de la base de datos"));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // While it works nothing else of the program can be used (another window could start the same
  // upgrade, or work on the file being changed).
  setWindowModality(Qt::ApplicationModal);
  auto* capa = new QVBoxLayout(this);
  lblBase = new QLabel(QStringLiteral("Actualizando la base de datos %1 de la versión %2 a la %3 de este programa. "
                                      "Con muchos datos puede tardar varios minutos: no apague el equipo.")
                           .arg(ruta)
                           .arg(desde)
                           .arg(hasta));
  lblBase->setObjectName(QStringLiteral("lblBase"));
  lblBase->setWordWrap(true);
  lblEtapa = new QLabel(QStringLiteral("Preparando la actualización"));
  lblEtapa->setObjectName(QStringLiteral("lblEtapa"));
  lblEtapa->setWordWrap(true);
  pbAvance = new QProgressBar;
  pbAvance->setObjectName(QStringLiteral("pbAvance"));
  pbAvance->setRange(0, 0);
  capa->addWidget(lblBase);
  capa->addWidget(lblEtapa);
  capa->addWidget(pbAvance);
  resize(540, 150);
  CentrarFormulario(this);
  AplicarSkin(this);
}

void frmActualizacionDeBase::MostrarEtapa(const QString& etapa, qint64 hecho, qint64 total) {
  lblEtapa->setText(etapa);
  if (total <= 0) {
    pbAvance->setRange(0, 0);  // a stage that cannot be measured: the bar only shows it works
    return;
  }
  pbAvance->setRange(0, 1000);
  pbAvance->setValue(static_cast<int>(hecho * 1000 / total));
}

void frmActualizacionDeBase::closeEvent(QCloseEvent* e) {
  // An upgrade half done cannot be left: the window goes when the upgrade ends.
  if (terminada_) QDialog::closeEvent(e);
  else e->ignore();
}

void frmActualizacionDeBase::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && !terminada_) return;
  QDialog::keyPressEvent(e);
}

ResultadoActualizacion frmActualizacionDeBase::Actualizar(const QString& ruta, QString* mensaje) {
  int desde = 0;
  if (!RequiereActualizacion(ruta, &desde)) return ActualizarBase(ruta, mensaje);
  frmActualizacionDeBase ventana(ruta, desde, VersionDelPrograma());
  ventana.show();
  QEventLoop bucle;
  ResultadoActualizacion resultado = ResultadoActualizacion::Fallida;
  QString texto;
  // The stages reach the window through its own thread's event queue.
  const AvanceDeActualizacion avance = [&ventana](const QString& etapa, qint64 hecho, qint64 total) {
    QMetaObject::invokeMethod(&ventana, [&ventana, etapa, hecho, total] { ventana.MostrarEtapa(etapa, hecho, total); },
                              Qt::QueuedConnection);
  };
  std::thread trabajo([&] {
    resultado = ActualizarBase(ruta, &texto, nullptr, avance);
    QMetaObject::invokeMethod(&ventana, [&bucle] { bucle.quit(); }, Qt::QueuedConnection);
  });
  bucle.exec();
  trabajo.join();
  ventana.terminada_ = true;
  ventana.close();
  if (mensaje) *mensaje = texto;
  return resultado;
}
