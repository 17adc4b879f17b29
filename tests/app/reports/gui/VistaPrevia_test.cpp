// The report preview: modeless, every page of the report, gone when closed.
#include "reports/gui/VistaPrevia.h"
#include "support/EntornoPrueba.h"
#include "support/MensajesGuion.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace Reportes;

// Builds 30 rows by hand and lays them out with Generar first, so the page count is known before
// the preview exists and can be compared with what the dialog drew.
TEST(VistaPrevia, MuestraTodasLasPaginasSinBloquearYSeBorraAlCerrar) {
  AsegurarAplicacion();
  Reporte r;
  // Heights are in twips, 1440 to the inch: 30 rows of 1000 need 30000, and a Letter sheet is
  // 15840 high, so the list must run over more than one page.
  r.detalle.alto = 1000;
  r.detalle.controles << Campo(QStringLiteral("fldTexto"), {0, 0, 3000, 1000}, QStringLiteral("texto"));
  r.piePagina.alto = 300;
  r.piePagina.controles << CampoDePagina(QStringLiteral("fldPagina"), {0, 0, 600, 300}, Tipo::NumeroDePagina);
  r.campos = {QStringLiteral("texto")};
  QList<QStringList> filas;
  for (int i = 0; i < 30; ++i) filas.append({QStringLiteral("fila %1").arg(i)});
  r.PonerFilas(filas);
  const Documento doc = r.Generar();
  ASSERT_GT(doc.paginas.size(), 1);

  // QPointer turns null when the dialog is destroyed, which is how the last check sees the
  // deletion; a plain pointer would dangle.
  QPointer<QPrintPreviewDialog> d = MostrarVistaPrevia(doc, QStringLiteral("Listado"));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Listado"));
  auto* vista = d->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(vista, nullptr);
  vista->updatePreview();
  QApplication::processEvents();
  EXPECT_EQ(vista->pageCount(), doc.paginas.size());
  d->close();
  QApplication::processEvents();
  // processEvents leaves DeferredDelete events in the queue, so the deletion that follows closing
  // has to be delivered explicitly; the null receiver means every object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
}

TEST(VistaPrevia, EscapeCierraSoloCuandoSePide) {
  AsegurarAplicacion();
  for (const bool cierra : {true, false}) {
    Reporte r;
    r.PonerFilas({});
    QPointer<QPrintPreviewDialog> d = MostrarVistaPrevia(r.Generar(), QStringLiteral("Vista"), nullptr, cierra);
    ASSERT_TRUE(d);
    QApplication::processEvents();
    // Escape goes where a real key press would, to the widget with the focus, so a child that
    // swallowed it would show up here. When no widget has the focus, the dialog itself gets the
    // key.
    QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : d.data();
    QTest::keyClick(destino, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.isNull(), cierra) << cierra;
    // Frees the dialog that survived the false pass. After the true pass the pointer is null, and
    // deleting null does nothing.
    delete d.data();
  }
}

namespace {

// Rows 1000 twips high with a 300-twip page footer on Letter with inch margins: 12 rows a page
// (the body runs from 1440 to 14100).
Reporte DeDoceFilasPorPagina() {
  Reporte r;
  // The body is 14100 - 1440 = 12660 twips, which holds 12 rows of 1000 and leaves 660 unused. The
  // page arithmetic of the tests below rests on this height.
  r.detalle.alto = 1000;
  r.detalle.controles << Campo(QStringLiteral("fldTexto"), {0, 0, 3000, 1000}, QStringLiteral("texto"));
  r.piePagina.alto = 300;
  r.piePagina.controles << CampoDePagina(QStringLiteral("fldPagina"), {0, 0, 600, 300}, Tipo::NumeroDePagina);
  r.campos = {QStringLiteral("texto")};
  return r;
}

// Each row carries its own index in its text, so a test can work out what page n, counted from 0,
// must show: rows 12n to 12n + 11.
QList<QStringList> Filas(int n) {
  QList<QStringList> filas;
  for (int i = 0; i < n; ++i) filas.append({QStringLiteral("fila %1").arg(i)});
  return filas;
}

// The preview of `filas` rows, the rows its pages read counted in `leidas`.
VistaDeReporte* Vista(const QList<QStringList>& filas, std::shared_ptr<qint64> leidas) {
  // This copy gets all the rows and serves only to find where each page starts. The view receives
  // a second layout without rows and gets them through the reader.
  Reporte r = DeDoceFilasPorPagina();
  r.PonerFilas(filas);
  // The reader captures by value because the view can call it after this function has returned;
  // the copied shared_ptr keeps one counter common to the test and the view.
  return MostrarVistaDeReporte(PaginasDeReporte(DeDoceFilasPorPagina(), r.IniciosDePagina(),
                                                [filas, leidas](qint64 desde, int cuantas) {
                                                  // mid cuts the run at the end of the list, so fewer
                                                  // rows than asked may come back, and the counter
                                                  // adds the rows really handed over.
                                                  const QList<QStringList> run = filas.mid(desde, cuantas);
                                                  *leidas += run.size();
                                                  return run;
                                                }),
                               QStringLiteral("Listado largo"));
}

QStringList FilasDe(const QStringList& textos) { return textos.filter(QStringLiteral("fila ")); }

} // namespace

