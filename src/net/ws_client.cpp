#include "net/ws_client.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <limits>

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;

bool lower_prefix(const std::string& url, const std::string& prefix) {
  if (url.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  }
  return true;
}

bool clean_text(const std::string& s) {
  for (char c : s) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

}  // namespace

WsAddress parse_ws_address(const std::string& url) {
  WsAddress a;
  size_t at = 0;
  if (lower_prefix(url, "wss://")) {
    a.secure = true;
    at = 6;
  } else if (lower_prefix(url, "ws://")) {
    at = 5;
  } else {
    return a;
  }
  const size_t slash = url.find_first_of("/?#", at);
  std::string authority = url.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
  a.target = slash == std::string::npos ? "/" : url.substr(slash);
  if (const size_t hash = a.target.find('#'); hash != std::string::npos) a.target.erase(hash);
  if (a.target.empty() || a.target[0] != '/') a.target = "/" + a.target;
  if (authority.find('@') != std::string::npos) return a;  // no credentials in addresses
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return a;
    a.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return a;
      a.port = rest.substr(1);
    }
  } else {
    const size_t colon = authority.rfind(':');
    a.host = authority.substr(0, colon);
    if (colon != std::string::npos) a.port = authority.substr(colon + 1);
  }
  if (a.port.empty()) a.port = a.secure ? "443" : "80";
  if (a.host.empty() || a.port.size() > 5 || !clean_text(a.target)) return a;
  for (char c : a.port) {
    if (c < '0' || c > '9') return a;
  }
  const long port = std::stol(a.port);
  if (port < 1 || port > 65535) return a;
  for (char c : a.host) {
    if (c <= ' ' || c == '/' || c == '\\') return a;
  }
  a.ok = true;
  return a;
}

struct WsClient::Impl {
  // Declared first so that it goes last: the streams below cancel into it.
  asio::io_context io;
  ssl::context tls{ssl::context::tls_client};
  tcp::resolver resolver{io};
  using Plain = websocket::stream<beast::tcp_stream>;
  using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
  std::unique_ptr<Plain> plain;
  std::unique_ptr<Secure> secure;

  WsState state = WsState::Closed;
  bool used = false;
  WsAddress address;
  WsOptions options;
  beast::flat_buffer buffer;
  bool discarding = false;
  std::deque<std::string> inbox;
  std::deque<std::string> outbox;
  bool writing = false;
  bool close_wanted = false;
  websocket::close_reason wanted_reason;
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

  void fail(const std::string& text) {
    if (state == WsState::Closed) return;
    state = WsState::Closed;
    error = text;
    beast::error_code ec;
    resolver.cancel();
    with_stream([&](auto& ws) { beast::get_lowest_layer(ws).socket().close(ec); });
  }

  void finish_clean() {
    if (state == WsState::Closed) return;
    state = WsState::Closed;
    with_stream([&](auto& ws) {
      peer_code = static_cast<uint16_t>(ws.reason().code);
      peer_reason = std::string(ws.reason().reason.c_str());
      beast::error_code ec;
      beast::get_lowest_layer(ws).socket().close(ec);
    });
  }

  void start() {
    state = WsState::Connecting;
    if (address.secure) {
      beast::error_code ec;
      tls.set_default_verify_paths(ec);
      if (!options.ca_file.empty()) tls.load_verify_file(options.ca_file, ec);
      tls.set_verify_mode(ssl::verify_peer);
      secure = std::make_unique<Secure>(io, tls);
    } else {
      plain = std::make_unique<Plain>(io);
    }
    resolver.async_resolve(address.host, address.port,
                           [this](beast::error_code ec, tcp::resolver::results_type results) {
                             if (state != WsState::Connecting) return;
                             if (ec) return fail("Adresse du serveur introuvable.");
                             with_stream([&](auto& ws) { connect(ws, results); });
                           });
  }

  template <class Ws>
  void connect(Ws& ws, const tcp::resolver::results_type& results) {
    auto& tcp_layer = beast::get_lowest_layer(ws);
    tcp_layer.expires_after(std::chrono::milliseconds(options.connect_timeout_ms));
    tcp_layer.async_connect(results, [this, &ws](beast::error_code ec, tcp::endpoint) {
      if (state != WsState::Connecting) return;
      if (ec == beast::error::timeout) return fail("Délai de connexion dépassé.");
      if (ec) return fail("Connexion impossible.");
      secure_then_upgrade(ws);
    });
  }

