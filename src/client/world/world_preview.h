// The world view of test mode until the main scene owns it: the start place of the game state
// with the player, the companion, the team's followers, the camera, the day tint and the rain.
// Gates travel between the places; "--camera-zoom=" and "--spawn=X,Z" frame a shot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_item.h"

namespace tolvary {

class CameraRig;
class Clock;
class Companion;
class DayCycleView;
class GameState;
class Player;
class SceneTree;
class WeatherView;
class WorldArea;

class WorldPreview : public Node2D {
 public:
  // With no game given, the preview makes its own (clock and tables) and starts it with the
  // switches; a given game must outlive the preview.
  explicit WorldPreview(std::vector<std::string> switches, GameState* game = nullptr);
  ~WorldPreview() override;

  GameState& game() { return *game_; }
  WorldArea* place() const { return place_; }
  Player* player = nullptr;
  Companion* companion = nullptr;
  CameraRig* camera = nullptr;
  DayCycleView* day = nullptr;
  WeatherView* weather = nullptr;

  // Replaces the place (an unknown id changes nothing) and puts the player on its arrival
  // point for `from`. False when the id names no place.
  bool show_place(const std::string& id, const std::string& from = "");
  // Frees the followers and makes one per team member, in a chain behind the companion.
  void rebuild_followers();

  void ready() override;

 private:
  std::vector<std::string> switches_;
  std::unique_ptr<Clock> own_clock_;
  std::unique_ptr<GameState> own_game_;
  GameState* game_ = nullptr;
  WorldArea* place_ = nullptr;
  bool travelling_ = false;
};

// Adds the test-mode world view to the tree when the switches ask for test mode; true when
// it did.
bool add_world_preview(SceneTree& tree, const std::vector<std::string>& switches);

}  // namespace tolvary
