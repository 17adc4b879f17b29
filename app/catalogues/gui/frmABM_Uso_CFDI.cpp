/*
 * Declares the CFDI-use catalogue for FormularioCatalogo: a code, a use text and two check boxes
 * telling which kind of person the use applies to. The texts carry their own mandatory messages,
 * while the check boxes share one given with the window's messages.
 */
#include "catalogues/gui/frmABM_Uso_CFDI.h"

#include "core/gui/FabricasDeVentanas.h"

// The requirement about persons concerns P_Fisica and P_Moral together, so its text goes in
// sinPersona and not in either Casilla, which has just its accessors and a number.
frmABM_Uso_CFDI::frmABM_Uso_CFDI(QWidget* padre)
    : FormularioCatalogo<Uso_CFDI>(
          {.nombre = QStringLiteral("frmABM_Uso_CFDI"),
           .titulo = QStringLiteral("Catálogo de Usos de CFDI"),
           .ancho = 8595,
           .alto = 3060},
          {
              {"txtCodigo", "Código", 0,
               Texto{&Uso_CFDI::codigo, &Uso_CFDI::setcodigo, 0, false,
                     QStringLiteral("El código de uso de CFDI es un dato obligatorio.")}},
              {"chkFisica", "Para Persona Física", 0, Casilla{&Uso_CFDI::P_Fisica, &Uso_CFDI::setP_Fisica, -1}},
              {"chkMoral", "Para Persona Moral", 0, Casilla{&Uso_CFDI::P_Moral, &Uso_CFDI::setP_Moral, -1}},
              {"txtUso", "Uso", 1,
               Texto{&Uso_CFDI::Uso, &Uso_CFDI::setUso, 0, false,
                     QStringLiteral("El uso del CFDI es un dato obligatorio.")}},
          },
          {.duplicado = QStringLiteral("El código ingresado ya existe en base de datos."),
           .sinPersona = QStringLiteral("Debe definir si el codigo es para persona física o moral.")},
          {QStringLiteral("Búsqueda de Uso de CFDI"),
           Uso_CFDI::ConsultaDeBusqueda(),
           {QStringLiteral("Codigo"), QStringLiteral("Uso")},
           {1500, 4500}},
          padre) {}

// The new window has a null parent, so its lifetime rests with the caller.
QWidget* Fabricas::frmABM_Uso_CFDI() { return new ::frmABM_Uso_CFDI; }
