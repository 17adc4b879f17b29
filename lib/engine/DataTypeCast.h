// Texts handed across the library boundary.
#pragma once

#include <cstddef>
#include <string>

namespace selvar {

// Pointer to the library's own text, valid until that text changes. Never null.
const char* StrToPChar(const std::string& texto);

// Sizes of the caller's buffers of the "Ext" exports, by the buffer's place in the export
// (bytes, the terminating zero included). No size crosses the boundary: these are the limits.
inline constexpr std::size_t kLimiteCadenaOriginal = 16000;
inline constexpr std::size_t kLimiteSello = 1024;
inline constexpr std::size_t kLimiteError = 200;
inline constexpr std::size_t kLimiteErrorExt = 5000;

// Copies `texto` into a caller-owned buffer of an "Ext" export whose place gives `limite`.
// Writes at most limite - 1 bytes of the text, cut before a UTF-8 character that would not fit
// whole, then a zero, then the number of text bytes written as a 32-bit little-endian word in
// the four bytes just before the buffer. Those four bytes belong to the library: they are never
// read. Nothing is written for a null pointer.
void CopiarABufferDelLlamador(char* buffer, const std::string& texto, std::size_t limite) noexcept;

// The largest length <= `maximo` that does not end inside a UTF-8 character of `texto`.
std::size_t LongitudSinPartirCaracter(const std::string& texto, std::size_t maximo) noexcept;

}  // namespace selvar
