/*
 * Holds one process-wide callback, which a scoped object calls to show a notice and, on
 * destruction, to close it.
 */
#include "platform/AvisoEspera.h"

namespace selvar {
namespace {

FuncionAviso g_funcion = nullptr;
void* g_datos = nullptr;

}  // namespace

void RegistrarAviso(FuncionAviso funcion, void* datos) noexcept {
  g_funcion = funcion;
  g_datos = datos;
}

AvisoEspera::AvisoEspera(const std::string& texto, bool visible) {
  if (visible && g_funcion != nullptr) {
    g_funcion(1, texto.c_str(), g_datos);
    mostrado_ = true;
  }
}

AvisoEspera::~AvisoEspera() {
  // The callback is read again here: if it was replaced meanwhile, the new one gets the close; if
  // cleared, none does.
  if (mostrado_ && g_funcion != nullptr) g_funcion(0, "", g_datos);
}

}  // namespace selvar
