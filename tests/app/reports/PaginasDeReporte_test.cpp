// Pages laid out one at a time from where each begins: the same pages as the whole layout, and
// only the rows a page takes are read for it.
#include "reports/PaginasDeReporte.h"
#include "support/EntornoPrueba.h"

#include <gtest/gtest.h>

using namespace Reportes;

namespace {

// What a placed control shows, for comparing pages laid out apart.
QStringList Descripcion(const Pagina& p) {
  QStringList d;
  for (const Colocado& c : p.elementos)
    d << QStringLiteral("%1|%2|%3,%4,%5,%6")
             .arg(c.control.nombre, c.control.texto)
             .arg(c.rect.x())
             .arg(c.rect.y())
             .arg(c.rect.width())
             .arg(c.rect.height());
  return d;
}

QList<QStringList> Filas(int n, int largaCada = 0) {
  QList<QStringList> filas;
  for (int i = 0; i < n; ++i) {
    QString texto = QStringLiteral("fila %1").arg(i);
    // Every so often a text that wraps over several lines and grows its row.
    if (largaCada > 0 && i % largaCada == 0) texto += QStringLiteral(" palabra").repeated(40);
    filas.append({texto});
  }
  return filas;
}

// Detail rows 1000 twips high on Letter with inch margins and a 300-twip page footer: the body
// runs from 1440 to 15840 - 1440 - 300 = 14100, so a page takes 12 rows (1440 + 12 * 1000 = 13440
// fits, a 13th would end at 14440).
Reporte DeFilasFijas() {
  Reporte r;
  r.detalle.alto = 1000;
  r.detalle.puedeCrecer = false;
  r.detalle.controles << Campo(QStringLiteral("fldTexto"), {0, 0, 3000, 1000}, QStringLiteral("texto"));
  r.detalle.controles.last().crece = false;
  r.piePagina.alto = 300;
  r.piePagina.controles << CampoDePagina(QStringLiteral("fldPagina"), {0, 0, 600, 300}, Tipo::NumeroDePagina)
                        << CampoDePagina(QStringLiteral("fldPaginas"), {1000, 0, 600, 300}, Tipo::TotalDePaginas);
  r.campos = {QStringLiteral("texto")};
  return r;
}

// Rows that grow, a report header, group header and footer and a tall report footer.
Reporte Completo(bool pieAlFinal) {
  Reporte r = DeFilasFijas();
  r.detalle.puedeCrecer = true;
  r.detalle.controles.last().crece = true;
  r.detalle.alto = 300;
  r.detalle.controles.last().rect = {0, 0, 3000, 300};
  r.encabezadoReporte.alto = 2000;
  r.encabezadoReporte.controles << Etiqueta(QStringLiteral("lblTitulo"), {0, 0, 5000, 2000}, QStringLiteral("Título"));
  r.encabezadoPagina.alto = 400;
  r.encabezadoPagina.controles << Etiqueta(QStringLiteral("lblColumna"), {0, 0, 3000, 400}, QStringLiteral("Texto"));
  r.encabezadoGrupo.alto = 700;
  r.encabezadoGrupo.controles << Etiqueta(QStringLiteral("lblGrupo"), {0, 0, 3000, 700}, QStringLiteral("Grupo"));
  r.pieGrupo.alto = 900;
  r.pieGrupo.controles << Etiqueta(QStringLiteral("lblPieGrupo"), {0, 0, 3000, 900}, QStringLiteral("Fin del grupo"));
  r.pieReporte.alto = 5000;
  r.pieReporte.imprimirAlFinal = pieAlFinal;
  r.pieReporte.controles << Etiqueta(QStringLiteral("lblFin"), {0, 0, 3000, 5000}, QStringLiteral("Fin"));
  return r;
}

struct Caso {
  const char* nombre;
  std::function<Reporte()> layout;
  int filas, largaCada;
};

} // namespace

TEST(PaginasDeReporte, CadaPaginaHechaSolaEsLaDelReporteEntero) {
  AsegurarAplicacion();
  const std::vector<Caso> casos = {
      {"filas fijas", DeFilasFijas, 30, 0},
      {"filas fijas, la última página llena", DeFilasFijas, 36, 0},
      {"sin filas", [] { return Completo(false); }, 0, 0},
      {"filas que crecen, pie al final", [] { return Completo(true); }, 120, 7},
      {"filas que crecen, pie a continuación", [] { return Completo(false); }, 97, 3},
      {"una fila", [] { return Completo(true); }, 1, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QList<QStringList> filas = Filas(c.filas, c.largaCada);
    Reporte entero = c.layout();
    entero.PonerFilas(filas);
    const Documento doc = entero.Generar();

    Reporte contado = c.layout();
    contado.PonerFilas(filas);
    const QList<InicioDePagina> inicios = contado.IniciosDePagina();
    ASSERT_EQ(inicios.size(), doc.paginas.size());

    qint64 leidas = 0;
    PaginasDeReporte paginas(c.layout(), inicios, [&](qint64 desde, int cuantas) {
      const QList<QStringList> run = filas.mid(desde, cuantas);
      leidas += run.size();
      return run;
    });
    ASSERT_EQ(paginas.Paginas(), doc.paginas.size());
    // From the last page back, so that no page leans on the one read before it.
    for (int i = paginas.Paginas() - 1; i >= 0; --i)
      EXPECT_EQ(Descripcion(paginas.LaPagina(i)), Descripcion(doc.paginas.at(i))) << "página " << i + 1;
    // Each page reads at most its own run of rows and the next.
    EXPECT_LE(leidas, qint64(paginas.Paginas()) * 2 * PaginasDeReporte::kFilasPorRun);
  }
}

TEST(PaginasDeReporte, LaPaginaNLlevaLasFilasDeLaRegla) {
  AsegurarAplicacion();
  const QList<QStringList> filas = Filas(10000);
  Reporte r = DeFilasFijas();
  r.PonerFilas(filas);
  const QList<InicioDePagina> inicios = r.IniciosDePagina();
  // 12 rows a page: 833 full pages and one of the last 4 rows.
  ASSERT_EQ(inicios.size(), 834);
  for (const int n : {0, 1, 499, 832, 833}) {
    SCOPED_TRACE(n);
    // Pages of their own, none read before.
    QList<qint64> pedidas;
    PaginasDeReporte paginas(DeFilasFijas(), inicios, [&](qint64 desde, int cuantas) {
      pedidas << desde;
      return filas.mid(desde, cuantas);
    });
    const Pagina p = paginas.LaPagina(n);
    QStringList esperados;
    for (int f = 12 * n; f < qMin(12 * n + 12, 10000); ++f) esperados << QStringLiteral("fila %1").arg(f);
    QStringList textos;
    for (const Colocado& c : p.elementos)
      if (c.control.nombre == QStringLiteral("fldTexto")) textos << c.control.texto;
    EXPECT_EQ(textos, esperados);
    // Rows read from the run that holds the page's first row, and at most the run after it.
    ASSERT_FALSE(pedidas.isEmpty());
    EXPECT_LE(pedidas.size(), 2);
    EXPECT_EQ(pedidas.first(), 12 * n - (12 * n) % PaginasDeReporte::kFilasPorRun);
  }
}
