#pragma once
// Secrets that must be read back (provider passwords) are kept encrypted with AES-256-GCM under
// a per-user key file (32 random bytes, mode 0600), so a copied settings file reveals none of them.
// An encrypted value reads "AES256GCM:" + Base64(nonce | ciphertext | tag).

#include <optional>
#include <string>

namespace selvar {

bool EsSecretoCifrado(const std::string& valor);

// Encrypts under the key in `rutaLlave`, creating the key file when it does not exist.
// Throws std::runtime_error when the key cannot be read or made.
std::string CifrarSecreto(const std::string& claro, const std::string& rutaLlave);

// The plain text of an encrypted value; nothing when the key is missing or the value was altered.
std::optional<std::string> DescifrarSecreto(const std::string& valor, const std::string& rutaLlave);

}  // namespace selvar
