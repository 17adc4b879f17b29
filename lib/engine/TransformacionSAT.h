// The tax authority's original-string transform of CFDI 3.3, run natively over a libxml2 document.
//
// The published stylesheets (embedded in the library) are compiled once into rules and executed
// with their own semantics: required fields always written, optional fields written when the
// attribute or element exists, every value space-normalised, complements in document order, and
// the built-in XSLT rule (text of descendants) for elements no stylesheet knows.
#pragma once

#include <string>
#include <string_view>

#include <libxml/tree.h>

namespace selvar {

// The original string of the document whose root is cfdi:Comprobante; reads the document only.
// Raises SelvarError when the embedded transforms cannot be compiled (a broken build).
std::string CadenaOriginalSAT(const xmlDoc* documento);

// XSLT normalize-space: XML blanks trimmed at both ends and each inner run made one blank.
std::string NormalizarEspacios(std::string_view valor);

// The embedded stylesheet of that file name; empty when there is none.
std::string_view TextoXSLT(std::string_view nombre);

}  // namespace selvar
