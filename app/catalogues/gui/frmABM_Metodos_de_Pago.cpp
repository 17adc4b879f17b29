/*
 * Sets up the payment-method catalogue by passing FormularioCatalogo a list of fields bound to
 * Metodos_de_Pago, together with its messages and search. Text and yes/no data go through
 * different binders, Texto and Casilla, in the same list.
 */
#include "catalogues/gui/frmABM_Metodos_de_Pago.h"

#include "core/gui/FabricasDeVentanas.h"

// The member pointers name accessors without binding any record, so the list can be built before
// one is loaded. Genera_CxC has no mandatory message, unlike the two texts.
frmABM_Metodos_de_Pago::frmABM_Metodos_de_Pago(QWidget* padre)
    : FormularioCatalogo<Metodos_de_Pago>(
          {.nombre = QStringLiteral("frmABM_Metodos_de_Pago"),
           .titulo = QStringLiteral("Catálogo de Métodos de Pagos"),
           .ancho = 6210,
           .alto = 2970},
          {
              {"txtCodigo", "Código", 0,
               Texto{&Metodos_de_Pago::codigo, &Metodos_de_Pago::setcodigo, 0, false,
                     QStringLiteral("El código es un dato obligatorio.")}},
              {"chkGeneraCxC", "Genera CxC", 0,
               Casilla{&Metodos_de_Pago::Genera_CxC, &Metodos_de_Pago::setGenera_CxC, 1}},
              {"txtMetodo", "Método", 1,
               Texto{&Metodos_de_Pago::Metodo, &Metodos_de_Pago::setMetodo, 0, false,
                     QStringLiteral("El método de pago es un dato obligatorio.")}},
          },
          {.duplicado = QStringLiteral("El código ingresado ya existe en base de datos.")},
          {QStringLiteral("Búsqueda de Metodos_de_Pago"),
           Metodos_de_Pago::ConsultaDeBusqueda(),
           {QStringLiteral("Codigo"), QStringLiteral("Metodo")},
           {1500, 1500}},
          padre) {}

// No parent is passed, so padre is null and no parent widget will delete the window; whoever
// receives the pointer must see to its lifetime.
QWidget* Fabricas::frmABM_Metodos_de_Pago() { return new ::frmABM_Metodos_de_Pago; }
