// The receivables control and the customer statement on a seeded database of peso and dollar
// documents: every figure against sums over the receipts and credit notes, per currency; the
// statement opened for the customer of the chosen row (by Id: two customers share a name); the
// printed and exported outputs read back.
#include "../SemillaCobranza.h"
#include "collections/gui/frmClienteMoroso.h"
#include "collections/gui/frmCtrlCxC.h"
#include "core/Ajustes.h"
#include "core/CambiosDeDocumentos.h"
#include "core/General.h"
#include "issuing/Cartas.h"
#include "support/ServidorSmtpPrueba.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "core/Regional.h"
#include "core/gui/Grilla.h"
#include "reports/LectorXlsx.h"
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSettings>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QString TextoDelPdf(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Columna(const Grilla& g, int columna) {
  QStringList r;
  for (int f = 1; f < g.Filas(); ++f) r << g.Texto(f, columna);
  return r;
}

// The rows of the first sheet below the one whose first cell reads `encabezado`, cells joined by
// "|": a number in a currency format as "n:<value>", a date as "f:<dd/MM/yyyy>", text as itself,
// a blank cell as nothing; any other kind of cell as "?<type>:<value>".
QStringList CeldasTipadas(const QString& xlsx, const QString& encabezado) {
  QStringList filas;
  bool debajo = false;
  for (const QList<CeldaXlsx>& fila : LeerCeldas(xlsx)) {
    if (!debajo) {
      debajo = !fila.isEmpty() && fila[0].tipo != u"n" && fila[0].valor == encabezado;
      continue;
    }
    QStringList celdas;
    for (const CeldaXlsx& c : fila) {
      if (c.Vacia()) celdas << QString();
      else if (c.tipo == u"n" && c.formato.contains(u'$')) celdas << QStringLiteral("n:") + c.valor;
      else if (c.tipo == u"n" && c.formato.contains(QLatin1String("yy")))
        celdas << QStringLiteral("f:") + MostrarNumero(c.valor.toDouble(), c.formato);
      else if (c.tipo == u"inlineStr" || c.tipo == u"s" || c.tipo == u"str") celdas << c.valor;
      else celdas << u'?' + c.tipo + u':' + c.valor;
    }
    filas << celdas.join(u'|');
  }
  EXPECT_TRUE(debajo) << "no row " << encabezado.toStdString() << " in " << xlsx.toStdString();
  return filas;
}

class VentanasDeCuentasTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    SqlDirecto(ruta, QString::fromUtf8(kSemillaCobranza));
    ASSERT_TRUE(salida.isValid());
  }

  // What one currency still owes (the active documents less active receipts and credit notes),
  // in the windows' currency format.
  QString PorCobrarSql(const QString& moneda, const QString& condicion = QStringLiteral("1")) {
    return Regional::FormatoMoneda(Moneda::DesdeDiezmilesimos(ConsultaDirecta(ruta, SqlPorCobrar(moneda, condicion)).toLongLong()), 2);
  }
  // `sql` (a sum in ten-thousandths, with %1 for the currency) for pesos and dollars, as the
  // windows' per-currency boxes show it: "$200.00 MN / $16.00 USD".
  QString PorMonedaSql(const QString& sql) {
    QStringList partes;
    for (const char* m : {"MN", "USD"})
      partes << Regional::FormatoMoneda(Moneda::DesdeDiezmilesimos(ConsultaDirecta(ruta, sql.arg(QString::fromLatin1(m))).toLongLong()), 2) +
                    u' ' + QString::fromLatin1(m);
    return partes.join(QStringLiteral(" / "));
  }
  // The same as a spreadsheet cell of CeldasTipadas: "n:1912.5".
  QString PorCobrarSqlCelda(const QString& moneda, const QString& condicion = QStringLiteral("1")) {
    return QStringLiteral("n:") + QString::number(ConsultaDirecta(ruta, SqlPorCobrar(moneda, condicion)).toLongLong() / 10000.0, 'g', 15);
  }

  // Chooses the export folder through the window's folder dialog and exports under `nombre`.
  QString Exportar(QWidget& w, const char* boton, const QString& nombre) {
    dialogos->ResponderTexto(salida.path());
    Control<QPushButton>(w, QStringLiteral("cmdSelCarpeta"))->click();
    Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->setText(nombre);
    dialogos->Limpiar();
    Control<QPushButton>(w, QString::fromLatin1(boton))->click();
    EXPECT_EQ(dialogos->Mostrados().size(), 1u);
    if (dialogos->Mostrados().empty()) return {};
    const auto& d = dialogos->Mostrados().back();
    EXPECT_EQ(d.titulo, QStringLiteral("Exportación finalizada")) << d.texto.toStdString();
    Guardar(d.texto);
    return d.texto;
  }
  // With QUENTA_CAPTURAS set, exported files and window pictures are kept there to be looked at.
  static void Guardar(const QString& archivo) {
    const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
    if (carpeta.isEmpty() || archivo.isEmpty()) return;
    QFile::remove(carpeta + u'/' + QFileInfo(archivo).fileName());
    QFile::copy(archivo, carpeta + u'/' + QFileInfo(archivo).fileName());
  }
  static void Capturar(QWidget& w) {
    const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    w.grab().save(carpeta + u'/' + w.objectName() + QStringLiteral(".png"));
  }

  QString ruta;
  QTemporaryDir salida;
};

