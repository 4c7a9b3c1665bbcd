// The player's bag (item counts) and the refuge garden (its plots). A plain value object: the
// game state wraps the operations that change it so that each success is saved and announced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

struct Plot {
  std::string crop;
  double planted_utc = 0.0;  // sowing, or the last harvest
};

class Inventory {
 public:
  ItemCounts items;  // every stored count is above 0
  std::vector<Plot> plots;

  int64_t count(std::string_view item) const;
  // n <= 0 does nothing.
  void add(const std::string& item, int64_t n);
  // False, and nothing removed, when n <= 0 or fewer than n are held. A count reaching 0
  // removes the key.
  bool remove(const std::string& item, int64_t n);
  bool has_all(const ItemCounts& needs) const;
  // Spends every input and adds every output; false and no change without every input.
  bool craft(const RecipeRecord& recipe);

  // Appends plots, sown now, until there are `garden_plots`; never removes one.
  void ensure_garden(const EconomyBalance& economy, double now);
  static bool plot_ready(const Plot& plot, const EconomyBalance& economy, double now);
  int ready_count(const EconomyBalance& economy, double now) const;
  // Seconds until the first plot ripens: 0 when one is ripe, or when there are no plots.
  double next_ready_in(const EconomyBalance& economy, double now) const;
  // 0..1 from sowing to ripeness.
  static double growth(const Plot& plot, const EconomyBalance& economy, double now);
  // Picture stage 0..3 while growing, 4 when ripe.
  static int stage_of(double growth);
  // Sows another crop on a plot (nothing is spent); a French refusal or "".
  std::string plant(int index, const std::string& crop, const EconomyBalance& economy, double now);
  // Picks every ripe plot and sows the same crop again now: {crop: count picked}.
  ItemCounts harvest(const EconomyBalance& economy, double now);

  // The save's "inventory" object: {"items": {...}, "plots": [{"crop", "planted_utc"}, ...]}.
  Json to_dict() const;
  // Tolerant: counts of 0 or less are dropped, plots without a crop skipped.
  static Inventory from_dict(const Json& data);
};

}  // namespace tolvary
