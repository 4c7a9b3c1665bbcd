/*
 * Runs HTTP requests side by side on one libcurl multi handle, moved forward by calls to poll or
 * wait. start checks the request, arms a Transfer and files it in transfers_ by id; libcurl's
 * callbacks then store the body in memory or in the output file. When libcurl reports the end,
 * finish either sends the same Transfer on to a redirect or turns it into an answer and erases it.
 * User callbacks run after that bookkeeping, so they may start or cancel requests.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>

#include "base/file_io.h"

namespace tolvary {

namespace {

void global_init() {
  // Once per process, before the first handle; the program has one thread.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

bool starts_with_ci(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool web_address(const std::string& url) {
  return starts_with_ci(url, "http://") || starts_with_ci(url, "https://");
}

// The method goes into the request line as it stands, hence 1 to 16 capital letters and nothing
// else: "get" is refused.
bool method_token(const std::string& m) {
  if (m.empty() || m.size() > 16) return false;
  for (char c : m) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// A header line must not be able to start another header or end the head.
bool clean_header(const std::string& name, const std::string& value) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c <= ' ' || c == ':' || c == 127) return false;
  }
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

HttpAnswer failed(HttpFailure why, std::string text, const std::string& url = "") {
  HttpAnswer a;
  a.failure = why;
  a.error = std::move(text);
  a.url = url;
  return a;
}

}  // namespace

// The address being left is ignored: http to https passes, https to http is refused.
bool https_redirects_only(const std::string&, const std::string& to) {
  return starts_with_ci(to, "https://");
}

struct HttpClient::Multi {
  CURLM* handle = nullptr;
  Multi() {
    global_init();
    handle = curl_multi_init();
  }
  ~Multi() {
    if (handle) curl_multi_cleanup(handle);
  }
};

// One request through all its hops. libcurl keeps raw pointers to this object and its buffers, so
// it is held by unique_ptr and must not move while the easy handle is in use.
struct HttpClient::Transfer {
  Id id = 0;
  HttpRequest request;
  Done done;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;  // the address of the current hop
  int hops = 0;
  std::string body;
  std::FILE* file = nullptr;
  bool file_failed = false;
  bool too_large = false;
  int64_t received = 0;
  int64_t total = -1;
  int64_t reported = -1;  // the received count last given to progress
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (file) std::fclose(file);
    // Cleaned up before the header list, which the easy handle still points to.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  long status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
  bool to_file() const {
    const long s = status();
    // Only a 2xx body goes to the file. A 404 page or a redirect's body stays in memory, under the
    // size limit.
    return !request.output_path.empty() && s >= 200 && s < 300;
  }
  bool open_file() {
    if (file || file_failed) return file != nullptr;
    file = std::fopen(request.output_path.c_str(), "wb");
    if (!file) file_failed = true;
    return file != nullptr;
  }
  // Closes the output file; false when a write, the flush or the close failed.
  bool close_file() {
    if (!file) return !file_failed;
    // Buffered bytes may fail only when flushed, on a full disk for instance, so the flush and the
    // close both count.
    const bool ok = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return ok && closed && !file_failed;
  }
  // Used on cancel and when finish ends in failure, so that no partial download is left behind.
  void drop_file() {
    if (file) {
      std::fclose(file);
      file = nullptr;
    }
    if (!request.output_path.empty()) remove_file(request.output_path);
  }

  // A return other than n makes libcurl stop with a write error; too_large and file_failed tell
  // finish which of the two causes it was.
  static size_t on_body(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t.to_file()) {
      if (!t.open_file() || std::fwrite(data, 1, n, t.file) != n) {
        t.file_failed = true;
        return 0;  // ends the transfer with a write error
      }
    } else {
      // A body of exactly the limit passes: with 1000 allowed and 900 held, 100 more fit and 101
      // end the transfer.
      if (t.body.size() + n > t.request.max_body_bytes) {
        t.too_large = true;
        return 0;
      }
      t.body.append(data, n);
    }
    t.received += int64_t(n);
    return n;
  }
  static int on_progress(void* self, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(self);
    // libcurl gives 0 while the size is unknown.
    t.total = dltotal > 0 ? int64_t(dltotal) : -1;
    return 0;
  }

  // (Re)arms the easy handle for the current hop.
  bool configure() {
    if (!easy) easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are left to finish, which asks redirect_policy about each hop; libcurl would
    // follow them unseen.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (request.timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeout_ms));
    if (request.connect_timeout_ms > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connect_timeout_ms));
    }
    const std::string& m = request.method;
    if (m == "HEAD") {
      // A HEAD sent through CUSTOMREQUEST would have libcurl wait for a body that never comes.
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (m != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
    }
    if (!request.body.empty() || m == "POST" || m == "PUT") {
      // The size is given because the body may hold zero bytes. libcurl does not copy POSTFIELDS,
      // so request.body must stay unchanged until the transfer ends. POST and PUT come here even
      // when empty, to send a length of 0.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    // The reset above made the handle forget this list, so it can be freed.
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      const std::string line = name + ": " + value;
      headers = curl_slist_append(headers, line.c_str());
    }
    // libcurl would otherwise hold large bodies back for a second waiting for "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    body.clear();
    received = 0;
    total = -1;
    reported = -1;
    error[0] = '\0';
    return true;
  }
};

HttpClient::HttpClient(Scheduler& scheduler)
    : scheduler_(scheduler), multi_(std::make_unique<Multi>()) {}

HttpClient::~HttpClient() {
  // cancel erases from transfers_, so the ids are copied first. Each waiting done is told
  // Cancelled.
  std::vector<Id> ids;
  for (const auto& [id, t] : transfers_) ids.push_back(id);
  for (Id id : ids) cancel(id);
}

// A request that cannot start calls done with the reason before returning 0, so the caller must be
// ready for done before it has an id.
HttpClient::Id HttpClient::start(HttpRequest request, Done done) {
  HttpAnswer refusal;
  if (!web_address(request.url)) {
    refusal = failed(HttpFailure::CannotStart, "Adresse invalide.", request.url);
  } else if (!method_token(request.method)) {
    refusal = failed(HttpFailure::CannotStart, "Méthode invalide.", request.url);
  } else {
    for (const auto& [name, value] : request.headers) {
      if (!clean_header(name, value)) {
        refusal = failed(HttpFailure::CannotStart, "En-tête invalide.", request.url);
        break;
      }
    }
  }
  if (refusal.failure == HttpFailure::None) {
    auto t = std::make_unique<Transfer>();
    t->id = ++next_id_;
    // Taken before the request is moved away on the next line.
    t->url = request.url;
    t->request = std::move(request);
    t->done = std::move(done);
    if (multi_->handle && t->configure() &&
        curl_multi_add_handle(multi_->handle, t->easy) == CURLM_OK) {
      const Id id = t->id;
      transfers_.emplace(id, std::move(t));
      return id;
    }
    refusal = failed(HttpFailure::CannotStart, "Requête impossible à lancer.", t->url);
    done = std::move(t->done);
  }
  if (done) done(std::move(refusal));
  return 0;
}

Pending<HttpAnswer> HttpClient::fetch(HttpRequest request, Id* id) {
  Pending<HttpAnswer> answer(scheduler_);
  const Id started = start(std::move(request), [answer](HttpAnswer a) mutable {
    answer.resolve(std::move(a));
  });
  if (id) *id = started;
  return answer;
}

bool HttpClient::cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  // Out of the map before done runs, so a second cancel of the same id answers false.
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  // An easy handle has to leave the multi handle before it is cleaned up.
  curl_multi_remove_handle(multi_->handle, t->easy);
  t->drop_file();
  HttpAnswer a = failed(HttpFailure::Cancelled, "Requête annulée.", t->url);
  Done done = std::move(t->done);
  t.reset();
  if (done) done(std::move(a));
  return true;
}

size_t HttpClient::active() const { return transfers_.size(); }

bool HttpClient::follow_redirect(Transfer& t, const std::string& to) {
  // A handle still in the multi must not be rearmed; it goes back in as a new transfer at the end.
  curl_multi_remove_handle(multi_->handle, t.easy);
  t.url = to;
  ++t.hops;
  // 303 asks for the new address to be fetched with GET.
  if (t.status() == 303 && t.request.method != "HEAD") {
    t.request.method = "GET";
    t.request.body.clear();
  }
  return t.configure() && curl_multi_add_handle(multi_->handle, t.easy) == CURLM_OK;
}

// Called by poll with an ended transfer. Callbacks are queued in out rather than run, since poll
// is still reading libcurl's messages.
void HttpClient::finish(Transfer& t, int curl_code, std::vector<std::function<void()>>& out) {
  const auto code = CURLcode(curl_code);
  HttpAnswer a;
  a.url = t.url;
  if (code == CURLE_OK) {
    const long status = t.status();
    char* location = nullptr;
    // libcurl has already made this address absolute, even from a relative Location.
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (t.request.redirect_policy && status >= 300 && status < 400 && location) {
      // Copied because the string belongs to the easy handle, which follow_redirect resets.
      const std::string to = location;
      // With max_redirects at 2, the hops counted 0 and 1 are followed and a third redirect is
      // refused.
      if (t.hops < t.request.max_redirects && web_address(to) &&
          t.request.redirect_policy(t.url, to)) {
        // The transfer goes on under the same id: no answer yet, and t stays in the map.
        if (follow_redirect(t, to)) return;
        a = failed(HttpFailure::Other, "Requête impossible à lancer.", t.url);
      } else {
        a = failed(HttpFailure::Redirect, "Redirection refusée.", t.url);
      }
    } else {
      a.status = int(status);
      a.received = t.received;
      if (t.to_file()) {
        // An empty body still makes the file.
        if (!t.file && !t.file_failed) t.open_file();
        if (!t.close_file()) a = failed(HttpFailure::File, "Écriture du fichier impossible.", t.url);
      } else {
        a.body = std::move(t.body);
      }
    }
  } else if (t.too_large) {
    // Looked at before the codes below: a stop by on_body reaches here only as a general write
    // error.
    a = failed(HttpFailure::TooLarge, "Réponse trop grande.", t.url);
  } else if (t.file_failed) {
    a = failed(HttpFailure::File, "Écriture du fichier impossible.", t.url);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    a = failed(HttpFailure::Timeout, "Délai de réponse dépassé.", t.url);
  } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
             code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_SEND_ERROR ||
             code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING) {
    a = failed(HttpFailure::Connect, "Connexion impossible.", t.url);
  } else if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR ||
             code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CACERT_BADFILE ||
             code == CURLE_SSL_CIPHER) {
    a = failed(HttpFailure::Tls, "Connexion sécurisée refusée.", t.url);
  } else {
    const char* detail = t.error[0] ? t.error : curl_easy_strerror(code);
    a = failed(HttpFailure::Other, std::string("Erreur réseau : ") + detail, t.url);
  }
  if (a.failure != HttpFailure::None) t.drop_file();
  curl_multi_remove_handle(multi_->handle, t.easy);
  // A last report when bytes came since the previous one, queued ahead of done. It captures copies
  // because t is gone when it runs.
  if (a.answered() && t.request.progress && t.received != t.reported) {
    out.push_back([p = t.request.progress, r = t.received, total = t.total] { p(r, total); });
  }
  out.push_back([d = std::move(t.done), ans = std::move(a)]() mutable {
    if (d) d(std::move(ans));
  });
  transfers_.erase(t.id);  // destroys t
}

void HttpClient::poll() {
  if (!multi_->handle || transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_->handle, &running);
  std::vector<std::function<void()>> answers;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_->handle, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (!t) continue;
    // The result is read before the call because finish removes the handle, after which msg is no
    // longer valid.
    finish(*t, int(msg->data.result), answers);
  }
  // Progress after the transfers moved: a listener may cancel or start requests.
  std::vector<std::pair<Id, int64_t>> moved;
  for (const auto& [id, t] : transfers_) {
    if (t->request.progress && t->received != t->reported) moved.emplace_back(id, t->received);
  }
  for (const auto& [id, received] : moved) {
    // Looked up again by id: an earlier listener may have cancelled this request.
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    it->second->reported = received;
    // Copied, as a listener cancelling its own request destroys the original while it runs.
    HttpProgress progress = it->second->request.progress;
    progress(received, it->second->total);
  }
  for (auto& call : answers) call();
}

void HttpClient::wait(int timeout_ms) {
  // Without transfers there is nothing to wait for and the call returns at once.
  if (multi_->handle && !transfers_.empty()) {
    int events = 0;
    curl_multi_poll(multi_->handle, nullptr, 0, timeout_ms, &events);
  }
  poll();
}

}  // namespace tolvary
