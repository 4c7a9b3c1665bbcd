// The main scene's scan (five times a second), its interaction choice, and taps on the world.
#include <algorithm>
#include <limits>

#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/main/encounters.h"
#include "client/main/hub_flows.h"
#include "client/main/main_scene.h"
#include "client/main/refuge_life.h"
#include "client/minigame/minigame_panel.h"
#include "client/npc/villager.h"
#include "client/online/remote_players.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/ui/tutorial.h"
#include "client/world/prop.h"
#include "client/world/world_area.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

// Distance in tiles between two nodes, measured on global positions so that nodes under different
// parents compare correctly. Both pointers must be non-null.
double tiles(const Node2D* a, const Node2D* b) {
  return WorldArea::tiles_between(a->global_position(), b->global_position());
}

// Gives an empty list while the scene is outside the tree, so callers can loop over the result
// without a check of their own.
std::vector<Node*> group(const Node* scene, const char* name) {
  return scene->tree() ? scene->tree()->nodes_in_group(name) : std::vector<Node*>{};
}

}  // namespace

// False during a taming session or a battle, which also removes the garden from the interaction
// choice. The player must be set before this is called.
bool MainScene::near_garden() {
  if (!world || world->location_id != "refuge" || session || battle) return false;
  auto* garden = dynamic_cast<Node2D*>(world->find_child("Garden"));
  return garden && tiles(garden, player) < GARDEN_REACH;
}

// The search starts from the smaller of the reach and the companion's distance, so a resident must
// be strictly nearer than both. With the companion at 1.2 tiles and a resident at 1.5 the result
// is null, even though 1.5 is within reach.
WildCreature* MainScene::nearest_resident() {
  if (!world || world->location_id != "refuge" || session || battle) return nullptr;
  // Three quarters of the balance's range; without a balance table this is 0.75 * 4.0 = 3.0 tiles.
  const double reach = 0.75 * (game_->tables.balance ? game_->tables.balance->interaction_range : 4.0);
  const double to_companion = lumeli ? tiles(lumeli, player) : std::numeric_limits<double>::infinity();
  WildCreature* best = nullptr;
  double best_d = std::min(reach, to_companion);
  for (Node* n : group(this, "residents")) {
    auto* w = dynamic_cast<WildCreature*>(n);
    // Callers read the result's state directly, so a creature without one must not be returned.
    // Nodes queued for deletion can still be in the group until they are freed.
    if (!w || !w->state || w->is_queued_for_deletion()) continue;
    const double d = tiles(w, player);
    if (d < best_d) {
      best = w;
      best_d = d;
    }
  }
  return best;
}

// The order matters: the tame candidate and trade target are refreshed first because the
// interaction choice at the end reads both.
void MainScene::scan() {
  if (!world || !player) return;
  // While busy, both targets stay empty and the HUD receives empty names, which replace those of
  // the previous scan.
  const bool busy = session || battle;
  // 1. The tame candidate.
  _tame_candidate = {};
  if (!busy) {
    double best = TAME_RANGE;
    for (Node* n : group(this, "wild")) {
      auto* w = dynamic_cast<WildCreature*>(n);
      if (!w || !w->can_tame()) continue;
      const double d = tiles(w, player);
      if (d < best) {
        best = d;
        _tame_candidate = w->handle<WildCreature>();
      }
    }
  }
  hud->set_tame_target(_tame_candidate ? _tame_candidate->display_name() : "");

  // 2. The trade target.
  _trade_target = -1;
  std::string trade_name;
  if (_online() && !busy && remote_players) {
    double best = TRADE_RANGE;
    for (const auto& [id, avatar] : remote_players->guardians) {
      if (!avatar) continue;
      const double d = tiles(avatar, player);
      if (d < best) {
        best = d;
        _trade_target = id;
        trade_name = avatar->display_name;
      }
    }
  }
  hud->set_trade_target(trade_name);
  // The duo partner follows the trade target only while the panel is hidden. Once it is shown,
  // name and id stay as they were, even if the player walks off or someone else comes nearer.
  if (auto* panel = dynamic_cast<MinigamePanel*>(hud->minigame_panel); panel && !panel->visible) {
    panel->friend_name = trade_name;
    _mg_friend = _trade_target;
  }

  // 3. The garden's crops, then the focus.
  if (world->location_id == "refuge") {
    if (Node* garden = world->find_child("Garden")) {
      const double now = game_->now_utc();
      const EconomyBalance& economy = game_->economy();
      // Runs before the plots are read, and with the same time as the growth below, so both work
      // from one instant.
      game_->inventory.ensure_garden(economy, now);
      const auto& plots = game_->inventory.plots;
      for (size_t i = 0; i < plots.size(); ++i) {
        // Plot index and node name are tied: plot 2 drives the node "Crop2". A plot without such a
        // prop is skipped.
        auto* prop = dynamic_cast<Prop*>(garden->find_child(strf("Crop%d", int(i))));
        if (!prop) continue;
        const int stage = Inventory::stage_of(Inventory::growth(plots[i], economy, now));
        // The kind joins crop and stage: a crop "carrot" at stage 2 gives "crop_carrot_2".
        prop->set_kind(strf("crop_%s_%d", plots[i].crop.c_str(), stage));
      }
    }
    WildCreature* r = nearest_resident();
    hud->set_focus(r ? r->state : nullptr);
  }

  // 4. The quest marks.
  const QuestBalance& table = game_->_qdefs();
  for (Node* n : group(this, "villager")) {
    auto* v = dynamic_cast<Villager*>(n);
    if (!v) continue;
    // Quests are keyed by the node's name, not by the display name shown to the player.
    const std::string giver = v->name();
    const std::string active = game_->quests.active_for(giver, table);
    // An active quest takes precedence: "?" once complete, no mark until then, even if the same
    // villager has others available. "!" needs no active quest and at least one available.
    if (!active.empty()) {
      v->set_mark(game_->quests.is_complete(active, table) ? "?" : "");
    } else {
      v->set_mark(game_->quests.available_for(giver, table).empty() ? "" : "!");
    }
  }

  // 5. The interaction, 6. the music.
  choose_interaction();
  if (!battle) GameAudio::music(_location_track());
}

