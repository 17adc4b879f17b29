// What users wait for at years of sales: every screen of sales reports, sales search, receivables
// and the customer documents tree, opened from its menu action until it is painted, and the
// summary exported to PDF and .xlsx, on an issuer's data (DatosDeEmisor.h) of 100,000 sales
// (1,000,000 with --ventas=1000000: about three minutes to generate and 3 GB on disk). Each figure
// is beside the honest reference measured in the same run, alternated, the same number of times:
// the bare SQL that reads what the screen first shows (its first page of 256 rows, its count and
// totals), and for the exports the peer libraries writing the same rows (resumen_pares.py:
// python3-reportlab, python3-xlsxwriter) and, for the .xlsx exports of the summary, the sales by
// customer and the articles sold, their floor: the statement read whole and the same cells written
// by libxlsxwriter in a few C calls (PisoXlsx). Every run is a fresh process, so its peak memory is its own.
// Beside a grid screen's bare query there is a second floor, "Qt": the same statements, then Qt's
// own table view showing their rows in a window of the screen's size. A window of Qt takes longer
// to paint than a small query takes to run, so that floor says what the screen adds of its own.
//   quenta_pantallas_bench [--ventas=100000,1000000] [--veces=3] [--solo=resumen,xlsx,...] [--base=FILE]
//   (QT_QPA_PLATFORM=offscreen; --solo names the measurements: busqueda, resumen, clientes, articulos,
//   mensuales, cxc, cuenta, cobros, notas, cobrosf, notasf, inicio, arbol, arbol1, expandir, releer, pdf,
//   xlsx, clientes-xlsx, articulos-xlsx; alone, in a process of its own: --hijo=imprimir FILE 0x0 (the summary's print preview),
//   --hijo=clientes-pdf, clientes-xlsx, articulos-pdf, articulos-xlsx (those screens' exports); --base keeps the generated database
//   at FILE and uses it again when it is there; QUENTA_BENCH_CONSERVAR=1 keeps a child's home folder, with its export)
//   quenta_pantallas_bench --actualizar=FILE: upgrades FILE, a database of an older version, as the
//   program does when it opens it (its window shown), and says how long until that window was
//   painted, how long in all and the peak memory.
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "admin/gui/Arranque.h"

#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "collections/CuentasPorCobrar.h"
#include "collections/gui/frmClientesFacturasRecibos.h"
#include "collections/gui/frmCtrlCxC.h"
#include "collections/gui/frmPlanillaDeCobros.h"

#include "core/ArchivosINI.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/ConsultaPaginada.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/frmActualizacionDeBase.h"
#include "platform/Carpetas.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/frmRptArticulosVendidos.h"
#include "reports/gui/frmRptResumenDeVentas.h"
#include "reports/gui/frmRptVentasMensuales.h"
#include "reports/gui/frmRptVentasPorClientes.h"
#include "sales/ConsultasVenta.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

bool CrearBase(const QString& ruta, int ventas) {
  return DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta, ventas);
}

double PicoMb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// Opens the screen and paints it; `ms` is taken once painted: closing is not part of opening.
template <class Pantalla>
void AbrirYPintar(const QElapsedTimer& t, double* ms, QSize* tamano) {
  Pantalla w;
  w.show();
  (void)w.grab();
  *ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  *tamano = w.size();
}

// Opens a report screen (not timed), then exports it as the buttons do.
template <class Pantalla = frmRptResumenDeVentas>
double Exportar(const char* boton, const QString& carpeta) {
  Pantalla w;
  w.show();
  (void)w.grab();
  w.template findChild<QLineEdit*>(QStringLiteral("txtCarpeta"))->setText(carpeta);
  w.template findChild<QLineEdit*>(QStringLiteral("txtArchivo"))->setText(QStringLiteral("resumen"));
  QElapsedTimer t;
  t.start();
  w.template findChild<QPushButton*>(QString::fromLatin1(boton))->click();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Opens the summary (not timed), then its print preview as the button does, until the preview's
// pages are painted.
double Imprimir() {
  frmRptResumenDeVentas w;
  w.show();
  (void)w.grab();
  QElapsedTimer t;
  t.start();
  w.findChild<QPushButton*>(QStringLiteral("cmdImprimir"))->click();
  if (QWidget* vista = w.UltimaVistaPrevia()) (void)vista->grab();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

Recordset Todo(const QString& sentencia, const Parametros& p = {}) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sentencia, p);
}

// The first page the grid reads of `consulta`.
Recordset Pagina(const QString& consulta, Parametros p = {}) {
  p.emplace_back(static_cast<qint64>(256));
  return Todo(consulta + QStringLiteral(" LIMIT ?"), p);
}

// The rows a bare query read, as Qt's table view shows them: `filas` rows of which the first page
// has texts, given to the view as a grid gives a long list, its first 16,384 rows.
class FilasLeidas : public QAbstractTableModel {
public:
  FilasLeidas(const Recordset& pagina, int filas) : pagina_(pagina), filas_(std::min(filas, 16384)) {}
  int rowCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : filas_; }
  int columnCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : pagina_.Columnas(); }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (rol != Qt::DisplayRole || i.row() >= pagina_.Filas()) return {};
    return pagina_.Campo(i.row(), i.column()).Texto();
  }
  QVariant headerData(int s, Qt::Orientation o, int rol) const override {
    if (o == Qt::Horizontal && rol == Qt::DisplayRole) return pagina_.NombresColumnas().value(s);
    return QAbstractTableModel::headerData(s, o, rol);
  }

