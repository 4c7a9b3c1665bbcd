/*
 * Plays taming encounters turn by turn and compares the reported result and the session's state
 * after each action. A session is built from a species and an optional balance table, and apply()
 * then updates progress, patience and history until the creature is tamed or flees. Progress
 * reaching 100 tames; patience running out before that makes it flee, and a finished session
 * refuses further actions. The message texts are compared word for word.
 */
#include "rules/world/taming_session.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvary;

namespace {

// The default difficulty of 1 leaves gains unscaled, so the tests can state the table's values
// directly.
SpeciesData wild(std::vector<std::string> likes, std::vector<std::string> dislikes,
                 double difficulty = 1.0) {
  SpeciesData s;
  s.species_id = "vulpyr";
  s.display_name = "Vulpyr";
  s.taming_likes = std::move(likes);
  s.taming_dislikes = std::move(dislikes);
  s.taming_difficulty = difficulty;
  return s;
}

// One action and what the session must look like after it.
struct Turn {
  // `delta` is the change the turn reports, while `progress` and `patience` are the session's
  // totals after it. The two can disagree when progress hits a bound.
  const char* action;
  double delta;
  double progress;
  int patience;
  const char* message;
  bool liked = false;
  bool disliked = false;
};

void play(TamingSession& s, const std::vector<Turn>& turns) {
  for (size_t i = 0; i < turns.size(); ++i) {
    const Turn& t = turns[i];
    const TamingTurn r = s.apply(t.action);
    // The trace names the turn and action in each failure below, since the checks are shared by
    // all turns of a script.
    SCOPED_TRACE(::testing::Message() << "turn " << i + 1 << " " << t.action);
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.delta, t.delta);
    EXPECT_DOUBLE_EQ(s.progress, t.progress);
    EXPECT_EQ(s.patience, t.patience);
    EXPECT_EQ(r.message, t.message);
    EXPECT_EQ(r.liked, t.liked);
    EXPECT_EQ(r.disliked, t.disliked);
  }
}

}  // namespace

TEST(TamingSession, LikedNeutralAndDislikedTurns) {
  // Without a balance table the defaults apply: 6 patience, 30 for a liked action, 15 for a
  // neutral one and -10 for a disliked one, which costs 2 patience instead of 1.
  TamingSession s(wild({"treat"}, {"play"}), nullptr);
  EXPECT_EQ(s.patience, 6);
  // Progress runs 30, 45, 35, 65, 95 and patience 5, 4, 2, 1, 0. On the last turn the flight
  // message replaces the usual one, yet `liked` stays true.
  play(s, {{"treat", 30, 30, 5, "Vulpyr adore ça !", true, false},
           {"soothe", 15, 45, 4, "Vulpyr se laisse approcher."},
           {"play", -10, 35, 2, "Vulpyr n'aime pas ça…", false, true},
           {"treat", 30, 65, 1, "Vulpyr adore ça !", true, false},
           {"treat", 30, 95, 0, "Vulpyr s'éloigne… Reviens plus tard.", true, false}});
  EXPECT_TRUE(s.fled);
  EXPECT_FALSE(s.tamed);
  EXPECT_EQ(s.history, (std::vector<std::string>{"treat", "soothe", "play", "treat", "treat"}));
  // The refused action is not added to the history either.
  const TamingTurn after = s.apply("treat");
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(after.message, "La rencontre est terminée.");
  EXPECT_EQ(s.history.size(), 5u);
}

TEST(TamingSession, FourTreatsTameAndProgressNeverGoesBelowZero) {
  TamingSession s(wild({"treat"}, {"soothe"}), nullptr);
  // Deltas are reported before clamping: the first turn says -10 though progress stays at 0, and
  // the last says 30 though it only moves from 90 to 100.
  play(s, {{"soothe", -10, 0, 4, "Vulpyr n'aime pas ça…", false, true},
           {"treat", 30, 30, 3, "Vulpyr adore ça !", true, false},
           {"treat", 30, 60, 2, "Vulpyr adore ça !", true, false},
           {"treat", 30, 90, 1, "Vulpyr adore ça !", true, false},
           {"treat", 30, 100, 0, "Vulpyr te fait confiance !", true, false}});
  // Trust on the last patience point wins over running out of patience.
  EXPECT_TRUE(s.tamed);
  EXPECT_FALSE(s.fled);
  EXPECT_TRUE(s.is_over());
}

TEST(TamingSession, ObservingRevealsOnceThenCostsPatience) {
  TamingSession s(wild({"treat", "soothe"}, {"play"}), nullptr);
  const std::string hint =
      "Vulpyr semble aimer les friandises et le calme et les caresses. Il fuit les jeux.";
  // The first look gives 5 points and the hint at no patience cost. Later looks give nothing and
  // cost 1 each. `hint` must outlive the call, because the turn keeps only its character pointer.
  play(s, {{"observe", 5, 5, 6, hint.c_str()},
           {"observe", 0, 5, 5, "Vulpyr attend que tu fasses quelque chose."},
           {"observe", 0, 5, 4, "Vulpyr attend que tu fasses quelque chose."}});
  EXPECT_TRUE(s.revealed);
}

