#include "core/Ajustes.h"

#include "platform/ArchivoCompleto.h"
#include "platform/Carpetas.h"

#include <QFile>
#include <QSettings>
#include <utility>

namespace Ajustes {
namespace {

const std::pair<const char*, const char*> kDefectos[] = {
    {"Administrador/Usuario", "Pelvo"},
    {"Administrador/Clave", "Pelvo"},
};

QString Defecto(const QString& clave) {
  for (const auto& [k, v] : kDefectos)
    if (clave == QLatin1String(k)) return QString::fromUtf8(v);
  return {};
}

// Writes every default that the file lacks, and keeps the file private.
void Completar(QSettings& s) {
  bool cambio = false;
  for (const auto& [k, v] : kDefectos) {
    if (!s.contains(QLatin1String(k))) {
      s.setValue(QLatin1String(k), QString::fromUtf8(v));
      cambio = true;
    }
  }
  if (cambio) s.sync();
  QFile::setPermissions(Archivo(), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QString Archivo() { return Carpetas::Datos() + QStringLiteral("/Quenta.ini"); }

QString Leer(const QString& clave) {
  const QString archivo = Archivo();
  if (!QFile::exists(archivo)) {
    // Created empty and private before any secret is written into it.
    try {
      selvar::EscribirArchivoCompleto(QFile::encodeName(archivo).toStdString(), {}, 0600);
    } catch (const std::exception&) {
      // QSettings below then works on defaults alone.
    }
  }
  QSettings s(archivo, QSettings::IniFormat);
  Completar(s);
  return s.value(clave, Defecto(clave)).toString();
}

} // namespace Ajustes
