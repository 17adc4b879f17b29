// The payroll sections of the generation job: Nomina, nomEmisor, nomReceptor, nomSubcontratacion n,
// nomPercepciones with nomPercepcion n, nomJubilacionPensionRetiro and nomSeparacionIndemnizacion,
// nomDeducciones with nomDeduccion n, nomOtrosPagos n and nomIncapacidades n. The job-file keys
// of the three accented attributes are written without the accented letter.
#include "engine/ErrTrap.h"
#include "engine/FacturaE33Campos.h"
#include "engine/FacturaE33Complementos.h"

namespace selvar {

namespace {

using namespace campos;
namespace nom = model::Nomina_Intf;

using NO = nom::IXMLNomina;
// Each row pairs a job-file key with the setter that receives its value, and Copiar takes the
// whole table, so a new attribute needs a new row and no new code. The key is the job file's
// spelling: changing it cuts the link with existing job files, even when the setter stays the
// same. The totals in this and the later tables are taken from the job; nothing here adds up the
// lines to check them.
constexpr Campo<NO> kNomina[] = {{"TipoNomina", &NO::Set_TipoNomina},
                                 {"FechaPago", &NO::Set_FechaPago},
                                 {"FechaInicialPago", &NO::Set_FechaInicialPago},
                                 {"FechaFinalPago", &NO::Set_FechaFinalPago},
                                 {"NumDiasPagados", &NO::Set_NumDiasPagados},
                                 {"TotalPercepciones", &NO::Set_TotalPercepciones},
                                 {"TotalDeducciones", &NO::Set_TotalDeducciones},
                                 {"TotalOtrosPagos", &NO::Set_TotalOtrosPagos}};

using EM = nom::IXMLEmisor;
constexpr Campo<EM> kEmisor[] = {{"CURP", &EM::Set_Curp},
                                 {"RegistroPatronal", &EM::Set_RegistroPatronal},
                                 {"RfcPatronOrigen", &EM::Set_RfcPatronOrigen}};
using SN = nom::IXMLEntidadSNCF;
// These two keys are read from the nomEmisor section itself, not from one of their own.
// OrigenRecurso decides whether they are read: a job that gives only MontoRecursoPropio gets
// neither.
constexpr Campo<SN> kEntidadSNCF[] = {{"OrigenRecurso", &SN::Set_OrigenRecurso},
                                      {"MontoRecursoPropio", &SN::Set_MontoRecursoPropio}};

using RE = nom::IXMLReceptor;
// "Antigedad" has to stay misspelt, since the string must match the job file while the setter
// carries the real name. The same holds for "NumAosServicio" and "Ao" in the tables below.
constexpr Campo<RE> kReceptor[] = {{"CURP", &RE::Set_Curp},
                                   {"NumSeguridadSocial", &RE::Set_NumSeguridadSocial},
                                   {"FechaInicioRelLaboral", &RE::Set_FechaInicioRelLaboral},
                                   {"Antigedad", &RE::Set_Antigüedad},
                                   {"TipoContrato", &RE::Set_TipoContrato},
                                   {"Sindicalizado", &RE::Set_Sindicalizado},
                                   {"TipoJornada", &RE::Set_TipoJornada},
                                   {"TipoRegimen", &RE::Set_TipoRegimen},
                                   {"NumEmpleado", &RE::Set_NumEmpleado},
                                   {"Departamento", &RE::Set_Departamento},
                                   {"Puesto", &RE::Set_Puesto},
                                   {"RiesgoPuesto", &RE::Set_RiesgoPuesto},
                                   {"PeriodicidadPago", &RE::Set_PeriodicidadPago},
                                   {"Banco", &RE::Set_Banco},
                                   {"CuentaBancaria", &RE::Set_CuentaBancaria},
                                   {"SalarioBaseCotApor", &RE::Set_SalarioBaseCotApor},
                                   {"SalarioDiarioIntegrado", &RE::Set_SalarioDiarioIntegrado},
                                   {"ClaveEntFed", &RE::Set_ClaveEntFed}};
using SC = nom::IXMLSubContratacion;
constexpr Campo<SC> kSubContratacion[] = {{"RfcLabora", &SC::Set_RfcLabora},
                                          {"PorcentajeTiempo", &SC::Set_PorcentajeTiempo}};

using PS = nom::IXMLPercepciones;
constexpr Campo<PS> kPercepciones[] = {{"TotalSueldos", &PS::Set_TotalSueldos},
                                       {"TotalSeparacionIndemnizacion", &PS::Set_TotalSeparacionIndemnizacion},
                                       {"TotalJubilacionPensionRetiro", &PS::Set_TotalJubilacionPensionRetiro},
                                       {"TotalGravado", &PS::Set_TotalGravado},
                                       {"TotalExento", &PS::Set_TotalExento}};
using PE = nom::IXMLPercepcion;
constexpr Campo<PE> kPercepcion[] = {{"TipoPercepcion", &PE::Set_TipoPercepcion},
                                     {"Clave", &PE::Set_Clave},
                                     {"Concepto", &PE::Set_Concepto},
                                     {"ImporteGravado", &PE::Set_ImporteGravado},
                                     {"ImporteExento", &PE::Set_ImporteExento}};
using AT = nom::IXMLAccionesOTitulos;
// Shares the section of its nomPercepcion, so these keys must not collide with those of
// kPercepcion.
constexpr Campo<AT> kAcciones[] = {{"ValorMercado", &AT::Set_ValorMercado},
                                   {"PrecioAlOtorgarse", &AT::Set_PrecioAlOtorgarse}};
using HE = nom::IXMLHorasExtra;
// The keys are only the endings of the names in the job file. Copiar is given a prefix for this
// table, so for the second entry "Dias" stands for "HorasExtra2Dias" and "HorasExtra" for
// "HorasExtra2HorasExtra".
constexpr Campo<HE> kHorasExtra[] = {{"Dias", &HE::Set_Dias},
                                     {"TipoHoras", &HE::Set_TipoHoras},
                                     {"HorasExtra", &HE::Set_HorasExtra},
                                     {"ImportePagado", &HE::Set_ImportePagado}};
using JP = nom::IXMLJubilacionPensionRetiro;
// IngresoAcumulable and IngresoNoAcumulable also appear in kSeparacion; the two tables are read
// from different sections, so the values do not mix.
constexpr Campo<JP> kJubilacion[] = {{"TotalUnaExhibicion", &JP::Set_TotalUnaExhibicion},
                                     {"TotalParcialidad", &JP::Set_TotalParcialidad},
                                     {"MontoDiario", &JP::Set_MontoDiario},
                                     {"IngresoAcumulable", &JP::Set_IngresoAcumulable},
                                     {"IngresoNoAcumulable", &JP::Set_IngresoNoAcumulable}};
using SI = nom::IXMLSeparacionIndemnizacion;
constexpr Campo<SI> kSeparacion[] = {{"TotalPagado", &SI::Set_TotalPagado},
                                     {"NumAosServicio", &SI::Set_NumAñosServicio},
                                     {"UltimoSueldoMensOrd", &SI::Set_UltimoSueldoMensOrd},
                                     {"IngresoAcumulable", &SI::Set_IngresoAcumulable},
                                     {"IngresoNoAcumulable", &SI::Set_IngresoNoAcumulable}};

using DS = nom::IXMLDeducciones;
constexpr Campo<DS> kDeducciones[] = {{"TotalOtrasDeducciones", &DS::Set_TotalOtrasDeducciones},
                                      {"TotalImpuestosRetenidos", &DS::Set_TotalImpuestosRetenidos}};
using DE = nom::IXMLDeduccion;
constexpr Campo<DE> kDeduccion[] = {{"TipoDeduccion", &DE::Set_TipoDeduccion},
                                    {"Clave", &DE::Set_Clave},
                                    {"Concepto", &DE::Set_Concepto},
                                    {"Importe", &DE::Set_Importe}};

using OP = nom::IXMLOtroPago;
constexpr Campo<OP> kOtroPago[] = {{"TipoOtroPago", &OP::Set_TipoOtroPago},
                                   {"Clave", &OP::Set_Clave},
                                   {"Concepto", &OP::Set_Concepto},
                                   {"Importe", &OP::Set_Importe}};
using CS = nom::IXMLCompensacionSaldosAFavor;
// Read from the nomOtrosPagos section of the payment it belongs to, next to the keys of kOtroPago,
// and only when SaldoAFavor has a value.
constexpr Campo<CS> kCompensacion[] = {{"SaldoAFavor", &CS::Set_SaldoAFavor},
                                       {"Ao", &CS::Set_Año},
                                       {"RemanenteSalFav", &CS::Set_RemanenteSalFav}};

using IC = nom::IXMLIncapacidad;
constexpr Campo<IC> kIncapacidad[] = {{"DiasIncapacidad", &IC::Set_DiasIncapacidad},
                                      {"TipoIncapacidad", &IC::Set_TipoIncapacidad},
                                      {"ImporteMonetario", &IC::Set_ImporteMonetario}};

// Runs only when the job has a nomPercepciones section. Without that section the numbered
// perceptions and the retirement and severance sections are ignored, even if the job contains
// them.
void Percepciones(const IniFile& ini, const NO& nomina) {
  const PS percepciones = nomina.Get_Percepciones();
  Copiar(ini, "nomPercepciones", percepciones, kPercepciones);
  // Numbering starts at 1 and must have no gaps: with sections 1, 2 and 4 the loop stops at the
  // missing 3, and 4 is never read.
  for (int n = 1; ini.SectionExists("nomPercepcion" + N(n)); ++n) {
    const std::string s = "nomPercepcion" + N(n);
    const PE percepcion = percepciones.Get_Percepcion().Add();
    Copiar(ini, s, percepcion, kPercepcion);
    // ValorMercado is the switch for this child: when it is empty, PrecioAlOtorgarse is skipped
    // too and the child is not requested.
    if (!Valor(ini, s, "ValorMercado").empty()) Copiar(ini, s, percepcion.Get_AccionesOTitulos(), kAcciones);
    // Overtime entries are numbered keys inside one section, not sections, so the end is found by
    // an empty Dias key. An entry that has hours and an amount but no Dias ends the list, and the
    // entries after it are lost.
    for (int u = 1; !Valor(ini, s, "HorasExtra" + N(u) + "Dias").empty(); ++u)
      Copiar(ini, s, percepcion.Get_HorasExtra().Add(), kHorasExtra, "HorasExtra" + N(u));
  }
  // A single section without a number, so it is tested once and outside the perception loop.
  if (ini.SectionExists("nomJubilacionPensionRetiro"))
    Copiar(ini, "nomJubilacionPensionRetiro", percepciones.Get_JubilacionPensionRetiro(), kJubilacion);
  if (ini.SectionExists("nomSeparacionIndemnizacion"))
    Copiar(ini, "nomSeparacionIndemnizacion", percepciones.Get_SeparacionIndemnizacion(), kSeparacion);
}

}  // namespace

// Fills cfd.Nomina from the job and then inserts it into the CFDI. Optional parts are requested
// from the model only after their section or deciding key has been found, so an absent part is
// left untouched.
void InsertarSeccionesNomina(const IniFile& ini, TCFD33& cfd) {
  WriteLog("Insertando Complemento Nomina");
  cfd.Nomina.Reset();
  // Taken after Reset, so that what follows fills the root Reset leaves and not an earlier one.
  const NO nomina = cfd.Nomina.Root;
  // The one section copied without first testing that it exists.
  Copiar(ini, "Nomina", nomina, kNomina);

  if (ini.SectionExists("nomEmisor")) {
    const EM emisor = nomina.Get_Emisor();
    Copiar(ini, "nomEmisor", emisor, kEmisor);
    if (!Valor(ini, "nomEmisor", "OrigenRecurso").empty())
      Copiar(ini, "nomEmisor", emisor.Get_EntidadSNCF(), kEntidadSNCF);
  }
  if (ini.SectionExists("nomReceptor")) {
    const RE receptor = nomina.Get_Receptor();
    Copiar(ini, "nomReceptor", receptor, kReceptor);
    // Nested in the receptor block: subcontracting sections are ignored when nomReceptor is
    // missing. The entries are added straight to the receptor, with no list node between.
    for (int n = 1; ini.SectionExists("nomSubcontratacion" + N(n)); ++n)
      Copiar(ini, "nomSubcontratacion" + N(n), receptor.Add(), kSubContratacion);
  }
  if (ini.SectionExists("nomPercepciones")) Percepciones(ini, nomina);
  // The numbered deductions depend on this section, as the perceptions do on theirs.
  if (ini.SectionExists("nomDeducciones")) {
    const DS deducciones = nomina.Get_Deducciones();
    Copiar(ini, "nomDeducciones", deducciones, kDeducciones);
    for (int n = 1; ini.SectionExists("nomDeduccion" + N(n)); ++n)
      Copiar(ini, "nomDeduccion" + N(n), deducciones.Add(), kDeduccion);
  }
  // No parent section is needed here: nomOtrosPagos1 alone is enough. Get_OtrosPagos is called
  // inside the loop, so a job without such payments never asks for the container.
  for (int n = 1; ini.SectionExists("nomOtrosPagos" + N(n)); ++n) {
    const std::string s = "nomOtrosPagos" + N(n);
    const OP otro = nomina.Get_OtrosPagos().Add();
    Copiar(ini, s, otro, kOtroPago);
    // A single attribute, so it is set directly instead of through a table. This test and the
    // SaldoAFavor one are independent, and one payment can carry both children.
    const std::string subsidio = Valor(ini, s, "SubsidioCausado");
    if (!subsidio.empty()) otro.Get_SubsidioAlEmpleo().Set_SubsidioCausado(subsidio);
    if (!Valor(ini, s, "SaldoAFavor").empty()) Copiar(ini, s, otro.Get_CompensacionSaldosAFavor(), kCompensacion);
  }
  // Same pattern as the other payments: no parent section, numbering from 1 without gaps, and the
  // container requested only once an entry exists.
  for (int n = 1; ini.SectionExists("nomIncapacidades" + N(n)); ++n)
    Copiar(ini, "nomIncapacidades" + N(n), nomina.Get_Incapacidades().Add(), kIncapacidad);
  // Comes last, once every section has been copied. It runs even if the optional sections were all
  // absent, while an exception thrown earlier leaves the complement uninserted.
  cfd.InsertarNomina();
}

}  // namespace selvar
