/*
 * Accepts TCP connections on a loopback port, reads one HTTP request from a connection and either
 * answers it through the test's handler or turns it into a WebSocket peer. Everything is an
 * asynchronous callback on one io_context, so nothing advances until the test calls poll(). The
 * handlers and script fields are looked up when an event happens, so a test can set or change them
 * between polls. Callbacks capture shared pointers to the stream or peer they work on, which keeps
 * it alive until the operation completes.
 */
#include "net/support/test_server.h"

#include <utility>  // before Asio: its coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>

namespace tolvary::testing_net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Lower-cases header names so a handler can look them up one way: "Content-Type" is found as
// "content-type". A repeated header keeps its last value.
HttpExchange exchange_of(const http::request<http::string_body>& req) {
  HttpExchange ex;
  ex.method = std::string(req.method_string());
  ex.target = std::string(req.target());
  for (const auto& field : req) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    ex.headers[name] = std::string(field.value());
  }
  ex.body = req.body();
  return ex;
}

}  // namespace

struct WsConn : WsPeer, std::enable_shared_from_this<WsConn> {
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  // The front entry is the one being written. Appending to a deque leaves existing elements in
  // place, so the buffer handed to the pending write stays valid.
  std::deque<std::pair<std::string, bool>> out;  // text, binary
  bool writing = false;
  bool is_open = false;
  bool closing = false;
  uint64_t serial = 0;
  HttpExchange request;
  TestServer::Impl* owner;

  WsConn(tcp::socket socket, TestServer::Impl* o) : ws(std::move(socket)), owner(o) {}

  uint16_t close_code = 0;
  std::string close_text;
  uint64_t id() const override { return serial; }
  uint16_t client_close_code() const override { return close_code; }
  const std::string& client_close_reason() const override { return close_text; }
  bool open() const override { return is_open; }
  const HttpExchange& upgrade() const override { return request; }

  void send(const std::string& text) override { queue(text, false); }
  void send_binary(const std::string& bytes) override { queue(bytes, true); }
  void queue(const std::string& data, bool binary) {
    // Messages sent before the handshake is done, or after close() was called, are dropped
    // silently.
    if (!is_open || closing) return;
    out.emplace_back(data, binary);
    write_next();
  }
  void write_next() {
    // A websocket stream allows one write at a time. Later messages wait in the queue and the
    // completion handler starts the next, which keeps them in order.
    if (writing || out.empty() || !is_open) return;
    writing = true;
    ws.binary(out.front().second);
    auto self = shared_from_this();
    ws.async_write(asio::buffer(out.front().first), [self](beast::error_code ec, size_t) {
      self->writing = false;
      if (!self->out.empty()) self->out.pop_front();
      if (ec) return;
      self->write_next();
    });
  }
  void close(uint16_t code, const std::string& reason) override {
    if (!is_open || closing) return;
    // Set at once, while is_open stays true until the read loop fails and ended() runs.
    closing = true;
    auto self = shared_from_this();
    ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason), [self](beast::error_code) {});
  }
  // Leaves is_open alone: closing the socket makes the pending or next read fail, so on_closed
  // arrives from a later poll() and not from inside this call.
  void drop() override {
    beast::error_code ec;
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws).socket().close(ec);
  }
  void start_reading();
  void ended();
};

struct TestServer::Impl {
  TestServer* self;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  uint16_t port = 0;
  uint64_t next_serial = 0;
  size_t accepted = 0;
  std::vector<std::shared_ptr<WsConn>> peers;
  std::vector<std::shared_ptr<tcp::socket>> silent;  // held open, never answered