TEST_F(VentanasDeCuentasTest, ControlDeCuentasPorClienteYMoneda) {
  frmCtrlCxC w;
  Capturar(w);
  auto* g = Control<Grilla>(w, QStringLiteral("vsCliente"));
  EXPECT_EQ(Columna(*g, 1), QStringList({"1", "1", "2"}));
  EXPECT_EQ(Columna(*g, 2), QStringList({"ACME", "ACME", "ACME"}));
  EXPECT_EQ(Columna(*g, 3), QStringList({"MN", "USD", "MN"}));
  EXPECT_EQ(Columna(*g, 4), QStringList({"$1,332.50", "$100.00", "$580.00"}));
  EXPECT_EQ(g->Texto(1, 4), PorCobrarSql(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 1")));
  EXPECT_EQ(g->Texto(2, 4), PorCobrarSql(QStringLiteral("USD"), QStringLiteral("v.Id_Cliente = 1")));
  EXPECT_EQ(g->Texto(3, 4), PorCobrarSql(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 2")));
  const QString total = PorCobrarSql(QStringLiteral("MN")) + QStringLiteral(" MN / ") + PorCobrarSql(QStringLiteral("USD")) + QStringLiteral(" USD");
  EXPECT_EQ(total, QStringLiteral("$1,912.50 MN / $100.00 USD"));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(), total);

  const QString pdf = Exportar(w, "cmdExportarPdf", QStringLiteral(" Saldos Marzo.pdf "));
  EXPECT_EQ(pdf, salida.filePath(QStringLiteral("SaldosMarzo.pdf")));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtArchivo"))->text(), QStringLiteral("SaldosMarzo"));
  const QString texto = TextoDelPdf(pdf);
  for (const char* e : {"Reporte de Saldos de Clientes", "Al 10/12/2026", "EMPRESA DE PRUEBA SA", "EKU9003173C9",
                        "AV. JUAREZ Nº Ext. 100, CENTRO", "Total por cobrar: $1,912.50 MN / $100.00 USD"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  EXPECT_EQ(texto.count(QRegularExpression(QStringLiteral("ACME +(MN|USD) +\\$"))), 3) << texto.toStdString();

  const QString xlsx = Exportar(w, "cmdExportarXls", QStringLiteral("saldos"));
  const QStringList hoja = LeerHoja(xlsx).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(hoja.size(), 6);
  EXPECT_EQ(hoja.mid(hoja.size() - 6),
            QStringList({"Cliente\tMoneda\tSaldo", "ACME\tMN\t$1,332.50", "ACME\tUSD\t$100.00", "ACME\tMN\t$580.00",
                         "Total por cobrar\tMN\t$1,912.50", "Total por cobrar\tUSD\t$100.00"}));
  // Balances and totals are numbers (in the currency format), never texts; each total per
  // currency as the database sums it.
  EXPECT_EQ(CeldasTipadas(xlsx, QStringLiteral("Cliente")),
            QStringList({"ACME|MN|n:1332.5", "ACME|USD|n:100", "ACME|MN|n:580",
                         "Total por cobrar|MN|" + PorCobrarSqlCelda(QStringLiteral("MN")),
                         "Total por cobrar|USD|" + PorCobrarSqlCelda(QStringLiteral("USD"))}));

  Control<QPushButton>(w, QStringLiteral("cmdImprimir"))->click();
  ASSERT_NE(w.UltimaVistaPrevia(), nullptr);
  w.UltimaVistaPrevia()->close();
}

// A payment written by another program on the same file (a colleague's, on a shared folder) shows
// in the open control once the file is looked at, as the program does every few seconds.
TEST_F(VentanasDeCuentasTest, ElControlAbiertoMuestraElPagoQueGraboOtroPrograma) {
  frmCtrlCxC w;
  w.show();
  CambiosDeDocumentos::Instancia().VigilarArchivo(ruta);
  auto* g = Control<Grilla>(w, QStringLiteral("vsCliente"));
  ASSERT_EQ(g->Texto(3, 4), QStringLiteral("$580.00"));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Recibos (Id, Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, "
                                  "ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto) VALUES (9, 4, '2026-12-01 00:00:00', 'RECIBO', "
                                  "'P', '9', 'ACTIVO', 'MN', 5800000, 800000, 5000000);"
                                  "UPDATE Ventas SET Pagado = 800000, Saldo = 5000000 WHERE Id = 4;"));
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  QApplication::processEvents();
  // 580.00 - 80.00 = 500.00; the pesos' total 1,912.50 - 80.00 = 1,832.50.
  EXPECT_EQ(g->Texto(3, 4), QStringLiteral("$500.00"));
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(), QStringLiteral("$1,832.50 MN / $100.00 USD"));
  CambiosDeDocumentos::Instancia().VigilarArchivo({});
}

TEST_F(VentanasDeCuentasTest, LaCuentaDelClienteSeAbrePorSuIdYSumaSoloLoActivo) {
  frmCtrlCxC w;
  auto* g = Control<Grilla>(w, QStringLiteral("vsCliente"));
  g->setFilaActual(0);
  dialogos->Limpiar();
  Control<QPushButton>(w, QStringLiteral("cmdPlanillaDeCobros"))->click();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Debe seleccionar un cliente de la grilla."));

  // The third row is the second ACME: its statement, not the first one's.
  g->setFilaActual(3);
  Control<QPushButton>(w, QStringLiteral("cmdPlanillaDeCobros"))->click();
  auto* p = w.findChild<frmPlanillaDeCobros*>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isWindow());
  EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(p->Id_Cliente(), 2);
  EXPECT_EQ(Control<QLineEdit>(*p, QStringLiteral("txtRFC"))->text(), QStringLiteral("BBB010101BBB"));
  EXPECT_EQ(Control<QLineEdit>(*p, QStringLiteral("txtContacto"))->text(), QStringLiteral("Beto Dos"));
  auto* gp = Control<Grilla>(*p, QStringLiteral("vsGrilla"));
  // The cancelled invoice is shown marked; it counts in no total.
  EXPECT_EQ(Columna(*gp, 3), QStringList({"FACTURA A 00000003", "FACTURA A 00000004 (CANCELADO)"}));
  EXPECT_EQ(Control<QLineEdit>(*p, QStringLiteral("txtTotal"))->text(), QStringLiteral("$580.00 MN"));
  EXPECT_EQ(Control<QLineEdit>(*p, QStringLiteral("txtSaldo"))->text(),
            PorCobrarSql(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 2")) + QStringLiteral(" MN"));
  p->close();
}

TEST_F(VentanasDeCuentasTest, EstadoDeCuentaPorMonedaConNotasDeCredito) {
  frmPlanillaDeCobros p(1);
  Capturar(p);
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtCliente"))->text(), QStringLiteral("ACME"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtEmail"))->text(), QStringLiteral("uno@acme.mx"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtcelular"))->text(), QStringLiteral("5510001"));
  auto* g = Control<Grilla>(p, QStringLiteral("vsGrilla"));
  EXPECT_EQ(Columna(*g, 1), QStringList({"1", "2", "3", "9"}));
  EXPECT_EQ(Columna(*g, 3), QStringList({"FACTURA A 00000001", "NOTA DE VENTA 00000045", "FACTURA A 00000002",
                                         "NOTA DE VENTA 00000046"}));
  EXPECT_EQ(Columna(*g, 4), QStringList({"MN", "MN", "USD", "MN"}));
  // 1,160.00 with a credit note of 160.00 and nothing paid owes 1,000.00.
  EXPECT_EQ(g->Texto(1, 9), QStringLiteral("$1,160.00"));
  EXPECT_EQ(g->Texto(1, 11), QStringLiteral("$160.00"));
  EXPECT_EQ(g->Texto(1, 12), QStringLiteral("$1,000.00"));
  // The cancelled receipt of 100.00 was replaced by one of 200.00.
  EXPECT_EQ(g->Texto(2, 10), QStringLiteral("$200.00"));
  EXPECT_EQ(g->Texto(2, 12), QStringLiteral("$322.00"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtTotal"))->text(), QStringLiteral("$1,692.50 MN / $116.00 USD"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtCobrado"))->text(), QStringLiteral("$200.00 MN / $16.00 USD"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtTotalNotasCreditos"))->text(), QStringLiteral("$160.00 MN / $0.00 USD"));
  // The same sums from the documents, the active receipts and the active credit notes themselves.
  const QString activas = QStringLiteral("v.Id_Cliente = 1 AND v.Status = 'ACTIVO' AND ifnull(nullif(trim(v.Moneda), ''), 'MN') = '%1'");
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtTotal"))->text(),
            PorMonedaSql(QStringLiteral("SELECT ifnull(sum(v.Total), 0) FROM Ventas v WHERE ") + activas));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtCobrado"))->text(),
            PorMonedaSql(QStringLiteral("SELECT ifnull(sum(r.ImpPagado), 0) FROM Recibos r JOIN Ventas v ON v.Id = r.Id_Factura "
                                        "WHERE r.status = 'ACTIVO' AND ") + activas));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtTotalNotasCreditos"))->text(),
            PorMonedaSql(QStringLiteral("SELECT ifnull(sum(n.Total), 0) FROM Notas_de_Creditos n JOIN Ventas v ON v.Id = n.Id_Venta "
                                        "WHERE n.Status = 'ACTIVO' AND ") + activas));
  const QString saldo = PorCobrarSql(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 1")) + QStringLiteral(" MN / ") +
                        PorCobrarSql(QStringLiteral("USD"), QStringLiteral("v.Id_Cliente = 1")) + QStringLiteral(" USD");
  EXPECT_EQ(saldo, QStringLiteral("$1,332.50 MN / $100.00 USD"));
  EXPECT_EQ(Control<QLineEdit>(p, QStringLiteral("txtSaldo"))->text(), saldo);

  const QString texto = TextoDelPdf(Exportar(p, "cmdExportarPdf", QStringLiteral("cuenta")));
  for (const char* e : {"Detalle de saldos pendientes", "Cliente: ACME", "RFC: AAA010101AAA", "NOTA DE VENTA 00000045",
                        "AV. JUAREZ Nº Ext. 100, CENTRO", "Por Cobrar: $1,332.50 MN / $100.00 USD"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  const QString xlsx = Exportar(p, "cmdExportarXls", QStringLiteral("cuenta"));
  const QStringList hoja = LeerHoja(xlsx).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(hoja.size(), 7);
  EXPECT_EQ(hoja[hoja.size() - 6], QStringLiteral("05/11/2026\tFACTURA A 00000001\tMN\t$1,000.00\t$0.00\t$1,000.00\t"
                                                  "$160.00\t$1,160.00\t$0.00\t$160.00\t$1,000.00"));
  // Dates are dates and amounts numbers; the four sums of each currency close the sheet under
  // their columns (Total, Pagado, Notas de Crédito, Saldo).
  EXPECT_EQ(CeldasTipadas(xlsx, QStringLiteral("Fecha")),
            QStringList({"f:05/11/2026|FACTURA A 00000001|MN|n:1000|n:0|n:1000|n:160|n:1160|n:0|n:160|n:1000",
                         "f:06/11/2026|NOTA DE VENTA 00000045|MN|n:500|n:50|n:450|n:72|n:522|n:200|n:0|n:322",
                         "f:07/11/2026|FACTURA A 00000002|USD|n:100|n:0|n:100|n:16|n:116|n:16|n:0|n:100",
                         "f:13/11/2026|NOTA DE VENTA 00000046|MN|n:10.5|n:0|n:10.5|n:0|n:10.5|n:0|n:0|n:10.5",
                         "|Totales|MN|||||n:1692.5|n:200|n:160|" +
                             PorCobrarSqlCelda(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 1")),
                         "|Totales|USD|||||n:116|n:16|n:0|" +
                             PorCobrarSqlCelda(QStringLiteral("USD"), QStringLiteral("v.Id_Cliente = 1"))}));
}

TEST_F(VentanasDeCuentasTest, SinDeudasLaListaQuedaVaciaYElTotalEnCero) {
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO'"));
  frmCtrlCxC w;
  EXPECT_EQ(Control<Grilla>(w, QStringLiteral("vsCliente"))->Filas(), 1);
  EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(), QStringLiteral("$0.00 MN"));
  dialogos->Limpiar();
  Control<QPushButton>(w, QStringLiteral("cmdPlanillaDeCobros"))->click();
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Debe seleccionar un cliente de la grilla."));
  EXPECT_TRUE(TextoDelPdf(Exportar(w, "cmdExportarPdf", QStringLiteral("vacio"))).contains(QStringLiteral("Total por cobrar: $0.00 MN")));
}

// The print and exit buttons of the three receivables windows say what they do when pointed at.
TEST_F(VentanasDeCuentasTest, LosBotonesDeImprimirYSalirTienenSuAyuda) {
  frmCtrlCxC w;
  frmPlanillaDeCobros p(1);
  frmClienteMoroso m(1);
  const struct {
    QWidget* ventana;
    const char* imprimir;
    const char* salir;
  } casos[] = {{&w, "Imprimir Reporte", "Salir"}, {&p, "Imprimir reporte", "Salir"}, {&m, "Imprimir", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ventana->objectName().toStdString());
    EXPECT_EQ(Control<QPushButton>(*c.ventana, QStringLiteral("cmdImprimir"))->toolTip(), QString::fromUtf8(c.imprimir));
    EXPECT_EQ(Control<QPushButton>(*c.ventana, QStringLiteral("cmdSalir"))->toolTip(), QString::fromUtf8(c.salir));
  }
}

TEST_F(VentanasDeCuentasTest, UnaExportacionFallidaSeInformaYNuncaComoFinalizada) {
  // The chosen folder is gone by the time of the export.
  const QString carpeta = salida.filePath(QStringLiteral("borrada"));
  frmCtrlCxC w;
  frmPlanillaDeCobros p(1);
  frmClienteMoroso m(1);
  const std::pair<QWidget*, const char*> casos[] = {{&w, "cmdExportarPdf"}, {&w, "cmdExportarXls"}, {&p, "cmdExportarPdf"},
                                                    {&p, "cmdExportarXls"}, {&m, "cmdExportarPdf"}};
  for (const auto& [ventana, boton] : casos) {
    dialogos->ResponderTexto(carpeta);
    Control<QPushButton>(*ventana, QStringLiteral("cmdSelCarpeta"))->click();
    Control<QLineEdit>(*ventana, QStringLiteral("txtArchivo"))->setText(QStringLiteral("saldos"));
    dialogos->Limpiar();
    Control<QPushButton>(*ventana, QString::fromLatin1(boton))->click();
    ASSERT_EQ(dialogos->Mostrados().size(), 1u) << boton;
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico) << boton;
    EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("No se pudo exportar el reporte."))) << boton;
    EXPECT_FALSE(QDir(carpeta).exists()) << boton;
  }
}

TEST_F(VentanasDeCuentasTest, ClienteMorosoListaLoAbiertoYEnviaElResumenSoloSiElPdfExiste) {
  const QString clave = QStringLiteral("Cl4ve de prueba!");
  ServidorSmtpPrueba smtp(clave);
  ASSERT_TRUE(smtp.Activo());
  Ajustes::Leer(QStringLiteral("Correo/Servidor"));
  {
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), smtp.puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), QStringLiteral("cobranza@emisor.mx"));
    ini.setValue(QStringLiteral("Correo/Clave"), clave);
    ini.setValue(QStringLiteral("Correo/CABundle"), smtp.Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 30);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 60);
  }
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET email = 'ventas@emisor.mx' WHERE Id = 1"));

  // Customer 2: the open invoice only (the cancelled one is left out).
  {
    frmClienteMoroso m(2);
    EXPECT_EQ(Columna(*Control<Grilla>(m, QStringLiteral("vsGrilla")), 2), QStringList({"FACTURA A00000003"}));
  }
  // Customer 4 owes nothing: the message, and print and export disabled.
  dialogos->Limpiar();
  {
    frmClienteMoroso m(4);
    EXPECT_EQ(dialogos->Textos(), QStringList({"El cliente no tiene cuentas por cobrar"}));
    EXPECT_FALSE(Control<QPushButton>(m, QStringLiteral("cmdImprimir"))->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(m, QStringLiteral("cmdExportarPdf"))->isEnabled());
  }

  frmClienteMoroso m(1);
  Capturar(m);
  auto* g = Control<Grilla>(m, QStringLiteral("vsGrilla"));
  EXPECT_EQ(Columna(*g, 2), QStringList({"FACTURA A00000001", "NOTA DE VENTA 00000045", "FACTURA A00000002",
                                         "NOTA DE VENTA 00000046"}));
  // The open amount is net of the credit note: 1,160.00 less 160.00.
  EXPECT_EQ(Columna(*g, 6), QStringList({"$1,000.00", "$322.00", "$100.00", "$10.50"}));
  const QString saldo = PorCobrarSql(QStringLiteral("MN"), QStringLiteral("v.Id_Cliente = 1")) + QStringLiteral(" MN / ") +
                        PorCobrarSql(QStringLiteral("USD"), QStringLiteral("v.Id_Cliente = 1")) + QStringLiteral(" USD");
  EXPECT_EQ(Control<QLineEdit>(m, QStringLiteral("txtTotalSaldo"))->text(), saldo);
  // Every active document of customer 1 is open, so the other two sums are those of its active
  // documents and of their active receipts.
  EXPECT_EQ(Control<QLineEdit>(m, QStringLiteral("txtTotal"))->text(), QStringLiteral("$1,692.50 MN / $116.00 USD"));
  EXPECT_EQ(Control<QLineEdit>(m, QStringLiteral("txtTotalCobrado"))->text(), QStringLiteral("$200.00 MN / $16.00 USD"));
  const QString activas = QStringLiteral("v.Id_Cliente = 1 AND v.Status = 'ACTIVO' AND ifnull(nullif(trim(v.Moneda), ''), 'MN') = '%1'");
  EXPECT_EQ(Control<QLineEdit>(m, QStringLiteral("txtTotal"))->text(),
            PorMonedaSql(QStringLiteral("SELECT ifnull(sum(v.Total), 0) FROM Ventas v WHERE ") + activas));
  EXPECT_EQ(Control<QLineEdit>(m, QStringLiteral("txtTotalCobrado"))->text(),
            PorMonedaSql(QStringLiteral("SELECT ifnull(sum(r.ImpPagado), 0) FROM Recibos r JOIN Ventas v ON v.Id = r.Id_Factura "
                                        "WHERE r.status = 'ACTIVO' AND ") + activas));

  // The address decides the mail button.
  auto* email = Control<QLineEdit>(m, QStringLiteral("txtEmail"));
  auto* mail = Control<QPushButton>(m, QStringLiteral("cmdSendMail"));
  EXPECT_TRUE(mail->isEnabled());
  email->setText(QStringLiteral("uno@acme"));
  EXPECT_FALSE(mail->isEnabled());
  email->setText(QStringLiteral("uno@acme.mx"));
  EXPECT_TRUE(mail->isEnabled());

  Control<QPushButton>(m, QStringLiteral("Command4"))->click();
  EXPECT_EQ(Control<QPlainTextEdit>(m, QStringLiteral("txtMailCobranza"))->toPlainText(), CartaBreve().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // The letter as the window shows it, accents included, is what the customer reads.
  const QString carta = QStringLiteral("Le recordamos su saldo.\nAtención: Cobranza, Peña y Compañía");
  Control<QPlainTextEdit>(m, QStringLiteral("txtMailCobranza"))->setPlainText(carta);

  // The attachment cannot be written (a folder holds its name): reported, nothing sent.
  const QString adjunto = ObtenerCarpetaTemporal() + QStringLiteral("/CxCAAA010101AAA.pdf");
  ASSERT_TRUE(QDir().mkpath(adjunto));
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  mail->click();
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[1].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(smtp.Recibidos(), 0);
  ASSERT_TRUE(QDir(adjunto).removeRecursively());

  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  mail->click();
  ASSERT_EQ(smtp.Recibidos(), 1) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("Mail enviado"));
  const QJsonObject sobre = smtp.Sobre(1);
  EXPECT_EQ(sobre[QStringLiteral("destinatarios")].toArray().at(0).toString(), QStringLiteral("uno@acme.mx"));
  EXPECT_EQ(sobre[QStringLiteral("encabezados")].toObject()[QStringLiteral("Subject")].toString(),
            QStringLiteral("Resumen de saldos pendientes"));
  EXPECT_EQ(QString::fromUtf8(smtp.Archivo(1, QStringLiteral("cuerpo.bin"))), carta);
  const QByteArray pdf = smtp.Archivo(1, QStringLiteral("adjunto-1.bin"));
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  QFile copia(salida.filePath(QStringLiteral("CxCAAA010101AAA.pdf")));
  ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
  copia.write(pdf);
  copia.close();
  Guardar(copia.fileName());
  const QString texto = TextoDelPdf(copia.fileName());
  for (const char* e : {"Resumen de Cuentas por Pagar al 10/12/2026", "Cliente: ACME", "RFC: AAA010101AAA",
                        "AV. JUAREZ Nº Ext. 100, CENTRO",
                        "Le recordamos su saldo.", "NOTA DE VENTA 00000045", "Saldo Pendiente: $1,332.50 MN / $100.00 USD"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
  // The attachment lives only while the mail is sent.
  EXPECT_FALSE(QFile::exists(adjunto));
}

} // namespace