private:
  const Recordset& pagina_;
  int filas_;
};

// The floor of a grid screen: Qt's table view over the rows read, in a window of `tamano`, painted.
void TablaDeQt(const Recordset& pagina, int filas, const QSize& tamano) {
  FilasLeidas modelo(pagina, filas);
  QWidget w;
  auto* capa = new QVBoxLayout(&w);
  auto* tabla = new QTableView;
  tabla->setModel(&modelo);
  capa->addWidget(tabla);
  w.resize(tamano);
  w.show();
  (void)w.grab();
}

// The tree: of every customer (`cliente` 0) or of one, with the first customer open (`abrir` 1)
// or every node open by "Expandir Nodos" (2); `ms` is the time until it is painted. Gives the
// nodes read (counted after the time is taken).
int Arbol(qint32 cliente, int abrir, const QElapsedTimer& t, double* ms) {
  using F = frmClientesFacturasRecibos;
  F w;
  w.setId_Cliente(cliente);
  w.show();
  auto* arbol = w.findChild<ArbolDeComprobantes*>(QStringLiteral("TreeView1"));
  const QAbstractItemModel* m = arbol->model();
  if (abrir == 1 && m->rowCount()) arbol->Abrir(m->index(0, 0));
  if (abrir == 2) w.findChild<QPushButton*>(QStringLiteral("cmdExpandAll"))->click();
  (void)w.grab();
  *ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  // Each customer, the sales under it and their documents.
  int nodos = 0;
  for (int k = 0; k < m->rowCount(); ++k) {
    const QModelIndex i = m->index(k, 0);
    const int nivel = i.data(F::kRolNivel).toInt();
    if (nivel == 0) ++nodos;
    if (nivel < 2) nodos += i.data(F::kRolHijos).toInt();
  }
  return nodos;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The main window, painted before any menu entry is picked, shows the style's icons on its toolbar:
// reading images is loaded already. Not timed, on both sides.
void BarraPrincipal() {
  QToolBar barra;
  for (auto icono : {QStyle::SP_DirHomeIcon, QStyle::SP_FileIcon})
    barra.addAction(barra.style()->standardIcon(icono), QStringLiteral("Clientes"));
  barra.show();
  (void)barra.grab();
}

// One customer's documents, or every document (`cliente` 0), read bare: sales, receipts, credit notes.
int DocumentosBare(qint32 cliente) {
  const QString de = cliente ? QStringLiteral(" WHERE v.Id_Cliente = %1").arg(cliente) : QString();
  int n = Todo(QStringLiteral("SELECT v.Id, v.Id_Cliente, v.Comprobante, v.Folio, v.Status FROM Ventas v") + de).Filas();
  n += Todo(QStringLiteral("SELECT r.Id, r.Id_Factura, r.Folio, r.status FROM Recibos r JOIN Ventas v ON v.Id = r.Id_Factura") + de).Filas();
  n += Todo(QStringLiteral("SELECT n.Id, n.Id_Venta, n.Folio, n.Status FROM Notas_de_Creditos n JOIN Ventas v ON v.Id = n.Id_Venta") + de)
           .Filas();
  return n;
}

// The tree with every node open, then a write by another program (the first sale shown changes
// status): from the file's change being noticed to the tree painted again with it. The sale gets
// its status back afterwards, untimed.
int ReleerArbol(const QString& base, double* ms) {
  using F = frmClientesFacturasRecibos;
  F w;
  w.show();
  auto* arbol = w.findChild<ArbolDeComprobantes*>(QStringLiteral("TreeView1"));
  const QAbstractItemModel* m = arbol->model();
  w.findChild<QPushButton*>(QStringLiteral("cmdExpandAll"))->click();
  (void)w.grab();
  if (m->rowCount() < 2) return -1;
  const QString venta = m->index(1, 0).data(F::kRolId).toString();
  const QString imagen = m->index(1, 0).data(F::kRolImagen).toString();
  const QString status = Todo(QStringLiteral("SELECT Status FROM Ventas WHERE Id = ") + venta).Campo(0, 0).Texto();
  const auto Escribir = [&](const QString& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(base).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  };
  CambiosDeDocumentos::Instancia().VigilarArchivo(base);
  if (!Escribir(QStringLiteral("UPDATE Ventas SET Status = '%1' WHERE Id = %2")
                    .arg(status == QLatin1String("ACTIVO") ? QStringLiteral("CANCELADO") : QStringLiteral("ACTIVO"), venta)))
    return -1;
  QElapsedTimer t;
  t.start();
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  // The notice comes through the event loop, then the window's own gathering of notices.
  for (int k = 0; k < 5; ++k) QApplication::processEvents();
  (void)w.grab();
  *ms = Ms(t);
  const bool visto = m->index(1, 0).data(F::kRolImagen).toString() != imagen;
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
  if (!Escribir(QStringLiteral("UPDATE Ventas SET Status = '%1' WHERE Id = %2").arg(QString(status).replace(u'\'', QStringLiteral("''")), venta)) ||
      !visto)
    return -1;
  return m->rowCount();
}

// The floor of a report's .xlsx export: its statement read whole, in one go, by SQLite's own
// calls, and each row written as the export writes it (the same cells, of the same types: a date,
// texts joined as the screen joins them, amounts as numbers) by libxlsxwriter, as few C calls as
// the cells take, into a book of as many sheets. What an export costs beyond it is the program's.
double PisoXlsx(const QString& reporte, const QString& base, const QString& carpeta, int* filas) {
  const auto fechas = DatosDeReportes::FechasDeVentas();
  const DatosDeReportes::ConsultaDeReporte c =
      reporte == u"clientes"    ? DatosDeReportes::ConsultaVentasPorClientes(fechas->first, fechas->second, std::nullopt)
      : reporte == u"articulos" ? DatosDeReportes::ConsultaArticulosVendidos(fechas->first, fechas->second,
                                                                             QStringLiteral("TODOS"))
                                : DatosDeReportes::ConsultaResumenDeVentas(fechas->first, fechas->second,
                                                                           QStringLiteral("TODOS"), QStringLiteral("TODOS"));
  QElapsedTimer t;
  t.start();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  sqlite3_stmt* s = nullptr;
  const QByteArray sql = (QStringLiteral("SELECT ") + c.columnas + u' ' + c.origen + u' ' + c.orden).toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) return -1;
  for (int i = 0; i < static_cast<int>(c.parametros.size()); ++i) {
    const QByteArray v = c.parametros[i].Texto().toUtf8();
    sqlite3_bind_text(s, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  lxw_workbook_options opciones{};
  opciones.constant_memory = LXW_TRUE;
  lxw_workbook* libro = workbook_new_opt(QFile::encodeName(carpeta + QStringLiteral("/piso.xlsx")).constData(), &opciones);
  lxw_format* importe = workbook_add_format(libro);
  format_set_num_format(importe, "\"$\"#,##0.00;(\"$\"#,##0.00)");
  lxw_format* fecha = workbook_add_format(libro);
  format_set_num_format(fecha, "dd/mm/yyyy hh:mm:ss");
  lxw_worksheet* hoja = workbook_add_worksheet(libro, nullptr);
  lxw_row_t f = 2;
  char texto[512];
  auto columna = [&](int i) {
    const unsigned char* v = sqlite3_column_text(s, i);
    return v ? reinterpret_cast<const char*>(v) : "";
  };
  auto numero = [&](lxw_col_t col, int i) {
    if (sqlite3_column_type(s, i) != SQLITE_NULL)
      worksheet_write_number(hoja, f, col, static_cast<double>(sqlite3_column_int64(s, i)) / 10000.0, importe);
  };
  auto dia = [&](lxw_col_t col, int i) {
    lxw_datetime d{};
    std::sscanf(columna(i), "%d-%d-%d %d:%d:%lf", &d.year, &d.month, &d.day, &d.hour, &d.min, &d.sec);
    worksheet_write_datetime(hoja, f, col, &d, fecha);
  };
  *filas = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (f >= LXW_ROW_MAX) {
      hoja = workbook_add_worksheet(libro, nullptr);
      f = 2;
    }
    if (reporte == u"clientes") {
      dia(0, 0);
      std::snprintf(texto, sizeof texto, "%s - %s", columna(1), columna(2));
      worksheet_write_string(hoja, f, 1, texto, nullptr);
      std::snprintf(texto, sizeof texto, "%s %s%08lld", columna(3), columna(4), static_cast<long long>(sqlite3_column_int64(s, 5)));
      worksheet_write_string(hoja, f, 2, texto, nullptr);
      worksheet_write_string(hoja, f, 3, columna(6), nullptr);
      for (int i = 7; i <= 12; ++i) numero(static_cast<lxw_col_t>(i - 3), i);
    } else if (reporte == u"articulos") {
      dia(0, 0);
      for (int i = 1; i <= 3; ++i) worksheet_write_string(hoja, f, static_cast<lxw_col_t>(i), columna(i), nullptr);
      numero(4, 4);
      worksheet_write_number(hoja, f, 5, sqlite3_column_double(s, 5), nullptr);
      for (int i = 6; i <= 10; ++i) numero(static_cast<lxw_col_t>(i), i);
    } else {
      dia(0, 1);
      worksheet_write_string(hoja, f, 1, columna(2), nullptr);
      for (int i = 3; i <= 7; ++i) numero(static_cast<lxw_col_t>(i - 1), i);
      worksheet_write_string(hoja, f, 7, columna(8), nullptr);
      worksheet_write_string(hoja, f, 8, columna(9), nullptr);
      numero(9, 10);
    }
    ++f;
    ++*filas;
  }
  const bool bien = sqlite3_finalize(s) == SQLITE_OK && workbook_close(libro) == LXW_NO_ERROR;
  sqlite3_close(db);
  return bien ? static_cast<double>(t.nsecsElapsed()) / 1e6 : -1;
}

// The peers of the exports, on the same rows.
double Par(const char* formato, const QString& base, const QString& carpeta, double* mb, int* filas) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUENTA_SOURCE_DIR "/tests/app/bench/resumen_pares.py"),
                                               QString::fromLatin1(formato), base,
                                               carpeta + QStringLiteral("/par.") + QString::fromLatin1(formato)});
  if (!p.waitForFinished(-1) || p.exitCode() != 0) return -1;
  const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
  *mb = v.value(1).toDouble();
  *filas = v.value(2).toInt();
  return v.value(0).toDouble();
}

