/*
 * Exercises WsClient against a TestServer living in the same process: address parsing, frame
 * order, closing, size limits and failures. The connection advances as both ends are polled, so
 * pump() gives the server and the client turns on the test's thread until a condition holds or
 * five seconds pass. Server callbacks record what arrived in the fixture's fields, which the tests
 * compare after pumping. A test sets its own callbacks before connecting, so that they are in
 * place when the connection opens.
 */
#include "net/ws_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "net/support/test_server.h"

namespace tolvary {
namespace {

using testing_net::TestServer;
using testing_net::WsPeer;

struct WsClientTest : ::testing::Test {
  TestServer server;
  WsClient client;
  std::vector<std::string> server_got;
  int server_closed = 0;

  void SetUp() override {
    // Default recorders. A test that assigns its own on_text replaces this one, and server_got
    // then stays empty.
    server.ws.on_text = [this](WsPeer&, const std::string& t) { server_got.push_back(t); };
    server.ws.on_closed = [this](WsPeer&) { ++server_closed; };
  }

  // Returns false at the deadline instead of failing, so callers wrap it in ASSERT_TRUE. The
  // condition is checked first: if it already holds, nothing is polled.
  bool pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      server.poll();
      client.poll();
    }
    return true;
  }
  // Takes the messages already waiting and does not poll, so pump until the expected number is
  // there before calling it.
  std::vector<std::string> drain() {
    std::vector<std::string> out;
    std::string m;
    while (client.next_message(m)) out.push_back(m);
    return out;
  }
};

TEST(WsAddressTest, ReadsOnlyWebSocketAddresses) {
  struct Case {
    std::string url;
    bool ok;
    bool secure;
    std::string host, port, target;
  };
  // Accepted forms: the scheme in either case, a default port of 80 or 443, "/" for a missing
  // path, the query kept, the fragment dropped, IPv6 brackets removed. Refused ones include user
  // info, ports outside 1 to 65535 and line breaks, which would otherwise cut the request line
  // short.
  const std::vector<Case> cases = {
      {"ws://127.0.0.1:24820", true, false, "127.0.0.1", "24820", "/"},
      {"wss://example.org/tolvary-ws", true, true, "example.org", "443", "/tolvary-ws"},
      {"WS://host/p?q=1#frag", true, false, "host", "80", "/p?q=1"},
      {"ws://[::1]:9000/x", true, false, "::1", "9000", "/x"},
      {"http://host/", false, false, "", "", ""},
      {"ws://", false, false, "", "", ""},
      {"ws://user:pw@host/", false, false, "", "", ""},
      {"ws://host:0/", false, false, "", "", ""},
      {"ws://host:99999/", false, false, "", "", ""},
      {"ws://host:12ab/", false, false, "", "", ""},
      {"ws://host/a\r\nX: y", false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const WsAddress a = parse_ws_address(c.url);
    EXPECT_EQ(a.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.secure, c.secure);
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.target, c.target);
  }
}

