#pragma once
#include "core/General.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <QPushButton>
#include <QString>
#include <functional>
#include <vector>

class Grilla;
class QLabel;

// Helpers of the master-data windows.

// The RFC boxes' key filter: capitals, then only the characters an RFC is made of (and Backspace).
inline int FiltroRFC(int codigo) {
  static const QString permitidos = QStringLiteral("0123456789ABCDEFGHIJKLMNÑOPQRSTUVWXYZ&");
  codigo = TeclaMayuscula(codigo);
  if (codigo == 8) return codigo;
  return codigo > 0 && codigo <= 0xFFFF && permitidos.contains(QChar(static_cast<char16_t>(codigo))) ? codigo : 0;
}

// Runs `accion` each time `control` loses the focus (the windows' "leave" handlers).
inline void AlSalir(QWidget* control, std::function<void()> accion) {
  class Filtro final : public QObject {
  public:
    Filtro(QObject* padre, std::function<void()> a) : QObject(padre), accion_(std::move(a)) {}

  protected:
    bool eventFilter(QObject*, QEvent* evento) override {
      if (evento->type() == QEvent::FocusOut) accion_();
      return false;
    }

  private:
    std::function<void()> accion_;
  };
  control->installEventFilter(new Filtro(control, std::move(accion)));
}

// A box that only the window fills: locked, light yellow, out of the Tab order. A text longer
// than the box shows its beginning (a name, a form of payment, a UUID read from the left), not
// the end where setting it leaves the cursor.
inline void SoloLectura(QLineEdit* caja) {
  caja->setReadOnly(true);
  caja->setFocusPolicy(Qt::ClickFocus);
  caja->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));
  QObject::connect(caja, &QLineEdit::textChanged, caja, [caja] {
    if (caja->isReadOnly()) caja->setCursorPosition(0);
  });
}

// The line "lblPendiente" that says a document's stamping is pending, in bold red; hidden until
// there is one.
QLabel* EtiquetaDePendiente(QWidget* padre);

// Keeps `boton` disabled while `permitido` says no, whatever the window's mode switching does.
void MantenerDeshabilitado(QPushButton* boton, std::function<bool()> permitido);

// A grid's data columns (1 on): header, width in twips, alignment of the cells.
struct ColumnaGrilla {
  const char* titulo;
  int ancho;
  Qt::Alignment alineacion;
};
// The header row alone, the columns' headers (centred and bold), widths and alignments.
void FormatearGrilla(Grilla* grilla, const std::vector<ColumnaGrilla>& columnas);
// After the rows are filled: each cell aligned as its column, each shown column at least as
// wide as its header and values, the fixed column left blank.
void AlinearFilas(Grilla* grilla, const std::vector<ColumnaGrilla>& columnas);
