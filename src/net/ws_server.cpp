/*
 * Accepts WebSocket connections and keeps an inbox and an outbox for each, all on the thread that
 * calls poll() or wait(). The listener wraps each TCP socket in a peer, starts its handshake and
 * lists it until take_accepted(). From then on reads refill the inbox and writes drain the outbox,
 * each completion handler starting the next operation. The inbox limit pauses reading, while
 * passing the outbox limit ends the connection. Every ending goes through drop(), which acts once.
 */
#include "net/ws_server.h"

#include <chrono>
#include <deque>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Each pending operation holds a shared_ptr to this object, so it outlives its WsPeer until the
// last handler has run.
struct WsPeer::Impl : std::enable_shared_from_this<WsPeer::Impl> {
  Impl(tcp::socket socket, const WsLimits& limits) : ws(std::move(socket)), limits(limits) {}

  websocket::stream<beast::tcp_stream> ws;
  WsLimits limits;
  State state = State::CONNECTING;
  beast::flat_buffer read_buffer;
  bool reading = false;
  std::deque<std::string> inbox;
  size_t inbox_bytes = 0;
  std::deque<std::string> outbox;
  size_t outbox_bytes = 0;
  bool writing = false;
  bool close_wanted = false;
  websocket::close_reason close_reason;

  // Kept out of the constructor because shared_from_this() needs a shared_ptr that already owns
  // the object.
  void start() {
    ws.set_option(websocket::stream_base::timeout{
        std::chrono::milliseconds(limits.handshake_ms), websocket::stream_base::none(), false});
    // A larger message makes the read fail, and the handler then drops the connection.
    ws.read_message_max(limits.in_buffer);
    ws.text(true);
    ws.async_accept([self = shared_from_this()](beast::error_code ec) {
      // The peer may have been dropped during the handshake; it must not turn OPEN again.
      if (self->state != State::CONNECTING) return;
      if (ec) return self->drop();
      self->state = State::OPEN;
      self->read_more();
    });
  }

  // Reads the next frame unless the inbox is full or a read is under way.
  void read_more() {
    // The limit is checked before a read, not after it, so the inbox can pass it by one message:
    // with a limit of 100 and 99 bytes waiting, another 100 may still arrive. receive() calls this
    // again once it has made room.
    if (reading || state != State::OPEN || inbox_bytes >= limits.in_buffer) return;
    reading = true;
    ws.async_read(read_buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->reading = false;
      if (ec) return self->drop();
      if (self->state != State::OPEN) return;
      std::string text = beast::buffers_to_string(self->read_buffer.data());
      self->read_buffer.consume(self->read_buffer.size());
      self->inbox_bytes += text.size();
      self->inbox.push_back(std::move(text));
      self->read_more();
    });
  }

  void write_more() {
    // The stream allows one write at a time. send() may call this at any moment; the running
    // write's handler picks up what was queued meanwhile.
    if (writing) return;
    if (outbox.empty()) {
      if (close_wanted) send_close();
      return;
    }
    writing = true;
    ws.async_write(asio::buffer(outbox.front()),
                   [self = shared_from_this()](beast::error_code ec, size_t) {
                     self->writing = false;
                     // Must come before front(): drop() has emptied the outbox, so there is
                     // nothing left to take off.
                     if (self->state == State::CLOSED) return;
                     if (ec) return self->drop();
                     self->outbox_bytes -= self->outbox.front().size();
                     self->outbox.pop_front();
                     self->write_more();
                   });
  }

  void send_close() {
    close_wanted = false;
    // The flag is never reset after this, which keeps write_more() idle until drop() ends the
    // connection.
    writing = true;  // nothing else is written after the close frame
    ws.async_close(close_reason, [self = shared_from_this()](beast::error_code) { self->drop(); });
  }

  // Ends the connection at once; pending operations complete as aborted.
  void drop() {
    if (state == State::CLOSED) return;
    state = State::CLOSED;
    inbox.clear();
    inbox_bytes = 0;
    outbox.clear();
    outbox_bytes = 0;
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws).socket().close(ignored);
  }
};

// Pending operations would otherwise keep the connection open after its owner has let go of it.
WsPeer::~WsPeer() {
  if (impl_) impl_->drop();
}

WsPeer::State WsPeer::state() const {
  return impl_->state;
}

