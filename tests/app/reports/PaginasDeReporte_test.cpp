// Pages laid out one at a time from where each begins: the same pages as the whole layout, and
// only the rows a page takes are read for it.
#include "core/General.h"
#include "reports/PaginasDeReporte.h"
#include "support/EntornoPrueba.h"
#include "support/TemporalDePrueba.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>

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

// The rows' texts a page shows, in order.
QStringList TextosDeFilas(const Pagina& p) {
  QStringList t;
  for (const Colocado& c : p.elementos)
    if (c.control.nombre == QStringLiteral("fldTexto")) t << c.control.texto;
  return t;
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
    const ListaDeInicios inicios = contado.IniciosDePagina();
    ASSERT_EQ(inicios.Tamano(), doc.paginas.size());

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
  const ListaDeInicios inicios = r.IniciosDePagina();
  // 12 rows a page: 833 full pages and one of the last 4 rows.
  ASSERT_EQ(inicios.Tamano(), 834);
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
    EXPECT_EQ(TextosDeFilas(p), esperados);
    // Rows read from the run that holds the page's first row, and at most the run after it.
    ASSERT_FALSE(pedidas.isEmpty());
    EXPECT_LE(pedidas.size(), 2);
    EXPECT_EQ(pedidas.first(), 12 * n - (12 * n) % PaginasDeReporte::kFilasPorRun);
  }
}

// A print of years of sales is tens of thousands of pages: where each begins is kept aside, not in
// the process, and each page read back from there is still the rule's (12 rows a page). The
// temporary file goes with the pages.
TEST(PaginasDeReporte, MilesDePaginasGuardanDondeEmpiezanFueraDeLaMemoria) {
  AsegurarAplicacion();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TemporalDePrueba carpeta(dir.filePath(QStringLiteral("tmp")));
  const QString temporal = ObtenerCarpetaTemporal();
  ASSERT_FALSE(temporal.isEmpty());
  // Bytes handed out by malloc, in every arena and its own mappings.
  auto enUso = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
  };
  constexpr qint64 kPaginas = 40000, kFilas = 12 * kPaginas;
  qint64 aLas5000 = 0, alFinal = 0;
  {
    Reporte r = DeFilasFijas();
    qint64 siguiente = 0;
    r.siguienteFila = [&](QStringList& fila) {
      if (siguiente == 12 * 5000) aLas5000 = enUso();
      if (siguiente == kFilas) {
        alFinal = enUso();
        return false;
      }
      fila = {QStringLiteral("fila %1").arg(siguiente++)};
      return true;
    };
    ListaDeInicios inicios = r.IniciosDePagina();
    ASSERT_TRUE(inicios.Motivo().isEmpty()) << inicios.Motivo().toStdString();
    ASSERT_EQ(inicios.Tamano(), kPaginas);
    // 35,000 pages more: kept in a list in memory, some 300 KB more and as much in spare room.
    EXPECT_LT(alFinal - aLas5000, 128 * 1024) << aLas5000 << " -> " << alFinal;

    PaginasDeReporte paginas(DeFilasFijas(), inicios, [kFilas](qint64 desde, int cuantas) {
      QList<QStringList> run;
      for (qint64 f = desde; f < qMin(desde + cuantas, kFilas); ++f) run.append({QStringLiteral("fila %1").arg(f)});
      return run;
    });
    ASSERT_EQ(paginas.Paginas(), kPaginas);
    for (const qint64 n : {qint64(0), qint64(8191), qint64(8192), qint64(20001), kPaginas - 1}) {
      QStringList esperados;
      for (qint64 f = 12 * n; f < 12 * n + 12; ++f) esperados << QStringLiteral("fila %1").arg(f);
      EXPECT_EQ(TextosDeFilas(paginas.LaPagina(int(n))), esperados) << "page " << n + 1;
    }
    EXPECT_FALSE(paginas.FalloDeLectura());
  }
  EXPECT_TRUE(QDir(temporal).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

// Without a temporary folder (a file stands where it should be), where the pages of a long print
// begin cannot be kept: the list says why, naming the file in the way, and gives no start.
TEST(PaginasDeReporte, SinCarpetaTemporalLaImpresionLargaSabeQueNoGuardoSusPaginas) {
  AsegurarAplicacion();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString estorbo = dir.filePath(QStringLiteral("archivo"));
  const TemporalDePrueba carpeta(estorbo, TemporalDePrueba::Como::ArchivoEnMedio);
  ASSERT_TRUE(carpeta.Hecho());
  Reporte r = DeFilasFijas();
  qint64 siguiente = 0;
  r.siguienteFila = [&](QStringList& fila) {
    if (siguiente == 12 * 9000) return false;
    fila = {QStringLiteral("fila %1").arg(siguiente++)};
    return true;
  };
  const ListaDeInicios inicios = r.IniciosDePagina();
  EXPECT_TRUE(inicios.Motivo().contains(estorbo)) << inicios.Motivo().toStdString();
  InicioDePagina inicio;
  EXPECT_FALSE(inicios.Inicio(0, inicio));
}
