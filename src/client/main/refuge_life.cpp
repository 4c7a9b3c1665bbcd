/*
 * Carries out what the player asks for in the refuge and tells them how it went. connect() ties
 * the HUD's requests and the game state's signals to the methods here. A request then runs either
 * as a direct call on the game state or as a coroutine that run() hands to the scene. Several
 * pairs of branches meet again in a shared closing step such as show_harvest, give_reward or
 * after_rest, so both modes look alike to the player. The class stores no data of a flow, just the
 * scene and the token its signal connections hang on.
 */
#include "client/main/refuge_life.h"

#include <cmath>

#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/main/encounters.h"
#include "client/main/main_scene.h"
#include "client/npc/villager.h"
#include "client/online/online_session.h"
#include "client/player/player.h"
#include "client/ui/care_room.h"
#include "client/ui/care_room_route.h"
#include "client/ui/creature_list.h"
#include "client/ui/garden_screen.h"
#include "client/ui/hud.h"
#include "client/ui/tutorial.h"
#include "client/home/pet_home.h"
#include "client/world/locations.h"
#include "client/world/world_area.h"
#include "engine/scene_tree.h"
#include "rules/battle/trainer_balance.h"
#include "rules/core/game_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {
namespace {

// The mark over a resident's node after its care.
const char* care_mark(const std::string& action) {
  // Two actions have a mark of their own; any other, such as "feed" or "soothe", falls through to
  // the heart, so no action is left without a mark.
  if (action == "play") return "♪";
  if (action == "clean") return "✦";
  return "♥";
}

// Every word of the label that does not end in "s" gets one.
std::string plural_words(const std::string& label) {
  // The label is cut at spaces and flush() closes a word: "herbe médicinale" becomes "herbes
  // médicinales", while "radis" stays as it is. An empty word gets no "s", so doubled or trailing
  // spaces pass through unchanged. Going byte by byte is fine for accented letters, as no byte of
  // a multi-byte UTF-8 character equals a space.
  std::string out;
  std::string word;
  auto flush = [&] {
    if (!word.empty() && !ends_with(word, "s")) word += "s";
    out += word;
    word.clear();
  };
  for (char ch : label) {
    if (ch == ' ') {
      flush();
      out += ch;
    } else {
      word += ch;
    }
  }
  // The last word has no space after it, so it is closed here; without this call "remède" would
  // come out empty.
  flush();
  return out;
}

// The first trainer of the table offered by that villager, or null.
const TrainerRecord* trainer_of(GameState& game, const std::string& npc, std::string& id) {
  const TrainerBalance& table = game._tdefs();
  // The id is written back in either case; when it is empty the villager has no trainer and by_id
  // is not asked.
  id = table.trainer_of_npc(npc);
  return id.empty() ? nullptr : table.by_id(id);
}

}  // namespace

// Stores the reference and nothing else, so the scene must outlive this object, and no signal
// arrives before connect().
RefugeLife::RefugeLife(MainScene& scene) : scene_(scene) {}

