#pragma once
#include "collections/CuentasPorCobrar.h"
#include "reports/gui/PantallaDeReporte.h"

class QLineEdit;

// Receivables control: every customer who still owes on active documents, one row per customer
// and currency, and the totals per currency; prints and exports the list and opens the statement
// of the customer chosen.
class frmCtrlCxC : public PantallaDeReporte {
  Q_OBJECT
public:
  frmCtrlCxC();

  void CargarSaldosClientes();
  // cmdPlanillaDeCobros / cmdReporteClienteMoroso: the statement or the overdue-customer window
  // of the customer of the current row (modal).
  template <class Ventana>
  void AbrirDelCliente();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override { return true; }
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;
  // One row per currency under the balances of the spreadsheet; the layout prints lblTotal.
  QList<QStringList> Totales() const override;
  bool TotalesAlPie() const override { return false; }

private:
  QLineEdit* txtTotalCliente_;
  CuentasPorCobrar::PorMoneda total_;
  // The sale whose amount, no number, keeps the totals from being worked out (0: none), and the
  // one last told, so a refill on another window's change does not tell it again.
  qint32 noNumerica_ = 0, noNumericaDicha_ = 0;
};
