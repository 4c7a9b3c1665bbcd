/*
 * Builds a two-pane overlay from the game state: team tiles and a paged grid of boarders on one
 * side, the selected creature's details and buttons on the other. `fill` clears both panes and
 * rebuilds them, so the selection, page and computer mode live in members and survive each
 * rebuild. Tile and pager handlers change those members and queue a refill, while care, remedy and
 * team buttons emit Hud signals. The game's own change signals queue the same refill, so a burst
 * of changes ends in one rebuild.
 */
#include "client/ui/creature_list.h"

#include <algorithm>

#include "base/strings.h"
#include "client/creature/creature_look.h"
#include "client/ui/breeding_screen.h"
#include "client/ui/creature_sheet.h"
#include "client/ui/panel_colors.h"
#include "engine/style_box.h"
#include "rules/core/game_state.h"
#include "rules/creature/creature_sim.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {

namespace {

using panel_colors::GOLD;
using panel_colors::LAVENDER;

constexpr Color MINT{0.75f, 0.95f, 0.85f};

// Used in node names, where eight characters keep them short. An id shorter than that comes back
// whole, since `substr` clips the length.
std::string short_id(const std::string& uuid) { return uuid.substr(0, 8); }

StyleBoxRef tile_box(bool selected) {
  auto box = std::make_shared<StyleBoxFlat>();
  box->bg_color = selected ? CreatureList::SELECTED_BG : CreatureList::TILE_BG;
  box->border_color = selected ? CreatureList::SELECTED_BORDER : CreatureList::TILE_BORDER;
  box->set_border_width_all(selected ? 4 : 2);
  box->set_corner_radius_all(8);
  return box;
}

}  // namespace

void CreatureList::setup(Hud& hud) {
  build_frame(hud, Frame(1180, 8));
  HBoxContainer* head = hbox(box_, 12, "Header");
  hud._label(head, "Mes créatures", 28)->size_flags_horizontal = Control::EXPAND_FILL;
  summary_ = hud._label(head, "", 18, GOLD, "Refuge_summary");
  summary_->size_flags_vertical = Control::SHRINK_CENTER;
  breed_button_ = hud._debug_button(head, "Reproduction", [this] {
    // The list hides first, so it closes even when no breeding screen is found beside it.
    hide();
    if (auto* breeding = sibling<BreedingScreen>(BreedingScreen::NODE_NAME)) {
      breeding->toggle_breeding();
    }
  }, "Refuge_breed");
  hud._debug_button(head, "Fermer", [this] { hide(); }, "Refuge_close");
  HBoxContainer* body = hbox(box_, 14, "Body");
  list_ = vbox(body, 6, "RefugeList");
  list_->custom_minimum_size = {600, 520};
  detail_ = vbox(body, 6, "RefugeDetail");
  detail_->size_flags_horizontal = Control::EXPAND_FILL;
  if (GameState* game = hud.game()) {
    // These connections are made once, to the game present at setup. Without a game the list still
    // fills when opened, but no change signal refreshes it.
    for (Signal<>* s : {&game->companion_changed, &game->inventory_changed,
                        &game->residents_changed}) {
      s->connect_tracked(alive_, [this] {
        // A hidden list can ignore changes because `open_refuge` rebuilds it from scratch.
        if (visible) refill_later();
      });
    }
  }
}

void CreatureList::toggle_refuge() {
  if (visible) {
    hide();
  } else {
    open_refuge(false);
  }
}

void CreatureList::open_refuge(bool computer) {
  // The mode must be stored before `fill`, which reads it to decide on the team hint and the team
  // buttons. Selection and page are kept from the previous opening.
  computer_ = computer;
  show();
  fill();
}

void CreatureList::select_refuge(const std::string& uuid) {
  // Unlike `refresh_refuge`, this fills even while hidden. An id the game does not know is
  // replaced inside `fill` by the default selection, and the page does not move to the chosen
  // creature.
  selected_ = uuid;
  fill();
}

void CreatureList::refresh_refuge() {
  if (visible) fill();
}

// Folds several requests into one rebuild: a care press that also fires two game signals makes
// three calls here, but the first sets the flag and the other two return. Deferring also lets a
// button's handler finish before `fill` clears the pane that holds the button.
void CreatureList::refill_later() {
  if (refill_queued_) return;
  refill_queued_ = true;
  call_deferred([this] {
    // Cleared before the refresh, so that a change arriving during the rebuild can queue another
    // one.
    refill_queued_ = false;
    refresh_refuge();
  });
}

