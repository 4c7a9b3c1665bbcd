// Minigames on the server: a solo round is a seed and a start time; a duo room gives two
// players the same seed after one countdown, relays their live scores and compares the finals.
#include <algorithm>

#include "base/strings.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "server/server_rooms.h"

namespace tolvary {

namespace {

// Runs solo minigame rounds and two-player rooms. The running round lives in the peer's mg and the
// shared room in mg_room; a duo player has both, and a round's duo flag tells which kind it is.
// minigame_invite hangs a room on both peers, minigame_join starts the same seeded round for both,
// and minigame_finish scores a round and, once both finals are in, has try_result send the
// comparison. leave_duo is the way out before that point, whether by declining, leaving or
// finishing too early.
constexpr const char* TEXT_DUO_UNDER_WAY = "Une partie à deux est en cours.";
constexpr const char* TEXT_GONE = "Ce gardien n'est plus là.";
constexpr const char* TEXT_STALE_INVITE = "L'invitation n'est plus valable.";

MinigameMsg duo_msg(const DuoRoom& room, std::string state) {
  MinigameMsg m;
  m.id = room.id;
  m.state = std::move(state);
  return m;
}

// Both finals known: each side reads its comparison and leaves the room.
void try_result(GameServer& s, DuoRoom& room) {
  // A negative score means that side has not finished; 0 is a valid final.
  if (room.score[0] < 0 || room.score[1] < 0) return;
  room.state = RoomState::DONE;
  for (int side = 0; side < 2; ++side) {
    const PeerPtr rec = room.sides.record(side);
    if (!rec) continue;
    MinigameMsg m = duo_msg(room, "result");
    m.mine = room.score[side];
    m.them = room.score[1 - side];
    // Computed per side, so the two messages mirror each other: with 120 against 90, side 0 reads
    // "win" and side 1 reads "lose".
    m.outcome = m.mine > m.them ? "win" : (m.mine < m.them ? "lose" : "draw");
    s.send(*rec, m.to_json());
    if (rec->mg_room.get() == &room) rec->mg_room.reset();
  }
}

}  // namespace

ActResult ServerRooms::minigame_start(ActCall& c) {
  if (c.rec.mg_room) return ActResult::refusal(TEXT_DUO_UNDER_WAY);
  const std::string game = read_text(c.args, "game");
  const std::string target = read_text(c.args, "target");
  if (const std::string why = c.gs.minigame_block_reason(game, target); !why.empty()) {
    return ActResult::refusal(why);
  }
  const uint32_t seed = make_minigame_seed();
  // Replaces a solo round that was still open. The seed and start time stay on the server, where
  // minigame_finish reads them back.
  c.rec.mg = RunningMinigame{game, target, seed, now_ms(c.server), false};
  return ActResult::success("", {{"seed", seed}});
}

ActResult ServerRooms::minigame_finish(ActCall& c) {
  if (!c.rec.mg) return ActResult::refusal("Aucune partie en cours.");
  const std::shared_ptr<DuoRoom> room = c.rec.mg_room;
  const RunningMinigame mg = *c.rec.mg;
  // Cleared before any check, so a started round can be finished once, even when that finish is
  // refused. The copy above keeps its data for the rest of the method.
  c.rec.mg.reset();
  const MinigameBalance& defs = c.gs._mdefs();
  const MinigameRecord* record = defs.game(mg.game);
  const double duration = record ? record->duration : MinigameRecord{}.duration;
  const double played_ms = static_cast<double>(now_ms(c.server) - mg.start_ms);
  // A 60 second game with a ratio of 0.5 would need at least 30000 ms. A duo round starts in the
  // future, so a finish sent during the countdown gives a negative time and is refused too.
  if (played_ms < duration * defs.min_time_ratio * 1000.0) {
    leave_duo(c.server, c.rec);
    return ActResult::refusal("Partie trop courte.");
  }
  const Json answer =
      c.gs.finish_minigame(mg.game, mg.target, read_int(c.args, "score", 0), mg.seed, mg.duo);
  ActResult result = ActResult::from_json(answer);
  result.changed = result.ok;
  // Only the duo round itself counts for the room: a solo round that an inviter was still
  // playing when it invited is not its side's score.
  if (room && mg.duo && room->state == RoomState::PLAY) {
    const int side = room->sides.side_of(c.rec.id);
    if (side >= 0) {
      // The room takes the score that finish_minigame answered, not the one the client sent. The
      // floor of 0 matters because a negative value would read as unfinished; a missing score
      // counts as 0.
      room->score[side] = std::max<int64_t>(0, read_int(answer, "score", 0));
      try_result(c.server, *room);
    }
  }
  return result;
}

ActResult ServerRooms::minigame_invite(ActCall& c) {
  const PeerPtr other = partner_for(c.server, c.rec, read_int(c.args, "to", 0));
  if (!other) return ActResult::refusal(TEXT_GONE);
  if (!within_reach(c.rec, *other)) {
    return ActResult::refusal(
        strf("Approche-toi de %s pour jouer ensemble.", other->player.c_str()));
  }
  if (c.rec.mg_room || other->mg_room || other->mg) {
    return ActResult::refusal(strf("%s est déjà en train de jouer.", other->player.c_str()));
  }
  const std::string game = read_text(c.args, "game");
  const std::string target = read_text(c.args, "target");
  if (const std::string why = c.gs.minigame_block_reason(game, target); !why.empty()) {
    return ActResult::refusal(why);
  }
  auto room = std::make_shared<DuoRoom>();
  room->id = take_room_id(c.server);
  room->game = game;
  room->seed = make_minigame_seed();
  room->sides.ids = {c.rec.id, other->id};
  room->sides.recs = {find_peer(c.server, c.rec.id), other};
  room->sides.names = {c.rec.player, other->player};
  // The invited player's target stays empty until minigame_join fills it in.
  room->target = {target, ""};
  c.rec.mg_room = room;
  other->mg_room = room;
  MinigameMsg m = duo_msg(*room, "invite");
  m.game = game;
  m.partner = c.rec.player;
  m.message = strf("%s t'invite à jouer à %s.", c.rec.player.c_str(),
                   c.gs._mdefs().game(game)->title.c_str());
  c.server.send(*other, m.to_json());
  return ActResult::success("", {{"id", room->id}});
}

ActResult ServerRooms::minigame_join(ActCall& c) {
  const std::shared_ptr<DuoRoom> room = c.rec.mg_room;
  if (!room || room->state != RoomState::INVITE || room->sides.side_of(c.rec.id) != 1) {
    return ActResult::refusal(TEXT_STALE_INVITE);
  }
  const std::string target = read_text(c.args, "target");
  // A refusal here leaves the invitation open, so the player can join again with another target.
  if (const std::string why = c.gs.minigame_block_reason(room->game, target); !why.empty()) {
    return ActResult::refusal(why);
  }
  const PeerPtr inviter = room->sides.record(0);
  // The inviter may have left or entered another room since; then only the stale pointer on this
  // side needs clearing.
  if (!inviter || inviter->mg_room != room) {
    c.rec.mg_room.reset();
    return ActResult::refusal(TEXT_STALE_INVITE);
  }
  room->state = RoomState::PLAY;
  room->target[1] = target;
  // The start lies after the countdown, so that wait does not count as playing time: a countdown
  // of 3 seconds would add 3000 ms.
  const int64_t start = now_ms(c.server) + static_cast<int64_t>(MG_COUNTDOWN * 1000.0);
  for (int side = 0; side < 2; ++side) {
    PeerRecord& rec = side == 0 ? *inviter : c.rec;
    // This overwrites a solo round the inviter still had open. Both sides share game, seed and
    // start, but each keeps its own target.
    rec.mg = RunningMinigame{room->game, room->target[side], room->seed, start, true};
    MinigameMsg m = duo_msg(*room, "start");
    m.game = room->game;
    m.seed = room->seed;
    m.partner = room->sides.names[1 - side];
    m.countdown = MG_COUNTDOWN;
    c.server.send(rec, m.to_json());
  }
  return ActResult::success("", {{"seed", room->seed}});
}

ActResult ServerRooms::minigame_decline(ActCall& c) {
  leave_duo(c.server, c.rec);
  return ActResult::success();
}

void ServerRooms::live_score(GameServer& s, PeerRecord& rec, int64_t score) {
  const std::shared_ptr<DuoRoom> room = rec.mg_room;
  if (!room || room->state != RoomState::PLAY) return;
  const int side = room->sides.side_of(rec.id);
  if (side < 0) return;
  if (const PeerPtr other = room->sides.record(1 - side)) {
    MinigameMsg m = duo_msg(*room, "score");
    // Live scores are only for display: they are clamped and passed on, never stored in
    // room->score, so they cannot decide the result.
    m.them = std::clamp<int64_t>(score, 0, MG_SCORE_MAX);
    s.send(*other, m.to_json());
  }
}

void ServerRooms::leave_duo(GameServer& s, PeerRecord& rec) {
  const std::shared_ptr<DuoRoom> room = rec.mg_room;
  if (!room) return;
  // The local shared_ptr keeps the room usable after this reset.
  rec.mg_room.reset();
  const int side = room->sides.side_of(rec.id);
  const PeerPtr other = side < 0 ? nullptr : room->sides.record(1 - side);
  const bool other_here = other && other->mg_room == room;
  // A partner still playing is detached but keeps its mg, so it can finish the round alone; with
  // no room left, that finish is not compared.
  if (room->state == RoomState::PLAY && other_here && room->score[1 - side] < 0 && other->mg) {
    other->mg_room.reset();
    MinigameMsg m = duo_msg(*room, "alone");
    m.message = strf("%s a quitté la partie.", rec.player.c_str());
    s.send(*other, m.to_json());
  } else if (room->state == RoomState::INVITE && other_here) {
    other->mg_room.reset();
    MinigameMsg m = duo_msg(*room, "cancelled");
    m.message = strf("%s ne joue pas.", rec.player.c_str());
    s.send(*other, m.to_json());
  }
  // A partner that had already finished keeps the finished room until it declines.
  room->state = RoomState::DONE;
}

}  // namespace tolvary
