// Authentication, the per-player game state, the client save and the save writes.
#include <algorithm>

#include "base/log.h"
#include "base/strings.h"
#include "base/version.h"
#include "net/http_auth.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "rules/world/wild_spawns.h"
#include "server/game_server.h"

namespace tolvary {

namespace {

// Keys an older client does not know, newest first; each step applies to clients before its
// version and leaves the save at the version that client reads.
struct SaveCut {
  const char* before;
  std::vector<const char*> keys;
  int save_version;
};
const SaveCut SAVE_CUTS[] = {
    {"0.30.0", {"home"}, 10},          {"0.27.0", {"minigames"}, 9}, {"0.26.0", {"duels"}, 8},
    {"0.25.0", {"team", "zones"}, 7},  {"0.13.0", {"quests", "lost"}, 6},
};

}  // namespace

bool version_before(std::string_view version, std::string_view reference) {
  return !version.empty() && compare(version, reference) < 0;
}

Json save_for_version(Json save, std::string_view client_version) {
  if (!save.is_object()) return save;
  for (const SaveCut& cut : SAVE_CUTS) {
    // An empty version is an unknown client: it gets the whole save.
    if (!version_before(client_version, cut.before)) continue;
    for (const char* key : cut.keys) save.erase(key);
    save["save_version"] = cut.save_version;
  }
  return save;
}

std::unique_ptr<GameState> GameServer::new_player_state() {
  GameTables shared = tables_;
  // Each instance loads the trainer, minigame and home tables itself on first use.
  shared.trainer_defs.reset();
  shared.minigame_defs.reset();
  shared.home_defs.reset();
  auto gs = std::make_unique<GameState>(clock_, std::move(shared));
  gs->persist = false;
  return gs;
}

std::shared_ptr<OpCache> GameServer::account_ops(const std::string& email) {
  AccountOps& entry = account_ops_[email];
  if (!entry.cache) entry.cache = std::make_shared<OpCache>();
  entry.used = ++ops_clock_;
  // Forget the least recently used caches of accounts no connection holds any more.
  size_t offline = 0;
  for (const auto& [key, e] : account_ops_) offline += e.cache.use_count() == 1 ? 1 : 0;
  while (offline > OFFLINE_OP_CACHES) {
    auto oldest = account_ops_.end();
    for (auto it = account_ops_.begin(); it != account_ops_.end(); ++it) {
      if (it->second.cache.use_count() != 1 || it->first == email) continue;
      if (oldest == account_ops_.end() || it->second.used < oldest->second.used) oldest = it;
    }
    if (oldest == account_ops_.end()) break;
    account_ops_.erase(oldest);
    --offline;
  }
  return entry.cache;
}

// --- authentication ----------------------------------------------------------------------------

Task<void> GameServer::authenticate(std::weak_ptr<PeerRecord> weak, HelloMsg hello) {
  // The record still connected and not closing, or none: after every wait.
  const auto present = [weak]() -> PeerPtr {
    PeerPtr r = weak.lock();
    return r && !r->closed && r->close_at == 0 ? r : nullptr;
  };
  PeerPtr rec = present();
  if (!rec) co_return;
  if (hello.proto != PROTOCOL) co_return close_with(*rec, ServerError::PROTOCOL_MISMATCH);
  if (!bearer_token_ok(hello.token)) co_return close_with(*rec, ServerError::AUTH_FAILED);
  // A hello under way holds its slot, so concurrent hellos never pass the limit together.
  int taken = 0;
  for (const auto& [id, p] : peers_) {
    if (p != rec && (p->authenticated() || (p->authing && !p->closed && p->close_at == 0))) {
      ++taken;
    }
  }
  if (taken >= MAX_PLAYERS) co_return close_with(*rec, ServerError::SERVER_FULL);

  struct AuthMark {
    std::weak_ptr<PeerRecord> weak;
    ~AuthMark() {
      if (PeerPtr r = weak.lock()) r->authing = false;
    }
  } mark{weak};
  rec->authing = true;
  rec->auth_seq = next_auth_seq_++;
  rec->auth_email.clear();
  rec->auth_email_known = false;
  const uint64_t seq = rec->auth_seq;
  const std::string token = hello.token;
  rec.reset();

  // Who the token belongs to.
  const ApiReply me = co_await api_->request("GET", "/me", token, Json::object());
  if (!(rec = present())) co_return;
  if (me.status != 200) co_return close_with(*rec, ServerError::AUTH_FAILED);
  const std::string email = read_text(me.data, "email");
  std::string name = read_text(me.data, "display_name", "?");
  if (!has_key(me.data, "display_name")) name = "?";
  rec->auth_email = email;
  rec->auth_email_known = true;

  // A hello of the same account that started earlier finishes first (and is then replaced);
  // so does any earlier hello whose account is not known yet.
  const auto earlier_same = [this, seq, &email]() {
    for (const auto& [id, p] : peers_) {
      if (!p->authing || p->auth_seq >= seq || p->closed || p->close_at != 0) continue;
      if (!p->auth_email_known || p->auth_email == email) return true;
    }
    return false;
  };
  while (!email.empty() && earlier_same()) {
    rec.reset();
    co_await scheduler_.next_tick();
    if (!(rec = present())) co_return;
  }

  if (!email.empty()) {
    std::vector<PeerPtr> older;
    for (const auto& [id, p] : peers_) {
      if (p != rec && p->email == email) older.push_back(p);
    }
    for (const PeerPtr& p : older) close_with(*p, ServerError::REPLACED);
  }

  // The previous connection's final save lands before this one loads, when it ends in time.
  const int64_t wait_start = tick_();
  const auto previous_present = [this, &email, &weak]() {
    if (leaving_.count(email)) return true;
    const PeerPtr self = weak.lock();
    for (const auto& [id, p] : peers_) {
      if (p != self && p->email == email) return true;
    }
    return false;
  };
  while (!email.empty() && tick_() - wait_start < REJOIN_WAIT_MS && previous_present()) {
    rec.reset();
    co_await scheduler_.next_tick();
    if (!(rec = present())) co_return;
  }

  rec.reset();
  const ApiReply stored = co_await api_->request("GET", "/save", token, Json::object());
  if (!(rec = present())) co_return;
  const Json* data = find_key(stored.data, "data");
  if (stored.status != 200 || !data || data->is_null()) {
    co_return close_with(*rec, ServerError::NO_ONLINE_SAVE);
  }
  std::unique_ptr<GameState> gs = new_player_state();
  if (!data->is_object() || !gs->load_text(compact_text(*data))) {
    // Nothing of an unreadable save is kept: the instance is dropped whole.
    log_warning(strf("Sauvegarde en ligne illisible pour %s : partie non chargée.",
                     log_escape(name).c_str()));
    co_return close_with(*rec, ServerError::NO_COMPANION);
  }
  PeerRecord* raw = rec.get();
  rec->action_listener = gs->action_result.connect(
      [raw](const std::string&, bool, const std::string& message) { raw->last_msg = message; });

  rec->token = token;
  rec->email = email;
  rec->client_version = hello.version;
  if (hello.tz) rec->tz = static_cast<int>(std::clamp<int64_t>(*hello.tz, -720, 840));
  rec->player = name;
  rec->revision = read_int(stored.data, "revision", 0, 0, INT_HI);
  rec->gs = std::move(gs);
  // Replies are kept per account; an account the service did not name keeps its own.
  rec->ops = email.empty() ? std::make_shared<OpCache>() : account_ops(email);
  rec->gs->simulate_now();

  log_line(strf("TOLVARY_SERVER_JOIN %s (révision %lld)", log_escape(rec->player).c_str(),
                static_cast<long long>(rec->revision)));
  ++stats_["joins"];
  stats_["peak"] = std::max<int64_t>(stats_["peak"], authenticated_count());

  WelcomeMsg welcome;
  welcome.proto = PROTOCOL;
  welcome.id = rec->id;
  welcome.player = rec->player;
  welcome.server_time = clock_.now_utc();
  welcome.revision = rec->revision;
  welcome.companion = rec->gs->companion ? rec->gs->companion->to_dict() : Json::object();
  welcome.save = record_save(*rec, true);
  welcome.wild_day = WildSpawns::day_of(clock_.now_utc());
  send(*rec, welcome.to_json());
}

// --- the client save and the writes -----------------------------------------------------------

Json GameServer::record_save(PeerRecord& rec, bool for_client) {
  if (!rec.gs) return Json::object();
  if (!rec.loc.empty()) rec.gs->player_location = rec.loc;
  std::optional<Json> doc = parse_json(rec.gs->export_save_text());
  if (!doc || !doc->is_object()) return Json::object();
  return for_client ? save_for_version(std::move(*doc), rec.client_version) : std::move(*doc);
}

void GameServer::flush(const PeerPtr& rec) {
  if (!rec || rec->flushing || !rec->gs || rec->trade_committing()) return;
  scheduler_.spawn(write_saves(rec));
}

Task<void> GameServer::write_saves(PeerPtr rec) {
  rec->flushing = true;
  while (rec->dirty && !rec->token.empty()) {
    rec->dirty = false;
    simulate(*rec);
    Json body = {{"op_id", make_server_save_op_id()},
                 {"base_revision", rec->revision},
                 {"data", record_save(*rec, false)}};
    const ApiReply reply = co_await api_->request("PUT", "/save", rec->token, std::move(body));
    if (reply.status == 200) {
      ++stats_["saves"];
      rec->revision = read_int(reply.data, "revision", rec->revision + 1, 0, INT_HI);
      if (!rec->closed) send(*rec, SavedMsg{rec->revision}.to_json());
      continue;  // changes made meanwhile go out in the next round
    }
    rec->dirty = true;
    ++stats_["save_failures"];
    log_line(strf("TOLVARY_SERVER_SAVE_FAILED %s : %d %s", log_escape(rec->player).c_str(),
                  reply.status, log_escape(read_text(reply.data, "error", "", 64)).c_str()));
    break;
  }
  rec->flushing = false;
  release(rec);
}

void GameServer::release(const PeerPtr& rec) {
  if (!rec->closed || !rec->gs || rec->flushing || rec->trade_committing()) return;
  rec->gs.reset();
  const auto it = leaving_.find(rec->email);
  if (it != leaving_.end() && it->second == rec) leaving_.erase(it);
}

}  // namespace tolvary
