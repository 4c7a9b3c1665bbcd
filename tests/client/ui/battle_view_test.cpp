// The battle view driven headless: the action grid by rules version and situation, captions,
// disabled buttons (battle over, stamina, the lock of a player duel), the log's three lines,
// the party line, and the picture.
#include "client/ui/battle_view.h"

#include "client/ui/screen_fixture.h"
#include "client/ui/touch_joystick.h"
#include "rules/battle/battle_engine.h"

namespace tolvary {
namespace {

// Level 4, type "Feu" and stamina 20 show up in the expected texts and states below. In
// particular, 20 is less than the 30 that "t_heavy" costs.
Fighter fighter(const std::string& name, int hp, int max_hp, std::vector<std::string> moves = {}) {
  Fighter f;
  f.name = name;
  f.hp = hp;
  f.max_hp = max_hp;
  f.level = 4;
  f.stamina = 20;
  f.moves = std::move(moves);
  f.types = {"Feu"};
  return f;
}

// Adds to the screen fixture a balance table with two test moves, and records in `sent` the
// actions that the view's buttons emit through the Hud.
struct BattleViewTest : ScreenFixture {
  BattleView* view = nullptr;
  std::shared_ptr<CreatureBalance> balance;
  std::vector<std::string> sent;

  void SetUp() override {
    ScreenFixture::SetUp();
    // A copy, so the test moves don't enter the game's own table. It is shared with the engines
    // that battle() builds.
    balance = std::make_shared<CreatureBalance>(*game->tables.balance);
    MoveRecord heavy, light;
    heavy.name = "Grosse flamme";
    heavy.cost = 30;
    heavy.type = "Feu";
    light.name = "Griffe";
    light.type = "Normal";
    // "t_unknown" is left out of the table although the fighters carry it, which gives the tests a
    // move without a record.
    balance->moves["t_heavy"] = heavy;
    balance->moves["t_light"] = light;
    // A battle always has a companion (without one the first-companion picker covers all).
    ASSERT_TRUE(game->adopt("lumeli"));
    hud->_update_mode();
    view = hud->battle_view;
    hud->battle_action.connect([this](const std::string& a) { sent.push_back(a); });
    hud->apply_theme();
  }

  // A battle at those rules: the player's party (active first) against a wild creature.
  std::unique_ptr<BattleEngine> battle(int rules, int party = 3) {
    auto e = std::make_unique<BattleEngine>(balance, 7, rules);
    const std::vector<std::string> moves = {"t_heavy", "t_light", "t_unknown"};
    const char* names[] = {"Pompon", "Bulle", "Noisette"};
    // HP falls by one per member: 30, 29 and 28 out of 40. `party` can't exceed 3, the number of
    // names, and 0 leaves the party empty.
    for (int i = 0; i < party; ++i) e->party.push_back(fighter(names[i], 30 - i, 40, moves));
    e->enemy_party.push_back(fighter("Brumousse", 25, 35));
    e->enemy_party[0].species = *game->tables.species->by_id("brumousse");
    return e;
  }

