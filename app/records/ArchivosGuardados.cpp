/*
 * Moves whole files between the disk and a blob column of one row. Guardar reads the file into
 * memory, adds the closing mark and stores the blob; Recuperar reads the blob, takes the mark off
 * and writes the document. Both use the shared GestorBD through a connection of their own, and
 * show a message when the file cannot be read or written.
 */
#include "records/ArchivosGuardados.h"

#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "platform/ArchivoCompleto.h"

#include <QFile>

namespace ArchivosGuardados {

namespace {
// The explicit length matters: taken as a C string, the literal would be empty.
const QByteArray kFin("\0\0", 2);
}

QByteArray ConFinDeArchivo(const QByteArray& archivo) { return archivo + kFin; }

// One mark at most is removed: a document that itself ends in a zero byte keeps it.
QByteArray SinFinDeArchivo(const QByteArray& blob) { return blob.endsWith(kFin) ? blob.chopped(2) : blob; }

bool Guardar(const QString& tabla, const QString& columna, qint32 id, const QString& ruta, const QString& sinArchivo) {
  if (ruta.isEmpty()) return false;
  if (!ExisteArchivo(ruta)) {
    MsgCritico(sinArchivo, TituloSistema);
    return false;
  }
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) {
    MsgCritico(QStringLiteral("No se pudo leer el archivo %1").arg(ruta), TituloSistema);
    return false;
  }
  const QByteArray bytes = f.readAll();
  // readAll returns what it got before an error; without this test a truncated file would be
  // stored as complete.
  if (f.error() != QFileDevice::NoError) {
    MsgCritico(QStringLiteral("No se pudo leer el archivo %1").arg(ruta), TituloSistema);
    return false;
  }
  Conexion c(*GestorBD);
  return c.Abierta() && GestorBD->RetornarDatosParaArchivos(tabla, columna, id).Grabar(ConFinDeArchivo(bytes));
}

QString Recuperar(const QString& tabla, const QString& columna, qint32 id, const QString& destino) {
  std::optional<QByteArray> blob;
  {
    Conexion c(*GestorBD);
    if (c.Abierta()) blob = GestorBD->RetornarDatosParaArchivos(tabla, columna, id).Leer();
  }
  // A Null column reads as empty: no file was stored.
  if (!blob || blob->isEmpty()) return {};
  const QByteArray documento = SinFinDeArchivo(*blob);
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(destino).toStdString(),
                                    std::string_view(documento.constData(), static_cast<size_t>(documento.size())));
  } catch (const std::exception&) {
    MsgCritico(QStringLiteral("No se pudo escribir el archivo %1").arg(destino), TituloSistema);
    return {};
  }
  return destino;
}

QString EnCarpetaTemporal(const QString& nombre) {
  const QString carpeta = CarpetaTemporal.isEmpty() ? ObtenerCarpetaTemporal() : CarpetaTemporal;
  return carpeta + u'/' + nombre;
}

} // namespace ArchivosGuardados