void RefugeLife::connect() {
  GameState& g = scene_.game();
  Hud* hud = scene_.hud;
  // The HUD is read at this moment: without one its requests stay unconnected, while the game
  // state's signals below are connected all the same.
  if (hud) {
    // The handlers capture a bare this. The token ties each connection to this object's lifetime,
    // so a later signal can't call into a destroyed one.
    hud->harvest_requested.connect_tracked(alive_, [this] { harvest(); });
    hud->cook_requested.connect_tracked(alive_, [this](const std::string& id) { cook(id); });
    hud->plant_requested.connect_tracked(
        alive_, [this](int plot, const std::string& crop) { plant(plot, crop); });
    hud->remedy_requested.connect_tracked(alive_,
                                          [this](const std::string& uuid) { give_remedy(uuid); });
    hud->release_requested.connect_tracked(
        alive_, [this](const std::string& uuid) { release_creature(uuid); });
    hud->refuge_care.connect_tracked(alive_, [this](const std::string& uuid, const std::string& a) {
      care_from_list(uuid, a);
    });
    hud->team_requested.connect_tracked(
        alive_, [this](const std::string& what, const std::string& uuid) { team_action(what, uuid); });
    hud->zone_requested.connect_tracked(
        alive_, [this](int slot, const std::string& element) { build_zone(slot, element); });
    hud->breed_requested.connect_tracked(alive_, [this](const std::string& a, const std::string& b) {
      request_breeding(a, b);
    });
    // The two rooms emit the same pair of creature and action as the creature list, so one handler
    // serves both. A null screen or one of another type fails the cast and is left unconnected.
    auto care = [this](const std::string& uuid, const std::string& a) { care_from_list(uuid, a); };
    if (auto* room = dynamic_cast<CareRoom*>(hud->care_room)) room->care.connect_tracked(alive_, care);
    if (auto* home = dynamic_cast<PetHome*>(hud->pet_home)) home->care.connect_tracked(alive_, care);
  }
  g.creature_fell_sick.connect_tracked(alive_, [this](const CreaturePtr& c) { on_fell_sick(c); });
  g.creature_fled.connect_tracked(alive_, [this](const CreaturePtr& c) { on_fled(c); });
  g.creature_hungry.connect_tracked(alive_, [this](const CreaturePtr& c) { on_hungry(c); });
  g.creature_leveled.connect_tracked(
      alive_, [this](const CreaturePtr& c, int level, const std::vector<std::string>& learned) {
        on_leveled(c, level, learned);
      });
  g.creature_tamed.connect_tracked(alive_, [](const CreaturePtr&) { sound("tame"); });
  g.action_result.connect_tracked(alive_,
                                  [this](const std::string& a, bool ok, const std::string& m) {
                                    on_action_result(a, ok, m);
                                  });
  g.quest_completed.connect_tracked(alive_, [this](const std::string& id) { on_quest_completed(id); });
  g.creature_hatched.connect_tracked(alive_, [this](const CreaturePtr& c) { on_hatched(c); });
}

// --- Care ------------------------------------------------------------------------------------

void RefugeLife::care_from_list(const std::string& uuid, const std::string& action) {
  GameState& g = scene_.game();
  const bool is_companion = g.companion && g.companion->creature_uuid == uuid;
  const bool online = scene_._online();
  OnlineSession* session = online ? scene_.online_session() : nullptr;
  if (online && !session) return;
  if (online && is_companion) {
    // Answered later through the session's care_result.
    session->care(action);
    return;
  }
  // Offline, an unknown uuid ends here. Online the local list is not consulted and the request
  // goes on.
  if (!online && !is_companion && !g.find_resident(uuid)) return;
  // The companion is passed as an empty uuid. The callback copies uuid and action because the
  // answer may come after this method has returned and its reference parameters are gone.
  route_care(g, session, scene_, is_companion ? "" : uuid, action,
             [this, uuid, action, is_companion, online](const ActResult& r) {
               if (!online) {
                 if (r.ok) react_to_care(uuid, action, is_companion);
               } else if (r.ok) {
                 // Found again: the node may have gone while the server answered.
                 if (WildCreature* node = resident_node(uuid)) node->_show_mark(care_mark(action));
               } else {
                 toast(r.message);
               }
               // Runs after success and refusal alike, so the list shows the state as it is after
               // the answer.
               refresh_refuge();
             });
}

// Picks the one figure that stands for the creature on screen: the companion, else its team
// follower, else its resident node. With none of them present the care has still been given and
// simply goes unshown.
void RefugeLife::react_to_care(const std::string& uuid, const std::string& action, bool is_companion) {
  if (is_companion) {
    if (scene_.lumeli) scene_.lumeli->react(action);
    return;
  }
  if (auto f = scene_._followers.find(uuid); f != scene_._followers.end()) {
    // An entry whose follower is null falls through to the search for a resident node.
    if (TeamFollower* follower = f->second.get()) {
      follower->react(action);
      return;
    }
  }
  if (WildCreature* node = resident_node(uuid)) node->_show_mark(care_mark(action));
}

