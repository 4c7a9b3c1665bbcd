// The one HTTP(S) client of the program: libcurl's multi interface, polled from the frame
// loop (or the server's loop), never a thread. A request ends in one HttpAnswer: the status
// and body when the server answered (any status), else status 0 and a transport failure.
//
//   HttpClient http(scheduler);             // poll() it once per frame
//   HttpRequest req;
//   req.method = "PUT"; req.url = base + "/save"; req.body = text; req.timeout_ms = 15000;
//   HttpAnswer a = co_await http.fetch(std::move(req));
//
// (Build the request in a variable first: g++ 12 frees braced temporaries inside a co_await
// expression too early.)
//
// Downloads may go straight into a file (`output_path`), report byte progress, and follow
// redirects only where the caller's policy allows each hop. TLS peers are always verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/task.h"

namespace tolvary {

// Why a request ended without an answer (None: the server answered, whatever the status).
enum class HttpFailure {
  None,
  CannotStart,  // refused before anything was sent (bad address, method or header)
  Connect,      // name not resolved, connection refused or lost
  Timeout,      // the connect time-out or the whole time-out passed
  Tls,          // the peer's certificate or the handshake failed
  Cancelled,    // cancel(), or the client went away
  Redirect,     // a redirect the policy refused, or too many of them
  TooLarge,     // an in-memory body beyond max_body_bytes
  File,         // the output file could not be written
  Other,
};

struct HttpAnswer {
  int status = 0;  // the HTTP status when an answer came, else 0
  std::string body;  // empty when a successful body went into output_path
  HttpFailure failure = HttpFailure::None;
  std::string error;     // French text of the failure, "" when an answer came
  std::string url;       // the address that answered (after followed redirects)
  int64_t received = 0;  // body bytes of the final answer

  bool answered() const { return failure == HttpFailure::None; }
  bool success() const { return answered() && status >= 200 && status < 300; }
};

// Asked for every redirect hop: follow from `from` to `to`?
using RedirectPolicy = std::function<bool(const std::string& from, const std::string& to)>;
// Body bytes received so far and the announced total (-1 when unknown). Called from poll().
using HttpProgress = std::function<void(int64_t received, int64_t total)>;

struct HttpRequest {
  std::string method = "GET";  // upper-case token: GET, POST, PUT, DELETE, HEAD…
  std::string url{};           // http:// or https:// only
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string body{};            // sent when not empty, or always for POST and PUT
  int64_t timeout_ms = 0;        // the whole exchange; 0: none
  int64_t connect_timeout_ms = 0;  // 0: libcurl's own
  // When set, a 2xx body is written straight into this file (created or truncated); on any
  // failure the file is removed. Other statuses keep their body in memory.
  std::string output_path{};
  // Redirects: without a policy a 3xx is an ordinary answer; with one, each hop it accepts is
  // followed (at most max_redirects), and a refused hop ends with HttpFailure::Redirect.
  RedirectPolicy redirect_policy{};
  int max_redirects = 5;
  HttpProgress progress{};
  size_t max_body_bytes = 16 * 1024 * 1024;  // bodies kept in memory
  std::string ca_file{};  // extra trust anchors (a test's own authority); empty: the system's
};

// A policy that follows https:// targets only.
bool https_redirects_only(const std::string& from, const std::string& to);

class HttpClient {
 public:
  using Id = uint64_t;
  using Done = std::function<void(HttpAnswer)>;

  explicit HttpClient(Scheduler& scheduler);
  // Running requests end as Cancelled (their callbacks run, their Pendings resolve).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request; `done` runs from poll() with the answer. A request that cannot start
  // answers at once (done runs inside this call) and the id is 0.
  Id start(HttpRequest request, Done done);
  // The same, answered through a Pending that a coroutine awaits.
  Pending<HttpAnswer> fetch(HttpRequest request, Id* id = nullptr);
  // Ends a running request as Cancelled (its callback runs now); false when it is not running.
  bool cancel(Id id);

  // Moves every transfer on without blocking; finished ones answer here.
  void poll();
  // Waits up to timeout_ms for socket activity, then polls (loops with nothing else to do).
  void wait(int timeout_ms);
  size_t active() const;

 private:
  struct Transfer;
  struct Multi;
  void finish(Transfer& t, int curl_code, std::vector<std::function<void()>>& out);
  bool follow_redirect(Transfer& t, const std::string& to);

  Scheduler& scheduler_;
  std::unique_ptr<Multi> multi_;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  Id next_id_ = 0;
};

}  // namespace tolvary
