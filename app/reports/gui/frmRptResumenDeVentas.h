#pragma once
#include "reports/gui/PantallaDeReporte.h"

class QComboBox;

// Sales summary: the sales of a date range by kind and status, with the totals of the active
// ones in pesos (dollar documents at their exchange rate).
class frmRptResumenDeVentas : public PantallaDeReporte {
  Q_OBJECT
public:
  frmRptResumenDeVentas();

  void LlenarGrilla();
  void DeterminarFechasIniciales();
  void DeterminarAnioFiscal();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override;
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;
  QList<QStringList> Totales() const override;

private:
  // The kind and status filters, each on "TODOS".
  void CargarCombos();

  QComboBox *cmbComprobantes_, *cmbStatus_;
  QLineEdit *txtTotal_, *txtIva_;
};
