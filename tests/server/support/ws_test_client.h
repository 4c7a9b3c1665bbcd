// A scripted WebSocket player for the server's tests: its own I/O context, JSON frames in and
// out, and waits that keep pumping whatever else must run meanwhile (a server in the same
// thread, or nothing when the server is another process).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

class WsTestClient {
 public:
  using Pump = std::function<void()>;
  explicit WsTestClient(Pump pump = {});
  ~WsTestClient();
  WsTestClient(const WsTestClient&) = delete;
  WsTestClient& operator=(const WsTestClient&) = delete;

  bool connect(uint16_t port, int64_t timeout_ms = 5000);
  void send(const Json& message);
  void send_text(const std::string& text);
  // The next frame (parsed; a frame that is not JSON reads as null), or none after timeout.
  std::optional<Json> next(int64_t timeout_ms = 3000);
  // The next frame of that type; frames of other types before it are dropped.
  std::optional<Json> next_of(std::string_view type, int64_t timeout_ms = 3000);
  // Frames already received, without waiting (after one pump).
  std::vector<Json> drain();
  // True once the connection has ended (within timeout_ms).
  bool wait_closed(int64_t timeout_ms = 3000);
  bool closed() const;
  int close_code() const;
  std::string close_reason() const;
  // Ends the connection from this side at once (no close handshake).
  void drop();
  // Sends a close frame and waits for the end.
  void close();
  // Runs what is ready on this client's connection, without waiting.
  void poll_io();

 private:
  struct Impl;
  void run_until(const std::function<bool()>& done, int64_t timeout_ms);
  std::unique_ptr<Impl> impl_;
  Pump pump_;
};

}  // namespace tolvary
