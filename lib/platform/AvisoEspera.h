// The wait notice shown while a request goes to the backup provider. The library has no GUI:
// the host registers a callback (export SelvarRegistrarAviso) and shows the notice itself;
// without one only the log tells.
#pragma once

#include <string>

namespace selvar {

// mostrar = 1: show `texto` (the host lets its pending events run once, then returns);
// mostrar = 0: close the notice (`texto` is empty). Must not throw or call into the library.
using FuncionAviso = void (*)(int mostrar, const char* texto, void* datos);

void RegistrarAviso(FuncionAviso funcion, void* datos) noexcept;

// Shows the notice for its lifetime when `visible` and a host callback is registered.
class AvisoEspera {
 public:
  AvisoEspera(const std::string& texto, bool visible);
  ~AvisoEspera();
  AvisoEspera(const AvisoEspera&) = delete;
  AvisoEspera& operator=(const AvisoEspera&) = delete;

 private:
  bool mostrado_ = false;
};

}  // namespace selvar
