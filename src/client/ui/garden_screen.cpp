/*
 * Lists the garden's plots with their growth and turns button presses into sowing and harvest
 * signals on the Hud. `refresh_garden` rebuilds the rows from the bag, and runs on opening, on
 * inventory changes and after each press. `garden_label` reads the same bag without needing the
 * screen to be visible.
 */
#include "client/ui/garden_screen.h"

#include <cmath>

#include "base/strings.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

// "Herbe médicinale" sows as "herbe": lower case, cut before the first space.
std::string short_crop_name(const std::string& name) {
  std::string s = utf8_lower(name);
  const auto sp = s.find(' ');
  return sp == std::string::npos ? s : s.substr(0, sp);
}

}  // namespace

GardenScreen::GardenScreen(std::string name) : OverlayBase(std::move(name)) {}

void GardenScreen::setup(Hud& hud) {
  build_frame(hud, Frame(760).named("GardenPanel").fitting_view());
  hud._label(box_, "Potager", 30, Hud::TEXT, "Garden_title")
      ->set_horizontal_alignment(Label::HAlign::Center);
  plots_ = box_->make_child<VBoxContainer>("Garden_plots");
  plots_->add_theme_constant_override("separation", 8);
  auto* row = box_->make_child<HBoxContainer>("Garden_buttons");
  row->add_theme_constant_override("separation", 12);
  row->set_alignment(BoxContainer::Alignment::Center);
  harvest_ = hud._action_button(row, "Rien à récolter", [this] {
    hud_->harvest_requested.emit();
    // Runs after the press is handled, so the rows reflect what the harvest signal's receivers did
    // meanwhile.
    call_deferred([this] { refresh_garden(); });
  }, "Garden_harvest");
  harvest_->custom_minimum_size = {260, 64};
  hud._action_button(row, "Fermer", [this] { close(); }, "Garden_close");
  if (GameState* g = hud.game()) g->inventory_changed.connect_tracked(life(), [this] { refresh_garden(); });
  hide();
}

void GardenScreen::open() {
  // The screen must be visible first, because `refresh_garden` returns at once while hidden.
  show_overlay();
  refresh_garden();
}

void GardenScreen::close() { hide(); }

void GardenScreen::refresh_garden() {
  GameState* g = hud_ ? hud_->game() : nullptr;
  if (!visible || !g) return;
  clear_list(plots_);
  const EconomyBalance& eco = g->economy();
  const double now = g->now_utc();
  g->inventory.ensure_garden(eco, now);
  for (size_t i = 0; i < g->inventory.plots.size(); ++i) {
    const Plot& plot = g->inventory.plots[i];
    const double growth = Inventory::growth(plot, eco, now);
    const bool ripe = growth >= 1.0;
    const std::string state =
        ripe ? "mûre !"
             : strf("pousse (%d %%, prête dans %s)", static_cast<int>(std::round(std::clamp(growth, 0.0, 1.0) * 100)),
                    Hud::_duration(plot.planted_utc + eco.garden_grow_hours * 3600 - now).c_str());
    // The label over its sowing buttons: side by side they would not fit a portrait view.
    auto* line = plots_->make_child<VBoxContainer>(strf("Plot_%zu", i));
    line->add_theme_constant_override("separation", 4);
    Label* label = hud_->_label(line, strf("Parcelle %zu : %s, %s", i + 1, eco.name_of(plot.crop).c_str(), state.c_str()),
                                19, Hud::TEXT, strf("Plot_%zu_label", i));
    label->custom_minimum_size = {380, 0};
    label->set_autowrap(true);
    // A ripe plot gets no sowing buttons, so its crop is harvested before another is chosen.
    if (ripe) continue;
    auto* sow = line->make_child<HBoxContainer>(strf("Plot_%zu_sow", i));
    sow->add_theme_constant_override("separation", 8);
    for (const std::string& crop : eco.plantable) {
      // The crop already growing is not offered again.
      if (crop == plot.crop) continue;
      const int index = static_cast<int>(i);
      Button* b = hud_->_action_button(sow, "Semer " + short_crop_name(eco.name_of(crop)), [this, index, crop] {
        hud_->plant_requested.emit(index, crop);
        // Deferred because the refresh clears the list that holds this very button. The handler
        // owns copies of the index and crop.
        call_deferred([this] { refresh_garden(); });
      }, strf("Plant_%zu_%s", i, crop.c_str()));
      b->custom_minimum_size = {150, 56};
      b->set_font_size(16);
    }
  }
  const int ready = g->inventory.ready_count(eco, now);
  harvest_->set_text(ready > 0 ? strf("Récolter (%d)", ready) : "Rien à récolter");
  harvest_->set_disabled(ready == 0);
}

std::string GardenScreen::garden_label() const {
  GameState* g = hud_ ? hud_->game() : nullptr;
  if (!g) return "";
  const EconomyBalance& eco = g->economy();
  const double now = g->now_utc();
  g->inventory.ensure_garden(eco, now);
  const int ready = g->inventory.ready_count(eco, now);
  // Ripe plots take precedence; the wait for the next one shows when none is ready.
  if (ready > 0) return strf("Potager : récolter (%d)", ready);
  return "Potager : prêt dans " + Hud::_duration(g->inventory.next_ready_in(eco, now));
}

}  // namespace tolvary
