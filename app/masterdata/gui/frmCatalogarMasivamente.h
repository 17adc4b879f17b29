#pragma once
#include <QDialog>
#include <vector>

class Grilla;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The bulk article tool, modal over the article window: every article in a grid with a selection
// column, and one action at a time on the selected ones (product/service key, unit key, prices up
// or down by a percentage, deletion). Each action runs in one transaction: all the selected
// articles change, or none does and the failure is said.
class frmCatalogarMasivamente : public QDialog {
public:
  explicit frmCatalogarMasivamente(QWidget* padre = nullptr);

  // Rows of the grid whose selection box is ticked.
  int CantidadSeleccionados() const;
  // Closed while it reads the articles (its Salir, its close button), it ends once the grid is
  // filled.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* evento) override;

private:
  void FormatearGrillaArticulos();
  void LlenarGrillaArticulos();
  std::vector<qint32> Seleccionados() const;
  void AplicarClave();
  void AplicarClaveUnidad();
  void CambiarPrecios(bool subir);
  void BorrarConceptos();
  // After an action: refill and the done-message, or the failure.
  // The end of a bulk operation over `ids`: the grid read again and one box that tells what was
  // done, naming the articles not reached (`perdidos`: another user deleted them meanwhile).
  void Terminar(bool hecho, const QString& aviso, const std::vector<qint32>& ids = {},
                const std::vector<qint32>& perdidos = {});

  Grilla* vsGrilla_;
  QLineEdit *txtClaveProdServ_, *txtClaveUnidad_, *txtIndiceAumento_;
  QCheckBox* chkTodos_;
  bool cargado_ = false;
};