  explicit Impl(TestServer* s) : self(s) {
    // Port 0 lets the system pick a free port, read back below once the socket is bound.
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(ep.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(ep);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    accept();
  }

  void accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      ++accepted;
      serve(std::make_shared<beast::tcp_stream>(std::move(socket)));
      // Re-arms for the next client. Closing the acceptor makes the pending accept fail, which
      // ends this loop but leaves existing connections running.
      accept();
    });
  }

  void serve(std::shared_ptr<beast::tcp_stream> stream) {
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto req = std::make_shared<http::request<http::string_body>>();
    http::async_read(*stream, *buffer, *req,
                     [this, stream, buffer, req](beast::error_code ec, size_t) {
                       if (ec) return;
                       if (websocket::is_upgrade(*req)) {
                         upgrade(stream, *req);
                       } else {
                         answer(stream, *req);
                       }
                     });
  }

  void answer(std::shared_ptr<beast::tcp_stream> stream, const http::request<http::string_body>& req) {
    HttpReply reply;
    if (self->http) {
      reply = self->http(exchange_of(req));
    } else {
      reply.status = 404;
    }
    if (reply.never_answer) {
      // Moving the socket here outlives the stream, whose release would otherwise close the
      // connection.
      silent.push_back(std::make_shared<tcp::socket>(stream->release_socket()));
      return;
    }
    auto res = std::make_shared<http::response<http::string_body>>();
    res->result(static_cast<unsigned>(reply.status));
    res->version(11);
    for (const auto& [k, v] : reply.headers) res->set(k, v);
    res->body() = reply.body;
    res->keep_alive(req.keep_alive());
    // Sets Content-Length from the body, so it must follow the body assignment.
    res->prepare_payload();
    http::async_write(*stream, *res, [this, stream, res](beast::error_code ec, size_t) {
      if (ec) return;
      if (res->keep_alive()) {
        // A kept-alive connection goes back to reading, so several requests on it count once in
        // accepted.
        serve(stream);
      } else {
        beast::error_code ignored;
        stream->socket().shutdown(tcp::socket::shutdown_send, ignored);
      }
    });
  }

  void upgrade(std::shared_ptr<beast::tcp_stream> stream, http::request<http::string_body> req) {
    if (self->ws.refuse) {
      auto res = std::make_shared<http::response<http::string_body>>(http::status::forbidden, 11);
      res->keep_alive(false);
      res->prepare_payload();
      http::async_write(*stream, *res, [stream, res](beast::error_code, size_t) {});
      return;
    }
    auto conn = std::make_shared<WsConn>(stream->release_socket(), this);
    conn->serial = ++next_serial;
    // Copied before req is moved from below.
    conn->request = exchange_of(req);
    conn->ws.read_message_max(64 * 1024 * 1024);
    auto request = std::make_shared<http::request<http::string_body>>(std::move(req));
    conn->ws.async_accept(*request, [this, conn, request](beast::error_code ec) {
      if (ec) return;
      conn->is_open = true;
      // Listed and marked open before on_open, so the script can already send and find the peer in
      // peers(). Reading starts only afterwards.
      peers.push_back(conn);
      if (self->ws.on_open) self->ws.on_open(*conn);
      conn->start_reading();
    });
  }
};

// Reads one message, then calls itself for the next. Text and binary messages both reach on_text.
void WsConn::start_reading() {
  auto self = shared_from_this();
  ws.async_read(buffer, [self](beast::error_code ec, size_t) {
    if (ec) {
      self->ended();
      return;
    }
    std::string text = beast::buffers_to_string(self->buffer.data());
    // Without this the next message would be appended to the current one.
    self->buffer.consume(self->buffer.size());
    if (self->owner->self->ws.on_text) self->owner->self->ws.on_text(*self, text);
    if (self->is_open) self->start_reading();
  });
}

void WsConn::ended() {
  // Makes on_closed fire at most once per peer.
  if (!is_open) return;
  is_open = false;
  close_code = static_cast<uint16_t>(ws.reason().code);
  close_text = std::string(ws.reason().reason.c_str());
  // Holds the peer while its entry in the list is erased; on_closed then sees a list without it.
  auto keep = shared_from_this();
  auto& list = owner->peers;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  if (owner->self->ws.on_closed) owner->self->ws.on_closed(*this);
}

TestServer::TestServer() : impl_(std::make_unique<Impl>(this)) {}
TestServer::~TestServer() {
  impl_->io.stop();
}

uint16_t TestServer::port() const { return impl_->port; }

std::string TestServer::http_url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::string TestServer::ws_url(const std::string& path) const {
  return "ws://127.0.0.1:" + std::to_string(port()) + path;
}

size_t TestServer::poll() {
  // An io_context that ran out of work stays stopped, and poll() would then run nothing until
  // restarted.
  if (impl_->io.stopped()) impl_->io.restart();
  return impl_->io.poll();
}

void TestServer::stop_listening() {
  beast::error_code ec;
  impl_->acceptor.close(ec);
}

// The pointers are borrowed: a later poll() may end a peer and free it.
std::vector<WsPeer*> TestServer::peers() {
  std::vector<WsPeer*> out;
  for (auto& p : impl_->peers) out.push_back(p.get());
  return out;
}

size_t TestServer::connections_accepted() const { return impl_->accepted; }

}  // namespace tolvary::testing_net
