/*
 * Keeps the player's account on this device and moves the game between it and the server, over
 * HTTP requests written as coroutines. Three values are shared by nearly everything here: the
 * token, the busy flag and the revision, which is the online save this device's game is based on,
 * or negative when it is based on none. Requests go through call_api(), and those that must not
 * overlap also through busy_call(). The client can be destroyed while a request is waiting, so
 * code that resumes checks a handle, or an empty result from busy_call(), before it touches a
 * member. Live play is left to a child session, which reports new revisions back.
 */
#include "client/online/online_client.h"

#include <sys/stat.h>

#include "base/file_io.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/strings.h"
#include "base/switches.h"
#include "client/online/online_session.h"
#include "engine/platform.h"
#include "engine/scene_tree.h"
#include "net/http_auth.h"
#include "net/protocol/errors.h"
#include "net/protocol/ids.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

constexpr const char* TEXT_UNREACHABLE = "Serveur injoignable : vérifie ta connexion.";

// The e-mail rule of the registration form.
bool mail_acceptable(const std::string& mail) {
  const size_t at = mail.find('@');
  if (at == std::string::npos || at == 0) return false;
  const size_t dot = mail.find('.', at + 1);
  if (dot == std::string::npos || dot == at + 1) return false;
  if (mail.back() == '.') return false;
  return mail.find(' ') == std::string::npos;
}

}  // namespace

OnlineClient::OnlineClient(GameState& game, Options options)
    : Node(NODE_NAME), game_(game), options_(std::move(options)) {
  const Switches args(options_.switches);
  api_url = args.has_value("--api-url=") ? args.value("--api-url=") : API_URL;
  const bool test = game_.test_mode;
  // Test mode has its own account and key files, so a test run never overwrites the player's
  // login.
  account_file = join_path(user_data_dir(), test ? "account_test.json" : "account.json");
  vault_ = std::make_unique<TokenVault>(
      join_path(user_data_dir(), test ? "account_test.key" : "account.key"),
      options_.use_secret_store);
  clipboard = [](const std::string& text) { return set_clipboard_text(text); };
  // Must come last: reading the file needs its path and the vault, and may write the file again.
  read_account_file();
}

OnlineClient::~OnlineClient() = default;

OnlineSession* OnlineClient::session() const { return session_.get(); }

void OnlineClient::ready() {
  if (!tree()) return;
  http_ = std::make_unique<HttpClient>(tree()->scheduler());
  game_.companion_adopted.connect_tracked(life(), [this] {
    // Only the adoption that follows start_over() sends the game. The flag drops before the upload
    // starts, so a later adoption does not force another one.
    if (!restart_pending_) return;
    restart_pending_ = false;
    start(restart_upload());
  });
  tree()->app_paused.connect_tracked(life(), [this] { start(auto_sync()); });
  tree()->close_requested.connect_tracked(life(), [this] {
    // The hold is taken while the signal is being handled and passed to the coroutine, which keeps
    // the window open until the last sync is over.
    start(finish_before_close(tree()->hold_close()));
  });
}

void OnlineClient::process(double dt) {
  if (http_) http_->poll();
  sync_timer_ += dt;
  if (sync_timer_ >= AUTO_SYNC_SECONDS) {
    // The timer restarts even when auto_sync() declines, so a refused sync is tried again a full
    // period later.
    sync_timer_ = 0;
    start(auto_sync());
  }
}

void OnlineClient::set_status(const std::string& text) {
  last_status_ = text;
  status_changed.emit(text);
}

std::string OnlineClient::error_text(const ApiReply& reply) const {
  // Status 0 stands for no HTTP answer at all, so there is no server message to look for.
  if (reply.status == 0) return TEXT_UNREACHABLE;
  if (has_key(reply.data, "message")) return read_text(reply.data, "message");
  return strf("Erreur %d.", reply.status);
}

// --- the account file ----------------------------------------------------------------------

