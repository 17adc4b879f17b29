/*
 * Edits one unit of measure, a code and a name, through two text boxes. MostrarDatos and
 * CopiarAlRegistro mirror each other between the boxes and the record R(), and ValidarDatos reads
 * the boxes directly.
 */
#include "masterdata/gui/frmABM_Medidas.h"

#include "core/General.h"
#include "core/gui/FabricasDeVentanas.h"

#include <QLineEdit>

frmABM_Medidas::frmABM_Medidas(QWidget* padre)
    : FormularioABMDe<Medidas>({.nombre = QStringLiteral("frmABM_Medidas"),
                                .titulo = QStringLiteral("Unidades de Medidas para Facturación"),
                                .ancho = 6435,
                                .alto = 2940},
                               padre) {
  txtCodigo_ = AgregarCampo({"lblCodigo", QStringLiteral("Código"), "txtCodigo", 50});
  txtMedida_ = AgregarCampo({"lblMedida", QStringLiteral("Medida"), "txtMedida", 255});
}

void frmABM_Medidas::MostrarDatos() {
  txtCodigo_->setText(R().codigo());
  txtMedida_->setText(R().Medida());
}

void frmABM_Medidas::CopiarAlRegistro() {
  R().setcodigo(txtCodigo_->text());
  R().setMedida(txtMedida_->text());
}

// The code is trimmed just for this test: three spaces are refused, but " KG" passes and is copied
// with its space.
bool frmABM_Medidas::ValidarDatos() {
  // Neither the name nor a repeated code is refused.
  if (txtCodigo_->text().trimmed().isEmpty()) return Rechazar(txtCodigo_, 6);
  return true;
}

void frmABM_Medidas::Proponer() { txtCodigo_->setFocus(); }
void frmABM_Medidas::AlEditar() { txtCodigo_->setFocus(); }

FormularioABM::Busqueda frmABM_Medidas::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de Medidas"),
          Medidas::ConsultaDeBusqueda(),
          {QStringLiteral("Codigo"), QStringLiteral("Unidad de Medida")},
          {1500, 100}};
}

// Without the leading :: the name would resolve to this function instead of the class. The window
// is created with no parent.
QWidget* Fabricas::frmABM_Medidas() { return new ::frmABM_Medidas; }
