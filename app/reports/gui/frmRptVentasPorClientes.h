#pragma once
#include "reports/gui/PantallaDeReporte.h"

#include <optional>

// Sales by customer: the documents of a date range, of one customer or of all.
class frmRptVentasPorClientes : public PantallaDeReporte {
  Q_OBJECT
public:
  frmRptVentasPorClientes();

  void LlenarGrilla();
  void DeterminarFechasIniciales();
  // The customer search; nothing chosen means all customers. The grid is reloaded either way.
  void SeleccionarCliente();
  void MostrarCliente(qint32 idCliente);

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  std::optional<std::pair<int, int>> ColumnasDelDetalle() const override;
  bool AntesDeImprimir() override;
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;

private:
  QLineEdit* txtId_Cliente_;
  std::optional<qint32> idCliente_;  // the box's Tag
};
