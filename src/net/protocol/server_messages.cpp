/*
 * Converts each server message between its struct and its JSON object. Each message's to_json
 * writes its TYPE under "t", but the readers do not check it, so the caller must choose the struct
 * by type first. Readers turn missing or wrong values into defaults. Minigame, duel and visit
 * messages gather their fields into one object, which keep_state_keys then reduces to the keys of
 * the current state; fields left out that way come back as defaults.
 */
#include "net/protocol/server_messages.h"

#include <initializer_list>
#include <string_view>

#include "net/protocol/client_messages.h"
#include "net/protocol/limits.h"

namespace tolvary {

namespace {

// One row of a state table. The keys refer to an array that may live only as long as the call that
// builds the table, so rows must not be stored for later.
struct StateKeys {
  const char* state;
  std::initializer_list<const char*> keys;
};

// Keeps "t", "id", "state" and the keys of the message's state; an unknown state keeps all,
// so that nothing is lost.
Json keep_state_keys(const Json& full, const std::string& state,
                     std::initializer_list<StateKeys> table) {
  // Only keys present in full are copied, so a table may name keys that a message lacks: a visit
  // has no "id", and its "home" can be missing. A minigame in state "score" goes out as "t", "id",
  // "state" and "them".
  for (const auto& row : table) {
    if (state != row.state) continue;
    Json out = Json::object();
    for (const char* key : {"t", "id", "state"}) {
      if (full.contains(key)) out[key] = full[key];
    }
    for (const char* key : row.keys) {
      if (full.contains(key)) out[key] = full[key];
    }
    return out;
  }
  return full;
}

uint32_t read_seed(const Json& j) {
  // The bounds keep the value within 0 to 4294967295, so the cast loses nothing. read_wire_int
  // would stop at 2147483647, short of the seeds that use the top bit.
  return static_cast<uint32_t>(read_int(j, "seed", 0, 0, WIRE_U32_HI));
}

Json records_json(const std::vector<Json>& records) {
  Json list = Json::array();
  for (const auto& r : records) list.push_back(r);
  return list;
}

// The first two entries of the list under key, each read by read_entry; missing ones keep
// their default.
template <typename T, typename Read>
std::array<T, 2> read_pair(const Json& j, std::string_view key, Read read_entry) {
  std::array<T, 2> out{};
  const Json& list = read_list(j, key);
  // Position carries meaning here, so an unreadable entry keeps its place instead of being skipped
  // as in wire_object_entries. A list of one fills only out[0], and entries past the second are
  // ignored.
  for (size_t i = 0; i < 2 && i < list.size(); ++i) out[i] = read_entry(list[i]);
  return out;
}

}  // namespace

// --- welcome, error, pong ----------------------------------------------------------------

Json WelcomeMsg::to_json() const {
  // companion and save can hold any JSON type in the struct; the two guards make sure an object is
  // sent.
  return {{"t", TYPE},
          {"proto", proto},
          {"id", id},
          {"player", player},
          {"server_time", server_time},
          {"revision", revision},
          {"companion", companion.is_object() ? companion : Json::object()},
          {"save", save.is_object() ? save : Json::object()},
          {"wild_day", wild_day}};
}

WelcomeMsg WelcomeMsg::from_json(const Json& j) {
  WelcomeMsg m;
  // A missing version reads as 0, which differs from PROTOCOL and so cannot pass for a match.
  m.proto = read_wire_int(j, "proto", 0);
  m.id = read_int(j, "id", 0, 0, INT_HI);
  m.player = read_text(j, "player");
  m.server_time = read_real(j, "server_time", 0);
  m.revision = read_int(j, "revision", 0, 0, INT_HI);
  m.companion = read_wire_record(j, "companion");
  m.save = read_wire_record(j, "save");
  m.wild_day = read_int(j, "wild_day", 0);
  return m;
}

Json ErrorMsg::to_json() const {
  return {{"t", TYPE}, {"code", code}};
}

ErrorMsg ErrorMsg::from_json(const Json& j) {
  return {read_text(j, "code", "", ERROR_CODE_CUT)};
}

Json PongMsg::to_json() const {
  return {{"t", TYPE}, {"server_time", server_time}};
}

PongMsg PongMsg::from_json(const Json& j) {
  return {read_real(j, "server_time", 0)};
}

// --- state, result, sync, saved ----------------------------------------------------------

Json StateMsg::to_json() const {
  Json j = {{"t", TYPE}, {"op", op}, {"ok", ok}, {"message", message}};
  if (companion) j["companion"] = companion->is_object() ? *companion : Json::object();
  return j;
}

StateMsg StateMsg::from_json(const Json& j) {
  StateMsg m;
  m.op = read_text(j, "op", "", OP_MAX_CHARS);
  m.ok = read_bool(j, "ok", false);
  m.message = read_text(j, "message");
  // The key's presence is tested apart from its content: without the key companion stays none,
  // while a value of the wrong type, such as a number, gives {}.
  if (has_key(j, "companion")) m.companion = read_wire_record(j, "companion");
  return m;
}

Json ResultMsg::to_json() const {
  // Starts from the reply keys and writes the fixed ones over them, so a reply key cannot replace
  // a fixed one. With ok false, an extra of {"ok": true, "gold": 5} goes out with "ok" false and
  // "gold" 5.
  Json j = extra.is_object() ? extra : Json::object();
  j["t"] = TYPE;
  j["op"] = op;
  j["kind"] = kind;
  j["ok"] = ok;
  j["message"] = message;
  return j;
}

ResultMsg ResultMsg::from_json(const Json& j) {
  ResultMsg m;
  m.op = read_text(j, "op", "", OP_MAX_CHARS);
  m.kind = read_text(j, "kind", "", ACT_KIND_CUT);
  m.ok = read_bool(j, "ok", false);
  m.message = read_text(j, "message");
  // A new fixed key must join this list too, or it would also turn up in extra.
  m.extra = wire_object_without(j, {"t", "op", "kind", "ok", "message"});
  return m;
}

Json SyncMsg::to_json() const {
  return {{"t", TYPE}, {"save", save.is_object() ? save : Json::object()}};
}

SyncMsg SyncMsg::from_json(const Json& j) {
  return {read_wire_record(j, "save")};
}

Json SavedMsg::to_json() const {
  return {{"t", TYPE}, {"revision", revision}};
}

SavedMsg SavedMsg::from_json(const Json& j) {
  return {read_int(j, "revision", 0, 0, INT_HI)};
}

// --- players, correction -----------------------------------------------------------------

Json PlayersEntry::to_json() const {
  Json j = {{"id", id}, {"name", name}};
  // Motion is written rounded, so an x of 1.234 reads back as 1.23 and the entry no longer
  // compares equal to the one sent.
  put_motion(j, x, z, ry, s);
  return j;
}

PlayersEntry PlayersEntry::from_json(const Json& j) {
  // Values go to fields by position, so this order must follow the declaration of PlayersEntry;
  // two swapped doubles would still compile.
  return {read_int(j, "id", 0, 0, INT_HI),
          read_text(j, "name"),
          read_real(j, "x", 0),
          read_real(j, "z", 0),
          read_real(j, "ry", 0),
          read_real(j, "s", 0)};
}

Json PlayersMsg::to_json() const {
  Json entries = Json::array();
  for (const auto& p : list) entries.push_back(p.to_json());
  return {{"t", TYPE}, {"loc", loc}, {"list", entries}};
}

PlayersMsg PlayersMsg::from_json(const Json& j) {
  PlayersMsg m;
  m.loc = read_text(j, "loc");
  for (const auto& entry : read_wire_records(j, "list"))
    m.list.push_back(PlayersEntry::from_json(entry));
  return m;
}

Json CorrectionMsg::to_json() const {
  return {{"t", TYPE}, {"x", x}, {"z", z}};
}

CorrectionMsg CorrectionMsg::from_json(const Json& j) {
  return {read_real(j, "x", 0), read_real(j, "z", 0)};
}

// --- trade -------------------------------------------------------------------------------

Json TradeMsg::to_json() const {
  // Not reduced by state: a "cancelled" trade also carries both offers, with {} for a side that
  // has no creature.
  return {{"t", TYPE},
          {"id", id},
          {"state", state},
          {"message", message},
          {"partner", partner},
          {"mine", summary_json(mine)},
          {"theirs", summary_json(theirs)},
          {"mine_items", wire_items_json(mine_items)},
          {"theirs_items", wire_items_json(theirs_items)},
          {"ok_me", ok_me},
          {"ok_them", ok_them}};
}

TradeMsg TradeMsg::from_json(const Json& j) {
  TradeMsg m;
  m.id = read_int(j, "id", 0, 0, INT_HI);
  m.state = read_text(j, "state");
  m.message = read_text(j, "message");
  m.partner = read_text(j, "partner");
  // read_object gives {} for a missing key, so a missing offer and an empty one both read as none.
  m.mine = CreatureSummary::from_json(read_object(j, "mine"));
  m.theirs = CreatureSummary::from_json(read_object(j, "theirs"));
  m.mine_items = read_wire_items(j, "mine_items");
  m.theirs_items = read_wire_items(j, "theirs_items");
  m.ok_me = read_bool(j, "ok_me", false);
  m.ok_them = read_bool(j, "ok_them", false);
  return m;
}

// --- minigame ----------------------------------------------------------------------------

Json MinigameMsg::to_json() const {
  const Json full = {
      {"t", TYPE},          {"id", id},           {"state", state},    {"game", game},
      {"partner", partner}, {"message", message}, {"seed", seed},      {"countdown", countdown},
      {"mine", mine},       {"them", them},       {"outcome", outcome}};
  // A new field needs a place in the full object and in the row of each state that sends it;
  // without the row, keep_state_keys drops it.
  return keep_state_keys(full, state,
                         {{"invite", {"game", "partner", "message"}},
                          {"start", {"game", "seed", "partner", "countdown"}},
                          {"score", {"them"}},
                          {"result", {"mine", "them", "outcome"}},
                          {"alone", {"message"}},
                          {"cancelled", {"message"}}});
}

MinigameMsg MinigameMsg::from_json(const Json& j) {
  // A key that the state does not send reads as its default: after "score", mine is 0 because it
  // was not sent, not because the score is 0. Look at state before using a field.
  MinigameMsg m;
  m.id = read_int(j, "id", 0, 0, INT_HI);
  m.state = read_text(j, "state");
  m.game = read_text(j, "game");
  m.partner = read_text(j, "partner");
  m.message = read_text(j, "message");
  m.seed = read_seed(j);
  // Whatever number arrives, the countdown stays within 0 to MG_COUNTDOWN seconds.
  m.countdown = read_real(j, "countdown", 0, 0, MG_COUNTDOWN);
  m.mine = read_int(j, "mine", 0, 0, WIRE_INT_HI);
  m.them = read_int(j, "them", 0, 0, WIRE_INT_HI);
  m.outcome = read_text(j, "outcome");
  return m;
}

// --- pvp ---------------------------------------------------------------------------------

Json PvpMsg::to_json() const {
  const Json full = {{"t", TYPE},
                     {"id", id},
                     {"state", state},
                     {"partner", partner},
                     {"message", message},
                     {"side", side},
                     {"seed", seed},
                     {"names", {names[0], names[1]}},
                     {"ids", {ids[0], ids[1]}},
                     {"teams", {records_json(teams[0]), records_json(teams[1])}},
                     {"turn_s", turn_s},
                     {"actions", {actions[0], actions[1]}},
                     {"turn", turn},
                     {"over", over},
                     {"result", result},
                     {"winner", winner}};
  // The empty "ready" row is needed: without it the state would count as unknown and the message
  // would carry all its keys, both teams included.
  return keep_state_keys(full, state,
                         {{"invite", {"partner", "message"}},
                          {"start", {"side", "seed", "names", "ids", "teams", "turn_s"}},
                          {"ready", {}},
                          {"turn", {"actions", "turn", "over", "result"}},
                          {"forfeit", {"winner", "message"}},
                          {"cancelled", {"message"}}});
}

PvpMsg PvpMsg::from_json(const Json& j) {
  PvpMsg m;
  m.id = read_int(j, "id", 0, 0, INT_HI);
  m.state = read_text(j, "state");
  m.partner = read_text(j, "partner");
  m.message = read_text(j, "message");
  // Kept to 0 or 1 so that it can index the pairs; a missing side reads as 0, the inviter.
  m.side = read_int(j, "side", 0, 0, 1);
  m.seed = read_seed(j);
  m.names = read_pair<std::string>(j, "names", [](const Json& v) { return to_text(v); });
  m.ids = read_pair<int64_t>(j, "ids", [](const Json& v) { return to_int(v, 0, 0, INT_HI); });
  // A team that is not a list reads as empty without moving the other: [5, [{}, 7]] gives an empty
  // first team and a second team of one record.
  m.teams = read_pair<std::vector<Json>>(j, "teams",
                                         [](const Json& v) { return wire_object_entries(v); });
  m.turn_s = read_wire_int(j, "turn_s", 0);
  m.actions = read_pair<std::string>(j, "actions",
                                     [](const Json& v) { return to_text(v, BATTLE_ACTION_CUT); });
  m.turn = read_int(j, "turn", 0, 0, WIRE_INT_HI);
  m.over = read_bool(j, "over", false);
  m.result = read_text(j, "result");
  // Of the known states only "forfeit" sends this. Elsewhere it reads as 0, which is also a valid
  // winner, so state must be tested first.
  m.winner = read_int(j, "winner", 0, 0, 1);
  return m;
}

// --- visit -------------------------------------------------------------------------------

Json VisitMsg::to_json() const {
  Json full = {
      {"t", TYPE}, {"state", state}, {"partner", partner}, {"role", role}, {"message", message}};
  // Added only when set, so a message without a home has no "home" key at all rather than an empty
  // one that would read back as a home.
  if (home) full["home"] = home->to_json();
  return keep_state_keys(
      full, state,
      {{"invite", {"partner"}}, {"start", {"role", "partner", "home"}}, {"end", {"message"}}});
}

VisitMsg VisitMsg::from_json(const Json& j) {
  VisitMsg m;
  m.state = read_text(j, "state");
  m.partner = read_text(j, "partner");
  m.role = read_text(j, "role");
  const Json* home = find_key(j, "home");
  // An empty object still counts as a home, one without decor or pets; a value of another type
  // leaves home as none.
  if (home && home->is_object()) m.home = VisitPayload::from_json(*home);
  m.message = read_text(j, "message");
  return m;
}

}  // namespace tolvary
