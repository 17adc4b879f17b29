// A bound on the shape of XML text that comes from outside, checked before any parser sees it.
// The parser's cost grows with the square of one element's attributes; a CFDI element has a few
// dozen at most (with its namespace declarations), and no CFDI nests deeper than a dozen levels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selvar::xml {

inline constexpr std::size_t kMaxAtributosPorElemento = 64;
inline constexpr std::size_t kMaxProfundidad = 32;

// Why `texto` is refused, in Spanish (an element with more attributes, namespace declarations
// included, than kMaxAtributosPorElemento, or nesting deeper than kMaxProfundidad); empty when
// it is within the bounds. One pass over the text; it does not judge well-formedness.
std::string MotivoFormaExcesiva(std::string_view texto);

}  // namespace selvar::xml
