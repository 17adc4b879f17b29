#include "reports/ArchivoDeDatos.h"

#include "core/General.h"
#include "platform/ArchivoCompleto.h"

#include <QFile>
#include <memory>
#include <stdexcept>

namespace Reportes {

QString RutaArchivoDeDatos() {
  const QString carpeta = CarpetaTemporal.isEmpty() ? ObtenerCarpetaTemporal() : CarpetaTemporal;
  return carpeta + QStringLiteral("/temp.txt");
}

bool GrabarArchivoDeDatos(const QList<QStringList>& filas, QString* error) {
  QString texto;
  for (const QStringList& fila : filas) texto += fila.join(u';') + QStringLiteral("\r\n");
  const QString ruta = RutaArchivoDeDatos();
  QFile::remove(ruta);
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(ruta).toStdString(), texto.toUtf8().toStdString());
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

void LeerDeArchivoDeDatos(Reporte& r) {
  auto archivo = std::make_shared<std::unique_ptr<QFile>>();
  r.siguienteFila = [archivo](QStringList& fila) {
    if (!*archivo) {
      *archivo = std::make_unique<QFile>(RutaArchivoDeDatos());
      (*archivo)->open(QIODevice::ReadOnly);
    }
    QFile& f = **archivo;
    if (!f.isOpen() || f.atEnd()) return false;
    QByteArray linea = f.readLine();
    if (linea.endsWith('\n')) linea.chop(1);
    if (linea.endsWith('\r')) linea.chop(1);
    fila = QString::fromUtf8(linea).split(u';');
    return true;
  };
  r.alTerminar = [archivo] {
    if (*archivo) (*archivo)->close();
    archivo->reset();
    QFile::remove(RutaArchivoDeDatos());
  };
}

} // namespace Reportes
