// Trades between two players standing together in a shared place: the room, its offers and
// acceptances, the cancellations, and the commit that stores both saves in one call of the
// account service, so that nobody ends up with both or neither.
#include <cmath>

#include "base/log.h"
#include "base/strings.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "rules/creature/creature_sim.h"
#include "rules/genetics/genetics.h"
#include "server/server_acts.h"

namespace tolvary {

namespace {

// Counts the entries as sent, so kinds with a count of zero use up the limit too.
constexpr size_t OFFER_KINDS_MAX = 4;
constexpr int64_t OFFER_COUNT_MAX = 999;
// A commit whose answer was lost on the way is sent again under the same operation id: the
// account service then answers the stored outcome instead of storing it twice.
constexpr int TRADE_COMMIT_ATTEMPTS = 3;

constexpr const char* TEXT_NO_TRADE = "Aucun échange en cours.";
constexpr const char* TEXT_BAD_OFFER = "Offre d'objets invalide.";
constexpr const char* TEXT_NOT_NOW = "Échange impossible pour le moment, réessayez.";

ActResult done() {
  return act_result(true, "");
}

std::string item_name(const EconomyBalance& economy, const std::string& item) {
  return utf8_lower(economy.name_of(item));
}

// The side's offered creature as both players see it; none when it is not a resident.
std::optional<CreatureSummary> summary_of(const PeerRecord* rec, const std::string& uuid) {
  // notify_trade passes a null record for a player who is gone, and an empty uuid for a side that
  // offers no creature; both give no summary.
  if (!rec || !rec->gs || uuid.empty()) return std::nullopt;
  // Looked up again for each message, so a creature that has left the residents since it was
  // offered no longer shows.
  const CreaturePtr c = rec->gs->find_resident(uuid);
  if (!c) return std::nullopt;
  const GameTables& t = rec->gs->tables;
  CreatureSummary s;
  s.uuid = c->creature_uuid;
  s.nickname = c->nickname;
  const SpeciesData* sp = t.species ? t.species->by_id(c->species_id) : nullptr;
  s.species = sp && !sp->display_name.empty() ? sp->display_name : c->species_id;
  s.level = CreatureSim::level_for(c->experience, *t.balance);
  s.stage = static_cast<int64_t>(c->life_stage);
  s.traits = Genetics::traits_line(c->genome);
  return s;
}

// An item offer as sent: "" and the counts, or the refusal.
std::string read_offer(const Json& items, const GameState& gs, ItemCounts& out) {
  // Everything in the offer comes from the client, so shape, names and counts are checked here
  // before the room sees them. The caller must drop out on a refusal, because entries accepted
  // earlier may already be in it.
  if (!items.is_object() || items.size() > OFFER_KINDS_MAX) return TEXT_BAD_OFFER;
  const EconomyBalance& economy = *gs.tables.economy;
  for (const auto& [item, value] : items.items()) {
    if (economy.items.find(item) == economy.items.end() || !value.is_number()) {
      return TEXT_BAD_OFFER;
    }
    const double count = value.get<double>();
    // Checked as a double before the cast, since converting an out-of-range or non-finite value to
    // an integer is undefined. 3.0 passes; 2.5, -1 and 1000 are refused.
    if (!std::isfinite(count) || count < 0 || count > OFFER_COUNT_MAX ||
        count != std::floor(count)) {
      return TEXT_BAD_OFFER;
    }
    const auto n = static_cast<int64_t>(count);
    if (n == 0) continue;
    // Checks the live inventory at offer time only; move_items checks again at the commit, as the
    // items may have been used in between.
    if (gs.inventory.count(item) < n) {
      return strf("Tu n'as pas assez de %s.", item_name(economy, item).c_str());
    }
    out[item] = n;
  }
  return "";
}

// Returns a reference into the document, creating the list when the key is missing and replacing a
// value of another type by an empty list.
Json& list_at(Json& doc, const char* key) {
  Json& list = doc[key];
  if (!list.is_array()) list = Json::array();
  return list;
}

Json& bag_of(Json& doc) {
  Json& inventory = doc["inventory"];
  if (!inventory.is_object()) inventory = Json::object();
  Json& items = inventory["items"];
  if (!items.is_object()) items = Json::object();
  return items;
}

// Moves one offered creature between the two save documents: "" or the refusal.
std::string move_creature(Json& from, Json& to, const std::string& uuid, int capacity) {
  // A side may give items only, so no creature is a success and not a refusal.
  if (uuid.empty()) return "";
  Json& source = list_at(from, "residents");
  // The size stands for "not found" until the search sets a real index.
  size_t at = source.size();
  for (size_t i = 0; i < source.size(); ++i) {
    if (read_text(source[i], "creature_uuid") == uuid) {
      at = i;
      break;
    }
  }
  if (at == source.size()) return "Cette créature n'est plus disponible.";
  Json& target = list_at(to, "residents");
  // Tested before anything is removed, so a refusal leaves both resident lists as they were. With
  // a capacity of 10, a target holding 9 accepts and one holding 10 refuses; a capacity of 0 or
  // less means no limit.
  if (capacity > 0 && target.size() >= static_cast<size_t>(capacity)) {
    return "Un des refuges est plein.";
  }
  // Copied out first, because the erase destroys the element in the source list.
  Json creature = source[at];
  source.erase(at);
  // The newcomer arrives as an ordinary resident, whatever place or companion mark its former save
  // gave it.
  creature["location"] = "refuge";
  creature["is_active_companion"] = false;
  target.push_back(std::move(creature));
  return "";
}

// Moves one side's offered items between the two bags: all of them, or none and the refusal.
std::string move_items(Json& from, Json& to, const ItemCounts& items,
                       const EconomyBalance& economy) {
  Json& source = bag_of(from);
  // This first pass only reads. Checking each item before the second pass moves any is what makes
  // the transfer all or nothing.
  for (const auto& [item, n] : items) {
    if (read_int(source, item, 0) < n) {
      return strf("Il n'y a plus assez de %s.", item_name(economy, item).c_str());
    }
  }
  Json& target = bag_of(to);
  for (const auto& [item, n] : items) {
    const int64_t left = read_int(source, item, 0) - n;
    // A count that reaches zero loses its key instead of staying at 0. Giving 2 of 5 to a bag
    // holding 1 leaves 3 and 3; giving all 5 erases the entry and leaves the other bag with 6.
    if (left <= 0) {
      source.erase(item);
    } else {
      source[item] = left;
    }
    target[item] = read_int(target, item, 0) + n;
  }
  return "";
}

}  // namespace

// Gives nullptr for a kind that is not a trade act. The lambdas capture nothing, which lets them
// convert to a plain handler.
ServerActs::Handler ServerActs::trade_handler(std::string_view kind) {
  if (kind == "trade_request") {
    return [](ActCall& c) { return c.server.trade_request(c.rec, read_int(c.args, "to", 0)); };
  }
  if (kind == "trade_offer") return [](ActCall& c) { return c.server.trade_offer(c.rec, c.args); };
  if (kind == "trade_accept") return [](ActCall& c) { return c.server.trade_accept(c.rec); };
  if (kind == "trade_cancel") return [](ActCall& c) { return c.server.trade_cancel(c.rec); };
  return nullptr;
}

// --- the acts ------------------------------------------------------------------------------------

ActResult GameServer::trade_request(PeerRecord& p, int64_t to) {
  // The room needs shared pointers to build its weak links, so the caller is looked up again by id
  // instead of using the reference.
  const PeerPtr self = find_peer(p.id);
  const PeerPtr q = find_peer(to);
  if (!self || !q || q == self || !q->authenticated() || !q->gs) {
    return ActResult::refusal("Ce gardien n'est plus là.");
  }
  if (!is_shared_place(p.loc) || q->loc != p.loc ||
      std::hypot(p.x - q->x, p.z - q->z) > TRADE_RANGE) {
    return ActResult::refusal(strf("Approche-toi de %s pour échanger.", q->player.c_str()));
  }
  // A player is in one trade at a time, and the room opens on both sides at once without waiting
  // for the other to agree, so both must be free.
  if (p.trade_open() || q->trade_open()) return ActResult::refusal("Un échange est déjà en cours.");
  auto room = std::make_shared<TradeRoom>();
  room->id = next_room_id_++;
  room->a = p.id;
  room->b = q->id;
  room->pa = self;
  room->pb = q;
  // Both records own the room while the room points back weakly, so no ownership cycle keeps them
  // alive.
  p.trade = room;
  q->trade = room;
  notify_trade(*room, "open", strf("%s propose un échange.", p.player.c_str()));
  return done();
}

ActResult GameServer::trade_offer(PeerRecord& p, const Json& args) {
  const std::shared_ptr<TradeRoom> room = p.trade;
  if (!room) return ActResult::refusal(TEXT_NO_TRADE);
  // The pre-commit write of this player lets its acts through; the offer stays as accepted.
  if (room->busy) return ActResult::refusal(TEXT_TRADE_COMMITTING);
  GameState& gs = *p.gs;
  // A missing or empty uuid means no creature and clears the one offered before, whereas missing
  // items keep the earlier ones. After an offer of a creature and 3 items, a message with only a
  // new uuid swaps the creature and keeps the 3 items.
  const std::string uuid = read_text(args, "uuid", "", 64);
  if (!uuid.empty()) {
    const CreaturePtr c = gs.find_resident(uuid);
    if (!c) {
      return ActResult::refusal(
          "Seules les créatures du refuge peuvent être échangées (pas ton compagnon).");
    }
    if (c->life_stage == Stage::EGG) return ActResult::refusal("Un œuf ne quitte pas son refuge.");
    if (gs.in_team(uuid)) {
      return ActResult::refusal("Retire-la d'abord de ton équipe (ordinateur du refuge).");
    }
  }
  const int side = room->side_of(p.id);
  if (const Json* items = find_key(args, "items")) {
    ItemCounts offer;
    // Read into a local and stored only once accepted. As the creature is also set further down, a
    // refused offer changes nothing in the room.
    if (const std::string why = read_offer(*items, gs, offer); !why.empty()) {
      return ActResult::refusal(why);
    }
    room->items[side] = std::move(offer);
  }
  room->give[side] = uuid;
  // Any new offer withdraws both acceptances, so nobody stays bound to terms that have changed
  // since they agreed.
  room->ok[0] = room->ok[1] = false;
  notify_trade(*room, "open", "");
  return done();
}

ActResult GameServer::trade_accept(PeerRecord& p) {
  const std::shared_ptr<TradeRoom> room = p.trade;
  if (!room) return ActResult::refusal(TEXT_NO_TRADE);
  if (room->busy) return ActResult::refusal(TEXT_TRADE_COMMITTING);
  if (!room->offers_something()) {
    return ActResult::refusal("Proposez au moins une créature ou un objet.");
  }
  room->ok[room->side_of(p.id)] = true;
  if (room->ok[0] && room->ok[1]) {
    // The act succeeds before the outcome is known; both players learn it later from the message
    // that ends commit_trade.
    scheduler_.spawn(commit_trade(room));
  } else {
    notify_trade(*room, "open", "");
  }
  return done();
}

ActResult GameServer::trade_cancel(PeerRecord& p) {
  // Answers success even when there is no trade or a commit is running; cancel_trade then does
  // nothing.
  cancel_trade(p, strf("%s a annulé l'échange.", p.player.c_str()));
  return done();
}

void GameServer::cancel_trade(PeerRecord& rec, const std::string& message) {
  const std::shared_ptr<TradeRoom> room = rec.trade;
  // A running commit cannot be cancelled, since the account service may already have stored it.
  if (!room || room->busy) return;
  // A record is detached only if it still holds this very room. The local shared pointer keeps the
  // room alive for the notice sent after both have let go.
  for (const PeerPtr& r : {room->pa.lock(), room->pb.lock()}) {
    if (r && r->trade == room) r->trade.reset();
  }
  // Covers a record that the room's weak pointers no longer reach.
  if (rec.trade == room) rec.trade.reset();
  notify_trade(*room, "cancelled", message);
}

// Sends each side its own view of the room: give[0] is "mine" for side 0 and "theirs" for side 1.
// A side whose record is gone is skipped, and the other then sees an empty partner name.
void GameServer::notify_trade(const TradeRoom& room, const std::string& state,
                              const std::string& message) {
  const PeerPtr recs[2] = {room.pa.lock(), room.pb.lock()};
  for (int side = 0; side < 2; ++side) {
    if (!recs[side]) continue;
    const int other = 1 - side;
    TradeMsg m;
    m.id = room.id;
    m.state = state;
    m.message = message;
    m.partner = recs[other] ? recs[other]->player : "";
    m.mine = summary_of(recs[side].get(), room.give[side]);
    m.theirs = summary_of(recs[other].get(), room.give[other]);
    m.mine_items = WireItems(room.items[side].begin(), room.items[side].end());
    m.theirs_items = WireItems(room.items[other].begin(), room.items[other].end());
    m.ok_me = room.ok[side];
    m.ok_them = room.ok[other];
    send(*recs[side], m.to_json());
  }
}

// --- the commit ----------------------------------------------------------------------------------

Task<void> GameServer::commit_trade(std::shared_ptr<TradeRoom> room) {
  // Held for the whole commit: a player who leaves meanwhile keeps its record until the end.
  const PeerPtr recs[2] = {room->pa.lock(), room->pb.lock()};
  // A player vanished between the second acceptance and this start. The survivor is detached
  // through cancel_trade, which works only because busy is not set yet.
  if (!recs[0] || !recs[1]) {
    room->ok[0] = room->ok[1] = false;
    for (const PeerPtr& r : recs) {
      if (r && r->trade == room) cancel_trade(*r, TEXT_NOT_NOW);
    }
    co_return;
  }
  PeerRecord& a = *recs[0];
  PeerRecord& b = *recs[1];
  // Set before the first wait, so that offers, acceptances and cancellations are refused while
  // this coroutine is suspended.
  room->busy = true;
  // Empty means go on. The first step that fails puts its text here, and the later steps are then
  // skipped down to the common ending.
  std::string outcome;

  // Writes already under way end first, so that the commit starts from the stored revisions.
  const int64_t wait_start = tick_();
  const auto writing = [&] { return a.flushing || b.flushing; };
  while (writing() && tick_() - wait_start < TRADE_WAIT_MS) co_await scheduler_.next_tick();
  // The wait may have run out, or a game may have been dropped during it, so both are checked
  // again before use.
  if (writing() || !a.gs || !b.gs) outcome = TEXT_NOT_NOW;

  // Unsaved changes are stored before the commit, which builds on the stored revisions.
  for (int i = 0; i < 2 && outcome.empty(); ++i) {
    PeerRecord& r = *recs[i];
    if (!r.dirty) continue;
    // Names the one player whose write is running, and goes back to 0 as soon as it ends.
    room->writing = r.id;
    co_await write_saves(recs[i]);
    room->writing = 0;
    // write_saves loops until nothing is dirty, so a record still dirty here has changes that
    // could not be stored, and its revision is no base for a commit.
    if (r.dirty || !r.gs) outcome = TEXT_NOT_NOW;
  }

  Json docs[2];
  if (outcome.empty()) {
    // Full saves, not cut down for a client version. The moves work on these copies, so a refusal
    // halfway leaves both running games untouched.
    docs[0] = record_save(a, false);
    docs[1] = record_save(b, false);
    const int capacity = a.gs->tables.balance->refuge_capacity;
    const EconomyBalance& economy = *a.gs->tables.economy;
    outcome = move_creature(docs[0], docs[1], room->give[0], capacity);
    // Sees the result of the first move. With a capacity of 10, a holding 10 and b holding 9 can
    // swap, since a is down to 9 when b's creature arrives.
    if (outcome.empty()) outcome = move_creature(docs[1], docs[0], room->give[1], capacity);
    if (outcome.empty()) outcome = move_items(docs[0], docs[1], room->items[0], economy);
    if (outcome.empty()) outcome = move_items(docs[1], docs[0], room->items[1], economy);
  }

  bool stored = false;
  if (outcome.empty()) {
    // Built once, outside the loop, so that each attempt carries the same operation id.
    const Json body = {
        {"op_id", make_trade_op_id()},
        {"strict_items", true},
        {"a", {{"token", a.token}, {"base_revision", a.revision}, {"data", docs[0]}}},
        {"b", {{"token", b.token}, {"base_revision", b.revision}, {"data", docs[1]}}}};
    ApiReply reply;
    for (int attempt = 0; attempt < TRADE_COMMIT_ATTEMPTS; ++attempt) {
      reply = co_await api_->request("POST", "/trade", a.token, body);
      // Only status 0 is sent again; any other status is an answer from the service, even an
      // error, and ends the loop.
      if (reply.status != 0) break;
    }
    if (reply.status == 200) {
      const Json& revisions = read_list(reply.data, "revisions");
      for (int i = 0; i < 2; ++i) {
        PeerRecord& r = *recs[i];
        // Used when the reply lacks a usable revision for this side: a save at 41 is then taken to
        // be at 42.
        const int64_t fallback = r.revision + 1;
        r.revision = i < static_cast<int>(revisions.size())
                         ? to_int(revisions[static_cast<size_t>(i)], fallback, 0, INT_HI)
                         : fallback;
        // The running game takes over the document the service has just stored. The trade stands
        // even if this load fails, which is only logged.
        if (!r.gs->load_text(compact_text(docs[i]))) {
          log_warning(strf("Partie échangée illisible pour %s.", log_escape(r.player).c_str()));
        }
        r.dirty = false;
      }
      stored = true;
      log_line(strf("TOLVARY_SERVER_TRADE %s <-> %s", log_escape(a.player).c_str(),
                    log_escape(b.player).c_str()));
    } else {
      // Also reached with status 0 after the last attempt; an empty message then gives the general
      // service error.
      const std::string said = read_text(reply.data, "message", "", 300);
      outcome = strf("Échange refusé : %s", said.empty() ? "erreur du service" : said.c_str());
      log_line(strf("TOLVARY_SERVER_TRADE_FAILED %d %s", reply.status,
                    log_escape(read_text(reply.data, "error", "", 64)).c_str()));
    }
  }

  // Must come before the flushes at the end, because flush and release return early while a trade
  // is committing.
  room->busy = false;
  for (const PeerPtr& r : recs) {
    if (r->trade == room) r->trade.reset();
  }
  if (stored) {
    for (const PeerPtr& r : recs) {
      if (r->closed) continue;
      // Each client gets its whole new save, cut to its version, then the revision, both ahead of
      // the closing trade message.
      send(*r, SyncMsg{record_save(*r, true)}.to_json());
      send(*r, SavedMsg{r->revision}.to_json());
    }
  }
  notify_trade(*room, stored ? "done" : "cancelled", stored ? "Échange réussi !" : outcome);
  // A player who left during the commit is saved (when anything is left unsaved) and released.
  for (const PeerPtr& r : recs) {
    // With nothing dirty, write_saves skips its loop and goes straight to release, which drops the
    // game and the leaving entry.
    if (r->closed) flush(r);
  }
}

}  // namespace tolvary
