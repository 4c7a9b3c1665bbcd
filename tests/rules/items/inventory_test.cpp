/*
 * Covers the bag of counted items and the garden plots that fill it. Time is passed in as seconds,
 * so ripening is tested by shifting from one fixed instant with no clock. ensure_garden lays the
 * plots, growth derives from planting time and the balance, harvest moves ripe yields into the
 * items and sows again, and to_dict with from_dict carry both parts through a save.
 */
#include "rules/items/inventory.h"

#include <gtest/gtest.h>

using namespace tolvary;

namespace {

constexpr double H = 3600.0;
constexpr double T0 = 1767258000.0;  // 2026-01-01 09:00 UTC

Inventory fresh_garden(const EconomyBalance& e = EconomyBalance()) {
  Inventory inv;
  inv.ensure_garden(e, T0);
  return inv;
}

}  // namespace

TEST(Inventory, CountsAddAndRemove) {
  Inventory inv;
  inv.add("carotte", 2);
  // Zero and negative amounts are ignored by add and refused by remove, so neither can act as its
  // opposite.
  inv.add("carotte", 0);
  inv.add("carotte", -3);
  EXPECT_EQ(inv.count("carotte"), 2);
  EXPECT_EQ(inv.count("citrouille"), 0);

  EXPECT_FALSE(inv.remove("carotte", 3));  // fewer held: nothing removed
  EXPECT_FALSE(inv.remove("carotte", 0));
  EXPECT_FALSE(inv.remove("carotte", -1));
  EXPECT_FALSE(inv.remove("citrouille", 1));
  EXPECT_EQ(inv.count("carotte"), 2);

  EXPECT_TRUE(inv.remove("carotte", 1));
  EXPECT_EQ(inv.count("carotte"), 1);
  EXPECT_TRUE(inv.remove("carotte", 1));
  EXPECT_EQ(inv.items.count("carotte"), 0u);  // the last one deletes the key
}

TEST(Inventory, CraftSpendsOnlyWhenEveryInputIsHeld) {
  const EconomyBalance e;
  const RecipeRecord& treats = *e.recipe("friandises");
  Inventory inv;
  inv.add("carotte", 1);
  // The recipe needs one carotte and one citrouille. With the first alone nothing is spent; with
  // both, the used-up keys disappear and 3 friandise remain.
  EXPECT_FALSE(inv.has_all(treats.in));
  EXPECT_FALSE(inv.craft(treats));
  EXPECT_EQ(inv.items, (ItemCounts{{"carotte", 1}}));

  inv.add("citrouille", 1);
  EXPECT_TRUE(inv.craft(treats));
  EXPECT_EQ(inv.items, (ItemCounts{{"friandise", 3}}));
}

