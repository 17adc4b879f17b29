#include "reports/TablaXlsx.h"

#include "core/Regional.h"
#include "reports/ArchivoProvisional.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <limits>
#include <optional>
#include <xlsxwriter.h>

namespace Reportes {

Celda Celda::DeFecha(const QDate& fecha, const QTime& hora) {
  Celda c;
  c.tipo_ = Tipo::Fecha;
  c.fecha_ = fecha;
  c.hora_ = hora;
  return c;
}

Celda Celda::DeImporte(Moneda importe, int decimales) {
  Celda c;
  c.tipo_ = Tipo::Importe;
  c.importe_ = importe;
  c.decimales_ = static_cast<qint8>(qBound(0, decimales, 6));
  return c;
}

QString Celda::Texto() const {
  switch (tipo_) {
  case Tipo::Fecha:
    if (hora_ == QTime(0, 0)) return Regional::FormatoFecha(fecha_);
    return Regional::FormatoFechaHora(fecha_, hora_);
  case Tipo::Importe: return Regional::FormatoMoneda(importe_, decimales_);
  case Tipo::Texto: break;
  }
  return texto_;
}

namespace {

// The number format that shows an amount of `decimales` decimals as the screens do.
QByteArray FormatoDeImporte(int decimales) {
  const QByteArray d = decimales > 0 ? "." + QByteArray(decimales, '0') : QByteArray();
  return "\"$\"#,##0" + d + ";(\"$\"#,##0" + d + ")";
}

// Writes rows of text as typed cells, one format object per number format.
class Escritor {
public:
  explicit Escritor(lxw_workbook* libro) : libro_(libro) {}

  // The rows that follow go to a new sheet.
  lxw_error OtraHoja() {
    hoja_ = workbook_add_worksheet(libro_, nullptr);
    return hoja_ ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  }
  lxw_error Ancho(lxw_col_t c, double caracteres) { return worksheet_set_column(hoja_, c, c, caracteres, nullptr); }

  lxw_error Fila(lxw_row_t f, const QStringList& valores, const QList<bool>& numericas, lxw_format* negrita = nullptr) {
    lxw_error e = LXW_NO_ERROR;
    for (int c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c) {
      const QString& v = valores[c];
      if (v.isEmpty()) continue;
      e = DeTexto(f, static_cast<lxw_col_t>(c), v, !negrita && numericas.value(c), negrita);
    }
    return e;
  }

  // The cells the texts of `valores` would give, from their typed values where that is sure.
  lxw_error Fila(lxw_row_t f, const QList<Celda>& valores, const QList<bool>& numericas) {
    lxw_error e = LXW_NO_ERROR;
    for (int c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c) {
      const Celda& v = valores[c];
      const auto col = static_cast<lxw_col_t>(c);
      if (v.tipo() == Celda::Tipo::Fecha) {
        const QDate& d = v.fecha();
        const QTime& h = v.hora();
        // A four-digit year prints as "dd/mm/yyyy", which the text road reads back as this date.
        if (d.isValid() && h.isValid() && d.year() >= 1000 && d.year() <= 9999) {
          lxw_datetime dt{d.year(), d.month(), d.day(), h.hour(), h.minute(), static_cast<double>(h.second())};
          e = worksheet_write_datetime(hoja_, f, col, &dt, FormatoFecha(h != QTime(0, 0)));
          continue;
        }
      } else if (v.tipo() == Celda::Tipo::Importe) {
        int decimales = 0;
        if (const auto valor = ValorDeImporte(v.importe(), v.decimales(), decimales)) {
          e = worksheet_write_number(hoja_, f, col, *valor, FormatoImporte(decimales));
          continue;
        }
      }
      const QString texto = v.Texto();
      if (!texto.isEmpty()) e = DeTexto(f, col, texto, numericas.value(c), nullptr);
    }
    return e;
  }

private:
  // The number the text road reads from the amount's printed text ("$1,160.00", "($5.00)"):
  // rounded as printed, its whole part and fraction added as that reading adds them. Nothing
  // where the printed text would stay text (more than fifteen whole digits).
  static std::optional<double> ValorDeImporte(Moneda importe, int decimalesPedidos, int& decimales) {
    decimales = qBound(0, decimalesPedidos, 6);
    quint64 entero, fraccion;
    bool negativo;
    if (!Regional::PartesRedondeadas(importe, decimales, entero, fraccion, negativo) || entero >= 1000000000000000ULL)
      return std::nullopt;
    double escala = 1;
    for (int i = 0; i < decimales; ++i) escala *= 10;
    const double v = static_cast<double>(entero) + static_cast<double>(fraccion) / escala;
    // A sign that rounds away prints no parentheses.
    return negativo ? -v : v;
  }

