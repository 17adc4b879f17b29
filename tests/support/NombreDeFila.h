// A table's rows as tests of their own: each row a ctest entry, so that ctest runs the rows of a
// long table side by side.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace quenta::prueba {

// A row's description as GoogleTest takes a name (letters, digits and '_'): each word capitalised
// and joined, the Spanish letters written without their accent, every other sign a break between
// words. "diario de un escritor, al día" is "DiarioDeUnEscritorAlDia".
inline std::string NombreDeFila(std::string_view descripcion) {
  std::string nombre;
  bool inicio = true;
  auto agregar = [&](char c) {
    nombre += inicio ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    inicio = false;
  };
  for (std::size_t i = 0; i < descripcion.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(descripcion[i]);
    if (std::isalnum(c)) {
      agregar(static_cast<char>(c));
      continue;
    }
    if (c == 0xC3 && i + 1 < descripcion.size()) {
      // The accented letters of Latin-1 in UTF-8: C3 then 80..BF.
      static constexpr std::string_view kSinAcento = "AAAAAAACEEEEIIIIDNOOOOO OUUUUYPsaaaaaaaceeeeiiiidnooooo ouuuuypy";
      const unsigned char segundo = static_cast<unsigned char>(descripcion[i + 1]);
      if (segundo >= 0x80 && segundo <= 0xBF && std::isalpha(static_cast<unsigned char>(kSinAcento[segundo - 0x80]))) {
        agregar(kSinAcento[segundo - 0x80]);
        ++i;
        continue;
      }
    }
    inicio = true;
  }
  return nombre;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that carry their description in `nombre`.
struct PorNombreDeFila {
  template <class Fila>
  std::string operator()(const ::testing::TestParamInfo<Fila>& info) const {
    return NombreDeFila(info.param.nombre);
  }
};

}  // namespace quenta::prueba
