// The refuge's flows driven through the real main scene: the screens' buttons and the game
// state's notices, offline against the local game, online against a scripted game server.
#include "client/main/refuge_life.h"

#include <filesystem>
#include <functional>

#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/emote.h"
#include "client/creature/wild_creature.h"
#include "client/home/home_pet.h"
#include "client/home/pet_home.h"
#include "client/npc/villager.h"
#include "client/online/online_client.h"
#include "client/player/player.h"
#include "client/ui/breeding_screen.h"
#include "client/ui/care_room.h"
#include "client/ui/creature_list.h"
#include "client/ui/hud.h"
#include "client/world/world_area.h"
#include "net/protocol/client_messages.h"
#include "online_fixture.h"
#include "rules/core/game_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary::testing {
namespace {

// The effects played, by id, heard on a mixer that records what it is asked.
struct HeardSounds {
  // Null until start() has run. effects() and the destructor allow for that, clear() does not, so
  // a test that clears the record must have called begin() first.
  std::unique_ptr<GameAudio> audio;
  void start() {
    audio = std::make_unique<GameAudio>(Audio::null(), false, GameAudio::files_under(assets_dir()));
    audio->start();
    // Drops whatever starting the audio recorded, so effects() holds only what the test itself
    // causes.
    audio->audio().clear_calls();
  }
  ~HeardSounds() {
    if (audio) audio->leave();
  }
  // Turns the recorded calls back into effect ids by comparing file stems, so folder and extension
  // play no part. The result keeps playing order and repeats: two cares give {"care", "care"}. A
  // stream whose file is not in SFX, such as music, adds nothing.
  std::vector<std::string> effects() const {
    std::vector<std::string> out;
    if (!audio) return out;
    for (const AudioCall& c : audio->audio().calls()) {
      if (c.kind != AudioCall::Kind::Stream) continue;
      const std::string file = std::filesystem::path(c.text).stem().string();
      for (const GameAudio::Effect& e : GameAudio::SFX) {
        // The search goes on after a match, so two ids sharing one file stem would both be listed
        // for a single call and upset the tests that compare the whole list.
        if (std::filesystem::path(e.file).stem().string() == file) out.push_back(e.id);
      }
    }
    return out;
  }
  // Tells that the effect played at least once since the last clear(), not how often or when.
  // Tests that need an exact count compare effects() instead.
  bool heard(const std::string& id) const {
    const auto all = effects();
    return std::find(all.begin(), all.end(), id) != all.end();
  }
  void clear() { audio->audio().clear_calls(); }
};

// Starts the main scene, records its sounds and gives short access to what the tests look at:
// toast, emotes, villagers. Each test must call begin() before touching the scene, but may change
// the game's tables before it.
class RefugeLifeTest : public OnlineMainFixture {
 protected:
  MainScene* begin(std::vector<std::string> switches = {"--test-mode"}) {
    start(std::move(switches));
    // The recorder is created after the scene has started, so nothing played during the start can
    // be counted.
    sounds.start();
    return scene;
  }
  RefugeLife& life() { return scene->refuge_life(); }
  std::string toast() const { return h.text("Toast"); }
  // An empty string covers a missing emote, a hidden one and one without text, so comparing with
  // "" means that the player sees nothing.
  static std::string emote_of(Emote* e) { return e && e->visible ? e->text : ""; }
  Villager* villager(const std::string& id) {
    // Null both when no node has that name and when the node is not a Villager, which is why the
    // tests assert the result before using it.
    return dynamic_cast<Villager*>(scene->world->find_child(id, true));
  }
  // The creature list ends its button names with the first eight characters of the uuid, as in
  // "Care_clean_" followed by those eight.
  std::string id8(const CreaturePtr& c) const { return c->creature_uuid.substr(0, 8); }