TEST_F(WsClientTest, FramesGoBothWaysInOrderThenACleanClose) {
  server.ws.on_open = [](WsPeer& p) {
    for (int i = 0; i < 5; ++i) p.send("s" + std::to_string(i));
  };
  ASSERT_TRUE(client.connect(server.ws_url("/tolvary-ws")));
  EXPECT_EQ(client.state(), WsState::Connecting);
  // Sending before Open is refused, not queued: the server's list below starts with c0.
  EXPECT_FALSE(client.send("too early"));
  ASSERT_TRUE(pump([&] { return client.state() == WsState::Open; }));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(client.send("c" + std::to_string(i)));
  // Both directions must be complete before the lists are compared, because drain() moves nothing
  // over the network.
  ASSERT_TRUE(pump([&] { return server_got.size() == 5 && client.waiting_messages() == 5; }));
  EXPECT_EQ(drain(), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4"}));
  EXPECT_EQ(server_got, (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4"}));
  ASSERT_EQ(server.peers().size(), 1u);
  EXPECT_EQ(server.peers()[0]->upgrade().target, "/tolvary-ws");

  // Frames queued before the close still go first.
  client.send("last");
  client.close(1000, "bye");
  // The state changes inside close(), before any polling, and from then on send() refuses.
  EXPECT_EQ(client.state(), WsState::Closing);
  EXPECT_FALSE(client.send("after close"));
  // The client can be Closed before the server's callback has run, so both are awaited.
  ASSERT_TRUE(pump([&] { return client.state() == WsState::Closed && server_closed == 1; }));
  EXPECT_EQ(server_got.back(), "last");
  EXPECT_EQ(client.error(), "");
}

TEST_F(WsClientTest, ThePeersCloseCodeAndReasonAreKept) {
  // Codes from 4000 to 4999 are left to applications by the WebSocket standard. A close started by
  // the peer is a normal ending: code and reason are kept and error() stays empty.
  server.ws.on_text = [](WsPeer& p, const std::string&) { p.close(4001, "va-t'en"); };
  ASSERT_TRUE(client.connect(server.ws_url()));
  ASSERT_TRUE(pump([&] { return client.state() == WsState::Open; }));
  client.send("hello");
  ASSERT_TRUE(pump([&] { return client.state() == WsState::Closed; }));
  EXPECT_EQ(client.close_code(), 4001);
  EXPECT_EQ(client.close_reason(), "va-t'en");
  EXPECT_EQ(client.error(), "");
}

TEST_F(WsClientTest, OversizeAndBinaryFramesAreDroppedAndTheSocketStays) {
  // 1024 x 1024 bytes, and the limit is inclusive: a text of 1048576 bytes arrives, one of 1048577
  // is dropped.
  const size_t limit = 1048576;
  server.ws.on_open = [&](WsPeer& p) {
    p.send(std::string(limit + 1, 'a'));
    p.send_binary("\x01\x02");
    p.send(std::string(limit, 'b'));
    p.send("{\"t\":\"after\"}");
  };
  ASSERT_TRUE(client.connect(server.ws_url()));
  // Frames keep their order, so once the last text is waiting, both dropped frames have been
  // counted.
  ASSERT_TRUE(pump([&] { return client.waiting_messages() == 2; }));
  const auto got = drain();
  EXPECT_EQ(got[0], std::string(limit, 'b'));
  EXPECT_EQ(got[1], "{\"t\":\"after\"}");
  EXPECT_EQ(client.dropped_frames(), 2u);
  EXPECT_EQ(client.state(), WsState::Open);
}

TEST_F(WsClientTest, FailuresEndClosedWithAText) {
  // An address that does not parse fails inside connect(). The cases below have valid addresses,
  // so connect() returns true and the failure shows while polling.
  EXPECT_FALSE(client.connect("http://127.0.0.1/"));
  EXPECT_EQ(client.state(), WsState::Closed);
  EXPECT_FALSE(client.error().empty());

  struct Case {
    std::string name;
    std::function<void(TestServer&)> arrange;
    std::function<std::string(TestServer&)> url;
  };
  const std::vector<Case> cases = {
      {"refused", [](TestServer& s) { s.stop_listening(); }, [](TestServer& s) { return s.ws_url(); }},
      {"upgrade refused", [](TestServer& s) { s.ws.refuse = true; },
       [](TestServer& s) { return s.ws_url(); }},
      {"tls to a plain server", [](TestServer&) {},
       [](TestServer& s) { return "wss://127.0.0.1:" + std::to_string(s.port()) + "/"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer other;
    c.arrange(other);
    WsClient ws;
    ASSERT_TRUE(ws.connect(c.url(other)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // pump() drives the fixture's own pair, so this server and client need their own loop.
    while (ws.state() != WsState::Closed && std::chrono::steady_clock::now() < end) {
      other.poll();
      ws.poll();
    }
    EXPECT_EQ(ws.state(), WsState::Closed);
    EXPECT_FALSE(ws.error().empty());
  }
}

TEST_F(WsClientTest, ALostConnectionAndACloseWhileConnecting) {
  // The connection ends without a close frame, which is reported as an error, unlike a close with
  // a code.
  server.ws.on_open = [](WsPeer& p) { p.drop(); };
  ASSERT_TRUE(client.connect(server.ws_url()));
  ASSERT_TRUE(pump([&] { return client.state() == WsState::Closed; }));
  EXPECT_EQ(client.error(), "Connexion perdue.");

  WsClient early;
  ASSERT_TRUE(early.connect(server.ws_url()));
  // With no open connection to shut down politely, close() goes straight to Closed without a poll
  // and without an error.
  early.close(1000, "bye");
  EXPECT_EQ(early.state(), WsState::Closed);
  EXPECT_EQ(early.error(), "");
  EXPECT_FALSE(early.connect(server.ws_url()));  // one connection per client
}

}  // namespace
}  // namespace tolvary
