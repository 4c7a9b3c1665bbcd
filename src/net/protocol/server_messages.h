// Messages from the game server to the client (the visit relays are in visit_relay.h).
// Written compactly by to_json, read tolerantly by from_json. Creature records and saves are
// carried as JSON objects ({} when the key is missing or not an object).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "net/protocol/records.h"

namespace tolvary {

struct WelcomeMsg {
  static constexpr const char* TYPE = "welcome";
  int64_t proto = 0;
  int64_t id = 0;  // the receiver's peer id
  std::string player{};
  double server_time = 0;  // UTC seconds
  int64_t revision = 0;
  Json companion = Json::object();  // creature record
  Json save = Json::object();       // save document in the form for the client's version
  int64_t wild_day = 0;             // floor of UTC seconds / 86400

  Json to_json() const;
  static WelcomeMsg from_json(const Json& j);
  bool operator==(const WelcomeMsg&) const = default;
};

struct ErrorMsg {
  static constexpr const char* TYPE = "error";
  std::string code{};  // see errors.h; cut to ERROR_CODE_CUT

  Json to_json() const;
  static ErrorMsg from_json(const Json& j);
  bool operator==(const ErrorMsg&) const = default;
};
constexpr size_t ERROR_CODE_CUT = 32;

struct PongMsg {
  static constexpr const char* TYPE = "pong";
  double server_time = 0;

  Json to_json() const;
  static PongMsg from_json(const Json& j);
  bool operator==(const PongMsg&) const = default;
};

// The reply to a legacy care.
struct StateMsg {
  static constexpr const char* TYPE = "state";
  std::string op{};
  bool ok = false;
  std::string message{};
  std::optional<Json> companion{};  // absent when the action is not a care action

  Json to_json() const;
  static StateMsg from_json(const Json& j);
  bool operator==(const StateMsg&) const = default;
};

// The reply to an act: the online form of an act result. Beside its five fixed keys it holds
// the kind's reply keys, kept as the handler gave them.
struct ResultMsg {
  static constexpr const char* TYPE = "result";
  std::string op{};
  std::string kind{};
  bool ok = false;
  std::string message{};
  Json extra = Json::object();  // the reply keys

  Json to_json() const;
  static ResultMsg from_json(const Json& j);
  bool operator==(const ResultMsg&) const = default;
};

struct SyncMsg {
  static constexpr const char* TYPE = "sync";
  Json save = Json::object();

  Json to_json() const;
  static SyncMsg from_json(const Json& j);
  bool operator==(const SyncMsg&) const = default;
};

struct SavedMsg {
  static constexpr const char* TYPE = "saved";
  int64_t revision = 0;

  Json to_json() const;
  static SavedMsg from_json(const Json& j);
  bool operator==(const SavedMsg&) const = default;
};

// Another player in the receiver's place, written to the nearest 0.01 (x, z, ry) and 0.1 (s).
struct PlayersEntry {
  int64_t id = 0;
  std::string name{};
  double x = 0;
  double z = 0;
  double ry = 0;
  double s = 0;

  Json to_json() const;
  static PlayersEntry from_json(const Json& j);
  bool operator==(const PlayersEntry&) const = default;
};

struct PlayersMsg {
  static constexpr const char* TYPE = "players";
  std::string loc{};  // the receiver's place, empty before its first move
  std::vector<PlayersEntry> list{};

  Json to_json() const;
  static PlayersMsg from_json(const Json& j);
  bool operator==(const PlayersMsg&) const = default;
};

// The last accepted position after a refused move, in tiles.
struct CorrectionMsg {
  static constexpr const char* TYPE = "correction";
  double x = 0;
  double z = 0;

  Json to_json() const;
  static CorrectionMsg from_json(const Json& j);
  bool operator==(const CorrectionMsg&) const = default;
};

struct TradeMsg {
  static constexpr const char* TYPE = "trade";
  int64_t id = 0;       // room id
  std::string state{};  // "open", "cancelled", "done"
  std::string message{};
  std::string partner{};
  std::optional<CreatureSummary> mine{};
  std::optional<CreatureSummary> theirs{};
  WireItems mine_items{};
  WireItems theirs_items{};
  bool ok_me = false;
  bool ok_them = false;

  Json to_json() const;
  static TradeMsg from_json(const Json& j);
  bool operator==(const TradeMsg&) const = default;
};

// A two-player minigame. Every state carries "id"; to_json writes only its state's keys:
// "invite" game, partner, message; "start" game, seed, partner, countdown; "score" them;
// "result" mine, them, outcome; "alone" and "cancelled" message.
struct MinigameMsg {
  static constexpr const char* TYPE = "minigame";
  int64_t id = 0;
  std::string state{};
  std::string game{};
  std::string partner{};
  std::string message{};
  uint32_t seed = 0;  // full 32-bit range
  double countdown = 0;
  int64_t mine = 0;
  int64_t them = 0;
  std::string outcome{};  // "win", "lose", "draw"

  Json to_json() const;
  static MinigameMsg from_json(const Json& j);
  bool operator==(const MinigameMsg&) const = default;
};

// A friendly player duel; pairs are [inviter's, invited's]. to_json writes only its state's
// keys: "invite" partner, message; "start" side, seed, names, ids, teams, turn_s; "ready"
// none; "turn" actions, turn, over, result; "forfeit" winner, message; "cancelled" message.
struct PvpMsg {
  static constexpr const char* TYPE = "pvp";
  int64_t id = 0;
  std::string state{};
  std::string partner{};
  std::string message{};
  int64_t side = 0;  // 0 the inviter, 1 the invited
  uint32_t seed = 0;
  std::array<std::string, 2> names{};
  std::array<int64_t, 2> ids{};
  std::array<std::vector<Json>, 2> teams{};  // fighters as creature records
  int64_t turn_s = 0;
  std::array<std::string, 2> actions{};  // battle action strings
  int64_t turn = 0;
  bool over = false;
  std::string result{};
  int64_t winner = 0;

  Json to_json() const;
  static PvpMsg from_json(const Json& j);
  bool operator==(const PvpMsg&) const = default;
};
// Battle action strings are cut to this length wherever they are read.
constexpr size_t BATTLE_ACTION_CUT = 40;

// A pet home visit: "invite" partner; "start" role, partner and, for the guest, home;
// "end" message.
struct VisitMsg {
  static constexpr const char* TYPE = "visit";
  std::string state{};
  std::string partner{};
  std::string role{};  // "guest" or "host"
  std::optional<VisitPayload> home{};
  std::string message{};

  Json to_json() const;
  static VisitMsg from_json(const Json& j);
  bool operator==(const VisitMsg&) const = default;
};

}  // namespace tolvary
