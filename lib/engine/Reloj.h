// The engine's clock: what the jobs take as "now" (the default issue date, the certificate's
// validity). The system clock unless a test sets another.
#pragma once

#include <functional>

#include "engine/OpenSSLUtils.h"

namespace selvar {

FechaUTC Ahora();
// An empty function gives the system clock back.
void FijarReloj(std::function<FechaUTC()> reloj);

}  // namespace selvar
