/*
 * Lends a text's own pointer or copies the text into a caller's buffer, choosing the cut first so
 * that the terminator and length word agree with it.
 */
#include "engine/DataTypeCast.h"

#include <cstdint>
#include <cstring>

namespace selvar {

const char* StrToPChar(const std::string& texto) { return texto.c_str(); }

std::size_t LongitudSinPartirCaracter(const std::string& texto, std::size_t maximo) noexcept {
  if (texto.size() <= maximo) return texto.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(texto[i]); };
  std::size_t corte = maximo;
  std::size_t pasos = 0;
  // Steps back from continuation bytes (10xxxxxx) to the lead byte: for "aé" (61 C3 A9) and maximo
  // 2, the cut drops to 1.
  while (pasos < 3 && corte > 0 && (byte(corte) & 0xC0) == 0x80) {
    --corte;
    ++pasos;
  }
  // Not a UTF-8 sequence after all: a plain byte cut.
  if (pasos > 0 && byte(corte) < 0xC0) corte = maximo;
  return corte;
}

void CopiarABufferDelLlamador(char* buffer, const std::string& texto, std::size_t limite) noexcept {
  // A zero limit would wrap around in limite - 1.
  if (buffer == nullptr || limite == 0) return;
  const std::size_t largo = LongitudSinPartirCaracter(texto, limite - 1);
  std::memcpy(buffer, texto.data(), largo);
  buffer[largo] = '\0';
  const auto escrito = static_cast<std::uint32_t>(largo);
  // Storing single bytes fixes the order on any host and needs no alignment.
  unsigned char* palabra = reinterpret_cast<unsigned char*>(buffer) - 4;
  palabra[0] = static_cast<unsigned char>(escrito);
  palabra[1] = static_cast<unsigned char>(escrito >> 8);
  palabra[2] = static_cast<unsigned char>(escrito >> 16);
  palabra[3] = static_cast<unsigned char>(escrito >> 24);
}

}  // namespace selvar
