/*
 * Shows a title and a longer explanation, both read-only, in one window reached through a shared
 * instance. It is built on first use and kept, so texts set earlier remain until replaced or until
 * the window is unloaded.
 */
#include "core/gui/frmExplicacion.h"

#include "core/gui/GeneralVentanas.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace {
// Owns the window; unless Descargar runs, it lives until static destruction, after a QApplication
// local to main is gone.
std::unique_ptr<frmExplicacion> instancia;
} // namespace

frmExplicacion& frmExplicacion::Instancia() {
  if (!instancia) instancia = std::make_unique<frmExplicacion>();
  return *instancia;
}

// References obtained earlier dangle after this; the next Instancia call builds an empty window.
void frmExplicacion::Descargar() { instancia.reset(); }

frmExplicacion::frmExplicacion(QWidget* parent)
    : QDialog(parent), txtTitulo(new QLineEdit(this)), txtExplicacion(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("frmExplicacion"));
  txtTitulo->setObjectName(QStringLiteral("txtTitulo"));
  txtExplicacion->setObjectName(QStringLiteral("txtExplicacion"));
  setWindowTitle(QStringLiteral("Explicacion"));
  txtTitulo->setReadOnly(true);
  txtExplicacion->setReadOnly(true);
  QFont negrita = txtTitulo->font();
  negrita.setBold(true);
  txtTitulo->setFont(negrita);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(txtTitulo);
  capa->addWidget(txtExplicacion, 1);
  resize(Twips(6000), Twips(3600));
  CentrarFormulario(this);
  AplicarSkin(this);
}

void frmExplicacion::setTitulo(const QString& titulo) { txtTitulo->setText(titulo); }

void frmExplicacion::setExplicacion(const QString& explicacion) {
  // The callers separate lines with CR LF.
  QString texto = explicacion;
  texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  txtExplicacion->setPlainText(texto);
}
