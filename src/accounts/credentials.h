// Passwords, session tokens and the account fields that players type.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tolvary {

constexpr size_t MIN_PASSWORD_CHARS = 10;
// Bounds the work one request can ask of the hasher.
constexpr size_t MAX_PASSWORD_CHARS = 256;
constexpr size_t MAX_EMAIL_BYTES = 254;
constexpr size_t MAX_DISPLAY_NAME_CHARS = 32;
constexpr const char* DEFAULT_DISPLAY_NAME = "Gardien";
constexpr size_t TOKEN_BYTES = 32;

// Argon2id through libsodium. The interactive limits are the default; the minimum ones exist
// for test runs, where hundreds of accounts are made.
class PasswordHasher {
 public:
  explicit PasswordHasher(bool minimum_cost = false);

  // The encoded hash ("$argon2id$..."), or nullopt when libsodium cannot (out of memory).
  std::optional<std::string> hash(const std::string& password) const;
  // Constant-time check against an encoded hash.
  bool verify(const std::string& encoded, const std::string& password) const;
  // Checks the password against a throw-away hash of the same cost, so that an unknown
  // e-mail costs as much time as a wrong password.
  void verify_dummy(const std::string& password) const;

 private:
  unsigned long long opslimit_;
  size_t memlimit_;
  std::string dummy_;
};

// Calls sodium_init once; false when libsodium cannot start.
bool init_crypto();

// 32 random bytes as unpadded base64url text (43 characters).
std::string new_session_token();
// Only letters, digits, "-" and "_".
bool is_base64url_text(const std::string& text);
// True for text of that form; anything else is never looked up.
bool is_token_form(const std::string& token);
// Lower-case hexadecimal SHA-256: the only form in which a token is stored.
std::string token_digest(const std::string& token);
// The token of an "Authorization: Bearer <token>" header, "" when there is none.
std::string bearer_token(const std::string& header);

// Trimmed of Unicode spaces, NFC, lower case in full Unicode ("ÉLÉA@…" and "éléa@…" are one
// account). Text that is not UTF-8 is only trimmed and lowered in ASCII.
std::string normalise_email(const std::string& email);
// Valid UTF-8, something before the first "@", a "." after it with a character between, no
// trailing "." and at most MAX_EMAIL_BYTES bytes; no space, control, format or other
// character that shows nothing (a zero-width space would make a look-alike account).
bool is_valid_email(const std::string& email);
// Valid UTF-8, control and bidirectional control characters removed, trimmed of Unicode
// spaces and of characters that show nothing, cut to 32 characters; "Gardien" when nothing
// is left.
std::string clean_display_name(const std::string& name);

}  // namespace tolvary