// Options carry their distance in tiles as the sort key. The wild and trade entries reuse the last
// scan's targets, while the other distances are measured afresh.
std::vector<MainScene::Option> MainScene::gather_options() {
  std::vector<Option> out;
  if (session || battle || !world || !player) return out;
  const auto add = [&](double sort, const char* kind, Node2D* node, std::string label) {
    out.push_back({sort, {kind, node->handle<Node2D>(), std::move(label)}});
  };
  for (Node* n : group(this, "villager")) {
    auto* v = dynamic_cast<Villager*>(n);
    if (!v) continue;
    const double d = tiles(v, player);
    if (d < TALK_RANGE)
      add(d, "talk", v, strf("Parler à %s", (v->display_name.empty() ? v->name() : v->display_name).c_str()));
  }
  if (WildCreature* w = _tame_candidate.get())
    add(tiles(w, player), "wild", w, strf("Approcher %s", w->display_name().c_str()));
  if (_trade_target >= 0 && remote_players) {
    // Looked up again by id, since the avatar may be gone since the scan that chose it.
    if (RemoteGuardian* g = remote_players->guardian(_trade_target))
      add(tiles(g, player), "trade", g, strf("Rencontrer %s", g->display_name.c_str()));
  }
  if (near_garden()) {
    auto* garden = dynamic_cast<Node2D*>(world->find_child("Garden"));
    add(tiles(garden, player), "garden", garden, hud->garden_label());
  }
  // Only the nearest resident is considered, so an egg in that position gives no option, even with
  // another creature just behind it.
  if (WildCreature* r = nearest_resident(); r && !r->is_egg)
    add(tiles(r, player), "resident", r, strf("Voir %s", r->state->nickname.c_str()));
  if (world->location_id == "refuge") {
    if (Node2D* rest = world->rest_spot(); rest && tiles(rest, player) < REST_REACH)
      add(tiles(rest, player), "rest", rest, "Se reposer (soigne l'équipe)");
  }
  for (Node* n : group(this, "computer")) {
    auto* c = dynamic_cast<Node2D*>(n);
    if (c && tiles(c, player) < COMPUTER_REACH) add(tiles(c, player), "computer", c, "Ordinateur");
  }
  for (Node* n : group(this, "zone_slot")) {
    auto* z = dynamic_cast<Node2D*>(n);
    if (!z) continue;
    const double d = tiles(z, player);
    // The reach test uses the real distance; the extra counts only for sorting. A zone at 1.0 tile
    // sorts as 1.5, so a villager at 1.4 wins over it.
    if (d >= ZONE_REACH) continue;
    const Json element = z->get_meta("element", "");
    const std::string e = element.is_string() ? element.get<std::string>() : "";
    add(d + ZONE_SORT_EXTRA, "zone", z,
        e.empty() ? std::string("Aménager ce terrain") : strf("Zone %s : changer", e.c_str()));
  }
  return out;
}