void RefugeLife::on_action_result(const std::string& action, bool ok, const std::string&) {
  if (!ok) return;
  sound("care");
  // With a resident near, the sound is all that plays; otherwise the companion and the player
  // would act out care that may have gone to that resident.
  if (scene_.nearest_resident()) return;
  if (scene_.lumeli) scene_.lumeli->react(action);
  if (scene_.player) scene_.player->play_action(action);
}

// --- Garden and cooking ----------------------------------------------------------------------

void RefugeLife::plant(int plot, const std::string& crop) {
  if (scene_._online()) {
    run(plant_online(plot, crop));
    return;
  }
  // plant() answers with the text to show, so success and refusal need no separate handling here.
  toast(scene_.game().plant(plot, crop));
}

// The online coroutines take their strings by value. A reference parameter would still point at
// the caller's string when the flow resumes after the wait, and that caller may have returned long
// before.
Task<void> RefugeLife::plant_online(int plot, std::string crop) {
  Task<ActResult> answer = act("plant", Json{{"plot", plot}, {"crop", crop}});
  const ActResult r = co_await answer;
  if (!r.ok) toast(r.message);
  // The garden is refreshed after a refusal too, so the screen matches the state again whatever
  // the answer was.
  refresh_garden();
}

ItemCounts RefugeLife::harvest() {
  if (scene_._online()) {
    run(harvest_online());
    return {};
  }
  ItemCounts got = scene_.game().harvest_garden();
  show_harvest(got);
  return got;
}

Task<void> RefugeLife::harvest_online() {
  Task<ActResult> answer = act("harvest");
  const ActResult r = co_await answer;
  show_harvest(r.ok ? read_item_counts(r.value("got")) : ItemCounts{});
}

std::string RefugeLife::harvest_text(const EconomyBalance& economy, const ItemCounts& got) {
  // Entries are joined by ", " in the order the counts are iterated. With the name "Carotte", a
  // count of 4 gives "4 carottes" and a count of 1 gives "1 carotte".
  std::string parts;
  for (const auto& [item, count] : got) {
    std::string name = utf8_lower(economy.name_of(item));
    if (count > 1) name += "s";
    if (!parts.empty()) parts += ", ";
    parts += strf("%lld %s", static_cast<long long>(count), name.c_str());
  }
  return parts;
}

void RefugeLife::show_harvest(const ItemCounts& got) {
  // An empty result is the sign that nothing was picked, so it is tested before the coin sound and
  // the player's gesture.
  if (got.empty()) {
    toast("Rien n'est encore mûr.");
    return;
  }
  sound("coin");
  toast(strf("Récolte : %s !", harvest_text(scene_.game().economy(), got).c_str()));
  if (scene_.player) scene_.player->play_action("feed");
}

void RefugeLife::cook(const std::string& recipe_id) {
  if (scene_._online()) {
    run(cook_online(recipe_id));
    return;
  }
  // cook() is used as a plain yes or no, so the refusal text is fixed here; online the server's
  // own message takes its place.
  toast(scene_.game().cook(recipe_id) ? "Tu as cuisiné des friandises !"
                                      : "Il manque des ingrédients.");
}

Task<void> RefugeLife::cook_online(std::string recipe_id) {
  Task<ActResult> answer = act("cook", Json{{"recipe", recipe_id}});
  const ActResult r = co_await answer;
  toast(r.ok ? "Tu as cuisiné des friandises !" : r.message);
}

// --- Villagers and quests --------------------------------------------------------------------

