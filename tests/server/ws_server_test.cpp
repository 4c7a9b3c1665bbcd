// The polled WebSocket listener on its own: handshakes, frames both ways, and its two bounds.
#include <gtest/gtest.h>

#include "net/ws_server.h"
#include "server/support/ws_test_client.h"

namespace tolvary {
namespace {

// The listener and the client share one thread, so neither moves unless it is pumped. The client's
// waits call pump, which polls the server and keeps the peers it accepted; loops that watch the
// server side pump it directly. Those loops have a fixed number of turns, so a connection that
// never gets there fails a check instead of hanging the test.
struct Listener {
  WsServer server{WsLimits{16384, 1048576, 2000}};
  std::vector<std::shared_ptr<WsPeer>> peers;

  void pump() {
    server.poll();
    for (auto& p : server.take_accepted()) peers.push_back(p);
  }
};

TEST(WsServer, FramesBothWaysAndAClose) {
  Listener l;
  ASSERT_EQ(l.server.listen("127.0.0.1", 0), "");
  WsTestClient client([&] { l.pump(); });
  ASSERT_TRUE(client.connect(l.server.port()));
  client.send({{"t", "ping"}});
  for (int i = 0; i < 200 && (l.peers.empty() || !l.peers[0]->has_message()); ++i) l.pump();
  ASSERT_EQ(l.peers.size(), 1u);
  EXPECT_EQ(l.peers[0]->state(), WsPeer::State::OPEN);
  EXPECT_EQ(l.peers[0]->receive(), std::optional<std::string>(R"({"t":"ping"})"));
  EXPECT_FALSE(l.peers[0]->receive().has_value());
  EXPECT_TRUE(l.peers[0]->send(R"({"t":"pong"})"));
  // Closing right after the send must not overtake the pong: the client still reads it first, then
  // sees the close.
  l.peers[0]->close(1000, "bye");
  const auto pong = client.next();
  ASSERT_TRUE(pong.has_value());
  EXPECT_EQ(pong->value("t", ""), "pong");
  ASSERT_TRUE(client.wait_closed());
  EXPECT_EQ(client.close_code(), 1000);
  EXPECT_EQ(client.close_reason(), "bye");
  for (int i = 0; i < 100 && l.peers[0]->state() != WsPeer::State::CLOSED; ++i) l.pump();
  EXPECT_EQ(l.peers[0]->state(), WsPeer::State::CLOSED);
  EXPECT_FALSE(l.peers[0]->send("late"));
}

TEST(WsServer, FrameBeyondTheInboundBufferEndsTheConnection) {
  Listener l;
  ASSERT_EQ(l.server.listen("127.0.0.1", 0), "");
  WsTestClient client([&] { l.pump(); });
  ASSERT_TRUE(client.connect(l.server.port()));
  client.send_text(std::string(16384, 'a'));  // fits, and fills the inbox
  // One byte over the listener's first limit, 16384.
  client.send_text(std::string(16385, 'b'));  // does not fit
  const auto both = [&] {
    client.poll_io();
    l.pump();
  };
  for (int i = 0; i < 2000 && (l.peers.empty() || !l.peers[0]->has_message()); ++i) both();
  ASSERT_EQ(l.peers.size(), 1u);
  // Nothing more is read while the inbox is full.
  for (int i = 0; i < 200; ++i) both();
  // The oversized frame is already on its way, but the full inbox keeps it from being read, so the
  // peer is still open.
  EXPECT_EQ(l.peers[0]->state(), WsPeer::State::OPEN);
  // Taking the first frame makes room. The pumping inside wait_closed then lets the server meet
  // the second frame and end the connection.
  const auto first = l.peers[0]->receive();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 16384u);
  EXPECT_TRUE(client.wait_closed());
  for (int i = 0; i < 2000 && l.peers[0]->state() != WsPeer::State::CLOSED; ++i) both();
  EXPECT_FALSE(l.peers[0]->has_message());
  EXPECT_EQ(l.peers[0]->state(), WsPeer::State::CLOSED);
}

TEST(WsServer, ReaderThatNeverReadsIsDroppedAtTheOutboundBound) {
  Listener l;
  ASSERT_EQ(l.server.listen("127.0.0.1", 0), "");
  WsTestClient client([&] { l.pump(); });
  ASSERT_TRUE(client.connect(l.server.port()));
  for (int i = 0; i < 200 && l.peers.empty(); ++i) l.pump();
  ASSERT_EQ(l.peers.size(), 1u);
  for (int i = 0; i < 100 && l.peers[0]->state() != WsPeer::State::OPEN; ++i) l.pump();
  // The client never polls again: the socket's buffers fill, then the server's queue.
  const std::string chunk(65536, 'x');
  bool refused = false;
  for (int i = 0; i < 2000 && !refused; ++i) {
    // The queue's bound holds 16 of these chunks. The sockets take the first ones, so how many
    // sends succeed depends on the platform; the loop asks just that one is refused within 2000.
    refused = !l.peers[0]->send(chunk);
    l.server.poll();
    EXPECT_LE(l.peers[0]->queued_out(), 1048576u);
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(l.peers[0]->state(), WsPeer::State::CLOSED);
}

TEST(WsServer, ListenFailureAnswersThePlatformsText) {
  WsServer a, b;
  ASSERT_EQ(a.listen("127.0.0.1", 0), "");
  // The port is already held by a, so a second listener can't take it.
  EXPECT_NE(b.listen("127.0.0.1", a.port()), "");
  EXPECT_NE(b.listen("pas une adresse", 1), "");
}

}  // namespace
}  // namespace tolvary
