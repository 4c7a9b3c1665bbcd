// The save by revision, the data export and the two-sided trade commit.
#include <cmath>

#include "accounts/account_service.h"
#include "accounts/request_json.h"
#include "base/strings.h"

namespace tolvary {

namespace {

bool is_op_id_form(const std::string& op_id) {
  return op_id.size() <= MAX_OP_ID_CHARS && is_base64url_text(op_id);
}

// Reads "op_id"; false when it is present but not of the accepted form.
bool read_op_id(const Json& body, std::string& op_id) {
  // An absent or null id is accepted and leaves op_id empty, so an id is optional for put_save and
  // trade. On a false return op_id may already hold the rejected text, so callers must stop there.
  const Json* v = find_key(body, "op_id");
  if (v == nullptr || v->is_null()) {
    op_id.clear();
    return true;
  }
  if (!v->is_string()) return false;
  op_id = v->get<std::string>();
  return is_op_id_form(op_id);
}

ApiAnswer invalid_op_id() {
  return api_error(400, "invalid_op_id", "Identifiant d'opération invalide.");
}

// A retry must repeat its operation; another one under the same id is refused, not replayed.
ApiAnswer op_id_reused() {
  return api_error(409, "op_id_reused",
                   "Identifiant d'opération déjà utilisé par une autre opération : rien n'a été "
                   "enregistré.");
}

// A whole number of 0 or more, else -1.
int64_t read_base_revision(const Json& obj) {
  const Json* v = find_key(obj, "base_revision");
  if (v == nullptr || !v->is_number()) return -1;
  const double d = v->get<double>();
  // Read as a double first so that a fraction is refused, not rounded: 3 and 3.0 pass, 2.5 and -1
  // give -1. A number sent as a string was already turned away above.
  if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return -1;
  return to_int(*v, -1, 0, INT_HI);
}

// Every count of the bag ("inventory" "items") is a whole number of 0 or more.
bool items_are_whole(const Json& save) {
  // Stops at the first bad count: 2.0 passes, 2.5 or "2" does not. Only trade() asks for this
  // check, and put_save() does not apply it.
  const Json& items = read_object(read_object(save, "inventory"), "items");
  for (const auto& [id, count] : items.items()) {
    if (!count.is_number()) return false;
    const double d = count.get<double>();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return false;
  }
  return true;
}

ApiAnswer stale_save(int64_t current) {
  ApiAnswer a =
      api_error(409, "stale_revision",
                strf("Une version plus récente de la partie est déjà enregistrée (révision %lld).",
                     static_cast<long long>(current)));
  // The revision is repeated as a number in the body, so that a client need not extract it from
  // the message.
  a.body["revision"] = current;
  return a;
}

}  // namespace

// Revision 0 stands for an account with no save yet: the answer then carries null data and
// revision 0, which is the base a first put_save would send.
ApiAnswer AccountService::get_save(const Caller& caller) {
  SaveRecord save;
  if (store_.load_save(caller.account_id, save) != StoreResult::OK) return api_storage_failure();
  Json data = nullptr;
  if (save.revision > 0) {
    std::optional<Json> parsed = parse_json(save.data);
    // Stored text that no longer parses is answered as a storage failure, never as an empty game.
    if (!parsed) return api_storage_failure();
    data = std::move(*parsed);
  }
  ApiAnswer a;
  a.body = Json{{"data", std::move(data)}, {"revision", save.revision}};
  return a;
}

// Both ways of reading the request fill the same variables: body for the id and base revision,
// data_text for the save. The checks below then run once, whichever way was taken. An empty
// request skips both and is refused for its missing base revision.
ApiAnswer AccountService::put_save(const Caller& caller, const std::string& text) {
  // Clients send the save as the service stores it (compact, keys in order): checked in one
  // pass and kept as it came. Any other form is read in full and written again, which gives
  // the same stored text.
  Json body = Json::object();
  std::string data_text;
  bool data_is_object = false;
  bool has_data = false;
  std::vector<JsonMember> members;
  if (scan_compact_object(text, members)) {
    for (const auto& [key, value] : members) {
      if (key == "data") {
        has_data = true;
        // In compact text the first character is enough to recognise an object, so the save is
        // copied as a slice without building its tree.
        data_is_object = value.front() == '{';
        if (data_is_object) data_text.assign(value);
      } else if (key == "op_id" || key == "base_revision") {
        // Parsing without exceptions gives a discarded value on failure. It is neither null,
        // string nor number, so the readers below refuse it.
        body[std::string(key)] = Json::parse(value.begin(), value.end(), nullptr, false);
      }
    }
  } else if (!trim(text).empty()) {
    std::optional<Json> parsed = parse_body(text);
    if (!parsed || !parsed->is_object()) return unreadable_body();
    body = std::move(*parsed);
    if (const Json* data = find_key(body, "data")) {
      has_data = true;
      data_is_object = data->is_object();
      if (data_is_object) data_text = compact_text(*data);
    }
  }

  std::string op_id;
  if (!read_op_id(body, op_id)) return invalid_op_id();
  const int64_t base = read_base_revision(body);
  if (base < 0) {
    return api_error(400, "invalid_revision",
                     "Révision de base invalide : un nombre entier positif ou nul est attendu.");
  }
  if (!has_data || !data_is_object) {
    return api_error(400, "invalid_save", "Partie invalide : « data » doit être un objet JSON.");
  }
  // The store compares the revisions and writes in one call, so this method does no separate read
  // of the current revision. The revision that comes back is the new one on OK and the current one
  // on STALE.
  const WriteOutcome out = store_.write_save(caller.account_id, op_id, base, data_text, clock_());
  switch (out.result) {
    case StoreResult::OK: {
      ApiAnswer a;
      a.body = Json{{"revision", out.revision}};
      return a;
    }
    case StoreResult::STALE:
      return stale_save(out.revision);
    case StoreResult::CONFLICT:
      return op_id_reused();
    default:
      return api_storage_failure();
  }
}

ApiAnswer AccountService::export_data(const Caller& caller) {
  AccountRecord account;
  SaveRecord save;
  ApiAnswer failure;
  // Fills both records, or sets failure to the answer to send back.
  if (!load_profile(caller, account, save, failure)) return failure;
  Json data = nullptr;
  Json creatures = Json::array();
  // Creatures are gathered from the save, the companion first and then the residents, skipping an
  // empty companion and entries that are not objects. They are copied into their own list before
  // data is moved into the answer, so they appear both there and inside the save.
  if (save.revision > 0) {
    std::optional<Json> parsed = parse_json(save.data);
    if (!parsed) return api_storage_failure();
    data = std::move(*parsed);
    const Json& companion = read_object(data, "companion");
    if (!companion.empty()) creatures.push_back(companion);
    for (const Json& resident : read_list(data, "residents")) {
      if (resident.is_object()) creatures.push_back(resident);
    }
  }
  ApiAnswer a;
  // With no save yet, saved_utc and save are null and creatures is an empty list.
  a.body = Json{{"email", account.email},
                {"display_name", account.display_name},
                {"created_utc", account.created_utc},
                {"consent", Json{{"privacy_version", account.privacy_version},
                                 {"minimum_age", account.minimum_age},
                                 {"accepted_utc", account.consent_utc}}},
                {"save_revision", save.revision},
                {"saved_utc", save.revision > 0 ? Json(save.saved_utc) : Json(nullptr)},
                {"save", std::move(data)},
                {"creatures", std::move(creatures)}};
  return a;
}

// Checks run from the request's shape, to the caller, to the partner's session, and nothing is
// written before commit_trade. Sides keep their order throughout: index 0 is "a", the caller, and
// index 1 is "b".
ApiAnswer AccountService::trade(const Caller& caller, const Json& body) {
  std::string op_id;
  if (!read_op_id(body, op_id)) return invalid_op_id();
  const ApiAnswer malformed = api_error(
      400, "invalid_trade",
      "Échange invalide : « a » et « b » doivent porter « token », « base_revision » et « data ».");
  TradeSide sides[2];
  std::string tokens[2];
  const char* keys[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    const Json* side = find_key(body, keys[i]);
    if (side == nullptr || !side->is_object()) return malformed;
    const Json* token = find_key(*side, "token");
    const Json* data = find_key(*side, "data");
    sides[i].base_revision = read_base_revision(*side);
    if (token == nullptr || !token->is_string() || data == nullptr || !data->is_object() ||
        sides[i].base_revision < 0) {
      return malformed;
    }
    tokens[i] = token->get<std::string>();
    // strict_items is an option of the whole request, off by default, and when set it covers both
    // bags.
    if (read_bool(body, "strict_items", false) && !items_are_whole(*data)) {
      return api_error(400, "invalid_items",
                       "Échange invalide : un sac contient un nombre d'objets incorrect.");
    }
    sides[i].data = compact_text(*data);
  }
  // The first side must be the caller itself; the second a live session of another account.
  if (!is_token_form(tokens[0]) || token_digest(tokens[0]) != caller.token_digest) {
    return api_error(403, "token_mismatch",
                     "Échange refusé : le premier joueur n'est pas celui de la session.");
  }
  // The account comes from the session already established, not from the request.
  sides[0].account_id = caller.account_id;
  const ApiAnswer partner_gone =
      api_error(401, "partner_invalid_token", "La session de l'autre joueur n'est plus valide.");
  if (!is_token_form(tokens[1])) return partner_gone;
  // A failing store is kept apart from an ended session, so that the partner is not reported as
  // signed out when the lookup itself could not be done.
  switch (store_.session_account(token_digest(tokens[1]), sides[1].account_id)) {
    case StoreResult::OK:
      break;
    case StoreResult::FAILED:
      return api_storage_failure();
    default:
      return partner_gone;
  }
  // Checked on accounts, not tokens, since one account may hold two sessions with different
  // tokens. It has to wait until the lookup above has filled the second id.
  if (sides[1].account_id == sides[0].account_id) {
    return api_error(400, "same_account", "Un échange demande deux comptes différents.");
  }

  // Both saves go to the store in a single call under one operation id, because a trade written on
  // one side only would duplicate or lose what was exchanged.
  const TradeOutcome out = store_.commit_trade(op_id, sides[0], sides[1], clock_());
  switch (out.result) {
    case StoreResult::OK: {
      ApiAnswer a;
      a.body = Json{{"revisions", Json::array({out.revision_a, out.revision_b})}};
      return a;
    }
    case StoreResult::STALE: {
      ApiAnswer a =
          api_error(409, "stale_revision",
                    "Une des deux parties a changé entre-temps : rien n'a été enregistré.");
      // Both revisions are returned in the order a, b, so the clients can tell which side moved
      // on.
      a.body["revisions"] = Json::array({out.revision_a, out.revision_b});
      return a;
    }
    case StoreResult::CONFLICT:
      return op_id_reused();
    default:
      return api_storage_failure();
  }
}

}  // namespace tolvary