  // As a member of the derived class it is destroyed before the base fixture's own members, so its
  // leave() runs while those still exist.
  HeardSounds sounds;
};

// --- Texts -----------------------------------------------------------------------------------

TEST(RefugeLifeTexts, RewardsPluraliseEachWordHarvestsTheWholeName) {
  // Only these two names are added; "herbe" and "remede" come from the default tables. One added
  // name has words already ending in "s", the other starts with a letter outside ASCII.
  EconomyBalance eco;
  eco.items["pois"] = {"Pois chiches"};
  eco.items["oeuf"] = {"Œuf doré"};
  struct Case {
    ItemCounts items;
    const char* reward;
    const char* harvest;
  };
  // Rewards add an "s" to each word that lacks one, harvests add a single "s" after the whole
  // name: two "herbe médicinale" become "herbes médicinales" or "herbe médicinales", and "pois
  // chiches" gains a further "s" only in the harvest. A count of 1 stays singular, an unknown id
  // is shown as its own name, no items give an empty text. The remede/herbe case also fixes the
  // output order, which is not the order written here.
  const Case cases[] = {
      {{{"herbe", 2}}, "2 herbes médicinales", "2 herbe médicinales"},
      {{{"herbe", 1}}, "1 herbe médicinale", "1 herbe médicinale"},
      {{{"remede", 2}, {"herbe", 3}}, "3 herbes médicinales, 2 remèdes",
       "3 herbe médicinales, 2 remèdes"},
      {{{"pois", 2}}, "2 pois chiches", "2 pois chichess"},
      {{{"oeuf", 2}}, "2 œufs dorés", "2 œuf dorés"},
      {{{"bijou_perdu", 2}}, "2 bijou_perdus", "2 bijou_perdus"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefugeLife::reward_text(eco, c.items), c.reward);
    EXPECT_EQ(RefugeLife::harvest_text(eco, c.items), c.harvest);
  }
}

// --- Care ------------------------------------------------------------------------------------

TEST_F(RefugeLifeTest, CompanionCareFromThePetHomeReactsAndSounds) {
  begin();
  ASSERT_TRUE(game->companion);
  // A need is better the higher it is, so the low start leaves feeding room to raise it above 30.
  game->companion->set_need(Need::HUNGER, 30);
  auto* home = dynamic_cast<PetHome*>(scene->hud->pet_home);
  ASSERT_NE(home, nullptr);
  home->open();
  h.step_frames(2);
  HomePet* pet = nullptr;
  for (HomePet* p : home->pets) {
    // Matched by the shared state pointer, not by name, so the pet found is surely the one whose
    // need is measured below.
    if (p->state == game->companion) pet = p;
  }
  ASSERT_NE(pet, nullptr);
  home->give_care(*pet, "feed");
  EXPECT_GT(game->companion->need(Need::HUNGER), 30);
  EXPECT_TRUE(sounds.heard("care"));
  EXPECT_EQ(emote_of(scene->lumeli->emote), "♥");
  EXPECT_EQ(emote_of(scene->player->emote), "♥");
  // The care room's gestures take the same road.
  auto* room = dynamic_cast<CareRoom*>(scene->hud->care_room);
  ASSERT_NE(room, nullptr);
  const double happiness = game->companion->need(Need::HAPPINESS);
  // Emits the room's signal directly, without opening the room, so this checks the wiring from the
  // signal to the care and not the room's own gestures.
  room->care.emit(game->companion->creature_uuid, "play");
  EXPECT_GT(game->companion->need(Need::HAPPINESS), happiness);
  EXPECT_EQ(emote_of(scene->lumeli->emote), "♪");
}

TEST_F(RefugeLifeTest, CareFromTheCreatureListRefusesQuietlyWithinTheCooldown) {
  begin();
  game->companion->set_need(Need::HYGIENE, 20);
  scene->hud->creature_list->open();
  h.step_frames(2);
  const std::string button = "Care_clean_" + id8(game->companion);
  ASSERT_TRUE(h.tap(button)) << h.last_error();
  h.step_frames(2);
  EXPECT_GT(game->companion->need(Need::HYGIENE), 20);
  EXPECT_EQ(emote_of(scene->lumeli->emote), "✦");
  // The whole list is compared, so a care that sounded twice for one tap would fail here.
  EXPECT_EQ(sounds.effects(), std::vector<std::string>{"care"});
  // A second wash at once is refused by the game: no sound, no reaction.
  sounds.clear();
  const double hygiene = game->companion->need(Need::HYGIENE);
  ASSERT_TRUE(h.tap(button)) << h.last_error();
  h.step_frames(2);
  // Exact equality on purpose: a refused wash must not move the need at all, not even slightly.
  EXPECT_EQ(game->companion->need(Need::HYGIENE), hygiene);
  EXPECT_TRUE(sounds.effects().empty());
}

// In the refuge: a boarder's node shows the care mark, a team member's follower reacts, and
// the player's gesture is left out while a resident is the one nearest.
TEST_F(RefugeLifeTest, CareInTheRefugeMarksBoardersAndMakesFollowersReact) {
  begin();
  const CreaturePtr member = game->tame("mochi");
  const CreaturePtr boarder = game->tame("bourgeon");
  ASSERT_TRUE(member && boarder);
  // Taming puts both creatures in the team; taking one out makes it the boarder. The roles are
  // settled before the trip, so the refuge is entered with one boarder and one follower.
  game->remove_from_team(boarder->creature_uuid);
  ASSERT_TRUE(game->in_team(member->creature_uuid));
  ASSERT_TRUE(scene->travel("refuge"));
  h.step_frames(3);
  WildCreature* node = nullptr;
  for (Node* n : h.tree().nodes_in_group("residents")) {
    auto* w = dynamic_cast<WildCreature*>(n);
    if (w && w->state == boarder) node = w;
  }
  ASSERT_NE(node, nullptr);
  // Checked with count() first, because operator[] on the next line would insert an empty entry
  // into the scene's own map if the follower were absent.
  ASSERT_TRUE(scene->_followers.count(member->creature_uuid));
  TeamFollower* follower = scene->_followers[member->creature_uuid].get();
  ASSERT_NE(follower, nullptr);

  sounds.clear();
  life().care_from_list(boarder->creature_uuid, "play");
  EXPECT_EQ(emote_of(node->mark), "♪");
  life().care_from_list(member->creature_uuid, "clean");
  EXPECT_EQ(emote_of(follower->emote), "✦");
  // An unknown uuid must do nothing: the list below still holds two sounds, one for the boarder
  // and one for the team member.
  life().care_from_list("pas-une-creature", "feed");
  EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"care", "care"}));

  // Standing by the boarder, far from the companion: the companion's care makes it react, but
  // the player keeps still.
  h.step_frames(120);  // earlier marks fade
  // Four units from the boarder against two hundred for the companion makes the boarder the
  // nearest. No frame is stepped after this, so neither can wander before the care is given.
  scene->player->position = node->position + Vec2{4, 0};
  scene->lumeli->position = node->position + Vec2{200, 0};
  ASSERT_EQ(scene->nearest_resident(), node);
  life().care_from_list(game->companion->creature_uuid, "feed");
  EXPECT_TRUE(sounds.heard("care"));
  EXPECT_EQ(emote_of(scene->lumeli->emote), "♥");
  EXPECT_EQ(emote_of(scene->player->emote), "");
}

