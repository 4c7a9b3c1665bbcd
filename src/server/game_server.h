// The authoritative game server: the root object of `tolvary --server`. It listens for
// WebSocket players, authenticates them against the account service, runs every change of a
// player's state on a private GameState, is the authority on positions, sends snapshots and
// writes the saves back. One frame loop drives everything; waiting is a coroutine on the
// Scheduler that re-checks its peer after every wait.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/switches.h"
#include "base/task.h"
#include "net/act_result.h"
#include "net/protocol/wire.h"
#include "net/ws_server.h"
#include "rules/core/clock.h"
#include "rules/core/game_tables.h"
#include "server/account_api.h"
#include "server/peer_record.h"

namespace tolvary {

struct VisitRoom;

constexpr uint16_t SERVER_PORT = 24820;
constexpr const char* SERVER_BIND = "127.0.0.1";
constexpr const char* SERVER_API_URL = "http://127.0.0.1:24810/v1";
// Seconds of a frame when nothing arrives from the network.
constexpr double SERVER_FRAME_SECONDS = 1.0 / 60.0;
// Act replies kept for accounts that are not connected, so that an act resent after a
// reconnection still runs once; beyond this many the least recently used are forgotten.
constexpr size_t OFFLINE_OP_CACHES = 64;

struct ServerSettings {
  uint16_t port = SERVER_PORT;
  std::string bind = SERVER_BIND;
  std::string api_url = SERVER_API_URL;

  // "--port=", "--bind=", "--api-url=": "" or a French text naming the faulty switch.
  static std::string read(const Switches& args, ServerSettings& out);
};

// Shared places see each other; private ones see nobody.
bool is_shared_place(std::string_view place);
bool is_private_place(std::string_view place);

// A copy of a save document cut down for a client version (an empty version gets it whole).
Json save_for_version(Json save, std::string_view client_version);
// Whether a client's version is before a reference one; an empty (undeclared) version never is.
bool version_before(std::string_view version, std::string_view reference);

// Outside text made safe for one log line: control characters become \xNN.
std::string log_escape(std::string_view text);

class GameServer {
 public:
  using TickSource = std::function<int64_t()>;          // milliseconds of a steady clock
  using LineSink = std::function<void(const std::string&)>;  // one tagged line, no newline

  // The account service is made with the server's scheduler, which its answers resume on.
  using ApiFactory = std::function<std::unique_ptr<AccountApi>(Scheduler&)>;
  GameServer(ServerSettings settings, Clock& clock, GameTables tables, const ApiFactory& api);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Tests replace the tick clock and where the tagged lines go (the error stream).
  void set_tick_source(TickSource source);
  void set_line_sink(LineSink sink);

  // Listens and writes the ready line. False when listening failed ("Écoute impossible…"
  // went to the error log).
  bool start();
  uint16_t port() const;
  // One frame of the server, dt seconds after the previous one.
  void frame(double dt);
  // The loop: frames until keep_going answers false, waking early on network activity.
  void run(const std::function<bool()>& keep_going);
  // The end of the process: every player is closed and saved, waiting at most wait_ms for
  // the writes.
  void shutdown(int64_t wait_ms);

  // --- what tests, benchmarks and the statistics read --------------------------------------
  const std::map<std::string, int64_t>& stats() const { return stats_; }
  Json stats_json() const;
  size_t peer_count() const { return peers_.size(); }
  size_t leaving_count() const { return leaving_.size(); }
  int authenticated_count() const;
  bool writes_under_way() const;
  Scheduler& scheduler() { return scheduler_; }
  int64_t now_ms() const { return tick_(); }

  // --- operations the room Parts use --------------------------------------------------------
  void send(const PeerRecord& rec, const Json& message);
  void send_to(int64_t peer_id, const Json& message);
  void close_with(PeerRecord& rec, ServerError code);
  void simulate(PeerRecord& rec);
  // The record's save as JSON: with its place set, cut for its client when `for_client`.
  Json record_save(PeerRecord& rec, bool for_client);
  void flush(const PeerPtr& rec);
  void release(const PeerPtr& rec);

 private:
  void log_line(const std::string& line);
  void accept_peers();
  void poll_peer(const PeerPtr& rec);
  void read_frames(const PeerPtr& rec);
  void handle_frame(const PeerPtr& rec, const std::string& frame);
  void peer_closed(const PeerPtr& rec);
  void write_stats();
  PeerPtr find_peer(int64_t id) const;

  // Authentication and saves.
  Task<void> authenticate(std::weak_ptr<PeerRecord> weak, HelloMsg hello);
  Task<void> write_saves(PeerPtr rec);
  std::shared_ptr<OpCache> account_ops(const std::string& email);
  std::unique_ptr<GameState> new_player_state();

  // Moves and snapshots.
  void handle_move(PeerRecord& rec, const MoveMsg& move);
  void send_snapshots();

  // Acts.
  void handle_care(PeerRecord& rec, const CareMsg& care);
  void handle_act(const PeerPtr& rec, const ActMsg& act);
  ActResult run_act(PeerRecord& rec, const std::string& kind, const Json& args,
                    const std::string& op);

  // Trades (server_trades.cpp).
  ActResult trade_request(PeerRecord& rec, int64_t to);
  ActResult trade_offer(PeerRecord& rec, const Json& args);
  ActResult trade_accept(PeerRecord& rec);
  ActResult trade_cancel(PeerRecord& rec);
  void cancel_trade(PeerRecord& rec, const std::string& message);
  void notify_trade(const TradeRoom& room, const std::string& state, const std::string& message);
  Task<void> commit_trade(std::shared_ptr<TradeRoom> room);

  // Seams of two-player minigames, duels and visits (server_rooms.cpp).
  void leave_minigame(PeerRecord& rec, bool only_invitation);
  void leave_duel(PeerRecord& rec, const std::string& message);
  void end_visit(PeerRecord& rec, const std::string& message);
  void duel_timeouts();
  void visit_timeouts();
  // "mg_score" and the visit relays.
  void room_message(PeerRecord& rec, const ClientMessage& message);

  ServerSettings settings_;
  Clock& clock_;
  GameTables tables_;
  std::unique_ptr<AccountApi> api_;
  TickSource tick_;
  LineSink sink_;
  int64_t started_ms_ = 0;

  WsServer ws_;
  std::map<int64_t, PeerPtr> peers_;
  int64_t next_peer_id_ = 1;
  uint64_t next_auth_seq_ = 1;
  std::map<std::string, PeerPtr> leaving_;
  struct AccountOps {
    std::shared_ptr<OpCache> cache;
    uint64_t used = 0;
  };
  std::map<std::string, AccountOps> account_ops_;
  uint64_t ops_clock_ = 0;
  std::map<std::string, int64_t> stats_;
  // One counter for the ids of every room of two players, from 1.
  int64_t next_room_id_ = 1;
  // Player duels and visits under way (server_rooms.h).
  std::vector<std::shared_ptr<PvpRoom>> duels_;
  std::vector<std::shared_ptr<VisitRoom>> visits_;
  double snapshot_acc_ = 0;
  double save_acc_ = 0;
  double stats_acc_ = 0;
  // Last: its coroutines go before everything they point into.
  Scheduler scheduler_;

  friend class ServerActs;
  friend class ServerRooms;
};

}  // namespace tolvary
