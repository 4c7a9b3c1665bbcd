/*
 * Turns a text frame into one typed message of its direction. frame_object() parses the text
 * within the depth limit, message_from_json() reads "t", and read_as() walks the direction's list
 * of types until one matches. The variant type also carries the direction, which decides how
 * read_one() reads the creature list.
 */
#include "net/protocol/wire.h"

#include <string>
#include <type_traits>

namespace tolvary {

namespace {

// A message as the receiving side reads it; only the relayed creatures differ by side.
template <typename M>
M read_one(const Json& j, bool from_server) {
  if constexpr (std::is_same_v<M, VisitPetsMsg>) {
    return from_server ? M::from_relay(j) : M::from_json(j);
  } else {
    (void)from_server;
    return M::from_json(j);
  }
}

// Reads j as the alternative whose TYPE equals type, trying them in order.
template <typename Variant, typename First, typename... Rest>
bool read_as(const std::string& type, const Json& j, Variant& out) {
  // The result type alone gives the direction, so callers pass no flag that could disagree with
  // it.
  constexpr bool FROM_SERVER = std::is_same_v<Variant, ServerMessage>;
  if (type == First::TYPE) {
    out = read_one<First>(j, FROM_SERVER);
    return true;
  }
  // Ends the recursion at compile time: with Rest empty there is no First left to instantiate.
  if constexpr (sizeof...(Rest) > 0) {
    return read_as<Variant, Rest...>(type, j, out);
  } else {
    return false;
  }
}

template <typename Variant, typename... Messages>
Variant message_from_json(const Json& j) {
  if (!j.is_object()) return NoMessage{};
  const std::string type = read_text(j, "t", "", MESSAGE_TYPE_CUT);
  // Set first and kept when read_as() finds no match, which is why its result is ignored:
  // {"t":"nope"} gives UnknownMessage{"nope"}.
  Variant out = UnknownMessage{type};
  read_as<Variant, Messages...>(type, j, out);
  return out;
}

}  // namespace

std::optional<Json> frame_object(std::string_view frame) {
  auto j = parse_json(frame, MAX_FRAME_DEPTH);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

ClientMessage client_message_from_json(const Json& j) {
  // Repeats the message alternatives of ClientMessage. A type added to the variant but not here
  // would read as UnknownMessage.
  return message_from_json<ClientMessage, HelloMsg, PingMsg, MoveMsg, CareMsg, ActMsg, MgScoreMsg,
                           VisitPawMsg, VisitPetsMsg, VisitGestureMsg>(j);
}

ClientMessage read_client_message(std::string_view frame) {
  const auto j = frame_object(frame);
  return j ? client_message_from_json(*j) : ClientMessage{NoMessage{}};
}

ServerMessage server_message_from_json(const Json& j) {
  return message_from_json<ServerMessage, WelcomeMsg, ErrorMsg, PongMsg, StateMsg, ResultMsg,
                           SyncMsg, SavedMsg, PlayersMsg, CorrectionMsg, TradeMsg, MinigameMsg,
                           PvpMsg, VisitMsg, VisitPawMsg, VisitPetsMsg, VisitGestureMsg>(j);
}

ServerMessage read_server_message(std::string_view frame) {
  const auto j = frame_object(frame);
  return j ? server_message_from_json(*j) : ServerMessage{NoMessage{}};
}

}  // namespace tolvary
