// Typed views of the payroll complement Nomina 1.2 (nomina12.xsd). Three attribute names carry
// accented letters (Antigüedad, NumAñosServicio, Año) and are spelled with them.
#pragma once

#include "model/XmlBinding.h"

namespace selvar::model::Nomina_Intf {

// No view below sets a rule of its own, so SkipEmpty governs every setter here: an empty Banco
// writes no attribute instead of `Banco=""`. A view whose only children are one repeated element
// is itself the collection, as Receptor is of SubContratacion. One that mixes rows with single
// children reaches the rows through a separate list view: Percepciones holds the Percepcion list
// beside JubilacionPensionRetiro and SeparacionIndemnizacion. Overtime is thus reached by Nomina,
// Percepciones, a Percepcion row, then its HorasExtra list. Row views come before their list, and
// lists before their owner, because C++ needs a name declared before its use.
SELVAR_UNIT("http://www.sat.gob.mx/nomina12", ::selvar::xml::SetRule::SkipEmpty)

SELVAR_ELEMENT(IXMLEntidadSNCF)
  SELVAR_ATTR(OrigenRecurso)
  SELVAR_ATTR(MontoRecursoPropio)
SELVAR_END

SELVAR_ELEMENT(IXMLEmisor)
  SELVAR_ATTR(Curp)
  SELVAR_ATTR(RegistroPatronal)
  SELVAR_ATTR(RfcPatronOrigen)
  SELVAR_CHILD(EntidadSNCF, IXMLEntidadSNCF)
SELVAR_END

SELVAR_ELEMENT(IXMLSubContratacion)
  SELVAR_ATTR(RfcLabora)
  SELVAR_ATTR(PorcentajeTiempo)
SELVAR_END

SELVAR_COLLECTION(IXMLReceptor, SubContratacion, IXMLSubContratacion)
  SELVAR_ATTR(Curp)
  SELVAR_ATTR(NumSeguridadSocial)
  SELVAR_ATTR(FechaInicioRelLaboral)
  SELVAR_ATTR(Antigüedad)
  SELVAR_ATTR(TipoContrato)
  SELVAR_ATTR(Sindicalizado)
  SELVAR_ATTR(TipoJornada)
  SELVAR_ATTR(TipoRegimen)
  SELVAR_ATTR(NumEmpleado)
  SELVAR_ATTR(Departamento)
  SELVAR_ATTR(Puesto)
  SELVAR_ATTR(RiesgoPuesto)
  SELVAR_ATTR(PeriodicidadPago)
  SELVAR_ATTR(Banco)
  SELVAR_ATTR(CuentaBancaria)
  SELVAR_ATTR(SalarioBaseCotApor)
  SELVAR_ATTR(SalarioDiarioIntegrado)
  SELVAR_ATTR(ClaveEntFed)
SELVAR_END

SELVAR_ELEMENT(IXMLAccionesOTitulos)
  SELVAR_ATTR(ValorMercado)
  SELVAR_ATTR(PrecioAlOtorgarse)
SELVAR_END

// Element and attribute share the name HorasExtra.
SELVAR_ELEMENT(IXMLHorasExtra)
  SELVAR_ATTR(Dias)
  SELVAR_ATTR(TipoHoras)
  SELVAR_ATTR(HorasExtra)
  SELVAR_ATTR(ImportePagado)
SELVAR_END

SELVAR_LIST(IXMLHorasExtraList, HorasExtra, IXMLHorasExtra)
SELVAR_END

SELVAR_ELEMENT(IXMLPercepcion)
  SELVAR_ATTR(TipoPercepcion)
  SELVAR_ATTR(Clave)
  SELVAR_ATTR(Concepto)
  SELVAR_ATTR(ImporteGravado)
  SELVAR_ATTR(ImporteExento)
  SELVAR_CHILD(AccionesOTitulos, IXMLAccionesOTitulos)
  SELVAR_LIST_OF(HorasExtra, IXMLHorasExtraList)
SELVAR_END

SELVAR_LIST(IXMLPercepcionList, Percepcion, IXMLPercepcion)
SELVAR_END

SELVAR_ELEMENT(IXMLJubilacionPensionRetiro)
  SELVAR_ATTR(TotalUnaExhibicion)
  SELVAR_ATTR(TotalParcialidad)
  SELVAR_ATTR(MontoDiario)
  SELVAR_ATTR(IngresoAcumulable)
  SELVAR_ATTR(IngresoNoAcumulable)
SELVAR_END

SELVAR_ELEMENT(IXMLSeparacionIndemnizacion)
  SELVAR_ATTR(TotalPagado)
  SELVAR_ATTR(NumAñosServicio)
  SELVAR_ATTR(UltimoSueldoMensOrd)
  SELVAR_ATTR(IngresoAcumulable)
  SELVAR_ATTR(IngresoNoAcumulable)
SELVAR_END

SELVAR_ELEMENT(IXMLPercepciones)
  SELVAR_ATTR(TotalSueldos)
  SELVAR_ATTR(TotalSeparacionIndemnizacion)
  SELVAR_ATTR(TotalJubilacionPensionRetiro)
  SELVAR_ATTR(TotalGravado)
  SELVAR_ATTR(TotalExento)
  SELVAR_LIST_OF(Percepcion, IXMLPercepcionList)
  SELVAR_CHILD(JubilacionPensionRetiro, IXMLJubilacionPensionRetiro)
  SELVAR_CHILD(SeparacionIndemnizacion, IXMLSeparacionIndemnizacion)
SELVAR_END

SELVAR_ELEMENT(IXMLDeduccion)
  SELVAR_ATTR(TipoDeduccion)
  SELVAR_ATTR(Clave)
  SELVAR_ATTR(Concepto)
  SELVAR_ATTR(Importe)
SELVAR_END

SELVAR_COLLECTION(IXMLDeducciones, Deduccion, IXMLDeduccion)
  SELVAR_ATTR(TotalOtrasDeducciones)
  SELVAR_ATTR(TotalImpuestosRetenidos)
SELVAR_END

SELVAR_ELEMENT(IXMLSubsidioAlEmpleo)
  SELVAR_ATTR(SubsidioCausado)
SELVAR_END

SELVAR_ELEMENT(IXMLCompensacionSaldosAFavor)
  SELVAR_ATTR(SaldoAFavor)
  SELVAR_ATTR(Año)
  SELVAR_ATTR(RemanenteSalFav)
SELVAR_END

SELVAR_ELEMENT(IXMLOtroPago)
  SELVAR_ATTR(TipoOtroPago)
  SELVAR_ATTR(Clave)
  SELVAR_ATTR(Concepto)
  SELVAR_ATTR(Importe)
  SELVAR_CHILD(SubsidioAlEmpleo, IXMLSubsidioAlEmpleo)
  SELVAR_CHILD(CompensacionSaldosAFavor, IXMLCompensacionSaldosAFavor)
SELVAR_END

SELVAR_COLLECTION(IXMLOtrosPagos, OtroPago, IXMLOtroPago)
SELVAR_END

SELVAR_ELEMENT(IXMLIncapacidad)
  SELVAR_ATTR(DiasIncapacidad)
  SELVAR_ATTR(TipoIncapacidad)
  SELVAR_ATTR(ImporteMonetario)
SELVAR_END

SELVAR_COLLECTION(IXMLIncapacidades, Incapacidad, IXMLIncapacidad)
SELVAR_END

SELVAR_ELEMENT(IXMLNomina)
  SELVAR_ATTR(Version)
  SELVAR_ATTR(TipoNomina)
  SELVAR_ATTR(FechaPago)
  SELVAR_ATTR(FechaInicialPago)
  SELVAR_ATTR(FechaFinalPago)
  SELVAR_ATTR(NumDiasPagados)
  SELVAR_ATTR(TotalPercepciones)
  SELVAR_ATTR(TotalDeducciones)
  SELVAR_ATTR(TotalOtrosPagos)
  SELVAR_CHILD(Emisor, IXMLEmisor)
  SELVAR_CHILD(Receptor, IXMLReceptor)
  SELVAR_CHILD(Percepciones, IXMLPercepciones)
  SELVAR_CHILD(Deducciones, IXMLDeducciones)
  SELVAR_CHILD(OtrosPagos, IXMLOtrosPagos)
  SELVAR_CHILD(Incapacidades, IXMLIncapacidades)
SELVAR_END

SELVAR_BIND_ROOT(IXMLNomina, "Nomina")

}  // namespace selvar::model::Nomina_Intf
