// The report preview: modeless, every page of the report, gone when closed.
#include "reports/gui/VistaPrevia.h"
#include "support/EntornoPrueba.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace Reportes;

TEST(VistaPrevia, MuestraTodasLasPaginasSinBloquearYSeBorraAlCerrar) {
  AsegurarAplicacion();
  Reporte r;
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
    QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : d.data();
    QTest::keyClick(destino, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.isNull(), cierra) << cierra;
    delete d.data();
  }
}