  lxw_error DeTexto(lxw_row_t f, lxw_col_t c, const QString& texto, bool numerica, lxw_format* negrita) {
    if (!negrita) {
      QDate d;
      QTime h;
      if (LeerFecha(texto, d, h)) {
        lxw_datetime dt{d.year(), d.month(), d.day(), h.hour(), h.minute(), static_cast<double>(h.second())};
        return worksheet_write_datetime(hoja_, f, c, &dt, FormatoFecha(texto.size() > 10));
      }
      const bool importe = texto.startsWith(u'$') || texto.startsWith(QLatin1String("($"));
      if (importe || numerica) {
        int decimales = 0;
        if (const auto valor = LeerCifra(texto, importe, decimales))
          return worksheet_write_number(hoja_, f, c, *valor, importe ? FormatoImporte(decimales) : nullptr);
      }
    }
    // A stored line break (CR LF, or a lone CR) is the sheet's line break, LF: a CR would be
    // written as the escape "_x000D_", which shows as such in the cell.
    QString celda = texto;
    celda.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return worksheet_write_string(hoja_, f, c, celda.toUtf8().constData(), negrita);
  }

  // "31/12/2026" or "31/12/2026 23:59:59", exactly.
  static bool LeerFecha(const QString& t, QDate& d, QTime& h) {
    if (t.size() != 10 && t.size() != 19) return false;
    auto digitos = [&](int desde, int n) {
      int v = 0;
      for (int i = desde; i < desde + n; ++i) {
        if (!t[i].isDigit() || t[i].unicode() > '9') return -1;
        v = v * 10 + (t[i].unicode() - '0');
      }
      return v;
    };
    if (t[2] != u'/' || t[5] != u'/') return false;
    d = QDate(digitos(6, 4), digitos(3, 2), digitos(0, 2));
    h = QTime(0, 0);
    if (t.size() == 19) {
      if (t[10] != u' ' || t[13] != u':' || t[16] != u':') return false;
      h = QTime(digitos(11, 2), digitos(14, 2), digitos(17, 2));
    }
    return d.isValid() && h.isValid();
  }

  // The value of a number written as the screens write it, nothing more and nothing less: an
  // amount "$1,160.00" or "($5.00)" (thousands grouped by commas), or a plain "-2.5" (no group,
  // no needless zero). Any other text gives nothing and stays text.
  static std::optional<double> LeerCifra(const QString& t, bool importe, int& decimales) {
    qsizetype i = 0, fin = t.size();
    bool negativo = false;
    if (importe) {
      if (t.startsWith(u'(')) {
        if (!t.endsWith(u')')) return std::nullopt;
        negativo = true, ++i, --fin;
      }
      if (i >= fin || t[i] != u'$') return std::nullopt;
      ++i;
    } else if (i < fin && t[i] == u'-') {
      negativo = true, ++i;
    }
    qint64 entero = 0;
    int cifras = 0, enGrupo = 0;
    bool agrupado = false;
    for (; i < fin && t[i] != u'.'; ++i) {
      const char16_t u = t[i].unicode();
      if (u == u',') {
        // A comma closes a group: first of one to three digits, then of three.
        if (!importe || cifras == 0 || (agrupado ? enGrupo != 3 : enGrupo > 3)) return std::nullopt;
        agrupado = true, enGrupo = 0;
        continue;
      }
      if (u < u'0' || u > u'9' || cifras >= 15) return std::nullopt;
      if (cifras == 1 && entero == 0) return std::nullopt;  // a leading zero
      entero = entero * 10 + (u - u'0'), ++cifras, ++enGrupo;
    }
    if (cifras == 0 || (agrupado && enGrupo != 3) || (importe && !agrupado && cifras > 3)) return std::nullopt;
    double fraccion = 0, escala = 1;
    decimales = 0;
    if (i < fin) {
      for (++i; i < fin; ++i) {
        const char16_t u = t[i].unicode();
        if (u < u'0' || u > u'9' || decimales >= 6) return std::nullopt;
        fraccion = fraccion * 10 + (u - u'0'), escala *= 10, ++decimales;
      }
      if (decimales == 0 || (!importe && t.endsWith(u'0'))) return std::nullopt;
    }
    if (negativo && entero == 0 && fraccion == 0) return std::nullopt;
    const double v = static_cast<double>(entero) + fraccion / escala;
    return negativo ? -v : v;
  }

