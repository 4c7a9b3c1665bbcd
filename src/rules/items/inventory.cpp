/*
 * Keeps the bag's counts and runs the garden from timestamps. No plot stores a ripeness flag:
 * readiness, growth and waiting time are worked out from planted_utc and the caller's now, both in
 * seconds, and harvesting just moves that timestamp. craft and harvest change the bag through add
 * and remove, which keep empty counts out of the map. A new inventory has no plots, so
 * ensure_garden must run before plant can accept an index.
 */
#include "rules/items/inventory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvary {

namespace {

constexpr int64_t COUNT_MAX = std::numeric_limits<int64_t>::max();

double grow_seconds(const EconomyBalance& economy) {
  return economy.garden_grow_hours * 3600.0;
}

}  // namespace

int64_t Inventory::count(std::string_view item) const {
  const auto it = items.find(item);
  return it == items.end() ? 0 : it->second;
}

void Inventory::add(const std::string& item, int64_t n) {
  if (n <= 0) return;
  int64_t& held = items[item];
  // Compares before adding, because signed overflow is undefined; COUNT_MAX - n cannot overflow as
  // n is above 0 here.
  held = held > COUNT_MAX - n ? COUNT_MAX : held + n;
}

bool Inventory::remove(const std::string& item, int64_t n) {
  if (n <= 0) return false;
  const auto it = items.find(item);
  if (it == items.end() || it->second < n) return false;
  it->second -= n;
  if (it->second <= 0) items.erase(it);
  return true;
}

bool Inventory::has_all(const ItemCounts& needs) const {
  return std::all_of(needs.begin(), needs.end(),
                     [this](const auto& need) { return count(need.first) >= need.second; });
}

bool Inventory::craft(const RecipeRecord& recipe) {
  if (!has_all(recipe.in)) return false;
  // has_all has already proved that every input is held, so no remove can fall short and leave a
  // half-spent recipe. An item that is both input and output must still be held beforehand.
  for (const auto& [item, n] : recipe.in) remove(item, n);
  for (const auto& [item, n] : recipe.out) add(item, n);
  return true;
}

void Inventory::ensure_garden(const EconomyBalance& economy, double now) {
  if (economy.garden_crops.empty()) return;
  // A negative plot count is raised to 0 first; cast directly to size_t it would become huge and
  // the loop would keep appending.
  while (plots.size() < static_cast<size_t>(std::max(0, economy.garden_plots))) {
    // With the default crops and two plots already saved, the new plots 2 and 3 get "herbe" and
    // "carotte".
    plots.push_back({economy.garden_crops[plots.size() % economy.garden_crops.size()], now});
  }
}

bool Inventory::plot_ready(const Plot& plot, const EconomyBalance& economy, double now) {
  return now - plot.planted_utc >= grow_seconds(economy);
}

int Inventory::ready_count(const EconomyBalance& economy, double now) const {
  return static_cast<int>(std::count_if(
      plots.begin(), plots.end(), [&](const Plot& p) { return plot_ready(p, economy, now); }));
}

double Inventory::next_ready_in(const EconomyBalance& economy, double now) const {
  if (plots.empty()) return 0.0;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& p : plots) {
    // A ripe plot would give a negative wait; raising it to 0 makes it the minimum.
    best = std::min(best, std::max(0.0, p.planted_utc + grow_seconds(economy) - now));
  }
  return best;
}

double Inventory::growth(const Plot& plot, const EconomyBalance& economy, double now) {
  const double g = (now - plot.planted_utc) / grow_seconds(economy);
  // 0/0 gives NaN, which clamp would let through to the integer cast in stage_of.
  if (std::isnan(g)) return 0.0;
  return std::clamp(g, 0.0, 1.0);
}

int Inventory::stage_of(double growth) {
  if (growth >= 1.0) return 4;
  if (!(growth > 0.0)) return 0;
  // Each quarter of the growth is one stage: 0.6 * 4 = 2.4 gives stage 2.
  return std::clamp(static_cast<int>(growth * 4.0), 0, 3);
}

std::string Inventory::plant(int index, const std::string& crop, const EconomyBalance& economy,
                             double now) {
  if (index < 0 || static_cast<size_t>(index) >= plots.size()) return "Parcelle inconnue.";
  if (!economy.is_plantable(crop)) return "On ne peut pas semer ça.";
  Plot& plot = plots[static_cast<size_t>(index)];
  // Checked before the crop is replaced, so sowing cannot discard a ripe harvest. Replacing an
  // unripe crop restarts its growth from now.
  if (plot_ready(plot, economy, now)) return "Récolte d'abord cette parcelle.";
  if (plot.crop == crop) return "C'est déjà semé.";
  plot = {crop, now};
  return "";
}

ItemCounts Inventory::harvest(const EconomyBalance& economy, double now) {
  ItemCounts picked;
  for (auto& plot : plots) {
    if (!plot_ready(plot, economy, now)) continue;
    add(plot.crop, economy.harvest_yield);
    picked[plot.crop] += economy.harvest_yield;
    // Restarts from now, not from the moment of ripeness, so waiting earns nothing extra: a plot
    // left 12 hours with a 4-hour growth gives one yield, not three.
    plot.planted_utc = now;
  }
  return picked;
}

Json Inventory::to_dict() const {
  Json plot_list = Json::array();
  for (const auto& p : plots)
    plot_list.push_back({{"crop", p.crop}, {"planted_utc", p.planted_utc}});
  return {{"items", item_counts_json(items)}, {"plots", std::move(plot_list)}};
}

Inventory Inventory::from_dict(const Json& d) {
  Inventory inv;
  inv.items = read_item_counts(read_object(d, "items"));
  for (const auto& p : read_list(d, "plots")) {
    if (!p.is_object() || !has_key(p, "crop")) continue;
    // A missing time reads as 0.0, so the plot is ripe as soon as now reaches the growth duration.
    inv.plots.push_back({read_text(p, "crop", "", 64), read_real(p, "planted_utc", 0.0)});
  }
  return inv;
}

}  // namespace tolvary