void RefugeLife::_talk(Villager* villager) {
  // The first match wins: a quest under way for this villager, then one it can offer, then a duel,
  // then plain talk. A trainer who also gives quests therefore speaks the duel intro just when no
  // quest is active or available.
  if (!villager || !scene_.hud) return;
  GameState& g = scene_.game();
  Hud& hud = *scene_.hud;
  const std::string speaker = villager->display_name.empty() ? villager->name() : villager->display_name;
  // Quests and trainers are looked up by the node's name, not by the shown name. Renaming the node
  // without changing the tables cuts the villager off from both.
  const std::string giver = villager->name();
  const QuestBalance& table = g._qdefs();
  std::string trainer_id;
  // Without combat in the game state no trainer is looked up, which takes the duel out of each
  // branch below.
  const TrainerRecord* trainer = g.combat ? trainer_of(g, giver, trainer_id) : nullptr;
  // Builds the button's handler with its own copy of the trainer id: it runs when the button is
  // pressed, after this method has returned and its locals are gone.
  auto duel_button = [this, trainer_id] {
    return [this, trainer_id] { scene_.encounters().start_duel(trainer_id); };
  };

  if (const std::string id = g.quests.active_for(giver, table); !id.empty()) {
    const QuestRecord* q = table.find(id);
    villager->talk();
    // A quest id that the table doesn't know still gets a dialogue: the id serves as title, the
    // text stays empty and the goal counts as 1.
    const std::string title = q ? q->title : id;
    if (g.quests.is_complete(id, table)) {
      hud.show_dialogue(speaker, strf("%s\n%s", title.c_str(), q ? q->done_text.c_str() : ""),
                        "Recevoir la récompense", [this, id] { claim_quest(id); });
      return;
    }
    // The goal shown is at least 1, so a record with a count of 0 reads "(0/1)" and not "(0/0)".
    const int goal = q ? std::max(1, q->goal.count) : 1;
    const std::string text = strf("%s (%d/%d)\n%s", title.c_str(), g.quests.progress_of(id), goal,
                                  q ? q->text.c_str() : "");
    // A running quest does not hide the duel. A blocked duel just loses its button here; the
    // reason is told in the trainer branch further down.
    if (trainer && g.duel_block_reason(trainer_id).empty()) {
      hud.show_dialogue(speaker, text, strf("Défier %s", trainer->name.c_str()), duel_button());
    } else {
      hud.show_dialogue(speaker, text);
    }
    return;
  }
  if (const std::string id = g.quests.available_for(giver, table); !id.empty()) {
    const QuestRecord* q = table.find(id);
    villager->talk();
    hud.show_dialogue(speaker,
                      strf("%s\n%s\nRécompense : %s", q ? q->title.c_str() : id.c_str(),
                           q ? q->text.c_str() : "", q ? reward_text(q->reward).c_str() : ""),
                      "Accepter", [this, id] { accept_quest(id); });
    return;
  }
  if (trainer) {
    sound("voice");
    villager->talk();
    // An empty reason means the duel may start. Otherwise the intro is still spoken, with the
    // reason in brackets and no button.
    const std::string blocked = g.duel_block_reason(trainer_id);
    if (!blocked.empty()) {
      hud.show_dialogue(speaker, strf("%s\n(%s)", trainer->intro.c_str(), blocked.c_str()));
      return;
    }
    // A spent reward does not block the duel: the button stays and the text warns that today's
    // reward has already been won.
    const char* spent =
        g.duel_reward_available(trainer_id) ? "" : "\n(Récompense déjà gagnée aujourd'hui.)";
    hud.show_dialogue(speaker, strf("%s%s", trainer->intro.c_str(), spent),
                      strf("Défier %s", trainer->name.c_str()), duel_button());
    return;
  }
  sound("voice");
  hud.show_dialogue(speaker, villager->talk());
}

void RefugeLife::accept_quest(const std::string& id) {
  if (scene_._online()) {
    run(accept_online(id));
    return;
  }
  const bool ok = scene_.game().accept_quest(id);
  quest_accepted(ok, "Quête indisponible.");
}

Task<void> RefugeLife::accept_online(std::string id) {
  Task<ActResult> answer = act("quest_accept", Json{{"id", id}});
  const ActResult r = co_await answer;
  quest_accepted(r.ok, r.message);
}

