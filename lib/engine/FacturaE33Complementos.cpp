// Until the complement sections are built, a job file that asks for one ends the job with code 7
// naming what it asked for, so no document goes out without the complement it should carry.
#include "engine/FacturaE33Complementos.h"

#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"

namespace selvar {

namespace {

[[noreturn]] void NoDisponible(const std::string& que) {
  RaiseError(kErrorGeneral, "Complemento no disponible en esta version de la libreria: " + que);
}

}  // namespace

void InsertarComplementosConcepto(const IniFile& ini, const std::string& seccion, TCFD33&,
                                  const model::cfdv33::IXMLComprobante_Conceptos_Concepto&) {
  for (const char* clave : {"NombreAlumno", "ClaveVehicular"})
    if (!LeerValorIni(ini, seccion, clave, false).empty()) NoDisponible("[" + seccion + "] " + clave);
}

void InsertarComplementosDocumento(const IniFile& ini, TCFD33&) {
  for (const char* seccion : {"ImpuestosLocales", "Donatarias", "LeyendasFiscales1", "VehiculoUsado1",
                              "notariosDescInmuebles1", "ServicioParcialesDeConstruccion", "INE",
                              "ComercioExterior", "Nomina"})
    if (ini.SectionExists(seccion)) NoDisponible("[" + std::string(seccion) + "]");
}

}  // namespace selvar
