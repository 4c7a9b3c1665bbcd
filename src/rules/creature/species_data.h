// One species: its fixed facts, its tuning and the references to its art, read from
// resources/species/<species_id>.json. Pictures are loaded by the client's drawing code from
// the path rules kept here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "rules/creature/creature_state.h"

namespace tolvary {

// A colour as three reals on 0..1.
struct Rgb {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  bool operator==(const Rgb&) const = default;
};

// Four-direction sheets of the licensed pet pack: VOST_DIR + kit + ".png", 32 x 32 cells.
inline constexpr std::string_view VOST_DIR = "assets/licensed/vostassets/";
inline constexpr int VOST_CELL = 32;
// First row of each animation in a vost sheet; the four rows from there are the four facings.
inline constexpr std::array<std::pair<std::string_view, int>, 4> VOST_ROWS = {
    {{"happy", 0}, {"idle", 4}, {"sleep", 8}, {"walk", 12}}};
// Per-stage pet strips: PET_DIR + kit + "/" + kit + "_" + stage word + "_" + animation + ".png",
// frames of 32 x 32.
inline constexpr std::string_view PET_DIR = "assets/licensed/loomcrafts/";
inline constexpr int PET_FRAME = 32;
inline constexpr std::array<std::string_view, 9> PET_ANIMS = {
    "idle", "happy", "eat", "sleep", "play", "sick", "sad", "walk_right", "walk_left"};

struct SpeciesData {
  // identity
  std::string species_id;
  std::string display_name;
  std::string description;
  std::string family;
  std::vector<std::string> affinities;
  bool is_starter = false;
  bool first_egg = false;
  std::string egg_hint;
  bool is_hybrid = false;
  // life cycle (hours)
  double incubation_hours = 2.0;
  double baby_end_hours = 12.0;
  double juvenile_end_hours = 72.0;
  double adolescent_end_hours = 168.0;
  // needs
  std::vector<std::pair<std::string, double>> needs_decay_per_hour = {
      {"hunger", 6.0}, {"hygiene", 3.0}, {"happiness", 4.0}, {"energy", 10.0}};
  double energy_recovery_per_hour = 20.0;
  // taming
  std::vector<std::string> taming_likes;
  std::vector<std::string> taming_dislikes;
  double taming_difficulty = 1.0;
  // combat
  int base_hp = 50;
  int attack = 10;
  int defense = 10;
  int speed = 10;
  std::string talent_name = "Talent";
  std::string talent_affinity;
  std::vector<std::string> moves;
  std::vector<int> move_levels = {1, 1, 1, 4};
  // rendering
  std::vector<double> stage_scales = {0.6, 0.5, 0.7, 0.85, 1.0};
  Rgb body_color = {0.93, 0.96, 1.0};
  Rgb accent_color = {0.55, 0.75, 1.0};
  Rgb glow_color = {0.6, 0.85, 1.0};
  // 2D art: image paths ("" = none)
  std::string sprite_sheet;
  int sprite_frame = 16;
  std::vector<std::string> evolution_strips;
  std::string portrait;
  std::vector<std::string> tux_sheets;
  std::string pet_kit;
  // A non-empty kit also marks the species that visit the pet-home garden.
  std::string vost_kit;

  // Drawing size of a stage; 1.0 for a stage outside the list.
  double stage_scale(Stage stage) const;
  // Hourly loss of a need; 0.0 when the species lists none.
  double decay_per_hour(std::string_view need) const;
  // Every need's hourly loss by Need (the first entry of a name counts, as above).
  std::array<double, NEED_COUNT> decay_by_need() const;
  // 0 for EGG and BABY, 1 for JUVENILE and ADOLESCENT, 2 for ADULT.
  static int evolution_form(Stage stage);
  // "egg", "baby", "teen" or "adult": the stage word of pet strips.
  static std::string_view pet_stage(Stage stage);
  // Level at which the move of that index is known; 1 for a missing entry.
  int move_level(size_t index) const;

  // Path rules of the art pack pictures; "" when the kit is empty. Whether the file exists is
  // the drawing code's question.
  std::string vost_sheet_path() const;
  std::string pet_strip_path(Stage stage, std::string_view animation) const;
  // `tux_sheets` entry at the smaller of the stage's evolution form and the last index.
  std::string tux_sheet_for(Stage stage) const;

  // Tolerant reading of a species file: a missing or malformed field keeps its default.
  static SpeciesData from_dict(const Json& data);
};

}  // namespace tolvary
