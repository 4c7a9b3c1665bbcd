/*
 * Checks version parsing and ordering through tables of texts, where an unreadable version has all
 * its parts at -1 and therefore sorts below 0.0.0.
 */
#include "base/version.h"

#include <gtest/gtest.h>

namespace tolvary {
namespace {

TEST(VersionTest, PartsOfValidAndInvalidTexts) {
  const struct {
    const char* text;
    VersionParts parts;
  } cases[] = {
      {"0.0.0", {0, 0, 0}},       {"1.10.0", {1, 10, 0}},     {"9999.9999.9999", {9999, 9999, 9999}},
      {"007.1.2", {7, 1, 2}},     {"1.2", {-1, -1, -1}},      {"1.2.3.4", {-1, -1, -1}},
      {"1.10000.0", {-1, -1, -1}}, {"1..2", {-1, -1, -1}},    {"", {-1, -1, -1}},
      {"1.2.3 ", {-1, -1, -1}},   {"-1.2.3", {-1, -1, -1}},   {"+1.2.3", {-1, -1, -1}},
      {"1.2.x", {-1, -1, -1}},    {"1.2.", {-1, -1, -1}},     {"../1.2", {-1, -1, -1}},
      {"99999999999999999999.0.0", {-1, -1, -1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_parts(c.text), c.parts) << c.text;
    // The first part is enough to tell validity, because one bad part spoils all three: 1.10000.0
    // gives -1, -1, -1.
    EXPECT_EQ(is_valid_version(c.text), c.parts[0] >= 0) << c.text;
  }
}

TEST(VersionTest, ComparesPartByPartNumerically) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.10.0", "1.9.9", 1}, {"1.9.9", "1.10.0", -1}, {"2.0.0", "1.9999.9999", 1},
      {"1.0.0", "1.0.0", 0},  {"01.0.0", "1.0.0", 0},   {"0.0.1", "0.0.0", 1},
      {"bad", "0.0.0", -1},   {"0.0.0", "1.2", 1},      {"bad", "1.2", 0},
  };
  // Text order would put 1.9.9 above 1.10.0. Two unreadable texts compare as equal, since both
  // become -1, -1, -1.
  for (const auto& c : cases) EXPECT_EQ(compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace tolvary
