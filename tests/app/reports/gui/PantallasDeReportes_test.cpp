// The report screens on a seeded database of sales: grid figures against sums computed
// directly in SQL, the printed and exported outputs of each screen, the export road's checks and
// failures, and the search window's listing.
#include "../LectorXlsx.h"
#include "core/ManejadorBD.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/FrmBusqueda.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/frmMain.h"
#include "collections/gui/frmCtrlCxC.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "masterdata/Clientes.h"
#include "reports/DatosDeReportes.h"
#include "reports/SalidaDeReportes.h"
#include "reports/gui/PantallaDeReporte.h"
#include "reports/gui/frmRptArticulosVendidos.h"
#include "reports/gui/frmRptListasDePrecios.h"
#include "reports/gui/frmRptResumenDeVentas.h"
#include "reports/gui/frmRptVentasMensuales.h"
#include "reports/gui/frmRptVentasPorClientes.h"
#include "reports/gui/rptGeneral.h"
#include "sales/ConsultasVenta.h"
#include "support/EntornoPrueba.h"
#include "support/SentenciasSqlite.h"
#include "support/Pantalla.h"
#include "support/Ventanas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QRegularExpression>
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <functional>
#include <sqlite3.h>
#include <memory>

namespace {

QString TextoDelPdf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Amounts are stored as ten-thousandths. Sale 5 is late on the last day of the range; sale 4 is a
// cancelled dollar invoice; sale 3 an active dollar invoice; sale 5 has no exchange rate stored.
const char* kVentas = R"(
UPDATE Empresa SET Nombre = 'EMPRESA DE PRUEBA SA', RFC = 'EKU9003173C9', InicioAnioFiscal = '2026-01-01 00:00:00',
  FinAnioFiscal = '2026-12-31 00:00:00' WHERE Id = 1;
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C001', 'CLIENTE UNO', 'XAXX010101000'),
  (2, 'C002', 'CLIENTE DOS', 'XEXX010101000');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion) VALUES
  (1, 1, '2026-11-05 10:00:00', 'FACTURA', 'A', 1, 1000000, 0, 1000000, 160000, 1160000, 0, 'ACTIVO', 'MN', 10000),
  (2, 2, '2026-11-20 00:00:00', 'NOTA DE VENTA', '', 7, 500000, 50000, 450000, 72000, 522000, 0, 'ACTIVO', 'MN', 10000),
  (3, 1, '2026-12-01 09:00:00', 'FACTURA', 'A', 2, 1000000, 0, 1000000, 160000, 1160000, 40000, 'ACTIVO', 'USD', 175000),
  (4, 2, '2026-12-09 12:00:00', 'FACTURA', 'A', 3, 1000000, 0, 1000000, 160000, 1160000, 0, 'CANCELADO', 'USD', 175000),
  (5, 2, '2026-12-10 23:30:00', 'FACTURA', 'A', 4, 2000000, 0, 2000000, 320000, 2320000, 0, 'ACTIVO', 'MN', NULL);
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento,
  SubTotalFinal, IVA, Total) VALUES
  (1, 'T-1', '31161500', 'Tornillo; 3/4 pulgada', 100000, 10, 1000000, 0, 1000000, 160000, 1160000),
  (2, 'R-2', '31161700', 'Rondana', 250000, 2, 500000, 50000, 450000, 72000, 522000),
  (3, 'T-1', '31161500', 'Tornillo; 3/4 pulgada', 100000, 10, 1000000, 0, 1000000, 160000, 1160000),
  (4, 'T-1', '31161500', 'Tornillo; 3/4 pulgada', 100000, 10, 1000000, 0, 1000000, 160000, 1160000),
  (5, 'R-2', '31161700', 'Rondana', 250000, 8, 2000000, 0, 2000000, 320000, 2320000);
INSERT INTO Articulos (Id, Codigo, Articulo, Precio) VALUES (1, 'A-1', 'Martillo', 12345000), (2, 'B-2', 'Pinza', 990000),
  (3, 'C-3', 'Serrote', 2500000);
)";

// 2000 more sales (Ids 1001 to 3000, on 01/10/2026), a line each, and 2000 more customers.
const char* kMuchasVentas = R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion)
SELECT i, 1, '2026-10-01 ' || printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), 'FACTURA', 'C', i, 10000,
  0, 10000, 1600, 11600, 'ACTIVO', 'MN', 10000 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento,
  SubTotalFinal, IVA, Total)
SELECT i, 'T-1', '31161500', 'Tornillo ' || i, 10000, 1, 10000, 0, 10000, 1600, 11600 FROM n;
WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 2002)
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT i, printf('C%05d', i), 'CLIENTE ' || i, 'XAXX010101000' FROM n;
)";

// Whether pressing button `boton` of the search window `d` opened a report preview: it runs its own
// loop over the search window's, where it is seen and closed.
bool VistaAlPulsar(QDialog& d, int boton) {
  bool vista = false;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (auto* v = qobject_cast<Reportes::VistaDeReporte*>(QApplication::activeModalWidget())) {
      vista = true;
      v->reject();
    }
  });
  vigia.start();
  Pulsar(d, boton);
  vigia.stop();
  return vista;
}

class PantallasDeReportesTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromUtf8(kVentas));
    ASSERT_TRUE(salida.isValid());
  }

  // Overwrites the start of the leaf page (in key order) that holds the table's row `fila` (from 1).
  static void DanarHoja(const QString& base, const QString& tabla, int fila) {
    const QStringList hojas = ConsultaDirecta(base, QStringLiteral(
        "SELECT group_concat(pageno || ':' || ncell) FROM (SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND "
        "pagetype = 'leaf' ORDER BY path)").arg(tabla)).split(u',');
    qint64 pagina = 0;
    int antes = 0;
    for (const QString& h : hojas) {
      const int celdas = h.section(u':', 1).toInt();
      if (antes < fila && antes + celdas >= fila) pagina = h.section(u':', 0, 0).toLongLong();
      antes += celdas;
    }
    ASSERT_GT(pagina, 1) << tabla.toStdString();
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((pagina - 1) * ConsultaDirecta(base, QStringLiteral("PRAGMA page_size")).toLongLong()));
    f.write(QByteArray(64, '\xff'));
  }

  // An amount the database computes (ten-thousandths) in the screens' currency format.
  QString SumaSql(const QString& sql) {
    return Regional::FormatoMoneda(Moneda::DesdeDiezmilesimos(ConsultaDirecta(ruta, sql).toLongLong()), 2);
  }
  // The sum of one grid column's amounts.
  static QString SumaDeColumna(const Grilla& g, int columna) {
    Moneda s;
    for (int f = 1; f < g.Filas(); ++f) s += Regional::LeerMoneda(g.Texto(f, columna)).value_or(Moneda());
    return Regional::FormatoMoneda(s, 2);
  }
  static QStringList Columna(const Grilla& g, int columna) {
    QStringList r;
    for (int f = 1; f < g.Filas(); ++f) r << g.Texto(f, columna);
    return r;
  }

  // With QUENTA_CAPTURAS set, the window's picture and every exported file are kept there to be looked at.
  static void Capturar(QWidget& w) {
    const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    w.grab().save(carpeta + u'/' + w.objectName() + QStringLiteral(".png"));
  }
  static void Guardar(const QString& archivo) {
    const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
    if (carpeta.isEmpty() || archivo.isEmpty()) return;
    const QString destino = carpeta + u'/' + QFileInfo(archivo).fileName();
    QFile::remove(destino);
    QFile::copy(archivo, destino);
  }

  // Chooses the export folder through the screen's folder dialog and exports under `nombre`.
  QString Exportar(QWidget& w, const char* boton, const QString& carpeta, const QString& nombre) {
    dialogos->ResponderTexto(carpeta);
    Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
    Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(nombre);
    dialogos->Limpiar();
    Control<QPushButton>(w, QString::fromLatin1(boton))->click();
    EXPECT_EQ(dialogos->Mostrados().size(), 1u);
    if (dialogos->Mostrados().empty()) return {};
    const auto& d = dialogos->Mostrados().back();
    EXPECT_EQ(d.titulo, QStringLiteral("Exportación finalizada")) << d.texto.toStdString();
    Capturar(w);
    Guardar(d.texto);
    return d.texto;
  }

  QString ruta;
  QTemporaryDir salida;
};

// A dollar amount in pesos is the product rounded at the fourth decimal (halves to even, as a
// currency product is), never truncated.
TEST(PorCotizacion, RoundsAtTheFourthDecimal) {
  const struct {
    const char *importe, *cotizacion, *pesos;
  } casos[] = {
      {"116.33", "17.4569", "2030.7612"}, // 2030.761177
      {"-116.33", "17.4569", "-2030.7612"},
      {"0.0007", "0.9999", "0.0007"},     // 0.00069993
      {"19.99", "17.4569", "348.9634"},   // 348.963431
      {"0.0001", "0.5", "0"},             // 0.00005: half, to the even 0
      {"0.0003", "0.5", "0.0002"},        // 0.00015: half, to the even 2
      {"116", "17.5", "2030"},
      {"100", "10", "1000"},
  };
  for (const auto& c : casos) {
    const auto m = [](const char* t) { return *Moneda::DesdeTexto(QString::fromLatin1(t)); };
    EXPECT_EQ(DatosDeReportes::PorCotizacion(m(c.importe), m(c.cotizacion)), m(c.pesos)) << c.importe << " x " << c.cotizacion;
  }
}

TEST_F(PantallasDeReportesTest, ResumenDeVentasSumaEnPesosLoActivoYExporta) {
  frmRptResumenDeVentas w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  // The range runs from the first to the last sale, whose day counts whole.
  EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->date(), QDate(2026, 11, 5));
  EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 10));
  EXPECT_EQ(Columna(*g, 1), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(g->Texto(1, 3), QStringLiteral("FACTURA A00000001"));
  EXPECT_EQ(g->Texto(5, 2), QStringLiteral("10/12/2026 23:30:00"));
  EXPECT_EQ(g->Texto(2, 2), QStringLiteral("20/11/2026"));
  EXPECT_EQ(g->Texto(3, 11), QStringLiteral("$17.50"));
  // In pesos, the active ones: 116 + 52.20 + 116 × 17.5 = 2030 + 232 (no rate stored: 1) = 2430.20;
  // VAT 16 + 7.20 + 16 × 17.5 = 280 + 32 = 335.20.
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,430.20"));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtIva"))->text(), QStringLiteral("$335.20"));

  Control<QComboBox>(w, QStringLiteral("cmbComprobantes"))->setCurrentText(QStringLiteral("FACTURA"));
  Control<QComboBox>(w, QStringLiteral("cmbStatus"))->setCurrentText(QStringLiteral("ACTIVO"));
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2026, 12, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_EQ(Columna(*g, 1), QStringList({"3", "5"}));
  // 116 × 17.5 = 2030 + 232.
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,262.00"));

  // Exported: the grid's rows under the header of the current filters, the name cleaned.
  const QString pdf = Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral(" Ventas Enero.PDF "));
  EXPECT_EQ(pdf, salida.filePath(QStringLiteral("VentasEneroPDF.pdf")));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->text(), QStringLiteral("VentasEneroPDF"));
  const QString texto = TextoDelPdf(pdf);
  for (const char* e : {"EMPRESA DE PRUEBA SA", "Reporte Emitido el jueves, 10 de diciembre de 2026",
                        "Resúmen de ventas del 01/12/2026 Al 10/12/2026Comprobantes: FACTURA", "FACTURA A00000002",
                        "FACTURA A00000004", "$232.00", "USD"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  EXPECT_FALSE(texto.contains(QStringLiteral("A00000001")));

  const QString xlsx = Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("resumen.pdf"));
  EXPECT_EQ(xlsx, salida.filePath(QStringLiteral("resumen.xlsx")));
  const QStringList hoja = LeerHoja(xlsx).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(hoja.size(), 8);  // with the two totals rows
  EXPECT_EQ(hoja[0], QStringLiteral("EMPRESA DE PRUEBA SA"));
  EXPECT_EQ(hoja[3], QStringLiteral("Fecha\tComprobante\tSub Total 1\tDescuento\tSub Total Final\tIVA\tTotal\tStatus\tMoneda\tCotización"));
  EXPECT_EQ(hoja[5], QStringLiteral("10/12/2026 23:30:00\tFACTURA A00000004\t$200.00\t$0.00\t$200.00\t$32.00\t$232.00\tACTIVO\tMN"));
}

// The summary counts its rows by the date index, apart from the query that pages them by Id: both
// must agree for every filter, the last day counting whole.
TEST_F(PantallasDeReportesTest, ElResumenCuentaLasMismasFilasQueLista) {
  struct Caso {
    QDate desde, hasta;
    const char *comprobante, *status;
    int filas;
  };
  const QDate d1(2026, 11, 5), d2(2026, 12, 10);
  const Caso casos[] = {
      {d1, d2, "TODOS", "TODOS", 5},
      {d1, d2, "FACTURA", "TODOS", 4},
      {d1, d2, "NOTA DE VENTA", "TODOS", 1},
      {d1, d2, "TODOS", "CANCELADO", 1},
      {d1, d2, "FACTURA", "ACTIVO", 3},
      {d1, d2, "TODOS", "OTRO", 5},  // any other status does not filter
      {d2, d2, "TODOS", "TODOS", 1}, // sale 5 at 23:30 of the last day
      {QDate(2026, 11, 6), QDate(2026, 12, 9), "TODOS", "TODOS", 3},
      {QDate(2026, 12, 11), QDate(2026, 12, 31), "TODOS", "TODOS", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.desde.toString(Qt::ISODate), c.hasta.toString(Qt::ISODate),
                                                   QString::fromUtf8(c.comprobante), QString::fromUtf8(c.status))
                     .toStdString());
    const auto q = DatosDeReportes::ConsultaResumenDeVentas(c.desde, c.hasta, QString::fromUtf8(c.comprobante),
                                                            QString::fromUtf8(c.status));
    EXPECT_EQ(q.Filas(), c.filas);
    EXPECT_EQ(q.Todo().Filas(), c.filas);
    // Read by runs (the first, one after a skip, and one after a key) the same rows in Id order.
    auto ids = [](const Recordset& r) {
      QStringList l;
      for (int f = 0; f < r.Filas(); ++f) l << r.Campo(f, 0).Texto();
      return l;
    };
    const QStringList todos = ids(q.Todo());
    EXPECT_EQ(ids(q.Tramo(0, 100)), todos);
    EXPECT_EQ(ids(q.Tramo(1, 100)), todos.mid(1));
    if (!todos.isEmpty()) {
      EXPECT_EQ(ids(q.TramoSiguiente({Valor(todos.first().toLongLong())}, 1, 100)), todos.mid(1));
    }
  }
}

