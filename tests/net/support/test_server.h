// A scripted loopback server for the network tests, polled from the test's own loop (no
// thread): HTTP requests answered by a handler, and WebSocket connections whose every event
// reaches the script, which answers frames, closes, drops or sends raw bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvary::testing_net {

struct HttpExchange {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string body{};
  bool never_answer = false;  // keep the connection open and silent
};

class WsPeer {
 public:
  virtual ~WsPeer() = default;
  virtual uint64_t id() const = 0;
  virtual void send(const std::string& text) = 0;
  virtual void send_binary(const std::string& bytes) = 0;
  // A clean close with a code and reason.
  virtual void close(uint16_t code = 1000, const std::string& reason = "bye") = 0;
  // Cuts the TCP connection without a close frame.
  virtual void drop() = 0;
  virtual bool open() const = 0;
  // The path and headers of the upgrade request.
  virtual const HttpExchange& upgrade() const = 0;
  // The close code and reason the client sent (0 and "" before, or without, a close frame).
  virtual uint16_t client_close_code() const = 0;
  virtual const std::string& client_close_reason() const = 0;
};

struct WsScript {
  std::function<void(WsPeer&)> on_open;
  std::function<void(WsPeer&, const std::string&)> on_text;
  std::function<void(WsPeer&)> on_closed;
  // Refuse the upgrade (answered as a plain 403).
  bool refuse = false;
};

struct WsConn;

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const;
  std::string http_url(const std::string& path = "") const;
  std::string ws_url(const std::string& path = "/ws") const;

  std::function<HttpReply(const HttpExchange&)> http;
  WsScript ws;

  // Runs whatever is ready; answers the number of handlers run.
  size_t poll();
  // Stops accepting new connections (later connects are refused).
  void stop_listening();

  std::vector<WsPeer*> peers();  // open WebSocket peers, oldest first
  size_t connections_accepted() const;

 private:
  friend struct WsConn;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvary::testing_net
