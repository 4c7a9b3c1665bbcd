// The client end of the game-server link: a scene node that opens the WebSocket, says hello
// with the player's token, keeps wanting to be online and reconnects with a back-off until
// told to leave or refused for good, sends acts and waits for their results, sends moves at a
// bounded rate, and turns every server message into a change of the game state or a signal.
// Everything runs from process() on the frame loop.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "client/online/act_sender.h"
#include "engine/math.h"
#include "engine/node.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/server_messages.h"
#include "net/ws_client.h"

namespace tolvary {

class GameState;

class OnlineSession : public Node, public ActSender {
 public:
  static constexpr const char* NODE_NAME = "OnlineSession";
  // A setting: the maker's web host behind its TLS front, path "/tolvary-ws".
  static constexpr const char* SERVER_URL = "wss://tolvary.fr/tolvary-ws";
  static constexpr std::array<double, 6> RETRY_DELAYS = {1, 2, 4, 8, 15, 30};
  static constexpr std::array<const char*, 5> FATAL_ERRORS = {
      "auth_failed", "protocol_mismatch", "no_online_save", "no_companion", "replaced"};

  // `state` may be null (a session that only relays, in benchmarks); the switches give
  // "--server-url=".
  OnlineSession(GameState* state, const std::vector<std::string>& switches = {});
  ~OnlineSession() override;

  // --- fields ---
  std::string url;
  bool connected = false;
  std::string player;
  int tz_minutes = 0;
  std::string version;  // the running application's version, sent in the hello
  WsOptions socket_options;

  // --- interface ---
  bool join(const std::string& token);
  bool wants_online() const { return want_; }
  void leave();
  Task<ActResult> act(std::string kind, Json args = Json::object()) override;
  std::string send_act(std::string kind, Json args = Json::object()) override;
  void care(const std::string& action);
  // pos in tiles, ry in radians, speed in tiles per second, delta the frame's seconds.
  void send_move(const std::string& loc, Vec2 pos, double ry, double speed, double delta);
  void send_visit(const std::string& t, const Json& data);
  void send_minigame_score(int64_t score);
  // The application came back or got the focus: a session without socket tries again now.
  void resumed();

  // --- signals ---
  Signal<const std::string&> status_changed;
  Signal<bool> connected_changed;
  Signal<const std::string&, bool, const std::string&> care_result;
  Signal<const std::string&, const std::vector<PlayersEntry>&> players_updated;
  Signal<double, double> position_corrected;
  Signal<int64_t> saved;
  Signal<const Json&> trade_updated;
  Signal<const Json&> minigame_updated;
  Signal<const Json&> pvp_updated;
  Signal<const Json&> visit_updated;

  // --- read-outs (the account screen, tests) ---
  const std::string& last_status() const { return last_status_; }
  const std::string& last_error() const { return last_error_; }
  int attempt_count() const { return attempts_; }
  double retry_countdown() const { return countdown_; }
  bool has_socket() const { return socket_ != nullptr; }
  size_t waiting_acts() const { return waiting_.size(); }

  void process(double dt) override;
  void ready() override;

 private:
  bool open();
  void schedule_retry();
  void handle_frame(const std::string& text);
  void set_status(const std::string& text);
  bool socket_open() const;
  bool send_json(const Json& message);
  int64_t now_ms() const;

  GameState* state_ = nullptr;
  std::unique_ptr<WsClient> socket_;
  uint64_t socket_serial_ = 0;  // which socket an act was last sent on
  bool want_ = false;
  std::string token_;
  int attempts_ = 0;
  double countdown_ = -1;
  std::string last_error_;
  bool hello_sent_ = false;
  double move_accum_ = 0;
  std::optional<MoveMsg> last_move_;
  std::map<std::string, std::string> pending_cares_;
  std::map<std::string, std::optional<Json>> waiting_;
  std::string last_status_;
};

}  // namespace tolvary
