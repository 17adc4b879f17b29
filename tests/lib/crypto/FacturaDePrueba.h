// An unsealed CFDI 3.3 invoice with n concepts (each with its VAT transfer), for tests and benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace oraculo {

// Builds the XML text in order in one string: fixed header, totals, one block per concept, then
// the tax summary and closing tags. Every amount derives from the concept count, so the same count
// gives the same text and the totals agree with the lines. With 0 the concept list is empty and
// the totals are 0.00.
inline std::string FacturaDePrueba(int conceptos) {
  // The root start tag stays open here; the totals fragment adds its last attributes and the
  // closing bracket.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd\" "
      "Version=\"3.3\" Serie=\"F\" Folio=\"00000001\" Fecha=\"2026-12-14T10:00:00\" FormaPago=\"01\" "
      "NoCertificado=\"\" Certificado=\"\" Sello=\"\" CondicionesDePago=\"Contado\" ";
  // Whole cents keep the sums exact: 3 concepts give 30000, printed as subtotal 300.00 and, with
  // 16% added, total 348.00.
  const long centavos = 10000L * conceptos;  // 100.00 each
  // Reused for each formatted fragment; snprintf cuts longer text silently, which would lose
  // closing tags, and accented letters take two bytes each.
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "SubTotal=\"%ld.%02ld\" Moneda=\"MXN\" Total=\"%ld.%02ld\" TipoDeComprobante=\"I\" "
                "MetodoPago=\"PUE\" LugarExpedicion=\"06000\">\n",
                centavos / 100, centavos % 100, centavos * 116 / 10000, centavos * 116 / 100 % 100);
  xml += buf;
  xml +=
      "  <cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"ESCUELA KEMPER URGATE\" RegimenFiscal=\"601\"/>\n"
      "  <cfdi:Receptor Rfc=\"XAXX010101000\" Nombre=\"Público en general\" UsoCFDI=\"G03\"/>\n"
      "  <cfdi:Conceptos>\n";
  for (int i = 1; i <= conceptos; ++i) {
    // The index makes each concept distinct: 7 gives ART-00007 and "número 7".
    std::snprintf(buf, sizeof buf,
                  "    <cfdi:Concepto ClaveProdServ=\"01010101\" NoIdentificacion=\"ART-%05d\" Cantidad=\"1\" "
                  "ClaveUnidad=\"H87\" Unidad=\"Pieza\" Descripcion=\"Artículo número %d, acción y diseño\" "
                  "ValorUnitario=\"100.00\" Importe=\"100.00\">\n"
                  "      <cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base=\"100.00\" Impuesto=\"002\" "
                  "TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" Importe=\"16.00\"/></cfdi:Traslados></cfdi:Impuestos>\n"
                  "    </cfdi:Concepto>\n",
                  i, i);
    xml += buf;
  }
  // Tax on the whole subtotal equals the sum of the 16.00 lines: 48.00 for 3 concepts.
  std::snprintf(buf, sizeof buf,
                "  </cfdi:Conceptos>\n"
                "  <cfdi:Impuestos TotalImpuestosTrasladados=\"%ld.%02ld\"><cfdi:Traslados><cfdi:Traslado "
                "Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" Importe=\"%ld.%02ld\"/>"
                "</cfdi:Traslados></cfdi:Impuestos>\n"
                "</cfdi:Comprobante>\n",
                centavos * 16 / 10000, centavos * 16 / 100 % 100, centavos * 16 / 10000, centavos * 16 / 100 % 100);
  xml += buf;
  return xml;
}

}  // namespace oraculo
