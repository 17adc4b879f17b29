// What users wait for at years of sales: the sales search and the report screens opened and
// painted, and the summary exported to PDF and .xlsx, on a generated issuer database of 1,000,
// 10,000 and 100,000 sales (3 lines each, 300 customers). Each figure is beside the honest floor
// measured in the same run, the same number of times: the bare query that reads every row the
// screen lists. Every run is a fresh process, so its peak memory is its own.
//   quenta_pantallas_bench [--ventas=1000,10000,100000] [--veces=3] [--solo=resumen,xlsx,...]
//   (QT_QPA_PLATFORM=offscreen; --solo names the measurements to run: busqueda, resumen, clientes,
//   articulos, pdf, xlsx)
#include "support/MensajesGuion.h"

#include "core/Config.h"
#include "core/ConsultaPaginada.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/gui/FrmBusqueda.h"
#include "platform/Carpetas.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/frmRptArticulosVendidos.h"
#include "reports/gui/frmRptResumenDeVentas.h"
#include "reports/gui/frmRptVentasPorClientes.h"
#include "sales/ConsultasVenta.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

// The sales: four years of them, a third sales notes, one in twenty cancelled, one in ten in
// dollars; three lines each over 200 articles; 300 customers.
bool CrearBase(const QString& ruta, int ventas) {
  QFile::remove(ruta);
  if (!QFile::copy(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta)) return false;
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) return false;
  const QByteArray sql = QStringLiteral(R"(
BEGIN;
UPDATE Empresa SET Nombre = 'EMPRESA DE PRUEBA SA' WHERE Id = 1;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%03d', i), 'CLIENTE NÚMERO ' || i, 'XAXX010101000' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion)
SELECT i, 1 + i % 300, datetime('2023-01-01 09:00:00', '+' || (i * 126144000 / %1) || ' seconds'),
  CASE WHEN i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, 'A', i, 3000000 + (i % 97) * 10000, 0,
  3000000 + (i % 97) * 10000, (3000000 + (i % 97) * 10000) * 16 / 100, (3000000 + (i % 97) * 10000) * 116 / 100, 0,
  CASE WHEN i % 20 = 0 THEN 'CANCELADO' ELSE 'ACTIVO' END, CASE WHEN i % 10 = 0 THEN 'USD' ELSE 'MN' END,
  CASE WHEN i % 10 = 0 THEN 175000 ELSE 10000 END FROM n;
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento,
  SubTotalFinal, IVA, Total)
SELECT v.Id, printf('ART%03d', (v.Id * 3 + k.k) % 200), '31161500', 'Artículo de ferretería ' || ((v.Id * 3 + k.k) % 200),
  100000, 10, 1000000, 0, 1000000, 160000, 1160000
FROM Ventas v, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) k ORDER BY v.Id, k.k;
COMMIT;
)").arg(ventas).toUtf8();
  char* error = nullptr;
  const bool bien = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!bien) std::fprintf(stderr, "%s\n", error);
  sqlite3_free(error);
  sqlite3_close(db);
  return bien;
}

double PicoMb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

template <class Pantalla>
void AbrirYPintar() {
  Pantalla w;
  w.show();
  (void)w.grab();
}

// Opens the summary (not timed), then exports it as the buttons do.
double Exportar(const char* boton, const QString& carpeta) {
  frmRptResumenDeVentas w;
  w.show();
  (void)w.grab();
  w.findChild<QLineEdit*>(QStringLiteral("txtCarpeta"))->setText(carpeta);
  w.findChild<QLineEdit*>(QStringLiteral("txtArchivo"))->setText(QStringLiteral("resumen"));
  QElapsedTimer t;
  t.start();
  w.findChild<QPushButton*>(QString::fromLatin1(boton))->click();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

Recordset Todo(const QString& sentencia, const Parametros& p = {}) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sentencia, p);
}

