// Keys of a job-file section copied into the attributes of a view, as tables.
#pragma once

#include <string>
#include <string_view>

#include "engine/FacturaE33.h"

namespace selvar::campos {

// One key copied into one attribute of a view.
template <class Vista>
struct Campo {
  const char* clave;
  void (Vista::*asignar)(std::string_view) const;
};

inline std::string Valor(const IniFile& ini, const std::string& seccion, const std::string& clave) {
  return LeerValorIni(ini, seccion, clave, false);
}

// Copies each key `prefijo` + clave + `sufijo` of the section into its attribute, in table order.
// Values go unchanged; an empty one is left to the view's own rule.
template <class Vista, size_t N>
void Copiar(const IniFile& ini, const std::string& seccion, const Vista& vista, const Campo<Vista> (&campos)[N],
            const std::string& prefijo = {}, const std::string& sufijo = {}) {
  for (const Campo<Vista>& c : campos) (vista.*c.asignar)(Valor(ini, seccion, prefijo + c.clave + sufijo));
}

inline std::string N(int n) { return std::to_string(n); }

}  // namespace selvar::campos
