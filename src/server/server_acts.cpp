// The act envelope, the legacy care of the companion, and the act kinds of one player that
// are not encounters. Every check answers a refusal that changes nothing.
#include "server/server_acts.h"

#include <algorithm>

#include "net/protocol/act_table.h"
#include "net/protocol/ids.h"
#include "rules/world/wild_spawns.h"

namespace tolvary {

namespace {

constexpr const char* TEXT_TRADE_OPEN = "Termine d'abord l'échange en cours.";

ActResult refuse(const std::string& message) {
  return ActResult::refusal(message);
}

// A player with no accepted move has an empty place and is let through here. Handlers that compare
// loc with "refuge" directly, such as swap and harvest, refuse that same player.
bool known_place_other_than(const PeerRecord& rec, std::string_view place) {
  return !rec.loc.empty() && rec.loc != place;
}

std::string uuid_arg(const ActCall& c) {
  return read_text(c.args, "uuid");
}

Json items_json(const ItemCounts& items) {
  Json j = Json::object();
  for (const auto& [id, n] : items) j[id] = n;
  return j;
}

// An operation that answers a dictionary with "ok": changed exactly when it succeeded.
ActResult whole_answer(const Json& answer) {
  // An answer that is no object carries no "ok" to read, so it becomes a plain refusal.
  if (!answer.is_object()) return refuse(TEXT_UNKNOWN_ACT);
  ActResult r = ActResult::from_json(answer);
  r.changed = r.ok;
  return r;
}

ActResult act_care(ActCall& c) {
  const std::string action = read_text(c.args, "action");
  const std::string target = read_text(c.args, "target");
  const auto& effects = c.gs.tables.balance->action_effects;
  // Both names come from the client, so they are checked against the table and the residents
  // before the action runs.
  if (effects.find(action) == effects.end() || !c.gs.find_resident(target)) {
    return refuse(TEXT_UNKNOWN_ACT);
  }
  // Team members can be cared for anywhere, the others only at the refuge.
  if (c.rec.loc != "refuge" && !c.gs.in_team(target)) return refuse("Cette créature vit au refuge.");
  // The reply takes its text from last_msg after the action; without the clearing, an old message
  // could be sent as this one's.
  c.rec.last_msg.clear();
  const bool ok = c.gs.perform_action(action, target);
  return act_result(ok, c.rec.last_msg, Json::object(), ok);
}

ActResult act_swap(ActCall& c) {
  if (c.rec.loc != "refuge") return refuse("Va au refuge pour changer de compagnon.");
  const bool ok = c.gs.swap_companion(uuid_arg(c));
  return act_result(ok, ok ? "" : "Échange impossible.", Json::object(), ok);
}

ActResult act_harvest(ActCall& c) {
  if (c.rec.loc != "refuge") return refuse("Le potager est au refuge.");
  const ItemCounts got = c.gs.harvest_garden();
  // An empty harvest is the refusal: nothing was ripe, so nothing changed and "got" is sent as {}.
  const bool ok = !got.empty();
  return act_result(ok, ok ? "" : "Rien n'est encore mûr.", {{"got", items_json(got)}}, ok);
}

ActResult act_cook(ActCall& c) {
  const bool ok = c.gs.cook(read_text(c.args, "recipe"));
  return act_result(ok, ok ? "" : "Il manque des ingrédients.", Json::object(), ok);
}

ActResult act_plant(ActCall& c) {
  // A missing plot reads as -1, and the bounds fit an int, so the cast loses nothing.
  const int plot = static_cast<int>(read_int(c.args, "plot", -1, -1000000, 1000000));
  return text_result(c.gs.plant(plot, read_text(c.args, "crop")));
}

ActResult act_remedy(ActCall& c) {
  return text_result(c.gs.use_remedy(uuid_arg(c)));
}

ActResult act_release(ActCall& c) {
  // The creature may be part of the open trade, so it cannot be released until that trade ends;
  // act_team() holds to the same rule.
  if (c.rec.trade_open()) return refuse(TEXT_TRADE_OPEN);
  return text_result(c.gs.release(uuid_arg(c)));
}

// One body for the three team acts: the template argument names the GameState method to call, and
// each instance is an ordinary function that fits in HANDLERS.
template <std::string (GameState::*Operation)(const std::string&)>
ActResult act_team(ActCall& c) {
  if (known_place_other_than(c.rec, "refuge")) {
    return refuse("L'équipe se compose à l'ordinateur du refuge.");
  }
  if (c.rec.trade_open()) return refuse(TEXT_TRADE_OPEN);
  return text_result((c.gs.*Operation)(uuid_arg(c)));
}

ActResult act_build_zone(ActCall& c) {
  if (known_place_other_than(c.rec, "refuge")) return refuse("Les zones s'aménagent au refuge.");
  return text_result(c.gs.build_zone(read_int(c.args, "slot", -1), read_text(c.args, "element")));
}

ActResult act_decor_buy(ActCall& c) {
  return text_result(c.gs.buy_decor(read_text(c.args, "id")));
}

ActResult act_decor_place(ActCall& c) {
  return text_result(c.gs.place_decor(read_text(c.args, "id"), read_real(c.args, "x", 0),
                                      read_real(c.args, "y", 0)));
}

ActResult act_decor_move(ActCall& c) {
  return text_result(c.gs.move_decor(read_int(c.args, "index", -1), read_real(c.args, "x", 0),
                                     read_real(c.args, "y", 0)));
}

ActResult act_decor_store(ActCall& c) {
  return text_result(c.gs.store_decor(read_int(c.args, "index", -1)));
}

ActResult act_trick(ActCall& c) {
  return whole_answer(c.gs.practice_trick(uuid_arg(c), read_text(c.args, "trick")));
}

ActResult act_adopt_visitor(ActCall& c) {
  return whole_answer(c.gs.adopt_visitor(read_text(c.args, "species")));
}

ActResult act_home_gift(ActCall& c) {
  return whole_answer(c.gs.claim_gift(read_text(c.args, "gift")));
}

ActResult act_rename(ActCall& c) {
  return text_result(c.gs.rename(uuid_arg(c), read_text(c.args, "name")));
}

ActResult act_rest(ActCall& c) {
  if (known_place_other_than(c.rec, "refuge")) return refuse("On se repose au refuge.");
  return text_result(c.gs.rest_team());
}

// The checks both quest kinds make: a quest of the table, asked for at the village.
std::string quest_refusal(ActCall& c, const std::string& id) {
  // The server's tables are private; ServerActs is its friend and hands them over. Without quest
  // definitions every id is unknown.
  const auto& defs = ServerActs::tables(c.server).quest_defs;
  if (!defs || !defs->find(id)) return "Quête inconnue.";
  if (known_place_other_than(c.rec, "village")) return "Parle au villageois au village.";
  return "";
}

ActResult act_quest_accept(ActCall& c) {
  const std::string id = read_text(c.args, "id");
  if (const std::string why = quest_refusal(c, id); !why.empty()) return refuse(why);
  const bool ok = c.gs.accept_quest(id);
  return act_result(ok, ok ? "" : "Quête indisponible.", Json::object(), ok);
}

ActResult act_quest_claim(ActCall& c) {
  const std::string id = read_text(c.args, "id");
  if (const std::string why = quest_refusal(c, id); !why.empty()) return refuse(why);
  const ItemCounts reward = c.gs.claim_quest(id);
  // An empty reward is how claim_quest() tells that nothing was paid out, so it becomes the
  // refusal.
  const bool ok = !reward.empty();
  return act_result(ok, ok ? "" : "Quête pas encore accomplie.",
                    {{"reward", items_json(reward)}}, ok);
}

ActResult act_discover(ActCall& c) {
  const std::string species = read_text(c.args, "species");
  // Checked against the last accepted place, so a client cannot register a species that does not
  // live where the player stands.
  const auto here = WildSpawns::species_in(c.rec.loc);
  if (species.empty() || std::find(here.begin(), here.end(), species) == here.end()) {
    return refuse("Aucune créature de cette espèce ici.");
  }
  // A species already known still answers success, with "new" false and changed false, so no sync
  // or save follows.
  const bool fresh = c.gs.discover(species);
  return act_result(true, "", {{"new", fresh}}, fresh);
}

ActResult act_breed(ActCall& c) {
  // The log's length tells a real birth from a resent request: 3 entries before and 4 after is a
  // new egg, while 3 and 3 answers the earlier egg and marks nothing as changed. A log that is no
  // array counts as 0.
  const size_t logged = c.gs.breeding_log.is_array() ? c.gs.breeding_log.size() : 0;
  const GameState::BreedResult r =
      c.gs.breed(read_text(c.args, "a"), read_text(c.args, "b"), c.op, make_server_seed());
  if (!r.ok) return refuse(r.reason);
  // The same operation id answers the egg of its first run and makes nothing new.
  const bool fresh = c.gs.breeding_log.is_array() && c.gs.breeding_log.size() > logged;
  return act_result(true, "",
                    {{"egg", r.egg ? r.egg->creature_uuid : ""},
                     {"nickname", r.egg ? r.egg->nickname : ""}},
                    fresh);
}

struct NamedHandler {
  std::string_view kind;
  ServerActs::Handler handler;
};

// Being listed here is not enough to run: run_act() also wants the kind in act_table(), which
// reads its arguments. The order is free, as find() compares whole names.
const NamedHandler HANDLERS[] = {
    {"care", act_care},
    {"swap", act_swap},
    {"harvest", act_harvest},
    {"cook", act_cook},
    {"plant", act_plant},
    {"remedy", act_remedy},
    {"release", act_release},
    {"team_add", act_team<&GameState::add_to_team>},
    {"team_remove", act_team<&GameState::remove_from_team>},
    {"team_lead", act_team<&GameState::set_lead>},
    {"build_zone", act_build_zone},
    {"decor_buy", act_decor_buy},
    {"decor_place", act_decor_place},
    {"decor_move", act_decor_move},
    {"decor_store", act_decor_store},
    {"trick", act_trick},
    {"adopt_visitor", act_adopt_visitor},
    {"home_gift", act_home_gift},
    {"rename", act_rename},
    {"rest", act_rest},
    {"quest_accept", act_quest_accept},
    {"quest_claim", act_quest_claim},
    {"discover", act_discover},
    {"breed", act_breed},
    {"duel_start", ServerActs::duel_start},
    {"tame_start", ServerActs::tame_start},
    {"tame_step", ServerActs::tame_step},
    {"tame_leave", ServerActs::tame_leave},
    {"battle_start", ServerActs::battle_start},
    {"battle_step", ServerActs::battle_step},
};

}  // namespace

// For operations that answer "" on success and a reason otherwise: "" gives a success marked as
// changed, any text a refusal marked as unchanged.
ActResult text_result(const std::string& refusal) {
  const bool ok = refusal.empty();
  return act_result(ok, refusal, Json::object(), ok);
}

// changed is separate from ok because an act can succeed and alter nothing, as a repeated
// discovery does. It decides whether handle_act() syncs and saves.
ActResult act_result(bool ok, std::string message, Json reply, bool changed) {
  ActResult r;
  if (ok) {
    r = ActResult::success(std::move(message), std::move(reply));
  } else {
    r = ActResult::refusal(std::move(message));
    // A refusal keeps its reply too, so a failed harvest still carries "got".
    if (reply.is_object()) r.reply = std::move(reply);
  }
  r.changed = changed;
  return r;
}

ServerActs::Handler ServerActs::find(std::string_view kind) {
  for (const auto& h : HANDLERS) {
    if (h.kind == kind) return h.handler;
  }
  // Trades and rooms keep their own lookups, tried once the table has no match. run_act() handles
  // a null result.
  if (const Handler h = trade_handler(kind)) return h;
  return find_room_act(kind);
}

// --- the envelope ----------------------------------------------------------------------------

void GameServer::handle_act(const PeerPtr& rec, const ActMsg& act) {
  // The cut id is used for the lookup, the memory and the reply, so all three agree on the same
  // key.
  const std::string op = cut_op(act.op);
  const std::string& kind = act.kind;
  ++stats_["acts"];
  if (!op_acceptable(op)) {
    return send(*rec, finish_act_reply(act_refusal(TEXT_BAD_OP), op, kind).reply);
  }
  // A resent act gets the stored reply and stops here; running it again could, for example, claim
  // or cook twice. The cache belongs to the account, so this holds across reconnections.
  if (const Json* remembered = rec->ops ? rec->ops->find(op) : nullptr) {
    return send(*rec, *remembered);
  }
  // This refusal is not remembered, so the same id can be sent again after the commit and will
  // then run.
  if (rec->trade_committing()) {
    return send(*rec, finish_act_reply(act_refusal(TEXT_TRADE_COMMITTING), op, kind).reply);
  }
  // Brings the state up to the present first, so the act is judged on current values.
  simulate(*rec);
  ActResult result = run_act(*rec, kind, act.args, op);
  result.op = op;
  result.kind = kind;
  const Json reply = result.to_json(true);
  // Stored before sending: if the connection drops and the reply is lost, a resend still finds it.
  // Refusals from run_act() are remembered as well, so a new attempt needs a new id.
  if (rec->ops) rec->ops->remember(op, reply);
  if (result.changed) {
    rec->dirty = true;
    // The new save goes ahead of the reply, so the client already holds the changed state when it
    // reads the result.
    send(*rec, SyncMsg{record_save(*rec, true)}.to_json());
  }
  send(*rec, reply);
  // Started once the result is out, so that "saved" can never overtake it.
  if (result.changed) flush(rec);
}

ActResult GameServer::run_act(PeerRecord& rec, const std::string& kind, const Json& args,
                              const std::string& op) {
  const ActKind* entry = act_table().find(kind);
  const ServerActs::Handler handler = ServerActs::find(kind);
  // Also covers a player whose state is not loaded; the dereference of gs below relies on it.
  if (!entry || !handler || !rec.gs) return ActResult::refusal(TEXT_UNKNOWN_ACT);
  // Handlers get the arguments as the table entry read them, not the client's raw JSON.
  const Json read = entry->read_args(args);
  ActCall call{*this, rec, *rec.gs, read, op};
  return handler(call);
}

// Answers with a StateMsg instead of an act reply and cares for the companion, as no target is
// passed. The id is only echoed: no remembered reply is looked up or stored.
void GameServer::handle_care(PeerRecord& rec, const CareMsg& care) {
  StateMsg state;
  state.op = cut_op(care.op);
  const auto& effects = tables_.balance->action_effects;
  if (!rec.gs || effects.find(care.action) == effects.end()) {
    state.message = TEXT_UNKNOWN_ACT;
    return send(rec, state.to_json());
  }
  // Tested after the check on gs, because the answer reads the companion from it.
  if (rec.trade_committing()) {
    // The commit stores the save as it was when it started: a care now would be lost.
    state.message = TEXT_TRADE_COMMITTING;
    state.companion = rec.gs->companion ? rec.gs->companion->to_dict() : Json::object();
    return send(rec, state.to_json());
  }
  simulate(rec);
  rec.last_msg.clear();
  state.ok = rec.gs->perform_action(care.action);
  if (state.ok) rec.dirty = true;  // the periodic flush writes it
  state.message = state.ok ? "" : rec.last_msg;
  // Read after the action so the client sees its effect; a player without a companion gets {}.
  state.companion = rec.gs->companion ? rec.gs->companion->to_dict() : Json::object();
  send(rec, state.to_json());
}

}  // namespace tolvary
