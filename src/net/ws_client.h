// A WebSocket client (ws:// and wss://), polled from the frame loop: connecting -> open ->
// closing -> closed. Text frames are kept in arrival order until taken; a text frame larger
// than the inbound limit and every binary frame are dropped without closing. TLS peers are
// verified against the system's trust store (or the given authority file) and the host name.
// Boost.Beast stays inside the client's own source files (ws_client_impl.h and its users).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolvary {

enum class WsState { Connecting, Open, Closing, Closed };

struct WsOptions {
  size_t max_inbound = 1048576;    // largest text frame kept
  int64_t connect_timeout_ms = 15000;  // name, connection, TLS and upgrade together
  std::string ca_file;             // extra trust anchors; empty: the system's
  std::vector<std::pair<std::string, std::string>> headers;  // added to the upgrade request
};

// The parts of a ws:// or wss:// address; ok false for anything else.
struct WsAddress {
  bool ok = false;
  bool secure = false;
  std::string host;  // without brackets for an IPv6 literal
  std::string port;
  std::string target;  // path and query, at least "/"
};
WsAddress parse_ws_address(const std::string& url);

class WsClient {
 public:
  WsClient();
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  // Starts connecting; false (state Closed, error() set) when it cannot even start: a bad
  // address, or a client that was already used.
  bool connect(const std::string& url, const WsOptions& options = {});
  // Runs whatever is ready on the socket without blocking.
  void poll();
  WsState state() const;

  // Queues a text frame; false when the socket is not open.
  bool send(std::string text);
  // The next received text frame, in order; false when none waits.
  bool next_message(std::string& out);
  size_t waiting_messages() const;
  // Starts a clean close (pending frames go first); harmless when already closing or closed.
  void close(uint16_t code = 1000, const std::string& reason = "");

  // Why the socket closed: "" after a clean close, else a French text.
  const std::string& error() const;
  // The close code and reason the peer sent (0 and "" when none came).
  uint16_t close_code() const;
  const std::string& close_reason() const;
  // Frames dropped for size or type.
  size_t dropped_frames() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace tolvary
