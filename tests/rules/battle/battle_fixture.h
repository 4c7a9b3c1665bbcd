// A small battle world: a few moves of every kind, a two-element type chart and three species.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/battle/battle_engine.h"

namespace tolvary::testing {

// Only "heal" gets an amount, a quarter of max hp: 12.5 of 50, which the engine shows as 13.
// Fields not set here, such as accuracy, keep the defaults of MoveRecord.
inline MoveRecord make_move(const std::string& name, const std::string& kind, double power,
                            const std::string& type = "Normal", const std::string& effect = "",
                            double chance = 0.0, int cost = 0) {
  MoveRecord m;
  m.name = name;
  m.kind = kind;
  m.power = power;
  m.type = type;
  m.effect = effect;
  m.chance = chance;
  m.cost = cost;
  m.amount = kind == "heal" ? 0.25 : 0.0;
  return m;
}

// Builds a new table at each call, so a test may change its own. "lourd" costs 200, more than the
// 100 stamina a fighter starts with, so it cannot be paid.
inline std::shared_ptr<CreatureBalance> battle_balance() {
  auto b = std::make_shared<CreatureBalance>();
  b->moves = {{"coup", make_move("Coup", "damage", 40)},
              {"braise", make_move("Braise", "damage", 40, "Feu", "burn", 1.0)},
              {"soin", make_move("Soin", "heal", 0, "Normal", "cure")},
              {"gonfle", make_move("Gonfle", "buff", 0, "Normal", "atk")},
              {"grogne", make_move("Grogne", "debuff", 0, "Normal", "def")},
              {"engourdir", make_move("Engourdir", "status", 0, "Normal", "stun", 1.0)},
              {"lourd", make_move("Lourd", "damage", 90, "Normal", "", 0.0, 200)}};
  // For each attacking element, the targets it is strong against, then those that resist it.
  // Nature has no row, so its attacks are neutral.
  b->type_chart = {{"Feu", {{"Nature"}, {"Eau"}}}, {"Eau", {{"Feu"}, {"Nature"}}}};
  return b;
}

// Species differ in names and element alone. With equal speed, fighters of the same stage and
// level tie, which the order draw tests depend on.
inline SpeciesData battle_species(const std::string& id, const std::string& name,
                                  const std::string& element) {
  SpeciesData s;
  s.species_id = id;
  s.display_name = name;
  s.affinities = {element};
  s.base_hp = 50;
  s.attack = 10;
  s.defense = 10;
  s.speed = 10;
  s.talent_name = "Élan";
  s.talent_affinity = element;
  s.moves = {"coup", "braise", "soin", "gonfle"};
  // Paired by index with moves: level 1 knows two, level 3 adds "soin" and level 5 "gonfle".
  s.move_levels = {1, 1, 3, 5};
  return s;
}

inline std::shared_ptr<SpeciesCatalog> battle_catalog() {
  return std::make_shared<SpeciesCatalog>(std::vector<SpeciesData>{
      battle_species("braisou", "Braisou", "Feu"), battle_species("feuillu", "Feuillu", "Nature"),
      battle_species("goutte", "Goutte", "Eau")});
}

// The tables every battle test builds its engines from.
struct BattleWorld {
  std::shared_ptr<CreatureBalance> balance = battle_balance();
  std::shared_ptr<SpeciesCatalog> catalog = battle_catalog();
};

// A hatched adult of that species with full health.
inline CreatureState battle_creature(const std::string& species, const std::string& nickname,
                                     const std::string& uuid) {
  CreatureState c;
  c.species_id = species;
  c.nickname = nickname;
  c.creature_uuid = uuid;
  c.life_stage = Stage::ADULT;
  c.need(Need::HEALTH) = 100.0;
  c.need(Need::TRUST) = 40.0;
  return c;
}

// Fighters that cannot fall: the battle runs to its turn limit.
inline void make_tough(Fighter& f) {
  // Effects that take a share of max hp still bite: a burn of 6 % takes 60,000 a turn.
  f.max_hp = 1'000'000;
  f.hp = f.max_hp;
}

}  // namespace tolvary::testing
