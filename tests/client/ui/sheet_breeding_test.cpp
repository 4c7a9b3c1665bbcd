// The creature sheet (family tree, hidden-trait marks, the two-press release) and the breeding
// screen (verdicts, odds, the request), driven through their named controls.
#include <gtest/gtest.h>

#include "creature_screens_fixture.h"
#include "engine/option_button.h"

namespace tolvary::testing {
namespace {

using SheetTest = CreatureScreensTest;
using BreedingTest = CreatureScreensTest;

// Opens the creature sheet and the breeding screen on creatures made for each test and reads their
// texts by node name. Here the family tree is read one row at a time: row 0 is the creature, row 1
// its two parents, row 2 its four grandparents. Screens fill in their texts when opened, so a test
// that edits a genome opens the sheet again before reading. Release and breeding are watched
// through the Hud signals that carry creature ids.
std::vector<std::string> tree_texts(Harness& h, int row, int boxes) {
  std::vector<std::string> out;
  for (int i = 0; i < boxes; ++i) {
    out.push_back(h.text("TreeLabel_" + std::to_string(row) + "_" + std::to_string(i)));
  }
  return out;
}

TEST_F(SheetTest, FounderTreeIsWildAllTheWayUp) {
  CreaturePtr c = adult("mistigri", "Griffe");
  sheet->open_sheet(c);
  h.step_frames(1);
  EXPECT_EQ(h.text("Sheet_title"), "Griffe — Mistigri");
  EXPECT_NE(h.text("Sheet_info").find("génération 0 · fondatrice (sans parents connus)"),
            std::string::npos) << h.text("Sheet_info");
  // Only the first seven characters, the name and its line break, are compared, so the rest of the
  // label may change freely.
  EXPECT_EQ(h.text("TreeLabel_0_0").substr(0, 7), "Griffe\n");
  EXPECT_EQ(tree_texts(h, 1, 2), (std::vector<std::string>{"Sauvage", "Sauvage"}));
  EXPECT_EQ(tree_texts(h, 2, 4), std::vector<std::string>(4, "Sauvage"));
  EXPECT_NE(h.text("Sheet_fight").find("Types : "), std::string::npos);
  EXPECT_NE(h.text("Sheet_fight").find("\nCompétences : "), std::string::npos);
}

TEST_F(SheetTest, BredEggWithAReleasedParentShowsInconnuAndNoRelease) {
  CreaturePtr a = adult("lumeli", "Lumi");
  CreaturePtr b = adult("neigeon", "Flocon");
  const GameState::BreedResult bred = game->breed(a->creature_uuid, b->creature_uuid, "breed-1", 7);
  ASSERT_TRUE(bred.ok) << bred.reason;
  // An empty string means the release went through. It happens after the breeding, so the egg
  // still names a parent that the game no longer holds.
  ASSERT_EQ(game->release(b->creature_uuid), "");
  sheet->open_sheet(bred.egg);
  h.step_frames(1);
  EXPECT_FALSE(h.is_visible("Sheet_release"));  // an egg
  EXPECT_NE(h.text("Sheet_info").find("génération 1 · née au refuge"), std::string::npos);
  const std::vector<std::string> parents = tree_texts(h, 1, 2);
  EXPECT_EQ(parents[0].substr(0, 5), "Lumi\n");
  // A parent that once existed but cannot be found is shown apart from one that was never known.
  // The grandparents below read as wild under both parents, the released one included.
  EXPECT_EQ(parents[1], "Inconnu");
  EXPECT_EQ(tree_texts(h, 2, 4), std::vector<std::string>(4, "Sauvage"));
}

TEST_F(SheetTest, HiddenTraitMarks) {
  struct Case {
    const char* locus;
    Json pair;
    bool marked;
  };
  const std::vector<Case> cases = {
      {"coat_hue", {"azur", "blanc"}, true},   // azur dominant, blanc carried unseen
      {"coat_hue", {"blanc", "azur"}, true},
      {"coat_hue", {"ambre", "azur"}, false},  // equal rank: both shown
      {"coat_hue", {"azur", "azur"}, false},
      {"body_size", {"menue", "grande"}, false},  // quantitative: never
  };
  for (const Case& k : cases) {
    Json genome = Json::object();
    // The genome holds just the locus under test, which is enough for hidden_mark. The order
    // inside a pair does not count: azur with blanc and blanc with azur are both marked.
    genome[k.locus] = k.pair;
    EXPECT_EQ(CreatureSheet::hidden_mark(genome, k.locus),
              k.marked ? "  (porte un trait caché)" : "")
        << k.locus << " " << k.pair.dump();
  }
  CreaturePtr c = adult("mistigri", "Griffe");
  c->genome["coat_hue"] = {"ambre", "azur"};
  sheet->open_sheet(c);
  h.step_frames(1);
  EXPECT_EQ(h.text("Trait_coat_hue"), "Pelage : ambre et azur");
  // The new pair is seen only because open_sheet is called again. With equal ranks both values are
  // named; with a dominant one, only that value is named and the mark is added.
  c->genome["coat_hue"] = {"azur", "blanc"};
  sheet->open_sheet(c);
  h.step_frames(1);
  EXPECT_EQ(h.text("Trait_coat_hue"), "Pelage : azur  (porte un trait caché)");
}

TEST_F(SheetTest, ReleaseTakesTwoPressesAndNeverShowsForTheCompanion) {
  ASSERT_TRUE(game->adopt("lumeli"));
  sheet->open_sheet(game->companion);
  h.step_frames(1);
  EXPECT_FALSE(h.is_visible("Sheet_release"));
  CreaturePtr c = adult("mistigri", "Griffe");
  std::vector<std::string> released;
  hud->release_requested.connect([&](const std::string& u) { released.push_back(u); });
  sheet->open_sheet(c);
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Sheet_release")) << h.last_error();
  EXPECT_EQ(h.text("Sheet_release"), "Confirmer : relâcher Griffe ?");
  EXPECT_TRUE(released.empty());
  sheet->open_sheet(c);  // another opening disarms
  // The caption is already back to its first wording when open_sheet returns, before any frame. A
  // press made in an earlier opening therefore never counts as the first of the two.
  EXPECT_EQ(h.text("Sheet_release"), "Relâcher");
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Sheet_release")) << h.last_error();
  ASSERT_TRUE(h.tap("Sheet_release")) << h.last_error();
  // Three presses were made in all but just one request was sent: the first was cancelled by the
  // reopening, the second armed the button and the third confirmed.
  EXPECT_EQ(released, std::vector<std::string>{c->creature_uuid});
  EXPECT_FALSE(sheet->visible);
  EXPECT_FALSE(list->visible);  // not opened from the list
}

TEST_F(BreedingTest, OneAdultIsNotEnough) {
  adult("mistigri", "Griffe");
  breeding->toggle_breeding();
  h.step_frames(1);
  EXPECT_EQ(h.text("Breed_verdict"), "Il faut au moins deux créatures adultes.");
  EXPECT_EQ(h.text("Breed_odds"), "");
  EXPECT_TRUE(h.is_disabled("Breed_confirm"));
}

TEST_F(BreedingTest, HybridPairReadsHybrideAndSendsTheRequest) {
  CreaturePtr a = adult("lumeli", "Lumi");
  CreaturePtr b = adult("neigeon", "Flocon");
  std::vector<std::pair<std::string, std::string>> sent;
  hud->breed_requested.connect(
      [&](const std::string& x, const std::string& y) { sent.emplace_back(x, y); });
  breeding->toggle_breeding();
  h.step_frames(1);
  auto* first = static_cast<OptionButton*>(h.find("Breed_a"));
  auto* second = static_cast<OptionButton*>(h.find("Breed_b"));
  // The two lists start on different creatures, the first and the second, so a pair is ready
  // without choosing anything.
  EXPECT_EQ(first->selected(), 0);
  EXPECT_EQ(second->selected(), 1);
  EXPECT_EQ(first->item_text(0), "Lumi (Niv. 1)");
  // The expected verdict is built from the child's own catalog entry, with its incubation time
  // rounded to whole hours, so a change of name or duration in the data does not break the test.
  const SpeciesData* child = game->tables.species->by_id("lumirelle");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(h.text("Breed_verdict"),
            "Compatibles : œuf de " + child->display_name + " (hybride !), éclosion en " +
                std::to_string(static_cast<int>(std::round(child->incubation_hours))) + " h.");
  // rfind with position 0 can match only at the very start, so this checks how the text begins and
  // leaves the rest open.
  EXPECT_EQ(h.text("Breed_odds").rfind("Chances pour le petit :\nPelage : ", 0), 0u)
      << h.text("Breed_odds");
  EXPECT_FALSE(h.is_disabled("Breed_confirm"));
  ASSERT_TRUE(h.tap("Breed_confirm")) << h.last_error();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_pair(a->creature_uuid, b->creature_uuid));

