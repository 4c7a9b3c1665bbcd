// The WebSocket client's insides, shared by its source files only.
//
// Each step of a connection (TCP connect, upgrade, reading, writing, closing) is one member
// template written once for both streams. Every use of Beast's asynchronous operations
// instantiates a deep stack of templates, and both streams' steps in one file made it the
// slowest file of the build by far (four times the next one). So the steps are instantiated in
// a few files of about equal weight: ws_client.cpp (connect), ws_client_plain.cpp,
// ws_client_secure_upgrade.cpp and ws_client_secure_io.cpp; the extern declarations at the end
// keep every other file from instantiating them again, and the files compile in parallel.
#pragma once

#include "net/ws_client.h"

#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <string>

namespace tolvary {

namespace ws_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr size_t READ_CHUNK = 64 * 1024;

}  // namespace ws_detail

struct WsClient::Impl {
  using tcp = ws_detail::tcp;
  using Plain = ws_detail::websocket::stream<ws_detail::beast::tcp_stream>;
  using Secure = ws_detail::websocket::stream<
      ws_detail::beast::ssl_stream<ws_detail::beast::tcp_stream>>;

  // Declared first so that it goes last: the streams below cancel into it.
  ws_detail::asio::io_context io;
  ws_detail::ssl::context tls{ws_detail::ssl::context::tls_client};
  tcp::resolver resolver{io};
  std::unique_ptr<Plain> plain;
  std::unique_ptr<Secure> secure;

  WsState state = WsState::Closed;
  bool used = false;
  WsAddress address;
  WsOptions options;
  ws_detail::beast::flat_buffer buffer;
  bool discarding = false;
  std::deque<std::string> inbox;
  std::deque<std::string> outbox;
  bool writing = false;
  bool close_wanted = false;
  ws_detail::websocket::close_reason wanted_reason;
  bool close_started = false;
  std::string error;
  uint16_t peer_code = 0;
  std::string peer_reason;
  size_t dropped = 0;

  template <class F>
  void with_stream(F&& f) {
    if (plain) {
      f(*plain);
    } else if (secure) {
      f(*secure);
    }
  }

  void fail(const std::string& text);
  void finish_clean();
  void start();

  template <class Ws>
  void connect(Ws& ws, const tcp::resolver::results_type& results);
  void secure_then_upgrade(Plain& ws);
  void secure_then_upgrade(Secure& ws);
  template <class Ws>
  void upgrade(Ws& ws);
  template <class Ws>
  void read(Ws& ws);

  bool can_write() const {
    return state == WsState::Open || (state == WsState::Closing && !close_started);
  }
  template <class Ws>
  void write(Ws& ws);
  template <class Ws>
  void begin_close(Ws& ws);
};

// --- the steps, each instantiated in its own file -------------------------------------------

template <class Ws>
void WsClient::Impl::connect(Ws& ws, const tcp::resolver::results_type& results) {
  namespace beast = ws_detail::beast;
  auto& tcp_layer = beast::get_lowest_layer(ws);
  tcp_layer.expires_after(std::chrono::milliseconds(options.connect_timeout_ms));
  tcp_layer.async_connect(results, [this, &ws](beast::error_code ec, tcp::endpoint) {
    if (state != WsState::Connecting) return;
    if (ec == beast::error::timeout) return fail("Délai de connexion dépassé.");
    if (ec) return fail("Connexion impossible.");
    secure_then_upgrade(ws);
  });
}

template <class Ws>
void WsClient::Impl::upgrade(Ws& ws) {
  namespace beast = ws_detail::beast;
  namespace websocket = ws_detail::websocket;
  beast::get_lowest_layer(ws).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::milliseconds(options.connect_timeout_ms);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws.set_option(timeouts);
  ws.read_message_max(std::numeric_limits<std::size_t>::max());
  auto headers = options.headers;
  ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
    req.set(beast::http::field::user_agent, "Tolvary");
    for (const auto& [k, v] : headers) req.set(k, v);
  }));
  std::string host = address.host;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  const bool default_port = address.port == (address.secure ? "443" : "80");
  if (!default_port) host += ":" + address.port;
  ws.async_handshake(host, address.target, [this, &ws](beast::error_code ec) {
    if (state != WsState::Connecting) return;
    if (ec == beast::error::timeout) return fail("Délai de connexion dépassé.");
    if (ec) return fail("Le serveur a refusé la connexion.");
    state = WsState::Open;
    ws.text(true);
    read(ws);
    write(ws);
  });
}

template <class Ws>
void WsClient::Impl::read(Ws& ws) {
  namespace beast = ws_detail::beast;
  ws.async_read_some(buffer, ws_detail::READ_CHUNK, [this, &ws](beast::error_code ec, size_t) {
    if (ec) {
      if (ec == ws_detail::websocket::error::closed) return finish_clean();
      if (state == WsState::Closing && close_started) return finish_clean();
      return fail("Connexion perdue.");
    }
    // Binary frames and text beyond the limit are skipped to the end of their message.
    if (!discarding && (!ws.got_text() || buffer.size() > options.max_inbound)) {
      discarding = true;
    }
    if (discarding) buffer.consume(buffer.size());
    if (ws.is_message_done()) {
      if (discarding) {
        ++dropped;
      } else {
        inbox.push_back(beast::buffers_to_string(buffer.data()));
      }
      buffer.consume(buffer.size());
      discarding = false;
    }
    if (state == WsState::Open || state == WsState::Closing) read(ws);
  });
}

template <class Ws>
void WsClient::Impl::write(Ws& ws) {
  if (writing || !can_write()) return;
  if (outbox.empty()) {
    if (close_wanted) begin_close(ws);
    return;
  }
  writing = true;
  ws.async_write(ws_detail::asio::buffer(outbox.front()),
                 [this, &ws](ws_detail::beast::error_code ec, size_t) {
                   writing = false;
                   outbox.pop_front();
                   if (ec) return fail("Connexion perdue.");
                   write(ws);
                 });
}

// The close frame goes once every queued frame has.
template <class Ws>
void WsClient::Impl::begin_close(Ws& ws) {
  if (close_started || writing || !outbox.empty()) return;
  close_started = true;
  state = WsState::Closing;
  ws.async_close(wanted_reason, [this](ws_detail::beast::error_code ec) {
    if (ec) return fail("");
    finish_clean();
  });
}

extern template void WsClient::Impl::connect(Impl::Plain&,
                                              const Impl::tcp::resolver::results_type&);
extern template void WsClient::Impl::upgrade(Impl::Plain&);
extern template void WsClient::Impl::read(Impl::Plain&);
extern template void WsClient::Impl::write(Impl::Plain&);
extern template void WsClient::Impl::begin_close(Impl::Plain&);
extern template void WsClient::Impl::connect(Impl::Secure&,
                                              const Impl::tcp::resolver::results_type&);
extern template void WsClient::Impl::upgrade(Impl::Secure&);
extern template void WsClient::Impl::read(Impl::Secure&);
extern template void WsClient::Impl::write(Impl::Secure&);
extern template void WsClient::Impl::begin_close(Impl::Secure&);

}  // namespace tolvary
