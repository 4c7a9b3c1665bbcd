// The hub's flows: the pet home's menu, minigames (alone or as a duo), visits and trades.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"

namespace tolvary {

class MainScene;

class HubFlows {
 public:
  explicit HubFlows(MainScene& scene);

  // The signal connections of these flows and the pet home's callables (once at start-up).
  void connect();
  // The meeting dialogue with another player's avatar.
  void meet_player(int64_t player_id);
  // Game-server messages.
  void minigame_updated(const Json& info);
  void visit_updated(const Json& info);
  // A home menu entry ("shop", "minigames", "creatures", "bag", "account"…).
  void menu_requested(const std::string& id);

 private:
  MainScene& scene_;
};

}  // namespace tolvary
