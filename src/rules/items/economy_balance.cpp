/*
 * Turns the economy JSON into an EconomyBalance that starts from the member defaults and replaces
 * only what the table gives in usable form. The small readers at the top filter lists and count
 * maps, from_dict assembles the table from them, and load hands the path and log labels to
 * load_table_once. Inventory reads and writes its saved bag through the same two count functions,
 * so a change to what they drop changes saves as well as tuning.
 */
#include "rules/items/economy_balance.h"

#include <algorithm>

#include "base/log.h"
#include "base/strings.h"
#include "rules/table_file.h"

namespace tolvary {

namespace {

constexpr int64_t COUNT_HI = 1000000000;
// A garden bigger than this is a typo, not a design: it would only bloat every save.
constexpr int64_t PLOTS_HI = 64;

// Order and repeats are kept: ["a", 3, "", "a"] gives ["a", "a"]. garden_crops relies on this,
// because a crop's position and repeats decide which plots get it.
std::vector<std::string> ids_of(const Json& list) {
  std::vector<std::string> out;
  for (const auto& e : list) {
    const std::string id = e.is_string() ? e.get<std::string>() : std::string();
    if (!id.empty()) out.push_back(id);
  }
  return out;
}

}  // namespace

ItemCounts read_item_counts(const Json& obj) {
  ItemCounts out;
  if (!obj.is_object()) return out;
  for (const auto& [item, count] : obj.items()) {
    if (item.empty()) continue;
    // The lower bound folds a negative count into 0, and the test below then drops it, so no key
    // is ever stored with nothing behind it.
    const int64_t n = to_int(count, 0, 0, COUNT_HI);
    if (n > 0) out[item] = n;
  }
  return out;
}

Json item_counts_json(const ItemCounts& counts) {
  Json out = Json::object();
  for (const auto& [item, n] : counts) out[item] = n;
  return out;
}

// An item that is known but has an empty name also shows its id.
std::string EconomyBalance::name_of(std::string_view item) const {
  const auto it = items.find(item);
  return it == items.end() || it->second.name.empty() ? std::string(item) : it->second.name;
}

bool EconomyBalance::is_plantable(std::string_view crop) const {
  return std::find(plantable.begin(), plantable.end(), crop) != plantable.end();
}

const RecipeRecord* EconomyBalance::recipe(std::string_view id) const {
  const auto it = recipes.find(id);
  return it == recipes.end() ? nullptr : &it->second;
}

EconomyBalance EconomyBalance::from_dict(const Json& d) {
  EconomyBalance b;
  if (const Json* v = object_at(d, "items")) {
    // The table's items replace the defaults as a whole; a default item it leaves out is then
    // shown by its id.
    b.items.clear();
    for (const auto& [id, record] : v->items()) {
      if (id.empty() || !record.is_object()) continue;
      b.items[id] = {read_text(record, "name", id, 64)};
    }
  }
  if (const Json* v = object_at(d, "starting_inventory"))
    b.starting_inventory = read_item_counts(*v);
  b.garden_plots = static_cast<int>(read_int(d, "garden_plots", b.garden_plots, 0, PLOTS_HI));
  if (const Json* v = list_at(d, "garden_crops")) {
    std::vector<std::string> crops = ids_of(*v);
    // A list holding only blanks or non-texts ends up here too. With no crops, ensure_garden would
    // return without adding a plot.
    if (crops.empty()) {
      log_warning("Table d'économie : « garden_crops » est vide, la liste par défaut reste.");
    } else {
      b.garden_crops = std::move(crops);
    }
  }
  // Unlike garden_crops, this list may become empty: plant then refuses every crop.
  if (const Json* v = list_at(d, "plantable")) b.plantable = ids_of(*v);
  if (const Json* v = find_key(d, "garden_grow_hours")) {
    const double hours = to_real(*v, 0.0);
    // Written as a negated test so that NaN is refused too; growth divides by this duration.
    if (!(hours > 0.0)) {
      log_warning(
          strf("Table d'économie : « garden_grow_hours » doit être au-dessus de 0, "
               "%g heures par défaut.",
               b.garden_grow_hours));
    } else {
      b.garden_grow_hours = hours;
    }
  }
  b.harvest_yield = static_cast<int>(read_int(d, "harvest_yield", b.harvest_yield, 1, COUNT_HI));
  if (const Json* v = object_at(d, "recipes")) {
    b.recipes.clear();
    for (const auto& [id, record] : v->items()) {
      if (id.empty() || !record.is_object()) continue;
      RecipeRecord r{read_text(record, "name", id, 64), read_item_counts(read_object(record, "in")),
                     read_item_counts(read_object(record, "out"))};
      // A recipe that gives nothing would spend its inputs for nothing.
      if (r.out.empty()) {
        log_warning(
            strf("Table d'économie : la recette « %s » ne donne rien, ignorée.", id.c_str()));
        continue;
      }
      b.recipes[id] = std::move(r);
    }
  }
  b.taming_treat_item = read_text(d, "taming_treat_item", b.taming_treat_item, 64);
  // An empty id could not match anything in a loaded bag, since read_item_counts skips empty keys.
  if (b.taming_treat_item.empty()) b.taming_treat_item = "friandise";
  return b;
}

std::shared_ptr<const EconomyBalance> EconomyBalance::load(const std::string& resources) {
  return load_table_once<EconomyBalance>(resources, "balance/economy.json", "Table d'économie",
                                         "valeurs par défaut");
}

}  // namespace tolvary
