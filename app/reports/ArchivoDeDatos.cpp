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
  struct Lectura {
    std::unique_ptr<QFile> archivo;
    QString fallo;
  };
  auto l = std::make_shared<Lectura>();
  // The writer made the file whole before the layout was run: a file that is missing or does not
  // read ends the rows as a failure, never as their end.
  auto fallar = [l](const QFile& f) {
    l->fallo = QStringLiteral("No se pudo leer el archivo de datos del reporte %1: %2").arg(f.fileName(), f.errorString());
    return false;
  };
  r.siguienteFila = [l, fallar](QStringList& fila) {
    if (!l->fallo.isEmpty()) return false;
    if (!l->archivo) {
      l->archivo = std::make_unique<QFile>(RutaArchivoDeDatos());
      if (!l->archivo->open(QIODevice::ReadOnly)) return fallar(*l->archivo);
    }
    QFile& f = *l->archivo;
    if (!f.isOpen() || f.atEnd()) return false;
    // Every line the writer made ends in CR LF: nothing read before the end is a failure.
    QByteArray linea = f.readLine();
    if (linea.isEmpty()) return fallar(f);
    if (linea.endsWith('\n')) linea.chop(1);
    if (linea.endsWith('\r')) linea.chop(1);
    fila = QString::fromUtf8(linea).split(u';');
    return true;
  };
  r.falloDeLectura = [l] { return l->fallo; };
  r.alTerminar = [l] {
    if (l->archivo) l->archivo->close();
    l->archivo.reset();
    QFile::remove(RutaArchivoDeDatos());
  };
}

} // namespace Reportes
