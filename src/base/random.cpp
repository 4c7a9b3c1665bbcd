/*
 * Draws bytes from OpenSSL's generator and shapes them into hex digits, identifiers and integers.
 * The other generators go through random_bytes, which ends the program when no randomness is
 * available, so callers have no failure to handle.
 */
#include "base/random.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace tolvary {

std::vector<uint8_t> random_bytes(size_t n) {
  std::vector<uint8_t> out(n);
  if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    std::fputs("Source aléatoire indisponible.\n", stderr);
    std::abort();
  }
  return out;
}

std::string to_hex(const uint8_t* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

std::string random_hex(size_t digits) {
  const auto bytes = random_bytes((digits + 1) / 2);
  std::string hex = to_hex(bytes.data(), bytes.size());
  // Two digits come from one byte, so an odd count is rounded up and cut: 5 digits take 3 bytes,
  // giving 6.
  hex.resize(digits);
  return hex;
}

std::string uuid_v4() {
  auto b = random_bytes(16);
  // The high half of this byte is the version digit: 0xab becomes 0x4b. Below, the top two bits
  // become 10, so 0xff becomes 0xbf.
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);
  const std::string h = to_hex(b.data(), b.size());
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20, 12);
}

bool is_uuid_v4(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      // Upper-case hex is refused, which leaves one spelling per identifier.
      return false;
    }
  }
  if (text[14] != '4') return false;
  const char v = text[19];
  return v == '8' || v == '9' || v == 'a' || v == 'b';
}

uint32_t random_u32() {
  const auto b = random_bytes(4);
  // First byte highest: 1, 2, 3, 4 give 0x01020304.
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

}  // namespace tolvary
