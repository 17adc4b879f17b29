#include "reports/gui/rptGeneral.h"

#include "core/FallosDeLectura.h"
#include "core/Mensajes.h"
#include "core/TareaLarga.h"
#include "reports/gui/Listados.h"
#include "reports/gui/VistaPrevia.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <optional>

using namespace Reportes;

namespace {

// Rows the listing reads from its query at once, and rows it lays out between two steps of its
// task (a look at the clock, and past two seconds the progress box's events).
constexpr int kFilasPorTramo = 4096;
constexpr int kFilasPorPaso = 256;

// The stored controls carry no font of their own: the layout's normal style.
Control Arial(Control c) {
  c.fuente = QStringLiteral("Arial");
  return c;
}

} // namespace

Reporte rptGeneral() {
  Reporte r = NuevoListado(QPageLayout::Portrait, 9750, {1440, 700, 700, 700}, {0, 735, 345, 345, 0});
  Control titulo = Arial(Etiqueta(QStringLiteral("lblTitulo"), {0, 0, 9496, 425}, QStringLiteral("Listado")));
  titulo.puntos = 12, titulo.negrita = true, titulo.alineacion = Alineacion::Centro, titulo.colorTexto = QColor(0x0000C0);
  r.encabezadoPagina.controles << titulo << Linea(QStringLiteral("Line1"), {142, 709}, {9638, 709});
  r.piePagina.controles << Arial(Etiqueta(QStringLiteral("lblPagina"), {7654, 0, 708, 283}, QStringLiteral("Página ")))
                        << Arial(CampoDePagina(QStringLiteral("fldPag1"), {8362, 0, 567, 283}, Tipo::NumeroDePagina))
                        << Arial(Etiqueta(QStringLiteral("lblDe"), {8929, 0, 284, 283}, QStringLiteral("de")))
                        << Arial(CampoDePagina(QStringLiteral("fldPag2"), {9213, 0, 425, 283}, Tipo::TotalDePaginas));
  return r;
}

Reporte ArmarListado(const QString& titulo, const QStringList& titulos, const std::vector<int>& anchos,
                     const QStringList& columnas, QList<QStringList> filas) {
  Reporte r = rptGeneral();
  r.PonerTexto(QStringLiteral("lblTitulo"), QStringLiteral("Listado de ") + titulo.mid(12));
  int x = 0;
  for (int i = 0; i < titulos.size(); ++i) {
    const int ancho = i < static_cast<int>(anchos.size()) ? anchos[static_cast<size_t>(i)] : 1500;
    const QString campo = columnas.value(i);
    x += 100;
    Control etiqueta = Arial(Etiqueta(QStringLiteral("lblColumna%1").arg(i), {x, 425, ancho, 283}, titulos[i]));
    etiqueta.negrita = true;
    Control valor = Campo(QStringLiteral("fldColumna%1").arg(i), {x, 0, ancho + 50, 283}, campo);
    valor.puntos = 9;
    valor.colorFondo = QColor(0xC0C0FF);
    r.encabezadoPagina.controles << etiqueta;
    r.detalle.controles << valor;
    r.campos << campo;
    x += ancho;
  }
  r.PonerFilas(std::move(filas));
  return r;
}

void ImprimirListado(const QString& titulo, const QStringList& titulos, const std::vector<int>& anchos,
                     const QStringList& columnas, LectorDeListado lector, qint64 cuantas, QWidget* padre) {
  const QPointer<QWidget> vivo(padre);
  QString fallo, carpeta;
  std::optional<PaginasDeReporte> paginas;
  {
    // A fault the rows meet is told in the listing's own box, whatever the window told of it.
    FallosDeLectura lectura(FallosDeLectura::Modo::Retener);
    // Finding where the pages of years of rows begin: past two seconds a box with Cancelar, which
    // opens no preview.
    TareaLarga tarea(titulo, QStringLiteral("Preparando la impresión del listado..."));
    Reporte r = ArmarListado(titulo, titulos, anchos, columnas, {});
    // The rows, read in long runs as the pages are found: never held whole.
    struct Lectura {
      qint64 siguiente = 0, dadas = 0;
      QList<QStringList> tramo;
      qsizetype enTramo = 0;
    };
    auto l = std::make_shared<Lectura>();
    r.siguienteFila = [l, lector, cuantas](QStringList& fila) {
      if (l->dadas > 0 && l->dadas % kFilasPorPaso == 0 && !PasoDeTarea(l->dadas, cuantas)) return false;
      if (l->enTramo >= l->tramo.size()) {
        if (l->siguiente >= cuantas) return false;
        l->tramo = lector(l->siguiente, static_cast<int>(qMin<qint64>(kFilasPorTramo, cuantas - l->siguiente)));
        l->enTramo = 0;
        if (l->tramo.isEmpty()) return false;
        l->siguiente += l->tramo.size();
      }
      fila = std::move(l->tramo[l->enTramo++]);
      ++l->dadas;
      return true;
    };
    r.falloDeLectura = [&lectura, &tarea] {
      return tarea.Cancelada() ? QStringLiteral("Cancelado por el usuario.") : lectura.Texto();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only where each page begins: the preview lays out the pages it shows.
    ListaDeInicios inicios = r.IniciosDePagina();
    QApplication::restoreOverrideCursor();
    if (!vivo || tarea.Cancelada()) return;
    fallo = r.FalloDeLectura();
    carpeta = inicios.Motivo();
    if (fallo.isEmpty() && carpeta.isEmpty()) paginas.emplace(std::move(r), std::move(inicios), std::move(lector), cuantas);
  }
  if (!fallo.isEmpty()) {
    MsgCritico(QStringLiteral("No se pudo imprimir el listado.\n") + fallo, TituloSistema);
    return;
  }
  if (!paginas) {
    MsgCritico(QStringLiteral("No se pudo imprimir el reporte.\nNo se pudo escribir en la carpeta temporal: ") + carpeta,
               TituloSistema);
    return;
  }
  auto* d = new VistaDeReporte(std::move(*paginas), titulo, padre, false);
  d->setWindowState(Qt::WindowMaximized);
  d->exec();
}
