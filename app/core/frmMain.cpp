/*
 * Builds the main window around a central QMdiArea and titles it with the version.
 */
#include "core/frmMain.h"
#include "core/Version.h"

#include <QMdiArea>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("frmMain"));
  setCentralWidget(area_);
  setWindowTitle(QStringLiteral("Quenta ") + VersionPrograma());
}