  // Steps a frame first so that layout and visibility are settled, then lists the visible controls
  // of the grid in child order. Comparing the result therefore checks the order of the buttons as
  // well as their presence.
  std::vector<std::string> shown_buttons() {
    h.step_frames(1);
    std::vector<std::string> out;
    for (const auto& c : view->find_child("Battle_grid")->children())
      if (auto* b = dynamic_cast<Control*>(c.get()); b && b->visible) out.push_back(b->name());
    return out;
  }
};

TEST_F(BattleViewTest, GridByRulesAndSituation) {
  struct Case {
    const char* what;
    int rules;
    std::string trainer;
    bool pvp, pending;
    int dead;  // party index knocked out, -1 none
    std::vector<std::string> buttons;
  };
  // Rules 1 shows fixed actions, rules 2 a button per move, and rules 3 adds switches to benched
  // members who can still fight. Soothe and retreat belong to wild battles, and forfeit to player
  // duels. A pending switch hides everything but the switches. The active member, index 0, has no
  // switch button, so with member 2 down only "Battle_switch_1" is left.
  const std::vector<Case> cases = {
      {"rules 1 wild", 1, "", false, false, -1,
       {"Battle_attack", "Battle_protect", "Battle_talent", "Battle_soothe", "Battle_retreat"}},
      {"rules 2 wild", 2, "", false, false, -1,
       {"Battle_move_t_heavy", "Battle_move_t_light", "Battle_move_t_unknown", "Battle_protect",
        "Battle_soothe", "Battle_retreat"}},
      {"rules 3 wild", 3, "", false, false, -1,
       {"Battle_move_t_heavy", "Battle_move_t_light", "Battle_move_t_unknown", "Battle_switch_1",
        "Battle_switch_2", "Battle_protect", "Battle_soothe", "Battle_retreat"}},
      {"rules 3 trainer, one member down", 3, "Maître Ody", false, false, 2,
       {"Battle_move_t_heavy", "Battle_move_t_light", "Battle_move_t_unknown", "Battle_switch_1",
        "Battle_protect"}},
      {"rules 3 pending switch", 3, "", false, true, -1, {"Battle_switch_1", "Battle_switch_2"}},
      {"rules 3 player duel", 3, "Alix", true, false, -1,
       {"Battle_move_t_heavy", "Battle_move_t_light", "Battle_move_t_unknown", "Battle_switch_1",
        "Battle_switch_2", "Battle_protect", "Battle_forfeit"}},
  };
  // The cases share one view, so each open_battle() must also replace the grid left by the case
  // before.
  for (const Case& c : cases) {
    auto e = battle(c.rules, c.rules >= 3 ? 3 : 0);
    if (c.rules < 3) e->party.clear();
    // Below rules 3 the party is a single fighter, and the party line is expected to be hidden.
    if (c.rules < 3) e->party.push_back(fighter("Pompon", 30, 40, {"t_heavy", "t_light", "t_unknown"}));
    e->trainer_name = c.trainer;
    e->pvp = c.pvp;
    e->pending_switch = c.pending;
    if (c.dead >= 0) e->party[static_cast<size_t>(c.dead)].hp = 0;
    view->open_battle(*e);
    EXPECT_EQ(shown_buttons(), c.buttons) << c.what;
    EXPECT_EQ(h.is_visible("Battle_party"), c.rules >= 3) << c.what;
  }
}

TEST_F(BattleViewTest, CaptionsLogAndPartyLine) {
  auto e = battle(3);
  e->party[2].hp = 0;
  e->enemy().status = "burn";
  // A modifier above 1 is shown as an up arrow and one below 1 as a down arrow: 1.2 gives "att. ↑"
  // and 0.8 gives "déf. ↓".
  e->enemy().atk_mod = 1.2;
  e->player().def_mod = 0.8;
  e->player().stunned = true;
  view->open_battle(*e);
  h.step_frames(1);
  EXPECT_EQ(h.text("Battle_move_t_heavy"), "Grosse flamme\nFeu · 30");
  // No cost was set for this move, so the caption ends at the type, where the heavy one adds "·
  // 30".
  EXPECT_EQ(h.text("Battle_move_t_light"), "Griffe\nNormal");
  EXPECT_EQ(h.text("Battle_move_t_unknown"), "?\n");
  EXPECT_EQ(h.text("Battle_switch_1"), "Changer : Bulle\nPV 29/40");
  EXPECT_EQ(h.text("Battle_protect"), "Protection");
  EXPECT_EQ(h.text("Battle_turn"), "Tour 1");
  // rfind() with position 0 can match at the start alone, so a result of 0 means that the log
  // begins with this text.
  EXPECT_EQ(h.text("Battle_log").rfind("Un Brumousse sauvage vous fait face !  (Feu", 0), 0u) << h.text("Battle_log");
  EXPECT_EQ(h.text("Battle_enemy"), "Brumousse  Niv. 4  · brûlé, att. ↑");
  EXPECT_EQ(h.text("Battle_player"), "Pompon  Niv. 4   PV 30/40  · engourdi, déf. ↓");
  EXPECT_EQ(h.text("Battle_party"), "Équipe : Pompon 30/40 (en jeu) · Bulle 29/40 · Noisette K.O.");
  // Stamina 20: the move costing 30 is off, the free one and the unknown one stay on.
  EXPECT_TRUE(h.is_disabled("Battle_move_t_heavy"));
  EXPECT_FALSE(h.is_disabled("Battle_move_t_light"));
  EXPECT_FALSE(h.is_disabled("Battle_move_t_unknown"));
  ASSERT_TRUE(h.tap("Battle_move_t_light")) << h.last_error();
  ASSERT_TRUE(h.tap("Battle_switch_1"));
  // The result is ignored on purpose: the button is disabled, and the proof is that `sent` still
  // holds just the two earlier actions.
  h.tap("Battle_move_t_heavy");
  EXPECT_EQ(sent, (std::vector<std::string>{"move:t_light", "switch:1"}));
  shot("battle_view.png");

  e->turn = 4;
  // Four lines go in and the last three stay. An empty list clears the log, and battle_note() then
  // adds single lines under the same limit of three.
  view->update_battle(*e, {"a", "b", "c", "d"});
  h.step_frames(1);
  EXPECT_EQ(h.text("Battle_turn"), "Tour 4");
  EXPECT_EQ(h.text("Battle_log"), "b\nc\nd");
  view->update_battle(*e, {});
  EXPECT_EQ(h.text("Battle_log"), "");
  for (const char* note : {"un", "deux", "trois", "quatre"}) view->battle_note(note);
  EXPECT_EQ(h.text("Battle_log"), "deux\ntrois\nquatre");

  // Over: every button off.
  e->result = "win";
  view->update_battle(*e, {"Fini."});
  h.step_frames(1);
  for (const char* b : {"Battle_move_t_light", "Battle_switch_1", "Battle_protect"}) EXPECT_TRUE(h.is_disabled(b)) << b;
}

TEST_F(BattleViewTest, LockedPlayerDuelLeavesOnlyForfeit) {
  auto e = battle(3);
  e->trainer_name = "Alix";
  e->pvp = true;
  view->open_battle(*e);
  EXPECT_EQ(h.text("Battle_log").rfind("Alix t'affronte avec Brumousse !", 0), 0u);
  EXPECT_EQ(h.text("Battle_enemy"), "Alix : Brumousse  Niv. 4");
  // Kept from before the lock, to show that the waiting message is added below the log rather than
  // replacing it.
  const std::string log = h.text("Battle_log");
  view->lock_battle(true, *e, "En attente d'Alix…");
  h.step_frames(1);
  EXPECT_EQ(h.text("Battle_log"), log + "\nEn attente d'Alix…");
  EXPECT_EQ(h.text("Battle_forfeit"), "Abandonner");
  EXPECT_FALSE(h.is_disabled("Battle_forfeit"));
  for (const char* b : {"Battle_move_t_light", "Battle_switch_1", "Battle_protect"}) EXPECT_TRUE(h.is_disabled(b)) << b;
  ASSERT_TRUE(h.tap("Battle_forfeit"));
  EXPECT_EQ(sent, (std::vector<std::string>{"forfeit"}));
  // Unlocking gives the ordinary actions back.
  view->lock_battle(false, *e, "");
  h.step_frames(1);
  EXPECT_FALSE(h.is_disabled("Battle_protect"));
  // Locked again so that close_battle() has a flag to clear; a lock left behind would outlive the
  // battle in the Hud.
  view->lock_battle(true, *e, "");
  EXPECT_TRUE(hud->battle_locked);
  view->close_battle();
  EXPECT_FALSE(hud->battle_locked);
  EXPECT_FALSE(view->visible);
}

TEST_F(BattleViewTest, WorldHudHidesWhileOpenAndReturnsOnClose) {
  h.step_frames(1);
  // Checked first, so that finding the card hidden later proves the battle did it.
  ASSERT_TRUE(hud->header_card->visible);
  auto e = battle(1, 1);
  view->open_battle(*e);
  h.step_frames(1);
  for (Control* c : {static_cast<Control*>(hud->header_card), static_cast<Control*>(hud->action_row),
                     static_cast<Control*>(hud->joystick)})
    EXPECT_FALSE(c->visible) << c->name();
  view->close_battle();
  h.step_frames(1);
  EXPECT_TRUE(hud->header_card->visible);
  EXPECT_TRUE(hud->action_row->visible);
}

TEST_F(BattleViewTest, GridIsKeptAcrossTurnsUntilTheSituationChanges) {
  auto e = battle(3);
  view->open_battle(*e);
  h.step_frames(1);
  // The node's address is the evidence: if the grid were rebuilt, the button would normally be
  // another object. A new turn or a change in HP must not cause that.
  Node* before = h.find("Battle_protect");
  e->turn = 2;
  e->player().hp = 12;
  view->update_battle(*e, {"Coup."});
  EXPECT_EQ(h.find("Battle_protect"), before);
  // Bulle can no longer be switched in, so the set of buttons changes. From here on `before` may
  // point to a destroyed node, hence the checks by name alone.
  e->party[1].hp = 0;
  view->update_battle(*e, {"Bulle est K.O."});
  h.step_frames(1);
  EXPECT_NE(h.find("Battle_protect"), nullptr);
  EXPECT_EQ(h.find("Battle_switch_1"), nullptr);
  EXPECT_NE(h.find("Battle_switch_2"), nullptr);
}

}  // namespace
}  // namespace tolvary
