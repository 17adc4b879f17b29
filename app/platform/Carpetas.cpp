#include "platform/Carpetas.h"

#include "platform/CarpetaPrivada.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Carpetas {
namespace {
QString carpetaPrograma;
}

QString Programa() {
  if (!carpetaPrograma.isEmpty()) return carpetaPrograma;
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void EstablecerPrograma(const QString& carpeta) { carpetaPrograma = carpeta; }

QString Datos() {
  QString carpeta = qEnvironmentVariable("QUENTA_HOME");
  if (carpeta.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    carpeta = base + QStringLiteral("/quenta");
  }
  carpeta = QDir::cleanPath(carpeta);
  CrearCarpetaPrivada(carpeta);
  return carpeta;
}

bool CrearCarpetaPrivada(const QString& carpeta) {
  if (carpeta.isEmpty()) return false;
  QDir().mkpath(QFileInfo(carpeta).absolutePath());
  try {
    selvar::AsegurarCarpetaPrivada(QFile::encodeName(carpeta).toStdString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace Carpetas
