/*
 * Checks how untrusted JSON is turned into plain values, how it is written back as text, and the
 * UTF-8 and number parsing helpers beside it. The readers are expected to give a usable value for
 * wrong kinds, missing keys and non-finite numbers. The parser, in contrast, refuses bad or overly
 * deep text outright.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json.h"
#include "base/strings.h"

using namespace tolvary;

// Two outcomes are kept apart: a number outside the range is clamped (-5 gives 0, 1000 gives 100),
// while a value that can't be read as a number gives the default 7. Text must be a number as a
// whole, so "33" is read and "3x" is not.
TEST(Json, IntReaderTable) {
  struct Case {
    const char* doc;
    int64_t want;
  };
  // Reads "v" with default 7 and range [0, 100].
  const Case cases[] = {
      {R"({"v": 42})", 42},        {R"({"v": -5})", 0},          {R"({"v": 1000})", 100},
      {R"({"v": 12.9})", 12},      {R"({"v": 1e300})", 100},     {R"({"v": -1e300})", 0},
      {R"({"v": "33"})", 33},      {R"({"v": "3x"})", 7},        {R"({"v": true})", 1},
      {R"({"v": null})", 7},       {R"({"v": [1]})", 7},         {R"({"v": {}})", 7},
      {R"({})", 7},                {R"([1, 2])", 7},             {R"({"v": 18446744073709551615})", 100},
  };
  for (const auto& c : cases) {
    const auto j = parse_json(c.doc);
    ASSERT_TRUE(j) << c.doc;
    EXPECT_EQ(read_int(*j, "v", 7, 0, 100), c.want) << c.doc;
  }
}

TEST(Json, NonFiniteRealsNeverReachAnInteger) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(to_int(Json(inf), 3), INT_HI);
  EXPECT_EQ(to_int(Json(-inf), 3), INT_LO);
  EXPECT_EQ(to_int(Json(std::nan("")), 3), 3);
  // The largest 64-bit integer is about 9.22e18, so converting this double directly would be
  // undefined.
  EXPECT_EQ(to_int(Json(9.3e18), 3), INT_HI);
  EXPECT_EQ(to_int(Json(-2.5), 0), -2);
  // NaN has no side to clamp to and gives the default; infinity goes to the upper bound.
  EXPECT_DOUBLE_EQ(to_real(Json(std::nan("")), 1.5), 1.5);
  EXPECT_DOUBLE_EQ(to_real(Json(inf), 1.5, 0, 100), 100.0);
  EXPECT_DOUBLE_EQ(to_real(Json("2.25"), 0), 2.25);
  EXPECT_DOUBLE_EQ(read_real(Json::object(), "x", 4.0), 4.0);
}

TEST(Json, TextAndBoolCoercion) {
  EXPECT_EQ(to_text(Json(nullptr)), "");
  EXPECT_EQ(to_text(Json::array({1})), "");
  EXPECT_EQ(to_text(Json::object()), "");
  EXPECT_EQ(to_text(Json(12)), "12");
  EXPECT_EQ(to_text(Json(true)), "true");
  // The limit counts characters, not bytes: these three take five bytes.
  EXPECT_EQ(to_text(Json("Éléonore"), 3), "Élé");
  EXPECT_EQ(read_text(Json::object(), "k", "def"), "def");
  // A key that is present but null gives empty text; the default is for a missing key.
  EXPECT_EQ(read_text(Json{{"k", nullptr}}, "k", "def"), "");
  EXPECT_TRUE(to_bool(Json(1), false));
  EXPECT_FALSE(to_bool(Json("false"), true));
  EXPECT_TRUE(to_bool(Json("oui"), true));
  EXPECT_TRUE(read_list(Json{{"l", 5}}, "l").is_array());
  EXPECT_TRUE(read_object(Json{{"o", "x"}}, "o").is_object());
}

TEST(Json, WritersSortKeysTabsAndNeverThrow) {
  Json j = {{"zeta", 1}, {"alpha", {{"b", 2}, {"a", 1}}}, {"Beta", 0}};
  // Keys sort by byte value, which puts "Beta" before "alpha".
  EXPECT_EQ(save_text(j), "{\n\t\"Beta\": 0,\n\t\"alpha\": {\n\t\t\"a\": 1,\n\t\t\"b\": 2\n\t},\n\t\"zeta\": 1\n}");
  EXPECT_EQ(compact_text(j), R"({"Beta":0,"alpha":{"a":1,"b":2},"zeta":1})");
  // The literal is split because \xff followed by b would be read as one longer hex escape. The
  // lone 0xff is not UTF-8, which the library's writer rejects by throwing unless told otherwise.
  Json bad = std::string("a\xff" "b");
  EXPECT_NO_THROW(compact_text(bad));
  EXPECT_FALSE(parse_json("{\"a\": ").has_value());
  EXPECT_FALSE(parse_json("").has_value());
  // The library would end the text at a NUL byte and keep what came before.
  EXPECT_FALSE(parse_json(std::string("{\"a\": 1}") + '\0' + "[[[").has_value());
  // Deep nesting is refused before anything is built (a copy would exhaust the stack).
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_FALSE(parse_json(deep).has_value());
  // The bound is inclusive: exactly JSON_MAX_DEPTH levels still parse.
  const std::string ok = std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']');
  EXPECT_TRUE(parse_json(ok).has_value());
  // Brackets inside a string don't count, and the escaped quote doesn't end the string, so the
  // depth here is 1.
  EXPECT_TRUE(parse_json(R"({"t": "[[[[[[[[\"[[["})", 2).has_value());
}

TEST(Strings, Utf8AndParsing) {
  EXPECT_EQ(utf8_length("été ♥"), 5u);
  EXPECT_EQ(utf8_cut("♥♥♥", 2), "♥♥");
  // The lead byte 0xc3 wants a continuation byte. It is dropped alone, and the b after it stays.
  EXPECT_EQ(utf8_sanitize("a\xc3" "b"), "ab");
  // What is not strict UTF-8 is dropped, not kept as if it were a character: an overlong '/'
  // or a surrogate would make the JSON writer throw.
  EXPECT_EQ(utf8_sanitize("a\xe0\x80\xaf"
                          "b\xed\xa0\x80"
                          "c\xf4\x90\x80\x80"),
            "abc");
  EXPECT_EQ(utf8_length("\xed\xa0\x80"), 3u);  // three stray bytes
  // Strict UTF-8: the shortest form only, no surrogates, nothing past U+10FFFF, nothing cut.
  EXPECT_TRUE(utf8_strict("été ♥ \xf0\x9f\x90\xb1 \xf4\x8f\xbf\xbf"));
  // In order: '/' in two and in three bytes, a surrogate, a value past U+10FFFF, an impossible
  // lead byte, a cut character and a stray continuation byte.
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                          "\xf5\x80\x80\x80", "\xe2\x99", "\x80"}) {
    EXPECT_FALSE(utf8_strict(std::string("a") + bad)) << bad;
  }
  EXPECT_EQ(utf8_strict_char_len("a\xe2\x99\xa5", 1), 3u);
  EXPECT_EQ(trim("  x y \n"), "x y");
  // × sits among the accented capitals in Unicode but is no letter: the usual shift of 32 would
  // turn it into ÷.
  EXPECT_EQ(utf8_lower("Herbe Médicinale ÉCLAT Œuf ×"), "herbe médicinale éclat œuf ×");
  EXPECT_EQ(strf("%s:%03d", "n", 7), "n:007");
  long long i = 0;
  EXPECT_TRUE(parse_int("-12", i));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(parse_int("12h", i));
  double d = 0;
  EXPECT_TRUE(parse_real("7.5", d));
  EXPECT_FALSE(parse_real("abc", d));
  // The C function strtod takes this and the next two forms; parse_real must not.
  EXPECT_FALSE(parse_real("inf", d));
  EXPECT_FALSE(parse_real("0x10", d));
  EXPECT_FALSE(parse_real(" 5", d));
}
