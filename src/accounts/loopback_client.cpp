/*
 * Sends blocking HTTP/1.1 requests over one kept-alive connection, using Boost.Beast's
 * asynchronous calls underneath because its stream time-outs apply only to those. call() builds
 * the request, opens a stream if none is held, and lets exchange() write it and read the answer
 * into the reply. Whether stream is set decides if a call reuses a connection. Nothing is locked,
 * so one client takes one call at a time.
 */
#include "accounts/loopback_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>

namespace tolvary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// ioc is declared before stream so that it is destroyed after it: the stream needs its context
// until the end.
struct LoopbackClient::Impl {
  asio::io_context ioc;
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
  std::string host;
  uint16_t port = 0;
  std::chrono::milliseconds timeout{30000};

  // Runs one asynchronous step to its end (or the stream's time-out).
  template <class Start>
  beast::error_code run_step(Start start) {
    // Counts as a failure should the handler never run.
    beast::error_code result = asio::error::would_block;
    start([&result](beast::error_code ec, auto&&...) { result = ec; });
    // run() leaves the context stopped once its work is done; without restart() the next step
    // would return at once.
    ioc.restart();
    ioc.run();
    return result;
  }

  bool connect() {
    stream.emplace(ioc);
    // Bytes left from the former connection would otherwise be read as the start of the next
    // answer.
    buffer.clear();
    beast::error_code ec;
    // Takes a numeric address only; a name such as "localhost" is not looked up and fails.
    const tcp::endpoint endpoint(asio::ip::make_address(host, ec), port);
    if (ec) return false;
    stream->expires_after(timeout);
    ec = run_step([&](auto handler) { stream->async_connect(endpoint, handler); });
    if (ec) {
      stream.reset();
      return false;
    }
    stream->socket().set_option(tcp::no_delay(true), ec);
    return true;
  }

  // One exchange on the open stream; false when it failed before any answer was read.
  bool exchange(http::request<http::string_body>& req, LoopbackReply& reply) {
    // The time-out is renewed for each step, so at 30 seconds an exchange may last up to 60, after
    // the connection's own 30.
    stream->expires_after(timeout);
    beast::error_code ec =
        run_step([&](auto handler) { http::async_write(*stream, req, handler); });
    if (ec) return false;
    http::response_parser<http::string_body> parser;
    // Raises Beast's much lower default for responses to 1 GiB.
    parser.body_limit(1ULL << 30);
    stream->expires_after(timeout);
    ec = run_step([&](auto handler) { http::async_read(*stream, buffer, parser, handler); });
    if (ec) return false;
    auto& res = parser.get();
    reply.status = static_cast<int>(res.result_int());
    reply.text = res.body();
    reply.allow = std::string(res[http::field::allow]);
    reply.retry_after = std::string(res[http::field::retry_after]);
    reply.keep_alive = res.keep_alive();
    const std::optional<Json> parsed = parse_json(reply.text);
    // Any other body leaves data as it was; the raw text is in reply.text either way.
    if (parsed && parsed->is_object()) reply.data = *parsed;
    // The server will close this connection, so the next call must open a new one.
    if (!reply.keep_alive) stream.reset();
    return true;
  }
};

LoopbackClient::LoopbackClient(uint16_t port, std::string host, double timeout_s)
    : impl_(std::make_unique<Impl>()) {
  impl_->host = std::move(host);
  impl_->port = port;
  impl_->timeout = std::chrono::milliseconds(static_cast<int64_t>(timeout_s * 1000.0));
}

// Defined here, where Impl is complete, as its unique_ptr requires.
LoopbackClient::~LoopbackClient() = default;

void LoopbackClient::disconnect() {
  impl_->stream.reset();
}

LoopbackReply LoopbackClient::call(const std::string& method, const std::string& target,
                                   const std::string& body, const std::string& token) {
  http::request<http::string_body> req;
  req.version(11);
  const http::verb verb = http::string_to_verb(method);
  if (verb == http::verb::unknown) {
    // A method Beast does not know is sent as written.
    req.method_string(method);
  } else {
    req.method(verb);
  }
  req.target(target);
  req.set(http::field::host, impl_->host);
  req.set(http::field::content_type, "application/json");
  if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
  req.keep_alive(true);
  req.body() = body;
  // Sets Content-Length from the body, so it must follow the assignment.
  req.prepare_payload();

  LoopbackReply reply;
  // Read before connect(), which sets the stream; only a reused connection earns a second try.
  const bool reused = impl_->stream.has_value();
  if (!reused && !impl_->connect()) return reply;
  if (impl_->exchange(req, reply)) return reply;
  impl_->stream.reset();
  // A kept-alive connection may have been closed by the server while idle: once more, fresh.
  if (reused && impl_->connect() && impl_->exchange(req, reply)) return reply;
  impl_->stream.reset();
  return LoopbackReply{};
}

LoopbackReply LoopbackClient::call_json(const std::string& method, const std::string& target,
                                        const Json& body, const std::string& token) {
  return call(method, target, compact_text(body), token);
}

}  // namespace tolvary