// --- Garden ----------------------------------------------------------------------------------

TEST_F(RefugeLifeTest, HarvestToastPluralisesTheWholeNameAndNothingRipeSaysSo) {
  begin();
  // With nothing ripe the harvest returns no items, and a toast explains it without the coin
  // sound.
  EXPECT_TRUE(life().harvest().empty());
  EXPECT_EQ(toast(), "Rien n'est encore mûr.");
  EXPECT_FALSE(sounds.heard("coin"));
  // Moves the test's clock forward by five hours, 18000 seconds, so the garden ripens without any
  // waiting.
  t += 5 * 3600;
  scene->hud->garden_screen->open();
  h.step_frames(2);
  ASSERT_TRUE(h.tap("Garden_harvest")) << h.last_error();
  h.step_frames(2);
  // The herb keeps the harvest's way of pluralising, "2 herbe médicinales", where a quest reward
  // would read "2 herbes médicinales".
  EXPECT_EQ(toast(), "Récolte : 4 carottes, 2 citrouilles, 2 herbe médicinales !");
  EXPECT_TRUE(sounds.heard("coin"));
  EXPECT_EQ(emote_of(scene->player->emote), "♥");
  EXPECT_EQ(game->inventory.count("herbe"), 2);
}

TEST_F(RefugeLifeTest, CookingOfflineToastsSuccessOrMissingIngredients) {
  begin();
  // Removes the whole stock, whatever the new game starts with, so the first attempt fails for
  // want of this ingredient.
  game->inventory.remove("citrouille", game->inventory.count("citrouille"));
  life().cook("friandises");
  EXPECT_EQ(toast(), "Il manque des ingrédients.");
  game->inventory.add("citrouille", 1);
  game->inventory.add("carotte", 1);
  life().cook("friandises");
  EXPECT_EQ(toast(), "Tu as cuisiné des friandises !");
}

// --- Villagers and quests --------------------------------------------------------------------

TEST_F(RefugeLifeTest, QuestOfferAcceptProgressAndClaimThroughTheDialogue) {
  begin();
  Villager* elder = villager("Ancien");
  ASSERT_NE(elder, nullptr);
  // Talks to the villager directly, without walking up to him. The same call gives the offer, the
  // progress or the reward, depending on the state of the quest.
  life()._talk(elder);
  EXPECT_EQ(h.text("Dialogue_speaker"), "Ancien Baltus");
  const QuestRecord* first = game->_qdefs().find("premiers_soins");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(h.text("Dialogue_text"),
            first->title + "\n" + first->text + "\nRécompense : 2 friandises");
  EXPECT_EQ(h.text("Dialogue_action"), "Accepter");
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  EXPECT_EQ(toast(), "Quête acceptée !");
  EXPECT_TRUE(game->quests.is_active("premiers_soins"));

  life()._talk(elder);
  EXPECT_EQ(h.text("Dialogue_text"), first->title + " (0/3)\n" + first->text);
  // While the quest is taken but not finished there is nothing to accept or claim, so the action
  // button must be gone.
  EXPECT_FALSE(h.is_visible("Dialogue_action"));

  // Feeding three times completes it: the notice names the giver.
  for (int i = 0; i < 3; ++i) {
    // Stands for one meal. The count goes from 0/3 to 3/3 and only the third event completes the
    // quest; it still has to be claimed from the giver.
    game->quest_event("feed");
  }
  EXPECT_EQ(toast(), "Quête accomplie : " + first->title + " ! Retourne voir Ancien Baltus.");
  EXPECT_TRUE(sounds.heard("success"));

  life()._talk(elder);
  EXPECT_EQ(h.text("Dialogue_text"), first->title + "\n" + first->done_text);
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  EXPECT_EQ(toast(), "Récompense : 2 friandises");
  EXPECT_TRUE(sounds.heard("bonus"));
  EXPECT_TRUE(game->quests.is_done("premiers_soins"));

  // The next quest's reward of two of a two-word item: both words take an "s".
  life()._talk(elder);
  // Only the end of the text is checked, since the title and text of the following quest do not
  // matter here. It can be offered because the first one has just been handed in.
  EXPECT_TRUE(ends_with(h.text("Dialogue_text"), "\nRécompense : 2 herbes médicinales, 2 remèdes"))
      << h.text("Dialogue_text");
  // A quest already taken cannot be accepted twice.
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  // The tap above already took this quest, so the second request is refused with a toast and not
  // ignored.
  life().accept_quest("remede_ancien");
  EXPECT_EQ(toast(), "Quête indisponible.");
}

