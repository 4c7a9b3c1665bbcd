// The account service's requests, without the transport: one request in, one JSON answer
// out. Every refusal is {"error": code, "message": French text} and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "accounts/account_store.h"
#include "accounts/credentials.h"
#include "base/json.h"

namespace tolvary {

// Operation ids are short texts of letters, digits, "-" and "_" ("save-…", "srv-…",
// "trade-…"); an empty one asks for no retry protection.
constexpr size_t MAX_OP_ID_CHARS = 64;

struct ApiRequest {
  std::string method;         // "GET", "POST", "PUT", "DELETE"…
  std::string path;           // below the service's prefix, without query: "/me"
  std::string authorization;  // the Authorization header, "" when absent
  std::string body;
  std::string peer;  // the client's address, for the login rate
};

struct ApiAnswer {
  int status = 200;
  Json body = Json::object();
  std::string allow;    // the methods of a known path, for a 405
  int retry_after = 0;  // seconds, sent as "Retry-After" when above 0
};

// Failed logins allowed per e-mail and per client address within one window of time.
struct LoginLimits {
  int per_email = 10;
  int per_address = 100;
  int window_s = 900;
};

// What the head of a request decided: its route and, for an authenticated one, its caller.
struct ApiAdmission {
  int route = -1;
  bool hashes = false;  // runs Argon2id: keep it off the serving threads
  int64_t account_id = 0;
  std::string token_digest;
};

ApiAnswer api_error(int status, const char* code, const std::string& message);
// 500: the storage failed; the store has logged why.
ApiAnswer api_storage_failure();
// 400: the body is not one JSON object (or repeats a key, or nests too deep).
ApiAnswer unreadable_body();

class AccountService {
 public:
  using Clock = std::function<int64_t()>;  // UTC seconds

  AccountService(AccountStore& store, const PasswordHasher& hasher, Clock clock = {},
                 LoginLimits limits = {});

  // Safe to call from several threads at once (the store serialises its own work).
  ApiAnswer handle(const ApiRequest& request);

  // The two halves of handle(). admit() reads only the head (method, path, authorization):
  // the refusal, or nullopt with the route and caller filled in, before any body is read.
  std::optional<ApiAnswer> admit(const ApiRequest& head, ApiAdmission& out);
  ApiAnswer serve(const ApiAdmission& admission, const ApiRequest& request);

 private:
  using Caller = ApiAdmission;

  // Counts failed logins per key in fixed windows; bounded in size.
  class FailureCounter {
   public:
    // Seconds to wait when key is at its limit, else 0 after counting one more attempt.
    int64_t begin(const std::string& key, int limit, int window_s, int64_t now);
    // Takes back the attempt of begin() (a login that succeeded).
    void forgive(const std::string& key, bool clear);

   private:
    struct Entry {
      int64_t window_start = 0;
      int count = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    int64_t pruned_utc_ = 0;
  };

  ApiAnswer create_account(const Json& body);
  ApiAnswer open_session(const Json& body, const std::string& peer);
  ApiAnswer close_session(const Caller& caller);
  ApiAnswer me(const Caller& caller);
  ApiAnswer get_save(const Caller& caller);
  // Reads its body itself: a save in the form the service stores is kept as it came.
  ApiAnswer put_save(const Caller& caller, const std::string& body);
  ApiAnswer export_data(const Caller& caller);
  ApiAnswer delete_account(const Caller& caller, const Json& body);
  ApiAnswer trade(const Caller& caller, const Json& body);

  // Fills caller from a bearer token; the refusal when the token is not a live session.
  std::optional<ApiAnswer> authenticate(const std::string& token, Caller& caller);
  bool load_account(const Caller& caller, AccountRecord& account, ApiAnswer& failure);
  // The caller's account and its save (revision 0 when none).
  bool load_profile(const Caller& caller, AccountRecord& account, SaveRecord& save,
                    ApiAnswer& failure);

  // The refusal when the e-mail or the address is past its failed-login rate; else counts
  // the attempt against both.
  std::optional<ApiAnswer> begin_login(const std::string& email, const std::string& peer);
  void forgive_login(const std::string& email, const std::string& peer);

  AccountStore& store_;
  const PasswordHasher& hasher_;
  Clock clock_;
  LoginLimits limits_;
  std::mutex logins_mutex_;
  FailureCounter email_failures_;
  FailureCounter address_failures_;
};

}  // namespace tolvary
