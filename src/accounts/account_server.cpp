#include "accounts/account_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/strings.h"

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Waiting for a request: long for a kept-alive client, short while every slot is taken.
constexpr auto IDLE_TIMEOUT = std::chrono::seconds(30);
constexpr auto IDLE_AT_CAP = std::chrono::seconds(1);
// One request's body, handling and answer, whatever the number of reads.
constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(30);
constexpr auto DRAIN_TIMEOUT = std::chrono::seconds(5);
constexpr size_t HEADER_LIMIT = 16 * 1024;
// Reads of a body are this large at most; an idle connection gives the space back.
constexpr size_t BODY_READ_CHUNK = 64 * 1024;
constexpr size_t IDLE_BUFFER = 4 * 1024;
// Descriptors kept for the database, the log and the listener.
constexpr int SPARE_DESCRIPTORS = 64;
// Logins and sign-ups waiting for a hashing thread, per thread.
constexpr int HASH_QUEUE_PER_THREAD = 32;
constexpr size_t MAX_LOGGED_PATH = 200;
constexpr size_t MAX_LOGGED_METHOD = 16;

class HttpSession;

// What every connection shares: the service, the settings, the log, the connection slots,
// the memory budget of bodies and the hashing threads.
struct ServerContext {
  ServerContext(AccountService& svc, AccountSettings s, ServerLogSink k)
      : service(svc), settings(std::move(s)), sink(std::move(k)) {}

  AccountService& service;
  AccountSettings settings;
  ServerLogSink sink;
  std::mutex log_mutex;

  size_t connection_cap = 0;
  std::atomic<size_t> open{0};
  std::atomic<size_t> body_bytes{0};
  std::unique_ptr<asio::thread_pool> hash_pool;
  std::atomic<int> hash_waiting{0};
  int hash_queue_limit = 0;

  std::mutex sessions_mutex;
  std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions;
  // Called when a connection ends; resumes accepting after the cap.
  std::function<void()> slot_freed;

