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
    // The program's one sending account for e-mail. Clave is stored encrypted once read; a clear
    // value typed into the file is encrypted at its first use.
    {"Correo/Servidor", ""},
    {"Correo/Puerto", "2525"},
    {"Correo/Cuenta", ""},
    {"Correo/Clave", ""},
    {"Correo/VerificarCertificado", "1"},
    {"Correo/CABundle", ""},
    {"Correo/SegundosConexion", "15"},
    {"Correo/SegundosTotal", "120"},
    // The earlier edition opened its Access files with this database password.
    {"Importacion/ClaveBaseAnterior", "LqV_90581362"},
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

bool Escribir(const QString& clave, const QString& valor) {
  Leer(clave);  // the file exists, private, with its defaults
  QSettings s(Archivo(), QSettings::IniFormat);
  s.setValue(clave, valor);
  s.sync();
  return s.status() == QSettings::NoError;
}

} // namespace Ajustes
