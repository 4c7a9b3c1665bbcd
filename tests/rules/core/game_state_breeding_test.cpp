/*
 * Breeds pairs of adults through the game state and checks what comes of it: the egg, the parents,
 * the log, the signals and the refusals. The fixture adds a compatible cross pair, starts the game
 * and hands out adults with full needs, so a test can spoil just the condition it is about. Each
 * breed call carries an operation id, which decides whether the call does the work or repeats an
 * earlier answer. Time stands still unless a test changes the fixture's t, so deadlines can be
 * compared with it directly.
 */
#include <gtest/gtest.h>

#include "base/hash.h"
#include "game_state_fixture.h"
#include "rules/genetics/breeding.h"
#include "rules/genetics/genetics.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

struct BreedFixture : GameFixture {
  BreedFixture() {
    // The balance is shared with the game through a pointer, so an entry added after the game was
    // built still counts. The key joins the two parent species with a plus, the value is the
    // species of the egg.
    balance->breeding_compatibility["bulle+lumeli"] = "lumeli";
    game->start({"--test-mode"});
  }
  CreaturePtr adult(const std::string& name) {
    auto c = add_resident();
    c->nickname = name;
    c->life_stage = Stage::ADULT;
    c->need(Need::HEALTH) = c->need(Need::HAPPINESS) = c->need(Need::TRUST) = 100.0;
    // Seeded with the hash of the name instead of chance, so a failing run can be repeated with
    // the same genes.
    c->genome = Genetics::random_genome(game->tables.species->by_id("bulle"), hash_text(name));
    return c;
  }
};

}  // namespace

TEST(Breed, ValidPairLaysOneEggIdempotently) {
  BreedFixture f;
  auto a = f.adult("Aube");
  auto b = f.adult("Brume");
  a->generation = 2;
  std::vector<std::string> order;
  f.game->egg_laid.connect([&](const CreaturePtr&) { order.push_back("egg"); });
  f.game->companion_changed.connect([&] { order.push_back("changed"); });
  const auto r = f.game->breed(a->creature_uuid, b->creature_uuid, "breed-op-1");
  ASSERT_TRUE(r.ok) << r.reason;
  ASSERT_TRUE(r.egg);
  const CreatureState& egg = *r.egg;
  EXPECT_EQ(order, (std::vector<std::string>{"egg", "changed"}));
  EXPECT_EQ(egg.life_stage, Stage::EGG);
  // One above the parent raised to generation 2 before breeding: 2 + 1 = 3.
  EXPECT_EQ(egg.generation, 3);
  EXPECT_EQ(egg.need(Need::TRUST), 60.0);
  EXPECT_EQ(egg.nickname, "Bulle n°3");  // two bulles already live here
  EXPECT_DOUBLE_EQ(egg.egg_laid_utc, f.t);
  // The hatching time is set when the egg is laid, from the 2 incubation hours of the fixture's
  // species.
  EXPECT_DOUBLE_EQ(egg.birth_utc, f.t + 2 * 3600.0);
  EXPECT_EQ(egg.location, "refuge");
  EXPECT_FALSE(f.game->in_team(egg.creature_uuid));
  EXPECT_EQ(read_text(egg.birth_record, "op_id"), "breed-op-1");
  // Without a seed argument the hash of the operation id becomes the seed, so the id alone is
  // enough to find it again.
  EXPECT_EQ(read_int(egg.birth_record, "seed", 0), hash_text("breed-op-1"));
  EXPECT_FALSE(has_key(egg.birth_record, "hybrid_of"));
  EXPECT_TRUE(Genetics::is_valid(egg.genome));
  EXPECT_DOUBLE_EQ(a->breeding_cooldown_utc, f.t + 24 * 3600.0);
  EXPECT_EQ(a->need(Need::HAPPINESS), 95.0);
  ASSERT_EQ(f.game->breeding_log.size(), 1u);

  // The same operation id answers the same egg and changes nothing.
  const size_t residents = f.game->residents.size();
  const int64_t saves = f.game->saves_done;
  const auto again = f.game->breed(a->creature_uuid, b->creature_uuid, "breed-op-1");
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.egg, r.egg);
  EXPECT_EQ(f.game->residents.size(), residents);
  EXPECT_EQ(f.game->saves_done, saves);

  // A new operation while resting is refused.
  const auto tired = f.game->breed(a->creature_uuid, b->creature_uuid, "breed-op-2");
  EXPECT_FALSE(tired.ok);
  EXPECT_EQ(tired.reason, "Aube doit se reposer avant un nouvel œuf.");
  EXPECT_EQ(tired.to_dict()["egg"], Json());
}