// The summary's count and totals come from one pass of the database: each document at another rate
// converted and rounded on its own (halves to even, negatives too), those whose product does not fit
// in 64 bits converted apart, cancelled ones counted but not added. Worked by hand, in
// ten-thousandths.
TEST_F(PantallasDeReportesTest, LosTotalesDelResumenRedondeanCadaDocumentoEnUnaPasada) {
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Iva, Status, Moneda, Cotizacion) VALUES
  (10, 1, '2027-01-02 10:00:00', 'FACTURA', 'A', 10, 10001, 1, 'ACTIVO', 'USD', 175321),
  (11, 1, '2027-01-03 10:00:00', 'FACTURA', 'A', 11, 1, 3, 'ACTIVO', 'USD', 15000),
  (12, 1, '2027-01-04 10:00:00', 'FACTURA', 'A', 12, -1, -3, 'ACTIVO', 'USD', 15000),
  (13, 2, '2027-01-05 10:00:00', 'FACTURA', 'A', 13, 100000000000000, 16000000000000, 'ACTIVO', 'USD', 200000),
  (14, 2, '2027-01-06 10:00:00', 'NOTA DE VENTA', '', 14, 20000, 3200, 'ACTIVO', 'MN', NULL),
  (15, 2, '2027-01-07 10:00:00', 'FACTURA', 'A', 15, 50000, 8000, 'CANCELADO', 'MN', 10000),
  (16, 2, '2027-01-31 23:59:59', 'FACTURA', 'A', 16, 12345, 0, 'CANCELADO', 'USD', 175321);
)"));
  // 1.0001 × 17.5321 = 17.53385321 → 17.5339; 0.0001 × 17.5321 → 0.0018 (VAT); 0.0001 × 1.5 and
  // 0.0003 × 1.5 are halves: 0.0002 and 0.0004 (VAT); the negatives -0.0002 and -0.0004; 10,000,000,000
  // × 20 = 200,000,000,000 (its product is past 64 bits); 2 pesos, VAT 0.32, without a rate.
  struct Caso {
    const char *comprobante, *status;
    int filas;
    qint64 total, iva;
  };
  const Caso casos[] = {
      {"TODOS", "TODOS", 7, 175339 + 2 - 2 + 2000000000000000 + 20000, 18 + 4 - 4 + 320000000000000 + 3200},
      {"TODOS", "ACTIVO", 5, 175339 + 2 - 2 + 2000000000000000 + 20000, 18 + 4 - 4 + 320000000000000 + 3200},
      {"FACTURA", "TODOS", 6, 175339 + 2 - 2 + 2000000000000000, 18 + 4 - 4 + 320000000000000},
      {"TODOS", "CANCELADO", 2, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.comprobante) + " " + c.status);
    const auto t = DatosDeReportes::LeerTotalesDelResumen(QDate(2027, 1, 1), QDate(2027, 1, 31), QString::fromUtf8(c.comprobante),
                                                          QString::fromUtf8(c.status));
    EXPECT_EQ(t.filas, c.filas);
    EXPECT_EQ(t.total, Moneda::DesdeDiezmilesimos(c.total));
    EXPECT_EQ(t.iva, Moneda::DesdeDiezmilesimos(c.iva));
    const auto [total, iva] = DatosDeReportes::TotalesActivosEnPesos(QDate(2027, 1, 1), QDate(2027, 1, 31),
                                                                    QString::fromUtf8(c.comprobante), QString::fromUtf8(c.status));
    EXPECT_EQ(total, t.total);
    EXPECT_EQ(iva, t.iva);
  }
  // Without the document past 64 bits every product fits: the halves of 10, 11 and 12 come out the same.
  const auto t = DatosDeReportes::LeerTotalesDelResumen(QDate(2027, 1, 2), QDate(2027, 1, 4), QStringLiteral("TODOS"),
                                                        QStringLiteral("TODOS"));
  EXPECT_EQ(t.filas, 3);
  EXPECT_EQ(t.total, Moneda::DesdeDiezmilesimos(175339 + 2 - 2));
  EXPECT_EQ(t.iva, Moneda::DesdeDiezmilesimos(18 + 4 - 4));
}

// One page of the sales table damaged past the grid's first pages: the summary opens (its count
// and totals come from the date index alone), and the grid's page read that meets the damage fails
// while the read of a later page waits. A modal box's event loop runs that waiting read, which opens
// and closes the connection for itself: the box is shown only once the failed read has closed the
// connection, so no statement or connection of a read is in use under it, and the screen goes on.
TEST_F(PantallasDeReportesTest, UnaPaginaDeVentasDanadaSeDiceSinNadaEnUsoYLaPantallaSigue) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion)
SELECT i, 1, '2027-03-01 ' || printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), 'FACTURA', 'C', i, 10000,
  0, 10000, 1600, 11600, 'ACTIVO', 'MN', 10000 FROM n;
)"));
  // The table's leaf holding sale 1600 (grid row 600, in the grid's third page: rows 512 to 767,
  // sales 1513 to 1768); the five sales of the fixture come first in the table.
  const QStringList hojas = ConsultaDirecta(ruta, QStringLiteral(
      "SELECT group_concat(pageno || ':' || ncell) FROM (SELECT pageno, ncell FROM dbstat WHERE name = 'Ventas' AND "
      "pagetype = 'leaf' ORDER BY path)")).split(u',');
  qint64 danada = 0;
  int antes = 0;
  for (const QString& h : hojas) {
    const int celdas = h.section(u':', 1).toInt();
    if (antes < 605 && antes + celdas >= 605) {
      ASSERT_GE(antes, 5 + 512) << "the damaged page holds a row of an earlier grid page";
      ASSERT_LE(antes + celdas, 5 + 768) << "the damaged page holds a row of a later grid page";
      danada = h.section(u':', 0, 0).toLongLong();
    }
    antes += celdas;
  }
  ASSERT_EQ(antes, 1005);
  ASSERT_GT(danada, 1);
  {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((danada - 1) * ConsultaDirecta(ruta, QStringLiteral("PRAGMA page_size")).toLongLong()));
    f.write(QByteArray(64, '\xff'));
  }

  frmRptResumenDeVentas w;
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2027, 3, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2027, 3, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 1000);
  ASSERT_EQ(g->Texto(1, 3), QStringLiteral("FACTURA C00001001"));
  ASSERT_TRUE(dialogos->Mostrados().empty());

  struct Caja {
    QString texto;
    bool conexionAbierta;
  };
  std::vector<Caja> cajas;
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
    cajas.push_back({d.texto, GestorBD->ConexionAbierta()});
    // The box's own event loop: what was posted before it (the waiting page read) is delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  // A paint of rows of the grid's second, third and fourth pages asks for them together.
  auto* vista = g->findChild<QTableView*>();
  ASSERT_NE(vista, nullptr);
  for (const int fila : {300, 600, 900}) vista->model()->data(vista->model()->index(fila, 2), Qt::DisplayRole);
  const QDeadlineTimer plazo(kSegundosHastaUnCuelgue * 1000);
  while (cajas.empty() && !plazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  dialogos->alMostrar = nullptr;

  // The page read that waited meets the same damage: the screen has told it already.
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].texto, QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite"));
  EXPECT_FALSE(cajas[0].conexionAbierta) << "a box shown while a read holds the connection";
  EXPECT_FALSE(GestorBD->ConexionAbierta());
  // The second page was read; the third, which failed, shows no rows.
  EXPECT_EQ(g->Texto(301, 3), QStringLiteral("FACTURA C00001301"));
  EXPECT_EQ(g->Texto(601, 3), QString());

  // The screen goes on: another range, away from the damage (sales 3 and 5, as worked out above).
  dialogos->Limpiar();
  Control<QComboBox>(w, QStringLiteral("cmbComprobantes"))->setCurrentText(QStringLiteral("FACTURA"));
  Control<QComboBox>(w, QStringLiteral("cmbStatus"))->setCurrentText(QStringLiteral("ACTIVO"));
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2026, 12, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2026, 12, 31));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_EQ(g->Filas() - 1, 2);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,262.00"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// What a paint of these data rows asks of a grid: their pages, read after it; then those reads.
void Desplazar(Grilla& g, std::initializer_list<int> filas) {
  auto* vista = g.findChild<QTableView*>();
  ASSERT_NE(vista, nullptr);
  for (const int fila : filas) {
    if (fila >= g.Filas() - 1) continue;
    vista->model()->data(vista->model()->index(fila, 1), Qt::DisplayRole);
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
}

// One damaged page that a screen meets as it opens, in the scrolls of its grid (a page read that
// passes over it) and again when it is filled anew: the screen tells it once, in one box, however
// many of its reads meet it. The damaged page of the sales, of their lines or of the issuer's row,
// as the screen reads it; the sales search of the sale window over the sales.
TEST_F(PantallasDeReportesTest, CadaPantallaDiceUnaVezLaPaginaDanada) {
  const QString danada = QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite");
  struct Caso {
    const char* nombre;
    std::function<QWidget*()> abrir;  // null: the sales search window
    const char* tabla;
    int fila;
  };
  const QStringList titulos{QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"),
                            QStringLiteral("Comp."), QStringLiteral("Folio"), QStringLiteral("Total")};
  const Caso casos[] = {
      {"resumen de ventas", [] { return new frmRptResumenDeVentas; }, "Ventas", 605},
      {"ventas por clientes", [] { return new frmRptVentasPorClientes; }, "Ventas", 605},
      {"artículos vendidos", [] { return new frmRptArticulosVendidos; }, "Ventas_Detalles", 605},
      // The issuer's name, RFC, address and contact, each read on its own for the text on top.
      {"listas de precios", [] { return new frmRptListasDePrecios; }, "Empresa", 1},
      {"búsqueda de ventas", nullptr, "Ventas", 605},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString base = AbrirBaseDePrueba(QStringLiteral("danada%1.db").arg(++n));
    SqlDirecto(base, QString::fromUtf8(kVentas) + QString::fromUtf8(kMuchasVentas));
    DanarHoja(base, QString::fromLatin1(c.tabla), c.fila);
    if (HasFatalFailure()) return;
    dialogos->Limpiar();
    if (c.abrir) {
      std::unique_ptr<QWidget> w(c.abrir());
      w->show();
      QApplication::processEvents();
      auto* g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
      Desplazar(*g, {300, 600, 900, 1200, 1500});
      // Filled anew: the same rows, read again.
      if (auto* actualizar = w->findChild<QPushButton*>(QStringLiteral("cmdActualizarGrilla"))) {
        actualizar->click();
        Desplazar(*g, {600, 900});
      }
    } else {
      bool abierta = false;
      AlMostrarModal([&abierta](QDialog& d) {
        abierta = true;
        Desplazar(*Control<Grilla>(d, QStringLiteral("VSBuscar")), {300, 600, 900, 1200, 1500});
        Pulsar(d, 1);
      });
      MostrarBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasVenta::BusquedaDeVentas(2), titulos,
                      {1000, 3000, 1300, 1200, 500, 700});
      EXPECT_TRUE(abierta) << "the count reads no damaged page";
    }
    EXPECT_EQ(dialogos->Textos(), QStringList{danada});
  }
}

// A damaged page under each report screen, told once as the screen opens and scrolls (the page
// its paged reads or its fill meet). Each output afterwards meets the fault again, in its own
// reads or in the rows the screen could not read: it stops, tells the fault in its one box even
// though the screen told it already, writes no file, leaves an earlier file of that name as it
// was, and neither announces an export as finished nor shows a preview.
TEST_F(PantallasDeReportesTest, CadaSalidaQueTopaConUnaLecturaFallidaLaDiceYNoSeDaPorHecha) {
  const QString danada = QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite");
  struct Caso {
    const char* nombre;
    std::function<PantallaDeReporte*()> abrir;
    const char* tabla;
    int fila;
    const char* antes = "";  // more data before the damage
  };
  const Caso casos[] = {
      // Paged: the fill reads the count and the first grid page; row 605 is in the third.
      {"resumen de ventas", [] { return new frmRptResumenDeVentas; }, "Ventas", 605},
      {"ventas por clientes", [] { return new frmRptVentasPorClientes; }, "Ventas", 605},
      {"artículos vendidos", [] { return new frmRptArticulosVendidos; }, "Ventas_Detalles", 605},
      // Read whole as the screen fills (the monthly sums from the table the sales keep): the grid
      // shows none of the rows.
      {"ventas mensuales", [] { return new frmRptVentasMensuales; }, "VentasPorMes", 1},
      {"listas de precios", [] { return new frmRptListasDePrecios; }, "Articulos", 2},
      // The receivables' screens on the same road: the customer's account is paged, and so are
      // the balances, walking the customers' name index from its first page.
      {"cuenta del cliente", [] { return new frmPlanillaDeCobros(1); }, "Ventas", 605},
      {"cuentas por cobrar", [] { return new frmCtrlCxC; }, "Clientes_Cliente", 1,
       "UPDATE Ventas SET Saldo = Total WHERE Id <= 5 OR Id > 2900;"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString base = AbrirBaseDePrueba(QStringLiteral("salida%1.db").arg(++n));
    SqlDirecto(base, QString::fromUtf8(kVentas) + QString::fromUtf8(kMuchasVentas) + QString::fromUtf8(c.antes));
    DanarHoja(base, QString::fromLatin1(c.tabla), c.fila);
    if (HasFatalFailure()) return;
    dialogos->Limpiar();
    std::unique_ptr<PantallaDeReporte> w(c.abrir());
    w->show();
    QApplication::processEvents();
    auto* grilla = w->findChild<Grilla*>();
    ASSERT_NE(grilla, nullptr);
    Desplazar(*grilla, {300, 600, 900, 1200, 1500});
    EXPECT_EQ(dialogos->Textos(), QStringList{danada}) << "the screen's one box";

    // A folder of its own, holding an earlier spreadsheet of the name exported.
    const QString carpeta = salida.filePath(QStringLiteral("caso%1").arg(n));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    {
      QFile previo(carpeta + QStringLiteral("/reporte.xlsx"));
      ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
      previo.write("hoja anterior");
    }
    dialogos->ResponderTexto(carpeta);
    Control<QPushButton>(*w, QStringLiteral("cmdSelCarpeta"))->click();
    Control<QLineEdit>(*w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("reporte"));
    for (const char* boton : {"cmdExportarXls", "cmdExportarPdf"}) {
      SCOPED_TRACE(boton);
      dialogos->Limpiar();
      Control<QPushButton>(*w, QString::fromLatin1(boton))->click();
      EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se pudo exportar el reporte.\n") + danada});
      for (const auto& d : dialogos->Mostrados()) EXPECT_NE(d.titulo, QStringLiteral("Exportación finalizada"));
    }
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("reporte.xlsx")})
        << "no PDF, and nothing left beside the spreadsheet";
    QFile previo(carpeta + QStringLiteral("/reporte.xlsx"));
    ASSERT_TRUE(previo.open(QIODevice::ReadOnly));
    EXPECT_EQ(previo.readAll(), QByteArray("hoja anterior"));

    dialogos->Limpiar();
    Control<QPushButton>(*w, QStringLiteral("cmdImprimir"))->click();
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No se pudo imprimir el reporte.\n") + danada});
    EXPECT_EQ(w->UltimaVistaPrevia(), nullptr) << "a preview of rows not read";
  }
}

// The search window's listing of a sales search over a damaged page: read again for the listing,
// the fault is told in the listing's box although the window told it as it scrolled, and no
// preview of the rows left out is shown.
TEST_F(PantallasDeReportesTest, ElListadoDeUnaBusquedaQueTopaConUnaLecturaFallidaLaDiceYNoSeMuestra) {
  const QString danada = QStringLiteral("Error Nº 11\ndatabase disk image is malformed\nOriginado en SQLite");
  SqlDirecto(ruta, QString::fromUtf8(kMuchasVentas));
  DanarHoja(ruta, QStringLiteral("Ventas"), 605);
  if (HasFatalFailure()) return;
  // The listing the program registers at its start, which reads the rows as it finds its pages.
  bool listado = false, abierta = false;
  EstablecerImpresionDeListado(ImprimirListado);
  AlMostrarModal([&](QDialog& d) {
    abierta = true;
    Desplazar(*Control<Grilla>(d, QStringLiteral("VSBuscar")), {300, 600, 900});
    listado = VistaAlPulsar(d, 2);
    Pulsar(d, 1);
  });
  MostrarBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasVenta::BusquedaDeVentas(2),
                  {QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comp."),
                   QStringLiteral("Folio"), QStringLiteral("Total")},
                  {1000, 3000, 1300, 1200, 500, 700});
  EstablecerImpresionDeListado({});
  EXPECT_TRUE(abierta);
  EXPECT_EQ(dialogos->Textos(), QStringList({danada, QStringLiteral("No se pudo imprimir el listado.\n") + danada}));
  EXPECT_FALSE(listado) << "a listing of rows not read";
}