// The dialogue of a quest offer over the village, as the player sees it.
TEST_F(RefugeLifeTest, QuestOfferDialogueShot) {
  begin();
  Villager* elder = villager("Ancien");
  ASSERT_NE(elder, nullptr);
  // The first quest is played through the game state alone, without dialogue, so that the picture
  // shows the next offer with its longer reward line.
  ASSERT_TRUE(game->accept_quest("premiers_soins"));
  for (int i = 0; i < 3; ++i) game->quest_event("feed");
  // The size counts kinds of item, not pieces: the reward of 2 friandises is one entry.
  ASSERT_EQ(game->claim_quest("premiers_soins").size(), 1u);
  life()._talk(elder);
  h.step_frames(3);
  ASSERT_TRUE(h.is_visible("Dialogue_action"));
  EXPECT_EQ(h.screenshot((data_dir() / "quest_offer.png").string()), "");
  // file_size throws when the file does not exist, so a missing picture fails the test just as an
  // empty one does.
  EXPECT_TRUE(std::filesystem::file_size(data_dir() / "quest_offer.png") > 0);
}

TEST_F(RefugeLifeTest, AGoalWithoutCountShowsProgressOutOfOne) {
  // The table is replaced before begin(), so the scene starts with this single quest. Its goal has
  // no "count", which must be read as one: the dialogue shows (0/1).
  game->tables.quest_defs = std::make_shared<const QuestBalance>(QuestBalance::from_dict(Json::parse(R"({
    "quests": {"cueillette": {"giver": "Fermiere", "title": "Cueillette", "text": "Récolte.",
                              "done_text": "Merci !", "goal": {"type": "harvest"},
                              "reward": {"herbe": 2}}},
    "order": ["cueillette"]})")));
  begin();
  ASSERT_TRUE(game->accept_quest("cueillette"));
  Villager* farmer = villager("Fermiere");
  ASSERT_NE(farmer, nullptr);
  life()._talk(farmer);
  EXPECT_EQ(h.text("Dialogue_text"), "Cueillette (0/1)\nRécolte.");
}

TEST_F(RefugeLifeTest, ATrainerWithoutQuestsWhileCombatIsOffSaysOnlyItsLine) {
  begin();
  Villager* boy = villager("Garcon");
  ASSERT_NE(boy, nullptr);
  const QuestBalance& table = game->_qdefs();
  for (const std::string& id : table.order) {
    // Marks each of this villager's quests as done, because an open quest would be offered in
    // place of his ordinary line. The assertion below confirms that none is left.
    if (table.find(id)->giver == "Garcon") game->quests.done.push_back(id);
  }
  ASSERT_EQ(game->quests.available_for("Garcon", table), "");
  ASSERT_FALSE(game->combat);
  life()._talk(boy);
  const std::string said = h.text("Dialogue_text");
  // Which of his lines he says is left open, so the test accepts any one from his list.
  EXPECT_NE(std::find(boy->lines.begin(), boy->lines.end(), said), boy->lines.end()) << said;
  EXPECT_FALSE(h.is_visible("Dialogue_action"));
  EXPECT_TRUE(sounds.heard("voice"));

  // With combat on the same villager offers his duel.
  game->combat = true;
  life()._talk(boy);
  const TrainerRecord* tim = game->_tdefs().by_id("apprenti");
  ASSERT_NE(tim, nullptr);
  EXPECT_EQ(h.text("Dialogue_text"), tim->intro);
  EXPECT_EQ(h.text("Dialogue_action"), "Défier " + tim->name);
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  EXPECT_EQ(scene->duel_id, "apprenti");
  EXPECT_NE(scene->battle, nullptr);
}

// --- Breeding --------------------------------------------------------------------------------

TEST_F(RefugeLifeTest, BreedingTheSamePairTwiceInOneSecondLaysOneEgg) {
  begin();
  const CreaturePtr a = game->tame("mochi");
  const CreaturePtr b = game->tame("mochi");
  ASSERT_TRUE(a && b);
  // Taken after both parents are tamed, so the only growth still expected is the egg: before + 1.
  const size_t before = game->residents.size();
  const Json first = life().request_breeding(a->creature_uuid, b->creature_uuid);
  ASSERT_TRUE(read_bool(first, "ok", false)) << first.dump();
  const std::string said = toast();
  EXPECT_TRUE(starts_with(said, "Un œuf a été confié au refuge : ")) << said;
  // The clock has not moved, so this stands for a double tap: it answers ok with the same toast
  // but lays no second egg.
  const Json again = life().request_breeding(a->creature_uuid, b->creature_uuid);
  EXPECT_TRUE(read_bool(again, "ok", false));
  EXPECT_EQ(toast(), said);
  EXPECT_EQ(game->residents.size(), before + 1);
  // A second later the same pair is refused (the parents rest) and the reason is shown.
  t += 1;
  const Json later = life().request_breeding(a->creature_uuid, b->creature_uuid);
  EXPECT_FALSE(read_bool(later, "ok", false));
  // The toast is compared with the reason in the answer, so the wording of the refusal can change
  // without touching this test.
  EXPECT_EQ(toast(), read_text(later, "reason"));
  EXPECT_EQ(game->residents.size(), before + 1);
}

TEST_F(RefugeLifeTest, BreedingFromTheScreenHidesItOnSuccess) {
  begin();
  ASSERT_TRUE(game->tame("mochi") && game->tame("mochi"));
  auto* screen = dynamic_cast<BreedingScreen*>(scene->hud->breeding_panel);
  ASSERT_NE(screen, nullptr);
  screen->open();
  h.step_frames(2);
  // Confirmed without choosing anyone, so the screen must open with a valid pair already selected.
  ASSERT_TRUE(h.tap("Breed_confirm")) << h.last_error();
  h.step_frames(2);
  EXPECT_FALSE(screen->visible);
  EXPECT_TRUE(starts_with(toast(), "Un œuf a été confié au refuge : ")) << toast();
}

// --- Team, rest, zones, release, remedy ------------------------------------------------------

TEST_F(RefugeLifeTest, TeamChangesFromTheComputerListAndRefusalsToasted) {
  begin();
  const CreaturePtr mochi = game->tame("mochi");
  ASSERT_TRUE(mochi);
  ASSERT_TRUE(game->in_team(mochi->creature_uuid));
  auto* list = dynamic_cast<CreatureList*>(scene->hud->creature_list);
  list->open_refuge(true);
  list->select_refuge(mochi->creature_uuid);
  h.step_frames(2);
  // Both changes go through real buttons of the selected creature's page, and the frames between
  // them let the page swap "remove" for "add".
  ASSERT_TRUE(h.tap("Team_remove_" + id8(mochi))) << h.last_error();
  h.step_frames(2);
  EXPECT_FALSE(game->in_team(mochi->creature_uuid));
  ASSERT_TRUE(h.tap("Team_add_" + id8(mochi))) << h.last_error();
  h.step_frames(2);
  EXPECT_TRUE(game->in_team(mochi->creature_uuid));
  life().team_action("lead", "inconnu");
  // Asks the game the same impossible thing again to get the expected text. The check that follows
  // keeps two empty strings from passing as equal.
  EXPECT_EQ(toast(), game->set_lead("inconnu"));
  EXPECT_FALSE(toast().empty());
}

TEST_F(RefugeLifeTest, RestHealsTheTeamWithItsSoundAndReactions) {
  begin();
  const CreaturePtr mochi = game->tame("mochi");
  ASSERT_TRUE(mochi && game->in_team(mochi->creature_uuid));
  // Set low so that the rest visibly fills it, from 10 to the full 100.
  game->companion->set_need(Need::ENERGY, 10);
  life().rest_team();
  EXPECT_EQ(toast(), "Ton équipe s'est bien reposée !");
  EXPECT_EQ(game->companion->need(Need::ENERGY), 100);
  EXPECT_TRUE(sounds.heard("heal"));
  EXPECT_EQ(emote_of(scene->lumeli->emote), "♥");
}

TEST_F(RefugeLifeTest, ZonesReleaseAndRemedyToastTheirOutcome) {
  begin();
  // Takes the element and the cost from the balance table, so a change of balance does not break
  // the test.
  const std::string element = game->tables.balance->zone_elements.front();
  for (const auto& [item, count] : game->tables.balance->zone_cost) {
    // Empties the stock of each item in the cost, so the first attempt is sure to be refused with
    // the "Il faut" text.
    game->inventory.remove(item, game->inventory.count(item));
  }
  life().build_zone(0, element);
  EXPECT_TRUE(starts_with(toast(), "Il faut ")) << toast();
  EXPECT_FALSE(sounds.heard("success"));
  for (const auto& [item, count] : game->tables.balance->zone_cost) game->inventory.add(item, count);
  life().build_zone(0, element);
  EXPECT_EQ(toast(), "Zone " + element + " aménagée !");
  EXPECT_TRUE(sounds.heard("success"));
  // Zones are keyed by the slot number written as text, so slot 0 is found under "0".
  EXPECT_EQ(game->zones["0"], element);
  // A slot that does not exist is refused by its own message, whatever the stock of items.
  life().build_zone(99, element);
  EXPECT_EQ(toast(), "Terrain inconnu.");

  const CreaturePtr mochi = game->tame("mochi");
  ASSERT_TRUE(mochi);
  game->remove_from_team(mochi->creature_uuid);
  const std::string name = mochi->nickname;
  life().release_creature(mochi->creature_uuid);
  EXPECT_EQ(toast(), name + " retourne à la nature. Au revoir !");
  EXPECT_FALSE(game->find_resident(mochi->creature_uuid));

  game->companion->sick = true;
  game->inventory.add("remede", 1);
  // An empty uuid means the companion, as the toast with its nickname shows.
  life().give_remedy("");
  EXPECT_EQ(toast(), game->companion->nickname + " va mieux !");
  game->inventory.remove("remede", game->inventory.count("remede"));
  life().give_remedy("");
  // With no remedy left, asking the game directly is refused again and gives the very text that
  // the toast should hold.
  EXPECT_EQ(toast(), game->use_remedy(""));
}

// --- Discovery and notices -------------------------------------------------------------------

TEST_F(RefugeLifeTest, ObservingAKnownSpeciesOfflineSaysSoAndStillGestures) {
  begin();
  const SpeciesData* mochi = game->tables.species->by_id("mochi");
  ASSERT_NE(mochi, nullptr);
  // The tree takes ownership of the node and the test keeps only a raw pointer. The cast holds
  // because the lambda builds a WildCreature.
  auto* wild = static_cast<WildCreature*>(scene->world->add_child([&] {
    auto w = std::make_unique<WildCreature>("MochiSauvage");
    w->species = mochi;
    return w;
  }()));
  // Connects the creature's signals; without it the emits below would reach nobody.
  life().bind_wild(wild);
  const size_t known = game->discovered_species.size();
  wild->observed.emit(wild);
  // The count shown includes the new species, hence known + 1, with known read before the
  // observation.
  EXPECT_EQ(toast(), strf("Nouvelle espèce découverte : %s (%zu/30)", mochi->display_name.c_str(),
                          known + 1));
  EXPECT_EQ(emote_of(scene->player->emote), "!");
  h.step_frames(120);  // the gesture fades
  EXPECT_EQ(emote_of(scene->player->emote), "");
  wild->observed.emit(wild);
  EXPECT_EQ(toast(), "Tu connais déjà les " + mochi->display_name + ".");
  EXPECT_EQ(emote_of(scene->player->emote), "!");
  wild->observation_changed.emit(wild, 42);
  EXPECT_TRUE(scene->hud->observation->visible);
}

TEST_F(RefugeLifeTest, NoticesOfTheGameStateToastAndSound) {
  begin();
  const CreaturePtr lead = game->companion;
  const CreaturePtr mochi = game->tame("mochi");
  ASSERT_TRUE(mochi);
  EXPECT_TRUE(sounds.heard("tame"));
  struct Case {
    std::function<void()> notice;
    std::string sound;
    std::string toast;
  };
  // Each notice is emitted by hand with the sound and toast it must give. The companion and a
  // resident get different hunger texts, the resident's adding "(au refuge)", and learned moves
  // are joined with commas only when there are some.
  const std::vector<Case> cases = {
      {[&] { game->creature_fell_sick.emit(mochi); }, "alert",
       mochi->nickname + " est malade ! Nourris-le et donne-lui un remède."},
      {[&] { game->creature_leveled.emit(lead, 4, {}); }, "bonus",
       lead->nickname + " passe au niveau 4 !"},
      {[&] { game->creature_leveled.emit(mochi, 5, {"Bond", "Éclat"}); }, "bonus",
       mochi->nickname + " passe au niveau 5 ! Il apprend Bond, Éclat !"},
      {[&] { game->creature_hungry.emit(lead); }, "alert",
       lead->nickname + " a faim ! Nourris-le avant qu'il ne tombe malade."},
      {[&] { game->creature_hungry.emit(mochi); }, "alert",
       mochi->nickname + " a faim ! Nourris-le (au refuge) avant qu'il ne tombe malade."},
      {[&] { game->creature_fled.emit(mochi); }, "fled",
       mochi->nickname + ", trop négligé, s'est enfui dans la forêt…"},
      {[&] { game->creature_hatched.emit(mochi); }, "hatch",
       "L'œuf a éclos : bienvenue à " + mochi->nickname + " !"},
  };
  for (const Case& c : cases) {
    // Cleared before each case so the comparison proves that one notice plays exactly one sound;
    // the taming above has already left its own.
    sounds.clear();
    c.notice();
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{c.sound}) << c.toast;
    EXPECT_EQ(toast(), c.toast);
  }
}

