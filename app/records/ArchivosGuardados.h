#pragma once
#include <QByteArray>
#include <QString>

// Files that the sales records keep in a blob column of their row (stamped XML, QR picture).
//
// A stored blob is the file's bytes followed by two zero bytes, as every stored row has always
// held them. Reading a blob back gives the file exactly: the two zero bytes are removed when
// they are there, and nothing else is ever cut from the document.
namespace ArchivosGuardados {

QByteArray ConFinDeArchivo(const QByteArray& archivo);
// The document of a stored blob: the two closing zero bytes removed when present.
QByteArray SinFinDeArchivo(const QByteArray& blob);

// Stores the file at `ruta` in tabla.columna of row `id`. An empty path stores nothing and shows
// nothing; a missing file shows `sinArchivo` (critical, TituloSistema). False when nothing was
// stored. `tabla` and `columna` are names from the code.
bool Guardar(const QString& tabla, const QString& columna, qint32 id, const QString& ruta, const QString& sinArchivo);

// Writes the document stored in tabla.columna of row `id` to `destino` (mode 0600) and returns
// that path; the empty text, with `destino` left as it was, when the row holds no file.
QString Recuperar(const QString& tabla, const QString& columna, qint32 id, const QString& destino);

// A file of the program's private temporary folder.
QString EnCarpetaTemporal(const QString& nombre);

} // namespace ArchivosGuardados
