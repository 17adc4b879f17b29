#pragma once
#include "sales/FacturaMostrador.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Grilla;
class QLineEdit;
class QPushButton;

// The counter invoice: the paid sales notes in a grid with a tick column; the user ticks notes of
// one payment form and one customer name, chooses the invoice's customer and CFDI use and
// accepts. The notes are merged into one new paid sales note (FacturaMostrador), the window
// closes and the sale window opens on the new note to stamp it.
class frmFacturaMostrador : public QWidget {
public:
  explicit frmFacturaMostrador(QWidget* padre = nullptr);

  // What opens the new note once the merge is done (by default the main window's sale window,
  // told the new note's Id); tests replace it.
  void setAbrirVenta(std::function<void(qint32)> abrir) { abrirVenta_ = std::move(abrir); }

protected:
  void showEvent(QShowEvent* evento) override;

private:
  void FormatearGrillaNotas();
  void CargarNotasDeVenta();
  bool ValidarSeleccion();
  void CalcularTotalSeleccionado();
  void AlMarcar(int fila, int columna);
  void ElegirCliente();
  void ElegirUsoCFDI();
  void MostrarClienteElegido(qint32 id);
  void MostrarUsoCFDIElegido(qint32 id);
  // Another user's change: the chosen customer and CFDI use shown as stored now.
  void SeguirEleccion();
  std::vector<qint32> Seleccionadas();
  // The note listed in a grid row, as it was read; and the ticked rows with theirs, top to bottom.
  FacturaMostrador::NotaCandidata NotaDeFila(int fila);
  std::vector<std::pair<int, FacturaMostrador::NotaCandidata>> Marcadas();
  void Aceptar();
  void Cerrar();

  std::function<void(qint32)> abrirVenta_;
  // The list, read by the grid a page at a time.
  std::shared_ptr<FacturaMostrador::ListaDeNotas> lista_;
  // The notes of the last pages read, by the position of each page's first: amounts and texts are
  // never read back from the grid's text, and the merge takes the notes only while they still read
  // as listed.
  std::map<int, std::vector<FacturaMostrador::NotaCandidata>> leidas_;
  // The ticked notes as they were listed, by grid row.
  std::map<int, FacturaMostrador::NotaCandidata> marcadas_;
  bool cargada_ = false;

  QLineEdit *txtId_Cliente_, *txtId_UsoDefaultCFDI_, *txtTotal_;
  // Whether the customer box shows a customer read from its row (not one missing when picked).
  bool clienteLeido_ = false;
  // While Aceptar runs the boxes keep what the clerk confirmed; a notice then is followed after.
  bool aceptando_ = false;
  bool seguirDespues_ = false;
  QPushButton *cmdSelCliente_, *cmdSelUsoCFDI_, *cmdAceptar_, *cmdSalir_;
  Grilla* vsGrilla_;
};