// --- Online ----------------------------------------------------------------------------------

class OnlineRefugeTest : public RefugeLifeTest {
 protected:
  void go_online() {
    begin({"--test-mode", serve()});
    // The fake server receives an export of the local game before join(), so both sides know the
    // same creatures.
    fake->save = Json::parse(game->export_save_text());
    answer_from_replies();
    join();
  }
};

TEST_F(OnlineRefugeTest, ActsCarryTheirArgumentsAndTheirAnswersAreToasted) {
  go_online();
  const std::string lead = game->companion->creature_uuid;
  struct Case {
    std::function<void()> start;
    std::string kind;
    Json args;
    Json reply;
    std::string toast;
  };
  // Each case gives the act, its name and arguments on the wire, the server's reply and the toast.
  // A failed harvest shows its fixed text, not the server's "Hors ligne.", and releasing "u-2",
  // which the local game does not know, puts "?" in place of a nickname.
  const std::vector<Case> cases = {
      {[&] { life().plant(2, "citrouille"); }, "plant", {{"plot", 2}, {"crop", "citrouille"}},
       {{"ok", false}, {"message", "Parcelle inconnue."}}, "Parcelle inconnue."},
      {[&] { life().harvest(); }, "harvest", Json::object(),
       {{"ok", true}, {"got", {{"herbe", 2}, {"carotte", 1}}}},
       "Récolte : 1 carotte, 2 herbe médicinales !"},
      {[&] { life().harvest(); }, "harvest", Json::object(),
       {{"ok", false}, {"message", "Hors ligne."}}, "Rien n'est encore mûr."},
      {[&] { life().cook("friandises"); }, "cook", {{"recipe", "friandises"}}, {{"ok", true}},
       "Tu as cuisiné des friandises !"},
      {[&] { life().accept_quest("premiers_soins"); }, "quest_accept", {{"id", "premiers_soins"}},
       {{"ok", true}}, "Quête acceptée !"},
      {[&] { life().claim_quest("premiers_soins"); }, "quest_claim", {{"id", "premiers_soins"}},
       {{"ok", true}, {"reward", {{"herbe", 2}}}}, "Récompense : 2 herbes médicinales"},
      {[&] { life().claim_quest("x"); }, "quest_claim", {{"id", "x"}},
       {{"ok", false}, {"message", "Quête introuvable."}}, "Quête introuvable."},
      {[&] { life().team_action("lead", "u-1"); }, "team_lead", {{"uuid", "u-1"}},
       {{"ok", false}, {"message", "Créature introuvable."}}, "Créature introuvable."},
      {[&] { life().build_zone(1, "feu"); }, "build_zone", {{"slot", 1}, {"element", "feu"}},
       {{"ok", true}}, "Zone feu aménagée !"},
      {[&] { life().release_creature("u-2"); }, "release", {{"uuid", "u-2"}}, {{"ok", true}},
       "? retourne à la nature. Au revoir !"},
      {[&] { life().give_remedy(""); }, "remedy", {{"uuid", ""}}, {{"ok", true}},
       game->companion->nickname + " va mieux !"},
      {[&] { life().care_from_list("u-3", "play"); }, "care", {{"action", "play"}, {"target", "u-3"}},
       {{"ok", false}, {"message", "Un instant…"}}, "Un instant…"},
  };
  for (const Case& c : cases) {
    // Set before the act starts, since the fake server answers from this table when the act
    // arrives.
    replies[c.kind] = c.reply;
    // Forgets the previous case's acts and, next, its toast. Harvest comes twice in a row, so a
    // leftover of the first could otherwise pass for the second.
    forget_acts();
    scene->hud->toast("");
    c.start();
    ASSERT_TRUE(sent(c.kind)) << c.kind;
    EXPECT_EQ(last_args(), c.args) << c.kind;
    settle();
    EXPECT_EQ(toast(), c.toast) << c.kind;
  }
  // Nothing of these changed the local game: the server's copy owns it.
  EXPECT_TRUE(game->quests.active.empty());
  EXPECT_EQ(game->companion->creature_uuid, lead);
}