// Shared end of the offline and online branches. The refusal text comes from the caller, since the
// game state gives a bool while the server sends a message. The tutorial hint follows success
// alone.
void RefugeLife::quest_accepted(bool ok, const std::string& refusal) {
  if (!ok) {
    toast(refusal);
    return;
  }
  toast("Quête acceptée !");
  if (scene_.tutorial) scene_.tutorial->hint("quest");
}

void RefugeLife::claim_quest(const std::string& id) {
  if (scene_._online()) {
    run(claim_online(id));
    return;
  }
  give_reward(scene_.game().claim_quest(id));
}

Task<void> RefugeLife::claim_online(std::string id) {
  Task<ActResult> answer = act("quest_claim", Json{{"id", id}});
  const ActResult r = co_await answer;
  if (!r.ok) {
    toast(r.message);
    co_return;
  }
  give_reward(read_item_counts(r.value("reward")));
}

void RefugeLife::give_reward(const ItemCounts& reward) {
  // Empty means there is nothing to announce, and the flow ends without sound or toast. Online, a
  // refusal has had its own toast before this point.
  if (reward.empty()) return;
  sound("bonus");
  toast(strf("Récompense : %s", reward_text(reward).c_str()));
  if (scene_.player) scene_.player->play_action("feed");
}

void RefugeLife::on_quest_completed(const std::string& id) {
  const QuestRecord* q = scene_.game()._qdefs().find(id);
  sound("success");
  toast(strf("Quête accomplie : %s ! Retourne voir %s.", q ? q->title.c_str() : id.c_str(),
             giver_name(q ? q->giver : "").c_str()));
}

// A count above 1 makes the words of the name plural: 2 of "Herbe médicinale" gives "2 herbes
// médicinales", and 1 gives "1 herbe médicinale". Being static and handed the economy table, it
// can be used without a RefugeLife.
std::string RefugeLife::reward_text(const EconomyBalance& economy, const ItemCounts& reward) {
  std::string parts;
  for (const auto& [item, count] : reward) {
    std::string label = utf8_lower(economy.name_of(item));
    if (count > 1) label = plural_words(label);
    if (!parts.empty()) parts += ", ";
    parts += strf("%lld %s", static_cast<long long>(count), label.c_str());
  }
  return parts;
}

std::string RefugeLife::reward_text(const ItemCounts& reward) const {
  return reward_text(scene_.game().economy(), reward);
}

std::string RefugeLife::reward_text(const Json& reward) const {
  return reward_text(read_item_counts(reward));
}

std::string RefugeLife::giver_name(const std::string& giver) const {
  // The loaded world is searched first, by node name and through its whole tree. The village rows
  // answer when the giver is not there, for example when a quest is completed in another place, or
  // when its node has no shown name.
  if (scene_.world && !giver.empty()) {
    if (auto* v = dynamic_cast<Villager*>(scene_.world->find_child(giver, true))) {
      if (!v->display_name.empty()) return v->display_name;
    }
  }
  for (const VillagerRecord& row : Locations::villagers_of("village")) {
    if (row.id == giver) return row.name;
  }
  return giver;
}

// --- Breeding --------------------------------------------------------------------------------

Json RefugeLife::request_breeding(const std::string& uuid_a, const std::string& uuid_b) {
  if (scene_._online()) {
    run(breed_online(uuid_a, uuid_b));
    // Here "ok" means that the request was started, not that an egg exists; breed_online reports
    // that later by toast.
    return Json{{"ok", true}, {"pending", true}};
  }
  GameState& g = scene_.game();
  // The operation's name is built from both uuids and the whole second: "a" and "b" at 1000.9 give
  // "breed-a-b-1000". The same pair in the same order within that second gets the same name;
  // swapping the two gives another one.
  const std::string op = strf("breed-%s-%s-%lld", uuid_a.c_str(), uuid_b.c_str(),
                              static_cast<long long>(std::floor(g.now_utc())));
  const GameState::BreedResult r = g.breed(uuid_a, uuid_b, op);
  if (!r.ok) {
    toast(r.reason);
    return r.to_dict();
  }
  // Reached on success alone: a refusal returns earlier and leaves the panel open for another
  // choice.
  hide_breeding();
  toast(strf("Un œuf a été confié au refuge : %s !", r.egg ? r.egg->nickname.c_str() : ""));
  scene_._respawn_residents();
  return r.to_dict();
}

