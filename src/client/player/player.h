// The avatar steered by the four movement actions (their strengths, so the touch joystick
// steers by degree), and the camera that trails it.
#pragma once

#include <string>

#include "engine/camera.h"
#include "engine/physics.h"

namespace tolvary {

class Emote;
class SheetSprite;

class Player : public CharacterBody2D {
 public:
  static constexpr const char* SHEET = "assets/cc0/brickmoth/ninja-adventure/characters/Boy.png";

  explicit Player(std::string name = "Player");

  double speed = 5.0;          // tiles/s
  double acceleration = 40.0;  // tiles/s²
  Vec2 facing{0, 1};
  SheetSprite* sprite = nullptr;
  Emote* emote = nullptr;

  double speed_tiles() const;
  double facing_angle() const;
  // A hop, and the action's glyph for a known action.
  void play_action(const std::string& action);

  void ready() override;
  void physics_process(double dt) override;
};

class CameraRig : public Camera2D {
 public:
  explicit CameraRig(std::string name = "CameraRig") : Camera2D(std::move(name)) {}

  Handle<Node2D> target;
  double follow_speed = 8.0;
  double pixel_zoom = 4.0;
  // Path of the node followed when no target was set (relative to the rig).
  std::string target_path;

  // The camera never shows beyond the rectangle (edges rounded toward zero).
  void set_bounds(const Rect2& rect);
  // Onto the target at once.
  void snap();

  void ready() override;
  void process(double dt) override;
};

}  // namespace tolvary
