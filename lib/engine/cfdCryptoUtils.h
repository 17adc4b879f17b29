// Base64 and digest helpers of the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/OpenSSLUtils.h"

namespace selvar {

// Standard Base64 (RFC 4648, "=" padding, no line breaks).
std::string BytesToBase64(const unsigned char* bytes, size_t count);
std::string BytesToBase64(const std::vector<unsigned char>& bytes);
// Decodes standard Base64, ignoring blanks and line breaks; false on any other character or bad padding.
bool Base64ToBytes(std::string_view text, std::vector<unsigned char>& out);

// Digest of the text's bytes up to its first zero byte, in upper-case hexadecimal.
std::string HexDigest(std::string_view text, int type);
// Base64 of the digest of the text's bytes (MD5 or SHA-1).
std::string Base64Digest(std::string_view text, int type);

// Raw digest bytes of data.
std::vector<unsigned char> Digest(std::string_view data, TipoDigest tipo);

}  // namespace selvar
