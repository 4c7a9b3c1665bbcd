/*
 * Checks a bearer token's length and characters before building a header value from it.
 */
#include "net/http_auth.h"

namespace tolvary {

bool bearer_token_ok(std::string_view token) {
  if (token.size() < BEARER_TOKEN_MIN || token.size() > BEARER_TOKEN_MAX) return false;
  for (char c : token) {
    // Bytes above 127 fail whether char is signed or not.
    if (c < '!' || c > '~') return false;
  }
  return true;
}

std::string bearer_header_value(std::string_view token) {
  if (!bearer_token_ok(token)) return "";
  return "Bearer " + std::string(token);
}

}  // namespace tolvary
