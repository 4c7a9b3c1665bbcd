/*
 * Describes each server error by its wire id, its client text and what the client does next, all
 * from one constant table. Code that holds the enum value indexes the table directly, while code
 * that received an id searches it by text. The client functions also accept ids that the table
 * does not hold.
 */
#include "net/protocol/errors.h"

#include <iterator>

#include "base/strings.h"

namespace tolvary {

namespace {

// Indexed by ServerError.
constexpr ServerErrorInfo SERVER_ERRORS[] = {
    {ServerError::FLOOD, "flood", true, "", ClientFate::RETRY},
    {ServerError::BAD_MESSAGE, "bad_message", true, "", ClientFate::RETRY},
    {ServerError::AUTH_REQUIRED, "auth_required", true, "", ClientFate::RETRY},
    {ServerError::AUTH_TIMEOUT, "auth_timeout", true, "", ClientFate::RETRY},
    {ServerError::PROTOCOL_MISMATCH, "protocol_mismatch", true,
     "Mets le jeu à jour pour jouer en ligne.", ClientFate::GIVE_UP},
    {ServerError::AUTH_FAILED, "auth_failed", true, TEXT_SESSION_REFUSED, ClientFate::GIVE_UP},
    {ServerError::SERVER_FULL, "server_full", true,
     "Le serveur est plein, nouvelle tentative bientôt.", ClientFate::RETRY_LATER},
    {ServerError::REPLACED, "replaced", true, "Ta session a été ouverte ailleurs : déconnecté ici.",
     ClientFate::GIVE_UP},
    {ServerError::NO_ONLINE_SAVE, "no_online_save", true,
     "Envoie d'abord ta partie en ligne (Compte > Envoyer ma partie).", ClientFate::GIVE_UP},
    {ServerError::NO_COMPANION, "no_companion", true, "", ClientFate::GIVE_UP},
    {ServerError::UNKNOWN_MESSAGE, "unknown_message", false, "", ClientFate::STAY_CONNECTED},
};

}  // namespace

const ServerErrorInfo& server_error_info(ServerError code) {
  return SERVER_ERRORS[static_cast<size_t>(code)];
}

std::string server_error_id(ServerError code) {
  return server_error_info(code).id;
}

std::optional<ServerError> find_server_error(std::string_view id) {
  for (const auto& e : SERVER_ERRORS) {
    if (id == e.id) return e.code;
  }
  return std::nullopt;
}

std::string client_error_text(std::string_view id) {
  const auto code = find_server_error(id);
  // A known error with an empty text falls through to the general line: "flood" gives "Erreur du
  // serveur : flood", and an empty id shows as "?".
  if (code && *server_error_info(*code).client_text) return server_error_info(*code).client_text;
  const std::string shown = id.empty() ? "?" : std::string(id);
  return strf("Erreur du serveur : %s", shown.c_str());
}

ClientFate client_fate(std::string_view id) {
  const auto code = find_server_error(id);
  // An unknown id leads to a retry, not to giving up.
  return code ? server_error_info(*code).fate : ClientFate::RETRY;
}

// Keeps the direct indexing in bounds, as long as UNKNOWN_MESSAGE stays the last enumerator. It
// checks only the number of rows, so their order must follow the enum by hand.
static_assert(std::size(SERVER_ERRORS) == static_cast<size_t>(ServerError::UNKNOWN_MESSAGE) + 1);

}  // namespace tolvary
