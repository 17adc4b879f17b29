/*
 * Puts the program's questions and notices on screen as modal Qt dialogs and turns the user's
 * action into the plain values of the Mensajes interface. Each dialog takes the active window as
 * parent, and the question dialogs block their caller until closed. Progress is the exception: the
 * caller gets an object, keeps reporting to it, and learns from each report whether the user has
 * cancelled.
 */
#include "core/gui/MensajesQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* Dueno() { return QApplication::activeWindow(); }

QMessageBox::Icon IconoQt(Mensajes::Icono i) {
  switch (i) {
  case Mensajes::Icono::Ninguno: return QMessageBox::NoIcon;
  case Mensajes::Icono::Informacion: return QMessageBox::Information;
  case Mensajes::Icono::Exclamacion: return QMessageBox::Warning;
  case Mensajes::Icono::Critico: return QMessageBox::Critical;
  case Mensajes::Icono::Pregunta: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

} // namespace

Mensajes::Respuesta MensajesQt::Mostrar(Icono icono, const QString& titulo, const QString& texto, Botones botones) {
  QMessageBox caja(IconoQt(icono), titulo, texto, QMessageBox::NoButton, Dueno());
  // Carriage returns of the program's texts are line breaks.
  caja.setText(QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
  auto boton = [&](const char* t, QMessageBox::ButtonRole rol) {
    return caja.addButton(QString::fromUtf8(t), rol);
  };
  QAbstractButton* aceptar = nullptr;
  QAbstractButton* si = nullptr;
  QAbstractButton* no = nullptr;
  switch (botones) {
  case Botones::Aceptar: aceptar = boton("Aceptar", QMessageBox::AcceptRole); break;
  case Botones::AceptarCancelar:
    aceptar = boton("Aceptar", QMessageBox::AcceptRole);
    caja.setEscapeButton(boton("Cancelar", QMessageBox::RejectRole));
    break;
  case Botones::SiNo:
    si = boton("Sí", QMessageBox::YesRole);
    no = boton("No", QMessageBox::NoRole);
    // Escape counts as No here, since this set has no cancel button.
    caja.setEscapeButton(no);
    break;
  case Botones::SiNoCancelar:
    si = boton("Sí", QMessageBox::YesRole);
    no = boton("No", QMessageBox::NoRole);
    caja.setEscapeButton(boton("Cancelar", QMessageBox::RejectRole));
    break;
  }
  // A box shown during slow work (the busy pointer on) still gets the normal pointer.
  const bool ocupado = QGuiApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow pushed here must be popped after exec, which brings
  // the busy pointer back.
  if (ocupado) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  caja.exec();
  if (ocupado) QGuiApplication::restoreOverrideCursor();
  QAbstractButton* pulsado = caja.clickedButton();
  // Buttons not offered stay null, so pulsado is tested first; otherwise no click at all would
  // match one of them.
  if (pulsado && pulsado == aceptar) return Respuesta::Aceptar;
  if (pulsado && pulsado == si) return Respuesta::Si;
  if (pulsado && pulsado == no) return Respuesta::No;
  // Cancelar, or no button at all, ends here; a box with Aceptar alone can only answer Aceptar.
  return botones == Botones::Aceptar ? Respuesta::Aceptar : Respuesta::Cancelar;
}

std::optional<QString> MensajesQt::Entrada(const QString& titulo, const QString& texto, const QString& inicial) {
  bool ok = false;
  const QString r = QInputDialog::getText(Dueno(), titulo, texto, QLineEdit::Normal, inicial, &ok);
  // Cancelling gives nullopt, so an accepted empty text stays distinct from it.
  if (!ok) return std::nullopt;
  return r;
}

QString MensajesQt::AbrirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro) {
  return QFileDialog::getOpenFileName(Dueno(), titulo, carpeta, filtro);
}

QString MensajesQt::GuardarArchivo(const QString& titulo, const QString& archivo, const QString& filtro) {
  return QFileDialog::getSaveFileName(Dueno(), titulo, archivo, filtro);
}

QString MensajesQt::SeleccionarCarpeta(const QString& titulo, const QString& inicial) {
  return QFileDialog::getExistingDirectory(Dueno(), titulo, inicial);
}

namespace {

class ProgresoQt final : public Mensajes::Progreso {
public:
  ProgresoQt(const QString& titulo, const QString& texto)
      : caja_(texto, QStringLiteral("Cancelar"), 0, 0, Dueno()) {
    caja_.setWindowTitle(titulo);
    caja_.setWindowModality(Qt::ApplicationModal);
    // Without these two settings, reaching 1000 would reset and hide the dialog while the caller
    // may still be working.
    caja_.setAutoClose(false);
    caja_.setAutoReset(false);
    caja_.setMinimumDuration(0);
    caja_.show();
    QCoreApplication::processEvents();
  }
  bool Avanzar(qint64 hecho, qint64 total) override {
    if (total > 0) {
      // The bar in thousandths: any total fits its int range.
      caja_.setRange(0, 1000);
      // For example, 250 of 2000 gives 125; a count past the total is held at 1000.
      caja_.setValue(static_cast<int>(qBound(qint64{0}, hecho * 1000 / total, qint64{1000})));
    } else {
      caja_.setRange(0, 0);
    }
    // Lets the bar repaint and a click on Cancelar arrive before the flag is read.
    QCoreApplication::processEvents();
    return !caja_.wasCanceled();
  }

private:
  QProgressDialog caja_;
};

} // namespace

std::unique_ptr<Mensajes::Progreso> MensajesQt::MostrarProgreso(const QString& titulo, const QString& texto) {
  return std::make_unique<ProgresoQt>(titulo, texto);
}
