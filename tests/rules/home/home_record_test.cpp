/*
 * Checks the two layers that bring a stored home back: read_home turns a Json value into either an
 * empty object or a cleaned one, and HomeRecord::from_dict builds the typed record, with to_dict
 * as its inverse. Bad values are bent into range or dropped without failing the whole document.
 * The limits fixed here belong to the saved format, so changing one alters what existing homes
 * read back as.
 */
#include "rules/home/home_record.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/strings.h"

using namespace tolvary;

TEST(ReadHome, AnythingButAFilledObjectIsNoHome) {
  for (const char* text : {"null", "[]", "{}", "5", "\"maison\"", "[{\"coins\": 3}]", "true"}) {
    EXPECT_EQ(read_home(Json::parse(text)), Json::object()) << text;
  }
}

TEST(ReadHome, HostileDocumentIsCleaned) {
  Json tricks = Json::object();
  // Zero padding makes key order agree with numeric order, so which entries fall inside the limit
  // of 64 can be told from i.
  for (int i = 0; i < 100; ++i) tricks[strf("u%03d", i)] = Json{{"saut", i * 3}};
  tricks["u000"] = "pas un objet";
  tricks["u001"] = Json{{"saut_perilleux_arriere", -5}, {"tourne", "7"}, {"roule", 1e308}};
  tricks["u002"] = Json{{"saut", Json::array({1})}, {"tourne", nullptr}};
  tricks[std::string(80, 'w')] = Json{{"saut", 1}};
  Json placed = Json::array({Json{{"id", std::string(40, 'p')}, {"x", 10.25}}, 3, "texte"});
  placed.push_back(Json{{"id", 12}, {"x", "1e999"}, {"y", -1e308}});
  for (int i = 0; i < 100; ++i) placed.push_back(Json{{"id", "rocher"}, {"x", i}, {"y", i}});
  const Json raw = {
      {"coins", -5},
      {"earned", 1e300},
      {"tips", "2"},
      {"day", 20450.7},
      {"gift_day", "hier"},
      {"tips_day", std::numeric_limits<double>::infinity()},
      {"adopt_day", -1e300},
      {"tricks", tricks},
      {"placed", placed},
      {"owned", Json{{"paquerettes", -2}, {std::string(40, 'o'), 3.9}, {"rocher", "x"}}},
      {"inconnu", "ignoré"}};
  const Json home = read_home(raw);

  EXPECT_EQ(home.size(), 10u);
  EXPECT_EQ(home["coins"], 0);
  // Reals beyond the int64 range, infinity included, stop at its ends, since converting them
  // directly is undefined in C++.
  EXPECT_EQ(home["earned"], std::numeric_limits<int64_t>::max());
  EXPECT_EQ(home["tips"], 2);
  EXPECT_EQ(home["day"], 20450);
  EXPECT_EQ(home["gift_day"], 0);
  EXPECT_EQ(home["tips_day"], std::numeric_limits<int64_t>::max());
  EXPECT_EQ(home["adopt_day"], std::numeric_limits<int64_t>::min());

  // The first 64 uuids in stored order; the one that is not an object is dropped.
  const Json& t = home["tricks"];
  EXPECT_EQ(t.size(), 63u);
  EXPECT_FALSE(t.contains("u000"));
  EXPECT_TRUE(t.contains("u063"));
  EXPECT_FALSE(t.contains("u064"));
  // Trick names are cut to 16 characters and counts held between 0 and 99. A value that is no
  // number becomes 0 and keeps its key.
  EXPECT_EQ(t["u001"], Json::parse(R"({"saut_perilleux_a": 0, "tourne": 7, "roule": 99})"));
  EXPECT_EQ(t["u002"], Json::parse(R"({"saut": 0, "tourne": 0})"));
  EXPECT_EQ(t["u050"]["saut"], 99);  // 150, clamped
  EXPECT_EQ(t["u010"]["saut"], 30);

  EXPECT_EQ(home["owned"], Json::parse(R"({"paquerettes": 0, "rocher": 0, ")" +
                                       std::string(32, 'o') + R"(": 3})"));

  const Json& p = home["placed"];
  // Unlike in tricks, entries that are not objects take no place: 3 and the text are passed over,
  // the first two objects fill p[0] and p[1], and rochers 0 to 61 fill the other 62.
  ASSERT_EQ(p.size(), 64u);
  EXPECT_EQ(p[0],
            Json::parse(R"({"id": ")" + std::string(32, 'p') + R"(", "x": 10.25, "y": 0.0})"));
  EXPECT_EQ(p[1]["id"], "12");
  EXPECT_EQ(p[1]["x"], std::numeric_limits<double>::max());
  EXPECT_EQ(p[1]["y"], -1e308);
  EXPECT_EQ(p[63], Json::parse(R"({"id": "rocher", "x": 61.0, "y": 61.0})"));
}

TEST(HomeRecord, DictionaryFormRoundTripsAndANewHomeShowsFiveKeys) {
  HomeRecord fresh;
  fresh.coins = 20;
  fresh.owned = {{"paquerettes", 2}, {"plante_verte", 1}};
  // Tips, tricks and the three other day fields are left out while blank; the five keys shown are
  // written even when empty or zero.
  EXPECT_EQ(fresh.to_dict(), Json::parse(R"({"coins": 20, "owned": {"paquerettes": 2,
      "plante_verte": 1}, "placed": [], "day": 0, "earned": 0})"));
  EXPECT_EQ(HomeRecord::from_dict(fresh.to_dict()), fresh);

  HomeRecord used = fresh;
  used.placed = {{"rocher", 200.5, 150.0}, {"coussin", 40.0, 120.5}};
  used.day = used.gift_day = used.tips_day = used.adopt_day = 20454;
  used.earned = 12;
  used.tips = 2;
  used.tricks["3f2a"] = {{"saut", 5}, {"tourne", 1}};
  const Json d = used.to_dict();
  EXPECT_EQ(d.size(), 10u);
  EXPECT_EQ(d["placed"][0], Json::parse(R"({"id": "rocher", "x": 200.5, "y": 150.0})"));
  EXPECT_EQ(HomeRecord::from_dict(d), used);
  EXPECT_EQ(read_home(d).size(), 10u);

  // What the reader refuses comes back as a blank record.
  EXPECT_EQ(HomeRecord::from_dict(Json::array()), HomeRecord{});
}
