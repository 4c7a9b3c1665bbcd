/*
 * Answers the account API's requests in two steps. The first judges a request by its head alone:
 * it finds the route, checks the method and, where the route asks for it, the session token. The
 * second parses the body and runs the operation against the store. What the first step learned,
 * the route and the caller, travels to the second in an admission, so nothing is looked up twice.
 * Failures come back as ready answers rather than exceptions, and login attempts are counted per
 * e-mail and per peer under one mutex, since requests may run on several threads.
 */
#include "accounts/account_service.h"

#include <algorithm>
#include <chrono>

#include "accounts/request_json.h"

#include "base/strings.h"

namespace tolvary {

namespace {

enum class Route {
  ACCOUNTS,
  SESSIONS_OPEN,
  SESSIONS_CLOSE,
  ME,
  SAVE_GET,
  SAVE_PUT,
  EXPORT,
  ACCOUNT_DELETE,
  TRADE
};

// One path and method pair. With auth set, the request needs a live session before its body is
// read; with hashes set, the HTTP layer runs it on the hashing threads instead of an event loop. A
// route that calls the password hasher therefore needs hashes set, or it would stall every
// connection of that loop.
struct RouteEntry {
  const char* path;
  const char* method;
  Route route;
  bool auth;
  bool hashes;
};

constexpr RouteEntry ROUTES[] = {
    {"/accounts", "POST", Route::ACCOUNTS, false, true},
    {"/sessions", "POST", Route::SESSIONS_OPEN, false, true},
    {"/sessions", "DELETE", Route::SESSIONS_CLOSE, true, false},
    {"/me", "GET", Route::ME, true, false},
    {"/save", "GET", Route::SAVE_GET, true, false},
    {"/save", "PUT", Route::SAVE_PUT, true, false},
    {"/export", "GET", Route::EXPORT, true, false},
    {"/account/delete", "POST", Route::ACCOUNT_DELETE, true, true},
    {"/trade", "POST", Route::TRADE, true, false},
};

int64_t system_utc() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ApiAnswer invalid_session() {
  return api_error(401, "invalid_token", "Session invalide ou expirée : reconnecte-toi.");
}

}  // namespace

// The body has a fixed code for programs and a French message for people. The HTTP session builds
// its own refusals with this too, so clients see one shape of error.
ApiAnswer api_error(int status, const char* code, const std::string& message) {
  ApiAnswer a;
  a.status = status;
  a.body = Json{{"error", code}, {"message", message}};
  return a;
}

ApiAnswer api_storage_failure() {
  return api_error(500, "storage_error", "Erreur interne du service : réessaie plus tard.");
}

ApiAnswer unreadable_body() {
  return api_error(400, "invalid_json",
                   "Requête illisible : le corps doit être un objet JSON (sans clé en double).");
}

// An empty clock falls back to the system time in whole seconds; passing one lets the caller
// control consent dates, session times and login windows.
AccountService::AccountService(AccountStore& store, const PasswordHasher& hasher, Clock clock,
                               LoginLimits limits)
    : store_(store),
      hasher_(hasher),
      clock_(clock ? std::move(clock) : Clock(system_utc)),
      limits_(limits) {}

// The same two steps as the HTTP session takes, in one call, for a request whose body is already
// there.
ApiAnswer AccountService::handle(const ApiRequest& request) {
  ApiAdmission admission;
  if (std::optional<ApiAnswer> refused = admit(request, admission)) return *refused;
  return serve(admission, request);
}

// Returns an answer when the request is refused, and nothing when it may go on to serve(). Only
// the head's path, method and authorization are used, so the body may still be unread.
std::optional<ApiAnswer> AccountService::admit(const ApiRequest& head, ApiAdmission& out) {
  const RouteEntry* entry = nullptr;
  std::string allow;
  // The loop doesn't stop at a match, because a 405 must list every method of the path: PATCH on
  // /sessions finds no entry but collects "POST, DELETE". An empty list afterwards means that no
  // row has this path, hence 404.
  for (const RouteEntry& r : ROUTES) {
    if (head.path != r.path) continue;
    allow += allow.empty() ? r.method : std::string(", ") + r.method;
    if (head.method == r.method) entry = &r;
  }
  if (allow.empty()) return api_error(404, "not_found", "Adresse inconnue.");
  if (entry == nullptr) {
    ApiAnswer a = api_error(405, "method_not_allowed", "Méthode non autorisée pour cette adresse.");
    a.allow = allow;
    return a;
  }
  // The HTTP session reuses one admission for all requests of a connection, so the previous
  // caller's data is wiped before this one is filled in.
  out = ApiAdmission{};
  out.route = static_cast<int>(entry->route);
  out.hashes = entry->hashes;
  if (entry->auth) return authenticate(bearer_token(head.authorization), out);
  return std::nullopt;
}

// Expects an admission that admit() has just filled without refusing; the token isn't checked
// again here.
ApiAnswer AccountService::serve(const ApiAdmission& admission, const ApiRequest& request) {
  const auto route = static_cast<Route>(admission.route);
  // A save is handed over as raw text, before the general parsing below, so put_save() deals with
  // the body itself.
  if (route == Route::SAVE_PUT) return put_save(admission, request.body);

  // A blank body counts as {}, which lets GET and DELETE requests come without one. A body such as
  // [1] is refused even though it is valid JSON, as the handlers read named fields.
  Json body = Json::object();
  if (!trim(request.body).empty()) {
    std::optional<Json> parsed = parse_body(request.body);
    if (!parsed || !parsed->is_object()) return unreadable_body();
    body = std::move(*parsed);
  }

  switch (route) {
    case Route::ACCOUNTS:
      return create_account(body);
    case Route::SESSIONS_OPEN:
      return open_session(body, request.peer);
    case Route::SESSIONS_CLOSE:
      return close_session(admission);
    case Route::ME:
      return me(admission);
    case Route::SAVE_GET:
      return get_save(admission);
    case Route::EXPORT:
      return export_data(admission);
    case Route::ACCOUNT_DELETE:
      return delete_account(admission, body);
    case Route::TRADE:
      return trade(admission, body);
    // Already handled above; named here so that the switch covers every route.
    case Route::SAVE_PUT:
      break;
  }
  return api_storage_failure();
}

// A malformed token is refused without asking the store. A storage failure answers 500, not 401,
// so a client isn't told to log in again over a session that may still be good.
std::optional<ApiAnswer> AccountService::authenticate(const std::string& token, Caller& caller) {
  if (!is_token_form(token)) return invalid_session();
  caller.token_digest = token_digest(token);
  switch (store_.session_account(caller.token_digest, caller.account_id)) {
    case StoreResult::OK:
      return std::nullopt;
    case StoreResult::FAILED:
      return api_storage_failure();
    default:
      return invalid_session();
  }
}

// The token was checked in admit(), but the account can disappear before serve() runs, so a
// missing one is treated as an invalid session. The failure answer is set only when this returns
// false.
bool AccountService::load_account(const Caller& caller, AccountRecord& account,
                                  ApiAnswer& failure) {
  switch (store_.find_account(caller.account_id, account)) {
    case StoreResult::OK:
      return true;
    case StoreResult::FAILED:
      failure = api_storage_failure();
      return false;
    default:
      failure = invalid_session();
      return false;  // deleted meanwhile
  }
}

// Once the account is found, a save that can't be loaded for whatever reason, a missing one
// included, counts as a storage failure.
bool AccountService::load_profile(const Caller& caller, AccountRecord& account, SaveRecord& save,
                                  ApiAnswer& failure) {
  if (!load_account(caller, account, failure)) return false;
  if (store_.load_save(caller.account_id, save) == StoreResult::OK) return true;
  failure = api_storage_failure();
  return false;
}

ApiAnswer AccountService::create_account(const Json& body) {
  AccountRecord account;
  account.email = normalise_email(read_text(body, "email"));
  if (!is_valid_email(account.email)) {
    return api_error(400, "invalid_email",
                     "Adresse e-mail invalide (exemple : gardien@exemple.fr).");
  }
  const std::string password = read_text(body, "password");
  const size_t length = utf8_length(password);
  if (length < MIN_PASSWORD_CHARS) {
    return api_error(400, "weak_password",
                     strf("Mot de passe trop court : %zu caractères minimum.", MIN_PASSWORD_CHARS));
  }
  if (length > MAX_PASSWORD_CHARS) {
    return api_error(400, "password_too_long",
                     strf("Mot de passe trop long : %zu caractères maximum.", MAX_PASSWORD_CHARS));
  }
  const Json& consent = read_object(body, "consent");
  account.privacy_version = trim(read_text(consent, "privacy_version", "", 32));
  account.minimum_age = read_bool(consent, "minimum_age", false);
  if (account.privacy_version.empty() || !account.minimum_age) {
    return api_error(400, "consent_required",
                     "Consentement requis : âge minimum et politique de confidentialité acceptée.");
  }
  account.display_name = clean_display_name(read_text(body, "display_name", "", 256));
  account.consent_utc = account.created_utc = clock_();

  const ApiAnswer taken =
      api_error(409, "email_taken", "Un compte existe déjà avec cette adresse e-mail.");
  AccountRecord existing;
  // This early lookup spares the cost of a hash for an address already in use. It can't settle a
  // race: two sign-ups may both find nothing here, and then the store's DUPLICATE below gives the
  // second the same 409.
  const StoreResult found = store_.find_account_by_email(account.email, existing);
  if (found == StoreResult::OK) return taken;
  if (found == StoreResult::FAILED) return api_storage_failure();

  const std::optional<std::string> hash = hasher_.hash(password);
  if (!hash) return api_storage_failure();
  account.password_hash = *hash;
  switch (store_.create_account(account)) {
    case StoreResult::OK:
      break;
    case StoreResult::DUPLICATE:
      return taken;
    default:
      return api_storage_failure();
  }
  ApiAnswer a;
  a.status = 201;
  a.body = Json{{"email", account.email}, {"display_name", account.display_name}};
  return a;
}

ApiAnswer AccountService::open_session(const Json& body, const std::string& peer) {
  const std::string email = normalise_email(read_text(body, "email"));
  const std::string password = read_text(body, "password");
  const ApiAnswer refused =
      api_error(401, "invalid_credentials", "E-mail ou mot de passe incorrect.");
  if (email.empty() || password.empty() || utf8_length(password) > MAX_PASSWORD_CHARS) {
    return refused;
  }
  // Counted before the hash, so that guesses past the rate cost nothing.
  if (std::optional<ApiAnswer> limited = begin_login(email, peer)) return *limited;
  AccountRecord account;
  const StoreResult found = store_.find_account_by_email(email, account);
  if (found == StoreResult::FAILED) return api_storage_failure();
  if (found != StoreResult::OK) {
    // An unknown address also goes through the hasher and gets the same refusal as a wrong
    // password, so that this reply doesn't reveal which of the two it was.
    hasher_.verify_dummy(password);
    return refused;
  }
  if (!hasher_.verify(account.password_hash, password)) return refused;
  forgive_login(email, peer);
  const std::string token = new_session_token();
  // The store receives only the digest; the token itself leaves in this answer, and later requests
  // are matched by digesting what they send.
  if (store_.add_session(account.id, token_digest(token), clock_()) != StoreResult::OK) {
    return api_storage_failure();
  }
  ApiAnswer a;
  a.body = Json{{"token", token}};
  return a;
}

// Counts one attempt and returns 0, or returns the seconds to wait without counting. Windows are
// fixed, starting at a key's first attempt. With a limit of 3 and a window of 60 s, attempts at
// 100, 105 and 110 pass; one at 130 gets 100 + 60 - 130 = 30, and one at 160 opens a new window.
int64_t AccountService::FailureCounter::begin(const std::string& key, int limit, int window_s,
                                              int64_t now) {
  // Bounded memory: expired windows go once a window, or when the table grows too large.
  if (now - pruned_utc_ >= window_s || entries_.size() > 100000) {
    std::erase_if(entries_, [&](const auto& e) { return now - e.second.window_start >= window_s; });
    pruned_utc_ = now;
  }
  Entry& e = entries_[key];
  if (e.count == 0 || now - e.window_start >= window_s) {
    e.window_start = now;
    e.count = 0;
  }
  if (e.count >= limit) return std::max<int64_t>(1, e.window_start + window_s - now);
  ++e.count;
  return 0;
}

// Takes back one attempt, or the key's whole count when clear is set. An entry that would drop to
// zero is erased rather than kept, and an unknown key is ignored, as its window may have been
// pruned meanwhile.
void AccountService::FailureCounter::forgive(const std::string& key, bool clear) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  if (clear || it->second.count <= 1) {
    entries_.erase(it);
  } else {
    --it->second.count;
  }
}

