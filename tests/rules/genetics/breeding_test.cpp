/*
 * Checks which pairs may breed, what species they give, who counts as kin and how a family tree is
 * laid out. The creatures are built in memory by adult and child, and related works from the two
 * creatures alone, with no lookup. Parents must therefore be built before their children, since
 * each stored ancestor map is made from the parents' own.
 */
#include <gtest/gtest.h>

#include <map>

#include "rules/genetics/breeding.h"

using namespace tolvary;

namespace {

// The needs set here start at 100, so a test can spoil one value and know that it alone is the
// reason. The uuid doubles as the nickname, which lets the expected texts use it.
CreatureState adult(const std::string& uuid, const std::string& species = "mochi") {
  CreatureState c;
  c.creature_uuid = uuid;
  c.species_id = species;
  c.nickname = uuid;
  c.life_stage = Stage::ADULT;
  c.need(Need::HEALTH) = c.need(Need::HAPPINESS) = c.need(Need::TRUST) = 100.0;
  return c;
}

// A child of a and b, with its ancestor map as breeding writes it.
CreatureState child(const std::string& uuid, const CreatureState& a, const CreatureState& b) {
  CreatureState c = adult(uuid);
  c.parent_a_uuid = a.creature_uuid;
  c.parent_b_uuid = b.creature_uuid;
  c.birth_record = {{"ancestors", Breeding::ancestors_json(Breeding::child_ancestors(a, b, 3))}};
  return c;
}

}  // namespace

TEST(Breeding, OffspringSpeciesThroughTheAscendingKey) {
  CreatureBalance bal;
  bal.breeding_compatibility["lumeli+vulpyr"] = "lumirelle";
  // The key joins both species in ascending order, l before v, so the two argument orders meet at
  // one entry. A pair of one species gives that species, while mochi with lumeli gives none.
  EXPECT_EQ(Breeding::offspring_species("vulpyr", "lumeli", bal), "lumirelle");
  EXPECT_EQ(Breeding::offspring_species("lumeli", "vulpyr", bal), "lumirelle");
  EXPECT_EQ(Breeding::offspring_species("mochi", "mochi", bal), "mochi");
  EXPECT_EQ(Breeding::offspring_species("mochi", "lumeli", bal), "");
}

TEST(Breeding, BlockReasonsInOrderNamingCreatureA) {
  const CreatureBalance bal;
  const double now = 1000.0;
  CreatureState a = adult("Aube");
  CreatureState b = adult("Brume");
  EXPECT_EQ(Breeding::block_reason(nullptr, &b, bal, now), "Choisis deux créatures.");
  EXPECT_EQ(Breeding::block_reason(&a, &a, bal, now), "Choisis deux créatures différentes.");
  CreatureState other = adult("Cora", "lumeli");
  EXPECT_EQ(Breeding::block_reason(&a, &other, bal, now), "Ces espèces ne sont pas compatibles.");

  struct Case {
    void (*spoil)(CreatureState&);
    const char* text;
  };
  // Each text must begin with %s, as the check replaces its first two characters with the name.
  // The cooldown case ends at 1001, one second after now.
  const Case cases[] = {
      {[](CreatureState& c) { c.life_stage = Stage::ADOLESCENT; }, "%s n'est pas encore adulte."},
      {[](CreatureState& c) { c.need(Need::HEALTH) = 59.0; }, "%s doit être en meilleure santé."},
      {[](CreatureState& c) { c.need(Need::HAPPINESS) = 49.0; }, "%s n'est pas assez heureux."},
      {[](CreatureState& c) { c.need(Need::TRUST) = 39.0; }, "%s ne te fait pas encore assez confiance."},
      {[](CreatureState& c) { c.breeding_cooldown_utc = 1001.0; }, "%s doit se reposer avant un nouvel œuf."},
  };
  for (const auto& c : cases) {
    // A fresh pair for each case keeps one spoiled value from leaking into the next. y alone is
    // spoiled first, so the text must name Brume.
    CreatureState x = adult("Aube");
    CreatureState y = adult("Brume");
    c.spoil(y);
    EXPECT_EQ(Breeding::block_reason(&x, &y, bal, now), std::string(c.text).replace(0, 2, "Brume"));
    c.spoil(x);  // both fail: the text names creature a
    EXPECT_EQ(Breeding::block_reason(&x, &y, bal, now), std::string(c.text).replace(0, 2, "Aube"));
  }
  // Sickness and sleep do not block.
  a.sick = true;
  b.is_sleeping = true;
  EXPECT_EQ(Breeding::block_reason(&a, &b, bal, now), "");
}

