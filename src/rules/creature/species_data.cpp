/*
 * Turns a species file into a SpeciesData and answers the questions that depend on life stage,
 * need or move index. from_dict starts from the defaults of the struct and passes each current
 * value as the fallback, so those defaults are set in one place, the header. Lists and tables that
 * are present replace the default as a whole, which is why the lookup methods must cope with short
 * or empty ones. The path methods only join text and never touch the disk.
 */
#include "rules/creature/species_data.h"

#include <algorithm>

namespace tolvary {

namespace {

// A list of texts; a missing key or a value that is no list keeps the default, and entries
// that are no scalar are dropped.
std::vector<std::string> read_texts(const Json& obj, std::string_view key,
                                    const std::vector<std::string>& def) {
  const Json* v = find_key(obj, key);
  // An empty array is a valid list and gives an empty result, not the default.
  if (!v || !v->is_array()) return def;
  std::vector<std::string> out;
  for (const auto& e : *v) {
    if (e.is_string() || e.is_number() || e.is_boolean()) out.push_back(to_text(e));
  }
  return out;
}

// A colour as [r, g, b] on 0..1; anything else keeps the default.
Rgb read_rgb(const Json& obj, std::string_view key, Rgb def) {
  const Json& v = read_list(obj, key);
  // Entries past the third are ignored, and each channel has its own fallback, so one bad channel
  // does not discard the other two.
  if (v.size() < 3) return def;
  return {to_real(v[0], def.r, 0, 1), to_real(v[1], def.g, 0, 1), to_real(v[2], def.b, 0, 1)};
}

// Kit names become file names: anything beyond letters, digits, "_" and "-" is refused.
std::string read_kit(const Json& obj, std::string_view key) {
  const std::string kit = read_text(obj, key);
  const bool plain = std::all_of(kit.begin(), kit.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '-';
  });
  // One refused character drops the whole name: "../x" gives "", which the path methods treat as
  // no kit. This keeps path separators and dots out of the file names built from it.
  return plain ? kit : "";
}

}  // namespace

double SpeciesData::stage_scale(Stage stage) const {
  const int i = stage_index(stage);
  // A file may list fewer scales than there are stages: with three entries, ADULT (index 4) gets
  // 1.0.
  if (i < 0 || static_cast<size_t>(i) >= stage_scales.size()) return 1.0;
  return stage_scales[static_cast<size_t>(i)];
}

double SpeciesData::decay_per_hour(std::string_view need) const {
  for (const auto& [name, rate] : needs_decay_per_hour) {
    if (name == need) return rate;
  }
  return 0.0;
}

// Skips names that are not needs and lets the first entry of a name win, as decay_per_hour() does.
// The seen flags are needed because a rate of 0.0 cannot be told from an unset slot. With the
// default table the result is {6, 10, 3, 4, 0, 0} in Need order.
std::array<double, NEED_COUNT> SpeciesData::decay_by_need() const {
  std::array<double, NEED_COUNT> out{};
  std::array<bool, NEED_COUNT> seen{};
  for (const auto& [name, rate] : needs_decay_per_hour) {
    Need n;
    if (!need_from_name(name, n) || seen[need_index(n)]) continue;
    seen[need_index(n)] = true;
    out[need_index(n)] = rate;
  }
  return out;
}

int SpeciesData::evolution_form(Stage stage) {
  const int i = stage_index(stage);
  if (i <= stage_index(Stage::BABY)) return 0;
  if (i <= stage_index(Stage::ADOLESCENT)) return 1;
  return 2;
}

// Splits the stages more finely than evolution_form(): EGG and BABY share form 0 there but have
// separate words here, while JUVENILE and ADOLESCENT share "teen".
std::string_view SpeciesData::pet_stage(Stage stage) {
  const int i = stage_index(stage);
  if (i <= stage_index(Stage::EGG)) return "egg";
  if (i == stage_index(Stage::BABY)) return "baby";
  if (i <= stage_index(Stage::ADOLESCENT)) return "teen";
  return "adult";
}

int SpeciesData::move_level(size_t index) const {
  // With the default levels {1, 1, 1, 4}, index 3 answers 4 and index 4 answers 1.
  return index < move_levels.size() ? move_levels[index] : 1;
}

std::string SpeciesData::vost_sheet_path() const {
  if (vost_kit.empty()) return "";
  return std::string(VOST_DIR) + vost_kit + ".png";
}

std::string SpeciesData::pet_strip_path(Stage stage, std::string_view animation) const {
  if (pet_kit.empty()) return "";
  // The kit names both the folder and the file: kit "abc" at JUVENILE with "idle" ends in
  // "abc/abc_teen_idle.png".
  return std::string(PET_DIR) + pet_kit + "/" + pet_kit + "_" + std::string(pet_stage(stage)) +
         "_" + std::string(animation) + ".png";
}

