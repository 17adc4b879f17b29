#pragma once
// The generic listing of the search window: a title, and one column per shown search column,
// added at run time.
#include "core/gui/FrmBusqueda.h"
#include "reports/Reporte.h"

#include <QList>
#include <QStringList>
#include <vector>

class QWidget;

// The stored layout: the title label and the page-number group; no columns yet.
Reportes::Reporte rptGeneral();

// The listing of a search titled `titulo` ("Búsqueda de Clientes" gives "Listado de Clientes"):
// one column per caption, `anchos` in twips (a caption without a width takes 1500), each bound to
// the name in `columnas` (the query's shown columns, the Id left out), and the rows in that order.
Reportes::Reporte ArmarListado(const QString& titulo, const QStringList& titulos, const std::vector<int>& anchos,
                               const QStringList& columnas, QList<QStringList> filas);

// Shows the listing's preview, modal and maximised, captioned with the search title: the `cuantas`
// rows are read from `filas` in runs, first to find where each page begins (past two seconds with
// its progress and Cancelar), then as the preview shows each page. A read that failed is told in
// the listing's box and no preview is shown.
void ImprimirListado(const QString& titulo, const QStringList& titulos, const std::vector<int>& anchos,
                     const QStringList& columnas, LectorDeListado filas, qint64 cuantas, QWidget* padre);
