#pragma once

namespace selvar {

// Every provider exchange runs against the provider's test or production service.
enum class ModoServicio { Pruebas, Produccion };

}  // namespace selvar
