// One connection of the game server and, once the player is loaded, the player's private game
// state with everything the server keeps about them: place, encounter, saves, act replies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/signal.h"
#include "net/protocol/act_envelope.h"
#include "net/protocol/frame_gate.h"
#include "net/ws_server.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/world/taming_session.h"
#include "server/trade_room.h"

namespace tolvary {

// The taming or battle under way; kind "" when none.
struct Encounter {
  std::string kind;  // "", "tame", "battle"
  std::string wild;  // wild spot; "" for a trainer duel
  const SpeciesData* species = nullptr;
  Json genome = Json::object();
  int64_t day = 0;
  std::unique_ptr<TamingSession> session;
  std::unique_ptr<BattleEngine> engine;
  std::string duel;  // trainer id of a trainer duel
};

// The last wild battle that ended: it may give a taming head start.
struct LastBattle {
  std::string wild;
  std::string result;
  int64_t ms = 0;
};

// The minigame a player plays: which game, which creature, the seed, when play starts (after a
// duo's countdown) and whether it is a duo.
struct RunningMinigame {
  std::string game;
  std::string target;
  uint32_t seed = 0;
  int64_t start_ms = 0;
  bool duo = false;
};

// Rooms of two players, shared by both records (server_rooms.h).
struct DuoRoom;
struct PvpRoom;

struct PeerRecord {
  int64_t id = 0;
  std::shared_ptr<WsPeer> ws;
  int64_t born_ms = 0;

  // Authentication: the token is set once the player is loaded.
  std::string token;
  bool authing = false;
  uint64_t auth_seq = 0;      // order in which hellos started authenticating
  std::string auth_email;     // the account named by the service while authenticating
  bool auth_email_known = false;
  std::string email;
  std::string player;
  std::string client_version;
  std::optional<int> tz;  // declared minutes east of UTC

  std::unique_ptr<GameState> gs;
  int64_t revision = -1;
  bool dirty = false;
  bool flushing = false;
  bool closed = false;
  std::string last_msg;
  Connection action_listener = 0;

  // Act replies of the account, kept across its connections.
  std::shared_ptr<OpCache> ops;

  Encounter enc;
  std::optional<LastBattle> last_battle;
  // The open trade, shared with the partner's record; none when no trade is open.
  std::shared_ptr<TradeRoom> trade;
  // Rooms: an empty object (or none) when none.
  std::optional<RunningMinigame> mg;
  std::shared_ptr<DuoRoom> mg_room;
  std::shared_ptr<PvpRoom> pvp;

  FrameGate msgs;
  int64_t close_at = 0;  // a pending close (0 = none)

  // The last accepted move.
  std::string loc;
  double x = 0;
  double z = 0;
  double ry = 0;
  double s = 0;
  int64_t move_ms = 0;
  bool moved = false;

  bool authenticated() const { return !token.empty() && close_at == 0 && !closed; }
  bool trade_open() const { return trade != nullptr; }
  // The trade's commit holds this player's acts, save writes and release.
  bool trade_committing() const { return trade && trade->busy && trade->writing != id; }
};

using PeerPtr = std::shared_ptr<PeerRecord>;

}  // namespace tolvary
