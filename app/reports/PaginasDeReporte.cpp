#include "reports/PaginasDeReporte.h"

namespace Reportes {

PaginasDeReporte::PaginasDeReporte(Reporte reporte, QList<InicioDePagina> inicios, LectorDeFilas lector)
    : reporte_(std::move(reporte)), inicios_(std::move(inicios)), lector_(std::move(lector)) {
  reporte_.siguienteFila = nullptr;
  reporte_.alTerminar = nullptr;
  reporte_.falloDeLectura = nullptr;  // it may refer to the count's own task
  formato_.orientacion = reporte_.orientacion;
  formato_.papel = reporte_.papel;
  formato_.marca = reporte_.marcaDeAgua;
  // A layout's report header prints even without rows: there is always a first page.
  if (inicios_.isEmpty()) inicios_.append(InicioDePagina{});
}

bool PaginasDeReporte::Fila(qint64 fila, QStringList& texto) {
  const qint64 desde = fila - fila % kFilasPorRun;
  for (Run& r : runs_)
    if (r.desde == desde) {
      if (fila - desde >= r.filas.size()) return false;
      texto = r.filas.at(fila - desde);
      return true;
    }
  if (!lector_) return false;
  ultimo_ = 1 - ultimo_;
  Run& r = runs_[ultimo_];
  r.desde = desde;
  r.filas = lector_(desde, kFilasPorRun);
  if (fila - desde >= r.filas.size()) return false;
  texto = r.filas.at(fila - desde);
  return true;
}

Pagina PaginasDeReporte::LaPagina(int indice) {
  const InicioDePagina inicio = inicios_.value(qBound(0, indice, Paginas() - 1));
  auto siguiente = std::make_shared<qint64>(inicio.fila);
  reporte_.siguienteFila = [this, siguiente](QStringList& fila) { return Fila((*siguiente)++, fila); };
  Pagina p = reporte_.PaginaDesde(inicio, qBound(0, indice, Paginas() - 1));
  reporte_.siguienteFila = nullptr;
  return p;
}

} // namespace Reportes