TEST(VistaDeReporte, MuestraLaPaginaPedidaConSusFilasYGuardaPocas) {
  AsegurarAplicacion();
  auto leidas = std::make_shared<qint64>(0);
  QPointer<VistaDeReporte> v = Vista(Filas(10000), leidas);
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->isModal());
  // 10,000 rows at 12 a page: 834 pages, the last with rows 9996 to 9999.
  EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("lblPaginas"))->text(), QStringLiteral("/ 834"));
  (void)v->grab();
  // Pages count from 0 in PaginaActual and TextosDeLaPagina but from 1 in the text box. The grab
  // before a check paints the view at once, without waiting for the event loop.
  EXPECT_EQ(v->PaginaActual(), 0);
  EXPECT_EQ(FilasDe(v->TextosDeLaPagina(0)).first(), QStringLiteral("fila 0"));

  auto* pagina = v->findChild<QLineEdit*>(QStringLiteral("txtPagina"));
  ASSERT_NE(pagina, nullptr);
  pagina->setText(QStringLiteral("500"));
  QTest::keyClick(pagina, Qt::Key_Return);
  (void)v->grab();
  EXPECT_EQ(v->PaginaActual(), 499);
  QStringList esperadas;
  // From 5988 to 5999. The whole list is compared, so a missing, repeated or displaced row fails.
  for (int f = 12 * 499; f < 12 * 500; ++f) esperadas << QStringLiteral("fila %1").arg(f);
  EXPECT_EQ(FilasDe(v->TextosDeLaPagina(499)), esperadas);

  // Going on page after page keeps only the last few laid out.
  auto* siguiente = v->findChild<QAction*>(QStringLiteral("accPaginaSiguiente"));
  ASSERT_NE(siguiente, nullptr);
  // Each button shows the picture Qt's preview shows for it.
  for (const char* accion : {"accAjustarAncho", "accAjustarPagina", "accAcercar", "accAlejar", "accPrimeraPagina",
                             "accPaginaAnterior", "accPaginaSiguiente", "accUltimaPagina", "accImprimir"}) {
    auto* a = v->findChild<QAction*>(QString::fromLatin1(accion));
    ASSERT_NE(a, nullptr) << accion;
    EXPECT_FALSE(a->icon().pixmap(24).isNull()) << accion;
  }
  for (int i = 0; i < 40; ++i) {
    siguiente->trigger();
    (void)v->grab();
    ASSERT_LE(v->PaginasGuardadas().size(), VistaDeReporte::kPaginasGuardadas);
  }
  // 499 + 40 steps = 539. Page 499 has been pushed out by then, and a page that is not kept gives
  // an empty list of texts.
  EXPECT_EQ(v->PaginaActual(), 539);
  EXPECT_TRUE(v->PaginasGuardadas().contains(539));
  EXPECT_FALSE(v->PaginasGuardadas().contains(499));
  EXPECT_TRUE(v->TextosDeLaPagina(499).isEmpty());

  v->findChild<QAction*>(QStringLiteral("accUltimaPagina"))->trigger();
  (void)v->grab();
  EXPECT_EQ(v->PaginaActual(), 833);
  EXPECT_EQ(FilasDe(v->TextosDeLaPagina(833)),
            QStringList({"fila 9996", "fila 9997", "fila 9998", "fila 9999"}));
  // Rows are read for the pages shown, never the whole list: a few runs for the 45 pages visited.
  EXPECT_LT(*leidas, 10000 / 2);
  v->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(v.isNull());
}

TEST(VistaDeReporte, ImprimirEnUnPdfDaCadaPaginaConSusFilas) {
  AsegurarAplicacion();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto leidas = std::make_shared<qint64>(0);
  // 100 rows: 8 pages of 12 and one of 4.
  QPointer<VistaDeReporte> v = Vista(Filas(100), leidas);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->Paginas(), 9);
  const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
  v->Impresora()->setOutputFormat(QPrinter::PdfFormat);
  v->Impresora()->setOutputFileName(pdf);
  v->findChild<QAction*>(QStringLiteral("accImprimir"))->trigger();
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // pdftotext must be installed: if it cannot start, waitForFinished returns false and the test
  // stops here. The lone dash among its arguments sends the text to standard output.
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
  // one, which SkipEmptyParts drops.
  const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
  ASSERT_EQ(paginas.size(), 9) << texto.toStdString();
  for (int n = 0; n < 9; ++n) {
    QStringList filas;
    for (const QString& l : paginas[n].split(u'\n'))
      if (l.trimmed().startsWith(QStringLiteral("fila "))) filas << l.trimmed();
    QStringList esperadas;
    // For the last page, n = 8, this runs from 96 up to min(108, 100), giving the four rows 96 to
    // 99.
    for (int f = 12 * n; f < qMin(12 * n + 12, 100); ++f) esperadas << QStringLiteral("fila %1").arg(f);
    EXPECT_EQ(filas, esperadas) << "página " << n + 1;
    EXPECT_TRUE(paginas[n].contains(QString::number(n + 1))) << "página " << n + 1;
  }
  v->close();
}

