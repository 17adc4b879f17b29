#pragma once
#include "core/VersionDeBase.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The window that an upgrade of an issuer database shows from its first moment to its end: which
// file goes from which version to which, the stage under way (the backup, each step, the check)
// and how far it is. The upgrade runs on a thread of its own, with its own connection, so the
// window keeps painting; it cannot be closed until the upgrade ends. Nothing else is open while
// it is shown, and the upgrade's result is said only after it has closed.
class frmActualizacionDeBase : public QDialog {
  Q_OBJECT
public:
  frmActualizacionDeBase(const QString& ruta, int desde, int hasta, QWidget* parent = nullptr);

  // Upgrades `ruta` as ActualizarBase does, showing this window while it works when the file
  // needs an upgrade; registered with EstablecerActualizacionVisible by the program.
  static ResultadoActualizacion Actualizar(const QString& ruta, QString* mensaje);

  void MostrarEtapa(const QString& etapa, qint64 hecho, qint64 total);

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QLabel* lblBase;
  QLabel* lblEtapa;
  QProgressBar* pbAvance;
  bool terminada_ = false;
};
