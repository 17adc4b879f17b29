/*
 * Shows a fixed table of provider data as a form of read-only fields, with a button that opens the
 * provider's web page. The constructor does all the work in one pass over kDatos, creating a field
 * for each entry and picking up the address for the button on the way.
 */
#include "core/gui/frmPac.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The provider's data as shown to the user: label, control name, value.
struct Dato {
  // The three texts are UTF-8 literals, apart from the control name, which is read as Latin-1 and
  // so should stay plain ASCII.
  const char* etiqueta;
  const char* nombre;
  const char* valor;
};

// Rows appear on screen in this order. The name "txtUrl" is also looked for by the constructor, so
// renaming it would leave the button without an address.
const Dato kDatos[] = {
    {"PAC", "txtPac", "ECODEX ®"},
    {"Razón Social", "txtRazonSocial", "Ecodex Servicios de Timbrado, S.A. de C.V."},
    {"Clave del RFC", "txtRfc", "EST000101AB1"},
    {"Domicilio fiscal", "txtDomicilio", "Av. Ejemplo 100, Col. Centro, C.P. 06000, Ciudad de México"},
    {"Teléfonos", "txtTelefonos", "55 0000 0000"},
    {"URL", "txtUrl", "https://www.example.com/pac"},
    {"Autorizado SAT Nº ", "txtAutorizacion", "00000"},
    {"CSD para Timbrado", "txtCsd", "00001000000000000000"},
};

} // namespace

frmPac::frmPac(QWidget* parent)
    : QDialog(parent),
      lblNota(new QLabel(QStringLiteral("Korvex CFDI integra los servicios del PAC autorizado SAT \" ECODEX\" para el "
                                        "timbrado de comprobantes CFDI"),
                         this)),
      Command1(new QPushButton(QStringLiteral("Ir a Ecodex"), this)) {
  setObjectName(QStringLiteral("frmPac"));
  lblNota->setObjectName(QStringLiteral("lblNota"));
  Command1->setObjectName(QStringLiteral("Command1"));
  setWindowTitle(QStringLiteral("PAC ECODEX"));

  auto* capa = new QVBoxLayout(this);
  auto* datos = new QFormLayout;
  QString url;
  for (const Dato& d : kDatos) {
    auto* campo = new QLineEdit(QString::fromUtf8(d.valor), this);
    campo->setObjectName(QString::fromLatin1(d.nombre));
    campo->setReadOnly(true);
    campo->setMinimumWidth(Twips(5400));
    // Puts the cursor at the start so that a value longer than the field shows its beginning, not
    // its end.
    campo->setCursorPosition(0);
    datos->addRow(QString::fromUtf8(d.etiqueta), campo);
    if (QLatin1String(d.nombre) == QLatin1String("txtUrl")) url = campo->text();
  }
  capa->addLayout(datos);
  lblNota->setWordWrap(true);
  capa->addWidget(lblNota);
  capa->addWidget(Command1, 0, Qt::AlignRight);

  CentrarFormulario(this);
  AplicarSkin(this);

  // The address is captured by copy because the local variable is gone by the time the button is
  // pressed.
  connect(Command1, &QPushButton::clicked, this, [url] { AbrirDireccionWeb(url); });
}

QWidget* Fabricas::frmPac() { return new ::frmPac; }
