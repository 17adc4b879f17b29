#include "reports/SalidaDeReportes.h"

namespace Reportes {

QString Extension(Formato formato) { return formato == Formato::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"); }

QString LimpiarNombreDeArchivo(const QString& nombre) {
  QString n = nombre.trimmed();
  // ".xlsx" before ".xls", which would leave its "x" behind.
  for (const char* quitar : {".pdf", ".xlsx", ".xls", ".", " "}) n.remove(QLatin1String(quitar), Qt::CaseSensitive);
  return n;
}

namespace {

// The table's titles, columns and totals; `posiciones` gets each column's field in the row.
TablaXlsx TablaSinFilas(const Reporte& reporte, QList<int>& posiciones) {
  TablaXlsx t;
  for (const Control& c : reporte.encabezadoReporte.controles)
    if (c.visible && (c.tipo == Tipo::Etiqueta || c.tipo == Tipo::Campo) && !c.texto.isEmpty()) t.titulos << c.texto;

  // A column is the page-header label standing over a detail field (same left edge within 10 twips).
  for (const Control& c : reporte.detalle.controles) {
    if (c.tipo != Tipo::Campo || c.campo.isEmpty() || !c.visible) continue;
    int pos = -1;
    for (int i = 0; i < reporte.campos.size() && pos < 0; ++i)
      if (reporte.campos[i].compare(c.campo, Qt::CaseInsensitive) == 0) pos = i;
    if (pos < 0) continue;
    QString titulo = c.campo;
    for (const Control& e : reporte.encabezadoPagina.controles)
      if (e.tipo == Tipo::Etiqueta && qAbs(e.rect.left() - c.rect.left()) <= 10) titulo = e.texto;
    posiciones << pos;
    t.columnas << titulo;
    t.anchos << c.rect.width();
    // Right-aligned fields hold amounts and quantities.
    t.numericas << (c.alineacion == Alineacion::Derecha);
  }
  t.totales = reporte.totales;
  // The report's rows are the table's: read by the time it asks.
  t.falloDeLectura = [&reporte] { return reporte.FalloDeLectura(); };
  return t;
}

// Once, after the last row.
void Terminar(Reporte& reporte) {
  if (reporte.alTerminar) reporte.alTerminar();
  reporte.alTerminar = nullptr;
}

} // namespace

TablaXlsx TablaDelReporte(Reporte& reporte) {
  QList<int> posiciones;
  TablaXlsx t = TablaSinFilas(reporte, posiciones);
  // Rows are read as the workbook is written, each once.
  t.siguiente = [&reporte, posiciones, fila = QStringList()](QStringList& valores) mutable {
    if (!reporte.siguienteFila || !reporte.siguienteFila(fila)) {
      Terminar(reporte);
      return false;
    }
    if (reporte.transformarFila) reporte.transformarFila(fila);
    valores.clear();
    for (int pos : posiciones) valores << fila.value(pos);
    return true;
  };
  return t;
}

TablaXlsx TablaDelReporte(Reporte& reporte, std::function<bool(QList<Celda>&)> siguiente) {
  QList<int> posiciones;
  TablaXlsx t = TablaSinFilas(reporte, posiciones);
  t.siguientesCeldas = [&reporte, posiciones, siguiente = std::move(siguiente), fila = QList<Celda>()](QList<Celda>& valores) mutable {
    if (!siguiente || !siguiente(fila)) {
      Terminar(reporte);
      return false;
    }
    valores.clear();
    if (reporte.transformarFila) {
      // A layout that rewrites its rows' texts gets them as texts; a cell whose text it left as
      // it was keeps its typed value (which writes the cell its text would).
      QStringList textos, antes;
      for (const Celda& c : std::as_const(fila)) textos << c.Texto();
      antes = textos;
      reporte.transformarFila(textos);
      for (int pos : posiciones) {
        if (pos < fila.size() && pos < textos.size() && textos[pos] == antes[pos]) valores << fila[pos];
        else valores << Celda(textos.value(pos));
      }
    } else {
      for (int pos : posiciones) valores << fila.value(pos);
    }
    return true;
  };
  return t;
}

bool ExportarAArchivo(Reporte& reporte, Formato formato, const QString& ruta, QString* error) {
  if (formato == Formato::Pdf) return reporte.ExportarPdf(ruta, error);
  return EscribirXlsx(TablaDelReporte(reporte), ruta, error);
}

} // namespace Reportes
