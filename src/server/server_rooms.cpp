// The frame's hooks for the rooms of two players (two-player minigames, player duels and
// visits), their act kinds and what they share.
#include "server/server_rooms.h"

#include <cmath>

#include "net/protocol/limits.h"
#include "server/game_server.h"

namespace tolvary {

// With only_invitation set, a player without a room, or whose duo is already in PLAY or DONE, is
// left alone. Without it, leave_duo runs whatever the state.
void GameServer::leave_minigame(PeerRecord& rec, bool only_invitation) {
  if (only_invitation && !(rec.mg_room && rec.mg_room->state == RoomState::INVITE)) return;
  ServerRooms::leave_duo(*this, rec);
}

void GameServer::leave_duel(PeerRecord& rec, const std::string& message) {
  ServerRooms::leave_duel(*this, rec, message);
}

void GameServer::end_visit(PeerRecord& rec, const std::string& message) {
  ServerRooms::end_visit(*this, rec, message);
}

void GameServer::duel_timeouts() {
  ServerRooms::duel_timeouts(*this);
}

void GameServer::visit_timeouts() {
  ServerRooms::visit_timeouts(*this);
}

// A score goes to live_score; every other message, including a kind added to ClientMessage later,
// falls through to relay.
void GameServer::room_message(PeerRecord& rec, const ClientMessage& message) {
  if (const auto* score = std::get_if<MgScoreMsg>(&message)) {
    ServerRooms::live_score(*this, rec, score->score);
  } else {
    ServerRooms::relay(*this, rec, message);
  }
}

// --- shared ------------------------------------------------------------------------------------

int RoomSides::side_of(int64_t peer_id) const {
  // The result indexes the two-element arrays of a room, so callers must rule out -1 first.
  if (peer_id == ids[0]) return 0;
  if (peer_id == ids[1]) return 1;
  return -1;
}

PeerPtr ServerRooms::partner_for(GameServer& s, const PeerRecord& asker, int64_t to) {
  if (to == asker.id) return nullptr;
  PeerPtr other = s.find_peer(to);
  // Being authenticated is not enough: release() drops the game of a closed record, and the socket
  // can be closing while the record is still found.
  if (!other || !other->authenticated() || !other->gs || !other->ws ||
      other->ws->state() != WsPeer::State::OPEN) {
    return nullptr;
  }
  return other;
}

bool ServerRooms::within_reach(const PeerRecord& a, const PeerRecord& b) {
  // Coordinates only compare within one place, so the locations are matched first. The distance is
  // flat (x and z), and exactly TRADE_RANGE still counts.
  return is_shared_place(a.loc) && a.loc == b.loc &&
         std::hypot(a.x - b.x, a.z - b.z) <= TRADE_RANGE;
}

// Only the presence of a room is tested, not its state, so a minigame invitation still pending
// already makes a player busy.
bool ServerRooms::busy(const PeerRecord& rec) {
  return rec.pvp || rec.mg_room || rec.mg || rec.trade_open() || rec.enc.kind == "battle";
}

namespace {

struct RoomAct {
  std::string_view kind;
  ServerActs::Handler handler;
};

// An act is reachable only through its row here. Declining and forfeiting a duel share one
// handler.
const RoomAct ROOM_ACTS[] = {
    {"minigame_start", ServerRooms::minigame_start},
    {"minigame_finish", ServerRooms::minigame_finish},
    {"minigame_invite", ServerRooms::minigame_invite},
    {"minigame_join", ServerRooms::minigame_join},
    {"minigame_decline", ServerRooms::minigame_decline},
    {"pvp_invite", ServerRooms::pvp_invite},
    {"pvp_accept", ServerRooms::pvp_accept},
    {"pvp_action", ServerRooms::pvp_action},
    {"pvp_decline", ServerRooms::pvp_leave},
    {"pvp_forfeit", ServerRooms::pvp_leave},
    {"visit_list", ServerRooms::visit_list},
    {"visit_request", ServerRooms::visit_request},
    {"visit_accept", ServerRooms::visit_accept},
    {"visit_end", ServerRooms::visit_end},
};

}  // namespace

ServerActs::Handler ServerRooms::find(std::string_view kind) {
  for (const auto& a : ROOM_ACTS) {
    if (a.kind == kind) return a.handler;
  }
  return nullptr;
}

ServerActs::Handler ServerActs::find_room_act(std::string_view kind) {
  return ServerRooms::find(kind);
}

}  // namespace tolvary
