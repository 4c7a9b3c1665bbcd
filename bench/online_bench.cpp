// An act's round trip through OnlineSession against a raw Beast WebSocket client doing the
// same exchange, both against one in-process loopback server polled on the same thread: the
// server answers a hello with a welcome and turns every other frame back as a "result". The
// ratio of the two is the session's own cost (operation id, envelope, routing, the frame it
// waits for its coroutine).
#include <benchmark/benchmark.h>

#include <utility>  // before Asio: its coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <memory>
#include <string>

#include "client/online/online_session.h"
#include "engine/scene_tree.h"

using namespace tolvary;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr const char* WELCOME =
    "{\"t\":\"welcome\",\"proto\":1,\"id\":1,\"player\":\"Banc\",\"server_time\":0,"
    "\"revision\":1,\"companion\":{},\"save\":{},\"wild_day\":0}";

class EchoServer {
 public:
  EchoServer() {
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(ep.protocol());
    acceptor_.bind(ep);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accept();
  }
  uint16_t port() const { return port_; }
  void poll() { io_.poll(); }

 private:
  struct Conn {
    explicit Conn(tcp::socket s) : ws(std::move(s)) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    std::string out;
  };
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
      if (ec) return;
      auto c = std::make_shared<Conn>(std::move(s));
      c->ws.async_accept([this, c](beast::error_code e) {
        if (!e) read(c);
      });
      accept();
    });
  }
  void read(std::shared_ptr<Conn> c) {
    c->ws.async_read(c->in, [this, c](beast::error_code ec, size_t) {
      if (ec) return;
      std::string text = beast::buffers_to_string(c->in.data());
      c->in.consume(c->in.size());
      if (text.find("\"t\":\"hello\"") != std::string::npos) {
        c->out = WELCOME;
      } else {
        const size_t at = text.find("\"t\":\"act\"");
        if (at != std::string::npos) text.replace(at, 9, "\"t\":\"result\",\"ok\":true");
        c->out = std::move(text);
      }
      c->ws.text(true);
      c->ws.async_write(asio::buffer(c->out), [this, c](beast::error_code e, size_t) {
        if (!e) read(c);
      });
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  uint16_t port_ = 0;
};

void BM_ActRoundTripRawBeast(benchmark::State& state) {
  EchoServer server;
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  bool ready = false;
  ws.next_layer().async_connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()),
      [&](beast::error_code ec) {
        if (ec) return;
        ws.async_handshake("127.0.0.1", "/", [&](beast::error_code e) { ready = !e; });
      });
  while (!ready) {
    server.poll();
    io.poll();
  }
  ws.text(true);
  const std::string act = "{\"kind\":\"rest\",\"op\":\"rest-0123456789abcdef\",\"t\":\"act\"}";
  beast::flat_buffer in;
  for (auto _ : state) {
    bool got = false;
    ws.async_write(asio::buffer(act), [&](beast::error_code, size_t) {
      ws.async_read(in, [&](beast::error_code, size_t) { got = true; });
    });
    while (!got) {
      server.poll();
      // A context that ran out of work stops; the next exchange starts it again.
      if (io.stopped()) io.restart();
      io.poll();
    }
    benchmark::DoNotOptimize(in.size());
    in.consume(in.size());
  }
}
BENCHMARK(BM_ActRoundTripRawBeast);

void BM_ActRoundTripOnlineSession(benchmark::State& state) {
  EchoServer server;
  SceneTree tree;
  auto* session = tree.root()->make_child<OnlineSession>(
      nullptr, std::vector<std::string>{"--server-url=ws://127.0.0.1:" +
                                        std::to_string(server.port()) + "/tolvary-ws"});
  session->join("bench_token_0123456789abcdef");
  while (!session->connected) {
    server.poll();
    tree.step(0);
  }
  for (auto _ : state) {
    Task<ActResult> t = session->act("rest");
    while (!t.done()) {
      server.poll();
      tree.step(0);
    }
    benchmark::DoNotOptimize(t.result()->ok);
  }
}
BENCHMARK(BM_ActRoundTripOnlineSession);

}  // namespace