Task<void> RefugeLife::breed_online(std::string uuid_a, std::string uuid_b) {
  Task<ActResult> answer = act("breed", Json{{"a", uuid_a}, {"b", uuid_b}});
  const ActResult r = co_await answer;
  if (!r.ok) {
    toast(r.message);
    co_return;
  }
  hide_breeding();
  toast(strf("Un œuf a été confié au refuge : %s !", r.text_at("nickname").c_str()));
}

// --- Team, rest and zones --------------------------------------------------------------------

void RefugeLife::team_action(const std::string& what, const std::string& uuid) {
  // Other words are dropped before they can become part of an act name: "lead" is sent as
  // "team_lead". The check also guards the ternary below, which takes whatever is neither "add"
  // nor "remove" as a change of lead.
  if (what != "add" && what != "remove" && what != "lead") return;
  if (scene_._online()) {
    run(team_online("team_" + what, uuid));
    return;
  }
  GameState& g = scene_.game();
  toast(what == "add" ? g.add_to_team(uuid) : what == "remove" ? g.remove_from_team(uuid) : g.set_lead(uuid));
  refresh_refuge();
}

Task<void> RefugeLife::team_online(std::string kind, std::string uuid) {
  Task<ActResult> answer = act(kind, Json{{"uuid", uuid}});
  const ActResult r = co_await answer;
  if (!r.ok) toast(r.message);
  refresh_refuge();
}

void RefugeLife::rest_team() {
  if (scene_._online()) {
    run(rest_online());
    return;
  }
  after_rest(scene_.game().rest_team());
}

Task<void> RefugeLife::rest_online() {
  Task<ActResult> answer = act("rest");
  const ActResult r = co_await answer;
  after_rest(r.ok ? "" : r.message);
}

void RefugeLife::after_rest(const std::string& refusal) {
  // An empty refusal means success, the same convention as in the answers of build_zone, release
  // and use_remedy. rest_online translates the server's answer into it before calling here.
  toast(refusal.empty() ? "Ton équipe s'est bien reposée !" : refusal);
  // The rest sounds and shows whatever the answer.
  sound("heal");
  if (scene_.lumeli) scene_.lumeli->react("feed");
  for (const auto& [uuid, follower] : scene_._followers) {
    if (TeamFollower* f = follower.get()) f->react("feed");
  }
}

void RefugeLife::build_zone(int slot, const std::string& element) {
  if (scene_._online()) {
    run(zone_online(slot, element));
    return;
  }
  const std::string refusal = scene_.game().build_zone(slot, element);
  if (!refusal.empty()) {
    toast(refusal);
    return;
  }
  toast(strf("Zone %s aménagée !", element.c_str()));
  sound("success");
}

Task<void> RefugeLife::zone_online(int slot, std::string element) {
  Task<ActResult> answer = act("build_zone", Json{{"slot", slot}, {"element", element}});
  const ActResult r = co_await answer;
  toast(r.ok ? strf("Zone %s aménagée !", element.c_str()) : r.message);
  scene_._respawn_residents();
}

// --- Release and remedy ----------------------------------------------------------------------

void RefugeLife::release_creature(const std::string& uuid) {
  // The name is read first because the farewell needs it once the creature has left. An unknown
  // uuid is shown as "?" and the request still goes on, to be answered by the game state or the
  // server.
  const CreaturePtr c = scene_.game().find_resident(uuid);
  const std::string name = c ? c->nickname : "?";
  if (scene_._online()) {
    run(release_online(uuid, name));
    return;
  }
  const std::string refusal = scene_.game().release(uuid);
  toast(refusal.empty() ? strf("%s retourne à la nature. Au revoir !", name.c_str()) : refusal);
}

