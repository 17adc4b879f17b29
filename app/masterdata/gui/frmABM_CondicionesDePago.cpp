/*
 * Edits payment terms, a record with a single text, through the steps of the base form: the text
 * goes from the record to the box, is checked there, and goes back to the record.
 */
#include "masterdata/gui/frmABM_CondicionesDePago.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/General.h"
#include "core/gui/GeneralVentanas.h"

#include <QLineEdit>

// No right is named in the description, unlike the windows that set .permiso.
frmABM_CondicionesDePago::frmABM_CondicionesDePago(QWidget* padre)
    : FormularioABMDe<CondicionesDePago>({.nombre = QStringLiteral("frmABM_CondicionesDePago"),
                                          .titulo = QStringLiteral("Condiciones de Pago"),
                                          .ancho = 7140,
                                          .alto = 2535},
                                         padre) {
  txtCondicionesDePago_ =
      AgregarCampo({"lblCondicionesDePago", QStringLiteral("Condiciones de Pago"), "txtCondicionesDePago", 250});
  AplicarFiltroTeclas(txtCondicionesDePago_, TeclaMayuscula);
}

void frmABM_CondicionesDePago::MostrarDatos() { txtCondicionesDePago_->setText(R().Condiciones()); }

void frmABM_CondicionesDePago::CopiarAlRegistro() { R().setCondiciones(txtCondicionesDePago_->text()); }

bool frmABM_CondicionesDePago::ValidarDatos() {
  // A text of spaces alone counts as empty.
  if (txtCondicionesDePago_->text().trimmed().isEmpty())
    return Rechazar(txtCondicionesDePago_, QStringLiteral("Debe ingresar la condición de pago."));
  // The record's Id is passed too, so that saving an existing term unchanged can be told from
  // repeating another one.
  if (R().getExisteCodigo(R().Id(), txtCondicionesDePago_->text()))
    return Rechazar(txtCondicionesDePago_, QStringLiteral("La condición de pago ingresada ya existe en base de datos."));
  return true;
}

FormularioABM::Busqueda frmABM_CondicionesDePago::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de CondicionesDePago"),
          CondicionesDePago::ConsultaDeBusqueda(),
          {QStringLiteral("CondicionesDePago")},
          {1500}};
}

// The :: picks the window class; the plain name would be this function.
QWidget* Fabricas::frmABM_CondicionesDePago() { return new ::frmABM_CondicionesDePago; }
