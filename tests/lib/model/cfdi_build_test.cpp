// A whole CFDI built through the views, as the generation job builds it, checked by the tax
// authority's schemas (xmllint) and for attribute and child order.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "model/RecepcionDePagos_Obj.h"
#include "model/Timbre11_Obj.h"
#include "model/cfdv33.h"

using namespace selvar;
using namespace selvar::model;

namespace {

// QUENTA_TEST_DATA has to come from the build as a string. The tests put this path between single
// quotes on a shell command line, so it must hold no single quote of its own.
const std::string kXsd = std::string(QUENTA_TEST_DATA) + "/sat/xsd/cfdi33_all.xsd";

// status is the exit code of a command that ended normally, and -1 when the pipe could not be
// opened or the command was ended by a signal.
struct CommandResult {
  int status;
  std::string output;
};

// Runs the command through the shell with its error stream joined to its output. xmllint reports
// "validates" and its errors on the error stream, so without the join the callers would find
// nothing to look at.
CommandResult RunCommand(const std::string& command) {
  CommandResult r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // pclose waits for the command and gives a wait status, not an exit code: an exit code of 1
  // comes back as 256 on Linux, and WEXITSTATUS turns it into 1 again.
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Gives the names with their prefixes, in document order, so that one vector comparison checks
// which children there are and how they are ordered.
std::vector<std::string> ChildNames(const xml::Node& n) {
  std::vector<std::string> out;
  auto children = n.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) out.push_back(children.Nodes(i).NodeName());
  return out;
}

// Nothing is calculated here, so the caller must pass amounts that agree with the fixed rates: a
// base of 1000.00 gives 160.00 at 0.16 and 100.00 at 0.10.
void FillTaxes(const cfdv33::IXMLComprobante_Conceptos_Concepto& c, const char* base, const char* iva,
               const char* isr) {
  // Traslados is asked for before Retenciones because children stand in the order they are first
  // asked for, and the schema wants this order inside a concept. The document's own Impuestos has
  // the opposite order.
  auto impuestos = c.Get_Impuestos();
  auto t = impuestos.Get_Traslados().Add();
  t.Set_Base(base);
  t.Set_Impuesto("002");
  t.Set_TipoFactor("Tasa");
  t.Set_TasaOCuota("0.160000");
  t.Set_Importe(iva);
  auto r = impuestos.Get_Retenciones().Add();
  r.Set_Base(base);
  r.Set_Impuesto("001");
  r.Set_TipoFactor("Tasa");
  r.Set_TasaOCuota("0.100000");
  r.Set_Importe(isr);
}

// The engine's order of work: root attributes, related documents, emitter, receiver, concepts,
// taxes, then the complements from their holders.
void BuildInvoice(xml::XmlDocument& doc, TRecepcionDePagos& pagos) {
  doc.LoadFromXML(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                  R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/>)");
  auto root = cfdv33::BindRoot(doc);
  // The xsi prefix is declared before the attribute that uses it.
  root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  root.SetAttribute("xsi:schemaLocation",
                    "http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd");
  root.Set_Version("3.3");
  root.Set_Serie("A");
  root.Set_Folio("123");
  root.Set_Fecha("2021-01-13T14:15:16");
  root.Set_FormaPago("03");
  root.Set_NoCertificado("30001000000400002434");
  root.Set_Certificado("MIIFuzCCA6OgAwIBAgIU");
  // An empty optional value leaves no attribute behind. CondicionesDePago, Descuento and
  // TipoCambio are set to empty text here, and the order test expects none of them on the root.
  root.Set_CondicionesDePago("");
  // The amounts agree with the rows below: 1000.00 + 2000.00 = 3000.00, and 3000.00 + 480.00
  // transferred - 300.00 withheld = 3180.00 for the total.
  root.Set_SubTotal("3000.00");
  root.Set_Descuento("");
  root.Set_Moneda("MXN");
  root.Set_TipoCambio("");
  root.Set_Total("3180.00");
  root.Set_TipoDeComprobante("I");
  root.Set_MetodoPago("PUE");
  root.Set_LugarExpedicion("45079");

  auto relacionados = root.Get_CfdiRelacionados();
  relacionados.Set_TipoRelacion("04");
  relacionados.Add().Set_UUID("A39DA66B-52CA-49E3-879B-5C05185B0EF7");
  relacionados.Add().Set_UUID("B39DA66B-52CA-49E3-879B-5C05185B0EF8");

  auto emisor = root.Get_Emisor();
  emisor.Set_Rfc("EKU9003173C9");
  emisor.Set_Nombre("ESCUELA KEMPER URGATE SA DE CV");
  emisor.Set_RegimenFiscal("601");
  auto receptor = root.Get_Receptor();
  receptor.Set_Rfc("COSC8001137NA");
  // The ampersand and the accented letter are given as plain text. Escaping belongs to the XML
  // layer, and the order test reads this same text back.
  receptor.Set_Nombre("CARLOS CORTÉS SOTO & HIJOS");
  receptor.Set_UsoCFDI("G03");

  auto conceptos = root.Get_Conceptos();
  const char* rows[2][6] = {{"01010101", "1", "H87", "ACERO", "1000.00", "1000.00"},
                            {"01010101", "2", "H87", "ALUMINIO", "1000.00", "2000.00"}};
  for (auto& row : rows) {
    auto c = conceptos.Add();
    c.Set_ClaveProdServ(row[0]);
    c.Set_NoIdentificacion("");
    c.Set_Cantidad(row[1]);
    c.Set_ClaveUnidad(row[2]);
    c.Set_Unidad("PIEZA");
    c.Set_Descripcion(row[3]);
    c.Set_ValorUnitario(row[4]);
    c.Set_Importe(row[5]);
    c.Set_Descuento("");
  }
  // The concepts are fetched again by index after the loop, so Get_Concepto must reach the
  // elements that Add made, in the order they were added.
  FillTaxes(conceptos.Get_Concepto(0), "1000.00", "160.00", "100.00");
  FillTaxes(conceptos.Get_Concepto(1), "2000.00", "320.00", "200.00");

  auto impuestos = root.Get_Impuestos();
  // The totals add up the two concepts: 100.00 + 200.00 withheld and 160.00 + 320.00 transferred.
  impuestos.Set_TotalImpuestosRetenidos("300.00");
  impuestos.Set_TotalImpuestosTrasladados("480.00");
  auto ret = impuestos.Get_Retenciones().Add();
  ret.Set_Impuesto("001");
  ret.Set_Importe("300.00");
  auto tras = impuestos.Get_Traslados().Add();
  tras.Set_Impuesto("002");
  tras.Set_TipoFactor("Tasa");
  tras.Set_TasaOCuota("0.160000");
  tras.Set_Importe("480.00");

  // The holder belongs to the caller, so it is put back to an empty root before the payment is
  // added.
  pagos.Reset();
  auto pago = pagos.Root.Add();
  pago.Set_FechaPago("2021-01-10T12:00:00");
  pago.Set_FormaDePagoP("03");
  pago.Set_MonedaP("MXN");
  pago.Set_TipoCambioP("");
  pago.Set_Monto("3180.00");
  pago.Set_NumOperacion("963852");
  // Two related documents of 1590.00 each make up the 3180.00 of the payment, and each is paid
  // off: 1590.00 - 1590.00 = 0.00.
  for (const char* id : {"00000000-1111-2222-3333-00000000000A", "00000000-1111-2222-3333-00000000000B"}) {
    auto d = pago.Get_DoctoRelacionado().Add();
    d.Set_IdDocumento(id);
    d.Set_MonedaDR("MXN");
    d.Set_MetodoDePagoDR("PPD");
    d.Set_NumParcialidad("1");
    d.Set_ImpSaldoAnt("1590.00");
    d.Set_ImpPagado("1590.00");
    d.Set_ImpSaldoInsoluto("0.00");
  }
  // SetAttribute replaces the whole value, so the old one is read and the new pair is added after
  // a space. The dereference relies on the attribute having been set near the top.
  root.SetAttribute("xsi:schemaLocation",
                    *root.GetAttribute("xsi:schemaLocation") +
                        " http://www.sat.gob.mx/Pagos http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos10.xsd");
  if (!root.GetAttribute("xmlns:pago10")) root.SetAttribute("xmlns:pago10", "http://www.sat.gob.mx/Pagos");
  // The container is first asked for here, after Impuestos, which makes it the last child of the
  // root.
  root.Get_Complemento().ChildNodes().Add(pagos.Root);
  root.Set_Sello("c2VsbG8=");  // the seal comes last, as in the engine
}

}  // namespace