// A search window as the program opens it: its count, then the grid painted with its first rows.
int VentanaDeBusqueda(const QString& titulo, const Consulta& c, const QStringList& titulos, const std::vector<int>& anchos,
                      QSize* tamano) {
  const int filas = ContarFilas(c);
  FrmBusqueda w(titulo, c, filas);
  w.CargarGrilla(titulos, anchos);
  w.show();
  (void)w.grab();
  *tamano = w.size();
  return filas;
}

// What a search window runs before it paints: the query's count and its first page.
int BusquedaBare(const Consulta& c, Recordset* pagina) {
  const int filas = ContarFilas(c);
  *pagina = TramoDeConsulta(c, 0, 256);
  return filas;
}

// The program started as its main() starts it, on a list naming `base` alone (the default
// administrator logs in by himself), until the main window is painted; or its floor: the same
// database opened, its settings and users read, and a bare main window of Qt of the same size
// painted. Everything the start loads (fonts, style, widgets' code) is inside the time.
int Inicio(bool programa, const QString& base, const QString& casa, MensajesGuion& dialogos) {
  QElapsedTimer t;
  t.start();
  QSize ventana;
  if (programa) {
    QFile lista(casa + QStringLiteral("/Valdura.Ini"));
    if (!lista.open(QIODevice::WriteOnly) || lista.write(QFile::encodeName(base) + "\r\n") < 0) return 1;
    lista.close();
    RegistrarArranque();
    if (!Arrancar()) return 1;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* principal = qobject_cast<QMainWindow*>(w); principal && principal->isVisible()) {
        (void)principal->grab();
        ventana = principal->size();
      }
    if (!ventana.isValid()) return 1;
  } else {
    GestorBD = std::make_unique<ManejadorBD>(base);
    Todo(QStringLiteral("SELECT * FROM Config"));
    Todo(QStringLiteral("SELECT * FROM Usuarios"));
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("Archivo"));
    w.addToolBar(QStringLiteral("Barra"))->addAction(w.style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Clientes"));
    w.setCentralWidget(new QMdiArea);
    w.resize(1024, 738);
    w.show();
    (void)w.grab();
    ventana = w.size();
  }
  const double ms = Ms(t);
  if (!dialogos.Mostrados().empty()) {
    std::fprintf(stderr, "%s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("%.2f %.1f %d %d %d\n", ms, PicoMb(), 0, ventana.width(), ventana.height());
  // The program's main window lives until its process ends, past QApplication: leave as the
  // program leaves, without tearing it down.
  std::fflush(stdout);
  std::_Exit(0);
}

// One measurement in this process: prints milliseconds, peak MB, rows and the window's size. A
// measurement "X-qt" runs the statements of "X-ref", then paints them in Qt's table view at
// `tamano`.
int Hijo(const QString& medida, const QString& base, const QSize& tamano) {
  const bool tablaDeQt = medida.endsWith(QLatin1String("-qt"));
  const QString que = tablaDeQt ? medida.chopped(3) + QStringLiteral("-ref") : medida;
  QTemporaryDir casa;
  // QUENTA_BENCH_CONSERVAR=1 keeps the home folder (an export's file) to compare builds' outputs.
  if (qEnvironmentVariableIntValue("QUENTA_BENCH_CONSERVAR") == 1) {
    casa.setAutoRemove(false);
    std::fprintf(stderr, "home: %s\n", qPrintable(casa.path()));
  }
  qputenv("QUENTA_HOME", QFile::encodeName(casa.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  if (que == u"inicio" || que == u"inicio-ref") return Inicio(que == u"inicio", base, casa.path(), dialogos);
  CantidadDecimales = 2;
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  const auto fechas = DatosDeReportes::FechasDeVentas();
  const QDate desde = fechas->first, hasta = fechas->second;
  // The running program has painted its main window already: fonts, style and the widgets' code
  // are loaded before the user picks a menu entry. Not timed, on both sides.
  {
    QWidget previo;
    auto* capa = new QVBoxLayout(&previo);
    for (QWidget* w : std::initializer_list<QWidget*>{new QTableView, new QTreeWidget, new QLineEdit(QStringLiteral("$1,234.50")),
                                                      new QPushButton(QStringLiteral("Aceptar")), new QComboBox, new QDateEdit,
                                                      new QLabel(QStringLiteral("Búsqueda"))})
      capa->addWidget(w);
    previo.show();
    (void)previo.grab();
  }
  BarraPrincipal();

  QElapsedTimer t;
  t.start();
  double ms = -1, mb = -1;
  int filas = 0;
  Recordset pagina;   // what a reference read for the first page
  QSize ventana;      // the screen's size, painted
  if (que == u"busqueda") {
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    filas = ContarFilas(c);
    FrmBusqueda w(QStringLiteral("Búsqueda de Ventas"), c, filas);
    w.CargarGrilla({QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comprobante"),
                    QStringLiteral("Folio"), QStringLiteral("Total")},
                   {1000, 3000, 1500, 1500, 800, 1200});
    w.show();
    (void)w.grab();
    ms = Ms(t);  // painted: closing the window is not part of opening it
    ventana = w.size();
  } else if (que == u"busqueda-ref") {
    // What the window runs before it paints: the query's count and its first page.
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    filas = ContarFilas(c);
    pagina = TramoDeConsulta(c, 0, 256);
  } else if (que == u"resumen") {
    AbrirYPintar<frmRptResumenDeVentas>(t, &ms, &ventana);
  } else if (que == u"resumen-ref") {
    // The screen's own statements: its count and totals in one pass, then its first page.
    const QString todos = QStringLiteral("TODOS");
    filas = DatosDeReportes::LeerTotalesDelResumen(desde, hasta, todos, todos).filas;
    pagina = DatosDeReportes::ConsultaResumenDeVentas(desde, hasta, todos, todos).Tramo(0, 256);
  } else if (que == u"clientes") {
    AbrirYPintar<frmRptVentasPorClientes>(t, &ms, &ventana);
  } else if (que == u"clientes-ref") {
    const auto c = DatosDeReportes::ConsultaVentasPorClientes(desde, hasta, std::nullopt);
    filas = c.Filas();
    pagina = Pagina(QStringLiteral("SELECT ") + c.columnas + u' ' + c.origen + u' ' + c.orden, c.parametros);
  } else if (que == u"articulos") {
    AbrirYPintar<frmRptArticulosVendidos>(t, &ms, &ventana);
  } else if (que == u"articulos-ref") {
    const auto c = DatosDeReportes::ConsultaArticulosVendidos(desde, hasta, QStringLiteral("TODOS"));
    filas = c.Filas();
    pagina = Pagina(QStringLiteral("SELECT ") + c.columnas + u' ' + c.origen + u' ' + c.orden, c.parametros);
    DatosDeReportes::CodigosVendidos();
  } else if (que == u"mensuales") {
    AbrirYPintar<frmRptVentasMensuales>(t, &ms, &ventana);
  } else if (que == u"mensuales-ref") {
    pagina = DatosDeReportes::VentasMensuales();
    filas = pagina.Filas();
  } else if (que == u"cxc") {
    frmCtrlCxC w;
    w.show();
    (void)w.grab();
    ms = Ms(t);
    ventana = w.size();
  } else if (que == u"cxc-ref") {
    // The window reads every balance (its total is their sum) with this one statement.
    pagina = Todo(CuentasPorCobrar::SentenciaDeSaldos());
    filas = pagina.Filas();
  } else if (que == u"cuenta") {
    frmPlanillaDeCobros w(1);
    w.show();
    (void)w.grab();
    ms = Ms(t);
    ventana = w.size();
  } else if (que == u"cuenta-ref") {
    // The window's statements: the customer's record, the count and first page of the documents,
    // the sums per currency.
    Todo(QStringLiteral("SELECT * FROM Clientes WHERE Id = ?"), {static_cast<qint64>(1)});
    const auto c = CuentasPorCobrar::ConsultaDocumentosDelCliente(1);
    filas = c.Filas();
    pagina = c.Tramo(0, 256);
    CuentasPorCobrar::TotalesDeCuenta(1);
  } else if (que == u"cobros") {
    // The payment-receipt window's customer search.
    filas = VentanaDeBusqueda(QStringLiteral("Búsqueda de Clientes"), ConsultasRecibo::BusquedaDeClientes(),
                              {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")}, {1000, 5000, 500},
                              &ventana);
    ms = Ms(t);
  } else if (que == u"cobros-ref") {
    filas = BusquedaBare(ConsultasRecibo::BusquedaDeClientes(), &pagina);
  } else if (que == u"notas") {
    // The credit-note window's customer search.
    filas = VentanaDeBusqueda(QStringLiteral("Búsqueda de Clientes"), ConsultasNotaDeCredito::Clientes(),
                              {QStringLiteral("Cliente"), QStringLiteral("RFC")}, {5000, 500}, &ventana);
    ms = Ms(t);
  } else if (que == u"notas-ref") {
    filas = BusquedaBare(ConsultasNotaDeCredito::Clientes(), &pagina);
  } else if (que == u"cobrosf") {
    // The payment-receipt window's invoice search, for the large customer.
    filas = VentanaDeBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasRecibo::BusquedaDeFacturas(1, 2),
                              {QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"),
                               QStringLiteral("Pagado"), QStringLiteral("Saldo")},
                              {1000, 3000, 1300, 1200, 500}, &ventana);
    ms = Ms(t);
  } else if (que == u"cobrosf-ref") {
    // Bare: how many of his stamped, active invoices have a balance after their active credit
    // notes, and the first page of them by date and Id.
    const QString condicion = QStringLiteral(
        "FROM Ventas v WHERE v.Id_Cliente = 1 AND v.Status = 'ACTIVO' AND COALESCE(v.UUID, '') <> '' AND v.Saldo - "
        "COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status = 'ACTIVO'), 0) > 0");
    filas = static_cast<int>(Todo(QStringLiteral("SELECT count(*) ") + condicion).Campo(0, 0).Entero());
    pagina = Pagina(QStringLiteral("SELECT v.Id, v.Fecha, v.Comprobante, v.Serie, v.Folio, v.Total, v.Pagado, v.Saldo ") +
                    condicion + QStringLiteral(" ORDER BY v.Fecha, v.Id"));
  } else if (que == u"notasf") {
    // The credit-note window's invoice search, for the large customer.
    filas = VentanaDeBusqueda(QStringLiteral("Búsqueda de Facturas"), ConsultasNotaDeCredito::Facturas(1),
                              {QStringLiteral("Fecha"), QStringLiteral("Comprobante"), QStringLiteral("Total"),
                               QStringLiteral("Pagado"), QStringLiteral("Saldo")},
                              {1000, 3200, 1300, 1300, 100}, &ventana);
    ms = Ms(t);
  } else if (que == u"notasf-ref") {
    // Bare: his stamped, active invoices with something left to credit, counted, and the first
    // page of them by Id.
    const QString condicion = QStringLiteral(
        "FROM Ventas v WHERE v.Id_Cliente = 1 AND v.Comprobante = 'FACTURA' AND v.Status = 'ACTIVO' AND "
        "COALESCE(v.UUID, '') <> '' AND TRIM(v.UUID) <> '' AND COALESCE(v.Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM "
        "Notas_de_Creditos n WHERE n.Id_Venta = v.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0");
    filas = static_cast<int>(Todo(QStringLiteral("SELECT count(*) ") + condicion).Campo(0, 0).Entero());
    pagina = Pagina(QStringLiteral("SELECT v.Id, v.Fecha, v.Comprobante, v.Serie, v.Folio, v.Total, v.Pagado, v.Saldo ") +
                    condicion + QStringLiteral(" ORDER BY v.Id"));
  } else if (que == u"arbol") {
    filas = Arbol(0, 0, t, &ms);
  } else if (que == u"arbol-ref") {
    // The statement the tree runs: the customers with a sales note or an invoice.
    filas = Todo(QStringLiteral("SELECT Clientes.Id, 0, Clientes.Cliente, '', '' FROM Clientes WHERE EXISTS (SELECT 1 "
                                "FROM Ventas WHERE Ventas.Id_Cliente = Clientes.Id AND (Ventas.Comprobante = 'FACTURA' "
                                "OR Ventas.Comprobante = 'NOTA DE VENTA')) ORDER BY Clientes.Id"))
                .Filas();
  } else if (que == u"arbol1") {
    filas = Arbol(1, 1, t, &ms);
  } else if (que == u"arbol1-ref") {
    filas = DocumentosBare(1) + 1;
  } else if (que == u"expandir") {
    filas = Arbol(0, 2, t, &ms);
  } else if (que == u"expandir-ref") {
    filas = DocumentosBare(0);
  } else if (que == u"releer") {
    filas = ReleerArbol(base, &ms);
    if (filas < 0) return 1;
  } else if (que == u"releer-ref") {
    // What the tree shows after the notice: the list of customers and the documents of the first
    // one (the large customer), at the top.
    filas = Todo(QStringLiteral("SELECT Clientes.Id, 0, Clientes.Cliente, '', '' FROM Clientes WHERE EXISTS (SELECT 1 "
                                "FROM Ventas WHERE Ventas.Id_Cliente = Clientes.Id AND (Ventas.Comprobante = 'FACTURA' "
                                "OR Ventas.Comprobante = 'NOTA DE VENTA')) ORDER BY Clientes.Id"))
                .Filas() +
            DocumentosBare(1);
  } else if (que == u"pdf") {
    ms = Exportar("cmdExportarPdf", casa.path());
  } else if (que == u"clientes-pdf" || que == u"clientes-xlsx") {
    ms = Exportar<frmRptVentasPorClientes>(que.endsWith(u"pdf") ? "cmdExportarPdf" : "cmdExportarXls", casa.path());
  } else if (que == u"articulos-pdf" || que == u"articulos-xlsx") {
    ms = Exportar<frmRptArticulosVendidos>(que.endsWith(u"pdf") ? "cmdExportarPdf" : "cmdExportarXls", casa.path());
  } else if (que == u"imprimir") {
    ms = Imprimir();
  } else if (que == u"pdf-ref") {
    ms = Par("pdf", base, casa.path(), &mb, &filas);
  } else if (que == u"xlsx") {
    ms = Exportar("cmdExportarXls", casa.path());
  } else if (que == u"xlsx-ref") {
    ms = Par("xlsx", base, casa.path(), &mb, &filas);
  } else if (que.endsWith(u"xlsx-piso")) {
    ms = PisoXlsx(que.section(u'-', 0, 0), base, casa.path(), &filas);
    if (ms < 0) return 1;
  } else {
    return 2;
  }
  if (tablaDeQt) TablaDeQt(pagina, filas, tamano);
  if (ms < 0) ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (mb < 0) mb = PicoMb();
  // A screen opens without a message; an export ends with the one that names its file, and with no
  // other (a file that could not be written is told in a box too).
  const bool exportacion = que == u"pdf" || que == u"xlsx" || que.endsWith(u"-pdf") || que.endsWith(u"-xlsx");
  const bool exportada = dialogos.Mostrados().size() == 1 &&
                         dialogos.Mostrados().front().titulo == QStringLiteral("Exportación finalizada") &&
                         dialogos.Mostrados().front().texto.startsWith(casa.path());
  if (exportacion ? !exportada : !dialogos.Mostrados().empty()) {
    std::fprintf(stderr, "%s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  std::printf("%.2f %.1f %d %d %d\n", ms, mb, filas, ventana.width(), ventana.height());
  GestorBD.reset();
  return 0;
}

struct Medida {
  double ms = 0, mb = 0;
  int filas = 0;
  QSize ventana;
};
bool fallo = false;

Medida Correr(const QString& que, const QString& base, const QSize& tamano = {}) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--hijo=") + que, base, QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height())});
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(que), p.readAllStandardError().constData());
    fallo = true;
    return {};
  }
  const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
  return {v.value(0).toDouble(), v.value(1).toDouble(), v.value(2).toInt(), QSize(v.value(3).toInt(), v.value(4).trimmed().toInt())};
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

// Counts the time until the first paint of the upgrade window.
class PrimeraPintura : public QObject {
public:
  explicit PrimeraPintura(const QElapsedTimer& t) : t_(t) {}
  double ms = -1;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (ms < 0 && e->type() == QEvent::Paint && o->isWidgetType()) {
      const auto* w = static_cast<QWidget*>(o);
      if (w->window()->objectName() == u"frmActualizacionDeBase") ms = Ms(t_);
    }
    return false;
  }

private:
  const QElapsedTimer& t_;
};

// The upgrade window's bar as the program drives it, looked at every 10 ms on the window's own
// thread: when each stage (the text above the bar) began, and within it the longest time the bar's
// fraction stood still and the longest time it showed no fraction at all (busy).
class BarraObservada : public QObject {
public:
  explicit BarraObservada(const QElapsedTimer& t) : t_(t) {
    reloj_.setInterval(10);
    QObject::connect(&reloj_, &QTimer::timeout, this, [this] { Mirar(); });
    reloj_.start();
  }
  struct Etapa {
    QString texto;
    double inicio = 0, fin = 0, quieta = 0, ocupada = 0;
  };
  std::vector<Etapa> etapas;

  void Terminar() {
    Mirar();
    Cerrar(Ms(t_));
    reloj_.stop();
  }

private:
  void Mirar() {
    QWidget* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"frmActualizacionDeBase" && w->isVisible()) ventana = w;
    if (!ventana) return;
    const auto* etiqueta = ventana->findChild<QLabel*>(QStringLiteral("lblEtapa"));
    const auto* barra = ventana->findChild<QProgressBar*>(QStringLiteral("pbAvance"));
    if (!etiqueta || !barra) return;
    const double ahora = Ms(t_);
    const bool sinFraccion = barra->maximum() <= barra->minimum();
    const int valor = sinFraccion ? -1 : barra->value() * 1000 / std::max(1, barra->maximum());
    if (etapas.empty() || etapas.back().texto != etiqueta->text()) {
      Cerrar(ahora);
      etapas.push_back({etiqueta->text(), ahora, ahora, 0, 0});
      desde_ = ahora;
      valor_ = valor;
      return;
    }
    if (valor != valor_) {
      Cerrar(ahora);
      desde_ = ahora;
      valor_ = valor;
    }
  }
  // Ends the still interval under way at `ahora`.
  void Cerrar(double ahora) {
    if (etapas.empty()) return;
    Etapa& e = etapas.back();
    e.fin = ahora;
    if (valor_ < 0) e.ocupada = std::max(e.ocupada, ahora - desde_);
    else e.quieta = std::max(e.quieta, ahora - desde_);
  }

  const QElapsedTimer& t_;
  QTimer reloj_;
  double desde_ = 0;
  int valor_ = -2;
};

// The upgrade of an older database as the program opens it (the list's check of the file), in this
// process: the time until its window is first painted, the whole time and the peak memory, and
// for each stage of its bar when it began, how long it took, the longest time the bar stood still
// and the longest time it showed no fraction.
int Actualizar(const QString& base) {
  QTemporaryDir casa;
  qputenv("QUENTA_HOME", QFile::encodeName(casa.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  EstablecerActualizacionVisible(frmActualizacionDeBase::Actualizar);
  QElapsedTimer t;
  t.start();
  PrimeraPintura pintura(t);
  qApp->installEventFilter(&pintura);
  BarraObservada barra(t);
  const bool valida = EsBaseValida(base);
  barra.Terminar();
  const double total = Ms(t);
  std::printf("upgrade of %s: %s\nfirst window painted %.0f ms, total %.1f s, peak %.1f MB\n%s\n", qPrintable(base),
              valida ? "valid" : "refused", pintura.ms, total / 1000.0, PicoMb(), qPrintable(dialogos.Textos().join(u'\n')));
  std::printf("%10s %10s %12s %12s  %s\n", "start s", "took s", "still max s", "busy max s", "stage");
  for (const auto& e : barra.etapas)
    std::printf("%10.1f %10.1f %12.2f %12.2f  %s\n", e.inicio / 1000.0, (e.fin - e.inicio) / 1000.0, e.quieta / 1000.0,
                e.ocupada / 1000.0, qPrintable(e.texto));
  return valida ? 0 : 1;
}

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  for (const QString& a : args)
    if (a.startsWith(QLatin1String("--actualizar="))) return Actualizar(a.mid(13));
  for (const QString& a : args)
    if (a.startsWith(QLatin1String("--hijo="))) {
      const QStringList t = args.value(args.indexOf(a) + 2).split(u'x');
      return Hijo(a.mid(7), args.value(args.indexOf(a) + 1), QSize(t.value(0).toInt(), t.value(1).toInt()));
    }

  QList<int> tamanos = {100000};
  int veces = 3;
  QStringList solo;
  QString guardada;
  for (const QString& a : args.mid(1)) {
    if (a.startsWith(QLatin1String("--solo="))) solo = a.mid(7).split(u',');
    if (a.startsWith(QLatin1String("--base="))) guardada = a.mid(7);
    if (a.startsWith(QLatin1String("--ventas="))) {
      tamanos.clear();
      for (const QString& n : a.mid(9).split(u',')) tamanos << n.toInt();
    } else if (a.startsWith(QLatin1String("--veces="))) {
      veces = std::max(1, a.mid(8).toInt());
    }
  }
  // Screen, its reference, its name in the table; a grid screen has the floor "Qt" too.
  struct Pantalla {
    const char *que, *ref, *nombre;
    bool grilla = false;
  };
  const Pantalla pantallas[] = {
      {"busqueda", "busqueda-ref", "Búsqueda de Ventas", true},
      {"resumen", "resumen-ref", "Resumen de Ventas", true},
      {"clientes", "clientes-ref", "Ventas por Clientes", true},
      {"articulos", "articulos-ref", "Artículos Vendidos", true},
      {"mensuales", "mensuales-ref", "Ventas Mensuales", true},
      {"cxc", "cxc-ref", "Cuentas por Cobrar", true},
      {"cuenta", "cuenta-ref", "Cuenta del cliente grande", true},
      {"cobros", "cobros-ref", "Cobros, búsqueda de clientes", true},
      {"notas", "notas-ref", "Notas de crédito, clientes", true},
      {"cobrosf", "cobrosf-ref", "Cobros, facturas del cliente", true},
      {"notasf", "notasf-ref", "Notas, facturas del cliente", true},
      {"inicio", "inicio-ref", "Inicio hasta la ventana principal"},
      {"arbol", "arbol-ref", "Bitácora, todos"},
      {"arbol1", "arbol1-ref", "Bitácora, cliente grande"},
      {"expandir", "expandir-ref", "Bitácora, Expandir Nodos"},
      {"releer", "releer-ref", "Bitácora abierta, otro programa"},
      {"pdf", "pdf-ref", "Resumen -> PDF / reportlab"},
      {"xlsx", "xlsx-ref", "Resumen -> .xlsx / xlsxwriter"},
      {"xlsx", "xlsx-piso", "Resumen -> .xlsx / libxlsxwriter"},
      {"clientes-xlsx", "clientes-xlsx-piso", "Clientes -> .xlsx / libxlsxwriter"},
      {"articulos-xlsx", "articulos-xlsx-piso", "Artículos -> .xlsx / libxlsxwriter"}};
  QTemporaryDir dir;
  std::printf("%d runs each side, alternated, medians; every run a fresh process (time: menu action to the window\n"
              "painted, or the export button to the file written; memory: the process's peak)\n\n", veces);
  std::printf("%-32s %8s %9s %7s %9s %7s %7s %8s %7s %9s\n", "screen", "sales", "ms", "MB", "ref ms", "ref MB", "ratio", "Qt ms",
              "/ Qt", "rows");
  for (int n : tamanos) {
    const QString base = guardada.isEmpty() ? dir.filePath(QStringLiteral("ventas%1.db").arg(n)) : guardada;
    if ((guardada.isEmpty() || !QFile::exists(base)) && !CrearBase(base, n)) return 1;
    for (const Pantalla& p : pantallas) {
      if (!solo.isEmpty() && !solo.contains(QString::fromLatin1(p.que))) continue;
      std::vector<double> ms, mb, rms, rmb, qms;
      int filas = 0;
      // Alternated, so both sides meet the same state of the machine and of the file cache; each
      // goes first every other round, since the first of a pair meets colder caches.
      for (int r = 0; r < veces; ++r) {
        Medida ref, m;
        if (r % 2 == 0) {
          ref = Correr(QString::fromLatin1(p.ref), base);
          m = Correr(QString::fromLatin1(p.que), base);
        } else {
          m = Correr(QString::fromLatin1(p.que), base);
          ref = Correr(QString::fromLatin1(p.ref), base);
        }
        rms.push_back(ref.ms), rmb.push_back(ref.mb), ms.push_back(m.ms), mb.push_back(m.mb);
        if (p.grilla) qms.push_back(Correr(QString::fromLatin1(p.que) + QStringLiteral("-qt"), base, m.ventana).ms);
        filas = m.filas ? m.filas : ref.filas;
      }
      std::printf("%-32s %8d %9.1f %7.1f %9.1f %7.1f %7.2f", p.nombre, n, Mediana(ms), Mediana(mb), Mediana(rms),
                  Mediana(rmb), Mediana(ms) / Mediana(rms));
      if (p.grilla) std::printf(" %8.1f %7.2f", Mediana(qms), Mediana(ms) / Mediana(qms));
      else std::printf(" %8s %7s", "-", "-");
      std::printf(" %9d\n", filas);
      std::fflush(stdout);
    }
  }
  return fallo ? 1 : 0;
}
