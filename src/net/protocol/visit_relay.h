// The three visit relay messages. The sender's message and the relayed one have the same
// form: reading one rebuilds it from the allowed keys with every value bounded, so the server
// relays what it read and a client reads the relay the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace tolvary {

// The partner's finger, in room pixels.
struct VisitPawMsg {
  static constexpr const char* TYPE = "visit_paw";
  double x = 0;
  double y = 0;
  bool down = false;

  Json to_json() const;
  static VisitPawMsg from_json(const Json& j);
  bool operator==(const VisitPawMsg&) const = default;
};

// One of the host's shown creatures: its feet in room pixels and how it shows.
struct VisitPetEntry {
  std::string uuid{};
  double x = 0;
  double y = 0;
  std::string mood{};
  bool moving = false;
  bool love = false;

  Json to_json() const;
  static VisitPetEntry from_json(const Json& j);
  bool operator==(const VisitPetEntry&) const = default;
};

struct VisitBall {
  double x = 0;
  double y = 0;
  double h = 0;
  bool operator==(const VisitBall&) const = default;
};

// Sent by the host: at most VISIT_PETS_MAX creatures, and its ball (sent as {} when none).
// The server relays a ball that is an object with its missing keys at 0, and {} for any
// other value; a receiving guest takes only a non-empty ball.
struct VisitPetsMsg {
  static constexpr const char* TYPE = "visit_pets";
  std::vector<VisitPetEntry> pets{};
  std::optional<VisitBall> ball{};

  Json to_json() const;
  // As the server reads the host's message.
  static VisitPetsMsg from_json(const Json& j);
  // As a guest reads the relayed message: an empty ball object means no ball.
  static VisitPetsMsg from_relay(const Json& j);
  bool operator==(const VisitPetsMsg&) const = default;
};
constexpr size_t VISIT_PETS_MAX = 4;

// Sent by the guest: a stroke ("soothe"), a trick or a ball throw.
struct VisitGestureMsg {
  static constexpr const char* TYPE = "visit_gesture";
  std::string kind{};
  std::string uuid{};
  std::string trick{};
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;

  Json to_json() const;
  static VisitGestureMsg from_json(const Json& j);
  // Only strokes, tricks and throws are relayed; any other kind reaches nobody.
  bool relayed() const;
  bool operator==(const VisitGestureMsg&) const = default;
};

}  // namespace tolvary