TEST(CfdiBuild, DocumentBuiltThroughTheViewsValidatesAgainstTheSchemas) {
  xml::XmlDocument doc;
  TRecepcionDePagos pagos;
  BuildInvoice(doc, pagos);
  // The process id keeps test processes that run at the same time from writing to one file.
  auto path = std::filesystem::temp_directory_path() / ("selvar_model_cfdi_" + std::to_string(getpid()) + ".xml");
  doc.SaveToFile(path.string());
  CommandResult r = RunCommand("xmllint --noout --schema '" + kXsd + "' '" + path.string() + "'");
  EXPECT_EQ(r.status, 0) << r.output << "\n" << doc.XML();
  EXPECT_NE(r.output.find("validates"), std::string::npos) << r.output;

  // The saved file reads back to the same text.
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this line from being read as a function
  // declaration.
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, doc.XML());
  // The checks above are EXPECT, which carry on after a failure, so the file is removed in that
  // case too.
  std::filesystem::remove(path);
}

TEST(CfdiBuild, AttributesAndChildrenStandInTheOrderOfTheViews) {
  xml::XmlDocument doc;
  TRecepcionDePagos pagos;
  BuildInvoice(doc, pagos);
  auto root = cfdv33::BindRoot(doc);
  // The list holds no xmlns declarations, though the root has several. xsi:schemaLocation is still
  // first after its second write, because replacing a value keeps the attribute's place.
  EXPECT_EQ(root.AttributeNames(),
            (std::vector<std::string>{"xsi:schemaLocation", "Version", "Serie", "Folio", "Fecha", "FormaPago",
                                      "NoCertificado", "Certificado", "SubTotal", "Moneda", "Total",
                                      "TipoDeComprobante", "MetodoPago", "LugarExpedicion", "Sello"}));
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"cfdi:CfdiRelacionados", "cfdi:Emisor", "cfdi:Receptor",
                                                         "cfdi:Conceptos", "cfdi:Impuestos", "cfdi:Complemento"}));
  auto concepto = root.Get_Conceptos().Get_Concepto(1);
  EXPECT_EQ(concepto.AttributeNames(),
            (std::vector<std::string>{"ClaveProdServ", "Cantidad", "ClaveUnidad", "Unidad", "Descripcion",
                                      "ValorUnitario", "Importe"}));
  EXPECT_EQ(ChildNames(concepto.Get_Impuestos()), (std::vector<std::string>{"cfdi:Traslados", "cfdi:Retenciones"}));
  EXPECT_EQ(ChildNames(root.Get_Impuestos()), (std::vector<std::string>{"cfdi:Retenciones", "cfdi:Traslados"}));
  EXPECT_EQ(ChildNames(root.Get_Complemento()), (std::vector<std::string>{"pago10:Pagos"}));
  // The complement is reached as a plain node under Complemento and then wrapped in the payment
  // view, which shows that the attached content can be read through its own binding.
  auto pago = RecepcionDePagos_Intf::IXMLPagos(root.Get_Complemento().ChildNodes().Nodes(0)).Get_Pago(0);
  EXPECT_EQ(pago.AttributeNames(),
            (std::vector<std::string>{"FechaPago", "FormaDePagoP", "MonedaP", "Monto", "NumOperacion"}));
  EXPECT_EQ(pago.Get_DoctoRelacionado().Get_DoctoRelacionado(1).Get_IdDocumento(),
            "00000000-1111-2222-3333-00000000000B");
  EXPECT_EQ(root.Get_Receptor().Get_Nombre(), "CARLOS CORTÉS SOTO & HIJOS");
}

