#include "core/gui/frmSplash.h"

#include "core/Version.h"
#include "core/gui/GeneralVentanas.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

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
  grande.setPointSize(grande.pointSize() * 2);
  grande.setBold(true);
  lblProducto->setFont(grande);
  lblDescripcion->setWordWrap(true);

  auto* capa = new QGridLayout(this);
  capa->addWidget(imgLogo, 0, 0, 3, 1, Qt::AlignCenter);
  capa->addWidget(lblProducto, 0, 1);
  capa->addWidget(lblDescripcion, 1, 1);
  capa->addWidget(lblVersion, 2, 1);
  capa->setColumnStretch(1, 1);

  resize(Twips(11190), Twips(4995));
  CentrarFormulario(this);
  AplicarSkin(this);
  CentrarFormulario(this);
  setWindowTitle(Titulo(QUENTA_VERSION_MAJOR, QUENTA_VERSION_MINOR, QUENTA_VERSION_PATCH));
}

QString frmSplash::Titulo(int mayor, int menor, int revision) {
  return QStringLiteral("KORVEX CFDI CxC - Ver.%1.%2.%3").arg(mayor).arg(menor).arg(revision);
}
