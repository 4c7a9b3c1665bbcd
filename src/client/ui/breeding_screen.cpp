/*
 * Fills two pickers with the adult creatures and turns the chosen pair into a verdict, a list of
 * trait odds and the state of the confirm button. Both pickers list the creatures in the order of
 * candidates_, so a row index is what links a picked entry to its uuid. Opening the screen runs
 * fill(), which ends in refresh(); a later change of selection runs refresh() alone, which looks
 * both creatures up again by uuid.
 */
#include "client/ui/breeding_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/option_button.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"
#include "rules/creature/species_catalog.h"
#include "rules/genetics/breeding.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

void BreedingScreen::setup(Hud& hud) {
  build_frame(hud, Frame(680));
  hud._label(box_, "Reproduction", 30, Hud::TEXT, "Breed_title");
  HBoxContainer* lists = hbox(box_, 16, "BreedLists");
  for (OptionButton** list : {&first_, &second_}) {
    *list = lists->make_child<OptionButton>(list == &first_ ? "Breed_a" : "Breed_b");
    (*list)->custom_minimum_size = {310, 56};
    (*list)->set_font_size(20);
    (*list)->focus_mode = Control::FocusMode::None;
    (*list)->item_selected.connect([this](int) { refresh(); });
  }
  verdict_ = hud._label(box_, "", 20, Color(1.0f, 0.85f, 0.55f), "Breed_verdict");
  verdict_->set_autowrap(true);
  verdict_->custom_minimum_size = {640, 30};
  odds_ = hud._label(box_, "", 18, Color(0.85f, 0.82f, 0.98f), "Breed_odds");
  odds_->set_autowrap(true);
  odds_->custom_minimum_size = {640, 120};
  HBoxContainer* buttons = hbox(box_, 16, "BreedButtons");
  buttons->size_flags_horizontal = Control::SHRINK_CENTER;
  // The uuids are read when the button is pressed, so the request follows the selection of that
  // moment.
  confirm_ = hud._action_button(buttons, "Confier un œuf", [this] {
    const std::string a = selected_uuid(first_);
    const std::string b = selected_uuid(second_);
    if (!a.empty() && !b.empty()) hud_->breed_requested.emit(a, b);
  }, "Breed_confirm");
  confirm_->custom_minimum_size = {260, 64};
  hud._action_button(buttons, "Fermer", [this] { hide(); }, "Breed_close");
}

void BreedingScreen::toggle_breeding() {
  visible = !visible;
  if (visible) fill();
}

// An index outside candidates_, such as a negative one, gives "", which the confirm button treats
// as no choice.
std::string BreedingScreen::selected_uuid(const OptionButton* list) const {
  const int i = list->selected();
  return i >= 0 && i < static_cast<int>(candidates_.size()) ? candidates_[static_cast<size_t>(i)]
                                                           : "";
}

void BreedingScreen::fill() {
  // The uuids and both lists are emptied together, because a stale entry in one of them would
  // shift the index that ties them.
  candidates_.clear();
  first_->clear();
  second_->clear();
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!game) return;
  for (const CreaturePtr& c : game->all_creatures()) {
    if (c->life_stage != Stage::ADULT) continue;
    candidates_.push_back(c->creature_uuid);
    const std::string entry =
        c->nickname + " (Niv. " +
        std::to_string(CreatureSim::level_for(c->experience, *game->tables.balance)) + ")";
    first_->add_item(entry);
    second_->add_item(entry);
  }
  // The lists start on different rows, so with two adults or more the first pair shown is never
  // one creature twice.
  if (!candidates_.empty()) first_->select(0);
  if (candidates_.size() > 1) second_->select(1);
  refresh();
}

void BreedingScreen::refresh() {
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!game) return;
  const CreaturePtr a = game->find_creature(selected_uuid(first_));
  const CreaturePtr b = game->find_creature(selected_uuid(second_));
  if (candidates_.size() < 2) {
    verdict_->set_text("Il faut au moins deux créatures adultes.");
    odds_->set_text("");
    confirm_->set_disabled(true);
    return;
  }
  const CreatureBalance& bal = *game->tables.balance;
  // The breeding rules speak first; a full refuge is reported only when they raise no objection.
  std::string reason = Breeding::block_reason(a.get(), b.get(), bal, game->now_utc());
  if (reason.empty() && game->refuge_full()) reason = "Ton refuge est plein.";
  // The offspring species is worked out even for a refused pair, so the odds stay visible beside
  // the refusal.
  const SpeciesData* child =
      a && b ? game->tables.species->by_id(Breeding::offspring_species(a->species_id, b->species_id, bal))
             : nullptr;
  if (reason.empty() && child) {
    // Two parents of the same species get no hybrid mark, even when their offspring's species is
    // itself a hybrid.
    const bool hybrid = child->is_hybrid && a->species_id != b->species_id;
    verdict_->set_text("Compatibles : œuf de " + child->display_name +
                       (hybrid ? " (hybride !)" : "") + ", éclosion en " +
                       std::to_string(static_cast<long long>(std::round(child->incubation_hours))) +
                       " h.");
  } else {
    verdict_->set_text(reason);
  }
  confirm_->set_disabled(!reason.empty());
  odds_->set_text(child ? odds_text(*a, *b) : "");
}

std::string BreedingScreen::odds_text(const CreatureState& a, const CreatureState& b) {
  if (!Genetics::is_valid(a.genome) || !Genetics::is_valid(b.genome)) return "";
  std::string out = "Chances pour le petit :";
  for (const char* locus : {"coat_hue", "ear_shape", "tail_shape", "body_size", "rare_glow"}) {
    std::vector<Odds> odds = Genetics::punnett(a.genome, b.genome, locus);
    // The likeliest value comes first, and the stable sort keeps equal chances in the order
    // punnett() gave them.
    std::stable_sort(odds.begin(), odds.end(),
                     [](const Odds& x, const Odds& y) { return x.chance > y.chance; });
    const LocusInfo* info = Genetics::find_locus(locus);
    std::string line = (info ? std::string(info->label) : std::string(locus)) + " : ";
    for (size_t i = 0; i < odds.size(); ++i) {
      // Each chance is rounded on its own, so a line need not add up to 100: 0.75, 0.125 and 0.125
      // print as 75, 13 and 13.
      line += (i ? ", " : "") + Genetics::label(locus, odds[i].value) + " " +
              std::to_string(static_cast<long long>(std::round(odds[i].chance * 100))) + " %";
    }
    out += "\n" + line;
  }
  return out;
}

}  // namespace tolvary