// The stamp is added next to the payments already in Complemento. Unlike the payment step, nothing
// here declares its namespace on the root, so the declaration has to come with the node.
TEST(CfdiBuild, StampHolderAttachedUnderComplementoValidates) {
  xml::XmlDocument doc;
  TRecepcionDePagos pagos;
  BuildInvoice(doc, pagos);
  TTimbre11 timbre;
  timbre.Root.Set_UUID("9FB6ED1A-5F37-4FEF-980A-7F8C83B51894");
  timbre.Root.Set_FechaTimbrado("2021-01-13T14:20:00");
  timbre.Root.Set_RfcProvCertif("SFE0807172W7");
  timbre.Root.Set_SelloCFD("c2VsbG8=");
  timbre.Root.Set_NoCertificadoSAT("20001000000300022779");
  timbre.Root.Set_SelloSAT("c2VsbG8=");
  auto root = cfdv33::BindRoot(doc);
  root.Get_Complemento().ChildNodes().Add(timbre.Root);
  auto path = std::filesystem::temp_directory_path() / ("selvar_model_tfd_" + std::to_string(getpid()) + ".xml");
  doc.SaveToFile(path.string());
  CommandResult r = RunCommand("xmllint --noout --schema '" + kXsd + "' '" + path.string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  std::filesystem::remove(path);
}
