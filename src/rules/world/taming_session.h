// The turn rules of one taming encounter: the player offers treats, plays, soothes or observes
// until the wild creature trusts them or loses patience. Client and server run the same rules,
// so nothing here draws a random number.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_data.h"

namespace tolvary {

// What one action did.
struct TamingTurn {
  bool ok = false;
  double delta = 0.0;  // the progress change
  std::string message;
  bool liked = false;
  bool disliked = false;

  // {"ok", "delta", "message", "liked", "disliked"}
  Json to_dict() const;
};

class TamingSession {
 public:
  static constexpr std::array<std::string_view, 4> ACTIONS = {"treat", "play", "soothe", "observe"};
  // Button labels of the actions.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> ACTION_NAMES = {
      {{"treat", "Offrir une friandise"},
       {"play", "Jouer"},
       {"soothe", "Apaiser"},
       {"observe", "Observer"}}};
  // How the hint names a liked or disliked action.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> LIKE_HINTS = {
      {{"treat", "les friandises"}, {"play", "les jeux"}, {"soothe", "le calme et les caresses"}}};

  // The species is copied and the table shared, so the encounter never points into a
  // catalogue that might be replaced; a null table means the defaults.
  TamingSession(const SpeciesData& species, std::shared_ptr<const CreatureBalance> balance);

  SpeciesData species;
  std::shared_ptr<const CreatureBalance> balance;
  double progress = 0.0;  // 0..100
  int patience = 0;       // actions left
  bool revealed = false;  // the hint was shown
  bool tamed = false;
  bool fled = false;
  std::vector<std::string> history;

  TamingTurn apply(std::string_view action);
  std::string hint() const;
  bool is_over() const { return tamed || fled; }
};

}  // namespace tolvary
