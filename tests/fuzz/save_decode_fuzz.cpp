// Feeds arbitrary bytes to the save decoder and to the game state's apply and merges, as a
// damaged file or a hostile peer would hand them in. Beyond not crashing, whatever loads must
// save to a document that decodes again with the same companion, and hold a sound household:
// one creature per uuid, a team of residents within its size, zones on refuge slots.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "base/paths.h"
#include "rules/core/game_state.h"
#include "rules/core/save_codec.h"

using namespace tolvary;

namespace {

struct Setting {
  Clock clock;
  GameTables tables = GameTables::load();
  Setting() {
    set_user_data_dir((std::filesystem::temp_directory_path() / "tolvary_fuzz").string());
    clock.set_time_source([] { return 1767258000.0; });
    clock.set_zone_source([] { return 0; });
    GameState warm(clock, tables);  // the tables loaded on first use, once for every input
    warm._hdefs();
    tables = warm.tables;
  }
};

Setting& setting() {
  static Setting s;
  return s;
}

void check_household(const GameState& g) {
  std::set<std::string> uuids;
  for (const auto& c : g.all_creatures()) {
    if (!uuids.insert(c->creature_uuid).second) std::abort();
  }
  std::set<std::string> team;
  for (const auto& uuid : g.team) {
    if (!g.find_resident(uuid) || !team.insert(uuid).second) std::abort();
  }
  if (g.team.size() + 1 > static_cast<size_t>(std::max(1, g.tables.balance->team_size))) {
    std::abort();
  }
  for (const auto& [slot, element] : g.zones) {
    bool on_plot = false;
    for (int n = 0; n < g.tables.balance->zone_slots; ++n)
      on_plot = on_plot || slot == std::to_string(n);
    if (!on_plot) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setting& s = setting();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DecodedSave decoded = SaveCodec::decode(text);
  // The decoder's own depth-limited parse refuses exactly what the tolerant reader refuses.
  const auto doc = parse_json(text);
  if ((decoded.error == "illisible") != !(doc && doc->is_object())) std::abort();

  GameState game(s.clock, s.tables);
  game.persist = false;
  const bool loaded = game.load_text(text);
  if (loaded && !(decoded.ok && decoded.companion)) std::abort();
  if (decoded.ok) {
    check_household(game);
    game.simulate_now();
    const DecodedSave again = SaveCodec::decode(game.export_save_text());
    if (!again.ok || again.companion.has_value() != game.has_companion()) std::abort();
    if (again.companion && again.companion->creature_uuid != game.companion->creature_uuid) {
      std::abort();
    }
  }

  if (doc && doc->is_object()) {
    GameState merged(s.clock, s.tables);
    merged.persist = false;
    merged.adopt("lumeli");
    if (merged.apply_server_save(*doc)) check_household(merged);
    merged.apply_server_companion(read_object(*doc, "companion"));
  }
  return 0;
}
