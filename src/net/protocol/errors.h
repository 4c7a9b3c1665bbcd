// The error codes a game server sends as {"t": "error", "code"}: whether the connection stays
// open, the text the client shows and what the client does next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvary {

enum class ServerError {
  FLOOD,
  BAD_MESSAGE,
  AUTH_REQUIRED,
  AUTH_TIMEOUT,
  PROTOCOL_MISMATCH,
  AUTH_FAILED,
  SERVER_FULL,
  REPLACED,
  NO_ONLINE_SAVE,
  NO_COMPANION,
  UNKNOWN_MESSAGE,
};

enum class ClientFate {
  RETRY,           // reconnects with the usual back-off
  RETRY_LATER,     // reconnects after SERVER_FULL_DELAY
  GIVE_UP,         // stops wanting to be online
  STAY_CONNECTED,  // the connection stays open
};

// A session token refused, by the account service or the game server: the player logs in again.
inline constexpr const char* TEXT_SESSION_REFUSED = "Session refusée : reconnecte-toi.";

// Seconds a client waits before trying a full server again.
constexpr double SERVER_FULL_DELAY = 30.0;

struct ServerErrorInfo {
  ServerError code;
  const char* id;           // the wire code
  bool closes;              // the server closes the connection after sending it
  const char* client_text;  // the client's status text; empty means the generic text
  ClientFate fate;
};

const ServerErrorInfo& server_error_info(ServerError code);
// The wire code of an error ("flood", "bad_message"…).
std::string server_error_id(ServerError code);
// The error with that wire code, or none for a code this build does not know.
std::optional<ServerError> find_server_error(std::string_view id);

// The status text a client shows for a received code: the code's own text, else
// "Erreur du serveur : %s" with the code ("?" when empty).
std::string client_error_text(std::string_view id);
// What a client does after a received code; an unknown code retries like a lost connection.
ClientFate client_fate(std::string_view id);

}  // namespace tolvary