TEST_F(OnlineRefugeTest, CompanionCareGoesThroughTheSessionsCareMessage) {
  go_online();
  life().care_from_list(game->companion->creature_uuid, "feed");
  // The message takes time to reach the server, so the test waits for it before reading it. The
  // companion's care is a message of its own, hence the empty list of acts below.
  ASSERT_TRUE(until([&] { return !fake->of_type("care").empty(); }));
  EXPECT_EQ(read_text(fake->of_type("care").back(), "action"), "feed");
  EXPECT_TRUE(acts().empty());
}

// A resident cared for online shows its mark after the answer, unless its node went meanwhile.
TEST_F(OnlineRefugeTest, ResidentCareMarksOnlyANodeThatStillExists) {
  go_online();
  // One record is shared by both nodes made below, so they stand for the same creature and differ
  // only in whether they can be found.
  const CreaturePtr record = std::make_shared<CreatureState>();
  record->creature_uuid = "u-resident";
  auto resident = [&](const std::string& name) {
    auto* w = static_cast<WildCreature*>(scene->world->add_child([&] {
      auto node = std::make_unique<WildCreature>(name);
      node->species = game->tables.species->by_id("mochi");
      node->resident = true;
      node->state = record;
      return node;
    }()));
    // The group is how a resident's node is looked up when the answer comes; a node outside it
    // gets no mark.
    w->add_to_group("residents");
    return w;
  };
  WildCreature* kept = resident("ResidentKept");
  h.step_frames(1);
  // Keeps the server's answer back, so the moment between the request and the answer can be
  // examined.
  hold = true;
  life().care_from_list("u-resident", "play");
  ASSERT_TRUE(sent("care"));
  EXPECT_EQ(emote_of(kept->mark), "");
  release_held();
  EXPECT_EQ(emote_of(kept->mark), "♪");

  kept->queue_free();
  // queue_free() only marks the node for deletion; the frame lets it go before the second request
  // is sent.
  h.step_frames(1);
  hold = true;
  forget_acts();
  life().care_from_list("u-resident", "clean");
  ASSERT_TRUE(sent("care"));
  WildCreature* late = resident("ResidentLate");
  late->remove_from_group("residents");  // not the creature's node: never marked
  release_held();
  EXPECT_EQ(emote_of(late->mark), "");
}