TEST(Breeding, KinshipWithinTheDefaultDepth) {
  const CreatureState g1 = adult("g1"), g2 = adult("g2"), g3 = adult("g3"), g4 = adult("g4");
  const CreatureState p1 = child("p1", g1, g2);
  const CreatureState p2 = child("p2", g1, g3);  // half-sibling of p1
  const CreatureState p3 = child("p3", g3, g4);
  const CreatureState c1 = child("c1", p1, p3);
  const CreatureState c2 = child("c2", p2, g4);  // first cousin of c1 through g1... and g4
  const CreatureState o = adult("o");
  const CreatureState gc = child("gc", c1, o);   // great-grandchild of g1
  struct Case {
    const CreatureState* a;
    const CreatureState* b;
    bool related;
  };
  // Traced at depth 2: c1 and c2 both have g1 two steps up, so they are kin. gc reaches g1 only
  // through c1 and p1, three steps up, which is past the limit. p1 has g1 and g2, p3 has g3 and
  // g4, and nothing is shared.
  const Case cases[] = {
      {&p1, &g1, true},   // parent and child
      {&c1, &g1, true},   // grandparent
      {&p1, &p2, true},   // half siblings
      {&c1, &c2, true},   // first cousins
      {&c1, &p2, true},   // niece and aunt
      {&gc, &g1, false},  // great-grandparent: allowed at depth 2
      {&p1, &p3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Breeding::related(*c.a, *c.b, 2), c.related) << c.a->creature_uuid << "/" << c.b->creature_uuid;
    EXPECT_EQ(Breeding::related(*c.b, *c.a, 2), c.related);
  }
  // The map still holds g1 at distance 3, so it is the depth given to related that leaves it out.
  const AncestorMap m = Breeding::ancestors(gc);
  EXPECT_EQ(m.at("c1"), 1);
  EXPECT_EQ(m.at("p1"), 2);
  EXPECT_EQ(m.at("g1"), 3);
}

TEST(Breeding, FamilyTreeToDepthThree) {
  auto ga = std::make_shared<CreatureState>(adult("ga"));
  auto pa = std::make_shared<CreatureState>(adult("pa"));
  pa->parent_a_uuid = "ga";
  pa->parent_b_uuid = "gone";
  auto c = std::make_shared<CreatureState>(adult("c"));
  c->parent_a_uuid = "pa";
  std::map<std::string, std::shared_ptr<const CreatureState>, std::less<>> all = {{"ga", ga}, {"pa", pa}, {"c", c}};
  const auto lookup = [&](std::string_view uuid) -> std::shared_ptr<const CreatureState> {
    const auto it = all.find(uuid);
    return it == all.end() ? nullptr : it->second;
  };
  const FamilyNode root = Breeding::family_tree(c, lookup);
  ASSERT_EQ(root.parents.size(), 2u);
  EXPECT_EQ(root.parents[0].creature, pa);
  EXPECT_EQ(root.parents[1].uuid, "");  // empty slot
  ASSERT_EQ(root.parents[0].parents.size(), 2u);
  EXPECT_EQ(root.parents[0].parents[0].creature, ga);
  EXPECT_TRUE(root.parents[0].parents[0].parents.empty());  // last level
  // An unknown uuid stays in the node with a null creature, which sets a lost parent apart from an
  // empty slot.
  EXPECT_EQ(root.parents[0].parents[1].uuid, "gone");
  EXPECT_EQ(root.parents[0].parents[1].creature, nullptr);
  EXPECT_TRUE(Breeding::family_tree(nullptr, lookup).parents.empty());
}