void OnlineClient::read_account_file() {
  std::string text;
  if (!read_file(account_file, text)) return;
  const std::optional<Json> doc = parse_json(text);
  if (!doc || !doc->is_object()) return;
  email = read_text(*doc, "email");
  // A file without a revision reads as -1, which keeps upload() from replacing an online save
  // unasked.
  revision = read_int(*doc, "revision", -1);
  const std::string sealed = read_text(*doc, "token_sealed");
  if (!sealed.empty()) {
    // When the seal cannot be opened, the token stays empty but the e-mail and revision are kept:
    // the player is logged out, not forgotten.
    if (std::optional<std::string> opened = vault_->open(sealed)) {
      token = *opened;
    } else {
      log_warning("Connexion au compte illisible sur cet appareil : reconnecte-toi.");
    }
    return;
  }
  // An older file kept the token in clear: protect it at once.
  token = read_text(*doc, "token");
  if (!token.empty()) write_account_file();
}

void OnlineClient::write_account_file() {
  Json doc = {{"email", email}, {"revision", revision}};
  if (!token.empty()) {
    const std::string sealed = vault_->seal(token);
    // Without a key the token is kept for this run only: never written in clear.
    if (!sealed.empty()) doc["token_sealed"] = sealed;
  }
  // A failed write is only logged. The values in memory stay in use for this run.
  const std::string error = write_file_whole(account_file, save_text(doc));
  if (!error.empty()) {
    log_warning(error);
    return;
  }
  ::chmod(account_file.c_str(), 0600);
}

void OnlineClient::forget_session() {
  token.clear();
  // A revision belongs to one account's save. Keeping it would let the next login upload against a
  // number from another account.
  revision = -1;
  write_account_file();
  session_changed.emit();
}

// --- requests ------------------------------------------------------------------------------

Task<ApiReply> OnlineClient::call_api(std::string method, std::string path,
                                      std::optional<Json> body, bool auth) {
  // Before ready(), or without a tree, there is no HTTP client and the caller gets an empty reply.
  // The parameters are taken by value so that they live in the coroutine, not in a caller that may
  // have returned.
  if (!http_) co_return ApiReply{};
  HttpRequest req;
  req.method = std::move(method);
  req.url = api_url + path;
  req.headers.emplace_back("Content-Type", "application/json");
  if (auth) {
    const std::string bearer = bearer_header_value(token);
    if (bearer.empty()) {
      // A token that fails the check never goes into a header.
      ApiReply refused;
      // The refusal is shaped like a server's 401, so refresh() ends the session just as it would
      // for a real one.
      refused.status = 401;
      refused.data = Json{{"message", TEXT_SESSION_REFUSED}};
      co_return refused;
    }
    req.headers.emplace_back("Authorization", bearer);
  }
  if (body) req.body = compact_text(*body);
  req.timeout_ms = int64_t(TIMEOUT * 1000);
  Pending<HttpAnswer> pending = http_->fetch(std::move(req));
  const HttpAnswer answer = co_await pending;
  co_return api_reply_of(answer);
}

Task<std::optional<ApiReply>> OnlineClient::busy_call(std::string status, Task<ApiReply> call,
                                                      int expected) {
  // An empty result means either that the client is gone or that the status was not the expected
  // one, already shown to the player. Callers must then return without touching a member. With
  // `expected` 0 any reply is handed back for the caller to sort out.
  const Handle<OnlineClient> self = handle<OnlineClient>();
  busy = true;
  // An empty text leaves the previous message on screen, as in the second request of upload().
  if (!status.empty()) set_status(status);
  const ApiReply reply = co_await call;
  // Must precede the next line, which would otherwise write into a destroyed object.
  if (!self) co_return std::nullopt;
  busy = false;
  if (expected != 0 && reply.status != expected) {
    set_status(error_text(reply));
    co_return std::nullopt;
  }
  co_return reply;
}

