#include "base/switches.h"

#include <gtest/gtest.h>

namespace tolvary {
namespace {

TEST(Switches, FlagsAreExactAndSettingsTakeTheLastValue) {
  const Switches s({"--test-mode", "--port=1", "--portrait", "--port=2", "--api-url="});
  EXPECT_TRUE(s.has("--test-mode"));
  EXPECT_TRUE(s.has("--portrait"));
  EXPECT_FALSE(s.has("--port"));  // a flag is matched whole, never as a prefix
  EXPECT_EQ(s.value("--port="), "2");
  EXPECT_TRUE(s.has_value("--api-url="));
  EXPECT_EQ(s.value("--api-url=", "x"), "");  // given empty: the empty value wins
  EXPECT_FALSE(s.has_value("--bind="));
  EXPECT_EQ(s.value("--bind=", "127.0.0.1"), "127.0.0.1");
}

}  // namespace
}  // namespace tolvary