std::optional<std::string> WsPeer::receive() {
  if (impl_->inbox.empty()) return std::nullopt;
  std::string text = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  // Uses the size of the moved-out text, the same count that was added on arrival.
  impl_->inbox_bytes -= text.size();
  impl_->read_more();
  return text;
}

bool WsPeer::has_message() const {
  return !impl_->inbox.empty();
}

bool WsPeer::send(std::string text) {
  Impl& p = *impl_;
  if (p.state != State::OPEN) return false;
  // outbox_bytes includes the frame being written, as it is subtracted only on completion. With a
  // limit of 100 and 80 queued, 20 more fit, while 30 more drop the connection: a peer that reads
  // too slowly is cut off.
  if (p.outbox_bytes + text.size() > p.limits.out_buffer) {
    p.drop();
    return false;
  }
  p.outbox_bytes += text.size();
  p.outbox.push_back(std::move(text));
  p.write_more();
  return true;
}

void WsPeer::close(int code, const std::string& reason) {
  Impl& p = *impl_;
  // Before the handshake is done no close frame can be sent, so the connection just ends.
  if (p.state == State::CONNECTING) return p.drop();
  if (p.state != State::OPEN) return;
  p.state = State::CLOSING;
  p.close_reason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  p.close_wanted = true;
  // Frames already queued go first; the close frame follows when the outbox is empty. From CLOSING
  // on, send() refuses new text.
  p.write_more();
}

size_t WsPeer::queued_out() const {
  return impl_->outbox_bytes;
}

// --- the listener --------------------------------------------------------------------------

struct WsServer::Impl {
  explicit Impl(WsLimits l) : limits(l) {}

  WsLimits limits;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  bool accepting = false;
  std::vector<std::shared_ptr<WsPeer>> accepted;
  // Weak, so the list keeps no connection alive; the destructor uses it to reach peers that were
  // already handed out.
  std::vector<std::weak_ptr<WsPeer::Impl>> live;

  void accept_next() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      // Closing the acceptor ends the loop here; without this the handler would start another
      // accept during destruction.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto impl = std::make_shared<WsPeer::Impl>(std::move(socket), limits);
        impl->start();
        // Clears out finished connections at each accept, so the list does not grow with every
        // past one.
        std::erase_if(live, [](const auto& w) { return w.expired(); });
        live.push_back(impl);
        accepted.push_back(std::make_shared<WsPeer>(impl));
      }
      accept_next();
    });
  }

  void run_ready() {
    if (io.stopped()) io.restart();
    io.poll();
  }
};

WsServer::WsServer(WsLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

WsServer::~WsServer() {
  beast::error_code ignored;
  // The acceptor goes first so that no new peer appears while the existing ones are dropped.
  impl_->acceptor.close(ignored);
  impl_->accepted.clear();
  for (auto& w : impl_->live) {
    if (auto p = w.lock()) p->drop();
  }
  // Lets the aborted operations finish so that they release their peers.
  impl_->run_ready();
}

// Returns "" on success, else the system's error text. The address must be a numeric IP, as no
// name is resolved here.
std::string WsServer::listen(const std::string& address, uint16_t port) {
  beast::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) return ec.message();
  const tcp::endpoint endpoint(ip, port);
  auto& a = impl_->acceptor;
  a.open(endpoint.protocol(), ec);
  // Must be set before bind() to have an effect on it.
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    // Puts the acceptor back to closed, so port() gives 0 and a later listen() can open it again.
    a.close(ignored);
    return ec.message();
  }
  impl_->accept_next();
  return "";
}

// The port actually bound: after listen() with port 0, the one the system chose.
uint16_t WsServer::port() const {
  beast::error_code ec;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void WsServer::poll() {
  impl_->run_ready();
}

void WsServer::wait(int64_t ms) {
  if (impl_->io.stopped()) impl_->io.restart();
  // Blocks until one handler has run or the time is up; run_ready() then runs whatever else is
  // ready without waiting. Zero or less makes this the same as poll().
  if (ms > 0) impl_->io.run_one_for(std::chrono::milliseconds(ms));
  impl_->run_ready();
}

// Hands each peer out once and leaves the list empty. A peer is listed as soon as its TCP
// connection is accepted, so it may still be CONNECTING.
std::vector<std::shared_ptr<WsPeer>> WsServer::take_accepted() {
  return std::exchange(impl_->accepted, {});
}

}  // namespace tolvary
