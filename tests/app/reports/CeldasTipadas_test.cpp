// Typed report cells: the texts they print are the grid's texts, and a workbook written from
// them holds the very cells that the same rows written as texts give.
#include "core/Config.h"
#include "reports/DatosDeReportes.h"
#include "reports/SalidaDeReportes.h"
#include "reports/TablaXlsx.h"
#include "LectorXlsx.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace Reportes;

namespace {

// Stored dates: the usual forms, days when the clock changed (tests run on Mexico City's
// time, which had summer time until 2022), forms Qt reads but that are not the usual one, and
// texts that are no date.
const char* const kFechasGuardadas[] = {
    "2026-12-31 00:00:00", "2026-12-31",          "2026-01-04 18:00:00", "2026-01-04 23:59:59",
    "2022-04-03 02:30:00", "2022-04-03 00:00:00", "2022-04-03 12:00:00", "2022-10-30 01:30:00",
    "2022-10-30",          "0999-01-01",          "2026-1-4",            "2026-02-30 10:00:00",
    "2026-12-31T10:00:00", "2026-12-31 24:00:00", "10000-01-01",         "sin fecha",
    "",                    " 2026-12-31",         "2026-12-31 10:00",    "1899-12-30 06:00:00",
};

// Amounts in ten-thousandths, with the halves and the signs that rounding can lose.
const qint64 kImportes[] = {0,        1,          -1,        4999,      5000,       -5000,     12345,
                            -12345,   15000,      -25000,    11600000,  -50000,     999999999,
                            123456789012345678LL, -123456789012345678LL, std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};

struct Decimales {
  explicit Decimales(int d) : antes(CantidadDecimales) { CantidadDecimales = d; }
  ~Decimales() { CantidadDecimales = antes; }
  int antes;
};


// A layout that rewrites some of its rows' texts: the sheet of the typed rows is the sheet of
// the same rows as texts, rewritten cells and kept ones alike, and the kept ones stay typed.
TEST(CeldasTipadas, UnDisenoQueReescribeTextosDaLaHojaDeSusTextos) {
  auto armar = [] {
    Reporte r;
    r.campos = {QStringLiteral("fecha"), QStringLiteral("comprobante"), QStringLiteral("total")};
    const int x[] = {100, 1200, 4000};
    for (int i = 0; i < 3; ++i) {
      r.encabezadoPagina.controles << Etiqueta(QStringLiteral("lbl%1").arg(i), {x[i], 0, 1000, 250}, r.campos[i].toUpper());
      Control c = Campo(QStringLiteral("fld%1").arg(i), {x[i], 0, 1000, 250}, r.campos[i]);
      if (i == 2) c.alineacion = Alineacion::Derecha;
      r.detalle.controles << c;
    }
    // As a listing shortens its kinds; and one date it marks, so it is text no more.
    r.transformarFila = [](QStringList& fila) {
      fila[1].replace(QStringLiteral("FACTURA "), QStringLiteral("Fact. "));
      if (fila[0] == QStringLiteral("01/02/2026")) fila[0] += QStringLiteral(" *");
    };
    return r;
  };
  const QList<QList<Celda>> filas = {
      {Celda::DeFecha(QDate(2026, 12, 31), QTime(0, 0)), Celda(QStringLiteral("FACTURA A00000001")),
       Celda::DeImporte(Moneda::DesdeDiezmilesimos(11600000), 2)},
      {Celda::DeFecha(QDate(2026, 2, 1), QTime(0, 0)), Celda(QStringLiteral("NOTA DE VENTA 00000002")),
       Celda::DeImporte(Moneda::DesdeDiezmilesimos(-50000), 2)},
      {Celda::DeFecha(QDate(2026, 3, 5), QTime(9, 30, 0)), Celda(QStringLiteral("$1,160.00")), Celda(QStringLiteral("N/C"))},
  };
  QTemporaryDir dir;
  Reporte deTextos = armar();
  QList<QStringList> textos;
  for (const QList<Celda>& f : filas) {
    QStringList t;
    for (const Celda& c : f) t << c.Texto();
    textos << t;
  }
  deTextos.PonerFilas(textos);
  Reporte tipado = armar();
  const QString a = dir.filePath(QStringLiteral("textos.xlsx")), b = dir.filePath(QStringLiteral("tipada.xlsx"));
  ASSERT_TRUE(EscribirXlsx(TablaDelReporte(deTextos), a));
  ASSERT_TRUE(EscribirXlsx(TablaDelReporte(tipado, [&filas, i = 0](QList<Celda>& fila) mutable {
                             if (i >= filas.size()) return false;
                             fila = filas[i++];
                             return true;
                           }),
                           b));
  for (const char* parte : {"xl/worksheets/sheet1.xml", "xl/styles.xml"})
    EXPECT_EQ(ParteDelXlsx(b, QString::fromLatin1(parte)), ParteDelXlsx(a, QString::fromLatin1(parte))) << parte;
  const QList<QList<CeldaXlsx>> leidas = LeerCeldas(b);
  ASSERT_EQ(leidas.size(), 1 + 3);
  // 31/12/2026 is day 46387; 11,600,000 ten-thousandths are 1,160.
  EXPECT_EQ(leidas[1][0].tipo, QStringLiteral("n"));
  EXPECT_EQ(leidas[1][0].valor, QStringLiteral("46387"));
  EXPECT_EQ(leidas[1][1].valor, QStringLiteral("Fact. A00000001"));
  EXPECT_EQ(leidas[1][2].valor, QStringLiteral("1160"));
  EXPECT_EQ(leidas[2][0].valor, QStringLiteral("01/02/2026 *"));
  EXPECT_NE(leidas[2][0].tipo, QStringLiteral("n"));
  EXPECT_EQ(leidas[2][2].valor, QStringLiteral("-5"));
  EXPECT_EQ(leidas[3][1].valor, QStringLiteral("1160")) << "a text that reads as an amount is typed, as its text would be";
}

} // namespace

