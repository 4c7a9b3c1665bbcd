#include "accounts/account_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/strings.h"

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto READ_TIMEOUT = std::chrono::seconds(30);
constexpr auto DRAIN_TIMEOUT = std::chrono::seconds(5);
constexpr size_t HEADER_LIMIT = 16 * 1024;
constexpr size_t MAX_LOGGED_PATH = 200;
constexpr size_t MAX_LOGGED_METHOD = 16;

// What every connection shares: the service, the settings and the log.
struct ServerContext {
  ServerContext(AccountService& svc, AccountSettings s, ServerLogSink k)
      : service(svc), settings(std::move(s)), sink(std::move(k)) {}

  AccountService& service;
  AccountSettings settings;
  ServerLogSink sink;
  std::mutex log_mutex;

  void log(const std::string& line) {
    std::lock_guard lock(log_mutex);
    if (sink) {
      sink(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }
};

// A request text as it may be logged: valid UTF-8 (log readers choke on stray bytes), no
// control characters, bounded length.
std::string loggable(std::string_view text, size_t max_chars) {
  std::string out;
  for (const char c : utf8_cut(utf8_sanitize(text), max_chars)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  return out.empty() ? "-" : out;
}

// The path without its query: the query could carry anything.
std::string loggable_path(std::string_view target) {
  return loggable(target.substr(0, target.find('?')), MAX_LOGGED_PATH);
}

bool is_http_error(const beast::error_code& ec) {
  return ec.category() == beast::http::make_error_code(http::error::bad_target).category();
}

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, std::shared_ptr<ServerContext> ctx)
      : stream_(std::move(socket)), ctx_(std::move(ctx)) {}

  void run() {
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&HttpSession::read_header, shared_from_this()));
  }

 private:
  void read_header() {
    parser_.emplace();
    parser_->body_limit(ctx_->settings.body_limit);
    parser_->header_limit(HEADER_LIMIT);
    method_ = "-";
    path_ = "-";
    stream_.expires_after(READ_TIMEOUT);
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
  }

  void on_header(beast::error_code ec, size_t) {
    started_ = std::chrono::steady_clock::now();
    // Set as soon as the request line is read, also when the header is then refused.
    const auto method = parser_->get().method_string();
    const auto target = parser_->get().target();
    if (!method.empty())
      method_ = loggable(std::string_view(method.data(), method.size()), MAX_LOGGED_METHOD);
    path_ = loggable_path(std::string_view(target.data(), target.size()));
    if (ec && refuse_unreadable(ec)) return;
    if (ec) return;  // closed, reset or timed out: nothing to answer
    const auto expect = parser_->get()[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      // Clients wait for this before sending a large body.
      continue_ = http::response<http::empty_body>(http::status::continue_, 11);
      http::async_write(stream_, continue_,
                        beast::bind_front_handler(&HttpSession::on_continue, shared_from_this()));
      return;
    }
    read_body();
  }

  void on_continue(beast::error_code ec, size_t) {
    if (!ec) read_body();
  }

  void read_body() {
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpSession::on_body, shared_from_this()));
  }

  void on_body(beast::error_code ec, size_t) {
    if (ec && refuse_unreadable(ec)) return;
    if (ec) return;
    const bool close = !parser_->get().keep_alive();
    answer(handle(parser_->get()), close);
  }

  // Answers a request that cannot be read (too large, malformed) and closes after it.
  bool refuse_unreadable(const beast::error_code& ec) {
    // A client gone mid-request gets no answer.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
        !is_http_error(ec)) {
      return false;
    }
    if (ec == http::error::body_limit) {
      answer(api_error(
                 413, "body_too_large",
                 strf("Requête trop volumineuse : %zu octets au plus.", ctx_->settings.body_limit)),
             true);
    } else if (ec == http::error::header_limit) {
      answer(api_error(431, "headers_too_large", "En-têtes de requête trop volumineux."), true);
    } else {
      answer(api_error(400, "bad_request", "Requête HTTP illisible."), true);
    }
    return true;
  }

  ApiAnswer handle(http::request<http::string_body>& req) {
    const std::string_view target(req.target().data(), req.target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string& prefix = ctx_->settings.prefix;
    if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/')) {
      return api_error(404, "not_found", "Adresse inconnue.");
    }
    ApiRequest request;
    request.method = std::string(req.method_string());
    request.path = std::string(path.substr(prefix.size()));
    request.authorization = std::string(req[http::field::authorization]);
    request.body = std::move(req.body());
    return ctx_->service.handle(request);
  }

  void answer(const ApiAnswer& a, bool close) {
    close_ = close;
    status_ = a.status;
    res_ = {};
    res_.version(11);
    res_.result(static_cast<unsigned>(a.status));
    res_.set(http::field::content_type, "application/json; charset=utf-8");
    res_.set(http::field::cache_control, "no-store");
    if (!a.allow.empty()) res_.set(http::field::allow, a.allow);
    res_.keep_alive(!close);
    res_.body() = compact_text(a.body);
    res_.prepare_payload();
    stream_.expires_after(READ_TIMEOUT);
    http::async_write(stream_, res_,
                      beast::bind_front_handler(&HttpSession::on_write, shared_from_this()));
  }

  void on_write(beast::error_code ec, size_t) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
            .count();
    ctx_->log(strf("TOLVARY_ACCOUNTS_REQUEST %s %s %d %.1f ms", method_.c_str(), path_.c_str(),
                   status_, ms));
    if (ec) return;
    if (!close_) {
      read_header();
      return;
    }
    // The client may still be sending a refused body; reading it out before closing keeps
    // the answer from being lost to a reset.
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(DRAIN_TIMEOUT);
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(drain_),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (!ec) self->drain();
                            });
  }

  beast::tcp_stream stream_;
  std::shared_ptr<ServerContext> ctx_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::empty_body> continue_;
  http::response<http::string_body> res_;
  std::chrono::steady_clock::time_point started_;
  std::string method_ = "-";
  std::string path_ = "-";
  int status_ = 0;
  bool close_ = false;
  std::array<char, 8192> drain_{};
};

}  // namespace

