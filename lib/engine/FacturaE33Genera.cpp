// The generation job: a job file in, a sealed CFDI 3.3 file out.
//
// Every value is copied unchanged from the job file into the document; an empty value writes
// nothing (the views skip it). The only value the job makes itself is the default Fecha.
#include <sys/stat.h>

#include <ctime>
#include <string_view>

#include "engine/ErrTrap.h"
#include "engine/FacturaE33.h"
#include "engine/FacturaE33Complementos.h"
#include "engine/Reloj.h"
#include "engine/cfdCore33.h"

namespace selvar {

namespace {

using namespace model::cfdv33;
namespace pagos = model::RecepcionDePagos_Intf;

// One key copied into one attribute of a view.
template <class Vista>
struct Campo {
  // Unlike the complements' tables, this one has no optional flag: an empty value also goes to the
  // setter, and leaving it out is up to the view.
  const char* clave;
  // A pointer to a const setter: the views are handed around as const objects, yet their setters
  // write to the document behind them.
  void (Vista::*asignar)(std::string_view) const;
};

// Document values are read through here. Version and XMLDestino, which steer the job instead, are
// read with LeerValorIni as mandatory keys.
std::string Valor(const IniFile& ini, const std::string& seccion, const std::string& clave) {
  return LeerValorDocumento(ini, seccion, clave);
}

// Copies each key `prefijo` + clave + `sufijo` of the section into its attribute, in table order.
template <class Vista, size_t N>
void Copiar(const IniFile& ini, const std::string& seccion, const Vista& vista, const Campo<Vista> (&campos)[N],
            const std::string& prefijo = {}, const std::string& sufijo = {}) {
  // The full key is built from three parts: "Traslado", "Base" and "1" give TrasladoBase1. A
  // missing key reads as empty and does not stop the copy.
  for (const Campo<Vista>& c : campos) (vista.*c.asignar)(Valor(ini, seccion, prefijo + c.clave + sufijo));
}

// Two minutes and 52.8 seconds before now, local time, as the CFDI writes dates.
std::string FechaPorDefecto() {
  const auto antes = Ahora() - std::chrono::milliseconds(172800);
  const std::time_t t = std::chrono::system_clock::to_time_t(antes);
  std::tm local{};
  // Converts with the time zone of the process and writes into the caller's structure rather than
  // a shared static one.
  localtime_r(&t, &local);
  // With a four-digit year the format yields 19 characters plus the terminating zero, so 32 bytes
  // are enough.
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S", &local);
  return texto;
}

using C = IXMLComprobante;
// Kept apart from kComprobante so that a default Fecha is written at the same point as one from
// the job file, before FormaPago and the attributes after it.
constexpr Campo<C> kComprobanteAntesDeFecha[] = {{"Serie", &C::Set_Serie}, {"Folio", &C::Set_Folio},
                                                 {"Fecha", &C::Set_Fecha}};
constexpr Campo<C> kComprobante[] = {
    {"FormaPago", &C::Set_FormaPago},     {"CondicionesDePago", &C::Set_CondicionesDePago},
    {"SubTotal", &C::Set_SubTotal},       {"Descuento", &C::Set_Descuento},
    {"Moneda", &C::Set_Moneda},           {"TipoCambio", &C::Set_TipoCambio},
    {"Total", &C::Set_Total},             {"TipoDeComprobante", &C::Set_TipoDeComprobante},
    {"MetodoPago", &C::Set_MetodoPago},   {"LugarExpedicion", &C::Set_LugarExpedicion},
    {"Confirmacion", &C::Set_Confirmacion}};

using E = IXMLComprobante_Emisor;
// The key is spelled RFC in the job file, while the setter and attribute use Rfc.
constexpr Campo<E> kEmisor[] = {{"RFC", &E::Set_Rfc}, {"Nombre", &E::Set_Nombre}, {"RegimenFiscal", &E::Set_RegimenFiscal}};

using R = IXMLComprobante_Receptor;
constexpr Campo<R> kReceptor[] = {{"RFC", &R::Set_Rfc},
                                  {"Nombre", &R::Set_Nombre},
                                  {"ResidenciaFiscal", &R::Set_ResidenciaFiscal},
                                  {"NumRegIdTrib", &R::Set_NumRegIdTrib},
                                  {"UsoCFDI", &R::Set_UsoCFDI}};

using K = IXMLComprobante_Conceptos_Concepto;
constexpr Campo<K> kConcepto[] = {
    {"ClaveProdServ", &K::Set_ClaveProdServ}, {"NoIdentificacion", &K::Set_NoIdentificacion},
    {"Cantidad", &K::Set_Cantidad},           {"ClaveUnidad", &K::Set_ClaveUnidad},
    {"Unidad", &K::Set_Unidad},               {"Descripcion", &K::Set_Descripcion},
    {"ValorUnitario", &K::Set_ValorUnitario}, {"Importe", &K::Set_Importe},
    {"Descuento", &K::Set_Descuento}};

using KT = IXMLComprobante_Conceptos_Concepto_Impuestos_Traslados_Traslado;
// Keys are framed on both sides: the second transfer's rate is TrasladoTasaOCuota2.
constexpr Campo<KT> kConceptoTraslado[] = {{"Base", &KT::Set_Base},
                                           {"Impuesto", &KT::Set_Impuesto},
                                           {"TipoFactor", &KT::Set_TipoFactor},
                                           {"TasaOCuota", &KT::Set_TasaOCuota},
                                           {"Importe", &KT::Set_Importe}};

using KR = IXMLComprobante_Conceptos_Concepto_Impuestos_Retenciones_Retencion;
constexpr Campo<KR> kConceptoRetencion[] = {{"Base", &KR::Set_Base},
                                            {"Impuesto", &KR::Set_Impuesto},
                                            {"TipoFactor", &KR::Set_TipoFactor},
                                            {"TasaOCuota", &KR::Set_TasaOCuota},
                                            {"Importe", &KR::Set_Importe}};

using I = IXMLComprobante_Impuestos;
constexpr Campo<I> kImpuestos[] = {{"TotalImpuestosRetenidos", &I::Set_TotalImpuestosRetenidos},
                                   {"TotalImpuestosTrasladados", &I::Set_TotalImpuestosTrasladados}};

using IR = IXMLComprobante_Impuestos_Retenciones_Retencion;
// Used with the prefix "Retencion" and the number at the end, as in RetencionImporte1.
constexpr Campo<IR> kRetencion[] = {{"Impuesto", &IR::Set_Impuesto}, {"Importe", &IR::Set_Importe}};

using IT = IXMLComprobante_Impuestos_Traslados_Traslado;
constexpr Campo<IT> kTraslado[] = {{"Impuesto", &IT::Set_Impuesto},
                                   {"TipoFactor", &IT::Set_TipoFactor},
                                   {"TasaOCuota", &IT::Set_TasaOCuota},
                                   {"Importe", &IT::Set_Importe}};

using P = pagos::IXMLPagos_Pago;
constexpr Campo<P> kPago[] = {
    {"FechaPago", &P::Set_FechaPago},         {"FormaDePagoP", &P::Set_FormaDePagoP},
    {"MonedaP", &P::Set_MonedaP},             {"TipoCambioP", &P::Set_TipoCambioP},
    {"Monto", &P::Set_Monto},                 {"NumOperacion", &P::Set_NumOperacion},
    {"RfcEmisorCtaOrd", &P::Set_RfcEmisorCtaOrd}, {"NomBancoOrdExt", &P::Set_NomBancoOrdExt},
    {"CtaOrdenante", &P::Set_CtaOrdenante},   {"RfcEmisorCtaBen", &P::Set_RfcEmisorCtaBen},
    {"CtaBeneficiario", &P::Set_CtaBeneficiario}, {"TipoCadPago", &P::Set_TipoCadPago},
    {"CertPago", &P::Set_CertPago},           {"CadPago", &P::Set_CadPago},
    {"SelloPago", &P::Set_SelloPago}};

using D = pagos::IXMLPagos_Pago_DoctoRelacionado;
// The number belongs to the prefix, so the first document's series is read from
// DocumentoRelacionado1Serie.
constexpr Campo<D> kDocumento[] = {
    {"IdDocumento", &D::Set_IdDocumento},       {"Serie", &D::Set_Serie},
    {"Folio", &D::Set_Folio},                   {"MonedaDR", &D::Set_MonedaDR},
    {"TipoCambioDR", &D::Set_TipoCambioDR},     {"MetodoDePagoDR", &D::Set_MetodoDePagoDR},
    {"NumParcialidad", &D::Set_NumParcialidad}, {"ImpSaldoAnt", &D::Set_ImpSaldoAnt},
    {"ImpPagado", &D::Set_ImpPagado},           {"ImpSaldoInsoluto", &D::Set_ImpSaldoInsoluto}};

using PI = pagos::IXMLPagos_Pago_Impuestos;
constexpr Campo<PI> kPagoImpuestos[] = {{"TotalImpuestosRetenidos", &PI::Set_TotalImpuestosRetenidos},
                                        {"TotalImpuestosTrasladados", &PI::Set_TotalImpuestosTrasladados}};

using PR = pagos::IXMLPagos_Pago_Impuestos_Retenciones_Retencion;
// Here both numbers come before the field: Impuesto1Retencion2Importe is the amount of the second
// withholding in the first tax group. Section Impuestos would write RetencionImporte2.
constexpr Campo<PR> kPagoRetencion[] = {{"Impuesto", &PR::Set_Impuesto}, {"Importe", &PR::Set_Importe}};

using PT = pagos::IXMLPagos_Pago_Impuestos_Traslados_Traslado;
constexpr Campo<PT> kPagoTraslado[] = {{"Impuesto", &PT::Set_Impuesto},
                                       {"TipoFactor", &PT::Set_TipoFactor},
                                       {"TasaOCuota", &PT::Set_TasaOCuota},
                                       {"Importe", &PT::Set_Importe}};

void InsertarComprobante(const IniFile& ini, TCFD33& cfd) {
  const std::string s = "Comprobante";
  Copiar(ini, s, cfd.Root, kComprobanteAntesDeFecha);
  // An absent attribute and an empty one are treated alike, and either brings in the default. A
  // Fecha given in the job file is kept unchanged.
  if (cfd.Root.GetAttribute("Fecha").value_or("").empty()) cfd.Root.Set_Fecha(FechaPorDefecto());
  Copiar(ini, s, cfd.Root, kComprobante);
  const std::string tipoRelacion = Valor(ini, s, "TipoRelacion");
  // Without a relation type the CfdiRelacionado keys are not read and no relations element is
  // asked for.
  if (tipoRelacion.empty()) return;
  const IXMLComprobante_CfdiRelacionados relacionados = cfd.Root.Get_CfdiRelacionados();
  relacionados.Set_TipoRelacion(tipoRelacion);
  // The list ends at the first empty or missing id, so a gap after CfdiRelacionado1 hides any
  // later ones.
  for (int n = 1;; ++n) {
    const std::string uuid = Valor(ini, s, "CfdiRelacionado" + std::to_string(n));
    if (uuid.empty()) break;
    relacionados.Add().Set_UUID(uuid);
  }
}

// Fills one concept from one section, in a fixed order: attributes, taxes, customs numbers,
// property account, then complements. The `concepto` view is passed on so that the complements
// land in this same concept.
void InsertarConcepto(const IniFile& ini, const std::string& s, TCFD33& cfd) {
  const K concepto = cfd.Root.Get_Conceptos().Add();
  Copiar(ini, s, concepto, kConcepto);
  // The taxes element is asked for only when there is a first entry of either kind. TrasladoBase2
  // alone does not count, since both lists start at 1.
  if (ini.ValueExists(s, "TrasladoBase1") || ini.ValueExists(s, "RetencionBase1")) {
    const auto impuestos = concepto.Get_Impuestos();
    // The Base key decides whether an entry exists; an entry with a rate and an amount but no Base
    // key ends the list.
    for (int t = 1; ini.ValueExists(s, "TrasladoBase" + std::to_string(t)); ++t)
      Copiar(ini, s, impuestos.Get_Traslados().Add(), kConceptoTraslado, "Traslado", std::to_string(t));
    for (int r = 1; ini.ValueExists(s, "RetencionBase" + std::to_string(r)); ++r)
      Copiar(ini, s, impuestos.Get_Retenciones().Add(), kConceptoRetencion, "Retencion", std::to_string(r));
  }
  // Counting goes by the key's presence, so an empty number does not end the list as an empty
  // related id does.
  for (int a = 1; ini.ValueExists(s, "AduanaNumeroPedimento" + std::to_string(a)); ++a)
    concepto.Get_InformacionAduanera().Add().Set_NumeroPedimento(
        Valor(ini, s, "AduanaNumeroPedimento" + std::to_string(a)));
  const std::string predial = Valor(ini, s, "Predial");
  if (!predial.empty()) concepto.Get_CuentaPredial().Set_Numero(predial);
  InsertarComplementosConcepto(ini, s, cfd, concepto);
}

void InsertarImpuestos(const IniFile& ini, TCFD33& cfd) {
  const std::string s = "Impuestos";
  // No section means no taxes element at all; with the section, the element is asked for even if
  // no totals or entries follow.
  if (!ini.SectionExists(s)) return;
  const I impuestos = cfd.Root.Get_Impuestos();
  Copiar(ini, s, impuestos, kImpuestos);
  // In this section the entry is recognised by its Impuesto key, not by a base as in the concepts.
  // RetencionImpuesto1 leads to RetencionImporte1.
  for (int n = 1; ini.ValueExists(s, "RetencionImpuesto" + std::to_string(n)); ++n)
    Copiar(ini, s, impuestos.Get_Retenciones().Add(), kRetencion, "Retencion", std::to_string(n));
  for (int n = 1; ini.ValueExists(s, "TrasladoImpuesto" + std::to_string(n)); ++n)
    Copiar(ini, s, impuestos.Get_Traslados().Add(), kTraslado, "Traslado", std::to_string(n));
}

// Handles one payment section from start to end: resets the shared holder, adds one payment, fills
// it and attaches it. Calling it again therefore starts a new complement instead of extending the
// last one.
void InsertarPago(const IniFile& ini, const std::string& s, TCFD33& cfd) {
  // Without this, the second payment would be added next to the first in the same root, and the
  // first would be attached again with it.
  cfd.RecepcionDePagos.Reset();
  const P pago = cfd.RecepcionDePagos.Root.Add();
  Copiar(ini, s, pago, kPago);
  for (int d = 1;; ++d) {
    const std::string prefijo = "DocumentoRelacionado" + std::to_string(d);
    if (!ini.ValueExists(s, prefijo + "IdDocumento")) break;
    Copiar(ini, s, pago.Get_DoctoRelacionado().Add(), kDocumento, prefijo);
  }
  for (int k = 1;; ++k) {
    const std::string prefijo = "Impuesto" + std::to_string(k);
    // A tax group exists when it has a first withholding or a first transfer.
    // Impuesto1TotalImpuestosRetenidos alone is not enough, and the first group without either
    // ends the loop.
    if (!ini.ValueExists(s, prefijo + "Retencion1Impuesto") && !ini.ValueExists(s, prefijo + "Traslado1Impuesto"))
      break;
    const PI impuestos = pago.Get_Impuestos().Add();
    Copiar(ini, s, impuestos, kPagoImpuestos, prefijo);
    // The inner numbers start again at 1 in each group, and withholdings and transfers are counted
    // separately.
    for (int j = 1; ini.ValueExists(s, prefijo + "Retencion" + std::to_string(j) + "Impuesto"); ++j)
      Copiar(ini, s, impuestos.Get_Retenciones().Add(), kPagoRetencion, prefijo + "Retencion" + std::to_string(j));
    for (int j = 1; ini.ValueExists(s, prefijo + "Traslado" + std::to_string(j) + "Impuesto"); ++j)
      Copiar(ini, s, impuestos.Get_Traslados().Add(), kPagoTraslado, prefijo + "Traslado" + std::to_string(j));
  }
  cfd.InsertarPagos();
}

}  // namespace

// Runs the whole job in order: open the job, load the keys, fill the document, seal it, save it,
// then publish the results. A failing step ends the job through RaiseError, so the steps after it
// do not run.
void ProcesoGeneraCFD(const std::string& rutaJob, const std::string& claveLlave) {
  const IniFile ini = IniciarJob(rutaJob, "---Iniciando creacion de CFDI---", true);
  // Holds because nothing below writes to the job file; a later step that did would have to come
  // before this call.
  JobSinMasEscrituras(ini);

  TX509Certificate certificado;
  TPKCS8 llave;
  // The password is handed over as a function because CargarCertificadoYLlave asks for it only
  // after finding the key file. Capturing by reference is enough, as `claveLlave` outlives the
  // call.
  CargarCertificadoYLlave(ini, [&] { return claveLlave; }, certificado, llave);

  WriteLog("Iniciando creacion de XML");
  // An exact text comparison: "3.30" is refused. A missing version does not get this far, since
  // the mandatory read ends the job first with code 2.
  if (LeerValorIni(ini, "Comprobante", "Version", true) != "3.3") RaiseError(kVersionInvalida, "");
  TCFD33 cfd;

  WriteLog("Insertando Datos Generales");
  InsertarComprobante(ini, cfd);
  WriteLog("Insertando Datos del Emisor");
  Copiar(ini, "Emisor", cfd.Root.Get_Emisor(), kEmisor);
  WriteLog("Insertando Datos del Receptor");
  Copiar(ini, "Receptor", cfd.Root.Get_Receptor(), kReceptor);
  WriteLog("Insertando Conceptos");
  // Asked for outside the loop, so the call is made even when the job has no Concepto1 section.
  cfd.Root.Get_Conceptos();
  // Sections must be numbered without gaps: with Concepto1 and Concepto3, only the first is
  // inserted.
  for (int n = 1; ini.SectionExists("Concepto" + std::to_string(n)); ++n)
    InsertarConcepto(ini, "Concepto" + std::to_string(n), cfd);
  WriteLog("Insertando Impuestos");
  InsertarImpuestos(ini, cfd);
  InsertarComplementosDocumento(ini, cfd);
  // Payments come after all the other document complements. Testing the first section here keeps
  // the log line out of jobs without payments.
  if (ini.SectionExists("RecepcionDePagos1")) {
    WriteLog("Insertando Complemento Recepcion de Pagos");
    for (int n = 1; ini.SectionExists("RecepcionDePagos" + std::to_string(n)); ++n)
      InsertarPago(ini, "RecepcionDePagos" + std::to_string(n), cfd);
  }

  WriteLog("Creando sello digital");
  // The document has to be complete by now, because the seal is computed over its content. Any
  // result other than "OK" is the reason, passed on as the error detail.
  const std::string sello = cfd.Sellar(certificado, llave, Ahora());
  if (sello != "OK") RaiseError(kErrorCertificado, sello);

  WriteLog("Exportando el XML a disco");
  // The destination is read only after sealing, so a missing XMLDestino ends the job with code 2
  // when all the work but the saving is done.
  const std::string destino = LeerValorIni(ini, "Parametros", "XMLDestino", true);
  // The write is passed as a function so that GuardarEnDestino can check the destination first and
  // report a failed write as a job error.
  GuardarEnDestino(ini, destino, [&] { cfd.GuardarEnArchivo(destino); });

  WriteLog("Exportando variables CadenaOriginal y Sello");
  // Reached only once the file is saved. IniciarJob cleared both texts, so a job that ended
  // earlier leaves them empty rather than showing those of a previous one.
  EstadoSelvar& estado = Estado();
  // The string just signed: only Sello changed since, and it is not part of it.
  estado.LastCadenaOriginal = cfd.CadenaSellada();
  estado.LastSelloDigital = cfd.Root.Get_Sello();
  // The code has stood at 7 since IniciarJob, so success is recorded only here, after every step
  // that can end the job.
  estado.ErrorCode = kExito;
  WriteLog("---FIN CFDI---");
}

}  // namespace selvar
