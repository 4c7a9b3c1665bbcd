/*
 * Runs one table of tokens through bearer_token_ok and bearer_header_value, which must agree: a
 * rejected token gives an empty header value.
 */
#include "net/http_auth.h"

#include <gtest/gtest.h>

namespace tolvary {
namespace {

TEST(BearerTokenTest, OnlyPrintableAsciiOfTheRightLengthGoesIntoAHeader) {
  const std::string good(20, 'a');
  struct Case {
    std::string token;
    bool ok;
  };
  // Lengths 20 and 200 pass, 19 and 201 fail. The bad characters are appended to the valid
  // 20-character token, so length cannot be what rejects them.
  const std::vector<Case> cases = {
      {good, true},
      {std::string(200, 'Z'), true},
      {"abc-DEF_123.456~!$%&*+/=", true},
      {std::string(19, 'a'), false},
      {std::string(201, 'a'), false},
      {good + " x", false},
      {good + "\r\nX-Injected: 1", false},
      {good + "\t", false},
      {good + "\x7f", false},
      {good + "\xc3\xa9", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(bearer_token_ok(c.token), c.ok);
    EXPECT_EQ(bearer_header_value(c.token), c.ok ? "Bearer " + c.token : "");
  }
}

}  // namespace
}  // namespace tolvary