TEST(CeldasTipadas, ImprimenLoQueLaGrillaMuestra) {
  for (const char* f : kFechasGuardadas) {
    const Valor v{QString::fromLatin1(f)};
    EXPECT_EQ(DatosDeReportes::CeldaDeFecha(v).Texto(), DatosDeReportes::Fecha(v)) << f;
  }
  EXPECT_EQ(DatosDeReportes::CeldaDeFecha(Valor()).Texto(), DatosDeReportes::Fecha(Valor()));
  for (int d : {0, 1, 2, 3, 4, 5, 6}) {
    Decimales decimales(d);
    for (qint64 i : kImportes) {
      const Valor v{i};
      EXPECT_EQ(DatosDeReportes::CeldaDeImporte(v).Texto(), DatosDeReportes::Importe(v)) << i << " at " << d;
    }
  }
  // The rule itself, on a few: halves away from zero, no brackets for a sign rounded away.
  EXPECT_EQ(Celda::DeImporte(Moneda::DesdeDiezmilesimos(-25000), 0).Texto(), QStringLiteral("($3)"));
  EXPECT_EQ(Celda::DeImporte(Moneda::DesdeDiezmilesimos(-1), 2).Texto(), QStringLiteral("$0.00"));
  EXPECT_EQ(Celda::DeFecha(QDate(2026, 1, 4), QTime(18, 0)).Texto(), QStringLiteral("04/01/2026 18:00:00"));
}