  void log(const std::string& line) {
    std::lock_guard lock(log_mutex);
    if (sink) {
      sink(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }

  bool at_cap() const { return open.load() >= connection_cap; }

  bool reserve_body(size_t bytes) {
    size_t used = body_bytes.load();
    do {
      if (bytes > settings.body_budget - std::min(used, settings.body_budget)) return false;
    } while (!body_bytes.compare_exchange_weak(used, used + bytes));
    return true;
  }
  void release_body(size_t bytes) { body_bytes.fetch_sub(bytes); }

  // Every connection waiting for a request gets the short time-out.
  void hurry_idle();
};

// Bytes of the body budget held by one request; given back when it ends.
class BodyReservation {
 public:
  BodyReservation(ServerContext& ctx, size_t bytes) : ctx_(&ctx), bytes_(bytes) {}
  BodyReservation(const BodyReservation&) = delete;
  BodyReservation& operator=(const BodyReservation&) = delete;
  ~BodyReservation() { ctx_->release_body(bytes_); }

 private:
  ServerContext* ctx_;
  size_t bytes_;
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

// The last coding of every Transfer-Encoding field is "chunked", or there is none. Anything
// else leaves the body's end unknown: read as empty, its bytes would pass for a next request.
bool transfer_coding_is_chunked(const http::request_parser<http::string_body>& parser) {
  const auto& fields = parser.get();
  const auto range = fields.equal_range(http::field::transfer_encoding);
  if (range.first == range.second) return true;
  for (auto it = range.first; it != range.second; ++it) {
    std::string_view value(it->value().data(), it->value().size());
    const size_t comma = value.rfind(',');
    if (comma != std::string_view::npos) value = value.substr(comma + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (!beast::iequals(beast::string_view(value.data(), value.size()), "chunked")) return false;
  }
  return true;
}

// One connection, on one thread: no strand needed. Its time-outs are one timer per phase of
// a request, never one per read.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, std::shared_ptr<ServerContext> ctx)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), ctx_(std::move(ctx)) {}

  ~HttpSession() {
    {
      std::lock_guard lock(ctx_->sessions_mutex);
      ctx_->sessions.erase(this);
    }
    ctx_->open.fetch_sub(1);
    if (ctx_->slot_freed) ctx_->slot_freed();
  }

  void run() {
    {
      std::lock_guard lock(ctx_->sessions_mutex);
      ctx_->sessions.emplace(this, weak_from_this());
    }
    beast::error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);
    const tcp::endpoint remote = socket_.remote_endpoint(ec);
    if (!ec) peer_ = remote.address().to_string();
    asio::dispatch(socket_.get_executor(),
                   beast::bind_front_handler(&HttpSession::read_header, shared_from_this()));
  }

  asio::any_io_executor executor() { return socket_.get_executor(); }

  // At the cap: a connection waiting for its next request gives its slot up soon.
  void hurry() {
    if (idle_) arm(IDLE_AT_CAP);
  }

 private:
  void arm(std::chrono::steady_clock::duration after) {
    timer_.expires_after(after);
    // A deadline that had already passed when re-armed may still run: the count tells.
    timer_.async_wait([weak = weak_from_this(), armed = ++armed_](beast::error_code ec) {
      if (ec) return;  // re-armed or cancelled
      if (const auto self = weak.lock(); self && self->armed_ == armed) {
        beast::error_code ignored;
        self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
        self->socket_.close(ignored);
      }
    });
  }

  void read_header() {
    parser_.emplace();
    parser_->body_limit(ctx_->settings.body_limit);
    parser_->header_limit(HEADER_LIMIT);
    method_ = "-";
    path_ = "-";
    reservation_.reset();
    if (buffer_.size() == 0 && buffer_.capacity() > IDLE_BUFFER) buffer_.shrink_to_fit();
    idle_ = true;
    arm(ctx_->at_cap() ? IDLE_AT_CAP : IDLE_TIMEOUT);
    http::async_read_header(socket_, buffer_, *parser_,
                            beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
  }

  void on_header(beast::error_code ec, size_t) {
    idle_ = false;
    started_ = std::chrono::steady_clock::now();
    // Set as soon as the request line is read, also when the header is then refused.
    const auto method = parser_->get().method_string();
    const auto target = parser_->get().target();
    if (!method.empty())
      method_ = loggable(std::string_view(method.data(), method.size()), MAX_LOGGED_METHOD);
    path_ = loggable_path(std::string_view(target.data(), target.size()));
    if (ec && refuse_unreadable(ec)) return;
    if (ec) return;  // closed, reset or timed out: nothing to answer
    arm(REQUEST_TIMEOUT);
    if (!transfer_coding_is_chunked(*parser_)) {
      answer(api_error(400, "bad_transfer_encoding",
                       "Requête refusée : « Transfer-Encoding » doit finir par « chunked »."),
             true);
      return;
    }
    // The route, the method and the token are checked before a byte of the body is read.
    const auto& req = parser_->get();
    head_ = ApiRequest{};
    const std::string_view full(req.target().data(), req.target().size());
    const std::string_view path = full.substr(0, full.find('?'));
    const std::string& prefix = ctx_->settings.prefix;
    if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/')) {
      refuse(api_error(404, "not_found", "Adresse inconnue."));
      return;
    }
    head_.method = std::string(req.method_string());
    head_.path = std::string(path.substr(prefix.size()));
    head_.authorization = std::string(req[http::field::authorization]);
    head_.peer = peer_;
    if (std::optional<ApiAnswer> refused = ctx_->service.admit(head_, admission_)) {
      refuse(*refused);
      return;
    }
    if (!parser_->is_done()) {
      const boost::optional<uint64_t> length = parser_->content_length();
      if (length && *length > ctx_->settings.body_limit) {
        refuse_unreadable(http::error::body_limit);
        return;
      }
      // A chunked body may grow to the limit: it holds that much of the budget.
      const size_t bytes = length ? static_cast<size_t>(*length) : ctx_->settings.body_limit;
      if (!ctx_->reserve_body(bytes)) {
        ApiAnswer busy = api_error(503, "busy", "Service surchargé : réessaie dans un instant.");
        busy.retry_after = 1;
        answer(busy, true);
        return;
      }
      reservation_.emplace(*ctx_, bytes);
      buffer_.reserve(std::min(bytes, BODY_READ_CHUNK));
    }
    const auto expect = req[http::field::expect];
    if (beast::iequals(expect, "100-continue") && !parser_->is_done()) {
      // Clients wait for this before sending a large body.
      continue_ = http::response<http::empty_body>(http::status::continue_, 11);
      http::async_write(socket_, continue_,
                        beast::bind_front_handler(&HttpSession::on_continue, shared_from_this()));
      return;
    }
    read_body();
  }

  // A refusal from the head alone: the connection closes after it unless no body follows.
  void refuse(const ApiAnswer& a) { answer(a, !parser_->is_done() || !parser_->get().keep_alive()); }

  void on_continue(beast::error_code ec, size_t) {
    if (!ec) read_body();
  }

  void read_body() {
    http::async_read(socket_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpSession::on_body, shared_from_this()));
  }

  void on_body(beast::error_code ec, size_t) {
    if (ec && refuse_unreadable(ec)) return;
    if (ec) return;
    const bool close = !parser_->get().keep_alive();
    head_.body = std::move(parser_->get().body());
    if (!admission_.hashes) {
      ApiAnswer a = ctx_->service.serve(admission_, head_);
      head_.body = std::string();
      reservation_.reset();
      answer(a, close);
      return;
    }
    // Argon2id takes tens of milliseconds: on its own few threads, so that a flood of logins
    // cannot hold the threads that serve everyone else.
    if (ctx_->hash_waiting.fetch_add(1) >= ctx_->hash_queue_limit) {
      ctx_->hash_waiting.fetch_sub(1);
      ApiAnswer busy = api_error(503, "busy", "Service surchargé : réessaie dans un instant.");
      busy.retry_after = 1;
      answer(busy, close);
      return;
    }
    asio::post(*ctx_->hash_pool, [self = shared_from_this(), close] {
      ApiAnswer a = self->ctx_->service.serve(self->admission_, self->head_);
      self->ctx_->hash_waiting.fetch_sub(1);
      asio::post(self->socket_.get_executor(), [self, close, a = std::move(a)] {
        self->head_.body = std::string();
        self->reservation_.reset();
        self->answer(a, close);
      });
    });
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

  void answer(const ApiAnswer& a, bool close) {
    close_ = close;
    status_ = a.status;
    res_ = {};
    res_.version(11);
    res_.result(static_cast<unsigned>(a.status));
    res_.set(http::field::content_type, "application/json; charset=utf-8");
    res_.set(http::field::cache_control, "no-store");
    if (!a.allow.empty()) res_.set(http::field::allow, a.allow);
    if (a.retry_after > 0) res_.set(http::field::retry_after, std::to_string(a.retry_after));
    res_.keep_alive(!close);
    res_.body() = compact_text(a.body);
    res_.prepare_payload();
    arm(REQUEST_TIMEOUT);
    http::async_write(socket_, res_,
                      beast::bind_front_handler(&HttpSession::on_write, shared_from_this()));
  }

  void on_write(beast::error_code ec, size_t) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
            .count();
    ctx_->log(strf("TOLVARY_ACCOUNTS_REQUEST %s %s %d %.1f ms", method_.c_str(), path_.c_str(),
                   status_, ms));
    res_ = {};
    if (ec) return;
    if (!close_) {
      read_header();
      return;
    }
    // The client may still be sending a refused body; reading it out before closing keeps
    // the answer from being lost to a reset.
    reservation_.reset();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    arm(DRAIN_TIMEOUT);
    drain();
  }

  void drain() {
    socket_.async_read_some(asio::buffer(drain_),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (!ec) self->drain();
                            });
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<ServerContext> ctx_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<BodyReservation> reservation_;
  http::response<http::empty_body> continue_;
  http::response<http::string_body> res_;
  ApiRequest head_;
  ApiAdmission admission_;
  std::string peer_;
  std::chrono::steady_clock::time_point started_;
  std::string method_ = "-";
  std::string path_ = "-";
  int status_ = 0;
  bool close_ = false;
  bool idle_ = false;
  uint64_t armed_ = 0;
  std::array<char, 8192> drain_{};
};

void ServerContext::hurry_idle() {
  std::vector<std::shared_ptr<HttpSession>> live;
  {
    std::lock_guard lock(sessions_mutex);
    live.reserve(sessions.size());
    for (auto& [raw, weak] : sessions) {
      if (auto s = weak.lock()) live.push_back(std::move(s));
    }
  }
  for (auto& s : live) {
    asio::post(s->executor(), [s] { s->hurry(); });
  }
}

}  // namespace

int raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  constexpr rlim_t most = 1 << 30;
  return static_cast<int>(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > most
                              ? most
                              : limit.rlim_cur);
}

// One event loop per serving thread: a connection stays on one thread from its first byte to
// its last, without locks or hand-offs between threads.
struct AccountServer::Impl {
  explicit Impl(std::shared_ptr<ServerContext> c) : ctx(std::move(c)) {
    const int n = std::max(1, ctx->settings.threads);
    for (int i = 0; i < n; ++i) {
      loops.push_back(std::make_unique<asio::io_context>(1));
      guards.emplace_back(asio::make_work_guard(*loops.back()));
    }
    acceptor.emplace(*loops.front());
    retry.emplace(*loops.front());
  }

  void accept() {
    asio::io_context& loop = *loops[next_loop++ % loops.size()];
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket s) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (ec) {
        // Out of descriptors or similar: breathe, then accept again.
        retry->expires_after(std::chrono::milliseconds(50));
        retry->async_wait([this](beast::error_code wait_ec) {
          if (!wait_ec) accept();
        });
        return;
      }
      ctx->open.fetch_add(1);
      std::make_shared<HttpSession>(std::move(s), ctx)->run();
      if (!ctx->at_cap()) {
        accept();
        return;
      }
      // Every slot taken: the next clients wait in the listen queue while idle connections
      // are closed sooner; a freed slot resumes accepting.
      paused.store(true);
      if (!ctx->at_cap() && paused.exchange(false)) {
        accept();
        return;
      }
      ctx->hurry_idle();
    });
  }

  // From any thread, when a connection ends.
  void on_slot_freed() {
    if (stopping.load() || ctx->at_cap() || !paused.exchange(false)) return;
    asio::post(acceptor->get_executor(), [this] {
      if (!stopping.load()) accept();
    });
  }

  std::shared_ptr<ServerContext> ctx;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> retry;
  std::vector<std::thread> threads;
  size_t next_loop = 0;
  std::atomic<bool> paused{false};
  std::atomic<bool> stopping{false};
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
  // Connections still queued in the loops end with them: nothing may resume accepting then.
  impl_->stopping.store(true);
  impl_->ctx->slot_freed = nullptr;
  // Its queue holds connections, which hold the context: break the cycle.
  impl_->ctx->hash_pool.reset();
}

