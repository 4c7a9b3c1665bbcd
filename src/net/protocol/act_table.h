// The act kinds the game server takes: each kind's arguments (type, default, cut, range),
// its reply keys, when its success is followed by a "sync", and which client screens send
// it. Loaded once from resources/net/acts.json; a kind that is not in it is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

enum class ArgType {
  INT,   // whole number, clamped to [lo, hi]
  REAL,  // finite real
  BOOL,
  TEXT,  // cut to `cut` characters
  JSON,  // passed on as sent; the handler checks it
};

struct ActArg {
  std::string name;
  ArgType type = ArgType::TEXT;
  // When false a missing argument stays missing, so that the handler can tell (its default
  // depends on the game, like a duel's current turn).
  bool has_default = false;
  Json def;
  size_t cut = NO_CUT;
  int64_t lo = INT_LO;
  int64_t hi = INT_HI;
};

// When the success of a kind changes the saved state (a "sync" before its "result").
enum class ActSync {
  NO,
  ON_SUCCESS,
  WHEN_NEW,             // only a newly discovered species
  WHEN_TREAT_OR_TAMED,  // a treat was used or the creature was tamed
  WHEN_BATTLE_OVER,
};

// Who in the client sends a kind (bits; none for a kind that this client never sends).
enum ActSender : unsigned {
  SENDER_MAIN = 1,   // the main scene controller
  SENDER_HOME = 2,   // the pet home's home actions
  SENDER_TRADE = 4,  // the trade panel
};

struct ActKind {
  std::string kind;
  std::vector<ActArg> args;
  std::vector<std::string> reply_keys;  // beyond "t", "op", "kind", "ok" and "message"
  ActSync sync = ActSync::NO;
  unsigned senders = 0;

  // The arguments of an act message, as the handler gets them: every declared argument read
  // tolerantly (missing ones take their default), nothing else.
  Json read_args(const Json& message) const;
  const ActArg* find_arg(std::string_view name) const;
};

class ActTable {
 public:
  // Reads the table document; malformed or repeated entries are skipped, each with a French
  // line in problems.
  static ActTable from_json(const Json& doc, std::vector<std::string>* problems = nullptr);
  // Loads the table file: "" on success, else a French text (the table is then empty and
  // every act is refused).
  std::string load(const std::string& path);

  // The kind, or nullptr for one that is not in the table.
  const ActKind* find(std::string_view kind) const;
  const std::vector<ActKind>& kinds() const { return kinds_; }

 private:
  std::vector<ActKind> kinds_;
  std::map<std::string, size_t, std::less<>> index_;
};

// The packaged table, loaded on first use from resources/net/acts.json; a failure to load
// is logged once and leaves it empty.
const ActTable& act_table();

}  // namespace tolvary
