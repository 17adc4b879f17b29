// Benchmark (run by hand) of the report layer's two output roads, each beside a peer measured in
// the same run, the same number of times:
// - PDF: a 10,000-row listing of ten columns (257 landscape pages, an embedded TrueType font),
//   against reportlab drawing the same table with the same font (tests/app/reports/
//   listado_reportlab.py, python3-reportlab); ours as the export runs it (each page written as
//   it is laid out), then pagination alone; the peak memory after the first export.
// - .xlsx: 100,000 rows of the same columns as the report road writes them (dates and amounts
//   typed), against libxlsxwriter fed the same values directly, already typed.
//   quenta_reportes_bench [repeats] [pdf|xlsx]   (one road alone, to profile it)
#include "reports/Reporte.h"
#include "reports/TablaXlsx.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace Reportes;

namespace {

QStringList Fila(int i) {
  QStringList f;
  f << QStringLiteral("%1/01/2026").arg(i % 28 + 1, 2, 10, QChar(u'0')) << QStringLiteral("FACTURA A-%1").arg(i);
  for (int c = 2; c < 10; ++c) f << QStringLiteral("$%1.%2").arg(i * c).arg(i % 100, 2, 10, QChar(u'0'));
  return f;
}

// Peak resident memory of this process so far, MB.
double MemoriaPico() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

// Processor time of this process so far, ms.
double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Reporte Listado(const QStringList& campos, int filas) {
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
  r.siguienteFila = [i = 0, filas](QStringList& f) mutable {
    if (i >= filas) return false;
    f = Fila(i++);
    return true;
  };
  return r;
}

// The same values straight into libxlsxwriter: the first two columns as a date and a text, the
// rest as numbers in a currency format.
bool XlsxDirecto(const QString& ruta, int filas) {
  lxw_workbook_options o{};
  o.constant_memory = LXW_TRUE;
  lxw_workbook* libro = workbook_new_opt(QFile::encodeName(ruta).constData(), &o);
  if (!libro) return false;
  lxw_worksheet* hoja = workbook_add_worksheet(libro, nullptr);
  lxw_format* fecha = workbook_add_format(libro);
  format_set_num_format(fecha, "dd/mm/yyyy");
  lxw_format* importe = workbook_add_format(libro);
  format_set_num_format(importe, "\"$\"#,##0.00;(\"$\"#,##0.00)");
  worksheet_write_string(hoja, 0, 0, "Listado", nullptr);
  for (int c = 0; c < 10; ++c) worksheet_write_string(hoja, 1, static_cast<lxw_col_t>(c), QByteArray("c" + QByteArray::number(c)).constData(), nullptr);
  for (int i = 0; i < filas; ++i) {
    const lxw_row_t f = static_cast<lxw_row_t>(i + 2);
    lxw_datetime d{2026, 1, i % 28 + 1, 0, 0, 0};
    worksheet_write_datetime(hoja, f, 0, &d, fecha);
    worksheet_write_string(hoja, f, 1, QByteArray("FACTURA A-" + QByteArray::number(i)).constData(), nullptr);
    for (int c = 2; c < 10; ++c) worksheet_write_number(hoja, f, static_cast<lxw_col_t>(c), i * c + (i % 100) / 100.0, importe);
  }
  return workbook_close(libro) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const QByteArray solo = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  QTemporaryDir dir;
  QStringList campos;
  for (int c = 0; c < 10; ++c) campos << QStringLiteral("c%1").arg(c);
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
  const QString guion = QStringLiteral(QUENTA_SOURCE_DIR "/tests/app/reports/listado_reportlab.py");
  const QString fuente = QStringLiteral("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");

  std::vector<double> paginar, pdf, reportlab, xlsx, directo, pdfCpu, reportlabCpu;
  int paginas = 0;
  double memoria = 0;
  for (int r = 0; r < veces; ++r) {
    QElapsedTimer t;
    QString error;
    if (solo != "xlsx") {
      // Alternated, so both sides meet the same state of the machine.
      QProcess p;
      p.start(python, {guion, dir.filePath(QStringLiteral("reportlab.pdf")), QStringLiteral("10000"), fuente});
      if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "reportlab: %s\n", p.readAllStandardError().constData());
        return 1;
      }
      const QString salida = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
      reportlab.push_back(salida.section(u' ', 0, 0).toDouble());
      reportlabCpu.push_back(salida.section(u' ', 2, 2).toDouble());

      // The road a user triggers: rows laid out and each page written as it is done.
      t.start();
      const double cpu0 = Cpu();
      Reporte listado = Listado(campos, 10000);
      if (!listado.ExportarPdf(dir.filePath(QStringLiteral("listado.pdf")), &error)) return 1;
      pdf.push_back(t.nsecsElapsed() / 1e6);
      pdfCpu.push_back(Cpu() - cpu0);
      if (r == 0) memoria = MemoriaPico();
      // Pagination alone, as the preview does it (every page kept).
      t.restart();
      Reporte otro = Listado(campos, 10000);
      const Documento doc = otro.Generar();
      paginar.push_back(t.nsecsElapsed() / 1e6);
      paginas = static_cast<int>(doc.paginas.size());
    }
    if (solo == "pdf") continue;

    t.start();
    if (!XlsxDirecto(dir.filePath(QStringLiteral("directo.xlsx")), 100000)) return 1;
    directo.push_back(t.nsecsElapsed() / 1e6);

    TablaXlsx tabla;
    tabla.titulos = {QStringLiteral("Listado")};
    tabla.columnas = campos;
    tabla.numericas = QList<bool>(10, true);
    tabla.siguiente = [i = 0](QStringList& f) mutable {
      if (i >= 100000) return false;
      f = Fila(i++);
      return true;
    };
    t.restart();
    if (!EscribirXlsx(tabla, dir.filePath(QStringLiteral("listado.xlsx")), &error)) return 1;
    xlsx.push_back(t.nsecsElapsed() / 1e6);
  }

  if (pdf.empty()) pdf = paginar = reportlab = pdfCpu = reportlabCpu = {0};
  if (xlsx.empty()) xlsx = directo = {0};
  std::printf("%d runs each side, medians\n", veces);
  std::printf("PDF, 10,000 rows (%d pages):   %8.1f ms   reportlab %8.1f ms   ratio %5.2f\n", paginas, Mediana(pdf),
              Mediana(reportlab), Mediana(pdf) / Mediana(reportlab));
  std::printf("  processor time:               %8.1f ms   reportlab %8.1f ms   ratio %5.2f\n", Mediana(pdfCpu),
              Mediana(reportlabCpu), Mediana(pdfCpu) / Mediana(reportlabCpu));
  for (size_t i = 0; i < pdf.size(); ++i)
    std::printf("  run %zu: %.1f ms (cpu %.1f)   reportlab %.1f ms (cpu %.1f)\n", i + 1, pdf[i], pdfCpu[i], reportlab[i],
                reportlabCpu[i]);
  std::printf("  pagination alone:             %8.1f ms\n", Mediana(paginar));
  std::printf("  peak memory after the first export: %.1f MB\n", memoria);
  std::printf(".xlsx, 100,000 rows:           %8.1f ms   libxlsxwriter %8.1f ms   ratio %5.2f\n", Mediana(xlsx),
              Mediana(directo), Mediana(xlsx) / Mediana(directo));
  return 0;
}
