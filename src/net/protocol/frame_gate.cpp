/*
 * Two checks on a received frame: admit keeps the recent arrival times and judges size and rate,
 * while gate_error judges the parsed message and keeps no state.
 */
#include "net/protocol/frame_gate.h"

#include "net/protocol/limits.h"

namespace tolvary {

std::optional<ServerError> FrameGate::admit(size_t bytes, int64_t now_ms) {
  while (!times_.empty() && now_ms - times_.front() >= RATE_WINDOW_MS) times_.pop_front();
  // Recorded before the checks, so refused frames count too. After 20 frames at 0 ms, one at 999
  // is refused and one at 1000 admitted.
  times_.push_back(now_ms);
  if (bytes > MAX_MESSAGE) return ServerError::FLOOD;
  if (times_.size() > static_cast<size_t>(MAX_MESSAGES_PER_SECOND)) return ServerError::FLOOD;
  return std::nullopt;
}

std::optional<ServerError> gate_error(const ClientMessage& message, bool authenticated) {
  if (std::holds_alternative<NoMessage>(message)) return ServerError::BAD_MESSAGE;
  const bool hello = std::holds_alternative<HelloMsg>(message);
  if (!authenticated) return hello ? std::nullopt : std::optional(ServerError::AUTH_REQUIRED);
  if (hello || std::holds_alternative<UnknownMessage>(message)) return ServerError::UNKNOWN_MESSAGE;
  return std::nullopt;
}

}  // namespace tolvary