// One measurement in this process: prints milliseconds, peak MB and rows.
int Hijo(const QString& que, const QString& base) {
  QTemporaryDir casa;
  qputenv("QUENTA_HOME", QFile::encodeName(casa.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  CantidadDecimales = 2;
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  const auto fechas = DatosDeReportes::FechasDeVentas();
  const QDate desde = fechas->first, hasta = fechas->second;

  QElapsedTimer t;
  t.start();
  double ms = -1;
  int filas = 0;
  if (que == u"busqueda") {
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    filas = ContarFilas(c);
    FrmBusqueda w(QStringLiteral("Búsqueda de Ventas"), c, filas);
    w.CargarGrilla({QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comprobante"),
                    QStringLiteral("Folio"), QStringLiteral("Total")},
                   {1000, 3000, 1500, 1500, 800, 1200});
    w.show();
    (void)w.grab();
  } else if (que == u"busqueda-ref") {
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    filas = Todo(c.sentencia, c.parametros).Filas();
  } else if (que == u"resumen") {
    AbrirYPintar<frmRptResumenDeVentas>();
  } else if (que == u"resumen-ref") {
    filas = DatosDeReportes::ResumenDeVentas(desde, hasta, QStringLiteral("TODOS"), QStringLiteral("TODOS")).Filas();
  } else if (que == u"clientes") {
    AbrirYPintar<frmRptVentasPorClientes>();
  } else if (que == u"clientes-ref") {
    filas = DatosDeReportes::VentasPorClientes(desde, hasta, std::nullopt).Filas();
  } else if (que == u"articulos") {
    AbrirYPintar<frmRptArticulosVendidos>();
  } else if (que == u"articulos-ref") {
    filas = DatosDeReportes::ArticulosVendidos(desde, hasta, QStringLiteral("TODOS")).Filas();
  } else if (que == u"pdf") {
    ms = Exportar("cmdExportarPdf", casa.path());
  } else if (que == u"xlsx") {
    ms = Exportar("cmdExportarXls", casa.path());
  } else {
    return 2;
  }
  if (ms < 0) ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  std::printf("%.2f %.1f %d\n", ms, PicoMb(), filas);
  GestorBD.reset();
  return 0;
}

struct Medida {
  double ms = 0, mb = 0;
};
bool fallo = false;

Medida Correr(const QString& que, const QString& base) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo=") + que, base});
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(que), p.readAllStandardError().constData());
    fallo = true;
    return {};
  }
  const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
  return {v.value(0).toDouble(), v.value(1).toDouble()};
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  for (const QString& a : args)
    if (a.startsWith(QLatin1String("--hijo="))) return Hijo(a.mid(7), args.value(args.indexOf(a) + 1));

  QList<int> tamanos = {1000, 10000, 100000};
  int veces = 3;
  QStringList solo;
  for (const QString& a : args.mid(1)) {
    if (a.startsWith(QLatin1String("--solo="))) solo = a.mid(7).split(u',');
    if (a.startsWith(QLatin1String("--ventas="))) {
      tamanos.clear();
      for (const QString& n : a.mid(9).split(u',')) tamanos << n.toInt();
    } else if (a.startsWith(QLatin1String("--veces="))) {
      veces = std::max(1, a.mid(8).toInt());
    }
  }
  // Screen, its reference (the bare query of every row it lists).
  const std::vector<std::pair<const char*, const char*>> pantallas = {
      {"busqueda", "busqueda-ref"}, {"resumen", "resumen-ref"},  {"clientes", "clientes-ref"},
      {"articulos", "articulos-ref"}, {"pdf", "resumen-ref"}, {"xlsx", "resumen-ref"}};
  const char* nombres[] = {"sales search list", "Resumen de Ventas", "Ventas por Clientes", "Artículos Vendidos",
                           "Resumen -> PDF (export)", "Resumen -> .xlsx (export)"};
  QTemporaryDir dir;
  std::printf("%d runs each side, medians; every run a fresh process (time: menu action to the window painted,\n"
              "or the export button to the file written; memory: the process's peak)\n\n", veces);
  std::printf("%-26s %8s %10s %9s %9s %10s %9s\n", "screen", "sales", "ms", "MB", "ref ms", "ref MB", "ratio");
  for (int n : tamanos) {
    const QString base = dir.filePath(QStringLiteral("ventas%1.db").arg(n));
    if (!CrearBase(base, n)) return 1;
    for (size_t i = 0; i < pantallas.size(); ++i) {
      if (!solo.isEmpty() && !solo.contains(QString::fromLatin1(pantallas[i].first))) continue;
      std::vector<double> ms, mb, rms, rmb;
      // Alternated, so both sides meet the same state of the machine and of the file cache.
      for (int r = 0; r < veces; ++r) {
        const Medida ref = Correr(QString::fromLatin1(pantallas[i].second), base);
        const Medida m = Correr(QString::fromLatin1(pantallas[i].first), base);
        rms.push_back(ref.ms), rmb.push_back(ref.mb), ms.push_back(m.ms), mb.push_back(m.mb);
      }
      std::printf("%-26s %8d %10.1f %9.1f %9.1f %10.1f %9.2f\n", nombres[i], n, Mediana(ms), Mediana(mb), Mediana(rms),
                  Mediana(rmb), Mediana(ms) / Mediana(rms));
      std::fflush(stdout);
    }
  }
  return fallo ? 1 : 0;
}
