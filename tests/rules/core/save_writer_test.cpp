// The streaming writer against the tree it replaces: for every kind of value, at every depth,
// its text equals save_text() of the same value.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "rules/core/save_codec.h"
#include "rules/core/save_writer.h"

using namespace tolvary;

namespace {

// The writer appends to the string it was given, and the text is complete as soon as value()
// returns; no closing call is needed.
std::string streamed(const Json& j) {
  std::string out;
  SaveWriter w(out);
  w.value(j);
  return out;
}

}  // namespace

TEST(SaveWriter, WritesEveryValueAsTheTreeDumpDoes) {
  // Byte 0 is left out. From 128 upwards the sequence is not valid UTF-8, so this one string
  // covers both escapes and replacements.
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  const double inf = std::numeric_limits<double>::infinity();
  const Json values[] = {
      Json::object(),
      Json::array(),
      Json({{"b", Json::array()}, {"a", Json::object()}, {"c", {1, {{"z", nullptr}}, "x"}}}),
      Json({1.0, -0.0, 0.1, 1e308, 5e-324, 1767258000.25, 123456789012345.0, inf, -inf, NAN}),
      Json({int64_t{-9223372036854775807 - 1}, uint64_t{18446744073709551615u}, 0, -1}),
      Json({true, false, nullptr, ""}),
      Json({{"key \"quoted\"\n", "é\u2028🐾\t\\/\x01\x1f\x7f"}}),
      // Not UTF-8: truncated, overlong, surrogate, past U+10FFFF, stray continuation.
      Json({"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80z", every_byte}),
      Json({{"\xff", 1}}),
  };
  for (const Json& v : values) {
    // The replace handler is for the failure message: a plain dump() throws on text that is not
    // UTF-8.
    EXPECT_EQ(streamed(v), save_text(v)) << v.dump(-1, ' ', true, Json::error_handler_t::replace);
    // The same value deeper down, as the save nests its records.
    const Json nested = {{"a", {{"b", Json::array({v, v})}}}};
    // Two copies side by side also test the comma between elements and the indentation below the
    // top level.
    EXPECT_EQ(streamed(nested), save_text(nested));
  }
}

TEST(SaveWriter, CreatureRecordEqualsItsDictionary) {
  CreatureState plain;
  CreatureState full;
  full.creature_uuid = "u-1";
  full.species_id = "lumeli";
  full.nickname = "Lu\"mi\xff";
  // Negative zero has its own text, so a writer that compared with zero and took a shortcut would
  // be noticed.
  full.egg_laid_utc = -0.0;
  full.birth_utc = 1767258000.125;
  full.life_stage = Stage::ADULT;
  full.genome = {{"loci", {{"couleur", {1, 2}}}}, {"v", 1.5}};
  full.need(Need::HUNGER) = 12.345;
  full.need(Need::TRUST) = 100.0;
  full.experience = -7;
  full.learned_skills = {"saut", ""};
  full.personality = {{"calme", true}};
  full.evolution_history = {{0, 1.0}, {4, 2.5}};
  full.is_sleeping = full.sick = full.is_active_companion = true;
  full.neglect_hours = 3.75;
  full.birth_record = {{"ancestors", {{"a", 1}}}};
  // The default record shows how empty fields are written, the full one how filled ones are. A
  // field added to to_dict() has to be added to write_creature in the same place, or this fails.
  for (const CreatureState* c : {&plain, &full}) {
    std::string out;
    SaveWriter w(out);
    // The record is written as an array element, the way residents are nested, so its indentation
    // is checked one level down.
    w.begin_array();
    SaveCodec::write_creature(w, *c);
    w.end_array();
    EXPECT_EQ(out, save_text(Json::array({c->to_dict()})));
  }
}
