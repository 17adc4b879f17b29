/*
 * The delete guard compares this row's code with the text before the first "-" in Ventas.PagoEn.
 */
#include "catalogues/Metodos_de_Pago.h"

#include "catalogues/ReferenciasDeCatalogo.h"

Metodos_de_Pago::Metodos_de_Pago() : EntidadBD(TablaBD()) {}

bool Metodos_de_Pago::PuedeBorrarse(qint32 id) { return CatalogoLibre(*this, id); }

Consulta Metodos_de_Pago::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT id, Codigo, Metodo FROM Metodos_de_Pago ORDER BY Id")};
}
