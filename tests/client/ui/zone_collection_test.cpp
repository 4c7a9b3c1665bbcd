// The zone dialog's buttons by cost and current element, and the collection's rows.
#include <gtest/gtest.h>

#include "creature_screens_fixture.h"

namespace tolvary::testing {
namespace {

using ZoneTest = CreatureScreensTest;
using CollectionTest = CreatureScreensTest;

TEST_F(ZoneTest, ButtonsDisabledWithoutTheCostOrForTheCurrentElement) {
  const CreatureBalance& bal = *game->tables.balance;
  // Taken from the game's own formatting, so a change of the cost in the tables does not break the
  // titles expected below.
  const std::string cost = game->_cost_text(bal.zone_cost);
  std::vector<std::pair<int, std::string>> sent;
  hud->zone_requested.connect([&](int s, const std::string& e) { sent.emplace_back(s, e); });

  // Plots count from 0 in the code and from 1 on screen: plot 1 is titled "Terrain 2".
  zone->open_zone(1);
  h.step_frames(1);
  EXPECT_EQ(h.text("Zone_title"), "Terrain 2 : libre  ·  coût : " + cost);
  for (const std::string& e : bal.zone_elements) EXPECT_TRUE(h.is_disabled("Zone_" + e)) << e;

  for (const auto& [item, n] : bal.zone_cost) game->inventory.add(item, n);
  // Zones are keyed by the plot number as text, so "1" is the plot opened by open_zone(1).
  game->zones["1"] = "Eau";
  zone->open_zone(1);
  h.step_frames(1);
  EXPECT_EQ(h.text("Zone_title"), "Terrain 2 : zone Eau  ·  coût : " + cost);
  for (const std::string& e : bal.zone_elements) {
    EXPECT_EQ(h.is_disabled("Zone_" + e), e == "Eau") << e;
  }
  ASSERT_TRUE(h.tap("Zone_Feu")) << h.last_error();
  // The signal carries the index 1, not the 2 of the title, and the choice closes the dialog.
  EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{1, "Feu"}}));
  EXPECT_FALSE(zone->visible);
}

TEST_F(CollectionTest, RowsSummaryStatusesAndLostLog) {
  ASSERT_TRUE(game->adopt("lumeli"));
  game->discover("lumeli");
  // A second lumeli beside the adopted one, which gives the status "Compagnon + 1 au refuge".
  adult("lumeli", "Deux");
  game->discover("mistigri");
  game->discover("lumirelle");
  game->lost.push_back({"Ancien", "mistigri", CreatureScreensTest::NOW - 7200});
  // An empty name and an unknown species each become "?", giving "? (?)".
  game->lost.push_back({"", "inconnue", CreatureScreensTest::NOW - 60});
  collection->toggle_collection();
  h.step_frames(1);
  const size_t total = game->tables.species->ALL.size();
  // Counted from the game instead of written as a number, so that new species in the tables do not
  // break the summary.
  int discovered = 0;
  for (const SpeciesData& sp : game->tables.species->ALL) discovered += game->is_discovered(sp.species_id);
  EXPECT_EQ(h.text("Collection_summary"),
            std::to_string(discovered) + "/" + std::to_string(total) + " espèces · " +
                std::to_string(game->residents.size()) + " au refuge");
  struct Case {
    const char* id;
    std::string status;
  };
  for (const Case& k : {Case{"lumeli", "Compagnon + 1 au refuge"}, Case{"mistigri", "Découverte"},
                        Case{"neigeon", "Non découverte"}}) {
    EXPECT_EQ(h.text(std::string("Species_status_") + k.id), k.status) << k.id;
  }
  EXPECT_EQ(h.text("Species_name_neigeon"), "???");
  EXPECT_EQ(h.text("Species_line_neigeon"), "Espèce inconnue");
  // An undiscovered hybrid gets a hint about breeding, where a plain species like neigeon reads
  // only "Espèce inconnue".
  EXPECT_EQ(h.text("Species_line_pyraile"), "Hybride inconnu : à découvrir par la reproduction");
  const std::string hybrid = h.text("Species_line_lumirelle");
  EXPECT_NE(hybrid.find(" · hybride (Libelune × Lumeli)"), std::string::npos) << hybrid;
  // The newest loss comes first although it was added last: 60 s ago is row 0, and 7200 s ago,
  // shown as 2 h 00, is row 1.
  EXPECT_EQ(h.text("Lost_0"), "? (?) · il y a 1 min");
  EXPECT_EQ(h.text("Lost_1"), "Ancien (Mistigri) · il y a 2 h 00 min");
  collection->toggle_collection();
  EXPECT_FALSE(collection->visible);
}

TEST_F(CollectionTest, HybridThatNoKeyProducesHasUnknownParents) {
  // The edit is made on a copy that then replaces the table, so other holders of the shared
  // balance keep theirs unchanged.
  auto bal = std::make_shared<CreatureBalance>(*game->tables.balance);
  // The values of this map are the offspring. Every entry leading to lumirelle goes, so no parents
  // can be found for it and the row shows "?" in their place.
  std::erase_if(bal->breeding_compatibility, [](const auto& kv) { return kv.second == "lumirelle"; });
  game->tables.balance = bal;
  game->discover("lumirelle");
  collection->toggle_collection();
  h.step_frames(1);
  EXPECT_NE(h.text("Species_line_lumirelle").find(" · hybride (?)"), std::string::npos)
      << h.text("Species_line_lumirelle");
}

}  // namespace
}  // namespace tolvary::testing