TEST_F(OnlineRefugeTest, BreedingAnswersPendingAtOnceAndToastsTheServersEgg) {
  go_online();
  auto* screen = dynamic_cast<BreedingScreen*>(scene->hud->breeding_panel);
  screen->open();
  hold = true;
  replies["breed"] = {{"ok", true}, {"nickname", "Mochi n°3"}};
  const Json answer = life().request_breeding("u-a", "u-b");
  // The call returns before the server has answered, and "pending" tells this apart from an egg
  // already laid. The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(answer, (Json{{"ok", true}, {"pending", true}}));
  ASSERT_TRUE(sent("breed"));
  EXPECT_EQ(last_args(), (Json{{"a", "u-a"}, {"b", "u-b"}}));
  // The screen stays open while the answer is pending and closes only when the server agrees.
  EXPECT_TRUE(screen->visible);
  release_held();
  EXPECT_FALSE(screen->visible);
  EXPECT_EQ(toast(), "Un œuf a été confié au refuge : Mochi n°3 !");
}

TEST_F(OnlineRefugeTest, DiscoveryGesturesAtOnceAndToastsTheAnswer) {
  go_online();
  const SpeciesData* mochi = game->tables.species->by_id("mochi");
  auto* wild = static_cast<WildCreature*>(scene->world->add_child([&] {
    auto w = std::make_unique<WildCreature>("MochiSauvage");
    w->species = mochi;
    return w;
  }()));
  life().bind_wild(wild);
  hold = true;
  // The server says the species is known although the local game has never discovered it, so the
  // toast can only come from the answer.
  replies["discover"] = {{"ok", true}, {"new", false}};
  wild->observed.emit(wild);
  EXPECT_EQ(emote_of(scene->player->emote), "!");
  ASSERT_TRUE(sent("discover"));
  EXPECT_EQ(last_args(), (Json{{"species", "mochi"}}));
  release_held();
  EXPECT_EQ(toast(), "Tu connais déjà les " + mochi->display_name + ".");
  // The local game is not asked: the server decides.
  EXPECT_FALSE(game->is_discovered("mochi"));
}

TEST_F(OnlineRefugeTest, RestSoundsAndReactsAfterARefusalToo) {
  go_online();
  // A refusal changes the toast alone: the sound and the companion's reaction still follow, but
  // only once the answer is in.
  replies["rest"] = {{"ok", false}, {"message", "Repose-toi au refuge."}};
  hold = true;
  life().rest_team();
  ASSERT_TRUE(sent("rest"));
  EXPECT_FALSE(sounds.heard("heal"));  // nothing before the answer
  release_held();
  EXPECT_EQ(toast(), "Repose-toi au refuge.");
  EXPECT_TRUE(sounds.heard("heal"));
  EXPECT_EQ(emote_of(scene->lumeli->emote), "♥");
}

}  // namespace
}  // namespace tolvary::testing