// A search's listing of years of sales is never held whole: the program's listing reads its rows in
// runs as it finds where its pages begin, each row once and in the list's order; past two seconds
// it shows its progress, and cancelled there it shows no preview and no box.
TEST_F(PantallasDeReportesTest, ElListadoLargoDeUnaBusquedaLeeSusFilasPorTramosYSePuedeCancelar) {
  SqlDirecto(ruta, QString::fromUtf8(kMuchasVentas) +
                       QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3001 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) "
                                      "SELECT i, 1, '2026-11-01', 'FACTURA', 'C', i, 11600, 'ACTIVO' FROM n;"));
  // The folios in the list's order (by Id), as the other computer reads them.
  const QStringList folios = ConsultaDirecta(ruta, QStringLiteral("SELECT group_concat(Folio, ',') FROM (SELECT Folio FROM "
                                                                  "Ventas INNER JOIN Clientes ON Clientes.Id = "
                                                                  "Ventas.Id_Cliente ORDER BY Ventas.Id)"))
                                 .split(u',');
  ASSERT_EQ(folios.size(), 11005);
  // The program's listing, its reads looked at on their way.
  int mayorTramo = 0;
  QStringList dados;
  qint64 anunciadas = -1;
  EstablecerImpresionDeListado([&](const QString& t, const QStringList& ti, const std::vector<int>& an, const QStringList& co,
                                   LectorDeListado lector, qint64 cuantas, QWidget* padre) {
    anunciadas = cuantas;
    ImprimirListado(t, ti, an, co,
                    [&, lector](qint64 desde, int n) {
                      mayorTramo = std::max(mayorTramo, n);
                      const QList<QStringList> filas = lector(desde, n);
                      for (const QStringList& f : filas) dados << f.value(4);
                      return filas;
                    },
                    cuantas, padre);
  });
  bool vista = false;
  const auto imprimir = [&](QDialog& d) {
    dados.clear();
    vista = VistaAlPulsar(d, 2);
  };
  const auto buscar = [] {
    MostrarBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasVenta::BusquedaDeVentas(2),
                    {QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comp."),
                     QStringLiteral("Folio"), QStringLiteral("Total")},
                    {1000, 3000, 1300, 1200, 500, 700});
  };

  // Let run: each row once, in order, a run at a time; then the preview.
  AlMostrarModal([&](QDialog& d) {
    imprimir(d);
    Pulsar(d, 1);
  });
  buscar();
  EXPECT_EQ(anunciadas, 11005);
  EXPECT_LE(mayorTramo, 4096);
  EXPECT_GT(mayorTramo, 0);
  // The pass over every row; the preview's first page reads the first run again.
  ASSERT_GE(dados.size(), folios.size());
  EXPECT_EQ(dados.mid(0, folios.size()), folios);
  EXPECT_TRUE(vista);
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();

  // Past two seconds, cancelled at the box's first step: no preview, no box, the rows left unread.
  vista = false;
  auto ahora = std::make_shared<QDateTime>(kAhoraDePrueba);
  FijarReloj([ahora] {
    *ahora = ahora->addSecs(3);
    return *ahora;
  });
  dialogos->CancelarProgresoEn(1);
  const size_t antes = dialogos->Progresos().size();
  AlMostrarModal([&](QDialog& d) {
    imprimir(d);
    Pulsar(d, 1);
  });
  buscar();
  FijarReloj([] { return kAhoraDePrueba; });
  ASSERT_EQ(dialogos->Progresos().size(), antes + 1);
  EXPECT_TRUE(dialogos->Progresos().back().cancelado);
  EXPECT_FALSE(vista);
  EXPECT_LE(dados.size(), 4096);
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();
  EstablecerImpresionDeListado({});
}

// A listing longer than one run of the export's reader, read down by the grid and exported: every
// row once, in order, none skipped or repeated where one page or run ends and the next begins.
TEST_F(PantallasDeReportesTest, LaExportacionLargaLlevaCadaFilaUnaVezYEnOrden) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 37400)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion)
SELECT i, 1, '2027-02-01 ' || printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), 'FACTURA', 'B', i, 10000,
  0, 10000, 1600, 11600, CASE WHEN i % 7 = 0 THEN 'CANCELADO' ELSE 'ACTIVO' END, 'MN', 10000 FROM n;
)"));
  frmRptResumenDeVentas w;
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2027, 2, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2027, 2, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 36400);
  QStringList esperados;
  for (int i = 1001; i <= 37400; ++i) esperados << QStringLiteral("FACTURA B%1").arg(i, 8, 10, QChar(u'0'));
  // The grid read down page after page, then the export.
  EXPECT_EQ(Columna(*g, 3), esperados);
  const QString xlsx = Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("largo"));
  QStringList folios;
  for (const QString& linea : LeerHoja(xlsx).split(u'\n', Qt::SkipEmptyParts))
    if (linea.contains(QStringLiteral("\tFACTURA B"))) folios << linea.section(u'\t', 1, 1);
  EXPECT_EQ(folios, esperados);
}

TEST_F(PantallasDeReportesTest, LaHojaLlevaFechasEImportesComoNumerosYLosTotalesDeLaPantalla) {
  frmRptResumenDeVentas w;
  Control<QComboBox>(w, QStringLiteral("cmbComprobantes"))->setCurrentText(QStringLiteral("FACTURA"));
  Control<QComboBox>(w, QStringLiteral("cmbStatus"))->setCurrentText(QStringLiteral("ACTIVO"));
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2026, 12, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  // Sales 3 (a dollar invoice at 17.50: 1,160.00 and 160.00 become 20,300.00 and 2,800.00) and 5
  // (pesos, no rate stored: 232.00 and 32.00).
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,262.00"));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtIva"))->text(), QStringLiteral("$312.00"));

  const QString xlsx = Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("tipos"));
  const QList<QList<CeldaXlsx>> celdas = LeerCeldas(xlsx);
  ASSERT_EQ(celdas.size(), 3 + 1 + 2 + 2);
  // Sale 5: the date and time as a date serial (days from 30/12/1899: 46366 and 23.5 hours).
  const QList<CeldaXlsx>& venta = celdas[5];
  ASSERT_GE(venta.size(), 9);
  EXPECT_EQ(venta[0].tipo, QStringLiteral("n"));
  EXPECT_NEAR(venta[0].valor.toDouble(), 46366 + 23.5 / 24, 1e-6);
  EXPECT_EQ(venta[0].formato, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
  EXPECT_EQ(venta[1].tipo, QStringLiteral("inlineStr"));
  EXPECT_EQ(venta[1].valor, QStringLiteral("FACTURA A00000004"));
  // Amounts: numbers in the grid's currency format, two decimals, negatives in brackets.
  for (auto [columna, valor] : {std::pair{2, 200.0}, {3, 0.0}, {5, 32.0}, {6, 232.0}}) {
    EXPECT_EQ(venta[columna].tipo, QStringLiteral("n")) << columna;
    EXPECT_DOUBLE_EQ(venta[columna].valor.toDouble(), valor) << columna;
    EXPECT_EQ(venta[columna].formato, QStringLiteral("\"$\"#,##0.00;(\"$\"#,##0.00)")) << columna;
  }
  EXPECT_EQ(venta[7].tipo, QStringLiteral("inlineStr"));
  // Sale 3's exchange rate is an amount too.
  EXPECT_DOUBLE_EQ(celdas[4][9].valor.toDouble(), 17.5);
  // The totals the screen shows close the sheet, as numbers.
  EXPECT_EQ(celdas[6][0].valor, QStringLiteral("IVA (en M.N.)"));
  EXPECT_EQ(celdas[6][1].tipo, QStringLiteral("n"));
  EXPECT_DOUBLE_EQ(celdas[6][1].valor.toDouble(), 312.0);
  EXPECT_EQ(celdas[7][0].valor, QStringLiteral("Total (En M.N.)"));
  EXPECT_DOUBLE_EQ(celdas[7][1].valor.toDouble(), 2262.0);
  // And the PDF.
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("tipos")));
  EXPECT_TRUE(texto.contains(QStringLiteral("IVA (en M.N.) $312.00"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("Total (En M.N.) $2,262.00"))) << texto.toStdString();
}

TEST_F(PantallasDeReportesTest, ImprimirRecargaLaGrillaYAbreLaVistaPrevia) {
  frmRptResumenDeVentas w;
  Control<QComboBox>(w, QStringLiteral("cmbStatus"))->setCurrentText(QStringLiteral("CANCELADO"));
  // An export without reloading writes the rows still shown; printing reloads them first.
  const QString xlsx = Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("antes"));
  EXPECT_EQ(LeerHoja(xlsx).count(u'\n'), 4 + 5 + 2);
  Control<QPushButton>(w, QStringLiteral("cmdImprimir"))->click();
  EXPECT_EQ(Columna(*Control<Grilla>(w, QStringLiteral("vsGrilla")), 1), QStringList({"4"}));
  Reportes::VistaDeReporte* vista = w.UltimaVistaPrevia();
  ASSERT_NE(vista, nullptr);
  EXPECT_TRUE(vista->isVisible());
  vista->close();
}

TEST_F(PantallasDeReportesTest, LaVistaPreviaDeMuchasPaginasMuestraSusFilasYLasImprimeTodas) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  Status, Moneda, Cotizacion)
SELECT i, 1, '2027-02-01 ' || printf('%02d:%02d:%02d', (i / 3600) % 24, (i / 60) % 60, i % 60), 'FACTURA', 'B', i, 10000,
  0, 10000, 1600, 11600, 'ACTIVO', 'MN', 10000 FROM n;
)"));
  frmRptResumenDeVentas w;
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2027, 2, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2027, 2, 1));
  Control<QPushButton>(w, QStringLiteral("cmdImprimir"))->click();
  Reportes::VistaDeReporte* vista = w.UltimaVistaPrevia();
  ASSERT_NE(vista, nullptr);
  // The 2,000 sales of the day, in the grid's order (by date, then folio), each once.
  QStringList esperados;
  for (int i = 1001; i <= 3000; ++i) esperados << QStringLiteral("FACTURA B%1").arg(i, 8, 10, QChar(u'0'));
  auto folios = [](const QStringList& textos) { return textos.filter(QStringLiteral("FACTURA B")); };
  const int paginas = vista->Paginas();
  ASSERT_GT(paginas, 20);
  EXPECT_EQ(vista->findChild<QLabel*>(QStringLiteral("lblPaginas"))->text(), QStringLiteral("/ %1").arg(paginas));

  // Page by page from the first: each page goes on from the row after the last of the page before,
  // and only the last few pages stay laid out.
  QStringList vistos;
  auto* siguiente = vista->findChild<QAction*>(QStringLiteral("accPaginaSiguiente"));
  ASSERT_NE(siguiente, nullptr);
  for (int n = 0; n < paginas; ++n) {
    if (n > 0) siguiente->trigger();
    (void)vista->grab();
    ASSERT_EQ(vista->PaginaActual(), n);
    ASSERT_LE(vista->PaginasGuardadas().size(), Reportes::VistaDeReporte::kPaginasGuardadas);
    const QStringList estos = folios(vista->TextosDeLaPagina(n));
    ASSERT_FALSE(estos.isEmpty()) << "página " << n + 1;
    vistos << estos;
  }
  EXPECT_EQ(vistos, esperados);

  // A page reached by its number alone.
  auto* numero = vista->findChild<QLineEdit*>(QStringLiteral("txtPagina"));
  numero->setText(QString::number(paginas / 2));
  QTest::keyClick(numero, Qt::Key_Return);
  (void)vista->grab();
  EXPECT_EQ(vista->PaginaActual(), paginas / 2 - 1);
  EXPECT_FALSE(folios(vista->TextosDeLaPagina(paginas / 2 - 1)).isEmpty());

  // Printed from the preview into a PDF: every page, every sale once and in order.
  const QString impreso = salida.filePath(QStringLiteral("impreso.pdf"));
  vista->Impresora()->setOutputFormat(QPrinter::PdfFormat);
  vista->Impresora()->setOutputFileName(impreso);
  vista->findChild<QAction*>(QStringLiteral("accImprimir"))->trigger();
  const QString texto = TextoDelPdf(impreso);
  EXPECT_EQ(texto.split(u'\f', Qt::SkipEmptyParts).size(), paginas);
  QStringList impresos;
  const QRegularExpression folio(QStringLiteral("FACTURA B\\d{8}"));
  for (auto m = folio.globalMatch(texto); m.hasNext();) impresos << m.next().captured();
  EXPECT_EQ(impresos, esperados);
  vista->close();
}

TEST_F(PantallasDeReportesTest, LaExportacionQueFallaLoDiceYNoSeDaPorTerminada) {
  frmRptArticulosVendidos w;
  // A file where the folder should be: nothing can be written below it, whoever runs the test.
  const QString archivo = salida.filePath(QStringLiteral("no-es-carpeta"));
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  for (const char* boton : {"cmdExportarPdf", "cmdExportarXls"}) {
    for (const QString& carpeta : {archivo, salida.filePath(QStringLiteral("no/existe"))}) {
      dialogos->ResponderTexto(carpeta);
      Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
      Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("articulos"));
      dialogos->Limpiar();
      Control<QPushButton>(w, QString::fromLatin1(boton))->click();
      ASSERT_EQ(dialogos->Mostrados().size(), 1u) << boton;
      EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico) << boton;
      EXPECT_NE(dialogos->Mostrados()[0].titulo, QStringLiteral("Exportación finalizada"));
      EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("No se pudo exportar el reporte.")));
    }
  }
}

// The folder dialog starts where this user chose last, on any report screen; a cancelled choice
// forgets nothing.
TEST_F(PantallasDeReportesTest, LaCarpetaDeExportacionEmpiezaEnLaUltimaElegida) {
  auto inicial = [&](QWidget& w) {
    dialogos->Limpiar();
    Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
    return dialogos->Mostrados().empty() ? QStringLiteral("<nada>") : dialogos->Mostrados().back().texto;
  };
  const QString elegida = salida.filePath(QStringLiteral("exportados"));
  {
    frmRptVentasMensuales w;
    EXPECT_EQ(inicial(w), QString()) << "nothing chosen yet";
    dialogos->ResponderTexto(elegida);
    inicial(w);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCarpeta"))->text(), elegida);
  }
  frmRptArticulosVendidos otra;
  EXPECT_EQ(inicial(otra), elegida);
  EXPECT_EQ(inicial(otra), elegida) << "the cancelled dialog above changed nothing";
}

TEST_F(PantallasDeReportesTest, ElCaminoDeExportacionPideCarpetaYNombre) {
  frmRptVentasMensuales w;
  // Cancelling the folder dialog empties the folder box.
  Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("x"));
  Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
  Control<QPushButton>(w, QStringLiteral("cmdExportarPdf"))->click();
  dialogos->ResponderTexto(salida.path());
  Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
  Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("   "));
  Control<QPushButton>(w, QStringLiteral("cmdExportarXls"))->click();
  QStringList vistos;
  for (const auto& d : dialogos->Mostrados()) vistos << (d.tipo == MensajesGuion::Tipo::Carpeta ? d.titulo : d.texto);
  EXPECT_EQ(vistos, QStringList({QStringLiteral("Selecciona la carpeta para grabar archivo de exportación"),
                                 QStringLiteral("Debe seleccionar una carpeta para la exportación"),
                                 QStringLiteral("Selecciona la carpeta para grabar archivo de exportación"),
                                 QStringLiteral("Debe ingresar un nombre de archivo")}));
  EXPECT_TRUE(QDir(salida.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(NombresDeExportacion, SeLimpianComoLosEscribeLaPantalla) {
  const std::pair<const char*, const char*> casos[] = {
      {" Ventas Enero.PDF ", "VentasEneroPDF"}, {"resumen.xls", "resumen"}, {"resumen.pdf", "resumen"},
      {"resumen.xlsx", "resumen"}, {"a.b c", "abc"}, {".pdf", ""}, {" . . ", ""}};
  for (const auto& [entrada, salida] : casos)
    EXPECT_EQ(Reportes::LimpiarNombreDeArchivo(QString::fromUtf8(entrada)), QString::fromUtf8(salida)) << entrada;
}

TEST_F(PantallasDeReportesTest, ArticulosVendidosPorCodigoConPuntoYComaEnLaDescripcion) {
  frmRptArticulosVendidos w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  auto* cmb = Control<QComboBox>(w, QStringLiteral("cmbArticulos"));
  EXPECT_EQ(cmb->count(), 3);
  EXPECT_EQ(cmb->itemText(1), QStringLiteral("R-2"));
  EXPECT_EQ(g->Filas() - 1, 5);
  EXPECT_EQ(SumaDeColumna(*g, 11), SumaSql(QStringLiteral("SELECT sum(Total) FROM Ventas_Detalles")));
  cmb->setCurrentText(QStringLiteral("T-1"));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_EQ(Columna(*g, 2), QStringList({"T-1", "T-1", "T-1"}));
  EXPECT_EQ(SumaDeColumna(*g, 11), SumaSql(QStringLiteral("SELECT sum(Total) FROM Ventas_Detalles WHERE Codigo = 'T-1'")));
  EXPECT_EQ(g->Texto(1, 6), QStringLiteral("10"));

  // The ";" of a description stays inside its own column.
  const QStringList hoja = LeerHoja(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("articulos"))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(hoja.size(), 4 + 3);
  EXPECT_EQ(hoja[2], QStringLiteral("Resúmen de artículos vendidos del 05/11/2026 Al 10/12/2026 - T-1"));
  EXPECT_EQ(hoja[4], QStringLiteral("05/11/2026 10:00:00\tT-1\t31161500\tTornillo; 3/4 pulgada\t$10.00\t10\t$100.00\t$0.00\t$100.00\t$16.00\t$116.00"));
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("articulos")));
  EXPECT_TRUE(texto.contains(QStringLiteral("Tornillo; 3/4"))) << texto.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("31161500\\s*Tornillo; 3/4 pulgada\\s+\\$10.00\\s+10\\s+\\$100.00")).match(texto).hasMatch()) << texto.toStdString();
}