std::string AccountServer::start() {
  Impl& m = *impl_;
  if (m.started) return "Serveur déjà démarré une fois.";
  m.started = true;
  ServerContext& ctx = *m.ctx;
  const AccountSettings& s = ctx.settings;
  // Each connection is a descriptor: the whole allowance, and the cap within it.
  const int descriptors = raise_descriptor_limit();
  ctx.connection_cap = static_cast<size_t>(std::max(1, s.max_connections));
  if (descriptors > 0) {
    ctx.connection_cap = std::min<size_t>(
        ctx.connection_cap, static_cast<size_t>(std::max(8, descriptors - SPARE_DESCRIPTORS)));
  }
  ctx.hash_pool = std::make_unique<asio::thread_pool>(static_cast<size_t>(s.hash_threads));
  ctx.hash_queue_limit = s.hash_threads * HASH_QUEUE_PER_THREAD;
  ctx.slot_freed = [&m] { m.on_slot_freed(); };

  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(s.address, ec);
  if (ec) return strf("Adresse d'écoute invalide : %s", s.address.c_str());
  const tcp::endpoint endpoint(address, s.port);
  const auto failed = [&](const beast::error_code& e) {
    beast::error_code ignored;
    m.acceptor->close(ignored);
    return strf("Écoute impossible sur %s:%d (%s)", s.address.c_str(), s.port, e.message().c_str());
  };
  if (m.acceptor->open(endpoint.protocol(), ec)) return failed(ec);
  if (m.acceptor->set_option(asio::socket_base::reuse_address(true), ec)) return failed(ec);
  if (m.acceptor->bind(endpoint, ec)) return failed(ec);
  if (m.acceptor->listen(asio::socket_base::max_listen_connections, ec)) return failed(ec);
  m.bound_port = m.acceptor->local_endpoint(ec).port();
  if (ec) return failed(ec);
  m.running = true;
  m.accept();
  for (auto& loop : m.loops) m.threads.emplace_back([l = loop.get()] { l->run(); });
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
  m.stopping.store(true);
  for (auto& loop : m.loops) loop->stop();
  for (std::thread& t : m.threads) t.join();
  m.threads.clear();
  // The login being hashed finishes; those still waiting are dropped with their connections.
  if (m.ctx->hash_pool) {
    m.ctx->hash_pool->stop();
    m.ctx->hash_pool->join();
  }
  // No thread runs handlers any more: the acceptor can be closed here.
  beast::error_code ignored;
  m.acceptor->close(ignored);
}

}  // namespace tolvary
