// Inside the game server: the handlers of the one-player act kinds. Each answers an ActResult;
// the envelope takes its `changed` flag and sends the rest as the "result" message.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "net/act_result.h"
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
  using Handler = ActResult (*)(ActCall&);
  // The handler of a one-player kind; nullptr for the others.
  static Handler find(std::string_view kind);
  // The handler of a trade kind (server_trades.cpp); nullptr for the others.
  static Handler trade_handler(std::string_view kind);
  // The kinds of two-player minigames, duels and visits (server_rooms.cpp).
  static Handler find_room_act(std::string_view kind);

  static const GameTables& tables(const GameServer& s) { return s.tables_; }
  static int64_t now_ms(const GameServer& s) { return s.tick_(); }
  static double now_utc(const GameServer& s) { return s.clock_.now_utc(); }

  // Encounters (server_encounters.cpp).
  static ActResult duel_start(ActCall& c);
  static ActResult tame_start(ActCall& c);
  static ActResult tame_step(ActCall& c);
  static ActResult tame_leave(ActCall& c);
  static ActResult battle_start(ActCall& c);
  static ActResult battle_step(ActCall& c);
};

// The answer of an operation that refuses with a text ("" when done): changed when done.
ActResult text_result(const std::string& refusal);
// ok, message and reply keys, changed as given.
ActResult act_result(bool ok, std::string message, Json reply = Json::object(),
                     bool changed = false);

}  // namespace tolvary
