#pragma once
#include "core/Recordset.h"
#include "core/Valor.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class Grilla;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The result of the search window: the chosen row's Id, -1 when nothing was chosen.
extern qint32 IdSeleccionado;

// Shows the modal search window over `consulta` (its first column is the record's Id, hidden;
// the next ones are shown under `titulos` with `anchos` in twips) and leaves the chosen Id in
// IdSeleccionado. A query without rows shows "No se han encontrado registros para buscar en el
// Sistema." instead and gives -1. Values that come from the user go in `parametros`.
void MostrarBusqueda(const QString& titulo, const QString& consulta, const QStringList& titulos,
                     const std::vector<int>& anchos, const Parametros& parametros = {});

// The search window: a grid of rows, a field list and a find box; Aceptar, Cancelar and
// Imprimir (which waits for the report layer and stays disabled).
class FrmBusqueda : public QDialog {
  Q_OBJECT
public:
  FrmBusqueda(const QString& titulo, Recordset datos, QWidget* padre = nullptr);

  // Shows the rows under the captions and widths; query columns beyond the captions are not shown.
  void CargarGrilla(const QStringList& titulos, const std::vector<int>& anchos);

protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

private:
  void Aceptar();
  void Cancelar();
  void Buscar();

  QString titulo_;
  Recordset datos_;
  QStringList titulos_;
  std::vector<int> anchos_;
  QPushButton* cmdboton_[4];
  QComboBox* cmbCampo_;
  QLineEdit* txtBuscar_;
  Grilla* VSBuscar_;
  QLabel* lblCantRegistros_;
};
