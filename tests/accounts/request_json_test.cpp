// Request bodies: the one-pass check of compact saves against the full reader and writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "accounts/request_json.h"
#include "base/random.h"
#include "base/strings.h"

namespace tolvary {
namespace {

// Whatever the scan accepts, the full reader reads and the writer writes back byte for byte:
// storing the text as it came is storing what the tree would have given.
TEST(RequestJson, CompactScanAcceptsOnlyWhatTheWriterWouldWrite) {
  Json save = {{"save_version", 11},
               {"saved_utc", 1798000000.125},
               {"neg", -0.0},
               {"tiny", 5e-324},
               {"huge", 1.7976931348623157e308},
               {"big", 123456789012345678},
               {"minus", -42},
               {"text", "gu\"il\\le\n\t\x01\x1f\x7f \xc3\xa9 \xf0\x9f\x90\xb1 /"},
               {"\xc3\xa9t\xc3\xa9", true},
               {"Z", nullptr},
               {"list", Json::array({1, 2.5, "x", Json::object(), Json::array()})}};
  for (int i = 0; i < 20; ++i) save["residents"].push_back({{"uuid", uuid_v4()}, {"hunger", i * 0.1}});
  std::vector<JsonMember> members;
  const std::string compact = compact_text(Json{{"base_revision", 3}, {"data", save}});
  ASSERT_TRUE(scan_compact_object(compact, members));
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[1].first, "data");
  EXPECT_EQ(members[1].second, compact_text(save));

  // Every one of these is JSON, but not as the writer would have put it: the scan declines
  // (and a repeated key is never in order).
  EXPECT_FALSE(scan_compact_object(R"({"a":1,"a":1})", members));
  const char* other_forms[] = {
      R"({"a": 1})",         R"({"b":1,"a":2})",       R"({"a":1.50})",
      R"({"a":1e2})",        R"({"a":-0})",            R"({"a":1E+2})",        R"({"a":"\/"})",
      R"({"a":"\u0041"})",   R"({"a":"\u001F"})",      R"({"a":"\u000a"})",    R"({"\n":1})",
      R"({"a":12345678901234567890})", R"({"a":[1 ,2]})", "{\"a\":1}\n",       R"({"a":0.1e1})",
  };
  for (const char* text : other_forms) {
    EXPECT_FALSE(scan_compact_object(text, members)) << text;
    EXPECT_TRUE(parse_body(text)) << text;
  }
  // Nor anything that is not JSON at all.
  for (const std::string& bad : {std::string("{\"a\":\"\xff\"}"), std::string("{\"a\":\"\xed\xa0\x80\"}"),
                                 std::string("{\"a\":\"\xc0\xaf\"}"), std::string("{\"a\":tru}"),
                                 std::string("{\"a\":01}"), std::string("{\"a\":1.}"),
                                 std::string("{\"a\":\"x}"), std::string("[1]"), std::string("")}) {
    EXPECT_FALSE(scan_compact_object(bad, members)) << bad;
  }
  // Nesting: the reader's bound holds on both paths.
  const auto nested = [](size_t depth) {
    return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(scan_compact_object(nested(JSON_MAX_DEPTH), members));
  EXPECT_FALSE(scan_compact_object(nested(JSON_MAX_DEPTH + 1), members));
  EXPECT_FALSE(parse_body(nested(JSON_MAX_DEPTH + 1)));
}

// The save corpus of the fuzzer: each save, sent compact, is taken by the scan as it is.
TEST(RequestJson, CorpusSavesSentCompactAreKeptAsSent) {
  const std::filesystem::path dir =
      std::filesystem::path(TOLVARY_SOURCE_TESTS) / "fuzz" / "corpus" / "save_decode";
  int objects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<Json> save = parse_body(text);
    if (!save || !save->is_object()) continue;
    ++objects;
    std::vector<JsonMember> members;
    const std::string body = compact_text(Json{{"base_revision", 0}, {"data", *save}});
    ASSERT_TRUE(scan_compact_object(body, members)) << entry.path();
    EXPECT_EQ(members.back().second, compact_text(*save)) << entry.path();
    // As stored on disk (tabs), it takes the full reader, which gives the same text.
    if (scan_compact_object(text, members)) {
      EXPECT_EQ(compact_text(*save), text);
    }
  }
  EXPECT_GT(objects, 3);
}

TEST(RequestJson, BodiesWithARepeatedKeyAreRefused) {
  EXPECT_TRUE(parse_body(R"({"a": {"b": 1, "c": 2}, "d": [{"b": 1}, {"b": 2}]})"));
  for (const char* text : {R"({"a": 1, "a": 2})", R"({"x": {"b": 1, "c": 2, "b": 3}})",
                           R"({"l": [{"k": 1, "k": 1}]})", R"({"d": 1, "e": {}, "d": {}})"}) {
    EXPECT_FALSE(parse_body(text)) << text;
  }
  EXPECT_FALSE(parse_body("{\"a\": 1"));
  // What follows a NUL byte is not dropped unseen: the body is refused.
  EXPECT_FALSE(parse_body(std::string("{\"a\": 1}") + '\0' + "{\"a\": 2}"));
  EXPECT_FALSE(parse_body("{\"a\": \"\xff\"}"));
}

}  // namespace
}  // namespace tolvary