std::string OnlineClient::registration_problem(const std::string& mail,
                                               const std::string& password,
                                               const std::string& display_name, bool consent) {
  if (!mail_acceptable(trim(mail))) return "Adresse e-mail invalide (exemple : gardien@exemple.fr).";
  // Counts characters, not bytes: ten "é" are 20 bytes but 10 characters, and pass. The password
  // is not trimmed, so its spaces count.
  const size_t typed = utf8_length(password);
  if (typed < 10) {
    return strf("Mot de passe trop court : 10 caractères minimum (%zu saisis).", typed);
  }
  // An empty name is no problem here, since register_account() replaces it with a default.
  if (utf8_length(trim(display_name)) > 32) {
    return "Nom de gardien trop long (32 caractères maximum).";
  }
  if (!consent) {
    return strf("Coche la case « au moins %d ans et politique acceptée ».", MINIMUM_AGE);
  }
  return "";
}

Task<bool> OnlineClient::register_account(std::string mail, std::string password,
                                          std::string display_name, bool consent) {
  if (busy) co_return false;
  const std::string problem = registration_problem(mail, password, display_name, consent);
  if (!problem.empty()) {
    set_status(problem);
    co_return false;
  }
  const std::string trimmed = trim(mail);
  std::string name = trim(display_name);
  if (name.empty()) name = "Gardien";
  const Json body = {{"email", trimmed},
                     {"password", password},
                     {"display_name", name},
                     {"consent", {{"privacy_version", PRIVACY_VERSION}, {"minimum_age", true}}}};
  // The client is free again before the login, which would otherwise find it busy.
  Task<std::optional<ApiReply>> call =
      busy_call("Création du compte…", call_api("POST", "/accounts", body), 201);
  if (!co_await call) co_return false;
  Task<bool> logged = login(trimmed, password);
  co_return co_await logged;
}

Task<bool> OnlineClient::login(std::string mail, std::string password) {
  if (busy) co_return false;
  const Handle<OnlineClient> self = handle<OnlineClient>();
  const Json body = {{"email", mail}, {"password", password}};
  Task<std::optional<ApiReply>> call =
      busy_call("Connexion…", call_api("POST", "/sessions", body), 200);
  const std::optional<ApiReply> reply = co_await call;
  if (!reply) co_return false;
  const std::string given = read_text(reply->data, "token");
  // Checked before anything is stored, so a malformed token leaves the current login as it was.
  if (!bearer_token_ok(given)) {
    set_status(TEXT_SESSION_REFUSED);
    co_return false;
  }
  email = utf8_lower(trim(mail));
  token = given;
  // Logging in does not tie the local game to the online one. Until an upload or a download does,
  // auto_sync() sends nothing.
  revision = -1;
  write_account_file();
  session_changed.emit();
  Task<ApiReply> me = refresh();
  co_await me;
  co_return static_cast<bool>(self);
}

Task<void> OnlineClient::logout() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  // No game session stays open on a token about to be revoked.
  if (OnlineSession* s = session()) s->leave();
  if (is_logged_in()) {
    Task<ApiReply> call = call_api("DELETE", "/sessions", std::nullopt, true);
    // The reply is not read: the token is forgotten on this device even when the server cannot be
    // reached.
    co_await call;
    if (!self) co_return;
  }
  forget_session();
  set_status("Déconnecté.");
}

Task<ApiReply> OnlineClient::refresh() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  Task<ApiReply> call = call_api("GET", "/me", std::nullopt, true);
  const ApiReply reply = co_await call;
  if (!self) co_return reply;
  // Only a 401 ends the session. A lost connection or a server error just shows its message, so
  // being offline does not log the player out.
  if (reply.status == 401) {
    forget_session();
    set_status("Session expirée : reconnecte-toi.");
  } else if (reply.status == 200) {
    std::string name = read_text(reply.data, "display_name");
    if (!has_key(reply.data, "display_name")) name = email;
    set_status(strf("Connecté : %s (révision en ligne %lld).", name.c_str(),
                    static_cast<long long>(read_int(reply.data, "save_revision", 0))));
  } else {
    set_status(error_text(reply));
  }
  co_return reply;
}