TEST(TamingSession, NeverPleasedFleesOnTheSixthNeutralAction) {
  TamingSession s(wild({}, {}), nullptr);
  // With no likes or dislikes each action is neutral. The sixth brings progress to 90, still short
  // of 100, as patience reaches 0.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.apply("play").message, "Vulpyr se laisse approcher.");
    EXPECT_FALSE(s.is_over());
  }
  // 5 x 15 = 75: not yet trust when patience runs out.
  EXPECT_EQ(s.apply("soothe").message, "Vulpyr s'éloigne… Reviens plus tard.");
  EXPECT_TRUE(s.fled);
}

TEST(TamingSession, DifficultyDividesGainsButNotLosses) {
  TamingSession hard(wild({"treat"}, {"play"}, 2.0), nullptr);
  // 30 / 2 = 15 and 15 / 2 = 7.5, but the loss stays at the full -10.
  play(hard, {{"treat", 15, 15, 5, "Vulpyr adore ça !", true, false},
              {"soothe", 7.5, 22.5, 4, "Vulpyr se laisse approcher."},
              {"play", -10, 12.5, 2, "Vulpyr n'aime pas ça…", false, true}});
  // A difficulty below the floor (or not a number) divides by 0.1.
  for (double d : {0.0, -3.0, std::nan("")}) {
    // 30 / 0.1 = 300, and the delta reports it uncapped. NaN compares false with everything, so a
    // plain "below the floor" test would let it through and spoil the progress.
    TamingSession easy(wild({"treat"}, {}, d), nullptr);
    const TamingTurn t = easy.apply("treat");
    EXPECT_DOUBLE_EQ(t.delta, 300.0) << d;
    EXPECT_TRUE(easy.tamed) << d;
  }
}

TEST(TamingSession, TableValuesDriveTheTurns) {
  auto bal = std::make_shared<CreatureBalance>();
  bal->taming_patience = 2;
  bal->taming_gain_liked = 60;
  // This cost comes on top of the one point a turn takes: at 0 a disliked treat still lowers
  // patience from 2 to 1 below.
  bal->taming_dislike_patience_cost = 0;
  bal->taming_observe_gain = 0;
  TamingSession s(wild({"play"}, {"treat"}), bal);
  EXPECT_EQ(s.patience, 2);
  play(s, {{"observe", 0, 0, 2, "Vulpyr semble aimer les jeux. Il fuit les friandises."},
           {"treat", -10, 0, 1, "Vulpyr n'aime pas ça…", false, true},
           {"play", 60, 60, 0, "Vulpyr s'éloigne… Reviens plus tard.", true, false}});
}

TEST(TamingSession, PatienceStaysInRangeForExtremeTableValues) {
  auto bal = std::make_shared<CreatureBalance>();
  // A negative cost gives patience back: 6 plus 2^31 no longer fits an int, so it is held at the
  // maximum before the turn's own point is taken, leaving max - 1.
  bal->taming_dislike_patience_cost = std::numeric_limits<int>::min();
  TamingSession giving(wild({}, {"play"}), bal);
  EXPECT_TRUE(giving.apply("play").ok);
  EXPECT_EQ(giving.patience, std::numeric_limits<int>::max() - 1);
  EXPECT_FALSE(giving.is_over());

  // The table is changed only after the last check on `giving`. Here the start is one above the
  // minimum, and subtracting the huge cost must stop at the minimum instead of wrapping to a large
  // positive patience that would keep the encounter going.
  bal->taming_patience = std::numeric_limits<int>::min() + 1;
  bal->taming_dislike_patience_cost = std::numeric_limits<int>::max();
  TamingSession spent(wild({}, {"play"}), bal);
  EXPECT_TRUE(spent.apply("play").ok);
  EXPECT_EQ(spent.patience, std::numeric_limits<int>::min());
  EXPECT_TRUE(spent.fled);
}

TEST(TamingSession, HintSentences) {
  struct Case {
    std::vector<std::string> likes;
    std::vector<std::string> dislikes;
    const char* hint;
  };
  // Without likes the first sentence falls back to the mysterious one; without dislikes the second
  // is left out. Actions that have no phrase of their own, such as "danse" and "bruit", appear
  // under their raw id.
  const Case cases[] = {
      {{}, {}, "Vulpyr reste mystérieux."},
      {{}, {"soothe"}, "Vulpyr reste mystérieux. Il fuit le calme et les caresses."},
      {{"play"}, {}, "Vulpyr semble aimer les jeux."},
      {{"treat", "play", "soothe"},
       {},
       "Vulpyr semble aimer les friandises et les jeux et le calme et les caresses."},
      {{"danse"},
       {"treat", "bruit"},
       "Vulpyr semble aimer danse. Il fuit les friandises et bruit."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TamingSession(wild(c.likes, c.dislikes), nullptr).hint(), c.hint);
  }
}

TEST(TamingSession, UnknownActionChangesNothing) {
  TamingSession s(wild({"treat"}, {}), nullptr);
  const TamingTurn t = s.apply("caresse");
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.message, "Action inconnue.");
  EXPECT_TRUE(s.history.empty());
  EXPECT_EQ(s.patience, 6);
  // The refusal still serializes all five fields, so a reader need not test for missing ones.
  EXPECT_EQ(t.to_dict(), Json::parse(R"({"ok": false, "delta": 0.0, "message": "Action inconnue.",
                                         "liked": false, "disliked": false})"));
}
