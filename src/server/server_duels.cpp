// Friendly player duels: the server holds the one battle engine that counts, takes each side's
// action for the turn, and plays the turn once every side that must choose has chosen. Both
// clients build the same engine from the start message and replay the same pairs.
#include <algorithm>

#include "base/strings.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "server/server_rooms.h"

namespace tolvary {

namespace {

// Runs a friendly duel from invitation to close. pvp_invite makes a room and hangs it on both peer
// records and on the server's duels_ list, pvp_accept builds the engine and moves the room from
// INVITE to PLAY, and pvp_action collects the choices and plays the turns. Leaving, running out of
// time and a finished battle lead to close_room, which marks the room DONE and unhooks it. Side 0
// is the inviter and side 1 the invited player, in ids, names, teams and actions alike.
PvpMsg pvp_msg(const PvpRoom& room, std::string state) {
  PvpMsg m;
  m.id = room.id;
  m.state = std::move(state);
  return m;
}

// The caller must hold its own shared_ptr to the room: this drops the references of the records
// and of the list, which may otherwise be the last ones while room is still in use. A record that
// already points to another room keeps it.
void close_room(std::vector<std::shared_ptr<PvpRoom>>& duels, PvpRoom& room) {
  room.state = RoomState::DONE;
  for (int side = 0; side < 2; ++side) {
    if (const PeerPtr rec = room.sides.record(side); rec && rec->pvp.get() == &room) {
      rec->pvp.reset();
    }
  }
  std::erase_if(duels, [&room](const auto& d) { return d.get() == &room; });
}

}  // namespace

ActResult ServerRooms::pvp_invite(ActCall& c) {
  const PeerPtr other = partner_for(c.server, c.rec, read_int(c.args, "to", 0));
  if (!other) return ActResult::refusal("Ce gardien n'est plus là.");
  if (!within_reach(c.rec, *other)) {
    return ActResult::refusal(strf("Approche-toi de %s pour le défier.", other->player.c_str()));
  }
  if (version_before(other->client_version, PVP_MIN_VERSION)) {
    return ActResult::refusal(
        strf("%s doit d'abord mettre son jeu à jour.", other->player.c_str()));
  }
  if (busy(c.rec)) return ActResult::refusal("Termine d'abord ce que tu fais.");
  if (busy(*other)) return ActResult::refusal(strf("%s est occupé.", other->player.c_str()));
  // Only the inviter's team is checked here; pvp_accept checks the invited player's when the
  // answer comes.
  if (const std::string why = c.gs.team_battle_block_reason(); !why.empty()) {
    return ActResult::refusal(why);
  }
  auto room = std::make_shared<PvpRoom>();
  room->id = take_room_id(c.server);
  room->sides.ids = {c.rec.id, other->id};
  // c.rec is a plain reference, so the shared pointer to the inviter is looked up by its id.
  room->sides.recs = {find_peer(c.server, c.rec.id), other};
  room->sides.names = {c.rec.player, other->player};
  room->since = now_ms(c.server);
  c.rec.pvp = room;
  other->pvp = room;
  c.server.duels_.push_back(room);
  PvpMsg m = pvp_msg(*room, "invite");
  m.partner = c.rec.player;
  m.message = strf("%s te propose un duel amical (sans gain ni perte).", c.rec.player.c_str());
  c.server.send(*other, m.to_json());
  return ActResult::success("", {{"id", room->id}});
}

ActResult ServerRooms::pvp_accept(ActCall& c) {
  const std::shared_ptr<PvpRoom> room = c.rec.pvp;
  const PeerPtr inviter = room ? room->sides.record(0) : nullptr;
  // Only side 1 may accept, so an inviter cannot accept its own invitation. The inviter's game
  // state must still be there because its fighters are read below.
  if (!room || room->state != RoomState::INVITE || room->sides.side_of(c.rec.id) != 1 || !inviter ||
      !inviter->gs) {
    return ActResult::refusal("L'invitation n'est plus valable.");
  }
  if (const std::string why = c.gs.team_battle_block_reason(); !why.empty()) {
    leave_duel(c.server, c.rec, strf("%s ne peut pas se battre.", c.rec.player.c_str()));
    return ActResult::refusal(why);
  }
  // Teams are taken at acceptance, not at the invitation, so the inviter's may have become unfit
  // in between.
  const std::array<std::vector<CreaturePtr>, 2> fighters = {inviter->gs->fighters(),
                                                            c.gs.fighters()};
  const std::string no_team =
      strf("L'équipe de %s ne peut plus se battre.", inviter->player.c_str());
  if (fighters[0].empty()) {
    // With an empty text, leave_duel closes a pending invitation without a message to the other
    // side.
    leave_duel(c.server, c.rec, "");
    return ActResult::refusal(no_team);
  }
  const uint32_t seed = make_server_seed();
  const GameTables& t = tables(c.server);
  room->engine = BattleEngine::against_player(values_of(fighters[0]), values_of(fighters[1]),
                                              room->sides.names[0], room->sides.names[1],
                                              *t.species, t.balance, seed);
  if (!room->engine) {
    leave_duel(c.server, c.rec, "");
    return ActResult::refusal(no_team);
  }
  room->state = RoomState::PLAY;
  room->since = now_ms(c.server);
  PvpMsg m = pvp_msg(*room, "start");
  m.seed = seed;
  m.names = room->sides.names;
  m.ids = room->sides.ids;
  for (int side = 0; side < 2; ++side) {
    for (const auto& f : fighters[side]) m.teams[side].push_back(f->to_dict());
  }
  m.turn_s = PVP_TURN_SECONDS;
  // Both players get the same seed, names and team order, since both replay one engine; only side
  // differs and tells a client which team is its own.
  for (int side = 0; side < 2; ++side) {
    m.side = side;
    c.server.send(side == 0 ? *inviter : c.rec, m.to_json());
  }
  return ActResult::success();
}

ActResult ServerRooms::pvp_action(ActCall& c) {
  const std::shared_ptr<PvpRoom> room = c.rec.pvp;
  const int side = room ? room->sides.side_of(c.rec.id) : -1;
  if (!room || room->state != RoomState::PLAY || !room->engine || side < 0) {
    return ActResult::refusal("Aucun duel en cours.");
  }
  BattleEngine& engine = *room->engine;
  // A missing turn counts as the current one. A number other than the engine's is refused, so a
  // delayed message is not taken as a choice for a later turn.
  if (read_int(c.args, "turn", engine.turn) != engine.turn) {
    return ActResult::refusal("Ce tour est déjà joué.");
  }
  if (!engine.needs_action(side)) return ActResult::refusal("Attends ton adversaire.");
  if (room->done[side]) return ActResult::refusal("Action déjà choisie.");
  const std::string action = read_text(c.args, "action", "", BATTLE_ACTION_CUT);
  if (!engine.valid_for(side, action)) return ActResult::refusal("Action impossible.");
  room->acts[side] = action;
  room->done[side] = true;
  if (const PeerPtr other = room->sides.record(1 - side)) {
    // The other side learns only that a choice was made; the action itself travels with the "turn"
    // message.
    c.server.send(*other, pvp_msg(*room, "ready").to_json());
  }
  // The turn runs once every side the engine calls on has chosen.
  std::array<bool, 2> needed{};
  for (int s = 0; s < 2; ++s) {
    // A side that is not called on does not hold up the turn: if only side 0 must act and picks X,
    // played becomes X and an empty string, and the turn runs at once.
    needed[s] = engine.needs_action(s);
    if (needed[s] && !room->done[s]) return ActResult::success();
  }
  const std::array<std::string, 2> played = {needed[0] ? room->acts[0] : "",
                                             needed[1] ? room->acts[1] : ""};
  engine.play_pvp(played[0], played[1]);
  // Without this reset the next choice would be refused as already made; restarting since gives
  // the next turn its full time.
  room->acts = {};
  room->done = {};
  room->since = now_ms(c.server);
  PvpMsg m = pvp_msg(*room, "turn");
  m.actions = played;
  // Read after play_pvp, so this is the number the next pvp_action is compared with.
  m.turn = engine.turn;
  m.over = engine.is_over();
  m.result = engine.result;
  const Json turn = m.to_json();
  for (int s = 0; s < 2; ++s) {
    if (const PeerPtr rec = room->sides.record(s)) c.server.send(*rec, turn);
  }
  if (engine.is_over()) close_room(c.server.duels_, *room);
  return ActResult::success();
}

ActResult ServerRooms::pvp_leave(ActCall& c) {
  if (c.rec.pvp) {
    const bool playing = c.rec.pvp->state == RoomState::PLAY;
    leave_duel(c.server, c.rec,
               strf(playing ? "%s abandonne." : "%s ne veut pas se battre.", c.rec.player.c_str()));
  }
  return ActResult::success();
}

void ServerRooms::leave_duel(GameServer& s, PeerRecord& rec, const std::string& message) {
  const std::shared_ptr<PvpRoom> room = rec.pvp;
  if (!room) return;
  const int side = room->sides.side_of(rec.id);
  const PeerPtr other = side < 0 ? nullptr : room->sides.record(1 - side);
  if (room->state == RoomState::PLAY) {
    PvpMsg m = pvp_msg(*room, "forfeit");
    // The side that stays wins: when side 0 leaves, winner is 1. Both sides get the forfeit, but
    // the text goes only to the one that stays.
    m.winner = side == 0 ? 1 : 0;
    m.message = message;
    if (other) s.send(*other, m.to_json());
    m.message.clear();
    s.send(rec, m.to_json());
  } else if (room->state == RoomState::INVITE && !message.empty() && other) {
    PvpMsg m = pvp_msg(*room, "cancelled");
    m.message = message;
    s.send(*other, m.to_json());
  }
  close_room(s.duels_, *room);
  // close_room clears only records it can still reach through the sides, so the leaver's own
  // pointer is dropped here as well.
  rec.pvp.reset();
}

void ServerRooms::duel_timeouts(GameServer& s) {
  if (s.duels_.empty()) return;
  const int64_t now = now_ms(s);
  // A snapshot: leaving closes rooms and so changes the list.
  const std::vector<std::shared_ptr<PvpRoom>> duels = s.duels_;
  for (const auto& room : duels) {
    // since is set at the invitation, at acceptance and after each played turn, so one field
    // serves both time limits.
    if (room->state == RoomState::INVITE && now - room->since > PVP_INVITE_MS) {
      PvpMsg m = pvp_msg(*room, "cancelled");
      m.message = strf("%s n'a pas répondu.", room->sides.names[1].c_str());
      if (const PeerPtr inviter = room->sides.record(0)) s.send(*inviter, m.to_json());
      m.message.clear();
      if (const PeerPtr invited = room->sides.record(1)) s.send(*invited, m.to_json());
      close_room(s.duels_, *room);
    } else if (room->state == RoomState::PLAY && room->engine && now - room->since > PVP_TURN_MS) {
      for (int side = 0; side < 2; ++side) {
        if (!room->engine->needs_action(side) || room->done[side]) continue;
        const PeerPtr late = room->sides.record(side);
        const std::string message =
            strf("%s n'a pas joué à temps.", room->sides.names[side].c_str());
        if (late) {
          leave_duel(s, *late, message);
        } else {
          close_room(s.duels_, *room);
        }
        // One late side settles the duel. If neither has chosen, side 0 is met first and forfeits,
        // and side 1 is not looked at.
        break;
      }
    }
  }
}

}  // namespace tolvary