Task<bool> OnlineClient::upload(bool force) {
  if (busy || !is_logged_in()) co_return false;
  Task<std::optional<ApiReply>> ask_me =
      busy_call("Envoi de la partie…", call_api("GET", "/me", std::nullopt, true), 200);
  const std::optional<ApiReply> me = co_await ask_me;
  if (!me) co_return false;
  const int64_t online = read_int(me->data, "save_revision", 0);
  // This device has never synced and the account already holds a save, so the player must choose
  // between downloading and forcing.
  if (revision < 0 && online > 0 && !force) {
    set_status(strf("Une partie existe déjà en ligne (révision %lld). Récupère-la, ou envoie "
                    "quand même pour la remplacer.",
                    static_cast<long long>(online)));
    co_return false;
  }
  // The base tells the server which save this one replaces. With local revision 3 and online 7, a
  // normal upload sends 3, which the server can refuse as stale, while a forced one sends 7 and so
  // claims to follow the newest. A first upload to an empty account sends 0.
  const int64_t base = (force || (revision < 0 && online == 0)) ? online : revision;
  const Json save = parse_json(game_.export_save_text()).value_or(Json::object());
  const Json body = {{"op_id", make_save_op_id()}, {"base_revision", base}, {"data", save}};
  // No status is expected here, because a 409 needs its own message below.
  Task<std::optional<ApiReply>> put = busy_call("", call_api("PUT", "/save", body, true), 0);
  const std::optional<ApiReply> answer = co_await put;
  if (!answer) co_return false;
  const ApiReply& reply = *answer;
  if (reply.status == 200) {
    // If the reply gives no revision, the next number is assumed: base 7 becomes 8.
    revision = read_int(reply.data, "revision", base + 1);
    write_account_file();
    set_status(strf("Partie envoyée (révision %lld).", static_cast<long long>(revision)));
    co_return true;
  }
  if (reply.status == 409 && read_text(reply.data, "error") == "stale_revision") {
    set_status("Un autre appareil a envoyé une version plus récente. Récupère-la, ou envoie "
               "quand même pour la remplacer.");
  } else {
    set_status(error_text(reply));
  }
  co_return false;
}

Task<bool> OnlineClient::download() {
  if (busy || !is_logged_in()) co_return false;
  Task<std::optional<ApiReply>> call =
      busy_call("Récupération de la partie…", call_api("GET", "/save", std::nullopt, true), 200);
  const std::optional<ApiReply> reply = co_await call;
  if (!reply) co_return false;
  const Json* data = find_key(reply->data, "data");
  // An account that never sent a game can answer 200 with no data, which is not an error.
  if (!data || data->is_null()) {
    set_status("Aucune partie en ligne pour ce compte.");
    co_return false;
  }
  if (!game_.import_save_text(compact_text(*data))) {
    set_status("Partie en ligne illisible.");
    co_return false;
  }
  // Set only once the import has worked. After a failed one the local game still rests on its old
  // revision, and claiming the new one would let the next upload replace a save this device never
  // loaded.
  revision = read_int(reply->data, "revision", 0);
  write_account_file();
  set_status(strf("Partie récupérée (révision %lld).", static_cast<long long>(revision)));
  co_return true;
}

Task<bool> OnlineClient::export_to_clipboard() {
  if (busy || !is_logged_in()) co_return false;
  Task<std::optional<ApiReply>> call =
      busy_call("Export de tes données…", call_api("GET", "/export", std::nullopt, true), 200);
  const std::optional<ApiReply> reply = co_await call;
  if (!reply) co_return false;
  // The replace handler swaps invalid UTF-8 for a substitute character, where the default one
  // would throw.
  const std::string text = reply->data.dump(2, ' ', false, Json::error_handler_t::replace);
  if (!clipboard || !clipboard(text)) {
    set_status("Impossible de copier dans le presse-papiers.");
    co_return false;
  }
  set_status(strf("Tes données ont été copiées dans le presse-papiers (%zu créatures).",
                  read_list(reply->data, "creatures").size()));
  co_return true;
}

Task<bool> OnlineClient::delete_account(std::string password) {
  if (busy || !is_logged_in()) co_return false;
  const Json body = {{"password", password}};
  Task<std::optional<ApiReply>> call =
      busy_call("Suppression du compte…", call_api("POST", "/account/delete", body, true), 200);
  if (!co_await call) co_return false;
  // The token is revoked with the account: leave the game session before forgetting it.
  if (OnlineSession* s = session()) s->leave();
  // Cleared before forget_session(), which writes the file: the e-mail is then gone from disk too,
  // whereas logout() keeps it.
  email.clear();
  forget_session();
  set_status("Compte et données en ligne supprimés. Ta partie reste sur cet appareil.");
  co_return true;
}

