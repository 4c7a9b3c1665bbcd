// Inside the game server: the handlers of the one-player act kinds. Each answers an act result
// ({"ok", "message", reply keys…, "changed"}); the envelope takes "changed" out.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "server/game_server.h"

namespace tolvary {

struct ActCall {
  GameServer& server;
  PeerRecord& rec;
  GameState& gs;
  const Json& args;
  const std::string& op;
};

class ServerActs {
 public:
  using Handler = Json (*)(ActCall&);
  // The handler of a one-player kind; nullptr for the others.
  static Handler find(std::string_view kind);

  static const GameTables& tables(const GameServer& s) { return s.tables_; }
  static int64_t now_ms(const GameServer& s) { return s.tick_(); }
  static double now_utc(const GameServer& s) { return s.clock_.now_utc(); }

  // Encounters (server_encounters.cpp).
  static Json duel_start(ActCall& c);
  static Json tame_start(ActCall& c);
  static Json tame_step(ActCall& c);
  static Json tame_leave(ActCall& c);
  static Json battle_start(ActCall& c);
  static Json battle_step(ActCall& c);
};

// {"ok": ok, "message": message, "changed": ok}: the answer of an operation that refuses with
// a text ("" when done).
Json text_result(const std::string& refusal);

}  // namespace tolvary
