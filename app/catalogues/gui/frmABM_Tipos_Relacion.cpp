/*
 * Defines the catalogue of relation types between CFDIs through the arguments given to
 * FormularioCatalogo, with a code and a description as its fields. Its messages block sets more
 * than the duplicate text, and a factory creates the window without a parent.
 */
#include "catalogues/gui/frmABM_Tipos_Relacion.h"

#include "core/gui/FabricasDeVentanas.h"

// The messages are designated initialisers: members left out keep their defaults, and those given
// must follow the order of their declaration. Here tituloGuardado and focoEnClave are set besides
// duplicado.
frmABM_Tipos_Relacion::frmABM_Tipos_Relacion(QWidget* padre)
    : FormularioCatalogo<Tipos_Relacion>(
          {.nombre = QStringLiteral("frmABM_Tipos_Relacion"),
           .titulo = QStringLiteral("Tipos de Relaciones entre CFDIs"),
           .ancho = 8745,
           .alto = 3030},
          {
              {"txtCodigo", "Código", 0,
               Texto{&Tipos_Relacion::codigo, &Tipos_Relacion::setcodigo, 0, false,
                     QStringLiteral("El código es un dato obligatorio.")}},
              {"txtDescripcion", "Descripción", 1,
               Texto{&Tipos_Relacion::Descripcion, &Tipos_Relacion::setDescripcion, 0, true,
                     QStringLiteral("La descripción es un dato obligatorio.")}},
          },
          {.duplicado = QStringLiteral("El código ingresado ya existe en base de datos."),
           .tituloGuardado = QStringLiteral("Operación exitosa"),
           .focoEnClave = true},
          {QStringLiteral("Búsqueda de Tipos_Relacion"),
           Tipos_Relacion::ConsultaDeBusqueda(),
           {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
           {1500, 1500}},
          padre) {}

// Each call allocates a new window; none is kept here for reuse.
QWidget* Fabricas::frmABM_Tipos_Relacion() { return new ::frmABM_Tipos_Relacion; }
