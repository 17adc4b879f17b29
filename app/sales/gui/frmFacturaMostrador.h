#pragma once
#include "sales/FacturaMostrador.h"

#include <QWidget>
#include <functional>
#include <map>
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
  std::vector<qint32> Seleccionadas() const;
  void Aceptar();
  void Cerrar();

  std::function<void(qint32)> abrirVenta_;
  // The amounts of the listed notes by Id, never read back from the grid's text.
  std::map<qint32, Moneda> totales_;
  // The listed notes by Id as read: the merge takes them only while they still read so.
  std::map<qint32, FacturaMostrador::NotaCandidata> listadas_;
  bool cargada_ = false;

  QLineEdit *txtId_Cliente_, *txtId_UsoDefaultCFDI_, *txtTotal_;
  // Whether the customer box shows a customer read from its row (not one missing when picked).
  bool clienteLeido_ = false;
  QPushButton *cmdSelCliente_, *cmdSelUsoCFDI_, *cmdAceptar_, *cmdSalir_;
  Grilla* vsGrilla_;
};