  // The same creature twice: refused, odds still shown.
  ASSERT_TRUE(h.tap("Breed_b")) << h.last_error();
  // Picks the first creature in the second list, which makes both sides Lumi.
  ASSERT_TRUE(h.tap("Item_0")) << h.last_error();
  h.step_frames(1);
  EXPECT_EQ(h.text("Breed_verdict"), "Choisis deux créatures différentes.");
  EXPECT_NE(h.text("Breed_odds"), "");
  EXPECT_TRUE(h.is_disabled("Breed_confirm"));
}

TEST_F(BreedingTest, OddsTextSortsByChance) {
  CreaturePtr a = adult("mistigri", "A");
  CreaturePtr b = adult("mistigri", "B");
  // Both parents carry blanc and azur, so a child gets blanc twice in one case out of four and
  // shows azur, the dominant one, in the other three: 75 % and 25 %. Blanc is written first in the
  // pair to show that the text is ordered by chance and not by the genome.
  for (const CreaturePtr& c : {a, b}) c->genome["coat_hue"] = {"blanc", "azur"};
  const std::string text = BreedingScreen::odds_text(*a, *b);
  EXPECT_EQ(text.rfind("Chances pour le petit :\nPelage : azur 75 %, blanc 25 %\nOreilles : ", 0), 0u)
      << text;
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 5);
  // One parent without genes is enough to leave the whole text empty, heading included.
  a->genome = Json::object();
  EXPECT_EQ(BreedingScreen::odds_text(*a, *b), "");
}

}  // namespace
}  // namespace tolvary::testing
