// What answers the minigame panel's signals for a solo round: the game state's refusal check,
// a seed (a fresh random one offline, the server's online), `begin` with a 3 s countdown,
// and on `played` the finish (the game state's `finish_minigame` offline, the act
// "minigame_finish" online) handed to `show_result`. A duo start asks the server to invite
// the partner that `partner_id` names. Lives as a child of the panel, so it goes with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/task.h"
#include "engine/node.h"
#include "net/act_result.h"

namespace tolvary {

class ActSender;
class GameState;
class MinigamePanel;

class MinigameFlow : public Node {
 public:
  MinigameFlow(MinigamePanel& panel, GameState& state);

  // Online when set (the main scene fills it while the real-time session wants to be online).
  std::function<ActSender*()> sender;
  // The account id of the nearby player whose name the panel shows ("" when none).
  std::function<std::string()> partner_id;
  // Sends a duo round's live score ("mg_score").
  std::function<void(int)> send_score;
  // Told each result shown (game, creature, result), so the scene can make the creature react.
  std::function<void(const std::string&, const std::string&, const Json&)> on_result;

  // An invitation sent or joined waits for the server's start; closing the panel declines it.
  bool waiting() const { return inviting_; }
  bool duo() const { return duo_; }
  // An invitation received was joined: the round starts on the server's "start".
  void joined() { inviting_ = true; }
  // The partner left or the round was cancelled: no two-player mark is left.
  void end_duo() {
    inviting_ = false;
    duo_ = false;
  }

  // The server's "start" of a duo round: the round with the player's creature and partner.
  void begin_duo(const std::string& game, const std::string& uuid, uint32_t seed,
                 double countdown, const std::string& partner);

  // The round under way (the seed is the one `finish_minigame` recomputes from).
  const std::string& round_game() const { return game_; }
  const std::string& round_uuid() const { return uuid_; }
  uint32_t round_seed() const { return seed_; }

  // A fresh offline seed: 31 random bits, at least 1.
  static uint32_t fresh_seed();

 private:
  void on_start(const std::string& game, const std::string& uuid, bool duo);
  void on_played(int score);
  void on_closed();
  void shown(const Json& result);
  Task<void> start_online(std::string game, std::string uuid);
  Task<void> invite_online(std::string game, std::string uuid, std::string to);
  Task<void> finish_online(int score);
  ActSender* online() const { return sender ? sender() : nullptr; }

  MinigamePanel& panel_;
  GameState& state_;
  std::string game_, uuid_;
  uint32_t seed_ = 0;
  bool inviting_ = false;
  bool duo_ = false;  // a duo round is under way
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tolvary