Task<void> RefugeLife::release_online(std::string uuid, std::string name) {
  Task<ActResult> answer = act("release", Json{{"uuid", uuid}});
  const ActResult r = co_await answer;
  toast(r.ok ? strf("%s retourne à la nature. Au revoir !", name.c_str()) : r.message);
}

void RefugeLife::give_remedy(const std::string& uuid) {
  GameState& g = scene_.game();
  // The creature is looked up just for its name in the toast. The uuid itself is passed on
  // unchanged, even when it is empty or unknown.
  const CreaturePtr c = uuid.empty() ? g.companion : g.find_creature(uuid);
  const std::string name = c ? c->nickname : "?";
  if (scene_._online()) {
    run(remedy_online(uuid, name));
    return;
  }
  const std::string refusal = g.use_remedy(uuid);
  toast(refusal.empty() ? strf("%s va mieux !", name.c_str()) : refusal);
}

Task<void> RefugeLife::remedy_online(std::string uuid, std::string name) {
  Task<ActResult> answer = act("remedy", Json{{"uuid", uuid}});
  const ActResult r = co_await answer;
  toast(r.ok ? strf("%s va mieux !", name.c_str()) : r.message);
}

// --- Discovery -------------------------------------------------------------------------------

void RefugeLife::bind_wild(WildCreature* creature) {
  if (!creature) return;
  // A wild creature reports here once this has been called for it: changes of the gauge lead to
  // the HUD, a finished observation to the discovery.
  creature->observation_changed.connect_tracked(
      alive_, [this](WildCreature* c, double value) { observation_changed(c, value); });
  creature->observed.connect_tracked(alive_, [this](WildCreature* c) { observed(c); });
}

void RefugeLife::observation_changed(WildCreature* creature, double value) {
  if (creature && scene_.hud) scene_.hud->show_observation(creature->display_name(), value);
}

void RefugeLife::observed(WildCreature* creature) {
  if (!creature || !creature->species) return;
  // Id and name are copied out now, because online the answer comes later, when the creature and
  // its species pointer may be gone.
  const std::string species_id = creature->species->species_id;
  const std::string shown = creature->species->display_name;
  if (scene_._online()) {
    run(discover_online(species_id, shown));
    // The gesture does not wait for the server; the toast does.
    if (scene_.player) scene_.player->play_action("discover");
    return;
  }
  // discover() is evaluated before discovery_toast starts, so the total in the toast is read from
  // the state after that call.
  discovery_toast(scene_.game().discover(species_id), shown);
  if (scene_.player) scene_.player->play_action("discover");
}

Task<void> RefugeLife::discover_online(std::string species_id, std::string shown) {
  Task<ActResult> answer = act("discover", Json{{"species", species_id}});
  const ActResult r = co_await answer;
  if (!r.ok) {
    toast(r.message);
    co_return;
  }
  discovery_toast(r.bool_at("new"), shown);
}

void RefugeLife::discovery_toast(bool is_new, const std::string& shown) {
  if (!is_new) {
    toast(strf("Tu connais déjà les %s.", shown.c_str()));
    return;
  }
  // The %d fields need an int while size() returns a wider unsigned type, hence the casts. With 3
  // species known out of 12 the text would end in "(3/12)".
  toast(strf("Nouvelle espèce découverte : %s (%d/%d)", shown.c_str(),
             static_cast<int>(scene_.game().discovered_species.size()),
             static_cast<int>(SpeciesCatalog::SPECIES_IDS.size())));
}

// --- Notices of the game state ---------------------------------------------------------------

void RefugeLife::on_fell_sick(const CreaturePtr& c) {
  if (!c) return;
  sound("alert");
  if (scene_.tutorial) scene_.tutorial->hint("sick");
  toast(strf("%s est malade ! Nourris-le et donne-lui un remède.", c->nickname.c_str()));
}

