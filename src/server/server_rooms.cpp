// The frame's hooks for the rooms of two players: two-player minigames, player duels and
// visits. This build holds no such room yet (their acts answer "Action inconnue."), so a
// player leaving or moving away has nothing to end; the rooms fill these in.
#include "server/game_server.h"

namespace tolvary {

void GameServer::leave_minigame(PeerRecord& rec, bool only_invitation) {
  if (!only_invitation) {
    rec.mg = Json::object();
    rec.mg_room = Json::object();
  }
}

void GameServer::leave_duel(PeerRecord& rec, const std::string&) {
  rec.pvp = Json::object();
}

void GameServer::end_visit(PeerRecord&, const std::string&) {}

void GameServer::duel_timeouts() {}

void GameServer::visit_timeouts() {}

}  // namespace tolvary
