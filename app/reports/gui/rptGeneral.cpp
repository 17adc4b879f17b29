#include "reports/gui/rptGeneral.h"

#include "core/Mensajes.h"
#include "reports/gui/Listados.h"
#include "reports/gui/VistaPrevia.h"

#include <QApplication>

using namespace Reportes;

namespace {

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
                     const QStringList& columnas, QList<QStringList> filas, QWidget* padre) {
  auto todas = std::make_shared<const QList<QStringList>>(std::move(filas));
  Reporte r = ArmarListado(titulo, titulos, anchos, columnas, *todas);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Only where each page begins: the preview lays out the pages it shows.
  ListaDeInicios inicios = r.IniciosDePagina();
  QApplication::restoreOverrideCursor();
  if (!inicios.Motivo().isEmpty()) {
    MsgCritico(QStringLiteral("No se pudo imprimir el reporte.\nNo se pudo escribir en la carpeta temporal: ") +
                   inicios.Motivo(),
               TituloSistema);
    return;
  }
  auto* d = new VistaDeReporte(PaginasDeReporte(std::move(r), std::move(inicios),
                                                [todas](qint64 desde, int cuantas) {
                                                  return desde >= todas->size() ? QList<QStringList>() : todas->mid(desde, cuantas);
                                                }),
                               titulo, padre, false);
  d->setWindowState(Qt::WindowMaximized);
  d->exec();
}
