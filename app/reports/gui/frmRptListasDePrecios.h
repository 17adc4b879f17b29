#pragma once
#include "reports/gui/PantallaDeReporte.h"

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

// Price lists and quotations: the articles the user ticks, with their prices, under the issuer's
// text and logo and a validity date.
class frmRptListasDePrecios : public PantallaDeReporte {
  Q_OBJECT
public:
  frmRptListasDePrecios();

  void LlenarGrilla();
  // Ticks or clears every row as "Sel. Todos" says.
  void SeleccionarTodos();
  // Whether a row is ticked; says so when none is.
  bool HayArticulosSeleccionados();

protected:
  Reportes::Reporte Layout() const override;
  QList<QStringList> GrabarDetalleParaReporte() const override;
  bool AntesDeImprimir() override;
  void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const override;

private:
  void ArmarTextoEmpresa();

  QRadioButton *optListaDePrecios_, *optPresupuesto_;
  QDateEdit* dtFechaHasta_;
  QPlainTextEdit* txtTextoAdicional_;
  QCheckBox *chkMostrarLogo_, *chkTodos_;
};