TEST(CeldasTipadas, LaHojaEsLaMismaQueLaDeSusTextos) {
  // One row per date and per amount at each number of decimals, beside texts that look like
  // a date or an amount (the text road types those), in a numeric and a text column.
  QList<QList<Celda>> filas;
  for (const char* f : kFechasGuardadas) filas << QList<Celda>{DatosDeReportes::CeldaDeFecha(Valor{QString::fromLatin1(f)}), Celda(QStringLiteral("x"))};
  for (int d : {0, 1, 2, 3, 4, 5, 6})
    for (qint64 i : kImportes)
      filas << QList<Celda>{Celda::DeImporte(Moneda::DesdeDiezmilesimos(i), d), Celda::DeImporte(Moneda::DesdeDiezmilesimos(-i), d)};
  for (const char* t : {"31/12/2026", "$1,160.00", "10", "-2.5", "007", "FACTURA A00000001", ""})
    filas << QList<Celda>{Celda(QString::fromLatin1(t)), Celda(QString::fromLatin1(t))};
  filas << QList<Celda>{Celda(), Celda::DeFecha(QDate(2026, 12, 31), QTime(0, 0))};

  QTemporaryDir dir;
  auto tabla = [] {
    TablaXlsx t;
    t.titulos = {QStringLiteral("Empresa")};
    t.columnas = {QStringLiteral("Numerica"), QStringLiteral("Texto")};
    t.numericas = {true, false};
    t.totales = {{QStringLiteral("Total (En M.N.)"), QStringLiteral("$1,160.00")}};
    return t;
  };
  TablaXlsx deTextos = tabla();
  for (const QList<Celda>& f : filas) {
    QStringList textos;
    for (const Celda& c : f) textos << c.Texto();
    deTextos.filas << textos;
  }
  TablaXlsx tipada = tabla();
  tipada.siguientesCeldas = [&filas, i = 0](QList<Celda>& fila) mutable {
    if (i >= filas.size()) return false;
    fila = filas[i++];
    return true;
  };
  const QString a = dir.filePath(QStringLiteral("textos.xlsx")), b = dir.filePath(QStringLiteral("tipada.xlsx"));
  ASSERT_TRUE(EscribirXlsx(deTextos, a));
  ASSERT_TRUE(EscribirXlsx(tipada, b));

  const QList<QList<CeldaXlsx>> esperadas = LeerCeldas(a), leidas = LeerCeldas(b);
  ASSERT_EQ(leidas.size(), esperadas.size());
  // Title, captions, the rows (the one of two empty texts writes nothing) and the totals row.
  ASSERT_EQ(esperadas.size(), 2 + filas.size() - 1 + 1);
  for (qsizetype f = 0; f < esperadas.size(); ++f) {
    ASSERT_EQ(leidas[f].size(), esperadas[f].size()) << "row " << f;
    for (qsizetype c = 0; c < esperadas[f].size(); ++c) {
      EXPECT_EQ(leidas[f][c].tipo, esperadas[f][c].tipo) << "row " << f << " column " << c;
      EXPECT_EQ(leidas[f][c].valor, esperadas[f][c].valor) << "row " << f << " column " << c;
      EXPECT_EQ(leidas[f][c].formato, esperadas[f][c].formato) << "row " << f << " column " << c;
    }
  }
  // The same sheet and styles, byte for byte.
  for (const char* parte : {"xl/worksheets/sheet1.xml", "xl/styles.xml"})
    EXPECT_EQ(ParteDelXlsx(b, QString::fromLatin1(parte)), ParteDelXlsx(a, QString::fromLatin1(parte))) << parte;
  // And typed they are: 31/12/2026 is day 46387 of the spreadsheet's calendar, 11,600,000
  // ten-thousandths are 1,160 at two decimals.
  EXPECT_EQ(leidas[2][0].tipo, QStringLiteral("n"));
  EXPECT_EQ(leidas[2][0].valor, QStringLiteral("46387"));
  EXPECT_EQ(leidas[2][0].formato, QStringLiteral("dd/mm/yyyy"));
  const qsizetype importe = 2 + std::size(kFechasGuardadas) + 2 * std::size(kImportes) + 10;  // 11600000 at 2
  EXPECT_EQ(leidas[importe][0].valor, QStringLiteral("1160"));
  EXPECT_EQ(leidas[importe][0].formato, QStringLiteral("\"$\"#,##0.00;(\"$\"#,##0.00)"));
}
