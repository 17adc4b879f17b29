#include "reports/ArchivoProvisional.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace Reportes {

ArchivoProvisional::ArchivoProvisional(const QString& destino) : destino_(destino) {
  const QFileInfo info(destino);
  // Hidden, and in the same folder: the rename that puts it in place never crosses a file system.
  for (int intento = 0; intento < 16 && ruta_.isEmpty(); ++intento) {
    const QString ruta = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                         QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) ruta_ = ruta;
    else if (!QFileInfo::exists(ruta)) break;  // the folder takes no file
  }
}

ArchivoProvisional::~ArchivoProvisional() {
  if (!ruta_.isEmpty()) QFile::remove(ruta_);
}

bool ArchivoProvisional::Confirmar(QString* error) {
  if (ruta_.isEmpty()) {
    if (error) *error = QStringLiteral("No se pudo escribir el archivo %1").arg(destino_);
    return false;
  }
  if (QFileInfo::exists(destino_)) QFile::setPermissions(ruta_, QFile::permissions(destino_));
  // rename() replaces an existing target in one step.
  if (std::rename(QFile::encodeName(ruta_).constData(), QFile::encodeName(destino_).constData()) != 0) {
    if (error) *error = QStringLiteral("No se pudo escribir el archivo %1").arg(destino_);
    return false;
  }
  ruta_.clear();
  return true;
}

} // namespace Reportes