void CreatureList::fill() {
  clear_list(list_);
  clear_list(detail_);
  GameState* game = hud_ ? hud_->game() : nullptr;
  if (!game) return;
  const CreatureBalance& bal = *game->tables.balance;
  const std::vector<CreaturePtr> members = game->team_members();
  std::vector<CreaturePtr> boarders;
  // `residents` can hold team members too. They are left out here so that a creature does not get
  // a tile in both the team row and the boarders' grid.
  for (const CreaturePtr& r : game->residents) {
    if (!game->in_team(r->creature_uuid)) boarders.push_back(r);
  }
  // The selected creature may be gone since the last fill, or nothing may have been selected yet.
  // The first team member takes its place, then the first boarder, and with neither the id is
  // empty and the detail pane shows its "none" text.
  if (!game->find_creature(selected_)) {
    selected_ = !members.empty() ? members.front()->creature_uuid
                : !boarders.empty() ? boarders.front()->creature_uuid : "";
  }

  std::string team_line = "Équipe (" + std::to_string(members.size()) + "/" +
                          std::to_string(bal.team_size) + ")";
  if (!computer_) team_line += " · se compose à l'ordinateur du refuge";
  hud_->_label(list_, team_line, 18, GOLD, "Refuge_team");
  HBoxContainer* team_row = hbox(list_, 8, "TeamRow");
  int sick = 0;
  for (const CreaturePtr& m : members) {
    add_tile(team_row, *game, *m, {190, 150});
    if (m->sick) ++sick;
  }

  // Rounds up, with at least one page: 10 boarders give (10 + 9) / 10 = 1, 11 give 20 / 10 = 2,
  // and none still gives 1. That minimum keeps the upper bound of the clamp below from going
  // negative.
  const int pages = std::max<int>(1, (static_cast<int>(boarders.size()) + REFUGE_PAGE - 1) / REFUGE_PAGE);
  // Pulls the page back when boarders leave: at index 2 with 21 boarders, losing one leaves 2
  // pages and the index becomes 1.
  page_ = std::clamp(page_, 0, pages - 1);
  HBoxContainer* pager = hbox(list_, 8, "PensionRow");
  Label* pension = hud_->_label(
      pager,
      strf("Pension (%lld) · le refuge s'en occupe", static_cast<long long>(boarders.size())), 18,
      MINT, "Refuge_pension");
  pension->size_flags_horizontal = Control::EXPAND_FILL;
  pension->size_flags_vertical = Control::SHRINK_CENTER;
  if (pages > 1) {
    Button* prev = hud_->_debug_button(pager, "◀", [this, pages] {
      // Adding `pages - 1` steps back without going below zero: from index 0 of 3 pages, (0 + 2) %
      // 3 = 2, the last page. `pages` is the count at build time, and the clamp in `fill` corrects
      // the index if the count has changed since.
      page_ = (page_ + pages - 1) % pages;
      refill_later();
    }, "Refuge_prev");
    prev->custom_minimum_size = {84, 64};
    Label* at = hud_->_label(pager, std::to_string(page_ + 1) + "/" + std::to_string(pages), 18,
                             Hud::TEXT, "Refuge_page");
    at->size_flags_vertical = Control::SHRINK_CENTER;
    Button* next = hud_->_debug_button(pager, "▶", [this, pages] {
      page_ = (page_ + 1) % pages;
      refill_later();
    }, "Refuge_next");
    next->custom_minimum_size = {84, 64};
  }
  auto* grid = list_->make_child<GridContainer>("PensionGrid");
  grid->set_columns(5);
  grid->add_theme_constant_override("h_separation", 6);
  grid->add_theme_constant_override("v_separation", 6);
  const size_t first = static_cast<size_t>(page_) * REFUGE_PAGE;
  // The last page may be short: with 13 boarders, index 1 covers entries 10 to 12.
  for (size_t i = first; i < boarders.size() && i < first + REFUGE_PAGE; ++i) {
    add_tile(grid, *game, *boarders[i], {112, 104});
  }

  breed_button_->visible = game->player_location == "refuge";
  std::string summary = std::to_string(game->residents.size()) + " au refuge";
  if (sick > 0) {
    summary += " · " + std::to_string(sick) + " malade" + (sick > 1 ? "s" : "") + " dans l'équipe";
  }
  summary_->set_text(summary);

  // This local shared pointer keeps the creature alive while `fill_detail` works on the raw one.
  // The companion counts as a member even if `in_team` does not report it, which matters because
  // care and remedy buttons are given to members.
  const CreaturePtr chosen = game->find_creature(selected_);
  fill_detail(*game, chosen.get(), chosen && (chosen == game->companion || game->in_team(selected_)));
}

