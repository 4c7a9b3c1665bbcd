/*
 * Builds the table of trainers from JSON, dropping what could not be played and filling gaps with
 * defaults. Loading goes through from_dict, which reads each record and keeps those with a team;
 * the lookups then search the finished map.
 */
#include "rules/battle/trainer_balance.h"

#include "base/log.h"
#include "base/strings.h"
#include "rules/table_file.h"

namespace tolvary {

namespace {

// Trainer levels stay within what a creature can reach and a little beyond.
constexpr int64_t LEVEL_MAX = 100;
constexpr int64_t COUNT_MAX = 1'000'000;

}  // namespace

TrainerRecord TrainerRecord::from_dict(const Json& record) {
  TrainerRecord t;
  t.name = read_text(record, "name");
  t.intro = read_text(record, "intro");
  t.win = read_text(record, "win");
  t.lose = read_text(record, "lose");
  t.npc = read_text(record, "npc");
  for (const auto& entry : read_list(record, "team")) {
    if (!entry.is_array() || entry.size() < 2 || !entry[0].is_string()) continue;
    const std::string species = to_text(entry[0]);
    if (species.empty()) continue;
    // The level is held between 1 and LEVEL_MAX, so an entry of 250 gives 100.
    t.team.emplace_back(species, static_cast<int>(to_int(entry[1], 1, 1, LEVEL_MAX)));
  }
  t.after = read_text(record, "after");
  t.reward = read_item_counts(read_object(record, "reward"));
  t.experience = static_cast<int>(read_int(record, "experience", 0, 0, COUNT_MAX));
  t.location = read_text(record, "location", "village");
  // The default above serves a missing key; this also covers a key that is present but empty.
  if (t.location.empty()) t.location = "village";
  return t;
}

const TrainerRecord* TrainerBalance::by_id(std::string_view id) const {
  const auto it = trainers.find(id);
  return it == trainers.end() ? nullptr : &it->second;
}

std::string TrainerBalance::trainer_of_npc(std::string_view npc) const {
  for (const auto& [id, t] : trainers) {
    // Trainers without a villager have an empty npc, so an empty question must not match them.
    if (!npc.empty() && t.npc == npc) return id;
  }
  return "";
}

TrainerBalance TrainerBalance::from_dict(const Json& data) {
  TrainerBalance b;
  for (const auto& [id, record] : read_object(data, "trainers").items()) {
    if (!record.is_object()) continue;
    TrainerRecord t = TrainerRecord::from_dict(record);
    // A team can also end up empty because every entry was malformed; such a trainer would have
    // nobody to send out.
    if (t.team.empty()) {
      log_warning(strf("Dresseur sans équipe ignoré : %s", id.c_str()));
      continue;
    }
    b.trainers[id] = std::move(t);
  }
  return b;
}

std::shared_ptr<const TrainerBalance> TrainerBalance::load(const std::string& resources) {
  return load_table_once<TrainerBalance>(resources, "balance/trainers.json", "Table des dresseurs",
                                         "aucun dresseur");
}

}  // namespace tolvary