  void secure_then_upgrade(Plain& ws) { upgrade(ws); }
  void secure_then_upgrade(Secure& ws) {
    auto& stream = ws.next_layer();
    if (!SSL_set_tlsext_host_name(stream.native_handle(), address.host.c_str())) {
      return fail("Connexion sécurisée refusée.");
    }
    stream.set_verify_callback(ssl::host_name_verification(address.host));
    stream.async_handshake(ssl::stream_base::client, [this, &ws](beast::error_code ec) {
      if (state != WsState::Connecting) return;
      if (ec == beast::error::timeout) return fail("Délai de connexion dépassé.");
      if (ec) return fail("Connexion sécurisée refusée.");
      upgrade(ws);
    });
  }

  template <class Ws>
  void upgrade(Ws& ws) {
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
  void read(Ws& ws) {
    ws.async_read_some(buffer, READ_CHUNK, [this, &ws](beast::error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::closed) return finish_clean();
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

  bool can_write() const {
    return state == WsState::Open || (state == WsState::Closing && !close_started);
  }

  template <class Ws>
  void write(Ws& ws) {
    if (writing || !can_write()) return;
    if (outbox.empty()) {
      if (close_wanted) begin_close(ws);
      return;
    }
    writing = true;
    ws.async_write(asio::buffer(outbox.front()), [this, &ws](beast::error_code ec, size_t) {
      writing = false;
      outbox.pop_front();
      if (ec) return fail("Connexion perdue.");
      write(ws);
    });
  }

  // The close frame goes once every queued frame has.
  template <class Ws>
  void begin_close(Ws& ws) {
    if (close_started || writing || !outbox.empty()) return;
    close_started = true;
    state = WsState::Closing;
    ws.async_close(wanted_reason, [this](beast::error_code ec) {
      if (ec) return fail("");
      finish_clean();
    });
  }
};

WsClient::WsClient() : impl_(std::make_shared<Impl>()) {}
WsClient::~WsClient() = default;

bool WsClient::connect(const std::string& url, const WsOptions& options) {
  Impl& s = *impl_;
  if (s.used) {
    s.error = "Connexion déjà utilisée.";
    return false;
  }
  s.used = true;
  s.address = parse_ws_address(url);
  s.options = options;
  for (const auto& [k, v] : options.headers) {
    if (k.empty() || !clean_text(k) || !clean_text(v)) {
      s.error = "En-tête invalide.";
      return false;
    }
  }
  if (!s.address.ok) {
    s.error = "Adresse du serveur invalide.";
    return false;
  }
  s.start();
  return true;
}

void WsClient::poll() {
  if (impl_->io.stopped()) impl_->io.restart();
  impl_->io.poll();
}

WsState WsClient::state() const { return impl_->state; }

bool WsClient::send(std::string text) {
  Impl& s = *impl_;
  if (s.state != WsState::Open || s.close_wanted) return false;
  s.outbox.push_back(std::move(text));
  s.with_stream([&](auto& ws) { s.write(ws); });
  return true;
}

bool WsClient::next_message(std::string& out) {
  if (impl_->inbox.empty()) return false;
  out = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  return true;
}

size_t WsClient::waiting_messages() const { return impl_->inbox.size(); }

void WsClient::close(uint16_t code, const std::string& reason) {
  Impl& s = *impl_;
  if (s.close_wanted || s.state == WsState::Closed) return;
  s.close_wanted = true;
  // Control frames carry at most 123 bytes of reason.
  s.wanted_reason = websocket::close_reason(static_cast<websocket::close_code>(code), reason.substr(0, 123));
  if (s.state == WsState::Connecting) {
    s.fail("");
    return;
  }
  s.state = WsState::Closing;
  s.with_stream([&](auto& ws) { s.write(ws); });
}

const std::string& WsClient::error() const { return impl_->error; }
uint16_t WsClient::close_code() const { return impl_->peer_code; }
const std::string& WsClient::close_reason() const { return impl_->peer_reason; }
size_t WsClient::dropped_frames() const { return impl_->dropped; }

}  // namespace tolvary
