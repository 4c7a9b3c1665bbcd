// The economy tuning table: items, the starter kit, the garden and the recipes. Every field has
// its default here; resources/balance/economy.json may set any of them, and a field it leaves
// out or gets wrong keeps the default. Loaded once, shared read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/paths.h"

namespace tolvary {

// Item id -> count. Also the shape of recipe inputs and outputs, rewards and harvests.
using ItemCounts = std::map<std::string, int64_t, std::less<>>;

// {item: count} read tolerantly: whole counts above 0 only, ids as text, anything else skipped.
ItemCounts read_item_counts(const Json& obj);
Json item_counts_json(const ItemCounts& counts);

struct ItemRecord {
  std::string name;  // French name shown in the bag, the garden and reward texts
};

struct RecipeRecord {
  std::string name;
  ItemCounts in;
  ItemCounts out;
};

struct EconomyBalance {
  std::map<std::string, ItemRecord, std::less<>> items = {{"carotte", {"Carotte"}},
                                                          {"citrouille", {"Citrouille"}},
                                                          {"friandise", {"Friandise"}},
                                                          {"herbe", {"Herbe médicinale"}},
                                                          {"remede", {"Remède"}}};
  ItemCounts starting_inventory = {{"friandise", 5}, {"carotte", 2}, {"remede", 1}};
  int garden_plots = 4;
  // The first crop of plot i is entry i mod the list's length: never empty.
  std::vector<std::string> garden_crops = {"carotte", "citrouille", "herbe", "carotte"};
  std::vector<std::string> plantable = {"carotte", "citrouille", "herbe"};
  // Hours from sowing (or the last harvest) to ripeness: always above 0.
  double garden_grow_hours = 4.0;
  int harvest_yield = 2;
  std::map<std::string, RecipeRecord, std::less<>> recipes = {
      {"friandises", {"Friandises", {{"carotte", 1}, {"citrouille", 1}}, {{"friandise", 3}}}},
      {"remede", {"Remède", {{"herbe", 2}}, {{"remede", 1}}}}};
  std::string taming_treat_item = "friandise";

  // The item's French name, or its id when the table does not know it.
  std::string name_of(std::string_view item) const;
  bool is_plantable(std::string_view crop) const;
  // The recipe with that id, or nullptr.
  const RecipeRecord* recipe(std::string_view id) const;

  // Tolerant reading. A value that would divide by zero (an empty crop list, grow hours of 0
  // or less) is refused: the default stays and a French warning says why.
  static EconomyBalance from_dict(const Json& data);
  // Reads <resources>/balance/economy.json on the first call for that folder and hands the
  // same table to every later call; a missing or unreadable file gives the defaults, with a
  // warning.
  static std::shared_ptr<const EconomyBalance> load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
