// Villagers: their lines, their greeting wait, and the quest mark.
#include <gtest/gtest.h>

#include <set>

#include "client/creature/emote.h"
#include "client/npc/villager.h"
#include "client/world/world_area.h"
#include "client/world/world_label.h"
#include "engine/harness.h"

namespace tolvary {
namespace {

Villager* add_villager(Harness& h, std::vector<std::string> lines,
                       const std::string& name = "Rosa") {
  auto v = std::make_unique<Villager>(name);
  v->lines = std::move(lines);
  v->wander_radius = 1.0;
  return static_cast<Villager*>(h.root()->add_child(std::move(v)));
}

TEST(VillagerTest, LinesNeverRepeatTwiceInARow) {
  Harness h;
  Villager* none = add_villager(h, {}, "Muet");
  EXPECT_EQ(none->talk(), "Bonjour, gardien !");
  Villager* one = add_villager(h, {"Seule ligne."}, "Un");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(one->talk(), "Seule ligne.");
  Villager* three = add_villager(h, {"A", "B", "C"}, "Trois");
  std::string last;
  std::set<std::string> said;
  for (int i = 0; i < 60; ++i) {
    const std::string line = three->talk();
    EXPECT_NE(line, last);
    said.insert(line);
    last = line;
  }
  EXPECT_EQ(said.size(), 3u);
}

TEST(VillagerTest, GreetsAtMostEveryTwelveSecondsAndTalkRestartsTheWait) {
  Harness h;
  auto* player = h.root()->make_child<Node2D>("Player");
  Villager* v = add_villager(h, {"Salut."});
  v->player = player->handle<Node2D>();
  int greetings = 0;
  double last = v->greet_cooldown();
  std::vector<int> at;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    if (frame == 60 * 15) v->talk();  // 15 s: talking restarts the wait
    h.step_frames(1);
    if (v->greet_cooldown() > last + 1 && frame != 60 * 15) {
      ++greetings;
      at.push_back(frame);
    }
    last = v->greet_cooldown();
  }
  // Greeted at the start and 12 s later; the talk at 15 s pushes the third to 27 s.
  ASSERT_EQ(greetings, 3);
  EXPECT_EQ(at[0], 0);
  EXPECT_NEAR(at[1], 12 * 60, 2);
  EXPECT_NEAR(at[2], 27 * 60, 2);
  EXPECT_EQ(v->emote->text, "!");
  // Nobody near: no greeting.
  Harness far;
  auto* away = far.root()->make_child<Node2D>("Player");
  away->position = WorldArea::at({10, 0});
  Villager* w = add_villager(far, {});
  w->player = away->handle<Node2D>();
  far.step_frames(60);
  EXPECT_FALSE(w->emote->visible);
}

TEST(VillagerTest, QuestMarkIsMadeOnFirstUse) {
  Harness h;
  Villager* v = add_villager(h, {});
  EXPECT_EQ(v->quest_mark(), nullptr);
  v->set_mark("");
  EXPECT_EQ(v->quest_mark(), nullptr);
  v->set_mark("!");
  ASSERT_NE(v->quest_mark(), nullptr);
  EXPECT_EQ(v->quest_mark()->name(), "QuestMark");
  EXPECT_EQ(v->quest_mark()->position, (Vec2{-10, -32}));
  EXPECT_TRUE(v->quest_mark()->visible);
  v->set_mark("?");
  EXPECT_EQ(v->quest_mark()->text(), "?");
  v->set_mark("");
  EXPECT_FALSE(v->quest_mark()->visible);
}

}  // namespace
}  // namespace tolvary