// Each attempt is counted as a failure in advance, and a successful login takes it back through
// forgive_login(). Counting first keeps parallel guesses from all passing before any of them has
// failed. The caller must not hold the mutex.
std::optional<ApiAnswer> AccountService::begin_login(const std::string& email,
                                                     const std::string& peer) {
  const int64_t now = clock_();
  std::lock_guard lock(logins_mutex_);
  int64_t wait = email_failures_.begin(email, limits_.per_email, limits_.window_s, now);
  if (wait == 0) {
    wait = address_failures_.begin(peer, limits_.per_address, limits_.window_s, now);
    // The e-mail's attempt was already counted, so it is returned when the peer is over its limit;
    // otherwise a blocked peer would use up the attempts of an account's owner.
    if (wait > 0) email_failures_.forgive(email, false);
  }
  if (wait == 0) return std::nullopt;
  ApiAnswer a = api_error(
      429, "too_many_attempts",
      strf("Trop de tentatives de connexion : réessaie dans %lld s.", static_cast<long long>(wait)));
  a.retry_after = static_cast<int>(std::min<int64_t>(wait, 86400));
  return a;
}

// The e-mail starts afresh, but the peer gets back only this one attempt: logging in to one
// account must not wipe out its failures on others.
void AccountService::forgive_login(const std::string& email, const std::string& peer) {
  std::lock_guard lock(logins_mutex_);
  email_failures_.forgive(email, true);
  address_failures_.forgive(peer, false);
}

