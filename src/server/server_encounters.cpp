// Encounters of one player: trainer duels, taming and wild battles. The server builds the same
// seeded rules objects as the client and plays the turns; the client shows them.
#include <algorithm>

#include "base/strings.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"
#include "rules/world/wild_spawns.h"
#include "server/server_acts.h"

namespace tolvary {

namespace {

// Starts and advances the one encounter a player can have, held in rec.enc. A start method checks
// the conditions, builds a taming session or a battle engine, and replaces rec.enc only once that
// has worked, so a refused start leaves the earlier encounter in place. The step methods check
// enc.kind, play one action and clear the encounter when it is over. check_wild guards both wild
// starts, and a finished wild battle leaves last_battle behind for tame_start to read.
constexpr size_t WILD_CUT = 40;

Json records_of(const std::vector<CreaturePtr>& creatures) {
  Json list = Json::array();
  for (const auto& c : creatures) list.push_back(c->to_dict());
  return list;
}

// The wild creature the player faces at a spot of their place now, or a refusal.
struct WildCheck {
  std::string refusal;
  std::string wild;
  const SpeciesData* species = nullptr;
  int64_t day = 0;
  Genome genome = Json::object();
};

// An empty refusal means success, and callers must test it before using the rest: species may
// already be set when the night or rain check refuses, while day and genome still hold their
// defaults.
WildCheck check_wild(ActCall& c) {
  WildCheck out;
  const double now = ServerActs::now_utc(c.server);
  out.wild = utf8_cut(read_text(c.args, "wild"), WILD_CUT);
  const std::string_view species_id = WildSpawns::species_of(c.rec.loc, out.wild);
  const auto& catalog = ServerActs::tables(c.server).species;
  // An unknown spot, a missing catalog and an unknown species all end as a null species and share
  // one refusal.
  out.species = species_id.empty() || !catalog ? nullptr : catalog->by_id(species_id);
  if (!out.species) {
    out.refusal = "Cette créature n'est pas ici.";
    return out;
  }
  // Night follows the zone the player declared; a player who declared none is not checked.
  if (WildSpawns::night_only(c.rec.loc, out.wild) && c.rec.tz &&
      !DayCycle::is_night(WildSpawns::local_hour_for(now, *c.rec.tz))) {
    out.refusal = "Cette créature ne sort que la nuit.";
    return out;
  }
  if (WildSpawns::rain_only(c.rec.loc, out.wild) && !Weather::is_raining(now)) {
    out.refusal = "Cette créature ne sort que sous la pluie.";
    return out;
  }
  // The day comes from the same now as the night and rain checks, so a change of day during the
  // call cannot split them.
  out.day = WildSpawns::day_of(now);
  out.genome = WildSpawns::genome_for(out.species, out.wild, out.day);
  return out;
}

// The player's side comes first, then the enemy's.
Json battle_hp(const BattleEngine& engine) {
  return Json::array({engine.player().hp, engine.enemy().hp});
}

}  // namespace

ActResult ServerActs::duel_start(ActCall& c) {
  const std::string trainer = read_text(c.args, "trainer");
  const TrainerRecord* record = c.gs._tdefs().by_id(trainer);
  // An unknown trainer or one without a location counts as standing in "village". A player whose
  // place is not known yet skips the place check.
  const std::string place = record && !record->location.empty() ? record->location : "village";
  if (!c.rec.loc.empty() && c.rec.loc != place) return ActResult::refusal("Ce dresseur ne t'attend pas ici.");
  if (const std::string why = c.gs.duel_block_reason(trainer); !why.empty()) {
    return ActResult::refusal(why);
  }
  // Tested after duel_block_reason so that its more specific text wins; past this line record can
  // be dereferenced.
  if (!record) return ActResult::refusal("Ce dresseur ne t'attend pas ici.");
  const uint32_t seed = make_server_seed();
  const std::vector<CreaturePtr> fighters = c.gs.fighters();
  const GameTables& t = tables(c.server);
  auto engine = BattleEngine::against_trainer(values_of(fighters), record->team, record->name,
                                              *t.species, t.balance, seed);
  if (!engine) return ActResult::refusal("Aucune créature ne peut combattre.");
  c.rec.enc = Encounter{};
  c.rec.enc.kind = "battle";
  c.rec.enc.engine = std::move(engine);
  // A non-empty duel is what makes battle_step settle the fight through finish_duel instead of as
  // a wild battle.
  c.rec.enc.duel = trainer;
  return ActResult::success("", {{"seed", seed}, {"rules", 3}, {"team", records_of(fighters)}});
}

ActResult ServerActs::tame_start(ActCall& c) {
  WildCheck wild = check_wild(c);
  if (!wild.refusal.empty()) return ActResult::refusal(wild.refusal);
  if (!c.gs.is_discovered(wild.species->species_id)) return ActResult::refusal("Observe d'abord cette espèce.");
  const auto& balance = c.gs.tables.balance;
  if (c.gs.refuge_full()) {
    return ActResult::refusal(strf("Ton refuge est plein (%d créatures).", balance->refuge_capacity));
  }
  for (const auto& creature : c.gs.all_creatures()) {
    const Json& birth = creature->birth_record;
    // A wild creature can be tamed once a day per player, recognised by the spot id and day that
    // tame_step writes into the birth record. A record without a day reads as INT_LO and so does
    // not match a real day.
    if (read_text(birth, "wild") == wild.wild && read_int(birth, "day", INT_LO) == wild.day) {
      return ActResult::refusal("Tu as déjà apprivoisé cette créature aujourd'hui.");
    }
  }
  auto session = std::make_unique<TamingSession>(*wild.species, balance);
  const auto& last = c.rec.last_battle;
  // The client's claim of a pacified battle is not enough: the server's own last battle must be
  // with this same creature, have ended "pacified" and be recent.
  if (read_bool(c.args, "pacified", false) && last && last->wild == wild.wild &&
      last->result == "pacified" && now_ms(c.server) - last->ms < PACIFIED_WINDOW_MS) {
    session->progress = balance->pacified_taming_head_start;
    c.rec.last_battle.reset();  // one head start per pacified battle
  }
  // Read before the session is moved into the encounter, because the reply still needs it.
  const double progress = session->progress;
  c.rec.enc = Encounter{};
  c.rec.enc.kind = "tame";
  c.rec.enc.wild = wild.wild;
  c.rec.enc.species = wild.species;
  c.rec.enc.genome = wild.genome;
  c.rec.enc.day = wild.day;
  c.rec.enc.session = std::move(session);
  return ActResult::success("", {{"genome", wild.genome}, {"progress", progress}});
}

ActResult ServerActs::tame_step(ActCall& c) {
  Encounter& enc = c.rec.enc;
  if (enc.kind != "tame" || !enc.session) return ActResult::refusal("Aucune rencontre en cours.");
  const std::string action = read_text(c.args, "action");
  bool changed = false;
  if (action == "treat") {
    // The treat is taken before the turn is played; with none left, the session does not advance.
    if (!c.gs.consume(c.gs.economy().taming_treat_item)) {
      return ActResult::refusal("Plus de friandises : cuisine-en au refuge.");
    }
    changed = true;  // the treat is spent whatever the creature makes of it
  }
  TamingSession& session = *enc.session;
  const TamingTurn turn = session.apply(action);
  Json reply = {{"ok", turn.ok},         {"message", turn.message}, {"progress", session.progress},
                {"over", session.is_over()}, {"tamed", false},      {"fled", session.fled}};
  if (session.tamed) {
    // The wild id and day stored here are what tame_start later compares.
    const CreaturePtr made =
        c.gs.tame(enc.species->species_id, enc.genome, Json{{"wild", enc.wild}, {"day", enc.day}});
    // tame can return null; the reply then says not tamed and replaces the session's success
    // message.
    reply["tamed"] = made != nullptr;
    reply["nickname"] = made ? made->nickname : "";
    if (!made) reply["message"] = "Ton refuge est plein.";
    changed = true;
  }
  // Comes after the last use of session, which is a reference into enc and dies with this
  // assignment.
  if (session.is_over()) enc = Encounter{};
  ActResult result = ActResult::from_json(reply);
  result.changed = changed;
  return result;
}

ActResult ServerActs::tame_leave(ActCall& c) {
  // Replaces the encounter whatever its kind; the game state is untouched.
  c.rec.enc = Encounter{};
  return ActResult::success();
}

ActResult ServerActs::battle_start(ActCall& c) {
  WildCheck wild = check_wild(c);
  if (!wild.refusal.empty()) return ActResult::refusal(wild.refusal);
  // A client that sends no rules number gets 1, and other values are brought into the supported
  // range. The reply returns the number actually used.
  const int rules =
      static_cast<int>(std::clamp<int64_t>(read_int(c.args, "rules", 1), 1, BattleEngine::RULES_LATEST));
  const std::string why =
      rules == 3 ? c.gs.team_battle_block_reason() : c.gs.battle_block_reason();
  if (!why.empty()) return ActResult::refusal(why);
  const uint32_t seed = make_server_seed();
  const GameTables& t = tables(c.server);
  Json reply = {{"ok", true}, {"seed", seed}, {"genome", wild.genome}, {"rules", rules}};
  std::unique_ptr<BattleEngine> engine;
  // Rules 3 fights with the whole team and sends it along; lower numbers use the companion alone.
  if (rules == 3) {
    const std::vector<CreaturePtr> fighters = c.gs.fighters();
    engine = BattleEngine::against_wild_team(values_of(fighters), *wild.species, *t.species,
                                             t.balance, seed);
    reply["team"] = records_of(fighters);
  } else if (c.gs.companion) {
    engine = BattleEngine::against_wild(*c.gs.companion, *wild.species, *t.species, t.balance,
                                        seed, rules);
  }
  // Also reached when rules are below 3 and there is no companion, since no engine was built then.
  if (!engine) return ActResult::refusal("Aucune créature ne peut combattre.");
  reply["companion"] = c.gs.companion ? c.gs.companion->to_dict() : Json::object();
  c.rec.enc = Encounter{};
  c.rec.enc.kind = "battle";
  c.rec.enc.wild = wild.wild;
  c.rec.enc.species = wild.species;
  c.rec.enc.genome = wild.genome;
  c.rec.enc.day = wild.day;
  c.rec.enc.engine = std::move(engine);
  return ActResult::from_json(reply);
}

ActResult ServerActs::battle_step(ActCall& c) {
  Encounter& enc = c.rec.enc;
  if (enc.kind != "battle" || !enc.engine) return ActResult::refusal("Aucun combat en cours.");
  BattleEngine& engine = *enc.engine;
  const std::string action = read_text(c.args, "action");
  // An unknown action is refused before play_turn, so it costs no turn.
  if (!engine.is_valid_action(action)) return ActResult::refusal(TEXT_UNKNOWN_ACT);
  engine.play_turn(action);
  Json reply = {{"ok", true},
                {"over", engine.is_over()},
                {"result", engine.result},
                {"turn", engine.turn},
                {"hp", battle_hp(engine)}};
  // Mid-battle nothing has reached the game state, so changed stays unset; the outcome is applied
  // only at the end.
  if (!engine.is_over()) return ActResult::from_json(reply);
  const std::vector<std::string> participants = engine.participant_uuids();
  const std::vector<std::string> fainted = engine.fainted_uuids();
  if (!enc.duel.empty()) {
    const ItemCounts reward = c.gs.finish_duel(enc.duel, engine.result, participants, fainted);
    Json items = Json::object();
    for (const auto& [id, n] : reward) items[id] = n;
    reply["reward"] = items;
  } else {
    if (engine.rules == 3) {
      c.gs.apply_battle_outcome(engine.result, participants, fainted);
    } else {
      c.gs.apply_battle_outcome(engine.result);
    }
    // Recorded for wild battles only, with the end time from which tame_start measures its window.
    c.rec.last_battle = LastBattle{enc.wild, engine.result, now_ms(c.server)};
  }
  // Destroys the engine that the engine reference points to, so everything needed from it was
  // copied into the reply and lists above.
  enc = Encounter{};
  ActResult result = ActResult::from_json(reply);
  result.changed = true;
  return result;
}

}  // namespace tolvary
