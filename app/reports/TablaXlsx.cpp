#include "reports/TablaXlsx.h"

#include <QFile>
#include <xlsxwriter.h>

namespace Reportes {

bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error) {
  auto falla = [&](const QString& causa) {
    if (error) *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, causa);
    return false;
  };
  const QByteArray archivo = QFile::encodeName(ruta);
  lxw_workbook* libro = workbook_new(archivo.constData());
  if (!libro) return falla(QStringLiteral("no se pudo crear el libro"));
  lxw_worksheet* hoja = workbook_add_worksheet(libro, nullptr);
  lxw_format* negrita = workbook_add_format(libro);
  format_set_bold(negrita);
  lxw_row_t fila = 0;
  lxw_error e = LXW_NO_ERROR;
  auto escribir = [&](lxw_row_t f, const QStringList& valores, lxw_format* formato) {
    for (int c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c)
      e = worksheet_write_string(hoja, f, static_cast<lxw_col_t>(c), valores[c].toUtf8().constData(), formato);
  };
  for (const QString& t : tabla.titulos) escribir(fila++, {t}, negrita);
  escribir(fila++, tabla.columnas, negrita);
  for (const QStringList& f : tabla.filas) escribir(fila++, f, nullptr);
  // A character of the default font is about 105 twips wide.
  for (int c = 0; c < tabla.anchos.size() && e == LXW_NO_ERROR; ++c)
    e = worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), tabla.anchos[c] / 105.0, nullptr);
  const lxw_error cierre = workbook_close(libro);
  if (e != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(e)));
  if (cierre != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(cierre)));
  return true;
}

} // namespace Reportes