// Only a storage failure is an error; a session that is already gone still answers ok, since the
// result is the one asked for.
ApiAnswer AccountService::close_session(const Caller& caller) {
  if (store_.remove_session(caller.token_digest) == StoreResult::FAILED)
    return api_storage_failure();
  ApiAnswer a;
  a.body = Json{{"ok", true}};
  return a;
}

ApiAnswer AccountService::me(const Caller& caller) {
  AccountRecord account;
  ApiAnswer failure;
  if (!load_account(caller, account, failure)) return failure;
  // The revision alone: a poll must not copy a save of megabytes.
  int64_t revision = 0;
  if (store_.save_revision(caller.account_id, revision) != StoreResult::OK) {
    return api_storage_failure();
  }
  ApiAnswer a;
  a.body = Json{{"email", account.email},
                {"display_name", account.display_name},
                {"save_revision", revision}};
  return a;
}

// A valid token isn't enough here: the password is verified again before anything is removed.
ApiAnswer AccountService::delete_account(const Caller& caller, const Json& body) {
  AccountRecord account;
  ApiAnswer failure;
  if (!load_account(caller, account, failure)) return failure;
  const std::string password = read_text(body, "password");
  if (password.empty() || utf8_length(password) > MAX_PASSWORD_CHARS ||
      !hasher_.verify(account.password_hash, password)) {
    return api_error(403, "wrong_password", "Mot de passe incorrect : compte conservé.");
  }
  const StoreResult removed = store_.delete_account(account.id);
  if (removed == StoreResult::FAILED) return api_storage_failure();
  // Another request deleted the account between the load above and this call, so the session no
  // longer stands for anyone.
  if (removed == StoreResult::MISSING) return invalid_session();
  ApiAnswer a;
  a.body = Json{{"ok", true}};
  return a;
}

}  // namespace tolvary