// Lines of sales made at one same moment, more than a page and a run of the export: by date, then
// sale by sale, each sale's lines in their order, every line once, on the grid and in the
// spreadsheet. The lines were entered last sale first, so their own numbers run the other way.
TEST_F(PantallasDeReportesTest, LasLineasDeUnMismoMomentoVanVentaPorVentaEnCadaPagina) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 7000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Status, Moneda, Cotizacion)
SELECT i, 1, '2027-03-01 ' || printf('%02d:%02d:00', ((i - 1001) / 10) / 60, ((i - 1001) / 10) % 60), 'FACTURA', 'C', i,
  'ACTIVO', 'MN', 10000 FROM n;
WITH RECURSIVE n(i) AS (SELECT 7000 UNION ALL SELECT i - 1 FROM n WHERE i > 1001), l(k) AS (VALUES (1), (2), (3))
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento,
  SubTotalFinal, IVA, Total)
SELECT i, 'L-' || k, '01010101', 'V' || i || ' L' || k, 10000, 1, 10000, 0, 10000, 1600, 11600 FROM n, l ORDER BY i DESC, k;
)"));
  frmRptArticulosVendidos w;
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2027, 3, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2027, 3, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 18000);
  QStringList esperados;
  for (int i = 1001; i <= 7000; ++i)
    for (int k = 1; k <= 3; ++k) esperados << QStringLiteral("V%1 L%2").arg(i).arg(k);
  EXPECT_EQ(Columna(*g, 4), esperados);
  QStringList hoja;
  for (const QString& linea : LeerHoja(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("momento"))).split(u'\n', Qt::SkipEmptyParts))
    if (linea.section(u'\t', 1, 1).startsWith(QStringLiteral("L-"))) hoja << linea.section(u'\t', 3, 3);
  EXPECT_EQ(hoja, esperados);
}

// The codes sold as a code list holds them: in order whatever their case, those equal but for their
// case once (as first entered), and one empty entry for lines without a code.
// The lines listed are those of the dated sales in the range: counted the same whether the range
// holds every dated sale (all lines less those of sales without a date) or leaves some out (the
// join), and the grid shows exactly that many rows.
TEST_F(PantallasDeReportesTest, ArticulosVendidosCuentaLasLineasQueLista) {
  SqlDirecto(ruta, QStringLiteral(
      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) VALUES "
      "(40, 1, NULL, 'FACTURA', 'A', 40, 10000, 'ACTIVO'), (41, 2, '2025-06-01 10:00:00', 'FACTURA', 'A', 41, 10000, 'ACTIVO'), "
      "(42, 2, '2025-07-01 10:00:00', 'NOTA DE VENTA', '', 42, 0, 'ACTIVO');"
      "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) VALUES (40, 'N-1', 'Sin fecha', 1), "
      "(40, 'N-2', 'Sin fecha', 1), (41, 'V-1', 'Del 2025', 1);"));
  // Five lines of November and December 2026 (one a sale), one of June 2025, two of a sale without date.
  struct Caso {
    QDate desde, hasta;
    int lineas;
  };
  for (const Caso& c : {Caso{QDate(2025, 6, 1), QDate(2026, 12, 10), 6}, Caso{QDate(2020, 1, 1), QDate(2030, 12, 31), 6},
                        Caso{QDate(2026, 11, 5), QDate(2026, 12, 10), 5}, Caso{QDate(2025, 6, 2), QDate(2026, 12, 10), 5},
                        Caso{QDate(2025, 6, 1), QDate(2026, 12, 9), 5}, Caso{QDate(2025, 6, 1), QDate(2025, 6, 1), 1}}) {
    const auto consulta = DatosDeReportes::ConsultaArticulosVendidos(c.desde, c.hasta, QStringLiteral("TODOS"));
    EXPECT_EQ(consulta.Filas(), c.lineas) << c.desde.toString(Qt::ISODate).toStdString() << " "
                                          << c.hasta.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(consulta.Todo().Filas(), c.lineas);
  }
  // The screen opens on the first and last sale: every dated line, the last row a real one.
  frmRptArticulosVendidos w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 6);
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("V-1"));
  EXPECT_EQ(g->Texto(6, 2), QStringLiteral("R-2"));
}

TEST_F(PantallasDeReportesTest, LosCodigosVendidosUnaVezCadaUnoYEnOrden) {
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo) VALUES (1, NULL, 'Sin codigo'), (1, 'a-9', 'Nuevo'),
  (2, 'A-9', 'Nuevo'), (2, 't-1', 'Tornillo'), (3, 'Z', 'Zeta'), (3, NULL, 'Otro');
)"));
  EXPECT_EQ(DatosDeReportes::CodigosVendidos(), QStringList({"", "a-9", "R-2", "T-1", "Z"}));
  frmRptArticulosVendidos w;
  auto* cmb = Control<QComboBox>(w, QStringLiteral("cmbArticulos"));
  ASSERT_EQ(cmb->count(), 6);
  EXPECT_EQ(cmb->itemText(0), QStringLiteral("TODOS"));
  EXPECT_EQ(cmb->itemText(2), QStringLiteral("a-9"));
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles"));
  EXPECT_EQ(DatosDeReportes::CodigosVendidos(), QStringList());
}

// A unit price and an exchange rate stored with four places show all four, on the screen, in the
// PDF and in the spreadsheet: 2.345 × 987.6543 = 2316.0493335, the stored amount 2316.05.
TEST_F(PantallasDeReportesTest, PreciosYCotizacionesDeCuatroDecimalesSeMuestranEnteros) {
  SqlDirecto(ruta, QStringLiteral(
      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, "
      "Total, IVA_Retenido, Status, Moneda, Cotizacion) VALUES (6, 1, '2026-12-05 12:00:00', 'FACTURA', 'A', 5, 23160500, "
      "0, 23160500, 3705700, 26866200, 0, 'ACTIVO', 'USD', 172345);"
      "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, "
      "Descuento, SubTotalFinal, IVA, Total) VALUES (6, 'P-4', '40141600', 'Valvula', 9876543, 2.345, 23160500, 0, "
      "23160500, 3705700, 26866200);"));
  const QString cuatro = QStringLiteral("\"$\"#,##0.0000;(\"$\"#,##0.0000)");
  {
    frmRptArticulosVendidos w;
    auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
    Control<QComboBox>(w, QStringLiteral("cmbArticulos"))->setCurrentText(QStringLiteral("P-4"));
    Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
    ASSERT_EQ(g->Filas(), 2);
    EXPECT_EQ(QStringList({g->Texto(1, 5), g->Texto(1, 6), g->Texto(1, 7)}), QStringList({"$987.6543", "2.345", "$2,316.05"}));
    const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("cuatro")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Valvula\\s+\\$987\\.6543\\s+2\\.345\\s+\\$2,316\\.05")).match(texto).hasMatch())
        << texto.toStdString();
    const QList<QList<CeldaXlsx>> celdas = LeerCeldas(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("cuatro")));
    ASSERT_EQ(celdas.size(), 5);
    ASSERT_GE(celdas[4].size(), 7);
    EXPECT_DOUBLE_EQ(celdas[4][4].valor.toDouble(), 987.6543);
    EXPECT_EQ(celdas[4][4].formato, cuatro);
    EXPECT_DOUBLE_EQ(celdas[4][6].valor.toDouble(), 2316.05);
  }
  frmRptResumenDeVentas w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  int fila = 0;
  for (int f = 1; f < g->Filas(); ++f)
    if (g->Texto(f, 1) == QStringLiteral("6")) fila = f;
  ASSERT_GT(fila, 0);
  EXPECT_EQ(g->Texto(fila, 11), QStringLiteral("$17.2345"));
  EXPECT_EQ(g->Texto(3, 11), QStringLiteral("$17.50")) << "a rate of two places keeps the configured two";
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("cotizacion")));
  EXPECT_TRUE(texto.contains(QStringLiteral("$17.2345"))) << texto.toStdString();
  const QList<QList<CeldaXlsx>> celdas = LeerCeldas(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("cotizacion")));
  bool vista = false;
  for (const QList<CeldaXlsx>& r : celdas) {
    if (r.size() < 10 || r[1].valor != QStringLiteral("FACTURA A00000005")) continue;
    vista = true;
    EXPECT_DOUBLE_EQ(r[9].valor.toDouble(), 17.2345);
    EXPECT_EQ(r[9].formato, cuatro);
  }
  EXPECT_TRUE(vista);
}

TEST_F(PantallasDeReportesTest, VentasMensualesSumaPorMesTipoYEstadoYDiceLaMoneda) {
  frmRptVentasMensuales w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  EXPECT_EQ(Columna(*g, 1), QStringList({"noviembre 2026", "noviembre 2026", "diciembre 2026", "diciembre 2026"}));
  EXPECT_EQ(Columna(*g, 2), QStringList({"FACTURA", "NOTA DE VENTA", "FACTURA", "FACTURA"}));
  EXPECT_EQ(Columna(*g, 3), QStringList({"ACTIVO", "ACTIVO", "ACTIVO", "CANCELADO"}));
  EXPECT_EQ(Columna(*g, 10), QStringList({"1", "1", "2", "1"}));
  EXPECT_EQ(Columna(*g, 11), QStringList({"MN", "MN", "MN+USD", "USD"}));
  // The figure adds the dollar and the peso invoice as stored, as the currency column says.
  EXPECT_EQ(g->Texto(3, 8), SumaSql(QStringLiteral("SELECT sum(Total) FROM Ventas WHERE Fecha >= '2026-12-01' AND Status = 'ACTIVO'")));
  EXPECT_EQ(g->Texto(3, 9), SumaSql(QStringLiteral("SELECT sum(IVA_Retenido) FROM Ventas WHERE Fecha >= '2026-12-01' AND Status = 'ACTIVO'")));
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("mensual")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("diciembre 2026\\s+FACTURA\\s+ACTIVO.*\\$348.00\\s+\\$4.00\\s+2\\s+MN\\+USD")).match(texto).hasMatch())
      << texto.toStdString();
}

// The month's currencies as stored in any form, each once: none, blank or padded is "MN". The sums
// add every sale of the month, kind and state whatever its currency (worked by hand).
TEST_F(PantallasDeReportesTest, VentasMensualesJuntaLasMonedasDeCadaMes) {
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion) VALUES
  (20, 1, '2027-01-03 10:00:00', 'FACTURA', 'A', 20, 10000, 0, 10000, 1600, 11600, 0, 'ACTIVO', NULL, NULL),
  (21, 1, '2027-01-04 10:00:00', 'FACTURA', 'A', 21, 20000, 0, 20000, 3200, 23200, 100, 'ACTIVO', '', NULL),
  (22, 2, '2027-01-05 10:00:00', 'FACTURA', 'A', 22, 30000, 1000, 29000, 4640, 33640, 0, 'ACTIVO', 'USD ', 175000),
  (23, 2, '2027-01-06 10:00:00', 'FACTURA', 'A', 23, 40000, 0, 40000, 6400, 46400, 200, 'ACTIVO', '  MN', 10000),
  (24, 2, '2027-01-07 10:00:00', 'FACTURA', 'A', 24, 50000, 0, 50000, 8000, 58000, 0, 'ACTIVO', 'USD', 175000),
  (25, 1, '2027-02-01 10:00:00', 'NOTA DE VENTA', '', 25, 60000, 0, 60000, 9600, 69600, 0, 'ACTIVO', NULL, NULL);
)"));
  frmRptVentasMensuales w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 6);
  EXPECT_EQ(g->Texto(5, 1), QStringLiteral("enero 2027"));
  // 1 + 2 + 3 + 4 + 5 pesos; discount 0.10; VAT 0.16 + 0.32 + 0.464 + 0.64 + 0.80 = 2.384; retained 0.03.
  EXPECT_EQ(g->Texto(5, 4), QStringLiteral("$15.00"));
  EXPECT_EQ(g->Texto(5, 5), QStringLiteral("$0.10"));
  EXPECT_EQ(g->Texto(5, 7), QStringLiteral("$2.38"));
  EXPECT_EQ(g->Texto(5, 8), QStringLiteral("$17.28"));
  EXPECT_EQ(g->Texto(5, 9), QStringLiteral("$0.03"));
  EXPECT_EQ(g->Texto(5, 10), QStringLiteral("5"));
  EXPECT_EQ(g->Texto(5, 11), QStringLiteral("MN+USD"));
  EXPECT_EQ(g->Texto(6, 1), QStringLiteral("febrero 2027"));
  EXPECT_EQ(g->Texto(6, 10), QStringLiteral("1"));
  EXPECT_EQ(g->Texto(6, 11), QStringLiteral("MN"));
}