void RefugeLife::on_leveled(const CreaturePtr& c, int level, const std::vector<std::string>& learned) {
  if (!c) return;
  sound("bonus");
  std::string skills;
  // Puts ", " before each name but the first: "Feu" and "Vent" give "Feu, Vent". The std::string s
  // is what makes the + a concatenation, as the conditional alone yields a C string.
  for (const std::string& s : learned) skills += (skills.empty() ? "" : ", ") + s;
  // The strings made by the inner strf calls live until the end of this full expression, so their
  // c_str() pointers stay valid during the call. With nothing learned the sentence about skills is
  // left out.
  toast(strf("%s passe au niveau %d !%s", c->nickname.c_str(), level,
             skills.empty() ? "" : strf(" Il apprend %s !", skills.c_str()).c_str()));
}

void RefugeLife::on_hungry(const CreaturePtr& c) {
  if (!c) return;
  sound("alert");
  // Compares pointers, not uuids: the creature counts as being with the player just when it is the
  // very object held as companion.
  const bool away = c != scene_.game().companion;
  toast(strf("%s a faim ! Nourris-le%s avant qu'il ne tombe malade.", c->nickname.c_str(),
             away ? " (au refuge)" : ""));
}

void RefugeLife::on_fled(const CreaturePtr& c) {
  if (!c) return;
  sound("fled");
  toast(strf("%s, trop négligé, s'est enfui dans la forêt…", c->nickname.c_str()));
}

void RefugeLife::on_hatched(const CreaturePtr& c) {
  if (!c) return;
  sound("hatch");
  toast(strf("L'œuf a éclos : bienvenue à %s !", c->nickname.c_str()));
  // The residents are respawned so that the refuge can take in the newcomer.
  scene_._respawn_residents();
}

// --- Helpers ---------------------------------------------------------------------------------

// Callers name the task before awaiting it: g++ 12 rejects a string literal argument inside
// the co_await expression itself.
Task<ActResult> RefugeLife::act(std::string kind, Json args) {
  OnlineSession* s = scene_.online_session();
  // A missing session becomes an ordinary refusal, so the awaiting flows need no null check and
  // handle it like a refusal from the server.
  if (!s) co_return ActResult::refusal("Tu n'es pas connecté au serveur de jeu.");
  // kind and args are this coroutine's own copies and can be moved on. The session pointer is not
  // used again after the wait.
  Task<ActResult> answer = s->act(std::move(kind), std::move(args));
  co_return co_await answer;
}

// Ownership of the task moves to the scene. The caller keeps no handle and can't wait for a
// result, which is why the online flows show their outcome themselves.
void RefugeLife::run(Task<void> task) { scene_.start(std::move(task)); }

WildCreature* RefugeLife::resident_node(const std::string& uuid) const {
  SceneTree* tree = scene_.tree();
  if (!tree || uuid.empty()) return nullptr;
  for (Node* n : tree->nodes_in_group("residents")) {
    auto* w = dynamic_cast<WildCreature*>(n);
    // Nodes queued for deletion are skipped: one may still be in the group while its replacement
    // already shows the same creature.
    if (w && w->state && !w->is_queued_for_deletion() && w->state->creature_uuid == uuid) return w;
  }
  return nullptr;
}

void RefugeLife::refresh_refuge() {
  if (!scene_.hud) return;
  // The cast reaches the list's own refresh; with no list, or a screen of another type, nothing
  // happens. refresh_garden works the same way.
  if (auto* list = dynamic_cast<CreatureList*>(scene_.hud->creature_list)) list->refresh_refuge();
}

void RefugeLife::refresh_garden() {
  if (!scene_.hud) return;
  if (auto* garden = dynamic_cast<GardenScreen*>(scene_.hud->garden_screen)) garden->refresh_garden();
}

void RefugeLife::hide_breeding() {
  if (scene_.hud && scene_.hud->breeding_panel) scene_.hud->breeding_panel->visible = false;
}

void RefugeLife::toast(const std::string& text) {
  // Skipping empty texts lets the flows pass on an answer that may be empty without testing it
  // first.
  if (!text.empty() && scene_.hud) scene_.hud->toast(text);
}

void RefugeLife::sound(const std::string& id) { GameAudio::play(id); }

}  // namespace tolvary
