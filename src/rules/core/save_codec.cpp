#include "rules/core/save_codec.h"

#include <cmath>
#include <set>

#include "base/file_io.h"
#include "base/strings.h"
#include "rules/core/clock.h"
#include "rules/home/home_record.h"

namespace tolvary {

namespace {

// The extra key as the JSON type it must have, or an empty one of that type.
Json extra_or_empty(const Json& extras, std::string_view key, bool list) {
  const Json* v = find_key(extras, key);
  if (list) return v && v->is_array() ? *v : Json::array();
  return v && v->is_object() ? *v : Json::object();
}

// Text keys, integer values; values that are no number count as 0.
Json int_map(const Json& obj) {
  Json out = Json::object();
  for (const auto& [k, v] : obj.items()) out[k] = to_int(v, 0);
  return out;
}

// Each migration step sets its keys, replacing what was there: the value an older game wrote
// under a key it did not own yet is not trusted.
void migrate_in_place(Json& doc, int64_t version) {
  for (int64_t v = version; v < SaveCodec::VERSION; ++v) {
    switch (v) {
      case 1:
        doc["player_location"] = "village";
        break;
      case 2: {
        Json discovered = Json::array();
        const Json& companion = read_object(doc, "companion");
        const std::string sid = read_text(companion, "species_id");
        if (!sid.empty()) discovered.push_back(sid);
        doc["discovered_species"] = std::move(discovered);
        break;
      }
      case 3:
        doc["residents"] = Json::array();
        break;
      case 4:
        doc["breeding_log"] = Json::array();
        break;
      case 5:
        doc["inventory"] = Json{{"needs_starter_kit", true}};
        break;
      case 6:
        doc["quests"] = Json::object();
        doc["lost"] = Json::array();
        break;
      case 7:
        doc["team"] = Json::array();
        doc["zones"] = Json::object();
        break;
      case 8:
        doc["duels"] = Json::object();
        break;
      case 9:
        doc["minigames"] = Json::object();
        break;
      case 10:
        doc["home"] = Json::object();
        break;
      default:
        break;
    }
  }
  doc["save_version"] = SaveCodec::VERSION;
}

DecodedSave fail(DecodedSave out, std::string error) {
  out.ok = false;
  out.error = std::move(error);
  return out;
}

bool identified(const CreatureState& c) {
  return !c.creature_uuid.empty() && !c.species_id.empty();
}

}  // namespace

std::string SaveCodec::encode(const CreatureState* companion, double clock_offset,
                              const std::string& player_location, double saved_utc,
                              const std::vector<std::string>& discovered,
                              const std::vector<std::shared_ptr<CreatureState>>& residents,
                              const Json& breeding_log, const Json& inventory, const Json& extras) {
  Json doc = Json::object();
  doc["save_version"] = VERSION;
  doc["saved_utc"] = saved_utc;
  doc["clock_offset_seconds"] = clock_offset;
  doc["player_location"] = player_location;
  doc["discovered_species"] = discovered;
  Json list = Json::array();
  for (const auto& r : residents) {
    if (r) list.push_back(r->to_dict());
  }
  doc["residents"] = std::move(list);
  doc["breeding_log"] = breeding_log.is_array() ? breeding_log : Json::array();
  doc["inventory"] = inventory.is_object() ? inventory : Json::object();
  doc["quests"] = extra_or_empty(extras, "quests", false);
  doc["lost"] = extra_or_empty(extras, "lost", true);
  doc["team"] = extra_or_empty(extras, "team", true);
  doc["zones"] = extra_or_empty(extras, "zones", false);
  doc["duels"] = extra_or_empty(extras, "duels", false);
  doc["minigames"] = extra_or_empty(extras, "minigames", false);
  doc["home"] = extra_or_empty(extras, "home", false);
  doc["companion"] = companion ? companion->to_dict() : Json(nullptr);
  return save_text(doc);
}

DecodedSave SaveCodec::decode(std::string_view text) {
  DecodedSave out;
  std::optional<Json> parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return fail(std::move(out), "illisible");
  Json& doc = *parsed;

  const int64_t version = read_int(doc, "save_version", 0);
  if (version <= 0 || version > VERSION) {
    return fail(std::move(out), strf("version inconnue (%lld)", static_cast<long long>(version)));
  }
  if (version < VERSION) {
    out.migrated_from = version;
    migrate_in_place(doc, version);
  }

  if (const Json* c = find_key(doc, "companion"); c && c->is_object()) {
    CreatureState companion = CreatureState::from_dict(*c);
    if (!identified(companion)) return fail(std::move(out), "compagnon invalide");
    out.companion = std::move(companion);
  }

  // The clock never leaves its bounds, not even through a damaged save.
  out.clock_offset = read_real(doc, "clock_offset_seconds", 0.0, -Clock::MAX_OFFSET_SECONDS,
                               Clock::MAX_OFFSET_SECONDS);
  out.player_location = read_text(doc, "player_location", "village");
  for (const auto& sid : read_list(doc, "discovered_species")) {
    if (sid.is_string()) out.discovered.push_back(sid.get<std::string>());
  }

  // One uuid, one creature: a resident repeating the companion's uuid or an earlier
  // resident's would become a second object behind one name (the first one read stays).
  std::set<std::string> seen;
  if (out.companion) seen.insert(out.companion->creature_uuid);
  for (const auto& entry : read_list(doc, "residents")) {
    if (!entry.is_object()) continue;
    CreatureState r = CreatureState::from_dict(entry);
    if (!identified(r)) return fail(std::move(out), "résident invalide");
    if (!seen.insert(r.creature_uuid).second) continue;
    out.residents.push_back(std::move(r));
  }

  out.breeding_log = read_list(doc, "breeding_log");
  out.lost = read_list(doc, "lost");
  out.inventory = read_object(doc, "inventory");
  out.quests = read_object(doc, "quests");
  for (const auto& uuid : read_list(doc, "team")) {
    std::string t = to_text(uuid);
    if (!t.empty()) out.team.push_back(std::move(t));
  }
  for (const auto& [trainer, day] : read_object(doc, "duels").items()) {
    out.duels[trainer] = to_int(day, 0);
  }
  const Json& games = read_object(doc, "minigames");
  out.minigames = Json{{"best", int_map(read_object(games, "best"))},
                       {"day", int_map(read_object(games, "day"))}};
  out.home = read_home(read_object(doc, "home"));
  for (const auto& [slot, element] : read_object(doc, "zones").items()) {
    out.zones[slot] = to_text(element);
  }
  out.ok = true;
  return out;
}

Json SaveCodec::migrate(const Json& document, int64_t version) {
  Json copy = document;
  if (copy.is_object()) migrate_in_place(copy, version);
  return copy;
}

Json SaveCodec::read_home(const Json& value) {
  return tolvary::read_home(value);
}

std::string SaveCodec::write_file(const std::string& path, std::string_view text) {
  return write_file_whole(path, text);
}

std::string SaveCodec::quarantine(const std::string& path, double utc) {
  const long long whole = static_cast<long long>(to_int(Json(std::isfinite(utc) ? utc : 0.0), 0));
  const std::string base = strf("%s.illisible-%lld", path.c_str(), whole);
  std::string target = base;
  for (int n = 2; file_exists(target); ++n) target = strf("%s-%d", base.c_str(), n);
  return rename_file(path, target) ? target : "";
}

}  // namespace tolvary
