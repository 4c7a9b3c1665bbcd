/*
 * Plays a taming encounter one action at a time and words each result in French. apply works out
 * the turn's delta and patience cost from the species and the balance table, then updates
 * progress, and last decides whether the creature is tamed or flees. Progress and patience carry
 * over between turns, and once either ending is set, later actions change nothing.
 */
#include "rules/world/taming_session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/strings.h"

namespace tolvary {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The hints of the actions joined by " et "; an action without a hint shows its id.
std::string hints_of(const std::vector<std::string>& actions) {
  // For treat and play this gives "les friandises et les jeux".
  std::string out;
  for (const auto& a : actions) {
    if (!out.empty()) out += " et ";
    const auto& table = TamingSession::LIKE_HINTS;
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == a; });
    out += it == table.end() ? a : std::string(it->second);
  }
  return out;
}

// Patience less a cost, held within int: the table may give a cost anywhere in its range.
int spend(int patience, int64_t cost) {
  const int64_t left = static_cast<int64_t>(patience) - cost;
  return static_cast<int>(
      std::clamp<int64_t>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

Json TamingTurn::to_dict() const {
  return {
      {"ok", ok}, {"delta", delta}, {"message", message}, {"liked", liked}, {"disliked", disliked}};
}

// Members are initialised in their declared order, so balance must stay declared before patience,
// which reads through it. The null case is replaced first, so later code can dereference balance
// freely.
TamingSession::TamingSession(const SpeciesData& sp, std::shared_ptr<const CreatureBalance> bal)
    : species(sp),
      balance(bal ? std::move(bal) : std::make_shared<const CreatureBalance>()),
      patience(balance->taming_patience) {}

TamingTurn TamingSession::apply(std::string_view action) {
  TamingTurn turn;
  if (is_over()) {
    turn.message = "La rencontre est terminée.";
    return turn;
  }
  if (std::find(ACTIONS.begin(), ACTIONS.end(), action) == ACTIONS.end()) {
    turn.message = "Action inconnue.";
    return turn;
  }
  // Refused actions have returned by now, so they are not recorded and cost no patience.
  history.emplace_back(action);
  const CreatureBalance& bal = *balance;
  const char* name = species.display_name.c_str();

  if (action == "observe") {
    // The first observation costs no patience and gives both the gain and the hint. Repeating it
    // costs 1 and leaves delta at 0.
    if (!revealed) {
      revealed = true;
      turn.delta = bal.taming_observe_gain;
      turn.message = hint();
    } else {
      patience = spend(patience, 1);
      turn.message = strf("%s attend que tu fasses quelque chose.", name);
    }
  } else {
    double gain = 0.0;
    if (contains(species.taming_likes, action)) {
      gain = bal.taming_gain_liked;
      turn.liked = true;
      turn.message = strf("%s adore ça !", name);
    } else if (contains(species.taming_dislikes, action)) {
      gain = bal.taming_gain_disliked;
      turn.disliked = true;
      turn.message = strf("%s n'aime pas ça…", name);
      // This comes on top of the 1 that every action in this branch costs below: with a cost of 2,
      // patience 5 falls to 2.
      patience = spend(patience, bal.taming_dislike_patience_cost);
    } else {
      gain = bal.taming_gain_neutral;
      turn.message = strf("%s se laisse approcher.", name);
    }
    // Difficulty slows trust, never fear; a NaN difficulty counts as the floor.
    const double difficulty = species.taming_difficulty;
    // A gain of 20 becomes 10 at difficulty 2, and 200 at difficulty 0.05 because the divisor
    // stops at 0.1. A negative gain is left as it is.
    if (gain > 0.0) gain /= difficulty > 0.1 ? difficulty : 0.1;
    turn.delta = gain;
    patience = spend(patience, 1);
  }

  progress = std::clamp(progress + turn.delta, 0.0, 100.0);
  // Trust is tested before patience, so an action that reaches 100 while using up the last
  // patience still tames. Either ending replaces the message set above, the hint included.
  if (progress >= 100.0) {
    tamed = true;
    turn.message = strf("%s te fait confiance !", name);
  } else if (patience <= 0) {
    fled = true;
    turn.message = strf("%s s'éloigne… Reviens plus tard.", name);
  }
  turn.ok = true;
  return turn;
}

std::string TamingSession::hint() const {
  const char* name = species.display_name.c_str();
  std::string text = species.taming_likes.empty() ? strf("%s reste mystérieux.", name)
                                                  : strf("%s semble aimer %s.", name,
                                                         hints_of(species.taming_likes).c_str());
  if (!species.taming_dislikes.empty()) {
    text += strf(" Il fuit %s.", hints_of(species.taming_dislikes).c_str());
  }
  return text;
}

}  // namespace tolvary
