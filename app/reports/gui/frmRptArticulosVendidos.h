#pragma once
#include "reports/gui/PantallaDeReporte.h"

class QComboBox;

// Articles sold: every sale line of a date range, of one article code or of all.
class frmRptArticulosVendidos : public PantallaDeReporte {
  Q_OBJECT
public:
  frmRptArticulosVendidos();

  void LlenarGrilla();
  void DeterminarFechasIniciales();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override;
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;

private:
  // "TODOS" and every article code sold, on "TODOS".
  void CargarComboArticulos();

  QComboBox* cmbArticulos_;
};
