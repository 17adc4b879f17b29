#pragma once
// A report's pages laid out one at a time, as they are asked for, from rows read by runs: what a
// preview of years of sales holds is a few pages and where each page begins, never the report.
#include "reports/Reporte.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace Reportes {

class PaginasDeReporte {
public:
  // The texts of rows `desde`.. (at most `cuantas`) in the layout's field order; fewer at the end.
  using LectorDeFilas = std::function<QList<QStringList>(qint64 desde, int cuantas)>;

  // `reporte` with its header and bands set; its own row source is replaced by `lector`.
  // `inicios`: where each page begins (Reporte::IniciosDePagina over the same rows).
  // `filas`: how many rows the list holds, when known (-1: not known); a run that comes back
  // shorter than that says the read failed.
  PaginasDeReporte(Reporte reporte, ListaDeInicios inicios, LectorDeFilas lector, qint64 filas = -1);

  int Paginas() const { return static_cast<int>(inicios_.Tamano()); }
  // Page `indice` (0-based), laid out from its start.
  Pagina LaPagina(int indice);
  // The paper, orientation and watermark of the pages (no pages).
  const Documento& Formato() const { return formato_; }
  // A run of rows came back short, or a page's start could not be read back: some page was laid
  // out without all its rows.
  bool FalloDeLectura() const { return fallo_; }

  // Rows read at once: a page or two of the tightest layouts. Runs start at multiples of it, so
  // going on to the next page reads on from the run before.
  static constexpr int kFilasPorRun = 256;

private:
  // Row `fila`, from the runs kept (the last two); false past the last row.
  bool Fila(qint64 fila, QStringList& texto);

  Reporte reporte_;
  ListaDeInicios inicios_;
  LectorDeFilas lector_;
  Documento formato_;
  struct Run {
    qint64 desde = -1;
    QList<QStringList> filas;
  };
  Run runs_[2];
  int ultimo_ = 0;
  qint64 filas_ = -1;
  bool fallo_ = false;
};

} // namespace Reportes