void CreatureList::add_tile(Node* parent, GameState& game, const CreatureState& c, Vec2 size) {
  const CreatureBalance& bal = *game.tables.balance;
  const SpeciesData* sp = game.tables.species->by_id(c.species_id);
  const bool selected = c.creature_uuid == selected_;
  auto* tile = parent->make_child<Button>("Tile_" + short_id(c.creature_uuid), "");
  tile->custom_minimum_size = size;
  tile->focus_mode = Control::FocusMode::None;
  tile->clip_contents = true;
  // The same box is set for each of the five states, so hovering or pressing a tile does not hide
  // whether it is selected.
  for (const char* state : {"normal", "hover", "pressed", "disabled", "focus"}) {
    tile->add_theme_stylebox_override(state, tile_box(selected));
  }
  // The handler keeps its own copy of the id, as the reference `c` may no longer be valid when the
  // tile is pressed.
  const std::string uuid = c.creature_uuid;
  tile->pressed.connect([this, uuid] {
    selected_ = uuid;
    refill_later();
  });
  VBoxContainer* col = vbox(tile, 0, "Content");
  col->set_anchors_preset(Control::Preset::FullRect);
  col->set_offset(SIDE_LEFT, 4);
  col->set_offset(SIDE_TOP, 4);
  col->set_offset(SIDE_RIGHT, -4);
  col->set_offset(SIDE_BOTTOM, -4);
  // The column covers the whole button, so it must let the mouse through for the tile to receive
  // the press.
  col->mouse_filter = Control::MouseFilter::Ignore;
  TextureRect* pic = creature_picture(col, sp, stage_index(c.life_stage), CreatureLook::tint_for(c),
                                      {0, 0}, false);
  pic->size_flags_vertical = Control::EXPAND_FILL;
  const int level = CreatureSim::level_for(c.experience, bal);
  // The width picks the caption: boarder tiles at 112 have room for the nickname, team tiles at
  // 190 also show the level.
  Label* name = size.x < 150
                    ? hud_->_label(col, c.nickname, 14)
                    : hud_->_label(col, c.nickname + " · Niv. " + std::to_string(level), 16);
  name->set_horizontal_alignment(Label::HAlign::Center);
  name->set_clip_text(true);
  std::string alert;
  Color alert_color{1.0f, 0.6f, 0.5f};
  // One alert at most, in order of priority: an egg shows as an egg whatever its needs, and
  // sickness hides hunger.
  if (c.life_stage == Stage::EGG) {
    alert = "Œuf";
    alert_color = LAVENDER;
  } else if (c.sick) {
    alert = "Malade !";
  } else if (c.need(Need::HUNGER) < bal.health_risk_threshold) {
    alert = "A faim !";
  }
  if (!alert.empty()) {
    hud_->_label(col, alert, 13, alert_color)->set_horizontal_alignment(Label::HAlign::Center);
  }
}

