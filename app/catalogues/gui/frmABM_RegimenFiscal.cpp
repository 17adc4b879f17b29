/*
 * Configures the tax-regime catalogue, a code and a description that both carry a mandatory
 * message, and offers a factory returning the window as a plain QWidget.
 */
#include "catalogues/gui/frmABM_RegimenFiscal.h"

#include "core/gui/FabricasDeVentanas.h"

// ConsultaDeBusqueda is called without a record, while the base's arguments are being prepared, so
// the search statement is obtained anew for each window built. Nothing in these arguments may use
// this window's own state, which does not exist yet.
frmABM_RegimenFiscal::frmABM_RegimenFiscal(QWidget* padre)
    : FormularioCatalogo<RegimenFiscal>(
          {.nombre = QStringLiteral("frmABM_RegimenFiscal"),
           .titulo = QStringLiteral("Catálogo de Regimenes Fiscales"),
           .ancho = 7530,
           .alto = 3105},
          {
              {"txtCodigo", "Código", 0,
               Texto{&RegimenFiscal::codigo, &RegimenFiscal::setcodigo, 0, false,
                     QStringLiteral("El código es un dato obligatorio.")}},
              {"txtRegimen", "Régimen", 1,
               Texto{&RegimenFiscal::Regimen, &RegimenFiscal::setRegimen, 0, false,
                     QStringLiteral("El régimen fiscal es un dato obligatorio.")}},
          },
          {.duplicado = QStringLiteral("El código ingresado ya existe en base de datos.")},
          {QStringLiteral("Búsqueda de Regímenes fiscales"),
           RegimenFiscal::ConsultaDeBusqueda(),
           {QStringLiteral("Codigo"), QStringLiteral("Régimen")},
           {1500, 4500}},
          padre) {}

// Returns an unparented window; the :: picks the class over this function of the same name.
QWidget* Fabricas::frmABM_RegimenFiscal() { return new ::frmABM_RegimenFiscal; }
