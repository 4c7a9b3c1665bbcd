// The game server's WebSocket listener over Boost.Beast, polled from the frame loop: no thread,
// no blocking call. Every accepted TCP connection becomes a peer that shakes hands, then
// carries text frames. Inbound frames wait in a bounded queue (no more is read while it is
// full); outbound frames wait in a bounded queue too, and a peer whose queue would overflow is
// dropped, so a slow reader never grows the server's memory.
//
// Peers must not outlive their server: the server owns the I/O context their sockets use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvary {

struct WsLimits {
  size_t in_buffer = 16384;     // bytes of received frames a peer may hold unread
  size_t out_buffer = 1048576;  // bytes of frames a peer may hold unsent
  int64_t handshake_ms = 10000;  // opening and closing handshakes
};

class WsPeer {
 public:
  enum class State { CONNECTING, OPEN, CLOSING, CLOSED };

  State state() const;
  // The oldest received frame not taken yet; none when there is none.
  std::optional<std::string> receive();
  bool has_message() const;
  // Queues a text frame. False (and the frame is dropped) when the peer is not open, or when
  // the frame would overflow the outbound queue: the connection is then dropped at once.
  bool send(std::string text);
  // Sends the close frame once every queued frame has left, then ends the connection.
  void close(int code, const std::string& reason);
  size_t queued_out() const;

  struct Impl;
  explicit WsPeer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  ~WsPeer();
  WsPeer(const WsPeer&) = delete;
  WsPeer& operator=(const WsPeer&) = delete;

 private:
  std::shared_ptr<Impl> impl_;
};

class WsServer {
 public:
  explicit WsServer(WsLimits limits = {});
  ~WsServer();
  WsServer(const WsServer&) = delete;
  WsServer& operator=(const WsServer&) = delete;

  // Listens on address:port (port 0: any free port). "" on success, else the platform's text.
  std::string listen(const std::string& address, uint16_t port);
  uint16_t port() const;

  // Runs every handler that is ready, without waiting: accepts, handshakes, reads, writes.
  void poll();
  // Waits up to ms for network activity, then runs what is ready (the loop's idle wait).
  void wait(int64_t ms);
  // Connections accepted since the last call, each a peer still shaking hands.
  std::vector<std::shared_ptr<WsPeer>> take_accepted();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvary
