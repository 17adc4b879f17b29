#pragma once
#include "reports/gui/PantallaDeReporte.h"

// Monthly sales: the sums of every month by kind and status, with the currencies each sum holds.
class frmRptVentasMensuales : public PantallaDeReporte {
  Q_OBJECT
public:
  frmRptVentasMensuales();

  void LlenarGrilla();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  bool AntesDeImprimir() override;
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;

private:
  qint32 noNumericaDicha_ = 0;  // the sale whose stored amount that is no number was told
};
