/*
 * Supplies the fields, messages and search list from which FormularioCatalogo builds the window
 * for product and service keys. Each field is alone on its row, so its box spans three grid
 * columns instead of one.
 */
#include "catalogues/gui/frmABM_Claves_Productos_Servicios.h"

#include "core/gui/FabricasDeVentanas.h"

// The key keeps its case as typed and takes up to 50 characters; the description takes 255 and its
// typed letters become capitals. Blank fields are refused before the key is looked up for
// duplicates.
frmABM_Claves_Productos_Servicios::frmABM_Claves_Productos_Servicios(QWidget* padre)
    : FormularioCatalogo<Claves_Productos_Servicios>(
          {.nombre = QStringLiteral("frmABM_Claves_Productos_Servicios"),
           .titulo = QStringLiteral("Catálogo de Claves de Productos y Servicios"),
           .ancho = 8745,
           .alto = 2865},
          {
              {"txtClave", "Clave", 0,
               Texto{&Claves_Productos_Servicios::Clave, &Claves_Productos_Servicios::setClave, 50, false,
                     QStringLiteral("Debe ingresar la clave.")}},
              {"txtDescripcion", "Descripción", 1,
               Texto{&Claves_Productos_Servicios::Descripcion, &Claves_Productos_Servicios::setDescripcion, 255, true,
                     QStringLiteral("Debe ingresar la descripción.")}},
          },
          {.duplicado = QStringLiteral("La clave ingresada ya existe en base de datos.")},
          {QStringLiteral("Búsqueda de Claves_Productos_Servicios"),
           Claves_Productos_Servicios::ConsultaDeBusqueda(),
           {QStringLiteral("Clave"), QStringLiteral("Descripcion")},
           {1500, 1500}},
          padre) {}

QWidget* Fabricas::frmABM_Claves_Productos_Servicios() { return new ::frmABM_Claves_Productos_Servicios; }
