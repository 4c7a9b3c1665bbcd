/*
 * A WebSocket client for tests, built on Beast with no thread of its own. Its io_context advances
 * only inside calls such as run_until(), send_text() and poll_io(), so handlers run on the calling
 * thread and need no locks. Once connected, a chain of reads fills the inbox and a chain of writes
 * empties the outbox. The pump passed in lets the other end of the connection run while this one
 * waits.
 */
#include "server/support/ws_test_client.h"

#include <chrono>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsTestClient::Impl {
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
  beast::flat_buffer buffer;
  std::deque<Json> inbox;
  // The front string is the buffer of the write in progress, so it must stay put until that write
  // completes; push_back on a deque does not move existing elements.
  std::deque<std::string> outbox;
  bool writing = false;
  bool open = false;
  bool ended = false;

  void read_next() {
    ws.async_read(buffer, [this](beast::error_code ec, size_t) {
      if (ec) {
        // No further read is started, so this flag marks the end of the connection however it came
        // about. Frames already in the inbox can still be taken.
        ended = true;
        return;
      }
      const std::string text = beast::buffers_to_string(buffer.data());
      // Without this the next message would be appended to the one just read.
      buffer.consume(buffer.size());
      // Parsing does not throw; text that is not JSON enters the inbox as null, so a test still
      // sees that a frame arrived.
      inbox.push_back(Json::parse(text, nullptr, false));
      if (inbox.back().is_discarded()) inbox.back() = nullptr;
      read_next();
    });
  }

  void write_next() {
    // Beast allows one write at a time on a stream. Later messages wait in the outbox, and the
    // completion handler starts the next.
    if (writing || outbox.empty() || ended) return;
    writing = true;
    ws.async_write(asio::buffer(outbox.front()), [this](beast::error_code ec, size_t) {
      writing = false;
      outbox.pop_front();
      if (ec) return;
      write_next();
    });
  }
};

WsTestClient::WsTestClient(Pump pump) : impl_(std::make_unique<Impl>()), pump_(std::move(pump)) {}

WsTestClient::~WsTestClient() {
  drop();
}

// Polls, checks, then lets the pump work and polls again until done() holds or time runs out. It
// does not report which, so callers test their condition again. The check comes before the
// deadline, so a timeout of 0 still takes in what is ready.
void WsTestClient::run_until(const std::function<bool()>& done, int64_t timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // An io_context that runs out of work stops, and poll() then does nothing until it is
    // restarted.
    if (impl_->io.stopped()) impl_->io.restart();
    impl_->io.poll();
    if (done()) return;
    if (std::chrono::steady_clock::now() >= end) return;
    if (pump_) {
      pump_();
      // The pump may have polled this same client through poll_io() and left its context stopped.
      if (impl_->io.stopped()) impl_->io.restart();
      impl_->io.poll();
      if (done()) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    } else {
      // With no pump, the wait happens inside the context, in slices of at most 2 ms so the
      // deadline is still noticed.
      impl_->io.run_one_for(std::chrono::milliseconds(2));
    }
  }
}

bool WsTestClient::connect(uint16_t port, int64_t timeout_ms) {
  bool finished = false;
  bool ok = false;
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  beast::get_lowest_layer(impl_->ws).async_connect(endpoint, [&](beast::error_code ec) {
    if (ec) {
      finished = true;
      return;
    }
    // As a game client does: a frame split in two must not wait for a delayed ACK.
    beast::error_code ignored;
    beast::get_lowest_layer(impl_->ws).socket().set_option(tcp::no_delay(true), ignored);
    impl_->ws.async_handshake("127.0.0.1:" + std::to_string(port), "/tolvary-ws",
                              [&](beast::error_code hec) {
                                finished = true;
                                ok = !hec;
                              });
  });
  run_until([&] { return finished; }, timeout_ms);
  if (!ok) return false;
  impl_->ws.text(true);
  impl_->open = true;
  // Reading starts only after the handshake; from here on a read stays pending until the
  // connection ends.
  impl_->read_next();
  return true;
}

void WsTestClient::send(const Json& message) {
  send_text(message.dump());
}

void WsTestClient::send_text(const std::string& text) {
  impl_->outbox.push_back(text);
  impl_->write_next();
  impl_->io.poll();
}

std::optional<Json> WsTestClient::next(int64_t timeout_ms) {
  run_until([&] { return !impl_->inbox.empty(); }, timeout_ms);
  if (impl_->inbox.empty()) return std::nullopt;
  Json j = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  return j;
}

// Frames of other types met on the way are discarded. The timeout covers the whole search: with
// 3000 ms, a wrong frame after 1000 leaves 2000 for the rest.
std::optional<Json> WsTestClient::next_of(std::string_view type, int64_t timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left < 0) return std::nullopt;
    std::optional<Json> j = next(left);
    if (!j) return std::nullopt;
    if (j->is_object() && j->value("t", "") == type) return j;
  }
}

// Pumps once and takes what has arrived, without waiting; an empty result does not mean that
// nothing is on its way.
std::vector<Json> WsTestClient::drain() {
  if (pump_) pump_();
  if (impl_->io.stopped()) impl_->io.restart();
  impl_->io.poll();
  std::vector<Json> out(impl_->inbox.begin(), impl_->inbox.end());
  impl_->inbox.clear();
  return out;
}

bool WsTestClient::wait_closed(int64_t timeout_ms) {
  run_until([&] { return impl_->ended; }, timeout_ms);
  return impl_->ended;
}

bool WsTestClient::closed() const {
  return impl_->ended;
}

int WsTestClient::close_code() const {
  // Holds the peer's code once its close frame has been read, so call wait_closed() first.
  return impl_->ws.reason().code;
}

std::string WsTestClient::close_reason() const {
  return std::string(impl_->ws.reason().reason.c_str());
}

void WsTestClient::drop() {
  if (!impl_) return;
  beast::error_code ignored;
  beast::get_lowest_layer(impl_->ws).socket().close(ignored);
  // Set before the poll, so no queued message starts a new write on the closed socket.
  impl_->ended = true;
  if (impl_->io.stopped()) impl_->io.restart();
  // Runs the cancelled handlers now: they point into Impl, which the destructor frees right after
  // this.
  impl_->io.poll();
}

void WsTestClient::close() {
  if (impl_->ended) return;
  impl_->ws.async_close(websocket::close_code::normal, [](beast::error_code) {});
  // The pending read fails when the close completes, and that sets `ended`; the wait is capped at
  // 3 s.
  wait_closed(3000);
}

}  // namespace tolvary

namespace tolvary {

// One step without waiting, which the fixtures call on each client while another one waits.
void WsTestClient::poll_io() {
  if (impl_->io.stopped()) impl_->io.restart();
  impl_->io.poll();
}

}  // namespace tolvary
