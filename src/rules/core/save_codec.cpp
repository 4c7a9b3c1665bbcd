#include "rules/core/save_codec.h"

#include <cmath>
#include <set>

#include "base/file_io.h"
#include "base/strings.h"
#include "rules/core/clock.h"
#include "rules/core/save_writer.h"
#include "rules/home/home_record.h"

namespace tolvary {

namespace {

// The value when it has the JSON type it must have, else an empty one of that type.
void write_or_empty(SaveWriter& w, const Json* v, bool list) {
  if (v && (list ? v->is_array() : v->is_object())) {
    w.value(*v);
  } else if (list) {
    w.begin_array();
    w.end_array();
  } else {
    w.begin_object();
    w.end_object();
  }
}

void write_extra(SaveWriter& w, const Json& extras, std::string_view key, bool list) {
  w.key(key);
  write_or_empty(w, find_key(extras, key), list);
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

// Builds the tree as the parser reads, refusing any list or object nested deeper than
// JSON_MAX_DEPTH while it reads (no separate pass over the text first).
class DepthLimitedTree {
 public:
  DepthLimitedTree(Json& root, size_t max_depth) : dom_(root, false), max_depth_(max_depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return dom_.number_float(v, s);
  }
  bool string(std::string& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(size_t n) { return ++depth_ <= max_depth_ && dom_.start_object(n); }
  bool key(std::string& k) { return dom_.key(k); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(size_t n) { return ++depth_ <= max_depth_ && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <typename Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& ex) {
    return dom_.parse_error(position, token, ex);
  }
  bool errored() const { return dom_.is_errored(); }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  size_t depth_ = 0;
  size_t max_depth_;
};

// The same answer as parse_json(text): nullopt for malformed or too deeply nested text.
std::optional<Json> parse_document(std::string_view text) {
  if (holds_nul(text)) return std::nullopt;
  Json root;
  DepthLimitedTree tree(root, JSON_MAX_DEPTH);
  if (!Json::sax_parse(text.begin(), text.end(), &tree) || tree.errored()) return std::nullopt;
  return root;
}

// True when the tree's text would read back as the same values: nested within JSON_MAX_DEPTH
// (the root container is level 1), finite reals, valid UTF-8 in every text and key, and
// nothing the parser never builds. Any tree parsed from text passes.
bool reads_back_alike(const Json& v, size_t depth) {
  switch (v.type()) {
    case Json::value_t::object:
      if (depth > JSON_MAX_DEPTH) return false;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!utf8_strict(it.key()) || !reads_back_alike(*it, depth + 1)) return false;
      }
      return true;
    case Json::value_t::array:
      if (depth > JSON_MAX_DEPTH) return false;
      for (const auto& e : v) {
        if (!reads_back_alike(e, depth + 1)) return false;
      }
      return true;
    case Json::value_t::string:
      return utf8_strict(v.get_ref<const std::string&>());
    case Json::value_t::number_float:
      return std::isfinite(v.get<double>());
    case Json::value_t::null:
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return true;
    case Json::value_t::binary:
    case Json::value_t::discarded:
      return false;
  }
  return false;
}

// The list (or object) under key moved out of the document, or an empty one.
Json take(Json& doc, std::string_view key, bool list) {
  const auto it = doc.find(key);
  if (it != doc.end() && (list ? it->is_array() : it->is_object())) return std::move(*it);
  return list ? Json::array() : Json::object();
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
  std::string out;
  out.reserve(1024 + 1280 * residents.size());
  SaveWriter w(out);
  // Keys in byte order, as the sorted document has them.
  w.begin_object();
  w.key("breeding_log");
  write_or_empty(w, &breeding_log, true);
  w.member("clock_offset_seconds", clock_offset);
  w.key("companion");
  if (companion) {
    write_creature(w, *companion);
  } else {
    w.null();
  }
  w.member("discovered_species", discovered);
  write_extra(w, extras, "duels", false);
  write_extra(w, extras, "home", false);
  w.key("inventory");
  write_or_empty(w, &inventory, false);
  write_extra(w, extras, "lost", true);
  write_extra(w, extras, "minigames", false);
  w.member("player_location", player_location);
  write_extra(w, extras, "quests", false);
  w.key("residents");
  w.begin_array();
  for (const auto& r : residents) {
    if (r) write_creature(w, *r);
  }
  w.end_array();
  w.member("save_version", VERSION);
  w.member("saved_utc", saved_utc);
  write_extra(w, extras, "team", true);
  write_extra(w, extras, "zones", false);
  w.end_object();
  return out;
}

void SaveCodec::write_creature(SaveWriter& w, const CreatureState& c) {
  // The record's keys in byte order; to_dict() holds the same values.
  w.begin_object();
  w.member("birth_record", c.birth_record);
  w.member("birth_utc", c.birth_utc);
  w.member("breeding_cooldown_utc", c.breeding_cooldown_utc);
  w.member("creature_uuid", c.creature_uuid);
  w.member("egg_laid_utc", c.egg_laid_utc);
  w.member("energy", c.need(Need::ENERGY));
  w.key("evolution_history");
  w.begin_array();
  for (const auto& e : c.evolution_history) {
    w.begin_object();
    w.member("stage", e.stage);
    w.member("utc", e.utc);
    w.end_object();
  }
  w.end_array();
  w.member("experience", c.experience);
  w.member("generation", c.generation);
  w.member("genome", c.genome);
  w.member("genome_version", c.genome_version);
  w.member("happiness", c.need(Need::HAPPINESS));
  w.member("health", c.need(Need::HEALTH));
  w.member("hunger", c.need(Need::HUNGER));
  w.member("hygiene", c.need(Need::HYGIENE));
  w.member("is_active_companion", c.is_active_companion);
  w.member("is_sleeping", c.is_sleeping);
  w.member("last_simulated_utc", c.last_simulated_utc);
  w.member("learned_skills", c.learned_skills);
  w.member("life_stage", stage_index(c.life_stage));
  w.member("location", c.location);
  w.member("neglect_hours", c.neglect_hours);
  w.member("nickname", c.nickname);
  w.member("owner_id", c.owner_id);
  w.member("parent_a_uuid", c.parent_a_uuid);
  w.member("parent_b_uuid", c.parent_b_uuid);
  w.member("personality", c.personality);
  w.member("schema_version", SCHEMA_VERSION);
  w.member("sick", c.sick);
  w.member("species_id", c.species_id);
  w.member("trust", c.need(Need::TRUST));
  w.end_object();
}

DecodedSave SaveCodec::decode(std::string_view text) {
  std::optional<Json> parsed = parse_document(text);
  if (!parsed) return fail(DecodedSave{}, "illisible");
  return decode_parsed(std::move(*parsed));
}

DecodedSave SaveCodec::decode_document(Json document) {
  // A tree built in code may hold what its text would not carry back (a NaN, a stray byte, a
  // nesting too deep): that one goes through its text, so that both ways answer alike.
  if (!reads_back_alike(document, 1)) return decode(compact_text(document));
  return decode_parsed(std::move(document));
}

DecodedSave SaveCodec::decode_parsed(Json doc) {
  DecodedSave out;
  if (!doc.is_object()) return fail(std::move(out), "illisible");

  const int64_t version = read_int(doc, "save_version", 0);
  if (version <= 0 || version > VERSION) {
    return fail(std::move(out), strf("version inconnue (%lld)", static_cast<long long>(version)));
  }
  if (version < VERSION) {
    out.migrated_from = version;
    migrate_in_place(doc, version);
  }

  // The document is not kept: records move out of it instead of being copied.
  if (const auto c = doc.find("companion"); c != doc.end() && c->is_object()) {
    CreatureState companion = CreatureState::from_dict(std::move(*c));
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
  if (const auto list = doc.find("residents"); list != doc.end() && list->is_array()) {
    out.residents.reserve(list->size());
    for (auto& entry : *list) {
      if (!entry.is_object()) continue;
      CreatureState r = CreatureState::from_dict(std::move(entry));
      if (!identified(r)) return fail(std::move(out), "résident invalide");
      if (!seen.insert(r.creature_uuid).second) continue;
      out.residents.push_back(std::move(r));
    }
  }

  out.breeding_log = take(doc, "breeding_log", true);
  out.lost = take(doc, "lost", true);
  out.inventory = take(doc, "inventory", false);
  out.quests = take(doc, "quests", false);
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