// The monthly sums the database keeps follow every sale entered, edited and deleted: each step's
// table worked by hand from the fixture's sales (amounts in ten-thousandths; the last field counts
// the sales that have each of the six amounts).
TEST_F(PantallasDeReportesTest, VentasPorMesSigueCadaVentaEntradaCambiadaYBorrada) {
  auto tabla = [] {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(QStringLiteral(
        "SELECT Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, "
        "Total, IVA_Retenido, ConSubTotal1 || ',' || ConDescuento || ',' || ConSubTotalFinal || ',' || ConIva || ',' || "
        "ConTotal || ',' || ConIVA_Retenido FROM VentasPorMes ORDER BY Anio, NumMes, Comprobante, Status, Moneda"));
    QStringList filas;
    for (int f = 0; f < r.Filas(); ++f) {
      QStringList campos;
      for (int c = 0; c < r.Columnas(); ++c) campos << (r.Campo(f, c).EsNulo() ? QStringLiteral("-") : r.Campo(f, c).Texto());
      filas << campos.join(u'|');
    }
    return filas;
  };
  const QString noviembreFactura = QStringLiteral("2026|11|FACTURA|ACTIVO|MN|1|1000000|0|1000000|160000|1160000|0|1,1,1,1,1,1");
  const QString noviembreNota = QStringLiteral("2026|11|NOTA DE VENTA|ACTIVO|MN|1|500000|50000|450000|72000|522000|0|1,1,1,1,1,1");
  const QString diciembreCancelada = QStringLiteral("2026|12|FACTURA|CANCELADO|USD|1|1000000|0|1000000|160000|1160000|0|1,1,1,1,1,1");
  struct Paso {
    const char* que;
    QString sql;
    QStringList tabla;
  };
  const Paso pasos[] = {
      {"as entered", {},
       {noviembreFactura, noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|USD|1|1000000|0|1000000|160000|1160000|40000|1,1,1,1,1,1"), diciembreCancelada}},
      {"amounts of sale 3 edited, its VAT gone",
       QStringLiteral("UPDATE Ventas SET Total = 1160055, Iva = NULL WHERE Id = 3"),
       {noviembreFactura, noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|USD|1|1000000|0|1000000|0|1160055|40000|1,1,1,0,1,1"), diciembreCancelada}},
      {"sale 1 moved to December: November's group goes",
       QStringLiteral("UPDATE Ventas SET Fecha = '2026-12-15 08:00:00' WHERE Id = 1"),
       {noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|2|3000000|0|3000000|480000|3480000|0|2,2,2,2,2,2"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|USD|1|1000000|0|1000000|0|1160055|40000|1,1,1,0,1,1"), diciembreCancelada}},
      {"sale 5 cancelled",
       QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 5"),
       {noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|1|1000000|0|1000000|160000|1160000|0|1,1,1,1,1,1"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|USD|1|1000000|0|1000000|0|1160055|40000|1,1,1,0,1,1"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"sale 3's currency left blank: it joins the pesos",
       QStringLiteral("UPDATE Ventas SET Moneda = ' ' WHERE Id = 3"),
       {noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|2|2000000|0|2000000|160000|2320055|40000|2,2,2,1,2,2"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"payment columns and unchanged amounts written: nothing moves",
       QStringLiteral("UPDATE Ventas SET Saldo = 5, Pagado = 7, Total = Total, Moneda = Moneda"),
       {noviembreNota, QStringLiteral("2026|12|FACTURA|ACTIVO|MN|2|2000000|0|2000000|160000|2320055|40000|2,2,2,1,2,2"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"sales note 2 turned into an invoice: its kind alone changes",
       QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA' WHERE Id = 2"),
       {QStringLiteral("2026|11|FACTURA|ACTIVO|MN|1|500000|50000|450000|72000|522000|0|1,1,1,1,1,1"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|MN|2|2000000|0|2000000|160000|2320055|40000|2,2,2,1,2,2"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"sale 2 deleted, a sale with an unreadable date and no kind entered",
       QStringLiteral("DELETE FROM Ventas WHERE Id = 2; INSERT INTO Ventas (Id, Fecha, Comprobante, Status, Moneda, Total) "
                      "VALUES (9, 'pendiente', NULL, 'ACTIVO', NULL, 100)"),
       {QStringLiteral("-|-|-|ACTIVO|MN|1|0|0|0|0|100|0|0,0,0,0,1,0"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|MN|2|2000000|0|2000000|160000|2320055|40000|2,2,2,1,2,2"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"sale 1 deleted out of December's group of two: sale 3 stays in it",
       QStringLiteral("DELETE FROM Ventas WHERE Id = 1"),
       {QStringLiteral("-|-|-|ACTIVO|MN|1|0|0|0|0|100|0|0,0,0,0,1,0"),
        QStringLiteral("2026|12|FACTURA|ACTIVO|MN|1|1000000|0|1000000|0|1160055|40000|1,1,1,0,1,1"),
        QStringLiteral("2026|12|FACTURA|CANCELADO|MN|1|2000000|0|2000000|320000|2320000|0|1,1,1,1,1,1"), diciembreCancelada}},
      {"every sale deleted", QStringLiteral("DELETE FROM Ventas"), {}},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    if (!p.sql.isEmpty()) SqlDirecto(ruta, p.sql);
    EXPECT_EQ(tabla(), p.tabla);
  }
}

// The screen reads the kept sums and shows what the full statement over every sale gives, row for
// row, on sales whose amounts round, whose currencies mix, with missing amounts, unreadable dates,
// cancelled sales and sales edited and deleted after they were entered.
TEST_F(PantallasDeReportesTest, VentasMensualesIgualQueSumarCadaVenta) {
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion) VALUES
  (30, 1, '2027-03-01 10:00:00', 'FACTURA', 'A', 30, 12346, 5, 12341, 1975, 14316, 300, 'ACTIVO', 'MN', 10000),
  (31, 1, '2027-03-02 10:00:00', 'FACTURA', 'A', 31, 10046, 0, 10046, 1607, 11653, 205, 'ACTIVO', 'USD', 175321),
  (32, 2, '2027-03-03 10:00:00', 'FACTURA', 'A', 32, 99996, 0, 99996, NULL, 99996, NULL, 'ACTIVO', 'usd', 175321),
  (33, 2, '2027-03-04 10:00:00', 'FACTURA', 'A', 33, 5, 5, 0, 0, 0, 0, 'CANCELADO', '', NULL),
  (34, 2, '2027-03-31 23:59:59', 'NOTA DE VENTA', '', 34, NULL, NULL, NULL, NULL, NULL, NULL, 'ACTIVO', NULL, NULL),
  (35, 1, 'sin fecha', 'FACTURA', 'A', 35, 50000, 0, 50000, 8000, 58000, 0, 'ACTIVO', 'MN', NULL),
  (36, 1, NULL, NULL, 'A', 36, 1, 0, 1, 0, 1, 0, NULL, 'EUR', NULL),
  (37, 1, '2027-04-01 00:00:00', 'FACTURA', 'A', 37, 70000, 0, 70000, 11200, 81200, 0, 'ACTIVO', 'MN', NULL),
  (38, 1, '2027-04-02 00:00:00', 'FACTURA', 'A', 38, 30000, 0, 30000, 4800, 34800, 0, 'ACTIVO', 'MN', NULL);
UPDATE Ventas SET Fecha = '2027-03-15 12:00:00', Moneda = 'USD ' WHERE Id = 37;
UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 1;
DELETE FROM Ventas WHERE Id IN (2, 38);
)"));
  // The sums as read from every sale before the database kept them.
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral(
      "SELECT CAST(strftime('%Y', Fecha) AS INTEGER) AS Anio, CAST(strftime('%m', Fecha) AS INTEGER) AS NumMes, "
      "Comprobante, Status, Sum(SubTotal1) AS SubTotal1, Sum(Descuento) AS Descuento, Sum(SubTotalFinal) AS SubTotalFinal, "
      "Sum(Iva) AS Iva, Sum(Total) AS Total, Sum(IVA_Retenido) AS IVA_Retenido, Count(*) AS Cantidad_Ventas, "
      "group_concat(DISTINCT ifnull(nullif(trim(Moneda), ''), 'MN')) AS Monedas FROM Ventas "
      "GROUP BY CAST(strftime('%Y', Fecha) AS INTEGER), CAST(strftime('%m', Fecha) AS INTEGER), Comprobante, Status "
      "ORDER BY 1, 2, 3, 4"));
  }
  QList<QStringList> esperadas;
  for (int f = 0; f < r.Filas(); ++f) {
    auto v = [&](const char* c) { return r.Campo(f, QString::fromLatin1(c)); };
    esperadas << QStringList{DatosDeReportes::MesYAnio(int(v("Anio").Entero()), int(v("NumMes").Entero())), v("Comprobante").Texto(),
                             v("Status").Texto(), DatosDeReportes::Importe(v("SubTotal1")), DatosDeReportes::Importe(v("Descuento")),
                             DatosDeReportes::Importe(v("SubTotalFinal")), DatosDeReportes::Importe(v("Iva")), DatosDeReportes::Importe(v("Total")),
                             DatosDeReportes::Importe(v("IVA_Retenido")), DatosDeReportes::Numero(v("Cantidad_Ventas")), DatosDeReportes::Monedas(v("Monedas"))};
  }
  frmRptVentasMensuales w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  QList<QStringList> filas;
  for (int f = 1; f < g->Filas(); ++f) {
    QStringList fila;
    for (int c = 1; c <= 11; ++c) fila << g->Texto(f, c);
    filas << fila;
  }
  ASSERT_EQ(r.Filas(), 8);
  EXPECT_EQ(filas, esperadas);
  // March 2027's active invoices, worked by hand: 1.2346 + 1.0046 + 9.9996 + 7.00 = 19.2388 pesos, $19.24
  // (each rounded alone they would add up to 19.23); discount 0.0005; after it 19.2383; VAT 0.1975 +
  // 0.1607 + 1.12 = 1.4782 (sale 32 has none); total 20.7165; retained 0.03 + 0.0205 = 0.0505; four
  // sales, in pesos and in dollars written three ways.
  int marzo = -1;
  for (int f = 0; f < filas.size(); ++f)
    if (filas[f].mid(0, 3) == QStringList({"marzo 2027", "FACTURA", "ACTIVO"})) marzo = f;
  ASSERT_GE(marzo, 0);
  EXPECT_EQ(filas[marzo].mid(3), QStringList({"$19.24", "$0.00", "$19.24", "$1.48", "$20.72", "$0.05", "4", "MN+USD+usd"}));
}

TEST_F(PantallasDeReportesTest, VentasPorClientesConYSinCliente) {
  frmRptVentasPorClientes w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  auto* caja = Control<QLineEdit>(w, QStringLiteral("txtId_Cliente"));
  EXPECT_EQ(g->Filas() - 1, 5);
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("C001 - CLIENTE UNO"));
  EXPECT_EQ(g->Texto(2, 3), QStringLiteral("NOTA DE VENTA 00000007"));

  // The search of customers: the second row is CLIENTE DOS.
  AlMostrarModal([](QDialog& d) {
    Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(2);
    Pulsar(d, 0);
  });
  Control<QPushButton>(w, QStringLiteral("cmdSelCliente"))->click();
  EXPECT_EQ(caja->text(), QStringLiteral("C002 - CLIENTE DOS"));
  EXPECT_EQ(caja->property("Tag").toString(), QStringLiteral("2"));
  EXPECT_EQ(g->Filas() - 1, 3);
  EXPECT_EQ(SumaDeColumna(*g, 9), SumaSql(QStringLiteral("SELECT sum(Total) FROM Ventas WHERE Id_Cliente = 2")));
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("clientes")));
  for (const char* e : {"Ventas por clientes", "Ventas realizadas al cliente C002 - CLIENTE DOS, del 05/11/2026 Al 10/12/2026",
                        "Fact. A00000003", "Fact. A00000004"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  const QStringList hoja = LeerHoja(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("clientes"))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(hoja.size(), 3 + 3);
  EXPECT_TRUE(hoja[4].startsWith(QStringLiteral("09/12/2026 12:00:00\tC002 - CLIENTE DOS\tFact. A00000003\tCANCELADO\t")));

  // Cancelling the search empties the box: every customer again.
  AlMostrarModal([](QDialog& d) { Pulsar(d, 1); });
  Control<QPushButton>(w, QStringLiteral("cmdSelCliente"))->click();
  EXPECT_TRUE(caja->text().isEmpty());
  EXPECT_EQ(g->Filas() - 1, 5);
  const QString todos = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("clientes")));
  EXPECT_TRUE(todos.contains(QStringLiteral("Todos los clientes, del 05/11/2026 Al 10/12/2026"))) << todos.toStdString();

  // A sale whose customer is gone, or that has none, is not listed, nor counted.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) VALUES "
                                  "(30, 99, '2026-11-06 10:00:00', 'FACTURA', 'A', 30, 10000, 'ACTIVO'), "
                                  "(31, NULL, '2026-11-07 10:00:00', 'FACTURA', 'A', 31, 10000, 'ACTIVO')"));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_EQ(g->Filas() - 1, 5);
  EXPECT_EQ(Columna(*g, 3), QStringList({"FACTURA A00000001", "NOTA DE VENTA 00000007", "FACTURA A00000002",
                                         "FACTURA A00000003", "FACTURA A00000004"}));
  const auto uno = DatosDeReportes::ConsultaVentasPorClientes(QDate(2026, 11, 1), QDate(2026, 12, 31), 1);
  EXPECT_EQ(uno.Filas(), 2);
  EXPECT_EQ(uno.Todo().Filas(), 2);
}

// Sales by customer over more than one run of the export, ten sales in each second and their
// numbers running against the dates (the later the sale's number, the earlier its moment): by date,
// sales of one moment by number, every sale once, though a run ends in the middle of a moment; and
// one customer's read in runs that split its moments.
TEST_F(PantallasDeReportesTest, LasVentasDeUnMismoSegundoVanUnaVezYEnOrdenPorClientes) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 21000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion)
SELECT i, 1 + i % 2, '2027-03-01 ' || printf('%02d:%02d:%02d', ((21000 - i) / 10) / 3600, (((21000 - i) / 10) / 60) % 60,
  ((21000 - i) / 10) % 60), 'FACTURA', 'C', i, 10000, 0, 10000, 1600, 11600, 0, 'ACTIVO', 'MN', 10000 FROM n;
)"));
  // Moment m (seconds after midnight, 0..1999) holds sales 21000 − 10m − 9 .. 21000 − 10m.
  QStringList esperados, delDos;
  for (int m = 0; m < 2000; ++m)
    for (int i = 21000 - 10 * m - 9; i <= 21000 - 10 * m; ++i) {
      esperados << QStringLiteral("FACTURA C%1").arg(i, 8, 10, QChar(u'0'));
      if (i % 2 == 1) delDos << QString::number(i);
    }
  frmRptVentasPorClientes w;
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2027, 3, 1));
  Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2027, 3, 1));
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 20000);
  EXPECT_EQ(g->Texto(11, 1), QStringLiteral("01/03/2027 00:00:01"));
  EXPECT_EQ(g->Texto(20000, 1), QStringLiteral("01/03/2027 00:33:19"));
  EXPECT_EQ(Columna(*g, 3), esperados);
  QStringList hoja;
  for (const QString& linea : LeerHoja(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("segundo"))).split(u'\n', Qt::SkipEmptyParts))
    if (linea.section(u'\t', 2, 2).startsWith(QStringLiteral("Fact. C"))) hoja << linea.section(u'\t', 2, 2);
  QStringList esperadosEnHoja = esperados;
  esperadosEnHoja.replaceInStrings(QStringLiteral("FACTURA "), QStringLiteral("Fact. "));
  EXPECT_EQ(hoja, esperadosEnHoja);

  // Customer 2 (the odd sales): five a moment, runs of 997 read one after another's last key.
  const auto dos = DatosDeReportes::ConsultaVentasPorClientes(QDate(2027, 3, 1), QDate(2027, 3, 1), 2);
  ASSERT_EQ(dos.Filas(), 10000);
  QStringList leidas;
  Parametros ultima;
  for (int corridas = 0; leidas.size() < 10000 && corridas < 20; ++corridas) {
    const Recordset r = dos.TramoSiguiente(ultima, static_cast<int>(leidas.size()), 997);
    if (r.Filas() == 0) break;
    for (int f = 0; f < r.Filas(); ++f) leidas << QString::number(r.Campo(f, QStringLiteral("Folio")).Entero());
    ultima = dos.ClaveDe(r, r.Filas() - 1);
  }
  EXPECT_EQ(leidas, delDos);
}

// Every report screen, a child of the main window, shrinks to fit a 1024x768 screen.
TEST_F(PantallasDeReportesTest, CadaPantallaCabeEnUnaPantallaDe1024x768) {
  const std::vector<std::function<QWidget*()>> pantallas = {
      [] { return new frmRptResumenDeVentas; }, [] { return new frmRptArticulosVendidos; },
      [] { return new frmRptListasDePrecios; }, [] { return new frmRptVentasMensuales; },
      [] { return new frmRptVentasPorClientes; }};
  for (const auto& crear : pantallas) {
    std::unique_ptr<QWidget> w(crear());
    w->show();
    QApplication::processEvents();
    ComprobarQueCabe(*w, true);
    CapturarVentana(*w, w->objectName());
  }
}

// Opened from the menu of a main window on a 1024x768 screen, the report, receivables, receipt
// and credit-note windows open at the size they are made with, as far as the main window's area
// allows, and lie inside that area: never at their layout's narrower preferred size, with the
// grid behind a scroll bar and the long boxes cut.
TEST_F(PantallasDeReportesTest, DesdeElMenuCadaVentanaAbreConSuTamanoEn1024x768) {
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.resize(1024, 768);
  m.show();
  QApplication::processEvents();
  using E = frmMain::Menu;
  const std::vector<std::pair<E, QWidget* (*)()>> ventanas = {
      {E::ResumenDeVentas, &Fabricas::frmRptResumenDeVentas},
      {E::ArticulosVendidos, &Fabricas::frmRptArticulosVendidos},
      {E::VentasMensuales, &Fabricas::frmRptVentasMensuales},
      {E::VentasPorClientes, &Fabricas::frmRptVentasPorClientes},
      {E::ListasDePreciosPresupuestos, &Fabricas::frmRptListasDePrecios},
      {E::CuentasPorCobrar, &Fabricas::frmCtrlCxC},
      {E::Cobros, &Fabricas::frmRegistrarCobros},
      {E::NotasCreditos, &Fabricas::frmNotasDeCreditos}};
  for (const auto& [entrada, fabrica] : ventanas) {
    const QSize hecha = std::unique_ptr<QWidget>(fabrica())->size();
    m.Elegir(entrada);
    QApplication::processEvents();
    QMdiSubWindow* sub = m.Area()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* w = sub->widget();
    const std::string nombre = w->objectName().toStdString();
    const QRect area = m.Area()->viewport()->rect(), ventana = sub->geometry();
    EXPECT_TRUE(area.contains(ventana)) << nombre << ' ' << ventana.width() << 'x' << ventana.height() << " in "
                                        << area.width() << 'x' << area.height();
    // Made smaller than its contents need, a window takes what they need.
    const QSize marco = sub->size() - w->size();
    const QSize esperado = hecha.boundedTo(area.size() - marco).expandedTo(w->minimumSizeHint());
    EXPECT_EQ(w->size(), esperado) << nombre;
    CapturarVentana(m, QString::fromStdString(nombre) + QStringLiteral("_1024x768"));
    sub->close();
    QApplication::processEvents();
  }
  frmMain::Descargar();
}

