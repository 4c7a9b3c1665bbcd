#include "accounts_floor.h"

#include <stdlib.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <thread>

#include "accounts/sqlite_db.h"
#include "base/json.h"

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

class FloorSession : public std::enable_shared_from_this<FloorSession> {
 public:
  FloorSession(tcp::socket socket, SqliteDb& db) : socket_(std::move(socket)), db_(db) {}

  void read() {
    req_ = {};
    // Large reads from the start: the floor pays nothing for small ones.
    buffer_.reserve(64 * 1024);
    http::async_read(socket_, buffer_, req_,
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       if (!ec) self->handle();
                     });
  }

 private:
  void handle() {
    const Json body = Json::parse(req_.body(), nullptr, false);
    const std::string data = compact_text(body.is_object() ? body.value("data", Json()) : Json());
    SqliteQuery q = db_.query(
        "INSERT INTO saves (k, revision, data) VALUES (?1, 1, ?2) ON CONFLICT (k) DO UPDATE SET "
        "revision = revision + 1, data = excluded.data");
    q.bind(1, std::string(req_[http::field::authorization])).bind(2, data);
    const bool stored = q.run();
    res_ = {};
    res_.version(11);
    res_.result(stored ? http::status::ok : http::status::internal_server_error);
    res_.set(http::field::content_type, "application/json");
    res_.keep_alive(req_.keep_alive());
    res_.body() = Json{{"revision", 1}}.dump();
    res_.prepare_payload();
    http::async_write(socket_, res_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (!ec) self->read();
    });
  }

  tcp::socket socket_;
  SqliteDb& db_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
};

}  // namespace

struct FloorServer::Impl {
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::unique_ptr<SqliteDb> db;
  std::string dir;
  std::thread thread;
  uint16_t port = 0;

  void accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket s) {
      if (ec) return;
      s.set_option(tcp::no_delay(true), ec);
      std::make_shared<FloorSession>(std::move(s), *db)->read();
      accept();
    });
  }
};

FloorServer::FloorServer() : impl_(std::make_unique<Impl>()) {
  char pattern[] = "/tmp/tolvary-accounts-floor-XXXXXX";
  impl_->dir = ::mkdtemp(pattern) ? pattern : "";
  if (impl_->dir.empty()) return;
  std::string error;
  impl_->db = SqliteDb::open(impl_->dir + "/floor.sqlite3", error);
  if (!impl_->db || !impl_->db->exec("PRAGMA journal_mode = WAL") ||
      !impl_->db->exec("PRAGMA synchronous = FULL") ||
      !impl_->db->exec("CREATE TABLE saves (k TEXT PRIMARY KEY, revision INTEGER NOT NULL, "
                       "data TEXT NOT NULL)")) {
    return;
  }
  beast::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol(), ec);
  impl_->acceptor.bind(endpoint, ec);
  impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return;
  impl_->port = impl_->acceptor.local_endpoint(ec).port();
  impl_->accept();
  impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

FloorServer::~FloorServer() {
  impl_->ioc.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->db.reset();
  std::error_code ec;
  if (!impl_->dir.empty()) std::filesystem::remove_all(impl_->dir, ec);
}

uint16_t FloorServer::port() const {
  return impl_->port;
}

}  // namespace tolvary
