// Bearer tokens as the account service issues them. A token read from a file or an answer is
// checked before it goes into any header or hello: 20 to 200 printable ASCII characters
// without spaces, so that it can neither break a header line nor carry anything else.
#pragma once

#include <string>
#include <string_view>

namespace tolvary {

constexpr size_t BEARER_TOKEN_MIN = 20;
constexpr size_t BEARER_TOKEN_MAX = 200;

bool bearer_token_ok(std::string_view token);

// "Bearer <token>", or "" for a token that fails the check.
std::string bearer_header_value(std::string_view token);

}  // namespace tolvary
