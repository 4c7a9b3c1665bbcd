// The game as it stands until the main scene takes over: the game state started with the
// command-line switches, the sound service, and the Hud with the pet home open as the hub.
// The frame loop runs the game state's frame; a close or a pause saves, a resume simulates.
// Without a companion the Hud's first-companion picker shows; the adoption opens the hub.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace tolvary {

class Clock;
class GameAudio;
class GameState;
class Hud;
class PetHome;

class InterimGame : public Node {
 public:
  explicit InterimGame(std::vector<std::string> switches);
  ~InterimGame() override;

  GameState* game() const { return game_.get(); }
  Hud* hud() const { return hud_; }
  PetHome* home() const { return home_; }

  void ready() override;
  void process(double dt) override;

 private:
  void close_game();

  std::vector<std::string> switches_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<GameState> game_;
  std::unique_ptr<GameAudio> audio_;
  Hud* hud_ = nullptr;
  PetHome* home_ = nullptr;
  bool closed_ = false;
};

}  // namespace tolvary