namespace {

// An amount another tool stored that is no number in customer 2's invoice A 3: the control and
// the statement sum no such value (SQLite would take a text as 0, and an infinite balance would
// drop the invoice from the statement's sums): their totals say so and one box names the
// invoice and the value. The statement sums Total and Pagado too; the control only balances.
TEST_F(VentanasDeCuentasTest, UnImporteQueNoEsNumeroNoEntraEnLosTotales) {
  const struct {
    const char *columna, *valor, *mostrado;
    bool enElControl;
    // Whether the customer's row is listed: the balances the database keeps take a balance that
    // is no number as 0, so a customer owing only that is not listed; one listed says so.
    bool filaListada;
  } casos[] = {
      {"Saldo", "'NaN'", "Saldo = «NaN»", true, false},
      {"Total_NC", "'inf'", "Total_NC = «inf»", true, true},
      {"Saldo", "9e999", "Saldo = «inf»", true, false},
      {"Total", "'abc'", "Total = «abc»", false, true},
      {"Pagado", "-9e999", "Pagado = «-inf»", false, true},
  };
  const QString no = QStringLiteral("No calculable");
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " = " + c.valor);
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Total = 5800000, Pagado = 0, Total_NC = 0, Saldo = 5800000 WHERE Id = 4;"
                                    "UPDATE Ventas SET %1 = %2 WHERE Id = 4")
                         .arg(QLatin1String(c.columna), QLatin1String(c.valor)));
    const QString aviso = QStringLiteral("Los totales no se pueden calcular: la factura A 3 (%1) guarda un valor que no "
                                         "es un número donde va un importe. Corrija esa venta y vuelva a consultar.")
                              .arg(QString::fromUtf8(c.mostrado));
    dialogos->Limpiar();
    {
      frmCtrlCxC w;
      auto* g = Control<Grilla>(w, QStringLiteral("vsCliente"));
      if (c.enElControl) {
        EXPECT_EQ(dialogos->Textos(), QStringList{aviso});
        EXPECT_EQ(Columna(*g, 4), c.filaListada ? QStringList({"$1,332.50", "$100.00", no})
                                                : QStringList({"$1,332.50", "$100.00"}));
        EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(), no);
      } else {
        EXPECT_EQ(dialogos->Textos(), QStringList{});
        EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalCliente"))->text(),
                  QStringLiteral("$1,912.50 MN / $100.00 USD"));
      }
    }
    dialogos->Limpiar();
    frmPlanillaDeCobros p(2);
    EXPECT_EQ(dialogos->Textos(), QStringList{aviso});
    for (const char* caja : {"txtTotal", "txtCobrado", "txtTotalNotasCreditos", "txtSaldo"})
      EXPECT_EQ(Control<QLineEdit>(p, QString::fromLatin1(caja))->text(), no) << caja;
    // The collection summary of that customer: no totals, nothing to print or send.
    dialogos->Limpiar();
    {
      frmClienteMoroso m(2);
      EXPECT_EQ(dialogos->Textos(), QStringList{aviso});
      for (const char* caja : {"txtTotal", "txtTotalCobrado", "txtTotalSaldo"})
        EXPECT_EQ(Control<QLineEdit>(m, QString::fromLatin1(caja))->text(), no) << caja;
      EXPECT_FALSE(Control<QPushButton>(m, QStringLiteral("cmdSendMail"))->isEnabled());
    }
    // The other customer's statement is summed as before.
    dialogos->Limpiar();
    frmPlanillaDeCobros otro(3);
    EXPECT_EQ(dialogos->Textos(), QStringList{});
    EXPECT_NE(Control<QLineEdit>(otro, QStringLiteral("txtSaldo"))->text(), no);
  }
}

} // namespace
