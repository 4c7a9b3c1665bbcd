// The save document: one JSON object holding one player's whole game, written with sorted keys
// and one tab per level. The codec writes it, reads and checks it, brings older versions up to
// date, writes files whole and sets unreadable ones aside. It knows nothing of GameState: the
// game state hands it plain values and applies what it decodes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "rules/creature/creature_state.h"

namespace tolvary {

class SaveWriter;

// What decode answers. Until a field is read it keeps the value given here.
struct DecodedSave {
  bool ok = false;
  std::string error;  // "" when ok
  std::optional<CreatureState> companion;
  double clock_offset = 0.0;
  std::string player_location = "village";
  std::vector<std::string> discovered;
  std::vector<CreatureState> residents;
  Json breeding_log = Json::array();
  Json inventory = Json::object();
  Json quests = Json::object();
  Json lost = Json::array();
  std::vector<std::string> team;
  std::map<std::string, std::string> zones;
  std::map<std::string, int64_t> duels;
  Json minigames = Json{{"best", Json::object()}, {"day", Json::object()}};
  Json home = Json::object();  // a clean home record, {} when the document has none
  int64_t migrated_from = 0;   // the version read when older than VERSION, else 0
};

class SaveCodec {
 public:
  static constexpr int VERSION = 11;

  // The document's text. `extras` carries "quests", "lost", "team", "zones", "duels",
  // "minigames" and "home"; a missing one (or one of the wrong JSON type) is written empty.
  static std::string encode(const CreatureState* companion, double clock_offset,
                            const std::string& player_location, double saved_utc,
                            const std::vector<std::string>& discovered,
                            const std::vector<std::shared_ptr<CreatureState>>& residents,
                            const Json& breeding_log, const Json& inventory, const Json& extras);

  // One creature record, as save_text(creature.to_dict()) writes it at the writer's depth.
  static void write_creature(SaveWriter& w, const CreatureState& creature);

  // Reads and checks a document, migrating an older one; stops at the first error. A resident
  // repeating the companion's uuid or an earlier resident's is dropped.
  static DecodedSave decode(std::string_view text);
  // The same answer as decode(compact_text(document)), without writing the text and reading
  // it back: for a document that arrived already parsed.
  static DecodedSave decode_document(Json document);

  // A copy of the document brought from `version` up to VERSION (the input is not changed).
  static Json migrate(const Json& document, int64_t version);

  // A clean home record with all its keys, or {} for anything but a non-empty object.
  static Json read_home(const Json& value);

  // Writes the text whole through "<path>.tmp": "" when the file was replaced, else a French
  // text of what failed (the previous file is then untouched and no ".tmp" is left).
  static std::string write_file(const std::string& path, std::string_view text);

  // Moves the file to "<path>.illisible-<integer utc>" and answers that path ("" when the move
  // failed). A name already taken gets "-2", "-3"… so that no set-aside save is overwritten.
  static std::string quarantine(const std::string& path, double utc);

 private:
  static DecodedSave decode_parsed(Json document);
};

}  // namespace tolvary