// A null `c` gives the "none" text and no buttons. `member` opens the care and remedy buttons and,
// in computer mode, decides between leaving and joining the team.
void CreatureList::fill_detail(GameState& game, const CreatureState* c, bool member) {
  if (!c) {
    hud_->_label(detail_, "Aucune créature.", 18, Hud::TEXT, "Refuge_none");
    return;
  }
  const CreatureBalance& bal = *game.tables.balance;
  const SpeciesData* sp = game.tables.species->by_id(c->species_id);
  const bool egg = c->life_stage == Stage::EGG;
  const bool is_companion = game.companion && game.companion->creature_uuid == c->creature_uuid;
  const int level = CreatureSim::level_for(c->experience, bal);
  const std::string id8 = short_id(c->creature_uuid);

  HBoxContainer* top = hbox(detail_, 12, "DetailHead");
  creature_picture(top, sp, stage_index(c->life_stage), CreatureLook::tint_for(*c), {160, 160},
                   true, "DetailPicture");
  VBoxContainer* info = vbox(top, 2, "DetailInfo");
  info->size_flags_horizontal = Control::EXPAND_FILL;
  hud_->_label(info, c->nickname + (is_companion ? "  (chef)" : ""), 24, Hud::TEXT, "Refuge_name");
  std::string line;
  if (egg) {
    // For an egg `birth_utc` is the coming hatch time, so the difference from now is the wait that
    // remains.
    line = "Œuf · éclosion dans " + Hud::_duration(c->birth_utc - game.now_utc());
  } else {
    line = (sp ? sp->display_name : c->species_id) + " · " + std::string(c->stage_name()) +
           " · Niv. " + std::to_string(level);
  }
  hud_->_label(info, line, 15, LAVENDER, "Refuge_line")->set_autowrap(true);

  if (c->sick) {
    hud_->_label(detail_, "Malade !", 16, Color(1.0f, 0.55f, 0.5f), "Refuge_alert");
  } else if (!egg && c->need(Need::HUNGER) < bal.health_risk_threshold) {
    hud_->_label(detail_, "A faim !", 16, Color(1.0f, 0.75f, 0.45f), "Refuge_alert");
  }
  // A boarding egg matches neither branch and gets no place line, while an egg in the team is
  // still marked as a member.
  if (!member && !egg) {
    const std::string habitat = game.habitat_of(*c);
    Label* where = habitat.empty()
                       ? hud_->_label(detail_, "En pension, sans zone de son élément", 14,
                                      Color(1.0f, 0.8f, 0.55f), "Refuge_where")
                       : hud_->_label(detail_, "En pension, zone " + habitat, 14, MINT,
                                      "Refuge_where");
    where->set_autowrap(true);
  } else if (member) {
    hud_->_label(detail_, "Dans l'équipe", 14, GOLD, "Refuge_where");
  }

  if (!egg) {
    auto* needs = detail_->make_child<GridContainer>("DetailNeeds");
    needs->set_columns(2);
    needs->add_theme_constant_override("h_separation", 14);
    needs->add_theme_constant_override("v_separation", 4);
    struct Row {
      const char* caption;
      const char* need;
      Color color;
    };
    for (const Row& r : {Row{"Faim", "hunger", {0.55f, 0.85f, 0.4f}},
                         Row{"Santé", "health", {0.9f, 0.35f, 0.35f}},
                         Row{"Bonheur", "happiness", {0.95f, 0.45f, 0.65f}},
                         Row{"Propreté", "hygiene", {0.35f, 0.75f, 0.85f}}}) {
      VBoxContainer* cell = vbox(needs, 2);
      hud_->_label(cell, r.caption, 13, LAVENDER);
      hud_->_bar(cell, r.color, {250, 14}, std::string("Need_") + r.need)
          ->set_value(c->get_need(r.need));
    }
  }

  auto* buttons = detail_->make_child<GridContainer>("DetailButtons");
  buttons->set_columns(3);
  buttons->add_theme_constant_override("h_separation", 6);
  buttons->add_theme_constant_override("v_separation", 6);
  const auto button = [&](const std::string& text, std::function<void()> fn,
                          const std::string& name) {
    Button* b = hud_->_action_button(buttons, text, std::move(fn), name);
    b->custom_minimum_size = {176, 84};
    b->set_font_size(16);
  };
  const std::string uuid = c->creature_uuid;
  if (member && !egg) {
    for (const auto& [text, action] : {std::pair{"Nourrir", "feed"}, std::pair{"Jouer", "play"},
                                       std::pair{"Laver", "clean"}}) {
      const std::string act = action;
      button(text, [this, uuid, act] {
        hud_->refuge_care.emit(uuid, act);
        refill_later();
      }, "Care_" + act + "_" + id8);
    }
    // Needs at least one remedy in the bag and something to cure: a healthy creature at 100 health
    // gets no button.
    if (game.inventory.count("remede") >= 1 && (c->sick || c->need(Need::HEALTH) < 100)) {
      // An empty target stands for the companion; other team members are named by their id.
      const std::string target = is_companion ? "" : uuid;
      button("Remède", [this, target] { hud_->remedy_requested.emit(target); }, "Remedy_" + id8);
    }
  }
  button("Fiche", [this, uuid] {
    GameState* g = hud_->game();
    CreatureSheet* sheet = sibling<CreatureSheet>(CreatureSheet::NODE_NAME);
    // Looked up again at the press, because the creature may have left since the pane was built.
    // If it or the sheet is missing, the handler returns before `hide` and the list stays open.
    const CreaturePtr creature = g ? g->find_creature(uuid) : nullptr;
    if (!sheet || !creature) return;
    hide();
    // Tells the sheet to come back to this list when it closes or after a release.
    sheet->from_list = true;
    sheet->open_sheet(creature);
  }, "Sheet_" + id8);
  if (computer_ && !egg) {
    const auto team = [&](const char* caption, const std::string& what) {
      button(caption, [this, what, uuid] { hud_->team_requested.emit(what, uuid); },
             "Team_" + what + "_" + id8);
    };
    // The companion already leads and gets neither button, so it cannot be removed from here.
    // Joining is offered while a place is free: with a `team_size` of 3, a team of 2 shows the
    // button and a team of 3 does not.
    if (member && !is_companion) {
      team("Chef", "lead");
      team("Retirer", "remove");
    } else if (!member &&
               static_cast<int>(game.team_members().size()) < bal.team_size) {
      team("Dans l'équipe", "add");
    }
  }
}

}  // namespace tolvary
