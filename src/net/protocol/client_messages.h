// Messages from the client to the game server (the visit relays are in visit_relay.h).
// Each one is written compactly by to_json and read tolerantly by from_json: a missing key
// takes its default, other types are converted, numbers are bounded and texts cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace tolvary {

struct HelloMsg {
  static constexpr const char* TYPE = "hello";
  int64_t proto = 0;
  std::string token{};          // the account's bearer token
  std::string version{};        // the running application's version
  std::optional<int64_t> tz{};  // minutes east of UTC, -720..840; none when not declared

  Json to_json() const;
  static HelloMsg from_json(const Json& j);
  bool operator==(const HelloMsg&) const = default;
};

struct PingMsg {
  static constexpr const char* TYPE = "ping";
  Json to_json() const;
  static PingMsg from_json(const Json& j);
  bool operator==(const PingMsg&) const = default;
};

// The player's position in tiles, facing in radians and speed in tiles per second.
struct MoveMsg {
  static constexpr const char* TYPE = "move";
  std::string loc{};
  double x = 0;
  double z = 0;
  double ry = 0;
  double s = 0;

  // Written to the nearest 0.01 ("x", "z", "ry") and 0.1 ("s").
  Json to_json() const;
  static MoveMsg from_json(const Json& j);
  // Two moves are equal exactly when their wire texts are, so that a client can skip a move
  // equal to the last one sent even when its position moved by less than the wire shows.
  bool operator==(const MoveMsg& other) const;
};

// The legacy care of the companion.
struct CareMsg {
  static constexpr const char* TYPE = "care";
  std::string op{};  // cut to OP_MAX_CHARS
  std::string action{};

  Json to_json() const;
  static CareMsg from_json(const Json& j);
  bool operator==(const CareMsg&) const = default;
};

// Every other request: the kind's arguments travel as top-level keys beside "op" and "kind".
struct ActMsg {
  static constexpr const char* TYPE = "act";
  std::string op{};            // cut to OP_MAX_CHARS
  std::string kind{};          // cut to ACT_KIND_CUT
  Json args = Json::object();  // every other key of the message

  // A copy of the arguments with "t", "op" and "kind" set over them.
  Json to_json() const;
  static ActMsg from_json(const Json& j);
  bool operator==(const ActMsg&) const = default;
};
// Longer than every kind of the act table: an unknown kind stays unknown once cut.
constexpr size_t ACT_KIND_CUT = 32;

// The live score of a two-player minigame, 0..MG_SCORE_MAX.
struct MgScoreMsg {
  static constexpr const char* TYPE = "mg_score";
  int64_t score = 0;

  Json to_json() const;
  static MgScoreMsg from_json(const Json& j);
  bool operator==(const MgScoreMsg&) const = default;
};

// Sets "x", "z" and "ry" to the nearest 0.01 and "s" to the nearest 0.1, as moves and
// snapshots carry them.
void put_motion(Json& j, double x, double z, double ry, double s);

// Rounds half away from zero to whole 1/per_unit (100: hundredths), dividing last so that
// the result is the double nearest to the decimal the wire shows. Values too large to hold
// hundredths are left as they are, so that writing what was read changes nothing.
double round_wire(double value, double per_unit);

}  // namespace tolvary
