#include "reports/PaginasDeReporte.h"

namespace Reportes {

PaginasDeReporte::PaginasDeReporte(Reporte reporte, ListaDeInicios inicios, LectorDeFilas lector, qint64 filas)
    : reporte_(std::move(reporte)), inicios_(std::move(inicios)), lector_(std::move(lector)), filas_(filas) {
  reporte_.siguienteFila = nullptr;
  reporte_.alTerminar = nullptr;
  reporte_.falloDeLectura = nullptr;  // it may refer to the count's own task
  formato_.orientacion = reporte_.orientacion;
  formato_.papel = reporte_.papel;
  formato_.marca = reporte_.marcaDeAgua;
  // A layout's report header prints even without rows: there is always a first page.
  if (inicios_.Tamano() == 0) inicios_.Agregar(InicioDePagina{});
}

bool PaginasDeReporte::Fila(qint64 fila, QStringList& texto) {
  const qint64 desde = fila - fila % kFilasPorRun;
  for (Run& r : runs_)
    if (r.desde == desde) {
      if (fila - desde >= r.filas.size()) return false;
      texto = r.filas.at(fila - desde);
      return true;
    }
  if (!lector_ || (filas_ >= 0 && fila >= filas_)) return false;
  // A read may let events run, and they may ask for another page meanwhile: the run is put in
  // place only once read.
  QList<QStringList> filas = lector_(desde, kFilasPorRun);
  if (filas_ >= 0 && filas.size() < qMin<qint64>(kFilasPorRun, filas_ - desde)) fallo_ = true;
  if (fila - desde >= filas.size()) return false;
  texto = filas.at(fila - desde);
  ultimo_ = 1 - ultimo_;
  runs_[ultimo_] = {desde, std::move(filas)};
  return true;
}

Pagina PaginasDeReporte::LaPagina(int indice) {
  const int n = qBound(0, indice, Paginas() - 1);
  InicioDePagina inicio;
  if (!inicios_.Inicio(n, inicio)) {
    fallo_ = true;
    return Pagina();
  }
  // A copy of its own (the bands are shared, not copied): a page asked for while another is being
  // laid out, from events a read let run, does not disturb it.
  Reporte r = reporte_;
  r.siguienteFila = [this, siguiente = inicio.fila](QStringList& fila) mutable { return Fila(siguiente++, fila); };
  return r.PaginaDesde(inicio, n);
}

} // namespace Reportes
