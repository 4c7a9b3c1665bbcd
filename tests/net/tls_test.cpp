// wss:// and https:// against a loopback TLS server whose certificate (for 127.0.0.1 only) is
// made here: accepted when its authority is given, refused against the system's trust store
// and under another host name.
#include <utility>  // before Asio: its coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "net/http_client.h"
#include "net/ws_client.h"

namespace tolvary {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A self-signed certificate for the address 127.0.0.1, written as PEM files.
bool make_certificate(const std::string& cert_path, const std::string& key_path) {
  // The key that goes into the certificate also signs it, so the result is its own issuer. One PEM
  // file can then be the server's certificate and the client's ca_file.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  if (!key || !x) return false;
  // The version field counts from zero: 2 means X.509 version 3, which the extensions below
  // require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Validity starts a minute in the past, so a handshake right after creation cannot find the
  // certificate not yet valid. It ends an hour ahead, far longer than a run's waits.
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // X509_add_ext stores a copy, so the local extension is still ours to free; -1 appends it at
    // the end.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the fields and extensions set above. X509_sign
  // returns the signature's size, or 0 on failure, hence the comparison with 0.
  bool ok = X509_sign(x, key, EVP_sha256()) > 0;
  std::FILE* c = std::fopen(cert_path.c_str(), "w");
  std::FILE* k = std::fopen(key_path.c_str(), "w");
  // The short circuit writes nothing unless signing and both opens succeeded. The key is written
  // without a cipher, so the server loads it without a password.
  ok = ok && c && k && PEM_write_X509(c, x) == 1 &&
       PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(x);
  EVP_PKEY_free(key);
  return ok;
}

// Serves on its own thread (the test's stand-in for the TLS front of the real host): an
// upgrade gets one echoed frame and a clean close, any other request "bonjour tls".
class TlsServer {
 public:
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns: its connection waits in the queue. Port 0 lets the system pick a free port, which is
  // read back before the thread exists, so port_ needs no lock.
  TlsServer(const std::string& cert, const std::string& key) {
    tls_.use_certificate_file(cert, ssl::context::pem);
    tls_.use_private_key_file(key, ssl::context::pem);
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ must be set before the connection that wakes accept: in the other order the loop could
  // see false, block in accept again and leave join waiting. The join comes before the members
  // that serve() uses are destroyed.
  ~TlsServer() {
    stop_ = true;
    // Wakes the blocking accept.
    asio::io_context io;
    tcp::socket poke(io);
    beast::error_code ec;
    poke.connect({asio::ip::make_address("127.0.0.1"), port_}, ec);
    thread_.join();
  }
  uint16_t port() const { return port_; }

 private:
  // Handles one connection at a time with blocking calls. An error leads to the next turn of the
  // loop, where the locals' destructors close the socket, so a client that refuses the certificate
  // during the handshake does not stop the server for the next one.
  void serve() {
    while (!stop_) {
      beast::error_code ec;
      tcp::socket socket = acceptor_.accept(ec);
      if (ec || stop_) continue;
      beast::ssl_stream<tcp::socket> stream(std::move(socket), tls_);
      stream.handshake(ssl::stream_base::server, ec);
      if (ec) continue;
      beast::flat_buffer buffer;
      http::request<http::string_body> req;
      http::read(stream, buffer, req, ec);
      if (ec) continue;
      if (websocket::is_upgrade(req)) {
        websocket::stream<beast::ssl_stream<tcp::socket>&> ws(stream);
        // The upgrade request was already read to choose the branch, so it is handed over; accept
        // without it would wait for a second request.
        ws.accept(req, ec);
        if (ec) continue;
        beast::flat_buffer in;
        ws.read(in, ec);
        if (ec) continue;
        ws.text(true);
        ws.write(asio::buffer("echo:" + beast::buffers_to_string(in.data())), ec);
        ws.close(websocket::close_reason(websocket::close_code::normal, "fin"), ec);
        while (!ec) ws.read(in, ec);  // until the client's close answer
      } else {
        // The 11 is the HTTP version, 1.1, not a length. prepare_payload derives Content-Length
        // from the body, so it has to follow the body's assignment.
        http::response<http::string_body> res(http::status::ok, 11);
        res.body() = "bonjour tls";
        res.keep_alive(false);
        res.prepare_payload();
        http::write(stream, res, ec);
        stream.shutdown(ec);
      }
    }
  }

  // Declared before acceptor_, which is built from it and must be destroyed first. Nobody calls
  // run(), since the server uses blocking operations alone.
  asio::io_context io_;
  ssl::context tls_{ssl::context::tls_server};
  tcp::acceptor acceptor_{io_};
  uint16_t port_ = 0;
  // Written by the destroying thread and read by the serving one, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Gives each test a fresh certificate and server. If the certificate cannot be made, the assertion
// leaves SetUp with server_ null; GoogleTest then skips the test body but still runs TearDown,
// where resetting a null pointer does nothing.
class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs that happen at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("tolvary_tls_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    cert_ = (dir_ / "cert.pem").string();
    ASSERT_TRUE(make_certificate(cert_, (dir_ / "key.pem").string()));
    server_ = std::make_unique<TlsServer>(cert_, (dir_ / "key.pem").string());
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string url(const std::string& scheme, const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(server_->port()) + "/tolvary-ws";
  }
  // Polls until done() holds or ten seconds pass, without telling which, so callers check the
  // outcome themselves. done() runs before each poll and may have effects, such as taking a
  // message.
  static void pump_ws(WsClient& ws, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) ws.poll();
  }

  std::filesystem::path dir_;
  std::string cert_;
  std::unique_ptr<TlsServer> server_;
};

TEST_F(TlsTest, SecureWebSocketWithItsAuthority) {
  WsClient ws;
  WsOptions o;
  o.ca_file = cert_;
  ASSERT_TRUE(ws.connect(url("wss"), o));
  // Waits for the end of Connecting rather than for Open, so a failed handshake ends the wait at
  // once and its error text is printed.
  pump_ws(ws, [&] { return ws.state() != WsState::Connecting; });
  ASSERT_EQ(ws.state(), WsState::Open) << ws.error();
  ws.send("salut");
  std::string got;
  // The condition itself takes the message: the first true answer ends the loop with the text in
  // got.
  pump_ws(ws, [&] { return ws.next_message(got); });
  EXPECT_EQ(got, "echo:salut");
  pump_ws(ws, [&] { return ws.state() == WsState::Closed; });
  EXPECT_EQ(ws.close_code(), 1000);
  EXPECT_EQ(ws.close_reason(), "fin");
  EXPECT_EQ(ws.error(), "");
}

TEST_F(TlsTest, AnUntrustedOrMisnamedPeerIsRefused) {
  struct Case {
    std::string host;
    bool with_authority;
  };
  for (const Case& c : {Case{"127.0.0.1", false}, Case{"localhost", true}}) {
    SCOPED_TRACE(c.host);
    WsClient ws;
    WsOptions o;
    if (c.with_authority) o.ca_file = cert_;
    // connect() accepts the address in both cases; the refusal comes later, while polling, as a
    // Closed state with an error text.
    ASSERT_TRUE(ws.connect(url("wss", c.host), o));
    pump_ws(ws, [&] { return ws.state() == WsState::Closed; });
    EXPECT_EQ(ws.state(), WsState::Closed);
    EXPECT_EQ(ws.error(), "Connexion sécurisée refusée.");
  }
}

TEST_F(TlsTest, HttpsIsVerifiedToo) {
  Scheduler scheduler;
  HttpClient http(scheduler);
  // start() hands over the request and wait() drives it until the callback fills got. The
  // request's own limit of 5 s is shorter than the loop's 10 s, so a stalled request can report
  // its failure before the loop gives up and returns a default answer.
  auto fetch = [&](HttpRequest req) {
    std::optional<HttpAnswer> got;
    http.start(std::move(req), [&](HttpAnswer a) { got = std::move(a); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < end) http.wait(5);
    return got.value_or(HttpAnswer{});
  };
  HttpAnswer trusted = fetch({.url = url("https"), .timeout_ms = 5000, .ca_file = cert_});
  EXPECT_EQ(trusted.status, 200) << trusted.error;
  EXPECT_EQ(trusted.body, "bonjour tls");
  HttpAnswer untrusted = fetch({.url = url("https"), .timeout_ms = 5000});
  EXPECT_EQ(untrusted.failure, HttpFailure::Tls) << untrusted.error;
  HttpAnswer misnamed =
      fetch({.url = url("https", "localhost"), .timeout_ms = 5000, .ca_file = cert_});
  EXPECT_EQ(misnamed.failure, HttpFailure::Tls) << misnamed.error;
}

}  // namespace
}  // namespace tolvary
