#pragma once
#include "collections/CuentasPorCobrar.h"
#include "reports/gui/PantallaDeReporte.h"

class QLineEdit;

// A customer's statement: contact data, every sales document with its amounts (cancelled ones
// marked and left out of the sums) and the four totals per currency.
class frmPlanillaDeCobros : public PantallaDeReporte {
  Q_OBJECT
public:
  explicit frmPlanillaDeCobros(qint32 idCliente);

  qint32 Id_Cliente() const { return idCliente_; }

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override { return true; }
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;
  // The four sums of each currency under their columns of the spreadsheet; the layout prints
  // lblTotales.
  QList<QStringList> Totales() const override;
  bool TotalesAlPie() const override { return false; }

private:
  void CargarComprobantes();
  QLineEdit* Caja(const char* nombre);

  qint32 idCliente_;
  std::map<QString, CuentasPorCobrar::TotalesCuenta> totales_;
  // The document whose amount, no number, keeps the totals from being worked out (0: none), and
  // the one last told, so a refill on another window's change does not tell it again.
  qint32 noNumerica_ = 0, noNumericaDicha_ = 0;
  QLineEdit *txtCliente_, *txtRFC_, *txtContacto_, *txtTelefono_, *txtcelular_, *txtEmail_;
  QLineEdit *txtTotal_, *txtCobrado_, *txtTotalNotasCreditos_, *txtSaldo_;
};
