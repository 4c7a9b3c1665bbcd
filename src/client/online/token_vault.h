// Keeps the account's bearer token unreadable at rest: sealed with AES-256-GCM under a key that
// lives in the desktop's secret store when one answers (libsecret), else in a key file that
// only this user can read (0600), beside the account file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvary {

class TokenVault {
 public:
  // key_file: the fallback key's path; use_secret_store false keeps to the key file (tests).
  explicit TokenVault(std::string key_file, bool use_secret_store = true);

  // The sealed form ("v1." and hexadecimal nonce, cipher text and tag), or "" when no key
  // could be had.
  std::string seal(const std::string& token);
  // The token, or none when the sealed text is malformed, tampered with or its key is gone.
  std::optional<std::string> open(const std::string& sealed);

  // Where the key was found or put: "secret store", "key file" or "" before the first use.
  const std::string& key_place() const { return key_place_; }

 private:
  bool get_key(bool create);

  std::string key_file_;
  bool use_secret_store_;
  std::optional<std::array<uint8_t, 32>> key_;
  std::string key_place_;
};

}  // namespace tolvary