struct AccountServer::Impl {
  explicit Impl(std::shared_ptr<ServerContext> c)
      : ctx(std::move(c)),
        ioc(ctx->settings.threads),
        acceptor(asio::make_strand(ioc)),
        retry(acceptor.get_executor()) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors or similar: breathe, then accept again.
        retry.expires_after(std::chrono::milliseconds(50));
        retry.async_wait([this](beast::error_code wait_ec) {
          if (!wait_ec) accept();
        });
        return;
      }
      std::make_shared<HttpSession>(std::move(s), ctx)->run();
      accept();
    });
  }

  std::shared_ptr<ServerContext> ctx;
  asio::io_context ioc;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  std::vector<std::thread> threads;
  uint16_t bound_port = 0;
  bool started = false;  // one start per server object: a stopped one is not restarted
  bool running = false;
};

AccountServer::AccountServer(AccountService& service, AccountSettings settings,
                             ServerLogSink sink) {
  auto ctx = std::make_shared<ServerContext>(service, std::move(settings), std::move(sink));
  ctx->settings.prefix = normalise_prefix(ctx->settings.prefix);
  impl_ = std::make_unique<Impl>(std::move(ctx));
}

AccountServer::~AccountServer() {
  stop();
}

std::string AccountServer::start() {
  Impl& m = *impl_;
  if (m.started) return "Serveur déjà démarré une fois.";
  m.started = true;
  const AccountSettings& s = m.ctx->settings;
  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(s.address, ec);
  if (ec) return strf("Adresse d'écoute invalide : %s", s.address.c_str());
  const tcp::endpoint endpoint(address, s.port);
  const auto failed = [&](const beast::error_code& e) {
    beast::error_code ignored;
    m.acceptor.close(ignored);
    return strf("Écoute impossible sur %s:%d (%s)", s.address.c_str(), s.port, e.message().c_str());
  };
  if (m.acceptor.open(endpoint.protocol(), ec)) return failed(ec);
  if (m.acceptor.set_option(asio::socket_base::reuse_address(true), ec)) return failed(ec);
  if (m.acceptor.bind(endpoint, ec)) return failed(ec);
  if (m.acceptor.listen(asio::socket_base::max_listen_connections, ec)) return failed(ec);
  m.bound_port = m.acceptor.local_endpoint(ec).port();
  if (ec) return failed(ec);
  m.running = true;
  m.accept();
  for (int i = 0; i < s.threads; ++i) m.threads.emplace_back([&m] { m.ioc.run(); });
  return "";
}

uint16_t AccountServer::port() const {
  return impl_->bound_port;
}

std::string AccountServer::ready_line() const {
  const AccountSettings& s = impl_->ctx->settings;
  return strf("TOLVARY_ACCOUNTS_READY %s:%d %s", s.address.c_str(), port(),
              s.prefix.empty() ? "/" : s.prefix.c_str());
}

void AccountServer::stop() {
  Impl& m = *impl_;
  if (!m.running) return;
  m.running = false;
  m.ioc.stop();
  for (std::thread& t : m.threads) t.join();
  m.threads.clear();
  // No thread runs handlers any more: the acceptor can be closed here.
  beast::error_code ignored;
  m.acceptor.close(ignored);
}

}  // namespace tolvary
