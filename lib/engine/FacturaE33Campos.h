// Keys of a job-file section copied into the attributes of a view, as tables.
#pragma once

#include <string>
#include <string_view>

#include "engine/FacturaE33.h"

namespace selvar::campos {

// One key copied into one attribute of a view. An optional attribute whose key is empty is not
// written: its view writes even empty values, and the schema refuses an empty optional attribute.
template <class Vista>
struct Campo {
  const char* clave;
  void (Vista::*asignar)(std::string_view) const;
  bool opcional = false;
};

inline std::string Valor(const IniFile& ini, const std::string& seccion, const std::string& clave) {
  return LeerValorDocumento(ini, seccion, clave);
}

// Copies each key `prefijo` + clave + `sufijo` of the section into its attribute, in table order.
// Values go unchanged; an empty one is left to the view's own rule, except for optional fields.
template <class Vista, size_t N>
void Copiar(const IniFile& ini, const std::string& seccion, const Vista& vista, const Campo<Vista> (&campos)[N],
            const std::string& prefijo = {}, const std::string& sufijo = {}) {
  for (const Campo<Vista>& c : campos) {
    const std::string valor = Valor(ini, seccion, prefijo + c.clave + sufijo);
    if (c.opcional && valor.empty()) continue;
    (vista.*c.asignar)(valor);
  }
}

inline std::string N(int n) { return std::to_string(n); }

}  // namespace selvar::campos
