// Texts handed across the library boundary.
#pragma once

#include <string>

namespace selvar {

// Pointer to the library's own text, valid until that text changes. Never null.
const char* StrToPChar(const std::string& texto);

// Copies `texto` into a caller-owned buffer of an "Ext" export.
//
// Convention (no capacity is passed as an argument): the caller allocates 4 + N bytes,
// stores N, the bytes available from the buffer's start with room for the terminating zero,
// as a 32-bit little-endian word in the first four, and passes a pointer just past them.
// The library writes at most N - 1 bytes of the text, cut before a UTF-8 character that
// would not fit whole, then a zero, and overwrites the word with the number of text bytes
// written. Nothing is written for a null pointer or N = 0. The program's buffers hold 16000
// (original string), 1024 (seal), 200 (error text) and 5000 (extended error text) bytes.
void CopiarABufferDelLlamador(char* buffer, const std::string& texto) noexcept;

// The largest length <= `maximo` that does not end inside a UTF-8 character of `texto`.
std::size_t LongitudSinPartirCaracter(const std::string& texto, std::size_t maximo) noexcept;

}  // namespace selvar
