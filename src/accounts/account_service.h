// The account service's requests, without the transport: one request in, one JSON answer
// out. Every refusal is {"error": code, "message": French text} and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
};

struct ApiAnswer {
  int status = 200;
  Json body = Json::object();
  std::string allow;  // the methods of a known path, for a 405
};

ApiAnswer api_error(int status, const char* code, const std::string& message);
// 500: the storage failed; the store has logged why.
ApiAnswer api_storage_failure();

class AccountService {
 public:
  using Clock = std::function<int64_t()>;  // UTC seconds

  AccountService(AccountStore& store, const PasswordHasher& hasher, Clock clock = {});

  // Safe to call from several threads at once (the store serialises its own work).
  ApiAnswer handle(const ApiRequest& request);

 private:
  struct Caller {
    int64_t account_id = 0;
    std::string token_digest;
  };

  ApiAnswer create_account(const Json& body);
  ApiAnswer open_session(const Json& body);
  ApiAnswer close_session(const Caller& caller);
  ApiAnswer me(const Caller& caller);
  ApiAnswer get_save(const Caller& caller);
  ApiAnswer put_save(const Caller& caller, const Json& body);
  ApiAnswer export_data(const Caller& caller);
  ApiAnswer delete_account(const Caller& caller, const Json& body);
  ApiAnswer trade(const Caller& caller, const Json& body);

  // Fills caller from a bearer token; the refusal when the token is not a live session.
  std::optional<ApiAnswer> authenticate(const std::string& token, Caller& caller);
  bool load_account(const Caller& caller, AccountRecord& account, ApiAnswer& failure);
  // The caller's account and its save (revision 0 when none).
  bool load_profile(const Caller& caller, AccountRecord& account, SaveRecord& save,
                    ApiAnswer& failure);

  AccountStore& store_;
  const PasswordHasher& hasher_;
  Clock clock_;
};

}  // namespace tolvary
