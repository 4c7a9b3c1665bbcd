// Feeds arbitrary bytes to the save decoder and to the game state's apply and merges, as a
// damaged file or a hostile peer would hand them in. Beyond not crashing, whatever loads must
// save to a document that decodes again with the same companion.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setting& s = setting();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DecodedSave decoded = SaveCodec::decode(text);

  GameState game(s.clock, s.tables);
  game.persist = false;
  const bool loaded = game.load_text(text);
  if (loaded && !(decoded.ok && decoded.companion)) std::abort();
  if (decoded.ok) {
    game.simulate_now();
    const DecodedSave again = SaveCodec::decode(game.export_save_text());
    if (!again.ok || again.companion.has_value() != game.has_companion()) std::abort();
    if (again.companion && again.companion->creature_uuid != game.companion->creature_uuid) {
      std::abort();
    }
  }

  if (const auto doc = parse_json(text); doc && doc->is_object()) {
    GameState merged(s.clock, s.tables);
    merged.persist = false;
    merged.adopt("lumeli");
    merged.apply_server_save(*doc);
    merged.apply_server_companion(read_object(*doc, "companion"));
  }
  return 0;
}
