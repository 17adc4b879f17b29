// Benchmark (run by hand): a 10,000-row listing of ten columns as PDF and as .xlsx, beside a
// reference measured in the same run: the same rows written as a plain ";"-separated text file.
#include "reports/Reporte.h"
#include "reports/TablaXlsx.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace Reportes;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  QList<QStringList> filas;
  QStringList campos;
  for (int c = 0; c < 10; ++c) campos << QStringLiteral("c%1").arg(c);
  for (int i = 0; i < 10000; ++i) {
    QStringList f;
    f << QStringLiteral("%1/01/2026").arg(i % 28 + 1, 2, 10, QChar(u'0')) << QStringLiteral("FACTURA A-%1").arg(i);
    for (int c = 2; c < 10; ++c) f << QStringLiteral("$%1.%2").arg(i * c).arg(i % 100, 2, 10, QChar(u'0'));
    filas << f;
  }

  QElapsedTimer t;
  t.start();
  QFile texto(dir.filePath(QStringLiteral("filas.txt")));
  if (!texto.open(QIODevice::WriteOnly)) return 1;
  for (const QStringList& f : filas) texto.write((f.join(u';') + QStringLiteral("\r\n")).toUtf8());
  texto.close();
  const double referencia = t.nsecsElapsed() / 1e6;

  Reporte r;
  r.orientacion = QPageLayout::Landscape;
  r.margenIzquierdo = 200, r.margenDerecho = 100, r.margenSuperior = 350, r.margenInferior = 600;
  r.encabezadoPagina.alto = 255;
  r.detalle.alto = 270;
  for (int c = 0; c < 10; ++c) {
    r.encabezadoPagina.controles << Etiqueta(QStringLiteral("lbl%1").arg(c), {142 + c * 1450, 0, 1450, 250}, campos[c]);
    r.detalle.controles << Campo(QStringLiteral("fld%1").arg(c), {142 + c * 1450, 0, 1450, 250}, campos[c]);
    r.detalle.controles.last().puntos = 8;
  }
  r.piePagina.alto = 300;
  r.piePagina.controles << CampoDePagina(QStringLiteral("fldPagina"), {12000, 0, 600, 250}, Tipo::NumeroDePagina);
  r.campos = campos;
  r.PonerFilas(filas);
  t.restart();
  QString error;
  const Documento doc = r.Generar();
  const double paginar = t.nsecsElapsed() / 1e6;
  if (!Reporte::EscribirPdf(doc, dir.filePath(QStringLiteral("listado.pdf")), &error)) return 1;
  const double pdf = t.nsecsElapsed() / 1e6;

  TablaXlsx tabla;
  tabla.titulos = {QStringLiteral("Listado")};
  tabla.columnas = campos;
  tabla.filas = filas;
  t.restart();
  if (!EscribirXlsx(tabla, dir.filePath(QStringLiteral("listado.xlsx")), &error)) return 1;
  const double xlsx = t.nsecsElapsed() / 1e6;

  std::printf("reference (plain text file): %8.1f ms\n", referencia);
  std::printf("PDF, 10,000 rows:            %8.1f ms  (%.0f x reference)\n", pdf, pdf / referencia);
  std::printf("  of which pagination:        %8.1f ms\n", paginar);
  std::printf(".xlsx, 10,000 rows:          %8.1f ms  (%.0f x reference)\n", xlsx, xlsx / referencia);
  return 0;
}
