/*
 * Holds the minigame rules to fixed results: event lists come from a game name, a seed and a
 * length alone, so two programs given the same three must agree on them and on the top score. The
 * first tests cover generation, the next the scoring and pad formulas, and Hopper, the frog
 * simulation, is then driven over small hand-made ponds with hop and step. Times are in seconds,
 * and horizontal positions put the centre at 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/file_io.h"
#include "base/json.h"
#include "rules/minigame/minigame_sim.h"

using namespace tolvary;

namespace {
const char* const GAMES[] = {"festin", "cachecache", "bulles", "souffle", "nenuphars"};
}

TEST(MinigameSim, EventsAreDeterministicAndPinned) {
  Json dump = Json::object();
  for (const char* g : GAMES) {
    const Json a = MinigameSim::events(g, 123456u, 30.0);
    EXPECT_EQ(compact_text(a), compact_text(MinigameSim::events(g, 123456u, 30.0))) << g;
    EXPECT_FALSE(a.empty()) << g;
    EXPECT_NE(compact_text(a), compact_text(MinigameSim::events(g, 123457u, 30.0))) << g;
    // Only the event count, one event and the top score are frozen. Index 1 is preferred; in
    // nenuphars event 0 is just the shore.
    dump[g] = {{"count", a.size()}, {"first", a[a.size() > 1 ? 1 : 0]}, {"max", MinigameSim::max_score(g, 123456u, 30.0)}};
  }
  // The golden file freezes what client and server compute for this seed.
  std::string golden;
  ASSERT_TRUE(read_file(std::string(TOLVARY_SOURCE_TESTS) + "/rules/minigame/golden_events.json", golden));
  const auto want = parse_json(golden);
  ASSERT_TRUE(want.has_value());
  EXPECT_EQ(save_text(dump), save_text(*want));
}

TEST(MinigameSim, UnknownGameAndSeedsAsUnsigned) {
  EXPECT_TRUE(MinigameSim::events("pingpong", 5, 30.0).empty());
  EXPECT_EQ(MinigameSim::max_score("pingpong", 5, 30.0), 1);
  // Seeds above 2^31 are valid and distinct.
  EXPECT_NE(compact_text(MinigameSim::events("bulles", 4000000000u, 30.0)),
            compact_text(MinigameSim::events("bulles", 2147483648u, 30.0)));
}

TEST(MinigameSim, EventShapesFollowTheirRules) {
  for (uint32_t seed = 1; seed < 40; ++seed) {
    const Json hide = MinigameSim::events("cachecache", seed, 30.0);
    for (size_t i = 0; i < hide.size(); ++i) {
      const int64_t b = read_int(hide[i], "bush", -1);
      ASSERT_GE(b, 0);
      ASSERT_LT(b, 6);
      // Together with the next check, this makes any three hiding places in a row different
      // bushes.
      if (i >= 1) {
        EXPECT_NE(b, read_int(hide[i - 1], "bush", -1));
      }
      if (i >= 2) {
        EXPECT_NE(b, read_int(hide[i - 2], "bush", -1));
      }
    }
    const Json food = MinigameSim::events("festin", seed, 30.0);
    for (size_t i = 0; i < food.size(); ++i) {
      const bool bad = read_bool(food[i], "bad", false);
      if (i < 3) {
        EXPECT_FALSE(bad);
      }
      // Comparing the two booleans ties them both ways: kind 6 is always bad, and no other kind
      // is.
      EXPECT_EQ(read_int(food[i], "kind", -1) == 6, bad);
      EXPECT_LE(read_real(food[i], "t", 0) + read_real(food[i], "fall", 0), 30.0);
    }
    const Json beats = MinigameSim::events("souffle", seed, 30.0);
    EXPECT_DOUBLE_EQ(read_real(beats[0], "t", 0), 1.8);
    for (const auto& e : beats) EXPECT_LT(read_real(e, "t", 0) + MinigameSim::GOOD, 30.0);
    const Json pond = MinigameSim::events("nenuphars", seed, 30.0);
    ASSERT_EQ(pond.size(), 120u);
    EXPECT_TRUE(read_bool(pond[0], "shore", false));
  }
}

TEST(MinigameSim, ScoringTables) {
  struct Breath {
    double offset;
    int points;
  };
  // Early and late count alike, and both limits are inclusive: 2 points up to 0.12 s away, 1 up to
  // 0.25 s, then 0.
  for (const Breath& b : {Breath{0.0, 2}, {0.12, 2}, {-0.12, 2}, {0.13, 1}, {-0.25, 1}, {0.26, 0}}) {
    EXPECT_EQ(MinigameSim::breath_points(b.offset), b.points) << b.offset;
  }
  const MinigameBalance bal;
  struct Mult {
    double score, max;
    bool duo;
    double want;
  };
  // The factor runs in a line from 0.6 to 1.6, with score / max held between 0 and 1: 10 of 20
  // gives 0.6 + 0.5 = 1.1. A duo adds 0.15. A score of 5 with a max of 0 gives the full 1.6
  // instead of dividing.
  for (const Mult& m : {Mult{0, 20, false, 0.6}, {20, 20, false, 1.6}, {10, 20, false, 1.1},
                        {40, 20, false, 1.6}, {-3, 20, false, 0.6}, {5, 0, false, 1.6},
                        {0, 20, true, 0.75}, {20, 20, true, 1.75}}) {
    EXPECT_NEAR(MinigameSim::multiplier(m.score, m.max, bal, m.duo), m.want, 1e-12);
  }
  struct Fly {
    int64_t row, pad;
    bool fly;
  };
  // Row 0 has no flies even where the hash is a multiple of 4, as at pad 4. For row 1, pad -1 the
  // low two bits of both products are 01, so their xor is a multiple of 4 and a fly is expected.
  for (const Fly& f : {Fly{0, 0, false}, {0, 4, false}, {4, 0, true}, {1, 0, false},
                       {1, -1, (((1 * 73856093LL) ^ (-1 * 19349663LL)) % 4 + 4) % 4 == 0}}) {
    EXPECT_EQ(MinigameSim::has_fly(f.row, f.pad), f.fly) << f.row << "," << f.pad;
  }
}

TEST(MinigameSim, PadGeometry) {
  const Json row = {{"dir", -1}, {"speed", 0.2}, {"gap", 0.5}, {"width", 0.2}, {"offset", 0.3}};
  // A pad centre is offset + dir * speed * t + pad * gap. Pad numbers run both ways, so pad -2 at
  // time 0 lies at -0.7.
  EXPECT_NEAR(MinigameSim::pad_x(row, 1, 1.0), 0.3 - 0.2 + 0.5, 1e-12);
  EXPECT_NEAR(MinigameSim::pad_x(row, -2, 0.0), 0.3 - 1.0, 1e-12);
  EXPECT_EQ(MinigameSim::pad_under(row, 0.6, 1.0), std::optional<int64_t>(1));
  EXPECT_EQ(MinigameSim::pad_under(row, 0.35, 1.0), std::nullopt);  // between pads
  EXPECT_EQ(MinigameSim::pad_under({{"shore", true}}, 0.9, 3.0), std::optional<int64_t>(0));
}

namespace {
// A pond whose row 1 pads stand still under the frog; row 2 carries it right at 0.5 / s.
Json still_pond() {
  Json rows = Json::array();
  rows.push_back({{"t", 0}, {"shore", true}});
  rows.push_back({{"t", 0}, {"dir", 1}, {"speed", 0.0}, {"gap", 0.5}, {"width", 0.2}, {"offset", 0.5}});
  // The offset fits the timing of the hops: at 0.4 + 0.32 = 0.72 s pad 0 stands at 0.14 + 0.5 *
  // 0.72 = 0.5, under the frog.
  rows.push_back({{"t", 0}, {"dir", 1}, {"speed", 0.5}, {"gap", 0.5}, {"width", 0.2}, {"offset", 0.14}});
  return rows;
}
}  // namespace

TEST(Hopper, LandsRidesAndSplashesBackToTheCentre) {
  Hopper frog(still_pond(), 30.0);
  ASSERT_TRUE(frog.can_hop());
  ASSERT_TRUE(frog.safe_hop());
  frog.hop();
  EXPECT_FALSE(frog.can_hop());
  frog.step(0.2);
  EXPECT_EQ(frog.row, 0);  // mid-hop
  frog.step(0.2);
  EXPECT_EQ(frog.row, 1);
  EXPECT_EQ(frog.pad, 0);
  EXPECT_EQ(frog.score, MinigameSim::has_fly(1, 0) ? 2 : 1);
  // Hop to row 2 and ride it out of bounds: the pad carries the frog right at 0.5 / s.
  frog.hop();
  frog.step(0.32);
  ASSERT_EQ(frog.row, 2);
  const int score = frog.score;
  double t = frog.time;
  // The 10 s bound ends the loop if the frog never splashes, and the check after it then fails.
  while (frog.last_event != "splash" && t < 10.0) {
    frog.step(0.05);
    t = frog.time;
  }
  ASSERT_EQ(frog.last_event, "splash");
  EXPECT_EQ(frog.row, 2);
  EXPECT_EQ(frog.score, score);
  EXPECT_DOUBLE_EQ(frog.stun_end, frog.time + MinigameSim::SPLASH_TIME);
  // Put on the pad nearest the centre at the end of the stun, and no hop before it.
  EXPECT_NEAR(MinigameSim::pad_x(frog.rows[2], frog.pad, frog.stun_end), frog.x, 1e-12);
  // Pads are 0.5 apart, so the nearest one is at most half that from the centre.
  EXPECT_LE(std::fabs(frog.x - 0.5), 0.25 + 1e-12);
  EXPECT_FALSE(frog.can_hop());
}

TEST(Hopper, AFlyPaysOnce) {
  // Find a pad with a fly on row 1, and make the shore hop land on it twice.
  int64_t j = 0;
  while (!MinigameSim::has_fly(1, j)) ++j;
  Json rows = Json::array();
  rows.push_back({{"t", 0}, {"shore", true}});
  // The search stops at j = 3, giving an offset of 0.5 - 1.5 = -1.0, which places pad 3 at 0.5,
  // under the frog.
  rows.push_back({{"t", 0}, {"dir", 1}, {"speed", 0.0}, {"gap", 0.5}, {"width", 0.3},
                  {"offset", 0.5 - 0.5 * static_cast<double>(j)}});
  rows.push_back({{"t", 0}, {"dir", 1}, {"speed", 0.0}, {"gap", 0.5}, {"width", 0.3}, {"offset", 5.0}});
  Hopper frog(rows, 30.0);
  frog.hop();
  frog.step(0.32);
  EXPECT_EQ(frog.last_event, "fly");
  EXPECT_EQ(frog.score, 2);
  // Back on the shore by hand: landing on the same fly pad again pays no fly.
  frog.row = 0;
  // Only the position is reset, so the frog still remembers the eaten fly: 2 plus 1 for the
  // landing makes 3.
  frog.x = 0.5;
  frog.hop();
  frog.step(0.32);
  EXPECT_EQ(frog.last_event, "land");
  EXPECT_EQ(frog.score, 3);
}

TEST(MinigameSim, MaxScoreOfThePondIsTheFrogsBestRun) {
  // For the pond only a lower bound and repeatability are checked; in bulles each event is worth
  // one point.
  const int best = MinigameSim::max_score("nenuphars", 99u, 30.0);
  EXPECT_GE(best, 1);
  EXPECT_EQ(best, MinigameSim::max_score("nenuphars", 99u, 30.0));
  EXPECT_EQ(MinigameSim::max_score("bulles", 99u, 30.0),
            static_cast<int>(MinigameSim::events("bulles", 99u, 30.0).size()));
}
