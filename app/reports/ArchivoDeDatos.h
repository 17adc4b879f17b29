#pragma once
// The report data file temp.txt of the private temporary folder: the printing window writes a
// layout's detail rows into it, the layout reads them back as it generates and then deletes it.
#include "reports/Reporte.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Reportes {

// CarpetaTemporal + "/temp.txt".
QString RutaArchivoDeDatos();

// Writes every row as its values joined by ";" and ended by CR LF (UTF-8, no header), in one
// piece, an older file deleted first. False, with `error` set, when it cannot be written.
bool GrabarArchivoDeDatos(const QList<QStringList>& filas, QString* error = nullptr);

// Makes the layout read its rows from the data file: opened at the first fetch, one row per line
// split at ";", closed and deleted when the report ends. A file that is missing or cannot be read
// ends the rows as a failure (Reporte::FalloDeLectura), not as an empty report.
void LeerDeArchivoDeDatos(Reporte& r);

} // namespace Reportes
