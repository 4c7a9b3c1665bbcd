#include <algorithm>
#include <map>
#include <optional>

#include "base/file_io.h"
#include "base/hash.h"
#include "base/log.h"
#include "base/strings.h"
#include "rules/core/game_state.h"
#include "rules/core/save_codec.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

namespace {

const SpeciesData* species_by_id(const GameState& g, const std::string& id) {
  return g.tables.species ? g.tables.species->by_id(id) : nullptr;
}

// --- the parts of the document kept in other areas' records --------------------------------

Json home_dict(const GameState& g) {
  return g.home ? g.home->to_dict() : Json::object();
}

void make_garden_complete(GameState& g) {
  g.inventory.ensure_garden(g.economy(), g.now_utc());
}

// --- plain conversions -------------------------------------------------------------------

Json lost_to_json(const std::vector<LostEntry>& lost) {
  Json out = Json::array();
  for (const auto& e : lost) {
    out.push_back(Json{{"nickname", e.nickname}, {"species_id", e.species_id}, {"utc", e.utc}});
  }
  return out;
}

// Object entries only, the newest LOST_LOG_MAX.
std::vector<LostEntry> lost_from_json(const Json& list) {
  std::vector<LostEntry> out;
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    out.push_back(
        {read_text(e, "nickname", "?"), read_text(e, "species_id"), read_real(e, "utc", 0.0)});
  }
  if (out.size() > GameState::LOST_LOG_MAX) {
    out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(GameState::LOST_LOG_MAX));
  }
  return out;
}

bool same_lost(const LostEntry& a, const LostEntry& b) {
  return a.nickname == b.nickname && a.species_id == b.species_id && a.utc == b.utc;
}

std::vector<std::string> uuids_of(const std::vector<CreaturePtr>& creatures) {
  std::vector<std::string> out;
  out.reserve(creatures.size());
  for (const auto& c : creatures) out.push_back(c->creature_uuid);
  return out;
}

// Built zones keyed by a slot of the refuge, written as build_zone writes it: any other key
// would count as a habitat while no plot shows it.
std::map<std::string, std::string> zones_in_refuge(
    const GameState& g, const std::map<std::string, std::string>& saved) {
  std::map<std::string, std::string> out;
  for (const auto& [slot, element] : saved) {
    long long n = -1;
    if (parse_int(slot, n) && n >= 0 && n < g.tables.balance->zone_slots &&
        std::to_string(n) == slot) {
      out.emplace(slot, element);
    }
  }
  return out;
}

// The saved team as the household allows it, once the residents are in place: residents only
// (never the companion, never a creature that is gone), each once, at most team_size - 1.
std::vector<std::string> team_of_residents(const GameState& g,
                                           const std::vector<std::string>& saved) {
  const size_t cap = static_cast<size_t>(std::max(0, g.tables.balance->team_size - 1));
  std::vector<std::string> out;
  for (const auto& uuid : saved) {
    if (out.size() >= cap) break;
    if (!g.find_resident(uuid)) continue;
    if (std::find(out.begin(), out.end(), uuid) != out.end()) continue;
    out.push_back(uuid);
  }
  return out;
}

// Fields that the document carries and that loading and merging both replace; the team is
// taken once the residents are in place.
void take_records(GameState& g, DecodedSave& d) {
  g.discovered_species = std::move(d.discovered);
  g.breeding_log = std::move(d.breeding_log);
  g.quests = QuestLog::from_dict(d.quests);
  g.lost = lost_from_json(d.lost);
  g.zones = zones_in_refuge(g, d.zones);
  g.duels = std::move(d.duels);
  g.minigames = std::move(d.minigames);
  g.home = d.home.empty() ? g.new_home() : HomeRecord::from_dict(d.home);
  g.inventory = Inventory::from_dict(d.inventory);
}

// A genome that is not valid is drawn again from the uuid's hash: the same one at every load.
bool redraw_genome(CreatureState& c, const SpeciesData* sp) {
  if (Genetics::is_valid(c.genome)) return false;
  c.genome = Genetics::random_genome(sp, hash_text(c.creature_uuid));
  c.genome_version = 1;
  return true;
}

