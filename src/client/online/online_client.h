// The account service's client and the owner of the game session: keeps the account on the
// device (e-mail, sealed token, the online revision this device's save matches), registers,
// logs in, uploads and downloads the save by revision, exports the account's data to the
// clipboard, deletes the account, uploads by itself every 300 s and when the application is
// paused or closed, restarts a game from zero, and starts online play.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "base/task.h"
#include "client/online/token_vault.h"
#include "engine/node.h"
#include "net/http_api.h"
#include "net/http_client.h"

namespace tolvary {

class GameState;
class OnlineSession;

class OnlineClient : public Node {
 public:
  static constexpr const char* NODE_NAME = "OnlineClient";
  // Settings: the maker's web host.
  static constexpr const char* API_URL = "https://tolvary.fr/tolvary-api/v1";
  static constexpr const char* PRIVACY_URL = "https://tolvary.fr/tolvary/confidentialite/";
  static constexpr double TIMEOUT = 15.0;
  static constexpr double AUTO_SYNC_SECONDS = 300.0;
  static constexpr const char* PRIVACY_VERSION = "2026-11-14";
  static constexpr int MINIMUM_AGE = 15;
  static constexpr double REVISION_CHECK_DELAY = 2.0;
  static constexpr double RESTART_JOIN_DELAY = 1.5;

  struct Options {
    std::vector<std::string> switches;  // "--api-url=", and the session's "--server-url="
    bool use_secret_store = true;       // false: the token's key stays in the key file
  };
  OnlineClient(GameState& game, Options options);
  ~OnlineClient() override;

  // --- fields ---
  std::string api_url;
  std::string email;
  std::string token;
  int64_t revision = -1;
  bool busy = false;
  std::string account_file;
  OnlineSession* session() const;

  // --- signals ---
  Signal<const std::string&> status_changed;
  Signal<> session_changed;
  // The real-time session was made (once per run, at the first join).
  Signal<OnlineSession*> session_created;
  const std::string& last_status() const { return last_status_; }

  // --- requests ---
  Task<ApiReply> call_api(std::string method, std::string path,
                          std::optional<Json> body = std::nullopt, bool auth = false);
  bool is_logged_in() const { return !token.empty(); }
  static std::string registration_problem(const std::string& mail, const std::string& password,
                                          const std::string& display_name, bool consent);
  Task<bool> register_account(std::string mail, std::string password, std::string display_name,
                              bool consent);
  Task<bool> login(std::string mail, std::string password);
  Task<void> logout();
  Task<ApiReply> refresh();
  Task<bool> upload(bool force = false);
  Task<bool> download();
  Task<bool> export_to_clipboard();
  Task<bool> delete_account(std::string password);
  bool join_game();
  Task<bool> play_online();
  bool is_playing_online() const;
  Task<void> auto_sync();
  Task<void> start_over();

  // The clipboard the export writes to (the desktop's by default).
  std::function<bool(const std::string&)> clipboard;

  void ready() override;
  void process(double dt) override;

 private:
  std::string error_text(const ApiReply& reply) const;
  void set_status(const std::string& text);
  void read_account_file();
  void write_account_file();
  void forget_session();
  // Runs an account call with the client busy and `status` shown (unless ""). Answers the reply
  // once the client is free again; nothing when the client went meanwhile, or when the reply's
  // status is not `expected` (0: any), whose error is then shown.
  Task<std::optional<ApiReply>> busy_call(std::string status, Task<ApiReply> call, int expected);
  Task<void> revision_update();
  Task<void> finish_before_close(std::shared_ptr<void> hold);
  Task<void> restart_upload();

  GameState& game_;
  Options options_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<TokenVault> vault_;
  Handle<OnlineSession> session_;
  bool restart_pending_ = false;
  double sync_timer_ = 0;
  std::string last_status_;
};

}  // namespace tolvary
