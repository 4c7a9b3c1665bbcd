// Inside the game server: the rooms that join two players. A two-player minigame (a duo on one
// seed), a friendly duel played in lockstep turns, and a pet-home visit with its relays. Rooms
// point at their players' records weakly: a record holds its room, never the other way round.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/act_result.h"
#include "rules/battle/battle_engine.h"
#include "server/server_acts.h"

namespace tolvary {

enum class RoomState { INVITE, PLAY, DONE };

// Both sides' data of a room, indexed by side: 0 the inviter (or host), 1 the invited.
struct RoomSides {
  std::array<int64_t, 2> ids{};
  std::array<std::weak_ptr<PeerRecord>, 2> recs{};
  std::array<std::string, 2> names{};

  // 0 or 1, -1 for a player of neither side.
  int side_of(int64_t peer_id) const;
  // The record of a side, when it still lives.
  PeerPtr record(int side) const { return recs[side].lock(); }
};

struct DuoRoom {
  int64_t id = 0;
  std::string game;
  uint32_t seed = 0;
  RoomSides sides;
  std::array<std::string, 2> target{};
  std::array<int64_t, 2> score{-1, -1};  // final scores, -1 until known
  RoomState state = RoomState::INVITE;
};

struct PvpRoom {
  int64_t id = 0;
  RoomSides sides;
  RoomState state = RoomState::INVITE;
  std::unique_ptr<BattleEngine> engine;
  std::array<std::string, 2> acts{};  // this turn's chosen battle action strings
  std::array<bool, 2> done{};         // whether each side has chosen
  int64_t since = 0;                  // the invitation, then the current turn's start (ms)
};

struct VisitRoom {
  int64_t host = 0;
  int64_t guest = 0;
  bool on = false;    // an invitation until the host accepts
  int64_t since = 0;  // the request (ms)
};

class ServerRooms {
 public:
  static ServerActs::Handler find(std::string_view kind);

  // Minigames (server_duo.cpp).
  static ActResult minigame_start(ActCall& c);
  static ActResult minigame_finish(ActCall& c);
  static ActResult minigame_invite(ActCall& c);
  static ActResult minigame_join(ActCall& c);
  static ActResult minigame_decline(ActCall& c);
  static void live_score(GameServer& s, PeerRecord& rec, int64_t score);
  static void leave_duo(GameServer& s, PeerRecord& rec);

  // Duels (server_duels.cpp).
  static ActResult pvp_invite(ActCall& c);
  static ActResult pvp_accept(ActCall& c);
  static ActResult pvp_action(ActCall& c);
  static ActResult pvp_leave(ActCall& c);
  static void leave_duel(GameServer& s, PeerRecord& rec, const std::string& message);
  static void duel_timeouts(GameServer& s);

  // Visits (server_visits.cpp).
  static ActResult visit_list(ActCall& c);
  static ActResult visit_request(ActCall& c);
  static ActResult visit_accept(ActCall& c);
  static ActResult visit_end(ActCall& c);
  static void end_visit(GameServer& s, PeerRecord& rec, const std::string& message);
  static void visit_timeouts(GameServer& s);
  static void relay(GameServer& s, PeerRecord& rec, const ClientMessage& message);

  // --- shared by the three -------------------------------------------------------------------
  // The other player of a two-player act when it is there to play: connected, loaded, not
  // closing, not the asker; nullptr otherwise.
  static PeerPtr partner_for(GameServer& s, const PeerRecord& asker, int64_t to);
  // Whether two players stand in the same shared place within reach.
  static bool within_reach(const PeerRecord& a, const PeerRecord& b);
  // Busy for a duel: a duel, a duo room, a running minigame, an open trade or a battle.
  static bool busy(const PeerRecord& rec);
  static int64_t take_room_id(GameServer& s) { return s.next_room_id_++; }
  static int64_t now_ms(const GameServer& s) { return s.tick_(); }
  static const GameTables& tables(const GameServer& s) { return s.tables_; }
  static PeerPtr find_peer(const GameServer& s, int64_t id) { return s.find_peer(id); }
};

}  // namespace tolvary