// The apply shared by loading a file and a text: "" or the error. What it applied before an
// unknown companion species stays applied, as the document's other records still load. The
// decoded records move into the game.
std::string apply_decoded(GameState& g, DecodedSave&& d, bool with_clock) {
  g.companion = nullptr;
  g.species = nullptr;
  if (with_clock) g.clock().offset_seconds = d.clock_offset;
  g.player_location = d.player_location;
  take_records(g, d);
  if (read_bool(d.inventory, "needs_starter_kit", false)) g._give_starter_kit();
  make_garden_complete(g);

  g.residents.clear();
  for (auto& r : d.residents) {
    if (species_by_id(g, r.species_id)) {
      g.residents.push_back(std::make_shared<CreatureState>(std::move(r)));
    }
  }
  g.team = team_of_residents(g, d.team);
  bool redrawn = false;
  if (d.companion) {
    const SpeciesData* sp = species_by_id(g, d.companion->species_id);
    if (!sp) return strf("Espèce inconnue %s", d.companion->species_id.c_str());
    g.companion = std::make_shared<CreatureState>(std::move(*d.companion));
    g.species = sp;
    redrawn = redraw_genome(*g.companion, sp);
  }
  for (const auto& r : g.residents) {
    redrawn = redraw_genome(*r, species_by_id(g, r->species_id)) || redrawn;
  }
  if (d.migrated_from > 0 || redrawn) g.save_game();
  return "";
}

}  // namespace

// --- saving and loading ------------------------------------------------------------------

std::string GameState::export_save_text() const {
  Json zones_json = Json::object();
  for (const auto& [slot, element] : zones) zones_json[slot] = element;
  Json duels_json = Json::object();
  for (const auto& [trainer, day] : duels) duels_json[trainer] = day;
  const Json extras = {
      {"quests", quests.to_dict()},     {"lost", lost_to_json(lost)},     {"team", team},
      {"zones", std::move(zones_json)}, {"duels", std::move(duels_json)}, {"minigames", minigames},
      {"home", home_dict(*this)}};
  return SaveCodec::encode(companion.get(), clock_.offset_seconds, player_location, now_utc(),
                           discovered_species, residents, breeding_log, inventory.to_dict(),
                           extras);
}

bool GameState::save_game() {
  if (persist) {
    const std::string error = SaveCodec::write_file(save_path, export_save_text());
    if (!error.empty()) {
      log_warning(strf("Sauvegarde impossible : %s", error.c_str()));
      return false;
    }
  }
  ++saves_done;
  return true;
}

bool GameState::load_game() {
  companion = nullptr;
  species = nullptr;
  if (!file_exists(save_path)) return false;
  std::string text;
  read_file(save_path, text);  // an unreadable file decodes as "illisible"
  DecodedSave decoded = SaveCodec::decode(text);
  if (!decoded.ok) {
    const std::string kept = SaveCodec::quarantine(save_path, now_utc());
    log_warning(strf("Sauvegarde %s, conservée dans %s.", decoded.error.c_str(), kept.c_str()));
    return false;
  }
  const std::string error = apply_decoded(*this, std::move(decoded), true);
  if (!error.empty()) {
    const std::string kept = SaveCodec::quarantine(save_path, now_utc());
    log_warning(strf("%s, sauvegarde conservée dans %s.", error.c_str(), kept.c_str()));
    return false;
  }
  return has_companion();
}

bool GameState::load_text(const std::string& text) {
  DecodedSave decoded = SaveCodec::decode(text);
  if (!decoded.ok) return false;
  return apply_decoded(*this, std::move(decoded), false).empty() && has_companion();
}

// --- exchange with the account service and the game server ----------------------------------

bool GameState::import_save_text(const std::string& text) {
  DecodedSave decoded = SaveCodec::decode(text);
  if (!decoded.ok || !decoded.companion) return false;
  {
    // The whole document must apply before the local game or its file is touched.
    _hdefs();  // loaded once here, shared with the scratch game
    GameState scratch(clock_, tables);
    scratch.persist = false;
    if (!apply_decoded(scratch, DecodedSave(decoded), false).empty() || !scratch.has_companion()) {
      return false;
    }
  }
  if (!SaveCodec::write_file(save_path, text).empty()) return false;
  last_action_utc.clear();
  last_trick_utc.clear();
  // The file now holds the document just checked: apply it as load_game would read it back
  // (clock offset, migration rewrite), without a second read that could fail half-way.
  if (!apply_decoded(*this, std::move(decoded), true).empty() || !has_companion()) return false;
  companion_adopted.emit();
  location_changed.emit(player_location);
  companion_changed.emit();
  inventory_changed.emit();
  return true;
}

