/*
 * Fills one overlay with a creature's identity, battle data, genome traits and family tree.
 * `open_sheet` is the common entry: it stores the creature, resets the release button, then clears
 * and rebuilds the two columns, ending with one `tree_row` call per generation. Releasing takes
 * two presses, with `armed_` holding the state between them, and leaves as a Hud signal.
 * `from_list` decides whether closing or releasing leads back to the creature list, and is cleared
 * once used.
 */
#include "client/ui/creature_sheet.h"

#include "base/strings.h"
#include "client/creature/art_pickers.h"
#include "client/creature/creature_look.h"
#include "client/ui/creature_list.h"
#include "client/ui/panel_colors.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"
#include "rules/creature/species_catalog.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

namespace {

using panel_colors::GOLD;
using panel_colors::LAVENDER;

std::string locus_label(std::string_view locus) {
  const LocusInfo* info = Genetics::find_locus(locus);
  // A locus the genetics tables do not know shows its raw key.
  return info ? std::string(info->label) : std::string(locus);
}

// Birth records are loose JSON, and `get` would throw on a value that is not a string, so such a
// value becomes empty text.
std::string text_of(const Json& v) { return v.is_string() ? v.get<std::string>() : ""; }

// "%s %s → %s" per mutation of the birth record, joined with ", ".
std::string mutation_part(const CreatureState& c) {
  // The `contains` check must come first, since `[]` on a const JSON object requires the key to
  // exist. A missing, malformed or empty list gives "", which lets the caller append the result
  // without a test.
  const Json* list = c.birth_record.is_object() && c.birth_record.contains("mutations")
                         ? &c.birth_record["mutations"] : nullptr;
  if (!list || !list->is_array() || list->empty()) return "";
  std::vector<std::string> parts;
  for (const Json& m : *list) {
    // `value` throws on anything but an object, so other entries are skipped.
    if (!m.is_object()) continue;
    parts.push_back(utf8_lower(locus_label(text_of(m.value("locus", Json())))) + " " +
                    text_of(m.value("from", Json())) + " → " + text_of(m.value("to", Json())));
  }
  return parts.empty() ? "" : " · mutation : " + join(parts, ", ");
}

Color to_color(const Rgb& c) {
  return Color(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

}  // namespace

void CreatureSheet::setup(Hud& hud) {
  build_frame(hud, Frame(1000, 8));
  HBoxContainer* head = hbox(box_, 16, "SheetHead");
  portrait_ = head->make_child<TextureRect>("SheetPortrait");
  portrait_->custom_minimum_size = {96, 96};
  portrait_->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
  portrait_->mouse_filter = Control::MouseFilter::Ignore;
  VBoxContainer* titles = vbox(head, 4, "SheetTitles");
  titles->size_flags_horizontal = Control::EXPAND_FILL;
  title_ = hud._label(titles, "", 30, Hud::TEXT, "Sheet_title");
  info_ = hud._label(titles, "", 18, LAVENDER, "Sheet_info");
  info_->set_autowrap(true);
  HBoxContainer* columns = hbox(box_, 24, "SheetColumns");
  traits_ = vbox(columns, 4, "SheetTraits");
  traits_->custom_minimum_size = {380, 0};
  family_ = vbox(columns, 10, "SheetFamily");
  family_->size_flags_horizontal = Control::EXPAND_FILL;
  HBoxContainer* buttons = hbox(box_, 16, "SheetButtons");
  buttons->size_flags_horizontal = Control::SHRINK_CENTER;
  release_ = hud._action_button(buttons, "Relâcher", [this] { release_pressed(); }, "Sheet_release");
  hud._action_button(buttons, "Fermer", [this] { close_sheet(); }, "Sheet_close");
}

// Marks a locus whose two alleles differ while one of them shows. With a pair ["x", "y"], an
// expression "x" gets the mark and "x+y" does not, as the '+' means both are visible. Equal
// alleles, quantitative loci and malformed genomes return "" earlier.
std::string CreatureSheet::hidden_mark(const Json& genome, const std::string& locus) {
  const LocusInfo* info = Genetics::find_locus(locus);
  if (!info || info->quantitative || !genome.is_object()) return "";
  const auto it = genome.find(locus);
  if (it == genome.end() || !it->is_array() || it->size() != 2 || (*it)[0] == (*it)[1]) return "";
  const Json shown = Genetics::express(locus, *it);
  if (!shown.is_string() || shown.get<std::string>().find('+') != std::string::npos) return "";
  return "  (porte un trait caché)";
}

void CreatureSheet::open_sheet(std::shared_ptr<CreatureState> c) {
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!c || !game) return;
  show();
  creature_ = c;
  // Every opening disarms the button, so a first press made on one creature cannot count as the
  // confirmation for the next. The caption is reset with it.
  armed_ = false;
  release_->set_text("Relâcher");
  const bool egg = c->life_stage == Stage::EGG;
  // Release is offered for hatched creatures found among the residents; an egg or a creature from
  // elsewhere hides the button.
  release_->visible = !egg && game->find_resident(c->creature_uuid) != nullptr;

  const CreatureBalance& bal = *game->tables.balance;
  const SpeciesData* sp = game->tables.species->by_id(c->species_id);
  title_->set_text(c->nickname + " — " + (sp ? sp->display_name : c->species_id));
  // Cleared first so that the previous creature's portrait does not stay for an egg, an unknown
  // species or a missing picture. The portrait then hides when no texture was set.
  portrait_->set_texture(nullptr);
  if (sp && !egg) {
    const Picture p = portrait_for(*sp, c->life_stage);
    if (p) portrait_->set_texture(p.texture, p.region);
  }
  portrait_->self_modulate = CreatureLook::tint(c->genome);
  portrait_->visible = portrait_->texture() != nullptr;
  const int level = CreatureSim::level_for(c->experience, bal);
  info_->set_text(std::string(c->stage_name()) + " · Niv. " + std::to_string(level) +
                  " · génération " + std::to_string(c->generation) + " · " +
                  (c->parent_a_uuid.empty() ? "fondatrice (sans parents connus)" : "née au refuge") +
                  mutation_part(*c));

  clear_list(traits_);
  clear_list(family_);
  if (sp) {
    const Weaknesses w = BattleEngine::weaknesses(bal, *sp);
    std::vector<std::string> moves;
    for (const std::string& id : BattleEngine::moves_known(*sp, level)) {
      const auto it = bal.moves.find(id);
      // A move absent from the balance table, or present without a name, is listed by its id.
      moves.push_back(it != bal.moves.end() && !it->second.name.empty() ? it->second.name : id);
    }
    Label* fight = hud_->_label(traits_,
                                "Types : " + join(sp->affinities, " / ") +
                                    " · craint : " + join(w.weak, ", ", "rien") +
                                    " · résiste : " + join(w.resist, ", ", "rien") +
                                    "\nCompétences : " + join(moves, ", ", "aucune"),
                                17, GOLD, "Sheet_fight");
    fight->set_autowrap(true);
    fight->custom_minimum_size = {380, 0};
  }
  hud_->_label(traits_, "Traits", 22);
  // An invalid genome leaves the heading alone, since the phenotype is computed from valid ones.
  if (Genetics::is_valid(c->genome)) {
    const Phenotype p = Genetics::phenotype(c->genome);
    for (const std::string& locus : Genetics::loci()) {
      hud_->_label(traits_,
                   locus_label(locus) + " : " + Genetics::label(locus, p.value(locus, Json())) +
                       hidden_mark(c->genome, locus),
                   17, Hud::TEXT, "Trait_" + locus);
    }
  }

  hud_->_label(family_, "Arbre familial", 22);
  // The lookup resolves ancestors through the game state. The tree is drawn in three rows of 1, 2
  // and 4 boxes.
  const FamilyNode tree = Breeding::family_tree(
      c, [game](std::string_view uuid) -> std::shared_ptr<const CreatureState> {
        return game->find_creature(uuid);
      }, 3);
  tree_row("", {tree}, 0);
  std::vector<FamilyNode> parents = tree.parents;
  // Pads with empty nodes so that both parent boxes are drawn for a creature without recorded
  // parents.
  parents.resize(2);
  tree_row("Parents", parents, 1);
  std::vector<FamilyNode> grand;
  // Each parent slot adds exactly two nodes, known or not, so the grandparents' boxes stay grouped
  // under their own side of the family.
  for (const FamilyNode& parent : parents) {
    std::vector<FamilyNode> two = parent.parents;
    two.resize(2);
    if (parent.parents.empty()) two = {FamilyNode{}, FamilyNode{}};
    grand.insert(grand.end(), two.begin(), two.end());
  }
  tree_row("Grands-parents", grand, 2);
}

void CreatureSheet::tree_row(const std::string& title, const std::vector<FamilyNode>& nodes,
                             int row) {
  GameState* game = hud_->game();
  VBoxContainer* col = vbox(family_, 4, "TreeRow" + std::to_string(row));
  if (!title.empty()) hud_->_label(col, title, 16, GOLD);
  HBoxContainer* boxes = hbox(col, 8);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const FamilyNode& node = nodes[i];
    PanelContainer* box = hud_->_panel(boxes, BOX_BG, "Tree_" + std::to_string(row) + "_" +
                                                          std::to_string(i));
    box->custom_minimum_size = {130, 0};
    HBoxContainer* inside = hbox(box, 6);
    auto* swatch = inside->make_child<ColorRect>("Swatch");
    swatch->custom_minimum_size = {14, 0};
    swatch->mouse_filter = Control::MouseFilter::Ignore;
    swatch->color = SWATCH_NONE;
    std::string text;
    if (const auto& who = node.creature) {
      const SpeciesData* sp = game->tables.species->by_id(who->species_id);
      Color base = sp ? to_color(sp->body_color) : SWATCH_NONE;
      std::string coat;
      if (Genetics::is_valid(who->genome)) {
        const Phenotype p = Genetics::phenotype(who->genome);
        coat = Genetics::label("coat_hue", p.value("coat_hue", Json()));
        const Rgb t = Genetics::visual(p).tint;
        // The swatch moves 60% of the way from the species' body color to that color multiplied by
        // the coat tint. A channel of 0.5 with a tint of 0.8 has the target 0.4 and ends at 0.5 -
        // 0.1 * 0.6 = 0.44.
        const Color target(base.r * float(t.r), base.g * float(t.g), base.b * float(t.b));
        base = Color(base.r + (target.r - base.r) * 0.6f, base.g + (target.g - base.g) * 0.6f,
                     base.b + (target.b - base.b) * 0.6f);
      }
      swatch->color = base;
      text = who->nickname + "\n" + coat;
    } else {
      // No id means no ancestor was recorded; an id without a creature means one was recorded but
      // could not be found.
      text = node.uuid.empty() ? "Sauvage" : "Inconnu";
    }
    hud_->_label(inside, text, 15, Hud::TEXT, "TreeLabel_" + std::to_string(row) + "_" +
                                                  std::to_string(i));
  }
}

