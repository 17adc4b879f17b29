/*
 * Describes the postal code window as data for FormularioCatalogo, which builds and runs it. Both
 * fields are on row 0, so they sit side by side.
 */
#include "catalogues/gui/frmABM_CP.h"

#include "core/gui/FabricasDeVentanas.h"

// CP must stay first: the base takes the first text field as the key for its duplicate check.
frmABM_CP::frmABM_CP(QWidget* padre)
    : FormularioCatalogo<CP>(
          {.nombre = QStringLiteral("frmABM_CP"),
           .titulo = QStringLiteral("Catálogo de Códigos Postales"),
           .ancho = 6360,
           .alto = 2550},
          {
              {"txtCP", "CP", 0,
               Texto{&CP::cp, &CP::setcp, 0, false, QStringLiteral("El código postal es un dato obligatorio.")}},
              {"txtEstado", "Estado", 0,
               Texto{&CP::estado, &CP::setestado, 0, false, QStringLiteral("El Estado es un dato obligatorio.")}},
          },
          {.duplicado = QStringLiteral("El CP ingresado ya existe en base de datos.")},
          {QStringLiteral("Búsqueda de CP"),
           CP::ConsultaDeBusqueda(),
           {QStringLiteral("CP"), QStringLiteral("Estado")},
           {1500, 1500}},
          padre) {}

// The leading "::" picks the window class; inside Fabricas the bare name means this function.
QWidget* Fabricas::frmABM_CP() { return new ::frmABM_CP; }
