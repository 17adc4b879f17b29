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

// Enveloped RSA-SHA1 XML signature of a document whose text ends with its root's end tag: the
// text of the Signature element that becomes the root's last child. Digest and signature cover
// the Canonical XML 1.0 forms. Raises EOpenSSL when no signature can be made.
std::string FirmaXML(std::string_view xml, std::string_view certificado, std::string_view llave);

// The same, with every failure given as an "<error>...</error>" text in place of the signature.
std::string XMLSignature(std::string_view xml, std::string_view certificado, std::string_view llave);

// Canonical XML 1.0 (without comments) of a whole document text; raises EOpenSSL when it does not parse.
std::string CanonicalXML(std::string_view xml);

}  // namespace selvar