void CreatureSheet::open() {
  GameState* game = hud_ ? hud_->game() : nullptr;
  const CreatureState* shown = hud_ ? hud_->shown() : nullptr;
  // The header gives a plain pointer, so the creature is looked up by id to get the shared one the
  // sheet keeps. If none is found, `open_sheet` does nothing.
  if (game && shown) open_sheet(game->find_creature(shown->creature_uuid));
}

void CreatureSheet::release_pressed() {
  if (!creature_) return;
  // The first press arms the button and asks for confirmation by name; the second goes on to the
  // release.
  if (!armed_) {
    armed_ = true;
    release_->set_text("Confirmer : relâcher " + creature_->nickname + " ?");
    return;
  }
  armed_ = false;
  hide();
  const std::string uuid = creature_->creature_uuid;
  hud_->release_requested.emit(uuid);
  if (from_list) {
    from_list = false;
    // Deferred so that the list is reopened after this press has been handled, and `fill` then
    // reads the residents as the release left them.
    call_deferred([this] { back_to_list(); });
  }
}

void CreatureSheet::close_sheet() {
  hide();
  if (from_list) {
    // Cleared before going back, so that a sheet later opened from elsewhere does not lead to the
    // list when closed.
    from_list = false;
    back_to_list();
  }
}

void CreatureSheet::back_to_list() {
  if (auto* list = sibling<CreatureList>(CreatureList::NODE_NAME)) list->open_refuge();
}

}  // namespace tolvary
