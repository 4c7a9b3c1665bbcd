#include "net/protocol/errors.h"

#include <iterator>

#include "base/strings.h"

namespace tolvary {

namespace {

// Indexed by ErrorCode.
constexpr ErrorInfo ERRORS[] = {
    {ErrorCode::FLOOD, "flood", true, "", ClientFate::RETRY},
    {ErrorCode::BAD_MESSAGE, "bad_message", true, "", ClientFate::RETRY},
    {ErrorCode::AUTH_REQUIRED, "auth_required", true, "", ClientFate::RETRY},
    {ErrorCode::AUTH_TIMEOUT, "auth_timeout", true, "", ClientFate::RETRY},
    {ErrorCode::PROTOCOL_MISMATCH, "protocol_mismatch", true,
     "Mets le jeu à jour pour jouer en ligne.", ClientFate::GIVE_UP},
    {ErrorCode::AUTH_FAILED, "auth_failed", true, "Session refusée : reconnecte-toi.",
     ClientFate::GIVE_UP},
    {ErrorCode::SERVER_FULL, "server_full", true,
     "Le serveur est plein, nouvelle tentative bientôt.", ClientFate::RETRY_LATER},
    {ErrorCode::REPLACED, "replaced", true, "Ta session a été ouverte ailleurs : déconnecté ici.",
     ClientFate::GIVE_UP},
    {ErrorCode::NO_ONLINE_SAVE, "no_online_save", true,
     "Envoie d'abord ta partie en ligne (Compte > Envoyer ma partie).", ClientFate::GIVE_UP},
    {ErrorCode::NO_COMPANION, "no_companion", true, "", ClientFate::GIVE_UP},
    {ErrorCode::UNKNOWN_MESSAGE, "unknown_message", false, "", ClientFate::STAY_CONNECTED},
};

}  // namespace

const ErrorInfo& error_info(ErrorCode code) {
  return ERRORS[static_cast<size_t>(code)];
}

std::string error_id(ErrorCode code) {
  return error_info(code).id;
}

std::optional<ErrorCode> find_error(std::string_view id) {
  for (const auto& e : ERRORS) {
    if (id == e.id) return e.code;
  }
  return std::nullopt;
}

std::string client_error_text(std::string_view id) {
  const auto code = find_error(id);
  if (code && *error_info(*code).client_text) return error_info(*code).client_text;
  const std::string shown = id.empty() ? "?" : std::string(id);
  return strf("Erreur du serveur : %s", shown.c_str());
}

ClientFate client_fate(std::string_view id) {
  const auto code = find_error(id);
  return code ? error_info(*code).fate : ClientFate::RETRY;
}

static_assert(std::size(ERRORS) == static_cast<size_t>(ErrorCode::UNKNOWN_MESSAGE) + 1);

}  // namespace tolvary