TEST(Garden, FreshPlotsRipenInFourHoursAndHarvestResows) {
  const EconomyBalance e;
  Inventory inv = fresh_garden(e);
  ASSERT_EQ(inv.plots.size(), 4u);
  const std::vector<std::string> crops = {"carotte", "citrouille", "herbe", "carotte"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(inv.plots[i].crop, crops[i]);

  // A plot is ripe at 4 hours exactly: one second earlier nothing counts as ready and harvest
  // leaves the items alone.
  EXPECT_EQ(inv.ready_count(e, T0 + 4 * H - 1), 0);
  EXPECT_DOUBLE_EQ(inv.next_ready_in(e, T0 + 3 * H), H);
  EXPECT_TRUE(inv.harvest(e, T0 + 4 * H - 1).empty());

  // Left ripe for a day: still one yield per plot.
  const double later = T0 + 28 * H;
  EXPECT_EQ(inv.ready_count(e, later), 4);
  EXPECT_DOUBLE_EQ(inv.next_ready_in(e, later), 0.0);
  // Each plot yields 2, and two of the four grow carotte, hence 4.
  EXPECT_EQ(inv.harvest(e, later), (ItemCounts{{"carotte", 4}, {"citrouille", 2}, {"herbe", 2}}));
  EXPECT_EQ(inv.items, (ItemCounts{{"carotte", 4}, {"citrouille", 2}, {"herbe", 2}}));
  // Plots restart from the harvest time, not from the moment they ripened; otherwise those left
  // for 28 hours would be ripe again at once.
  for (const auto& p : inv.plots) EXPECT_DOUBLE_EQ(p.planted_utc, later);
  EXPECT_EQ(inv.ready_count(e, later + 4 * H - 1), 0);
  EXPECT_EQ(inv.ready_count(e, later + 4 * H), 4);

  // 0.0 stands for both ripe now and no plots at all, so ready_count is needed to tell them apart.
  EXPECT_DOUBLE_EQ(Inventory().next_ready_in(e, later), 0.0);  // no plots
}

TEST(Garden, EnsureGardenOnlyAppends) {
  EconomyBalance e;
  e.garden_plots = 6;
  Inventory inv = fresh_garden(e);
  ASSERT_EQ(inv.plots.size(), 6u);
  EXPECT_EQ(inv.plots[4].crop, "carotte");  // 4 mod 4
  EXPECT_EQ(inv.plots[5].crop, "citrouille");
  // A smaller plot count takes nothing away, so crops already growing survive a lowered balance.
  e.garden_plots = 2;
  inv.ensure_garden(e, T0 + H);
  EXPECT_EQ(inv.plots.size(), 6u);
}

TEST(Garden, GrowthAndStages) {
  const EconomyBalance e;
  const Plot p{"carotte", T0};
  // Growth is elapsed time over 4 hours, held between 0 and 1: one hour gives 0.25, nine hours
  // give 1, and a clock behind the planting time gives 0.
  EXPECT_DOUBLE_EQ(Inventory::growth(p, e, T0 - H), 0.0);
  EXPECT_DOUBLE_EQ(Inventory::growth(p, e, T0 + H), 0.25);
  EXPECT_DOUBLE_EQ(Inventory::growth(p, e, T0 + 9 * H), 1.0);

  // Stages are quarters rounded down: 0.99 * 4 = 3.96 gives 3, so stage 4 is kept for a full 1.0.
  // Values outside the range are clamped.
  const struct {
    double g;
    int stage;
  } cases[] = {{0.0, 0}, {0.24, 0}, {0.25, 1}, {0.5, 2}, {0.99, 3}, {1.0, 4}, {-1.0, 0}, {2.0, 4}};
  for (const auto& c : cases) EXPECT_EQ(Inventory::stage_of(c.g), c.stage) << c.g;
}

TEST(Garden, PlantRefusalsInOrder) {
  const EconomyBalance e;
  const double growing = T0 + H;
  const double ripe = T0 + 5 * H;
  const struct {
    int index;
    std::string crop;
    double now;
    std::string answer;
  } cases[] = {
      {4, "carotte", growing, "Parcelle inconnue."},
      {-1, "champignon", growing, "Parcelle inconnue."},
      {0, "friandise", growing, "On ne peut pas semer ça."},
      {0, "citrouille", ripe, "Récolte d'abord cette parcelle."},
      {0, "carotte", growing, "C'est déjà semé."},
  };
  for (const auto& c : cases) {
    // Each case starts from its own garden; a refusal must leave crop and planting time as they
    // were.
    Inventory inv = fresh_garden(e);
    EXPECT_EQ(inv.plant(c.index, c.crop, e, c.now), c.answer) << c.index << " " << c.crop;
    EXPECT_EQ(inv.plots[0].crop, "carotte");
    EXPECT_DOUBLE_EQ(inv.plots[0].planted_utc, T0);
  }

  Inventory inv = fresh_garden(e);
  EXPECT_EQ(inv.plant(0, "herbe", e, growing), "");
  EXPECT_EQ(inv.plots[0].crop, "herbe");
  EXPECT_DOUBLE_EQ(Inventory::growth(inv.plots[0], e, growing), 0.0);  // growth restarts
  EXPECT_TRUE(inv.items.empty());                                      // nothing spent
}

TEST(Inventory, SavedFormRoundTripsAndReadsTolerantly) {
  Inventory inv = fresh_garden();
  inv.add("friandise", 5);
  const Json saved = inv.to_dict();
  EXPECT_EQ(saved["items"], Json({{"friandise", 5}}));
  EXPECT_EQ(saved["plots"][1], Json({{"crop", "citrouille"}, {"planted_utc", T0}}));
  const Inventory back = Inventory::from_dict(saved);
  EXPECT_EQ(back.items, inv.items);
  ASSERT_EQ(back.plots.size(), 4u);
  EXPECT_EQ(back.plots[2].crop, "herbe");
  EXPECT_DOUBLE_EQ(back.plots[2].planted_utc, T0);

  const Inventory hostile = Inventory::from_dict(Json::parse(R"({
    "items": {"carotte": 0, "citrouille": -4, "herbe": 2.9, "remede": "3", "x": [1],
              "friandise": 1e300},
    "plots": [{"crop": "carotte"}, {"planted_utc": 5}, 7, {"crop": 12, "planted_utc": "n"}]
  })"));
  EXPECT_EQ(hostile.items.count("carotte"), 0u);
  EXPECT_EQ(hostile.items.count("citrouille"), 0u);
  EXPECT_EQ(hostile.items.count("x"), 0u);
  EXPECT_EQ(hostile.count("herbe"), 2);
  EXPECT_EQ(hostile.count("remede"), 3);
  EXPECT_GT(hostile.count("friandise"), 0);
  // The entry without a crop and the 7 are dropped. A missing planting time reads as 0, which puts
  // the plot far past 4 hours and so ripe at any present-day time.
  ASSERT_EQ(hostile.plots.size(), 2u);
  EXPECT_EQ(hostile.plots[0].crop, "carotte");
  EXPECT_DOUBLE_EQ(hostile.plots[0].planted_utc, 0.0);
  EXPECT_EQ(hostile.plots[1].crop, "12");

  for (const char* text : {"null", "[]", "\"sac\"", R"({"needs_starter_kit": true})",
                           R"({"items": [1, 2], "plots": {"a": 1}})"}) {
    const Inventory empty = Inventory::from_dict(Json::parse(text));
    EXPECT_TRUE(empty.items.empty() && empty.plots.empty()) << text;
  }
}