bool GameState::apply_server_save(const Json& document) {
  if (!document.is_object()) return false;
  DecodedSave d = SaveCodec::decode_document(document);
  if (!d.ok || !d.companion) return false;
  const SpeciesData* sp = species_by_id(*this, d.companion->species_id);
  if (!sp) return false;

  const std::vector<LostEntry> old_lost = lost;
  const std::vector<std::string> old_team = team;
  const std::map<std::string, std::string> old_zones = zones;
  const std::vector<std::string> old_uuids = uuids_of(residents);
  const std::optional<HomeRecord> old_home = home;

  // Every creature present on both sides keeps its object, whichever role it had here.
  std::map<std::string, CreaturePtr> local;
  for (const auto& c : all_creatures()) local.emplace(c->creature_uuid, c);
  auto keep_object = [&local](const CreatureState& server) {
    const auto it = local.find(server.creature_uuid);
    if (it == local.end()) return std::make_shared<CreatureState>(server);
    *it->second = server;
    return it->second;
  };

  const bool new_lead = !companion || companion->creature_uuid != d.companion->creature_uuid;
  companion = keep_object(*d.companion);
  species = sp;

  std::vector<CreaturePtr> merged;
  for (const auto& r : d.residents) {
    if (!species_by_id(*this, r.species_id)) continue;
    // A repeated uuid would make two entries of one object.
    if (r.creature_uuid == companion->creature_uuid) continue;
    if (std::any_of(merged.begin(), merged.end(),
                    [&](const CreaturePtr& m) { return m->creature_uuid == r.creature_uuid; })) {
      continue;
    }
    merged.push_back(keep_object(r));
  }
  residents = std::move(merged);
  take_records(*this, d);
  team = team_of_residents(*this, d.team);
  make_garden_complete(*this);
  save_game();

  // A full lost log keeps its length: what tells a new flight is a newest entry unseen here.
  if (!lost.empty() && std::none_of(old_lost.begin(), old_lost.end(), [&](const LostEntry& e) {
        return same_lost(e, lost.back());
      })) {
    auto gone = std::make_shared<CreatureState>();
    gone->nickname = lost.back().nickname;
    gone->species_id = lost.back().species_id;
    creature_fled.emit(gone);
  }
  quests_changed.emit();
  if (team != old_team) team_changed.emit();
  if (zones != old_zones) residents_changed.emit();
  if (new_lead) companion_adopted.emit();
  if (uuids_of(residents) != old_uuids) residents_changed.emit();
  if (home != old_home) home_changed.emit();
  inventory_changed.emit();
  companion_changed.emit();
  return true;
}

bool GameState::apply_server_companion(const Json& record) {
  if (!companion || !record.is_object()) return false;
  if (read_text(record, "creature_uuid") != companion->creature_uuid) return false;
  const CreatureState server = CreatureState::from_dict(record);
  for (size_t i = 0; i < NEEDS.size(); ++i) {
    const Need n = static_cast<Need>(i);
    companion->set_need(n, server.need(n));
  }
  companion->life_stage = server.life_stage;
  companion->is_sleeping = server.is_sleeping;
  companion->experience = server.experience;
  companion->last_simulated_utc = server.last_simulated_utc;
  companion_changed.emit();
  save_game();
  return true;
}

void GameState::reset_game() {
  remove_file(save_path);
  clock_.offset_seconds = 0.0;
  companion = nullptr;
  species = nullptr;
  player_location = "village";
  discovered_species.clear();
  residents.clear();
  breeding_log = Json::array();
  inventory = Inventory{};
  quests = QuestLog{};
  home = new_home();
  lost.clear();
  team.clear();
  zones.clear();
  duels.clear();
  minigames = Json{{"best", Json::object()}, {"day", Json::object()}};
  home_changed.emit();
  last_action_utc.clear();
  last_trick_utc.clear();
  location_changed.emit("village");
  companion_changed.emit();
  starter_required.emit();
}

}  // namespace tolvary