// A list of 600 rows whose reads fail past the first run (the file gone, a lock): the pages past it
// are not shown nor printed as if whole, and the clerk is told, once.
TEST(VistaDeReporte, UnaLecturaFallidaNoPasaPorElReporteEntero) {
  AsegurarAplicacion();
  MensajesGuion dialogos;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QList<QStringList> filas = Filas(600);
  Reporte r = DeDoceFilasPorPagina();
  r.PonerFilas(filas);
  const auto lector = [filas](qint64 desde, int cuantas) {
    // A failed read is an empty answer. Page 1 holds rows 0 to 11, inside the first run, and page
    // 50 holds rows 588 to 599, past it, so the two ends of the list show both cases.
    return desde >= PaginasDeReporte::kFilasPorRun ? QList<QStringList>() : filas.mid(desde, cuantas);
  };
  QPointer<VistaDeReporte> v = MostrarVistaDeReporte(
      PaginasDeReporte(DeDoceFilasPorPagina(), r.IniciosDePagina(), lector, filas.size()), QStringLiteral("Listado"));
  ASSERT_TRUE(v);
  ASSERT_EQ(v->Paginas(), 50);
  (void)v->grab();
  QApplication::processEvents();
  // The first page's rows were all read: nothing to say yet.
  EXPECT_EQ(FilasDe(v->TextosDeLaPagina(0)).size(), 12);
  EXPECT_TRUE(dialogos.Mostrados().empty());
  v->findChild<QAction*>(QStringLiteral("accUltimaPagina"))->trigger();
  (void)v->grab();
  QApplication::processEvents();
  // Leaves the last page and returns to it so that the failure is met again; the single message
  // counted below shows that the warning is not repeated.
  v->findChild<QAction*>(QStringLiteral("accPrimeraPagina"))->trigger();
  v->findChild<QAction*>(QStringLiteral("accUltimaPagina"))->trigger();
  QApplication::processEvents();
  ASSERT_EQ(dialogos.Mostrados().size(), 1u);
  EXPECT_EQ(dialogos.Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_EQ(dialogos.Mostrados()[0].texto,
            QStringLiteral("No se pudieron leer todas las filas del reporte: las páginas que se muestran pueden estar incompletas."));

  dialogos.Limpiar();
  const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
  v->Impresora()->setOutputFormat(QPrinter::PdfFormat);
  v->Impresora()->setOutputFileName(pdf);
  {
    // The file is closed at the end of this block, so its text is on disk before printing starts.
    QFile viejo(pdf);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("el de antes");
  }
  bool sinLeer = false;
  // Called directly, ImprimirPaginas reports the failure through its result and the flag; the
  // action then tries again, and one message in all is expected from the two attempts.
  EXPECT_FALSE(v->ImprimirPaginas(&sinLeer));
  EXPECT_TRUE(sinLeer);
  v->findChild<QAction*>(QStringLiteral("accImprimir"))->trigger();
  ASSERT_EQ(dialogos.Mostrados().size(), 1u);
  EXPECT_EQ(dialogos.Mostrados()[0].texto,
            QStringLiteral("No se pudieron leer todas las filas del reporte; la impresión se canceló."));
  // The file that was there stays; nothing else is left in the folder.
  QFile quedo(pdf);
  ASSERT_TRUE(quedo.open(QIODevice::ReadOnly));
  EXPECT_EQ(quedo.readAll(), QByteArray("el de antes"));
  // QDir::Hidden also lists hidden files, so a leftover temporary file would show under either
  // kind of name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("impreso.pdf")});
  v->close();
}

TEST(VistaDeReporte, EscapeCierraSoloCuandoSePide) {
  AsegurarAplicacion();
  for (const bool cierra : {true, false}) {
    Reporte r = DeDoceFilasPorPagina();
    r.PonerFilas(Filas(30));
    QPointer<VistaDeReporte> d = MostrarVistaDeReporte(
        PaginasDeReporte(DeDoceFilasPorPagina(), r.IniciosDePagina(),
                         [](qint64 desde, int cuantas) { return Filas(30).mid(desde, cuantas); }),
        QStringLiteral("Vista"), nullptr, cierra);
    ASSERT_TRUE(d);
    QApplication::processEvents();
    QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : d.data();
    QTest::keyClick(destino, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.isNull(), cierra) << cierra;
    delete d.data();
  }
}
