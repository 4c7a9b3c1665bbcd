// The hub's flows: the pet home's menu and its three callables, minigames alone or with
// another player, home visits between two players, and the meeting with another player in the
// world (a trade, a visit or a duel). The pet home and the minigame panel never reach the game
// server themselves: every act goes through here, online or offline by the scene's rule.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/task.h"
#include "net/act_result.h"

namespace tolvary {

class MainScene;
class MinigameFlow;
class MinigamePanel;
class PetHome;

class HubFlows {
 public:
  static constexpr const char* RESTART_TEXT = "Tout effacer et recommencer avec un nouvel œuf ?";
  static constexpr const char* RESTART_ONLINE = " Ta partie en ligne sera remplacée.";
  static constexpr const char* NEED_PARTNER = "Approche-toi d'un autre gardien pour jouer ensemble.";

  explicit HubFlows(MainScene& scene);

  // The signal connections of these flows and the pet home's callables (once at start-up).
  void connect();
  // The meeting dialogue with another player's avatar.
  void meet_player(int64_t player_id);
  // Game-server messages.
  void minigame_updated(const Json& info);
  void visit_updated(const Json& info);
  // A home menu entry ("minigames", "creatures", "bag", "account", "credits", "restart").
  void menu_requested(const std::string& id);
  // A home action: online the act's answer, offline the pet home's local rules.
  Task<ActResult> home_action(std::string kind, Json args);
  // Erases the game and starts over (the confirmed "restart").
  void new_game();

 private:
  PetHome* home() const;
  MinigamePanel* panel() const;
  MinigameFlow* flow() const;
  void toast(const std::string& text) const;
  // Act through the session; a refusal when there is none.
  Task<ActResult> act(std::string kind, Json args);
  Task<void> start_over();
  Task<void> join_minigame(std::string game, std::string uuid);
  Task<void> accept_visit();
  Task<void> request_trade(int64_t id);
  Task<void> request_visit(int64_t id);
  void react(const std::string& uuid, const std::string& action);

  MainScene& scene_;
};

}  // namespace tolvary
