// Frames in and out: one JSON object per text frame, its type under "t". A reader never
// throws and never fails hard: a frame that is not a JSON object reads as NoMessage, an
// object of a type this side does not take as UnknownMessage.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/server_messages.h"
#include "net/protocol/visit_relay.h"

namespace tolvary {

// Not a JSON object: invalid JSON (invalid UTF-8 included), a list, a number…, or an object
// nested deeper than MAX_FRAME_DEPTH.
struct NoMessage {
  bool operator==(const NoMessage&) const = default;
};

// A JSON object whose "t" names no message of this direction; type is "t" as text, cut.
struct UnknownMessage {
  std::string type;
  bool operator==(const UnknownMessage&) const = default;
};
constexpr size_t MESSAGE_TYPE_CUT = 32;

using ClientMessage = std::variant<NoMessage, UnknownMessage, HelloMsg, PingMsg, MoveMsg, CareMsg,
                                   ActMsg, MgScoreMsg, VisitPawMsg, VisitPetsMsg, VisitGestureMsg>;

using ServerMessage =
    std::variant<NoMessage, UnknownMessage, WelcomeMsg, ErrorMsg, PongMsg, StateMsg, ResultMsg,
                 SyncMsg, SavedMsg, PlayersMsg, CorrectionMsg, TradeMsg, MinigameMsg, PvpMsg,
                 VisitMsg, VisitPawMsg, VisitPetsMsg, VisitGestureMsg>;

// Far deeper than any message nests. Copying, comparing or writing a value recurses once per
// level, so a frame nested a hundred thousand deep (a client takes frames of 1 MiB) would
// exhaust the stack of whoever reads it.
constexpr size_t MAX_FRAME_DEPTH = 64;

// The JSON object of a frame, or none when the frame is not one.
std::optional<Json> frame_object(std::string_view frame);

// What the server reads from a client's frame.
ClientMessage read_client_message(std::string_view frame);
ClientMessage client_message_from_json(const Json& j);
// What a client reads from the server's frame.
ServerMessage read_server_message(std::string_view frame);
ServerMessage server_message_from_json(const Json& j);

// The compact wire text of a message.
template <typename Message>
std::string write_message(const Message& m) {
  return compact_text(m.to_json());
}

}  // namespace tolvary
