/*
 * Declares a main window that gives callers access to its central QMdiArea.
 */
#pragma once
#include <QMainWindow>

class QMdiArea;

// The multiple-document main window.
class frmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmMain(QWidget* parent = nullptr);
  QMdiArea* Area() const { return area_; }

private:
  QMdiArea* area_;
};
