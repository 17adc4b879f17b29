// The complement sections of the generation job: the call points the job makes for them.
#pragma once

#include <string>

#include "engine/cfdCore33.h"
#include "platform/IniFile.h"

namespace selvar {

// Concept-level complements read from the keys of section `seccion` (one Concepto n), after the
// concept's customs numbers and property account: instEducativas, then VentaVehiculos.
void InsertarComplementosConcepto(const IniFile& ini, const std::string& seccion, TCFD33& cfd,
                                  const model::cfdv33::IXMLComprobante_Conceptos_Concepto& concepto);

// Document-level complement sections, after section Impuestos and before the payments complement:
// ImpuestosLocales, Donatarias, LeyendasFiscales, VehiculoUsado, NotariosPublicos, ServicioParcial,
// INE, ComercioExterior, Nomina, in that order.
void InsertarComplementosDocumento(const IniFile& ini, TCFD33& cfd);

// The sections of the two large complements (FacturaE33Nomina.cpp, FacturaE33ComercioExterior.cpp):
// reset the holder, fill it from the sections, attach it.
void InsertarSeccionesNomina(const IniFile& ini, TCFD33& cfd);
void InsertarSeccionesComercioExterior(const IniFile& ini, TCFD33& cfd);

}  // namespace selvar