// Opened from the menu of a main window on a 1024x768 screen, the receivables, monthly-sales and
// sales-by-customer windows show every amount whole at once: each money column lies inside the
// grid's view, no sideways scrolling, and is as wide as its widest value's text in the grid's font
// with the cell's margins. The amounts are as wide as a business's may be: a balance of
// $12,345,678.90 beside one of $10.80.
TEST_F(PantallasDeReportesTest, DesdeElMenuCadaImporteSeVeEnteroEn1024x768) {
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, "
                       "SubTotalFinal, Iva, Total, IVA_Retenido, Saldo, Status, Moneda, Cotizacion) VALUES "
                       "(6, 1, '2026-12-05 10:00:00', 'FACTURA', 'A', 5, 106428266400, 0, 106428266400, 17028522600, "
                       "123456789000, 17028522600, 123456789000, 'ACTIVO', 'MN', 10000), "
                       "(7, 2, '2026-12-06 10:00:00', 'FACTURA', 'A', 6, 1000000, 0, 1000000, 160000, 1160000, 0, "
                       "108000, 'ACTIVO', 'MN', 10000);"));
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.resize(1024, 768);
  m.show();
  QApplication::processEvents();
  using E = frmMain::Menu;
  struct Caso {
    E entrada;
    QStringList columnas;  // the money columns (and the currency beside the monthly sums)
    QString mayor;         // the widest amount the window must show
  };
  const Caso casos[] = {
      {E::CuentasPorCobrar, {QStringLiteral("Saldo")}, QStringLiteral("$12,345,678.90")},
      {E::VentasMensuales,
       {QStringLiteral("Sub Total 1"), QStringLiteral("Descuentos"), QStringLiteral("Sub Total Final"),
        QStringLiteral("IVA"), QStringLiteral("Total"), QStringLiteral("IVA Retenido"), QStringLiteral("Moneda")},
       QStringLiteral("$12,346,142.90")},
      {E::VentasPorClientes,
       {QStringLiteral("Sub Total 1"), QStringLiteral("Descuentos"), QStringLiteral("Sub Total Final"),
        QStringLiteral("IVA"), QStringLiteral("Total"), QStringLiteral("IVA Ret.")},
       QStringLiteral("$12,345,678.90")},
  };
  for (const Caso& c : casos) {
    m.Elegir(c.entrada);
    // Shown, as the user sees it once the event loop has laid it out.
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    QMdiSubWindow* sub = m.Area()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    const std::string nombre = sub->widget()->objectName().toStdString();
    SCOPED_TRACE(nombre);
    auto* vista = sub->widget()->findChild<Grilla*>()->findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    EXPECT_TRUE(m.Area()->viewport()->rect().contains(sub->geometry()));
    EXPECT_EQ(vista->horizontalScrollBar()->maximum(), 0) << "the columns go on past the view";
    const QAbstractItemModel* modelo = vista->model();
    const int margen = vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1;
    bool visto = false;
    for (int k = 0; k < modelo->columnCount(); ++k) {
      const QString titulo = modelo->headerData(k, Qt::Horizontal).toString();
      if (!c.columnas.contains(titulo) || vista->isColumnHidden(k)) continue;
      const int x = vista->columnViewportPosition(k), ancho = vista->columnWidth(k);
      EXPECT_GE(x, 0) << titulo.toStdString();
      EXPECT_LE(x + ancho, vista->viewport()->width()) << titulo.toStdString() << " lies past the view's edge";
      for (int f = 0; f < modelo->rowCount(); ++f) {
        const QModelIndex i = modelo->index(f, k);
        const QString texto = i.data().toString();
        const QVariant letra = i.data(Qt::FontRole);
        const QFontMetrics medidas(letra.isValid() ? letra.value<QFont>() : vista->font());
        EXPECT_LE(medidas.horizontalAdvance(texto) + 2 * margen, ancho)
            << titulo.toStdString() << " cuts \"" << texto.toStdString() << '"';
        visto = visto || texto == c.mayor;
      }
    }
    EXPECT_TRUE(visto) << "the widest amount " << c.mayor.toStdString() << " is not among the rows";
    CapturarVentana(m, QString::fromStdString(nombre) + QStringLiteral("_importes_1024x768"));
    sub->close();
    QApplication::processEvents();
  }
  frmMain::Descargar();
}

TEST_F(PantallasDeReportesTest, SinVentasLasFechasCaenEnSuValorPorDefecto) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas"));
  frmRptResumenDeVentas resumen;
  EXPECT_EQ(Control<QDateEdit>(resumen, QStringLiteral("dtFechaDesde"))->date(), QDate(1900, 1, 1));
  EXPECT_EQ(Control<QLineEdit>(resumen, QStringLiteral("txtTotal"))->text(), QStringLiteral("$0.00"));
  EXPECT_EQ(Control<Grilla>(resumen, QStringLiteral("vsGrilla"))->Filas(), 1);
  frmRptArticulosVendidos articulos;
  EXPECT_EQ(Control<QDateEdit>(articulos, QStringLiteral("dtFechaHasta"))->date(), kAhoraDePrueba.date());
  // "Año Fiscal" takes the issuer's fiscal year.
  Control<QPushButton>(resumen, QStringLiteral("cmdDeterminarAñoFiscal"))->click();
  EXPECT_EQ(Control<QDateEdit>(resumen, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 31));
}

// Dates another tool wrote, in forms of its own, at either end of the date index (and a text of
// the program's look that is no real day): each one sale among the five readable ones.
const char* const kFechasIlegibles[] = {"31/12/2024", "01/12/2024",         "hoy", "", "20261231",
                                        "2027-13-01", "2026-02-30 10:00:00", "2026-11-04 25:00:00"};

// One sale whose date no reading of the program understands leaves each report as it is without
// it: the screens, opened from the menu as the user opens them, take the first and last readable
// dates (05/11/2026 and 10/12/2026 of the seeded sales) and list the five readable sales and
// their five lines.
TEST_F(PantallasDeReportesTest, UnaFechaIlegibleNoDejaVacioNingunReporte) {
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.show();
  for (const char* fecha : kFechasIlegibles) {
    SCOPED_TRACE(fecha);
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, "
                                    "Descuento, SubTotalFinal, Iva, Total, IVA_Retenido, Status, Moneda, Cotizacion) VALUES "
                                    "(6, 1, '%1', 'FACTURA', 'A', 5, 1000000, 0, 1000000, 160000, 1160000, 0, 'ACTIVO', "
                                    "'MN', 10000);"
                                    "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, "
                                    "Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES (6, 'T-1', "
                                    "'31161500', 'Tornillo', 100000, 10, 1000000, 0, 1000000, 160000, 1160000);")
                                 .arg(QString::fromLatin1(fecha)));
    EXPECT_EQ(DatosDeReportes::FechasDeVentas(), std::make_optional(std::pair{QDate(2026, 11, 5), QDate(2026, 12, 10)}));
    for (const frmMain::Menu entrada : {frmMain::Menu::ResumenDeVentas, frmMain::Menu::ArticulosVendidos}) {
      m.Elegir(entrada);
      QApplication::processEvents();
      QMdiSubWindow* sub = m.Area()->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      QWidget& w = *sub->widget();
      SCOPED_TRACE(w.objectName().toStdString());
      EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->date(), QDate(2026, 11, 5));
      EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 10));
      const Grilla& g = *Control<Grilla>(w, QStringLiteral("vsGrilla"));
      if (entrada == frmMain::Menu::ResumenDeVentas) {
        EXPECT_EQ(Columna(g, 1), QStringList({"1", "2", "3", "4", "5"}));
        // 116 + 52.20 + 116 × 17.5 + 232 = 2,430.20, as without the unreadable sale.
        EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,430.20"));
      } else {
        EXPECT_EQ(Columna(g, 2), QStringList({"T-1", "R-2", "T-1", "T-1", "R-2"}));
      }
      sub->close();
      QApplication::processEvents();
    }
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = 6; DELETE FROM Ventas WHERE Id = 6;"));
  }
  frmMain::Descargar();
}

// The first and last readable dates come from a few seeks at the ends of the date index, with
// unreadable dates at both ends: every statement the program runs for them searches a range of
// the index that holds the dates alone, never reads the table.
TEST_F(PantallasDeReportesTest, LasFechasDeLasVentasSeBuscanEnElIndice) {
  for (int i = 0; i < int(std::size(kFechasIlegibles)); ++i)
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Fecha, Status) VALUES (%1, '%2', 'ACTIVO')")
                         .arg(100 + i)
                         .arg(QString::fromLatin1(kFechasIlegibles[i])));
  SentenciasSqlite sentencias;
  ASSERT_EQ(DatosDeReportes::FechasDeVentas(), std::make_optional(std::pair{QDate(2026, 11, 5), QDate(2026, 12, 10)}));
  const QStringList todas = sentencias.Todas();
  ASSERT_FALSE(todas.isEmpty());
  const QRegularExpression busqueda(
      QStringLiteral(R"(^SEARCH Ventas USING COVERING INDEX Ventas_Fecha\w* \(Fecha>\? AND Fecha<\?\)$)"));
  for (const QString& sql : todas) {
    if (!sql.contains(QStringLiteral("Ventas"))) continue;
    const QStringList plan = SentenciasSqlite::Plan(ruta, sql);
    ASSERT_EQ(plan.size(), 1) << sql.toStdString() << "\n" << plan.join(u'\n').toStdString();
    EXPECT_TRUE(busqueda.match(plan[0]).hasMatch()) << sql.toStdString() << "\n" << plan[0].toStdString();
  }
}

// "Artículos Vendidos" opens on the first and last readable dates: with an unreadable date at
// either end of the date index its count still takes the whole-table road (the lines' count the
// database keeps, less the lines of the few sales outside the range, found by the date index),
// never the join over the range; a range that leaves readable sales out counts the join. Read
// from the statements the screen itself runs, and the grid shows as many lines as counted.
TEST_F(PantallasDeReportesTest, ArticulosVendidosCuentaTodoConUnaFechaIlegibleEnCualquierExtremo) {
  const QString guardado = QStringLiteral("SELECT (SELECT Conceptos FROM ConteoDeConceptos WHERE Id = 1) - ");
  const QRegularExpression rango(QStringLiteral(R"(\(Fecha>\? AND Fecha<\?\))"));
  const auto conteos = [](const QStringList& todas) {
    QStringList r;
    for (const QString& sql : todas)
      if (sql.contains(QStringLiteral("count(*)"), Qt::CaseInsensitive) && sql.contains(QStringLiteral("Ventas_Detalles")))
        r << sql;
    return r;
  };
  for (const char* fecha : kFechasIlegibles) {
    SCOPED_TRACE(fecha);
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) "
                                    "VALUES (6, 1, '%1', 'FACTURA', 'A', 6, 1160000, 'ACTIVO');"
                                    "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) VALUES (6, 'T-1', "
                                    "'Tornillo', 1160000), (6, 'T-1', 'Tornillo', 1160000);")
                         .arg(QString::fromLatin1(fecha)));
    {
      SentenciasSqlite sentencias;
      frmRptArticulosVendidos w;
      EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->date(), QDate(2026, 11, 5));
      EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 10));
      EXPECT_EQ(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Filas() - 1, 5);
      const QStringList run = conteos(sentencias.Todas());
      ASSERT_EQ(run.size(), 1) << run.join(u'\n').toStdString();
      EXPECT_TRUE(run[0].startsWith(guardado)) << run[0].toStdString();
      // The kept count read by its key; the sales left out sought at the date index's ends.
      const QStringList plan = SentenciasSqlite::Plan(ruta, run[0]);
      EXPECT_EQ(plan.filter(QStringLiteral("SEARCH ConteoDeConceptos USING INTEGER PRIMARY KEY (rowid=?)")).size(), 1)
          << plan.join(u'\n').toStdString();
      EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("^SCAN (?!CONSTANT ROW)"))).isEmpty()) << plan.join(u'\n').toStdString();
      EXPECT_TRUE(plan.filter(rango).isEmpty()) << plan.join(u'\n').toStdString();
      EXPECT_EQ(plan.filter(QRegularExpression(QStringLiteral(R"(^SEARCH Ventas USING COVERING INDEX Ventas_Fecha \(Fecha[=<>]\?\)$)"))).size(), 3)
          << plan.join(u'\n').toStdString();

      // A day less at the end leaves a readable sale out: the join over the range counts, rightly.
      Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->setDate(QDate(2026, 12, 9));
      Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
      EXPECT_EQ(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Filas() - 1, 4);
      QStringList parcial = conteos(sentencias.Todas());
      for (const QString& sql : run) parcial.removeAll(sql);
      ASSERT_EQ(parcial.size(), 1) << parcial.join(u'\n').toStdString();
      EXPECT_TRUE(parcial[0].startsWith(QStringLiteral("SELECT count(*) FROM Ventas INNER JOIN Ventas_Detalles")))
          << parcial[0].toStdString();
    }
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = 6; DELETE FROM Ventas WHERE Id = 6;"));
  }
}

