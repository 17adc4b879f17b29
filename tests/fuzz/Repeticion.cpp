// Replays saved fuzz inputs through a target's entry point without libFuzzer: each argument is
// a file or a folder whose files are fed one by one, in name order; a missing one is skipped,
// but a run that feeds nothing fails. Used by the normal builds, where the targets run their
// seeds and regression cases as ordinary tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> archivos;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path ruta(argv[i]);
    if (std::filesystem::is_directory(ruta)) {
      for (const auto& entrada : std::filesystem::directory_iterator(ruta))
        if (entrada.is_regular_file()) archivos.push_back(entrada.path());
    } else if (std::filesystem::is_regular_file(ruta)) {
      archivos.push_back(ruta);
    } else {
      // A target without regression cases has no folder for them yet.
      std::fprintf(stderr, "no existe, se omite: %s\n", argv[i]);
    }
  }
  std::sort(archivos.begin(), archivos.end());
  // A replay that feeds nothing would pass without testing anything.
  if (archivos.empty()) {
    std::fprintf(stderr, "ninguna entrada que repetir\n");
    return 2;
  }
  for (const auto& archivo : archivos) {
    std::ifstream f(archivo, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s (%zu bytes)\n", archivo.string().c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "%zu entradas repetidas\n", archivos.size());
  return 0;
}