void MainScene::choose_interaction() {
  std::vector<Option> options = gather_options();
  // Stable, so options at equal distance keep the order in which they were gathered, villagers
  // first.
  std::stable_sort(options.begin(), options.end(),
                   [](const Option& a, const Option& b) { return a.sort < b.sort; });
  _interaction = options.empty() ? Interaction{} : options.front().interaction;
  if (!_interaction.empty() && tutorial) tutorial->hint("interact");
  hud->set_interaction(_interaction.label);
}

void MainScene::interact() {
  if (_interaction.empty()) return;
  Node2D* node = _interaction.node.get();
  // The handle yields null if the node was freed after the choice; the action is then dropped.
  if (!node) return;
  // Copied because the handlers below may lead to a new choice that overwrites the member.
  const std::string kind = _interaction.kind;
  if (kind == "talk") {
    refuge_life_->villager_dialogue(dynamic_cast<Villager*>(node));
  } else if (kind == "wild") {
    if (auto* w = dynamic_cast<WildCreature*>(node)) hud->open_encounter(w->display_name());
  } else if (kind == "trade") {
    hub_flows_->meet_player(_trade_target);
  } else if (kind == "garden") {
    hud->open_garden();
  } else if (kind == "resident") {
    if (auto* w = dynamic_cast<WildCreature*>(node)) hud->open_sheet(w->state);
  } else if (kind == "computer") {
    hud->open_refuge(true);
  } else if (kind == "rest") {
    refuge_life_->rest_team();
  } else if (kind == "zone") {
    // A missing or non-integer slot falls back to 0.
    const Json slot = node->get_meta("slot", 0);
    hud->open_zone(slot.is_number_integer() ? int(slot.get<int64_t>()) : 0);
  }
  // Chooses again at once, so an action that started a session or battle clears the label without
  // waiting for the next scan.
  choose_interaction();
}

// Returns true even when the tap only produces a toast; false means that no visible candidate was
// close enough or that taps are not accepted now.
bool MainScene::tap_world(Vec2 screen_pos) {
  if (session || battle || !game_->has_companion() || !world || !tree()) return false;
  // Undoes the view transform so the tap can be compared with global positions.
  const Vec2 at = tree()->view_transform().affine_inverse().xform(screen_pos);
  std::vector<Node2D*> candidates;
  for (const char* g : {"villager", "wild", "residents"})
    for (Node* n : group(this, g))
      if (auto* c = dynamic_cast<Node2D*>(n)) candidates.push_back(c);
  if (auto* garden = dynamic_cast<Node2D*>(world->find_child("Garden"))) candidates.push_back(garden);
  if (remote_players)
    for (const auto& [id, avatar] : remote_players->guardians)
      if (avatar) candidates.push_back(avatar);
  Node2D* tapped = nullptr;
  double best = TAP_PICK;
  for (Node2D* c : candidates) {
    if (!c->is_visible_in_tree()) continue;
    const double d = WorldArea::tiles_between(c->global_position() + Vec2{0, -8}, at);
    if (d < best) {
      best = d;
      tapped = c;
    }
  }
  if (!tapped) return false;
  // Refreshes the choice, which may date from the last scan, so that tapping the chosen node does
  // exactly what the interact action does.
  choose_interaction();
  if (_interaction.node.get() == tapped) {
    interact();
    return true;
  }
  const double d = tiles(tapped, player);
  // Lets a tap pick a villager who is in range but not the nearest option: with two at 1.0 and 2.0
  // tiles, tapping the farther one talks to that one.
  if (auto* v = dynamic_cast<Villager*>(tapped); v && d <= TALK_RANGE) {
    refuge_life_->villager_dialogue(v);
    return true;
  }
  // Residents share this class but are excluded here; unless they are the current choice, they get
  // the final toast, as do the garden and other players.
  if (auto* w = dynamic_cast<WildCreature*>(tapped); w && !w->resident && d <= TAME_RANGE) {
    if (w->can_tame())
      hud->open_encounter(w->display_name());
    else
      hud->toast("Observe-la d'abord : reste immobile près d'elle.");
    return true;
  }
  hud->toast("Approche-toi pour interagir.");
  return true;
}

}  // namespace tolvary