bool OnlineClient::join_game() {
  if (!is_logged_in()) return false;
  // The session is built once and reused by later joins, so its signals are connected a single
  // time and not once per join.
  if (!session_) {
    auto* s = make_child<OnlineSession>(&game_, options_.switches);
    session_ = s->handle<OnlineSession>();
    s->status_changed.connect_tracked(life(), [this](const std::string& text) { set_status(text); });
    s->connected_changed.connect_tracked(life(), [this](bool connected) {
      // The server may have saved again around the disconnection, so the revision is checked
      // afterwards.
      if (!connected) start(revision_update());
    });
    s->saved.connect_tracked(life(), [this](int64_t r) {
      revision = r;
      write_account_file();
    });
    session_created.emit(s);
  }
  return session_->join(token);
}

Task<void> OnlineClient::revision_update() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  co_await tree()->scheduler().sleep_ms(int64_t(REVISION_CHECK_DELAY * 1000));
  if (!self) co_return;
  Task<ApiReply> call = refresh();
  const ApiReply reply = co_await call;
  if (!self) co_return;
  if (reply.status != 200 || !has_key(reply.data, "save_revision")) co_return;
  const int64_t online = read_int(reply.data, "save_revision", 0);
  // The number only moves forward. With 12 here and 15 online it becomes 15, so the next upload is
  // not refused as stale. An equal or lower answer changes nothing.
  if (online > revision) {
    revision = online;
    write_account_file();
  }
}

Task<bool> OnlineClient::play_online() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  // A game already tied to the online save is sent first, so that the session starts from the
  // latest local progress. The result is not tested: joining goes ahead even if the upload fails.
  if (revision >= 0 && !is_playing_online()) {
    Task<bool> sent = upload(false);
    co_await sent;
    if (!self) co_return false;
  }
  co_return join_game();
}

bool OnlineClient::is_playing_online() const {
  const OnlineSession* s = session();
  return s && s->wants_online();
}

Task<void> OnlineClient::auto_sync() {
  // While online the server owns the online save.
  if (is_playing_online()) co_return;
  // A game with no known revision is never sent on its own, as that needs a choice from the
  // player. A request in progress also makes this sync give way until the next trigger.
  if (!is_logged_in() || revision < 0 || busy) co_return;
  Task<bool> sent = upload(false);
  co_await sent;
}

Task<void> OnlineClient::finish_before_close(std::shared_ptr<void> hold) {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  Task<void> sync = auto_sync();
  co_await sync;
  if (!self) co_return;
  // Runs whether or not the sync succeeded. If the client vanished during the wait, the early
  // return drops the hold along with the coroutine.
  game_.on_close();
  hold.reset();  // the window may close now
}

Task<void> OnlineClient::start_over() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  // Read before leave(), which may change the answer. The delay below applies only when there was
  // a session to leave.
  const bool was_online = is_playing_online();
  if (OnlineSession* s = session()) s->leave();
  if (was_online && tree()) {
    co_await tree()->scheduler().sleep_ms(int64_t(RESTART_JOIN_DELAY * 1000));
    if (!self) co_return;
  }
  // Set before the reset, so an adoption signalled at any point from then on is caught. That
  // signal leads to restart_upload(). Without a login the new game simply stays local.
  if (is_logged_in()) restart_pending_ = true;
  game_.reset_game();
}

Task<void> OnlineClient::restart_upload() {
  const Handle<OnlineClient> self = handle<OnlineClient>();
  // Forced, because the new game is meant to replace the online one whatever its revision.
  Task<bool> upload_task = upload(true);
  const bool sent = co_await upload_task;
  if (!self) co_return;
  // Joins only after a successful upload. Otherwise the server would still hold the game the
  // player has just abandoned.
  if (sent) join_game();
}

}  // namespace tolvary
