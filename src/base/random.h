// Cryptographic randomness (OpenSSL): bytes, hexadecimal ids and version-4 UUIDs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvary {

// n bytes from the cryptographic source. Aborts the process if the source fails: an id or a
// token drawn from anything weaker would be a security fault, not a recoverable error.
std::vector<uint8_t> random_bytes(size_t n);

// Lower-case hexadecimal text of `digits` digits drawn from random bytes.
std::string random_hex(size_t digits);

// Lower-case version-4 UUID text, 36 characters ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
std::string uuid_v4();

// True when `text` has the form uuid_v4() produces (lower case, version 4, RFC variant).
bool is_uuid_v4(const std::string& text);

// Lower-case hexadecimal text of bytes.
std::string to_hex(const uint8_t* data, size_t size);

// Unsigned 32-bit number from 4 random bytes.
uint32_t random_u32();

}  // namespace tolvary
