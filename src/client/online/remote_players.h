// The other players of the current shared place, mirrored from the server's snapshots: one
// avatar per peer id, placed at once when it appears, then gliding toward each reported
// position. The main scene sets `location` on every change of place and feeds `update` from
// the session's `players_updated`.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/canvas_item.h"
#include "net/protocol/server_messages.h"

namespace tolvary {

class Label;
class SheetSprite;

class RemoteGuardian : public Node2D {
 public:
  static constexpr double SMOOTHING = 12.0;
  static constexpr size_t MAX_NAME = 32;
  static constexpr const char* SHEET = "assets/cc0/brickmoth/ninja-adventure/characters/Hunter.png";

  explicit RemoteGuardian(std::string name = "RemoteGuardian") : Node2D(std::move(name)) {}

  std::string display_name;
  Vec2 target;
  Vec2 facing{0, 1};
  double speed = 0;  // tiles per second, as reported
  SheetSprite* sprite = nullptr;
  Label* name_label = nullptr;

  void setup(const std::string& player_name);
  // x and z in tiles, ry in radians, s in tiles per second.
  void set_state(double x, double z, double ry, double s, bool snap = false);
  // The walk's playback rate at the reported speed.
  static double playback_speed(double s);

  void process(double dt) override;
};

class RemotePlayers : public Node2D {
 public:
  explicit RemotePlayers(std::string name = "RemotePlayers") : Node2D(std::move(name)) {}

  std::string location;
  std::map<int64_t, RemoteGuardian*> guardians;

  void update(const std::string& loc, const std::vector<PlayersEntry>& list);
  void clear();
  RemoteGuardian* guardian(int64_t id) const;
};

}  // namespace tolvary