TEST_F(PantallasDeReportesTest, ListaDePreciosConLosArticulosElegidos) {
  frmRptListasDePrecios w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  EXPECT_TRUE(Control<QRadioButton>(w, QStringLiteral("optListaDePrecios"))->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(w, QStringLiteral("chkMostrarLogo"))->isChecked());
  EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 20));
  EXPECT_EQ(Columna(*g, 4), QStringList({"$1,234.50", "$99.00", "$250.00"}));
  for (int f = 1; f <= 3; ++f) EXPECT_TRUE(g->Marcada(f, 5));

  // Nothing ticked: printing says so and shows nothing.
  Control<QCheckBox>(w, QStringLiteral("chkTodos"))->click();
  dialogos->Limpiar();
  Control<QPushButton>(w, QStringLiteral("cmdImprimir"))->click();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe seleccionar artículos para presupuestar")});
  EXPECT_EQ(w.UltimaVistaPrevia(), nullptr);

  g->setMarcada(2, 5, true);
  Control<QRadioButton>(w, QStringLiteral("optPresupuesto"))->setChecked(true);
  Control<QCheckBox>(w, QStringLiteral("chkMostrarLogo"))->setChecked(false);
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("presupuesto")));
  for (const char* e : {"Presupuesto", "Válido hasta el domingo, 20 de diciembre de 2026", "EMPRESA DE PRUEBA SA - RFC : EKU9003173C9",
                        "B-2", "Pinza", "$99.00"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Página\\s+1\\s+de\\s+1")).match(texto).hasMatch());
  EXPECT_FALSE(texto.contains(QStringLiteral("Martillo")));
  const QStringList hoja = LeerHoja(Exportar(w, "cmdExportarXls", salida.path(), QStringLiteral("presupuesto"))).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(hoja.filter(QStringLiteral("B-2")), QStringList{QStringLiteral("B-2\tPinza\t$99.00")});
  Control<QPushButton>(w, QStringLiteral("cmdImprimir"))->click();
  ASSERT_NE(w.UltimaVistaPrevia(), nullptr);
  w.UltimaVistaPrevia()->close();
}

TEST_F(PantallasDeReportesTest, ElListadoDeLaBusquedaImprimeSusColumnas) {
  // The columns of a listing stand 100 twips apart, each as wide as its search column.
  Reportes::Reporte r = ArmarListado(QStringLiteral("Búsqueda de Uso de CFDI"), {"Codigo", "Uso"}, {1500, 4500, 900},
                                     {"Codigo", "Uso"}, {{"G03", "Gastos en general"}});
  EXPECT_EQ(r.Buscar(QStringLiteral("lblTitulo"))->texto, QStringLiteral("Listado de Uso de CFDI"));
  EXPECT_EQ(r.Buscar(QStringLiteral("lblColumna0"))->rect, QRect(100, 425, 1500, 283));
  EXPECT_EQ(r.Buscar(QStringLiteral("lblColumna1"))->rect, QRect(1700, 425, 4500, 283));
  EXPECT_EQ(r.Buscar(QStringLiteral("fldColumna1"))->rect.width(), 4550);

  // From the search window: its preview, captioned with the search's title, lists the rows the
  // grid shows (here narrowed by the find box); printed from the preview into a PDF. The program
  // registers the listing with the search windows at start-up.
  EstablecerImpresionDeListado(ImprimirListado);
  QString titulo;
  bool maximizada = false;
  const QString impreso = salida.filePath(QStringLiteral("desde-la-vista.pdf"));
  AlMostrarModal([&](QDialog& busqueda) {
    Control<QComboBox>(busqueda, QStringLiteral("cmbCampo"))->setCurrentIndex(1);
    Teclear(Control<QLineEdit>(busqueda, QStringLiteral("txtBuscar")), QStringLiteral("DOS"));
    // The listing reads its rows (letting events run) before its preview shows.
    AlMostrarModalDe<Reportes::VistaDeReporte>([&](Reportes::VistaDeReporte& vista) {
      titulo = vista.windowTitle();
      maximizada = vista.isMaximized();
      vista.Impresora()->setOutputFormat(QPrinter::PdfFormat);
      vista.Impresora()->setOutputFileName(impreso);
      vista.findChild<QAction*>(QStringLiteral("accImprimir"))->trigger();
    });
    Pulsar(busqueda, 2);
    Pulsar(busqueda, 1);
  });
  EXPECT_FALSE(MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), Clientes::ConsultaDeBusqueda(),
                               {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")}, {1000, 5000, 1500}));
  EXPECT_EQ(titulo, QStringLiteral("Búsqueda de Clientes"));
  EXPECT_TRUE(maximizada);
  const QString desdeLaVista = TextoDelPdf(impreso);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("C002\\s+CLIENTE DOS\\s+XEXX010101000")).match(desdeLaVista).hasMatch())
      << desdeLaVista.toStdString();
  EXPECT_TRUE(desdeLaVista.contains(QStringLiteral("Listado de Clientes")));
  EXPECT_FALSE(desdeLaVista.contains(QStringLiteral("CLIENTE UNO")));

  Reportes::Reporte listado = ArmarListado(QStringLiteral("Búsqueda de Clientes"), {"Código", "Cliente", "RFC"}, {1000, 5000, 1500},
                                           {"Codigo", "Cliente", "RFC"},
                                           {{"C001", "CLIENTE UNO", "XAXX010101000"}, {"C002", "CLIENTE DOS", "XEXX010101000"}});
  const QString pdf = salida.filePath(QStringLiteral("listado.pdf"));
  ASSERT_TRUE(listado.ExportarPdf(pdf));
  Guardar(pdf);
  const QString texto = TextoDelPdf(pdf);
  for (const char* e : {"Listado de Clientes", "Código", "CLIENTE DOS", "XEXX010101000"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Página\\s+1\\s+de\\s+1")).match(texto).hasMatch()) << texto.toStdString();
}

} // namespace

namespace {

// The program's clock moved three seconds on at every reading: the first step of any task comes
// past its two seconds.
void RelojQueCorre() {
  auto ahora = std::make_shared<QDateTime>(kAhoraDePrueba);
  FijarReloj([ahora] {
    *ahora = ahora->addSecs(3);
    return *ahora;
  });
}

QStringList ArchivosEn(const QString& carpeta) {
  return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Cancelled in its progress box, a long export leaves no file (whole or partial) and says nothing
// more; not cancelled, the same export past two seconds writes its whole file.
TEST_F(PantallasDeReportesTest, LaExportacionLargaMuestraSuAvanceYCanceladaNoDejaArchivo) {
  SqlDirecto(ruta, QString::fromUtf8(kMuchasVentas));
  const struct {
    const char* pantalla;
    const char* boton;
    const char* extension;
  } casos[] = {{"resumen", "cmdExportarPdf", ".pdf"}, {"resumen", "cmdExportarXls", ".xlsx"},
               {"articulos", "cmdExportarXls", ".xlsx"}, {"clientes", "cmdExportarPdf", ".pdf"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.pantalla) + " " + c.boton);
    FijarReloj([] { return kAhoraDePrueba; });
    std::unique_ptr<QWidget> w;
    if (QByteArray(c.pantalla) == "resumen") w = std::make_unique<frmRptResumenDeVentas>();
    else if (QByteArray(c.pantalla) == "articulos") w = std::make_unique<frmRptArticulosVendidos>();
    else w = std::make_unique<frmRptVentasPorClientes>();
    ASSERT_EQ(Control<Grilla>(*w, QStringLiteral("vsGrilla"))->Filas() - 1, 2005);
    QTemporaryDir carpeta;
    dialogos->ResponderTexto(carpeta.path());
    Control<QPushButton>(*w, QStringLiteral("cmdSelCarpeta"))->click();
    Control<QLineEdit>(*w, QStringLiteral("txtArchivo"))->setText(QStringLiteral("largo"));

    RelojQueCorre();
    dialogos->Limpiar();
    const size_t antes = dialogos->Progresos().size();
    dialogos->CancelarProgresoEn(1);
    Control<QPushButton>(*w, QString::fromLatin1(c.boton))->click();
    ASSERT_EQ(dialogos->Progresos().size(), antes + 1);
    EXPECT_TRUE(dialogos->Progresos().back().cancelado);
    EXPECT_EQ(dialogos->Progresos().back().avances, 1);
    EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_TRUE(ArchivosEn(carpeta.path()).isEmpty()) << ArchivosEn(carpeta.path()).join(u' ').toStdString();

    // Again, let run: the box moves on through the rows (2005, a step each 256) and the file is whole.
    Control<QPushButton>(*w, QString::fromLatin1(c.boton))->click();
    ASSERT_EQ(dialogos->Progresos().size(), antes + 2);
    EXPECT_FALSE(dialogos->Progresos().back().cancelado);
    EXPECT_EQ(dialogos->Progresos().back().avances, 7);
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Exportación finalizada"));
    EXPECT_EQ(ArchivosEn(carpeta.path()), QStringList{QStringLiteral("largo") + QLatin1String(c.extension)});
    // Every row of the 2000 added is there.
    if (QByteArray(c.extension) == ".xlsx") {
      const QRegularExpression fila(QByteArray(c.pantalla) == "resumen" ? QStringLiteral("\tFACTURA C\\d{8}\t")
                                                                        : QStringLiteral("\tTornillo \\d+\t"));
      EXPECT_EQ(LeerHoja(carpeta.filePath(QStringLiteral("largo.xlsx"))).count(fila), 2000);
    }
  }
}

// The reading of a screen's rows and sums, cancelled in its box, leaves the list and its totals
// empty and no box; a print cancelled opens no preview. Under two seconds no box shows at all.
TEST_F(PantallasDeReportesTest, LaLecturaDelPeriodoCanceladaDejaLaListaVacia) {
  frmRptResumenDeVentas resumen;
  frmRptVentasPorClientes clientes;
  frmRptArticulosVendidos articulos;
  EXPECT_TRUE(dialogos->Progresos().empty());
  for (PantallaDeReporte* w : std::initializer_list<PantallaDeReporte*>{&resumen, &clientes, &articulos}) {
    SCOPED_TRACE(w->objectName().toStdString());
    auto* g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
    ASSERT_EQ(g->Filas() - 1, 5);
    RelojQueCorre();
    dialogos->Limpiar();
    dialogos->CancelarProgresoEn(1);
    const size_t antes = dialogos->Progresos().size();
    Control<QPushButton>(*w, QStringLiteral("cmdActualizarGrilla"))->click();
    ASSERT_EQ(dialogos->Progresos().size(), antes + 1);
    EXPECT_TRUE(dialogos->Progresos().back().cancelado);
    EXPECT_EQ(g->Filas(), 1);
    EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
    if (w == &resumen) {
      EXPECT_TRUE(Control<QLineEdit>(*w, QStringLiteral("txtTotal"))->text().isEmpty());
      EXPECT_TRUE(Control<QLineEdit>(*w, QStringLiteral("txtIva"))->text().isEmpty());
    }
    // Printing reads them again: cancelled, no preview.
    dialogos->CancelarProgresoEn(1);
    Control<QPushButton>(*w, QStringLiteral("cmdImprimir"))->click();
    EXPECT_EQ(w->UltimaVistaPrevia(), nullptr);
    EXPECT_TRUE(dialogos->Progresos().back().cancelado);
    EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
    // Not cancelled: the rows again, and their sums.
    Control<QPushButton>(*w, QStringLiteral("cmdActualizarGrilla"))->click();
    EXPECT_FALSE(dialogos->Progresos().back().cancelado);
    EXPECT_EQ(g->Filas() - 1, 5);
    if (w == &resumen) EXPECT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,430.20"));
  }
}

// The runs a period is read in cover it, each day once and in order, and follow the rows asked.
TEST_F(PantallasDeReportesTest, LosTramosDeVentasCubrenElPeriodoUnaVezCadaVenta) {
  SqlDirecto(ruta, QString::fromUtf8(kMuchasVentas));
  // The 2000 added spread over 2026, 6 or 7 a day from 1 January to 27 October; 60 of them on
  // 1 June.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Fecha = date('2026-01-01', '+' || (Id % 300) || ' days') || ' 10:00:00' "
                                  "WHERE Id > 1000; UPDATE Ventas SET Fecha = '2026-06-01 09:00:00' WHERE Id BETWEEN 1500 AND 1559"));
  for (int porTramo : {20, 100000}) {
    SCOPED_TRACE(porTramo);
    QString siguiente = QStringLiteral("2026-01-01");
    qint64 vistas = 0;
    int tramos = 0;
    const bool hecho = DatosDeReportes::PorTramosDeDias(
        QStringLiteral("2026-01-01"), QStringLiteral("2027-01-01"), porTramo, [&](const QString& a, const QString& b) {
          EXPECT_EQ(a, siguiente);
          EXPECT_LT(a, b);
          siguiente = b;
          ++tramos;
          Conexion c(*GestorBD);
          const qint64 k = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM Ventas WHERE Fecha >= ? AND Fecha < ?"),
                                                   {a, b}).Campo(0, 0).Entero();
          vistas += k;
          return k;
        });
    EXPECT_TRUE(hecho);
    EXPECT_EQ(siguiente, QStringLiteral("2027-01-01"));
    EXPECT_EQ(vistas, 2005);
    // Some 100 runs of about 20 sales; of 100000, spans that double from a day to the year's end.
    if (porTramo == 20) EXPECT_GT(tramos, 50);
    else EXPECT_LE(tramos, 10);
  }
  // And the summary's count and totals read twenty sales at a time: the active ones in pesos, the
  // 2000 added (1.16 and 0.16 each) and those of the first five (2430.20 and 335.20, by hand above).
  const auto tramos = DatosDeReportes::LeerTotalesDelResumenPorTramos(QDate(2026, 1, 1), QDate(2026, 12, 31),
                                                                     QStringLiteral("TODOS"), QStringLiteral("TODOS"), 20);
  ASSERT_TRUE(tramos);
  EXPECT_EQ(tramos->filas, 2005);
  EXPECT_EQ(tramos->total, *Moneda::DesdeTexto(QStringLiteral("4750.20")));
  EXPECT_EQ(tramos->iva, *Moneda::DesdeTexto(QStringLiteral("655.20")));
  // The customers' count, a customer at a time (the 2002 customers in 2002 runs) and by days.
  auto porClientes = DatosDeReportes::ConsultaVentasPorClientes(QDate(2026, 1, 1), QDate(2026, 12, 31), std::nullopt);
  EXPECT_EQ(porClientes.FilasPorTramos(20, 1), std::optional<int>(2005));
  porClientes.clientesDelConteo.clear();
  EXPECT_EQ(porClientes.FilasPorTramos(20), std::optional<int>(2005));
}
// Artículos Vendidos' count of the whole period, from the lines' count the database keeps: each
// line once, whatever writes came before (a sale deleted takes its lines, a line moved to another
// sale stays counted), the lines of a sale without date left out as the list leaves them.
TEST_F(PantallasDeReportesTest, ArticulosVendidosCuentaCadaLineaUnaVezTrasCadaEscritura) {
  SqlDirecto(ruta, QStringLiteral(
      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) VALUES "
      "(40, 1, NULL, 'FACTURA', 'A', 40, 10000, 'ACTIVO'), (41, 2, '2025-06-01 10:00:00', 'FACTURA', 'A', 41, 10000, 'ACTIVO'), "
      "(42, 2, '2025-07-01 10:00:00', 'NOTA DE VENTA', '', 42, 0, 'ACTIVO'), "
      "(43, 2, '2026-12-10 08:00:00', 'FACTURA', 'A', 43, 10000, 'ACTIVO');"
      "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) VALUES (40, 'N-1', 'Sin fecha', 1), "
      "(40, 'N-2', 'Sin fecha', 1), (41, 'V-1', 'Del 2025', 1), (43, 'V-2', 'Dos', 1), (43, 'V-3', 'Dos', 1);"));
  struct Caso {
    const char* escritura;
    int lineas;  // listed from 01/06/2025 to 10/12/2026, by hand
  };
  const Caso casos[] = {
      // Sales 1 to 5 a line each, 41 one, 43 two (the two of sale 40 have no date).
      {"", 8},
      {"PRAGMA foreign_keys = ON; DELETE FROM Ventas WHERE Id = 43", 6},
      {"INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) VALUES (41, 'V-4', 'Tres', 1), (42, 'V-5', 'Tres', 1), "
       "(42, 'V-6', 'Tres', 1)", 9},
      {"DELETE FROM Ventas_Detalles WHERE Id_Venta = 1", 8},
      {"UPDATE Ventas_Detalles SET Id_Venta = 2 WHERE Id_Venta = 40", 10},
      {"UPDATE Ventas_Detalles SET Id_Venta = 40 WHERE Codigo = 'V-5'", 9},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escritura);
    if (*c.escritura) SqlDirecto(ruta, QString::fromLatin1(c.escritura));
    const auto consulta = DatosDeReportes::ConsultaArticulosVendidos(QDate(2025, 6, 1), QDate(2026, 12, 10), QStringLiteral("TODOS"));
    ASSERT_FALSE(consulta.conteo.isEmpty());
    EXPECT_EQ(consulta.Todo().Filas(), c.lineas);
    EXPECT_EQ(consulta.Filas(), c.lineas);
    EXPECT_EQ(consulta.FilasPorTramos(), std::optional<int>(c.lineas));
  }
}

// Artículos Vendidos opens on every date with no more work on ten times the lines: its list's
// length is the kept count less the few sales the dates leave out, and it reads its first page
// only. Each statement of the opening, with 2,000 and then 20,000 more sales of a line each (one a
// second from 01/10/2026), takes within half again its steps plus a few hundred; a count of every
// line (a step or more each) would add over 18,000.
TEST_F(PantallasDeReportesTest, ArticulosVendidosAbreSinContarLasLineasDelPeriodo) {
  const auto ventas = [&](int desde, int hasta) {
    SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion)
SELECT i, 1, datetime('2026-10-01', '+' || (i - 1001) || ' seconds'), 'FACTURA', 'C', i, 11600, 'ACTIVO', 'MN', 10000 FROM n;
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) SELECT i, 'T-1', 'V' || i, 11600 FROM n;
)").arg(desde).arg(hasta));
  };
  const auto abrir = [&](int lineas) {
    SentenciasSqlite sentencias;
    frmRptArticulosVendidos w;
    EXPECT_EQ(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Filas() - 1, lineas);
    return sentencias.Pasos();
  };
  ventas(1001, 3000);
  const auto pocas = abrir(2005);
  ventas(3001, 21000);
  const auto muchas = abrir(20005);
  ASSERT_FALSE(muchas.empty());
  for (const auto& [sql, pasos] : muchas) {
    if (sql.startsWith(QStringLiteral("PRAGMA"))) continue;
    const auto antes = pocas.find(sql);
    ASSERT_NE(antes, pocas.end()) << sql.toStdString();
    EXPECT_LE(pasos, antes->second * 3 / 2 + 500) << antes->second << " -> " << pasos << ": " << sql.toStdString();
  }
}

