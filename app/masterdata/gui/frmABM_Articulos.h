#pragma once
#include "core/gui/FormularioABM.h"
#include "masterdata/Articulos.h"

class QCheckBox;
class QPushButton;

// The articles: the user types the selling price with VAT and the window splits it into the
// price without VAT and the VAT at the default rate (none with "SIN IVA"); the tax authority's
// keys and the unit come from picks. Button 12 opens the bulk article tool. Needs the user's
// Abm_Articulos right.
class frmABM_Articulos : public FormularioABMDe<Articulos> {
public:
  explicit frmABM_Articulos(QWidget* padre = nullptr);

  // How the bulk tool is shown (modally); tests replace it.

protected:
  void Preparar() override;
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  void Proponer() override;
  void AlEditar() override;
  void DespuesDeGrabar() override;
  void BotonPropio(Boton boton) override;

private:
  void CalcularPrecioSinIva();
  void MostrarClaveProdServ(qint32 id);
  void MostrarClaveUnidad(qint32 id);
  void MostrarMedida(qint32 id);
  void ElegirClaveProdServ();
  void ElegirClaveUnidad();
  void ElegirMedida();

  double FactorIva = 1;
  // What MostrarDatos showed, so that a save that leaves the price alone keeps the stored amounts.
  QString precioMostrado_;
  bool sinIvaMostrado_ = false;

  QLineEdit *txtCodigo_, *txt_Id_ClaveProdServ_, *txtArticulo_, *txt_Id_ClaveUnidad_, *txtUnidad_, *txtPrecioDeVenta_,
      *txtIva_, *txtPrecioConIva_;
  QPushButton *cmdSelClaveProdServ_, *cmdSelClaveUnidad_, *cmdSelUnidadDeMedida_;
  QCheckBox* chkSinIVA_;
};