  // The formats of typed cells, found once.
  lxw_format* FormatoFecha(bool conHora) {
    lxw_format*& f = fechas_[conHora ? 1 : 0];
    if (!f) f = Formato(conHora ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy");
    return f;
  }
  lxw_format* FormatoImporte(int decimales) {
    lxw_format*& f = importes_[decimales];
    if (!f) f = Formato(FormatoDeImporte(decimales));
    return f;
  }

  lxw_format* Formato(const QByteArray& codigo) {
    if (auto i = formatos_.constFind(codigo); i != formatos_.cend()) return *i;
    lxw_format* nuevo = workbook_add_format(libro_);
    format_set_num_format(nuevo, codigo.constData());
    return *formatos_.insert(codigo, nuevo);
  }

  lxw_workbook* libro_;
  lxw_worksheet* hoja_ = nullptr;
  QHash<QByteArray, lxw_format*> formatos_;
  lxw_format* fechas_[2] = {};
  lxw_format* importes_[7] = {};
};

} // namespace

bool EscribirXlsx(const TablaXlsx& tabla, const QString& ruta, QString* error) {
  auto falla = [&](const QString& causa) {
    if (error) *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, causa);
    return false;
  };
  ArchivoProvisional provisional(ruta);
  if (provisional.Ruta().isEmpty()) return falla(QStringLiteral("no se pudo crear el libro"));
  const QByteArray archivo = QFile::encodeName(provisional.Ruta());
  // Rows go to the file as they are written: memory stays that of one row, whatever the length.
  lxw_workbook_options opciones{};
  opciones.constant_memory = LXW_TRUE;
  lxw_workbook* libro = workbook_new_opt(archivo.constData(), &opciones);
  if (!libro) return falla(QStringLiteral("no se pudo crear el libro"));
  lxw_format* negrita = workbook_add_format(libro);
  format_set_bold(negrita);
  Escritor escritor(libro);
  // A sheet holds LXW_ROW_MAX rows: a longer list goes on in another sheet, under the same titles
  // and captions, so that every row is in the book.
  lxw_row_t fila = 0;
  auto otraHoja = [&]() {
    lxw_error e = escritor.OtraHoja();
    // A character of the default font is about 105 twips wide.
    for (int c = 0; c < tabla.anchos.size() && e == LXW_NO_ERROR; ++c)
      e = escritor.Ancho(static_cast<lxw_col_t>(c), tabla.anchos[c] / 105.0);
    fila = 0;
    for (const QString& t : tabla.titulos)
      if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, {t}, {}, negrita);
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, tabla.columnas, {}, negrita);
    return e;
  };
  lxw_error e = otraHoja();
  const lxw_row_t encabezado = fila;
  // Room for `n` more rows in this sheet, or a new one (a sheet that holds only its captions
  // already has all the room there is).
  auto lugar = [&](lxw_row_t n) {
    if (e != LXW_NO_ERROR || fila + n <= LXW_ROW_MAX || fila == encabezado) return;
    e = otraHoja();
  };
  auto escribir = [&](const auto& valores) {
    lugar(1);
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, valores, tabla.numericas);
  };
  for (const QStringList& f : tabla.filas) escribir(f);
  if (tabla.siguiente) {
    QStringList siguiente;
    while (e == LXW_NO_ERROR && tabla.siguiente(siguiente)) escribir(siguiente);
  } else if (tabla.siguientesCeldas) {
    QList<Celda> siguiente;
    while (e == LXW_NO_ERROR && tabla.siguientesCeldas(siguiente)) escribir(siguiente);
  }
  if (!tabla.totales.isEmpty()) {
    // The totals stay together, after a blank row, below the last rows.
    lugar(static_cast<lxw_row_t>(tabla.totales.size()) + 1);
    ++fila;
  }
  for (const QStringList& f : tabla.totales)
    if (e == LXW_NO_ERROR) e = escritor.Fila(fila++, f, tabla.numericas);
  const lxw_error cierre = workbook_close(libro);
  if (const QString fallo = tabla.falloDeLectura ? tabla.falloDeLectura() : QString(); !fallo.isEmpty()) {
    if (error) *error = fallo;
    return false;
  }
  if (e != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(e)));
  if (cierre != LXW_NO_ERROR) return falla(QString::fromUtf8(lxw_strerror(cierre)));
  return provisional.Confirmar(error);
}

} // namespace Reportes
