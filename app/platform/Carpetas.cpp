#include "platform/Carpetas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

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
  QDir().mkpath(carpeta);
  const QByteArray ruta = QFile::encodeName(carpeta);
  struct stat st{};
  if (lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(ruta.constData(), 0700) != 0) return false;
  return true;
}

} // namespace Carpetas