TEST(Breed, HappinessNeverBelowItsFloor) {
  BreedFixture f;
  auto a = f.adult("Aube");
  auto b = f.adult("Brume");
  a->need(Need::HAPPINESS) = 50.0;
  // 50 is still happy enough to breed. The cost would leave 50 - 45 = 5, and the floor lifts that
  // to 10.
  f.balance->breeding_happiness_cost = 45.0;
  ASSERT_TRUE(f.game->breed(a->creature_uuid, b->creature_uuid, "op").ok);
  EXPECT_EQ(a->need(Need::HAPPINESS), 10.0);
}

TEST(Breed, HybridDiscoversItsSpeciesAndCarriesItsOrigin) {
  BreedFixture f;
  auto a = f.adult("Aube");
  auto lead = f.game->companion;
  lead->life_stage = Stage::ADULT;
  lead->need(Need::HEALTH) = lead->need(Need::HAPPINESS) = lead->need(Need::TRUST) = 100.0;
  // Emptied so that lumeli can only be back in the set because of this egg.
  f.game->discovered_species.clear();
  const auto r = f.game->breed(a->creature_uuid, lead->creature_uuid, "op-h", 42);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.egg->species_id, "lumeli");
  EXPECT_EQ(r.egg->birth_record["hybrid_of"], (Json{"bulle", "lumeli"}));
  EXPECT_TRUE(f.game->is_discovered("lumeli"));
  // Fixing the affinities again for the egg's own species changes nothing, so breeding has already
  // stored the fixed genome.
  Genome fixed = r.egg->genome;
  Genetics::fix_affinities(fixed, *f.game->tables.species->by_id("lumeli"));
  EXPECT_EQ(fixed, r.egg->genome);
  // A parent is the companion: it counts as away and the egg hatches at half speed.
  EXPECT_EQ(f.game->_incubation_speed(*r.egg), 0.5);
  // Once the companion is swapped into the refuge, both parents are home: full speed.
  const auto other = f.adult("Cime");
  ASSERT_TRUE(f.game->swap_companion(other->creature_uuid));
  EXPECT_EQ(f.game->_incubation_speed(*r.egg), 1.0);
}

TEST(Breed, KinAreRefusedAsTooCloselyRelated) {
  BreedFixture f;
  auto a = f.adult("Aube");
  auto b = f.adult("Brume");
  // Two grown-up children of one pair, with the ancestor maps breeding gives them.
  const Json kin = {{"ancestors", Breeding::ancestors_json(Breeding::child_ancestors(*a, *b, 3))}};
  auto c1 = f.adult("Cime");
  auto c2 = f.adult("Dune");
  c1->birth_record = c2->birth_record = kin;
  const auto r = f.game->breed(c1->creature_uuid, c2->creature_uuid, "op-sib");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "Ces créatures sont trop proches parentes.");
  // Of these two only the child was given the kin map. The parent is recognised because that map
  // names it.
  EXPECT_EQ(f.game->breed(a->creature_uuid, c1->creature_uuid, "op-parent").reason,
            "Ces créatures sont trop proches parentes.");
  // A refusal leaves no trace: no log entry and no rest period for the parent.
  EXPECT_TRUE(f.game->breeding_log.empty());
  EXPECT_DOUBLE_EQ(a->breeding_cooldown_utc, 0.0);
}

TEST(Breed, FullRefugeAndIncompatiblePair) {
  BreedFixture f;
  auto a = f.adult("Aube");
  auto b = f.adult("Brume");
  // The two adults already fill both places, so there is none for an egg.
  f.balance->refuge_capacity = 2;
  EXPECT_EQ(f.game->breed(a->creature_uuid, b->creature_uuid, "x").reason,
            "Ton refuge est plein (2 places).");
  // Zero lifts the limit, so the next refusal is about the species and not about space.
  f.balance->refuge_capacity = 0;
  f.balance->breeding_compatibility.clear();
  auto lead = f.game->companion;
  lead->life_stage = Stage::ADULT;
  EXPECT_EQ(f.game->breed(a->creature_uuid, lead->creature_uuid, "y").reason,
            "Ces espèces ne sont pas compatibles.");
  EXPECT_TRUE(f.game->breeding_log.empty());
}

TEST(Breed, ALogThatIsNoListIsReplacedInsteadOfThrowing) {
  for (const Json& bad : {Json::object(), Json(7), Json("journal"), Json()}) {
    SCOPED_TRACE(bad.dump());
    // A fresh game for each value, as a laying makes the parents rest and would block the next
    // round.
    BreedFixture f;
    auto a = f.adult("Aube");
    auto b = f.adult("Brume");
    f.game->breeding_log = bad;
    const auto r = f.game->breed(a->creature_uuid, b->creature_uuid, "op");
    ASSERT_TRUE(r.ok) << r.reason;
    ASSERT_TRUE(f.game->breeding_log.is_array());
    ASSERT_EQ(f.game->breeding_log.size(), 1u);
    // The repeated id is found in the rebuilt list, so the replacement log serves later calls as
    // well.
    EXPECT_EQ(f.game->breed(a->creature_uuid, b->creature_uuid, "op").egg, r.egg);
  }
}
