/*
 * Builds a window with a logo on the left and the product name, description and version on the
 * right. The version appears twice: the label takes it from VersionPrograma, while the title is
 * put together by Titulo from the three version macros. Nothing changes after construction.
 */
#include "core/gui/frmSplash.h"

#include "core/Version.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent), imgLogo(new QLabel(this)), lblProducto(new QLabel(QStringLiteral("KORVEX CFDI CxC"), this)),
      lblDescripcion(new QLabel(QStringLiteral("Facturación electrónica CFDI 3.3: ventas, cobranza, complementos de "
                                               "pago y notas de crédito"),
                                this)),
      lblVersion(new QLabel(QStringLiteral("Versión ") + VersionPrograma(), this)) {
  setObjectName(QStringLiteral("frmSplash"));
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  lblProducto->setObjectName(QStringLiteral("lblProducto"));
  lblDescripcion->setObjectName(QStringLiteral("lblDescripcion"));
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  imgLogo->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(96, 96));
  QFont grande = lblProducto->font();
  // The name is set at twice the label's own size, so a 9 point font gives 18, and it follows the
  // application's font.
  grande.setPointSize(grande.pointSize() * 2);
  grande.setBold(true);
  lblProducto->setFont(grande);
  lblDescripcion->setWordWrap(true);

  auto* textos = new QVBoxLayout;
  // This stretch and the equal one at the end keep the texts centred in height beside the logo.
  textos->addStretch(1);
  textos->addWidget(lblProducto);
  textos->addWidget(lblDescripcion);
  textos->addSpacing(Twips(300));
  textos->addWidget(lblVersion);
  textos->addStretch(1);
  auto* capa = new QHBoxLayout(this);
  capa->setContentsMargins(Twips(600), Twips(300), Twips(600), Twips(300));
  capa->setSpacing(Twips(450));
  capa->addWidget(imgLogo, 0, Qt::AlignCenter);
  capa->addLayout(textos, 1);

  resize(Twips(11190), Twips(4995));
  CentrarFormulario(this);
  AplicarSkin(this);
  // Centred once more after the skin, so that the position still fits if the skin altered the
  // window's size.
  CentrarFormulario(this);
  setWindowTitle(Titulo(QUENTA_VERSION_MAJOR, QUENTA_VERSION_MINOR, QUENTA_VERSION_PATCH));
}

QString frmSplash::Titulo(int mayor, int menor, int revision) {
  // Each arg fills the lowest marker still left, so the calls must stay in the order major, minor,
  // revision.
  return QStringLiteral("KORVEX CFDI CxC - Ver.%1.%2.%3").arg(mayor).arg(menor).arg(revision);
}

QWidget* Fabricas::frmSplash() { return new ::frmSplash; }
