// Meeting creatures: taming, battles against wild creatures, trainer duels and player duels.
#pragma once

#include <string>

#include "base/json.h"

namespace tolvary {

class MainScene;

class Encounters {
 public:
  explicit Encounters(MainScene& scene);

  // The signal connections of these flows (made once at start-up).
  void connect();
  // A player-duel message of the game server.
  void pvp_updated(const Json& info);
  // A trainer duel from the villager's dialogue; false when it cannot start.
  bool start_duel(const std::string& trainer_id);
  // True while a battle plays its own music.
  bool combat_music() const;

 private:
  MainScene& scene_;
};

}  // namespace tolvary
