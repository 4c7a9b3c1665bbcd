// The server's gate for each frame read from a connection: size and rate first, then what the
// frame holds against the connection's authentication.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "net/protocol/errors.h"
#include "net/protocol/wire.h"

namespace tolvary {

class FrameGate {
 public:
  // Records a frame of `bytes` received at now_ms. FLOOD when it is longer than MAX_MESSAGE
  // or the connection has now sent more than MAX_MESSAGES_PER_SECOND frames within
  // RATE_WINDOW_MS; otherwise none.
  std::optional<ServerError> admit(size_t bytes, int64_t now_ms);
  size_t recent() const { return times_.size(); }

 private:
  std::deque<int64_t> times_;
};

// What a read frame means for the connection: BAD_MESSAGE for a frame that is not a JSON
// object; before authentication AUTH_REQUIRED for anything but a hello; after it
// UNKNOWN_MESSAGE for a type the server does not take (a second hello included). None when
// the message is to be handled.
std::optional<ServerError> gate_error(const ClientMessage& message, bool authenticated);

}  // namespace tolvary
