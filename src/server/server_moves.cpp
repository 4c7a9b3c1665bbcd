// Moves: the server is the authority on positions; snapshots tell each player the others.
#include <cmath>
#include <numbers>

#include "base/strings.h"
#include "net/protocol/limits.h"
#include "server/game_server.h"

namespace tolvary {

namespace {

// Takes position reports from clients and sends out who is where. handle_move checks a report and
// either stores it in the peer record, drops it or answers with a correction; send_snapshots reads
// those records.
double wrap_angle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::remainder(a, 2.0 * std::numbers::pi);  // into -pi..pi
  return a;
}

}  // namespace

void GameServer::handle_move(PeerRecord& rec, const MoveMsg& move) {
  if (!is_shared_place(move.loc) && !is_private_place(move.loc)) return;
  if (!std::isfinite(move.x) || !std::isfinite(move.z) || std::abs(move.x) > WORLD_LIMIT ||
      std::abs(move.z) > WORLD_LIMIT) {
    return;
  }
  const int64_t now = tick_();
  // The first move and a change of place have no earlier point to measure from, so they skip the
  // speed check.
  if (move.loc == rec.loc && rec.moved) {
    // A 5 second gap counts as 1, so a long silence does not earn a long jump.
    const double dt = std::clamp(static_cast<double>(now - rec.move_ms) / 1000.0, 0.0, 1.0);
    const double distance = std::hypot(move.x - rec.x, move.z - rec.z);
    if (distance > MAX_SPEED * dt + SPEED_TOLERANCE) {
      // The stored position and time stay as they were.
      send(rec, CorrectionMsg{rec.x, rec.z}.to_json());
      return;
    }
  }
  if (move.loc != rec.loc) {
    // What was tied to the old place ends before rec.loc changes.
    rec.enc = Encounter{};
    cancel_trade(rec, "L'échange est annulé : vous n'êtes plus au même endroit.");
    leave_minigame(rec, true);
    leave_duel(rec, strf("%s s'est éloigné.", rec.player.c_str()));
  }
  rec.loc = move.loc;
  rec.x = move.x;
  rec.z = move.z;
  rec.ry = wrap_angle(move.ry);
  rec.s = std::isfinite(move.s) ? std::clamp(move.s, 0.0, MAX_SPEED) : 0.0;
  rec.move_ms = now;
  rec.moved = true;
}

void GameServer::send_snapshots() {
  std::map<std::string, std::vector<const PeerRecord*>> by_place;
  for (const auto& [id, rec] : peers_) {
    if (rec->authenticated() && is_shared_place(rec->loc)) by_place[rec->loc].push_back(rec.get());
  }
  for (const auto& [id, rec] : peers_) {
    if (!rec->authenticated()) continue;
    PlayersMsg msg;
    msg.loc = rec->loc;
    if (is_shared_place(rec->loc)) {
      // Players in private places get an empty list.
      for (const PeerRecord* other : by_place[rec->loc]) {
        if (other == rec.get()) continue;
        msg.list.push_back({other->id, other->player, other->x, other->z, other->ry, other->s});
      }
    }
    send(*rec, msg.to_json());
  }
}

}  // namespace tolvary
