#pragma once
// What a window owes a user with a 1024x768 screen: it fits, and its boxes show their whole text.
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// The room a window has on a 1024x768 screen: the whole width, the height less a title bar.
inline constexpr int kAnchoDePantalla = 1024;
inline constexpr int kAltoDePantalla = 768 - 32;

// The window fits that room: the least its layout lets it shrink to (its own minimum size where
// it sets one), and the size it opens with, except for a child of the main window, which the main
// window shrinks to its area as far as that minimum allows.
inline void ComprobarQueCabe(const QWidget& w, bool hijaDelPrincipal = false) {
  const QSize pedido = w.minimumSize(), sugerido = w.minimumSizeHint();
  const QSize minimo(pedido.width() > 0 ? pedido.width() : sugerido.width(),
                     pedido.height() > 0 ? pedido.height() : sugerido.height());
  const std::string nombre = w.objectName().toStdString();
  EXPECT_LE(minimo.width(), kAnchoDePantalla) << nombre;
  EXPECT_LE(minimo.height(), kAltoDePantalla) << nombre;
  if (hijaDelPrincipal) return;
  EXPECT_LE(w.width(), kAnchoDePantalla) << nombre;
  EXPECT_LE(w.height(), kAltoDePantalla) << nombre;
}

// The box shows all of its (non-empty) text: the text's width and the box's frame and margins
// (a few pixels each side) within the box's width.
inline void ComprobarTextoEntero(const QLineEdit* caja) {
  ASSERT_NE(caja, nullptr);
  const std::string nombre = caja->objectName().toStdString();
  EXPECT_FALSE(caja->text().isEmpty()) << nombre << " shows nothing to look at";
  EXPECT_LE(caja->fontMetrics().horizontalAdvance(caja->text()) + 10, caja->width())
      << nombre << " cuts \"" << caja->text().toStdString() << "\"";
}

// With QUENTA_CAPTURAS set, the window's picture is kept there as `nombre`.png to be looked at.
inline void CapturarVentana(QWidget& w, const QString& nombre) {
  const QString carpeta = qEnvironmentVariable("QUENTA_CAPTURAS");
  if (!carpeta.isEmpty()) w.grab().save(carpeta + u'/' + nombre + QStringLiteral(".png"));
}
