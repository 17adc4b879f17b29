/*
 * Describes the measurement-unit key catalogue as data: the constructor hands FormularioCatalogo
 * the window's settings, four text fields, the duplicate message and the search setup, and its own
 * body stays empty. Each field reaches the record through a getter and setter pair, and the
 * factory at the end builds the window for callers that know it just as a QWidget.
 */
#include "catalogues/gui/frmABM_Claves_Unidades_Medidas.h"

#include "core/gui/FabricasDeVentanas.h"

// Clave and Nombre carry a message saying they are mandatory; Simbolo and Descripcion pass {} in
// that place, so they have none to show.
frmABM_Claves_Unidades_Medidas::frmABM_Claves_Unidades_Medidas(QWidget* padre)
    : FormularioCatalogo<Claves_Unidades_Medidas>(
          {.nombre = QStringLiteral("frmABM_Claves_Unidades_Medidas"),
           .titulo = QStringLiteral("Catálogo de Claves de Unidades de Medida"),
           .ancho = 7860,
           .alto = 3210},
          {
              {"txtClave", "Clave", 0,
               Texto{&Claves_Unidades_Medidas::Clave, &Claves_Unidades_Medidas::setClave, 0, false,
                     QStringLiteral("La clave es un dato obligatorio.")}},
              {"txtSimbolo", "Símbolo", 0,
               Texto{&Claves_Unidades_Medidas::Simbolo, &Claves_Unidades_Medidas::setSimbolo, 0, false, {}}},
              {"txtNombre", "Nombre", 1,
               Texto{&Claves_Unidades_Medidas::Nombre, &Claves_Unidades_Medidas::setNombre, 0, false,
                     QStringLiteral("El nombre es un dato obligatorio.")}},
              {"txtDescripcion", "Descripción", 2,
               Texto{&Claves_Unidades_Medidas::Descripcion, &Claves_Unidades_Medidas::setDescripcion, 0, false, {}}},
          },
          {.duplicado = QStringLiteral("La clave ingresada ya existe en base de datos.")},
          {QStringLiteral("Búsqueda de Claves_Unidades_Medidas"),
           Claves_Unidades_Medidas::ConsultaDeBusqueda(),
           {QStringLiteral("Clave"), QStringLiteral("Nombre")},
           {1500, 1500}},
          padre) {}

// The leading :: is needed: inside this function the plain name finds the function itself, not the
// window class.
QWidget* Fabricas::frmABM_Claves_Unidades_Medidas() { return new ::frmABM_Claves_Unidades_Medidas; }
