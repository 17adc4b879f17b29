// Outside XML text is judged on its bytes before any parser sees it, so that what the parser
// would cost is known before it starts: the encoding (only UTF-8 is read as it stands), no
// document type or entity declaration (their entities would multiply the text), and a shape no
// CFDI exceeds. The parser's cost grows with the square of one element's attributes; a CFDI
// element has a few dozen at most (with its namespace declarations), no CFDI nests deeper than a
// dozen levels, and namespace declarations, dearer to the parser than any other attribute, stand
// on a few elements of a CFDI only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;

namespace selvar::xml {

inline constexpr std::size_t kMaxAtributosPorElemento = 64;
inline constexpr std::size_t kMaxProfundidad = 32;
// Namespace declarations in one element, and in the whole text beyond one per element.
inline constexpr std::size_t kMaxEspaciosPorElemento = 32;
inline constexpr std::size_t kMaxEspaciosLibres = 64;
// What the parser's tree costs is its nodes, a hundred to three hundred bytes each whatever their
// text: an element, an attribute (two: itself and its value's text), a run of text between tags, a
// comment, an instruction, a CDATA section. A text with many of them in few bytes would cost many
// times its size, so no text read may hold more than one for each kMinBytesPorNodo bytes (a small
// one, kMinNodos in all). No genuine CFDI comes near it: an element of the CFDI or of any complement
// the library reads, with a one-character value in each attribute it writes and a line feed after
// each tag, takes at least 5.5 bytes for each node (ine:INE, once in a document); the densest
// rows that repeat, the wells of the hydrocarbon expenses complement (`<gceh:Pozos Pozo="1"/>` and a
// line feed: 23 bytes, 4 nodes), 5.75; a concept's Parte, 7.6. So every genuine CFDI is read, and a
// hostile text costs at most a sixth more than the densest genuine one of its size.
inline constexpr std::size_t kMinBytesPorNodo = 5;
inline constexpr std::size_t kMinNodos = 8192;

// The nodes a text of `bytes` may hold.
std::size_t MaxNodosPorTamano(std::size_t bytes);

// Why `texto` is refused, in Spanish (more nodes than MaxNodosPorTamano; an element with more
// attributes, namespace declarations included, than kMaxAtributosPorElemento, or more namespace
// declarations than kMaxEspaciosPorElemento; more namespace declarations in the text than its
// elements plus kMaxEspaciosLibres; nesting deeper than kMaxProfundidad; a document type or entity
// declaration); empty when it is within the bounds. One pass over the text; it does not judge
// well-formedness. Reads the calling thread's deadline as it goes (PlazoAgotado once it passed).
std::string MotivoFormaExcesiva(std::string_view texto);
// The same, with at most `maxNodos` nodes besides the runs of text (which a re-indented copy adds).
std::string MotivoFormaExcesiva(std::string_view texto, std::size_t maxNodos);
// The nodes besides the runs of text (elements, attributes counted twice, comments, instructions,
// CDATA sections; namespace declarations aside) that the same scan counts in `texto`.
std::size_t NodosDe(std::string_view texto);

// Where a construct stands in a text: bytes [inicio, fin).
struct Tramo {
  std::size_t inicio = 0;
  std::size_t fin = 0;
};
// Where the root element and each of its element children (in document order) stand in `texto`,
// a text whose parse succeeded: what a file wrote of them, byte for byte. One pass over the markup
// (quoted values, comments, instructions and CDATA sections stepped over), reading the deadline as
// it goes. False when the text has a document type or is not whole.
bool TramosDeLaRaiz(std::string_view texto, Tramo& raiz, std::vector<Tramo>& hijos);

// The encoding the text's first bytes or its XML declaration give it, when that is not UTF-8
// (UTF-8 and its subset US-ASCII, named in any case, or no declaration at all): "UTF-16LE",
// "ISO-8859-1", ... as a reason may show it; empty for UTF-8.
std::string CodificacionNoUTF8(std::string_view texto);

// Why outside XML text is not read at all: an encoding other than UTF-8, or what
// MotivoFormaExcesiva refuses. Empty when it may be parsed.
std::string MotivoNoLegible(std::string_view texto);

// Parses UTF-8 text that MotivoNoLegible accepts, with no network, no DTD loading and no entity
// substitution besides `opciones` (XML_PARSE_*), in pieces, stopping as soon as the calling
// thread's deadline (model/Plazo.h) has passed, and at the first fatal well-formedness error
// (whose message and line it reports). Null with the reason in `motivo` when the text
// is refused, is not well-formed (libxml2's message and line) or the deadline passed (then
// PlazoVencido() is true).
::_xmlDoc* AnalizarAcotado(std::string_view texto, int opciones, std::string* motivo = nullptr,
                           int* linea = nullptr);

}  // namespace selvar::xml
