/*
 * Builds a small dialog whose flat button shows a web address read from the configuration and
 * opens it when clicked; Ok closes the dialog. The constructor does all the work, and the function
 * at the end makes a new window without a parent, so whoever calls it must own it.
 */
#include "core/gui/frmHelpDesck.h"

#include "core/Config.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmHelpDesck::frmHelpDesck(QWidget* parent)
    : QDialog(parent), Image1(new QLabel(this)), lblUrl(new QPushButton(this)),
      Command1(new QPushButton(QStringLiteral("Ok"), this)) {
  setObjectName(QStringLiteral("frmHelpDesck"));
  Image1->setObjectName(QStringLiteral("Image1"));
  lblUrl->setObjectName(QStringLiteral("lblUrl"));
  Command1->setObjectName(QStringLiteral("Command1"));
  setWindowTitle(QStringLiteral("Distribuidor autorizado Korvex CFDI"));

  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));
  lblUrl->setFlat(true);
  lblUrl->setCursor(Qt::PointingHandCursor);
  lblUrl->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(Image1, 1, Qt::AlignCenter);
  capa->addWidget(lblUrl, 0, Qt::AlignCenter);
  capa->addWidget(Command1, 0, Qt::AlignRight);

  resize(Twips(9120), Twips(4590));
  CentrarFormulario(this);
  AplicarSkin(this);

  lblUrl->setText(LeerWebDistribuidor());

  // The address is taken from the button's caption at the click, so what opens is what the user
  // sees.
  connect(lblUrl, &QPushButton::clicked, this, [this] { AbrirDireccionWeb(lblUrl->text()); });
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

// The leading :: reaches the class: inside Fabricas the bare name would find this function.
QWidget* Fabricas::frmHelpDesck() { return new ::frmHelpDesck; }
