#include "engine/cfdCryptoUtils.h"

#include <array>
#include <memory>

#include <openssl/evp.h>

namespace selvar {

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValorBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

const EVP_MD* Algoritmo(int type) {
  switch (type) {
    case kMD5: return EVP_md5();
    case kSHA1: return EVP_sha1();
    case kSHA256: return EVP_sha256();
  }
  throw EOpenSSL("Unknown digest type.");
}

}  // namespace

std::string BytesToBase64(const unsigned char* bytes, size_t count) {
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += kAlfabeto[v & 63];
  }
  if (count - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += "==";
  } else if (count - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string BytesToBase64(const std::vector<unsigned char>& bytes) {
  return BytesToBase64(bytes.data(), bytes.size());
}

bool Base64ToBytes(std::string_view text, std::vector<unsigned char>& out) {
  out.clear();
  unsigned acumulado = 0;
  int bits = 0;
  int relleno = 0;
  size_t simbolos = 0;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      ++relleno;
      ++simbolos;
      continue;
    }
    const int v = ValorBase64(c);
    if (v < 0 || relleno > 0) return false;  // nothing may follow the padding
    acumulado = (acumulado << 6) | static_cast<unsigned>(v);
    bits += 6;
    ++simbolos;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((acumulado >> bits) & 0xFF));
    }
  }
  return simbolos % 4 == 0 && relleno <= 2;
}

std::vector<unsigned char> Digest(std::string_view data, TipoDigest tipo) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned len = 0;
  if (EVP_Digest(data.data(), data.size(), md.data(), &len, Algoritmo(tipo), nullptr) != 1)
    throw EOpenSSL("Digest failed.");
  return {md.begin(), md.begin() + len};
}

std::string HexDigest(std::string_view text, int type) {
  const auto corte = text.find('\0');
  if (corte != std::string_view::npos) text = text.substr(0, corte);
  const auto md = Digest(text, static_cast<TipoDigest>(type));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : md) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string Base64Digest(std::string_view text, int type) {
  return BytesToBase64(Digest(text, static_cast<TipoDigest>(type)));
}

}  // namespace selvar