std::string SpeciesData::tux_sheet_for(Stage stage) const {
  if (tux_sheets.empty()) return "";
  const size_t form = static_cast<size_t>(evolution_form(stage));
  // With two sheets an adult (form 2) uses index 1, and a single sheet serves every stage. The
  // empty test above must come first, since size() - 1 would wrap around on an empty list.
  return tux_sheets[std::min(form, tux_sheets.size() - 1)];
}

SpeciesData SpeciesData::from_dict(const Json& d) {
  SpeciesData s;
  s.species_id = read_text(d, "species_id", s.species_id);
  s.display_name = read_text(d, "display_name", s.display_name);
  s.description = read_text(d, "description", s.description);
  s.family = read_text(d, "family", s.family);
  s.affinities = read_texts(d, "affinities", s.affinities);
  s.is_starter = read_bool(d, "is_starter", s.is_starter);
  s.first_egg = read_bool(d, "first_egg", s.first_egg);
  s.egg_hint = read_text(d, "egg_hint", s.egg_hint);
  s.is_hybrid = read_bool(d, "is_hybrid", s.is_hybrid);

  s.incubation_hours = read_real(d, "incubation_hours", s.incubation_hours, 0, REAL_HI);
  s.baby_end_hours = read_real(d, "baby_end_hours", s.baby_end_hours, 0, REAL_HI);
  s.juvenile_end_hours = read_real(d, "juvenile_end_hours", s.juvenile_end_hours, 0, REAL_HI);
  s.adolescent_end_hours = read_real(d, "adolescent_end_hours", s.adolescent_end_hours, 0, REAL_HI);

  if (const Json* decay = find_key(d, "needs_decay_per_hour"); decay && decay->is_object()) {
    // The object replaces the whole default table, it is not merged: {"hunger": 5} leaves hygiene,
    // happiness and energy without an entry, so their decay reads as 0.0. A rate that is not a
    // number is dropped with the same effect.
    s.needs_decay_per_hour.clear();
    for (const auto& [need, rate] : decay->items()) {
      if (rate.is_number()) s.needs_decay_per_hour.emplace_back(need, to_real(rate, 0.0));
    }
  }
  s.energy_recovery_per_hour =
      read_real(d, "energy_recovery_per_hour", s.energy_recovery_per_hour, 0, REAL_HI);

  s.taming_likes = read_texts(d, "taming_likes", s.taming_likes);
  s.taming_dislikes = read_texts(d, "taming_dislikes", s.taming_dislikes);
  // A divisor of taming gains: zero or below would give infinite or reversed progress.
  if (const double difficulty = read_real(d, "taming_difficulty", s.taming_difficulty);
      difficulty > 0.0) {
    s.taming_difficulty = difficulty;
  }

  s.base_hp = read_int32(d, "base_hp", s.base_hp);
  s.attack = read_int32(d, "attack", s.attack);
  s.defense = read_int32(d, "defense", s.defense);
  s.speed = read_int32(d, "speed", s.speed);
  s.talent_name = read_text(d, "talent_name", s.talent_name);
  s.talent_affinity = read_text(d, "talent_affinity", s.talent_affinity);
  s.moves = read_texts(d, "moves", s.moves);
  if (const Json* levels = find_key(d, "move_levels"); levels && levels->is_array()) {
    // Each entry adds exactly one level, with 1 as the fallback, so a bad entry does not shift the
    // levels after it.
    s.move_levels.clear();
    for (const auto& e : *levels)
      s.move_levels.push_back(static_cast<int>(to_int(e, 1, INT32_LO, INT32_HI)));
  }

  if (const Json* scales = find_key(d, "stage_scales"); scales && scales->is_array()) {
    // Copied before the clear, because a bad entry falls back to the default scale at its own
    // index: 0.5 at index 1, for instance. Entries beyond the five defaults fall back to 1.0.
    const std::vector<double> def = s.stage_scales;
    s.stage_scales.clear();
    for (size_t i = 0; i < scales->size(); ++i) {
      s.stage_scales.push_back(to_real((*scales)[i], i < def.size() ? def[i] : 1.0));
    }
  }
  s.body_color = read_rgb(d, "body_color", s.body_color);
  s.accent_color = read_rgb(d, "accent_color", s.accent_color);
  s.glow_color = read_rgb(d, "glow_color", s.glow_color);

  s.sprite_sheet = read_text(d, "sprite_sheet", s.sprite_sheet);
  s.sprite_frame = static_cast<int>(read_int(d, "sprite_frame", s.sprite_frame, 1, 4096));
  s.evolution_strips = read_texts(d, "evolution_strips", s.evolution_strips);
  s.portrait = read_text(d, "portrait", s.portrait);
  s.tux_sheets = read_texts(d, "tux_sheets", s.tux_sheets);
  s.pet_kit = read_kit(d, "pet_kit");
  s.vost_kit = read_kit(d, "vost_kit");
  return s;
}

}  // namespace tolvary
