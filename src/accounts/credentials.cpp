#include "accounts/credentials.h"

#include <sodium.h>

#include "base/random.h"
#include "base/strings.h"

namespace tolvary {

bool init_crypto() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

PasswordHasher::PasswordHasher(bool minimum_cost)
    : opslimit_(minimum_cost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memlimit_(minimum_cost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) {
  init_crypto();
  dummy_ = hash(to_hex(random_bytes(16).data(), 16)).value_or("");
}

std::optional<std::string> PasswordHasher::hash(const std::string& password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), opslimit_, memlimit_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
  if (encoded.empty() || encoded.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verify_dummy(const std::string& password) const {
  verify(dummy_, password);
}

std::string new_session_token() {
  const std::vector<uint8_t> bytes = random_bytes(TOKEN_BYTES);
  char out[sodium_base64_ENCODED_LEN(TOKEN_BYTES, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out;
}

bool is_base64url_text(const std::string& text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_token_form(const std::string& token) {
  return token.size() == 43 && is_base64url_text(token);
}

std::string token_digest(const std::string& token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return to_hex(digest, sizeof digest);
}

std::string bearer_token(const std::string& header) {
  const std::string h = trim(header);
  if (h.size() < 7 || to_lower_ascii(h.substr(0, 7)) != "bearer ") return "";
  return trim(h.substr(7));
}

std::string normalise_email(const std::string& email) {
  return to_lower_ascii(trim(email));
}

bool is_valid_email(const std::string& email) {
  if (email.empty() || email.size() > MAX_EMAIL_BYTES) return false;
  for (const char c : email) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  const size_t at = email.find('@');
  if (at == std::string::npos || at == 0) return false;
  const size_t dot = email.find('.', at + 1);
  if (dot == std::string::npos || dot == at + 1) return false;
  return email.back() != '.' && utf8_sanitize(email) == email;
}

std::string clean_display_name(const std::string& name) {
  const std::string valid = utf8_sanitize(name);
  std::string kept;
  kept.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // C1 controls, U+0080..U+009F: encoded as C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < valid.size()) {
      const auto next = static_cast<unsigned char>(valid[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    kept.push_back(static_cast<char>(c));
  }
  const std::string cut = trim(utf8_cut(trim(kept), MAX_DISPLAY_NAME_CHARS));
  return cut.empty() ? DEFAULT_DISPLAY_NAME : cut;
}

}  // namespace tolvary