// Artículos Vendidos' reading of a period that leaves sales out (counted over the range, a run of
// days at a time), cancelled in its box, stops between two runs of its count, before the last; no
// statement or transaction is held while the box runs (another connection writes at once), and
// the list is left empty.
TEST_F(PantallasDeReportesTest, ArticulosVendidosCanceladoEntreTramosDejaLaListaVacia) {
  SqlDirecto(ruta, QStringLiteral(
      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) VALUES "
      "(40001, 1, '2026-11-10 10:00:00', 'FACTURA', 'A', 40001, 10000, 'ACTIVO'), "
      "(80001, 1, '2026-11-11 10:00:00', 'FACTURA', 'A', 80001, 10000, 'ACTIVO');"
      "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Articulo, Total) VALUES (40001, 'X-1', 'Uno', 1), "
      "(80001, 'X-2', 'Dos', 1);"));
  frmRptArticulosVendidos w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
  ASSERT_EQ(g->Filas() - 1, 7);
  // From the day after the first sale: 35 days, the lines of sales 2 to 5, 40001 and 80001.
  Control<QDateEdit>(w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2026, 11, 6));
  int escrituras = 0;
  dialogos->alAvanzar = [&](const MensajesGuion::ProgresoMostrado&) {
    sqlite3* otra = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otra), SQLITE_OK);
    sqlite3_busy_timeout(otra, 0);
    EXPECT_EQ(sqlite3_exec(otra, "UPDATE Empresa SET Nombre = Nombre WHERE Id = 1", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(otra);
    sqlite3_close(otra);
    ++escrituras;
  };
  RelojQueCorre();
  dialogos->Limpiar();
  dialogos->CancelarProgresoEn(1);
  const size_t antes = dialogos->Progresos().size();
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  ASSERT_EQ(dialogos->Progresos().size(), antes + 1);
  const auto p = dialogos->Progresos().back();
  EXPECT_TRUE(p.cancelado);
  EXPECT_EQ(p.avances, 1);
  EXPECT_EQ(escrituras, 1);
  // Stopped after the first run (a day), not at the end of one statement.
  EXPECT_EQ(p.total, 35);
  EXPECT_EQ(p.hecho, 1);
  EXPECT_EQ(g->Filas(), 1);
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
  // Let run: every run (1, 2, 4, 8, 16 and 4 days), each a step, and the six lines.
  Control<QPushButton>(w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_FALSE(dialogos->Progresos().back().cancelado);
  EXPECT_GE(dialogos->Progresos().back().avances, 3);
  EXPECT_EQ(g->Filas() - 1, 6);
  dialogos->alAvanzar = nullptr;
}

// The summary's PDF read back: over its dozens of pages every row once, in order, with its texts,
// none lost or repeated where a page ends, and the totals of the screen under the last one.
TEST_F(PantallasDeReportesTest, ElPdfDelResumenLeidoDeVueltaTraeCadaFilaYLosTotales) {
  SqlDirecto(ruta, QString::fromUtf8(kMuchasVentas));
  frmRptResumenDeVentas w;
  ASSERT_EQ(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Filas() - 1, 2005);
  const QString texto = TextoDelPdf(Exportar(w, "cmdExportarPdf", salida.path(), QStringLiteral("resumen")));
  EXPECT_GT(texto.count(u'\f'), 20);
  // By Id: the five of the fixture, then the 2000 added (a peso and 16 cents of VAT each).
  QStringList esperadas;
  for (int i = 1001; i <= 3000; ++i)
    esperadas << QStringLiteral("01/10/2026 FACTURA C%1 $1.00 $0.00 $1.00 $0.16 $1.16 ACTIVO MN $1.00").arg(i, 8, 10, QChar(u'0'));
  QStringList leidas, horas;
  const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  for (const QString& linea : texto.split(u'\n')) {
    const QString l = linea.simplified();
    if (l.contains(QStringLiteral("FACTURA C"))) leidas << l;
    if (hora.match(l).hasMatch()) horas << l;
  }
  EXPECT_EQ(leidas.join(u'\n').toStdString(), esperadas.join(u'\n').toStdString());
  // Each date's time of day wraps under it: the added sales' own, in their order.
  // The fixture's sales 1, 3, 4 and 5 have a time (10:00, 09:00, 12:00, 23:30); sale 2 none.
  QStringList horasEsperadas{QStringLiteral("10:00:00"), QStringLiteral("09:00:00"), QStringLiteral("12:00:00"),
                             QStringLiteral("23:30:00")};
  for (int i = 1001; i <= 3000; ++i)
    horasEsperadas << QStringLiteral("%1:%2:%3").arg((i / 3600) % 24, 2, 10, QChar(u'0')).arg((i / 60) % 60, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
  EXPECT_EQ(horas.join(u'\n').toStdString(), horasEsperadas.join(u'\n').toStdString());
  // The totals by hand: 2000 × 1.16 + 2430.20 and 2000 × 0.16 + 335.20.
  EXPECT_TRUE(texto.contains(QStringLiteral("$4,750.20"))) << texto.right(2000).toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("$655.20"))) << texto.right(2000).toStdString();
  EXPECT_GT(texto.lastIndexOf(QStringLiteral("$4,750.20")), texto.lastIndexOf(QStringLiteral("FACTURA C00003000")));
}

// A summed amount another tool stored that is no number ('NaN', 'inf', 'Infinity' as text) gives
// no total: SQLite's sum would take a text as 0. The totals say they cannot be worked out and one box names the sale and the value; the
// rows are still listed. A cancelled sale is not added, so its value is no matter.
TEST_F(PantallasDeReportesTest, UnImporteQueNoEsNumeroNoDaTotales) {
  const QString no = QStringLiteral("No calculable");
  const struct {
    const char *columna, *valor, *status, *mostrado;
  } casos[] = {
      {"Total", "'NaN'", "ACTIVO", "Total = «NaN»"},
      {"Iva", "'inf'", "ACTIVO", "Iva = «inf»"},
      {"Total", "'Infinity'", "ACTIVO", "Total = «Infinity»"},
      {"Total", "'NaN'", "CANCELADO", nullptr},
  };
  const QString antes = ConsultaDirecta(ruta, QStringLiteral("SELECT Total || ' ' || Iva || ' ' || Status FROM Ventas WHERE Id = 1"));
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " = " + c.valor + " " + c.status);
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET %1 = %2, Status = '%3' WHERE Id = 1")
                         .arg(QLatin1String(c.columna), QLatin1String(c.valor), QLatin1String(c.status)));
    dialogos->Limpiar();
    frmRptResumenDeVentas w;
    EXPECT_EQ(Columna(*Control<Grilla>(w, QStringLiteral("vsGrilla")), 1), QStringList({"1", "2", "3", "4", "5"}));
    // The sale's own cell shows that it holds no number, never the 0 it would read as.
    EXPECT_EQ(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Texto(1, QByteArray(c.columna) == "Total" ? 8 : 7), no);
    if (c.mostrado) {
      EXPECT_EQ(dialogos->Textos(),
                QStringList{QStringLiteral("Los totales no se pueden calcular: la factura A 1 (%1) guarda un valor que no "
                                           "es un número donde va un importe. Corrija esa venta y vuelva a consultar.")
                                .arg(QString::fromUtf8(c.mostrado))});
      EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), no);
      EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtIva"))->text(), no);
    } else {
      // Without sale 1's 116.00 and 16.00: 2,430.20 - 116 = 2,314.20; 335.20 - 16 = 319.20.
      EXPECT_EQ(dialogos->Textos(), QStringList{});
      EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotal"))->text(), QStringLiteral("$2,314.20"));
      EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtIva"))->text(), QStringLiteral("$319.20"));
    }
    const QStringList partes = antes.split(u' ');
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Total = %1, Iva = %2, Status = '%3' WHERE Id = 1").arg(partes[0], partes[1], partes[2]));
  }
}

// The monthly sums are kept by the database, which takes an amount stored as no number as 0: the
// sums of that sale's month, kind and state say they cannot be worked out, one box names the sale
// (once, however often the list is filled), and the other rows keep their sums.
TEST_F(PantallasDeReportesTest, VentasMensualesNoSumaUnImporteQueNoEsNumero) {
  const QString no = QStringLiteral("No calculable");
  const struct {
    const char *columna, *valor;
    int venta, fila;
    const char* mostrado;
  } casos[] = {
      {"Total", "'NaN'", 1, 1, "la factura A 1 (Total = «NaN»)"},
      {"Iva", "'inf'", 4, 4, "la factura A 3 (Iva = «inf»)"},
      {"Descuento", "'abc'", 2, 2, "la nota de venta 7 (Descuento = «abc»)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " = " + c.valor);
    const QString antes = ConsultaDirecta(ruta, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2").arg(QLatin1String(c.columna)).arg(c.venta));
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET %1 = %2 WHERE Id = %3").arg(QLatin1String(c.columna), QLatin1String(c.valor)).arg(c.venta));
    dialogos->Limpiar();
    {
      frmRptVentasMensuales w;
      auto* g = Control<Grilla>(w, QStringLiteral("vsGrilla"));
      ASSERT_EQ(g->Filas() - 1, 4);
      for (int f = 1; f <= 4; ++f)
        for (int col = 4; col <= 9; ++col)
          if (f == c.fila) EXPECT_EQ(g->Texto(f, col), no) << f << ' ' << col;
          else EXPECT_NE(g->Texto(f, col), no) << f << ' ' << col;
      // The cancelled December invoice alone, when it is not the one: its total as stored.
      if (c.fila != 4) EXPECT_EQ(g->Texto(4, 8), QStringLiteral("$116.00"));
      ASSERT_EQ(dialogos->Textos().size(), 1);
      EXPECT_TRUE(dialogos->Textos()[0].startsWith(QStringLiteral("Los totales no se pueden calcular: %1 guarda un valor")
                                                       .arg(QString::fromUtf8(c.mostrado))))
          << dialogos->Textos()[0].toStdString();
      w.LlenarGrilla();
      EXPECT_EQ(dialogos->Textos().size(), 1) << "told once";
    }
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET %1 = %2 WHERE Id = %3").arg(QLatin1String(c.columna), antes).arg(c.venta));
    dialogos->Limpiar();
    frmRptVentasMensuales w;
    EXPECT_EQ(dialogos->Textos(), QStringList{});
    EXPECT_NE(Control<Grilla>(w, QStringLiteral("vsGrilla"))->Texto(c.fila, 8), no);
  }
}

// A row far down the list is read with its own page only: the last rows, and then the page just
// above them, come from the end of the list and from the key of the page read, not by skipping
// every row before them. 20,000 sales of one day, one a second (sale i at i − 1001 seconds, folio
// i, one line "V<i>"): row r of each list is sale 1000 + r in all three screens.
TEST_F(PantallasDeReportesTest, UnaFilaLejanaSeLeeConSuPaginaSinLasFilasDeAntes) {
  SqlDirecto(ruta, QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 21000)
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total,
  IVA_Retenido, Status, Moneda, Cotizacion)
SELECT i, 1, '2027-03-01 ' || printf('%02d:%02d:%02d', (i - 1001) / 3600, ((i - 1001) / 60) % 60, (i - 1001) % 60),
  'FACTURA', 'C', i, 10000, 0, 10000, 1600, 11600, 0, 'ACTIVO', 'MN', 10000 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 21000)
INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento,
  SubTotalFinal, IVA, Total)
SELECT i, 'T-1', '31161500', 'V' || i, 10000, 1, 10000, 0, 10000, 1600, 11600 FROM n;
)"));
  struct Caso {
    std::function<QWidget*()> abrir;
    int columna;  // the grid column that names the sale
    std::function<QString(int)> texto;
  };
  const auto folio = [](int venta) { return QStringLiteral("FACTURA C%1").arg(venta, 8, 10, QChar(u'0')); };
  const Caso casos[] = {
      {[] { return new frmRptResumenDeVentas; }, 3, folio},
      {[] { return new frmRptVentasPorClientes; }, 3, folio},
      {[] { return new frmRptArticulosVendidos; }, 4, [](int venta) { return QStringLiteral("V%1").arg(venta); }},
  };
  for (const Caso& c : casos) {
    std::unique_ptr<QWidget> w(c.abrir());
    SCOPED_TRACE(w->objectName().toStdString());
    // It opens on every sale: the fixture's five first, then these.
    auto* g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
    ASSERT_EQ(g->Filas() - 1, 20005);
    // The steps of the screen's reads of sales (not the connection's own upkeep): a page of 256
    // rows with its sort costs some 15,000; skipping the 19,968 rows before the last page, several
    // times that.
    const auto deVentas = [](const QString& sql) { return sql.startsWith(QStringLiteral("SELECT")) && sql.contains(QStringLiteral("Ventas")); };
    const auto pasos = [&](const SentenciasSqlite& s) {
      qint64 n = 0;
      for (const auto& [sql, p] : s.Pasos())
        if (deVentas(sql)) n += p;
      return n;
    };
    const auto cuales = [&](const SentenciasSqlite& s) {
      std::string t;
      for (const auto& [sql, p] : s.Pasos())
        if (deVentas(sql)) t += std::to_string(p) + ": " + sql.left(300).toStdString() + "\n";
      return t;
    };
    {
      SentenciasSqlite sentencias;
      EXPECT_EQ(g->Texto(20005, c.columna), c.texto(21000));
      EXPECT_EQ(g->Texto(19969, c.columna), c.texto(20964));
      EXPECT_LT(pasos(sentencias), 40000) << cuales(sentencias);
    }
    {
      SentenciasSqlite sentencias;
      EXPECT_EQ(g->Texto(19968, c.columna), c.texto(20963));
      EXPECT_EQ(g->Texto(19713, c.columna), c.texto(20708));
      EXPECT_LT(pasos(sentencias), 40000) << cuales(sentencias);
    }
    // And the first rows as they were.
    EXPECT_EQ(g->Texto(6, c.columna), c.texto(1001));
  }
}

// "Ventas por Clientes" opens on the first and last readable sale dates, and "Todas las fechas"
// sets them again: its length then comes from the kept count of the sales with their customer less
// the few sales the range leaves out, read from the ends of the date index, never from the sales
// of the period. Left out here: a sale without date, one dated in another form that sorts before
// the first date ("05/11/2020") and one after the last ("hoy"), besides those without a customer
// (gone, none, a text) which the kept count never holds. The fixture's five are listed.
TEST_F(PantallasDeReportesTest, VentasPorClientesAbreSinLeerLasVentasDelPeriodo) {
  SqlDirecto(ruta, QStringLiteral(
      "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) VALUES "
      "(30, 1, NULL, 'FACTURA', 'A', 30, 10000, 'ACTIVO'), (31, 2, '05/11/2020', 'FACTURA', 'A', 31, 10000, 'ACTIVO'), "
      "(32, 1, 'hoy', 'FACTURA', 'A', 32, 10000, 'ACTIVO'), (33, 99, '2026-11-06 10:00:00', 'FACTURA', 'A', 33, 10000, 'ACTIVO'), "
      "(34, NULL, '2026-11-07 10:00:00', 'FACTURA', 'A', 34, 10000, 'ACTIVO'), "
      "(35, 'x', '2026-11-08 10:00:00', 'FACTURA', 'A', 35, 10000, 'ACTIVO')"));
  const QStringList esperadas = {"FACTURA A00000001", "NOTA DE VENTA 00000007", "FACTURA A00000002", "FACTURA A00000003",
                                 "FACTURA A00000004"};
  std::unique_ptr<frmRptVentasPorClientes> w;
  SentenciasSqlite sentencias;
  w = std::make_unique<frmRptVentasPorClientes>();
  auto* g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
  EXPECT_EQ(g->Filas() - 1, 5);
  EXPECT_EQ(Columna(*g, 3), esperadas);
  // No statement of the opening walks the sales of the range: each of its steps on Ventas is a
  // search through an index's end or a key.
  for (const QString& sql : sentencias.Todas()) {
    if (!sql.startsWith(QStringLiteral("SELECT")) || !sql.contains(QStringLiteral("Ventas"))) continue;
    for (const QString& paso : SentenciasSqlite::Plan(ruta, sql))
      EXPECT_FALSE(paso.startsWith(QStringLiteral("SCAN Ventas")) || paso.contains(QStringLiteral("Id_Cliente=?")))
          << sql.toStdString() << "\n" << paso.toStdString();
  }
  // Another range, then every date again: the same rows.
  Control<QDateEdit>(*w, QStringLiteral("dtFechaDesde"))->setDate(QDate(2026, 12, 1));
  Control<QPushButton>(*w, QStringLiteral("cmdActualizarGrilla"))->click();
  EXPECT_EQ(Columna(*g, 3), esperadas.mid(2));
  Control<QPushButton>(*w, QStringLiteral("cmdDeterminarFechasIniciales"))->click();
  EXPECT_EQ(Control<QDateEdit>(*w, QStringLiteral("dtFechaDesde"))->date(), QDate(2026, 11, 5));
  EXPECT_EQ(Control<QDateEdit>(*w, QStringLiteral("dtFechaHasta"))->date(), QDate(2026, 12, 10));
  EXPECT_EQ(g->Filas() - 1, 5);
  EXPECT_EQ(Columna(*g, 3), esperadas);
}
