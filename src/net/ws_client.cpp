/*
 * Drives one WebSocket connection from address to close, all of it on the thread that calls
 * poll(). connect() checks its input, then start() creates the plain or the secure stream and
 * resolves the name; the later steps chain from one completion handler to the next. Handlers run
 * only inside poll(), so state, inbox and error change there or in a direct call. Both endings,
 * fail() and finish_clean(), set Closed once, and the later one does nothing.
 */
#include "net/ws_client.h"

#include "net/ws_client_impl.h"

namespace tolvary {

namespace beast = ws_detail::beast;
namespace ssl = ws_detail::ssl;
namespace websocket = ws_detail::websocket;

namespace {

bool lower_prefix(const std::string& url, const std::string& prefix) {
  if (url.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  }
  return true;
}

// These values go into the upgrade request, where a line break would end the line and turn the
// rest into another header.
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
  // At most five characters, then digits only: both checks must come before std::stol, which would
  // throw on text or on a number too large.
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

void WsClient::Impl::fail(const std::string& text) {
  if (state == WsState::Closed) return;
  // Set before anything is cancelled: the handlers of the aborted operations run in a later poll()
  // and must find Closed, so that the first error text stays.
  state = WsState::Closed;
  error = text;
  beast::error_code ec;
  resolver.cancel();
  with_stream([&](auto& ws) { beast::get_lowest_layer(ws).socket().close(ec); });
}

// Reached from the read that meets the peer's close or from the end of our own close, whichever
// comes first. error stays empty, which marks the close as clean.
void WsClient::Impl::finish_clean() {
  if (state == WsState::Closed) return;
  state = WsState::Closed;
  with_stream([&](auto& ws) {
    peer_code = static_cast<uint16_t>(ws.reason().code);
    peer_reason = std::string(ws.reason().reason.c_str());
    beast::error_code ec;
    beast::get_lowest_layer(ws).socket().close(ec);
  });
}

void WsClient::Impl::start() {
  state = WsState::Connecting;
  if (address.secure) {
    beast::error_code ec;
    tls.set_default_verify_paths(ec);
    if (!options.ca_file.empty()) tls.load_verify_file(options.ca_file, ec);
    tls.set_verify_mode(ssl::verify_peer);
    // The stream exists before the name is resolved, and only one of the two is ever created;
    // with_stream() relies on that to choose.
    secure = std::make_unique<Secure>(io, tls);
  } else {
    plain = std::make_unique<Plain>(io);
  }
  resolver.async_resolve(address.host, address.port,
                         [this](beast::error_code ec, tcp::resolver::results_type results) {
                           // close() may have ended the attempt while the lookup was pending.
                           if (state != WsState::Connecting) return;
                           if (ec) return fail("Adresse du serveur introuvable.");
                           with_stream([&](auto& ws) { connect(ws, results); });
                         });
}

// The TCP connect is light enough to stay here for both streams.
template void WsClient::Impl::connect(Impl::Plain&, const Impl::tcp::resolver::results_type&);
template void WsClient::Impl::connect(Impl::Secure&, const Impl::tcp::resolver::results_type&);

WsClient::WsClient() : impl_(std::make_shared<Impl>()) {}
WsClient::~WsClient() = default;

bool WsClient::connect(const std::string& url, const WsOptions& options) {
  Impl& s = *impl_;
  if (s.used) {
    s.error = "Connexion déjà utilisée.";
    return false;
  }
  // Set before the checks, so a refused address or header uses up the client as well. A new
  // attempt needs a new WsClient.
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
  // An io_context that runs out of work stops, and poll() would then run nothing until it is
  // restarted.
  if (impl_->io.stopped()) impl_->io.restart();
  impl_->io.poll();
}

WsState WsClient::state() const { return impl_->state; }

bool WsClient::send(std::string text) {
  Impl& s = *impl_;
  if (s.state != WsState::Open || s.close_wanted) return false;
  // The write in progress points into the front string. Appending to a deque leaves its elements
  // in place, so that text stays valid.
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
  // No WebSocket is open yet to exchange close frames, so the attempt just ends, with an empty
  // error text.
  if (s.state == WsState::Connecting) {
    s.fail("");
    return;
  }
  s.state = WsState::Closing;
  // Sends the close frame now if nothing is queued. Otherwise the handler of each finished write
  // calls write() again, which starts the close once the outbox is empty.
  s.with_stream([&](auto& ws) { s.write(ws); });
}

const std::string& WsClient::error() const { return impl_->error; }
uint16_t WsClient::close_code() const { return impl_->peer_code; }
const std::string& WsClient::close_reason() const { return impl_->peer_reason; }
size_t WsClient::dropped_frames() const { return impl_->dropped; }

}  // namespace tolvary
