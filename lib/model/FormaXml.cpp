#include "model/FormaXml.h"

namespace selvar::xml {

namespace {

// Position just past `fin` from `desde`, or the text's end.
std::size_t Pasar(std::string_view t, std::size_t desde, std::string_view fin) {
  const std::size_t p = t.find(fin, desde);
  return p == std::string_view::npos ? t.size() : p + fin.size();
}

}  // namespace

std::string MotivoFormaExcesiva(std::string_view t) {
  std::size_t profundidad = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t abre = t.find('<', i);
    if (abre == std::string_view::npos) break;
    const std::string_view resto = t.substr(abre);
    if (resto.starts_with("<!--")) {
      i = Pasar(t, abre + 4, "-->");
    } else if (resto.starts_with("<![CDATA[")) {
      i = Pasar(t, abre + 9, "]]>");
    } else if (resto.starts_with("<?")) {
      i = Pasar(t, abre + 2, "?>");
    } else if (resto.starts_with("<!")) {
      // A document type is refused elsewhere; here only its end matters.
      i = Pasar(t, abre + 2, ">");
    } else if (resto.starts_with("</")) {
      if (profundidad > 0) --profundidad;
      i = Pasar(t, abre + 2, ">");
    } else {
      // A start tag: every "=" outside quotes starts an attribute's value.
      std::size_t atributos = 0;
      char comilla = 0;
      std::size_t k = abre + 1;
      bool vacio = false;
      for (; k < t.size(); ++k) {
        const char c = t[k];
        if (comilla) {
          if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
          comilla = c;
        } else if (c == '=') {
          if (++atributos > kMaxAtributosPorElemento)
            return "un elemento trae mas de " + std::to_string(kMaxAtributosPorElemento) + " atributos";
        } else if (c == '>') {
          vacio = k > abre + 1 && t[k - 1] == '/';
          break;
        } else if (c == '<') {
          break;  // not well formed: the parser says so
        }
      }
      // An empty element stands one level down too, without staying there.
      if (profundidad + 1 > kMaxProfundidad)
        return "los elementos se anidan en mas de " + std::to_string(kMaxProfundidad) + " niveles";
      if (!vacio) ++profundidad;
      i = k < t.size() && t[k] == '>' ? k + 1 : k;
    }
  }
  return "";
}

}  // namespace selvar::xml
