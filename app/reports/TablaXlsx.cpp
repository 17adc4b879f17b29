#include "reports/TablaXlsx.h"

#include "core/Moneda.h"
#include "core/Regional.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace Reportes {

namespace {

// The number format that shows an amount of `decimales` decimals as the screens do.
QByteArray FormatoDeImporte(int decimales) {
  const QByteArray d = decimales > 0 ? "." + QByteArray(decimales, '0') : QByteArray();
  return "\"$\"#,##0" + d + ";(\"$\"#,##0" + d + ")";
}

// Writes rows of text as typed cells, one format object per number format.
class Escritor {
public:
  Escritor(lxw_workbook* libro, lxw_worksheet* hoja) : libro_(libro), hoja_(hoja) {}

  lxw_error Fila(lxw_row_t f, const QStringList& valores, const QList<bool>& numericas, lxw_format* negrita = nullptr) {
    lxw_error e = LXW_NO_ERROR;
    for (int c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c) {
      const QString& v = valores[c];
      if (v.isEmpty()) continue;
      e = Celda(f, static_cast<lxw_col_t>(c), v, !negrita && numericas.value(c), negrita);
    }
    return e;
  }

private:
  lxw_error Celda(lxw_row_t f, lxw_col_t c, const QString& texto, bool numerica, lxw_format* negrita) {
    if (!negrita) {
      static const QRegularExpression fecha(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})(?: (\\d\\d):(\\d\\d):(\\d\\d))?$"));
      static const QRegularExpression importe(QStringLiteral("^\\(?\\$[0-9,]+(?:\\.([0-9]+))?\\)?$"));
      static const QRegularExpression numero(QStringLiteral("^-?(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?$"));
      if (const auto m = fecha.match(texto); m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const bool conHora = m.lastCapturedIndex() > 3;
        const QTime h = conHora ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
        if (d.isValid() && h.isValid()) {
          lxw_datetime dt{d.year(), d.month(), d.day(), h.hour(), h.minute(), static_cast<double>(h.second())};
          return worksheet_write_datetime(hoja_, f, c, &dt, Formato(conHora ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy"));
        }
      } else if (const auto m = importe.match(texto); m.hasMatch()) {
        const int decimales = static_cast<int>(m.capturedLength(1));
        // Only a text that the amount prints back to exactly: nothing shown is changed.
        if (const auto valor = Regional::LeerMoneda(texto); valor && Regional::FormatoMoneda(*valor, decimales) == texto)
          return worksheet_write_number(hoja_, f, c, valor->Diezmilesimos() / double(Moneda::Escala), Formato(FormatoDeImporte(decimales)));
      } else if (numerica && numero.match(texto).hasMatch()) {
        bool ok = false;
        const double valor = texto.toDouble(&ok);
        if (ok && QString::number(valor, 'g', 15) == texto) return worksheet_write_number(hoja_, f, c, valor, nullptr);
      }
    }
    return worksheet_write_string(hoja_, f, c, texto.toUtf8().constData(), negrita);
  }

  lxw_format* Formato(const QByteArray& codigo) {
    if (auto i = formatos_.constFind(codigo); i != formatos_.cend()) return *i;
    lxw_format* nuevo = workbook_add_format(libro_);
    format_set_num_format(nuevo, codigo.constData());
    return *formatos_.insert(codigo, nuevo);
  }

  lxw_workbook* libro_;
  lxw_worksheet* hoja_;
  QHash<QByteArray, lxw_format*> formatos_;
};

} // namespace

bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error) {
  auto falla = [&](const QString& causa) {
    if (error) *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, causa);
    return false;
  };
  const QByteArray archivo = QFile::encodeName(ruta);
  // Rows go to the file as they are written: memory stays that of one row, whatever the length.
  lxw_workbook_options opciones{};
  opciones.constant_memory = LXW_TRUE;
  lxw_workbook* libro = workbook_new_opt(archivo.constData(), &opciones);
  if (!libro) return falla(QStringLiteral("no se pudo crear el libro"));
  lxw_worksheet* hoja = workbook_add_worksheet(libro, nullptr);
  lxw_format* negrita = workbook_add_format(libro);
  format_set_bold(negrita);
  Escritor escritor(libro, hoja);
  lxw_error e = LXW_NO_ERROR;
  // A character of the default font is about 105 twips wide.
  for (int c = 0; c < tabla.anchos.size() && e == LXW_NO_ERROR; ++c)
    e = worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), tabla.anchos[c] / 105.0, nullptr);
  lxw_row_t fila = 0;
  for (const QString& t : tabla.titulos)
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, {t}, {}, negrita);
  if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, tabla.columnas, {}, negrita);
  for (const QStringList& f : tabla.filas)
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, f, tabla.numericas);
  QStringList siguiente;
  while (e == LXW_NO_ERROR && tabla.siguiente && tabla.siguiente(siguiente)) e = escritor.Fila(fila++, siguiente, tabla.numericas);
  if (!tabla.totales.isEmpty()) ++fila;
  for (const QStringList& f : tabla.totales)
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, f, tabla.numericas);
  const lxw_error cierre = workbook_close(libro);
  if (e != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(e)));
  if (cierre != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(cierre)));
  return true;
}

} // namespace Reportes
