/*
 * Shows a standard icon of the current style, 128 pixels at most, centred in a dialog that has no
 * controls to act on.
 */
#include "core/gui/frmPromocion.h"

#include "core/gui/GeneralVentanas.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

frmPromocion::frmPromocion(QWidget* parent) : QDialog(parent), Image1(new QLabel(this)) {
  setObjectName(QStringLiteral("frmPromocion"));
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(128, 128));
  auto* capa = new QVBoxLayout(this);
  capa->addWidget(Image1, 0, Qt::AlignCenter);
  CentrarFormulario(this);
}
