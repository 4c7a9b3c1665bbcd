/*
 * Exercises EconomyBalance from three sides: reading a document with unusable values, comparing
 * the packaged table with the built-in defaults, and loading from a directory where the file is
 * absent or broken. In these cases a bad value is replaced or skipped and the rest of the table
 * stays usable. Warnings are counted through LogCapture, whose lifetime sets which load the
 * captured lines belong to.
 */
#include "rules/items/economy_balance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_io.h"
#include "base/random.h"
#include "rules/log_capture.h"
#include "rules/quests/quest_balance.h"

using namespace tolvary;
using tolvary::testing::LogCapture;

// Growth divides by garden_grow_hours, and the crop of a plot is picked by index modulo the list
// length, so neither may be zero or empty.
TEST(EconomyBalance, DivisionByZeroValuesAreRefusedWithAWarning) {
  const struct {
    const char* doc;
    const char* key;
  } cases[] = {
      {R"({"garden_crops": []})", "garden_crops"},
      {R"({"garden_crops": [3, null, ""]})", "garden_crops"},
      {R"({"garden_grow_hours": 0})", "garden_grow_hours"},
      {R"({"garden_grow_hours": -2.5})", "garden_grow_hours"},
      {R"({"garden_grow_hours": "vite"})", "garden_grow_hours"},
  };
  const EconomyBalance defaults;
  for (const auto& c : cases) {
    // A fresh capture per case makes the count of one belong to that document alone.
    LogCapture w;
    const EconomyBalance b = EconomyBalance::from_dict(Json::parse(c.doc));
    EXPECT_EQ(b.garden_crops, defaults.garden_crops) << c.doc;
    EXPECT_DOUBLE_EQ(b.garden_grow_hours, defaults.garden_grow_hours) << c.doc;
    ASSERT_EQ(w.lines.size(), 1u) << c.doc;
    EXPECT_NE(w.lines[0].find(c.key), std::string::npos) << w.lines[0];
  }
}

TEST(EconomyBalance, ReadsTolerantly) {
  LogCapture w;
  const EconomyBalance b = EconomyBalance::from_dict(Json::parse(R"({
    "items": {"pomme": {"name": "Pomme"}, "poire": {}, "bad": 3},
    "starting_inventory": {"pomme": 2, "poire": 0},
    "garden_plots": 1e12, "harvest_yield": -5, "garden_grow_hours": 0.5,
    "recipes": {"tarte": {"name": "Tarte", "in": {"pomme": 2}, "out": {"tarte": 1}},
                "vide": {"in": {"pomme": 1}, "out": {}}},
    "taming_treat_item": ""
  })"));
  EXPECT_EQ(b.name_of("pomme"), "Pomme");
  EXPECT_EQ(b.name_of("poire"), "poire");
  EXPECT_EQ(b.name_of("inconnu"), "inconnu");
  EXPECT_EQ(b.items.count("bad"), 0u);
  EXPECT_EQ(b.starting_inventory, (ItemCounts{{"pomme", 2}}));
  // 1e12 plots are clamped to 64, and a yield of -5 is raised to 1.
  EXPECT_EQ(b.garden_plots, 64);
  EXPECT_EQ(b.harvest_yield, 1);
  EXPECT_DOUBLE_EQ(b.garden_grow_hours, 0.5);
  ASSERT_NE(b.recipe("tarte"), nullptr);
  EXPECT_EQ(b.recipe("tarte")->in, (ItemCounts{{"pomme", 2}}));
  EXPECT_EQ(b.recipe("vide"), nullptr);  // gives nothing: skipped, with a warning
  // One line for the recipe vide means the other corrections, such as dropping bad or clamping the
  // plots, are silent.
  EXPECT_EQ(w.lines.size(), 1u);
  EXPECT_EQ(b.taming_treat_item, "friandise");
}

TEST(EconomyBalance, PackagedTableHoldsTheDefaultsWithoutWarning) {
  std::string text;
  // The file is read by hand because load() answers a missing or broken file with the defaults,
  // which would then match themselves.
  ASSERT_TRUE(read_file(join_path(resources_dir(), "balance/economy.json"), text));
  const auto doc = parse_json(text);
  ASSERT_TRUE(doc && doc->is_object());
  LogCapture w;
  const EconomyBalance b = EconomyBalance::from_dict(*doc);
  EXPECT_TRUE(w.lines.empty()) << w.lines.front();
  const EconomyBalance d;
  for (const auto& [id, item] : d.items) EXPECT_EQ(b.name_of(id), item.name);
  // name_of falls back to the id, and the loop above visits only default items, so the sizes are
  // needed to catch an extra one.
  EXPECT_EQ(b.items.size(), d.items.size());
  EXPECT_EQ(b.starting_inventory, d.starting_inventory);
  EXPECT_EQ(b.garden_plots, d.garden_plots);
  EXPECT_EQ(b.garden_crops, d.garden_crops);
  EXPECT_EQ(b.plantable, d.plantable);
  EXPECT_DOUBLE_EQ(b.garden_grow_hours, d.garden_grow_hours);
  EXPECT_EQ(b.harvest_yield, d.harvest_yield);
  EXPECT_EQ(b.taming_treat_item, d.taming_treat_item);
  ASSERT_EQ(b.recipes.size(), d.recipes.size());
  for (const auto& [id, r] : d.recipes) {
    ASSERT_NE(b.recipe(id), nullptr) << id;
    EXPECT_EQ(b.recipe(id)->name, r.name);
    EXPECT_EQ(b.recipe(id)->in, r.in);
    EXPECT_EQ(b.recipe(id)->out, r.out);
  }
}

TEST(EconomyBalance, MissingOrUnreadableFileGivesTheDefaults) {
  const std::string dir = join_path(std::filesystem::temp_directory_path().string(),
                                    "tolvary_economy_" + random_hex(8));
  ASSERT_TRUE(make_dirs(join_path(dir, "balance")));
  {
    // This capture must end before the next begins: its destructor puts back the sink it found, so
    // overlapping captures have to close in reverse order.
    LogCapture w;
    const auto missing = EconomyBalance::load(join_path(dir, "absent"));
    EXPECT_EQ(missing->garden_crops, EconomyBalance().garden_crops);
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("introuvable"), std::string::npos);
  }
  ASSERT_EQ(write_file_whole(join_path(dir, "balance/economy.json"), "[1, 2"), "");
  LogCapture w;
  EXPECT_EQ(EconomyBalance::load(dir)->harvest_yield, 2);
  EXPECT_EQ(QuestBalance::load(dir)->quests.size(), 0u);  // no quest file there either
  // One warning per load, in call order: the unreadable economy file, then the absent quest file.
  ASSERT_EQ(w.lines.size(), 2u);
  EXPECT_NE(w.lines[0].find("illisible"), std::string::npos);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
