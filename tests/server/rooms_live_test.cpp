// The rooms of two players through `tolvary --server` as a process: a duo whose partner closes
// the game, and a visit whose host closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/random.h"
#include "server/support/live_fixture.h"

namespace tolvary {
namespace {

class RoomsLiveTest : public LiveTest {
 protected:
  struct Player {
    std::shared_ptr<WsTestClient> c;
    int64_t id = 0;
    std::string uuid;
  };

  Player enter(const std::string& name, double x) {
    Player p;
    p.c = connect();
    const auto welcome = join(*p.c, new_account(name));
    EXPECT_TRUE(welcome.has_value());
    if (!welcome) return p;
    p.id = read_int(*welcome, "id", 0);
    p.uuid = read_text(read_object(*welcome, "companion"), "creature_uuid");
    p.c->send({{"t", "move"}, {"loc", "village"}, {"x", x}, {"z", 0}, {"ry", 0}, {"s", 0}});
    return p;
  }

  // The act's result; the frames before it are dropped.
  static Json act(const Player& p, Json message) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // under the frame gate
    message["t"] = "act";
    message["op"] = message.value("kind", "x") + "-" + random_hex(16);
    p.c->send(message);
    return p.c->next_of("result", 5000).value_or(Json::object());
  }
};

TEST_F(RoomsLiveTest, PartnersWhoCloseTheGameEndDuosAndVisits) {
  const Player a = enter("Alix", 0), b = enter("Bastien", 1), c = enter("Chloé", 2);
  // The duo: the invited joins, then the inviter closes its game.
  ASSERT_TRUE(
      act(a, {{"kind", "minigame_invite"}, {"to", b.id}, {"game", "festin"}, {"target", a.uuid}})
          .value("ok", false));
  const auto invite = b.c->next_of("minigame", 5000);
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->value("message", ""), "Alix t'invite à jouer à Festin.");
  b.c->send({{"t", "act"},
             {"op", "minigame_join-" + random_hex(16)},
             {"kind", "minigame_join"},
             {"target", b.uuid}});
  const auto start_b = b.c->next_of("minigame", 5000);
  const auto start_a = a.c->next_of("minigame", 5000);
  ASSERT_TRUE(start_a && start_b);
  EXPECT_EQ(start_a->value("state", ""), "start");
  EXPECT_EQ((*start_a)["seed"], (*start_b)["seed"]);
  a.c->drop();
  const auto alone = b.c->next_of("minigame", 5000);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->value("state", ""), "alone");
  EXPECT_EQ(alone->value("message", ""), "Alix a quitté la partie.");

  // The visit: the host's creatures reach the guest, at most four; then the host leaves.
  ASSERT_TRUE(act(b, {{"kind", "visit_request"}, {"to", c.id}}).value("ok", false));
  ASSERT_TRUE(c.c->next_of("visit", 5000));
  ASSERT_TRUE(act(c, {{"kind", "visit_accept"}}).value("ok", false));
  const auto start = b.c->next_of("visit", 5000);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->value("role", ""), "guest");
  ASSERT_EQ((*start)["home"]["pets"].size(), 1u);
  EXPECT_EQ((*start)["home"]["pets"][0].value("creature_uuid", ""), c.uuid);
  const Json pet = {{"uuid", c.uuid}, {"x", 50}, {"y", 60}};
  c.c->send({{"t", "visit_pets"}, {"pets", Json::array({pet, pet, pet, pet, pet, pet})}});
  const auto pets = b.c->next_of("visit_pets", 5000);
  ASSERT_TRUE(pets);
  EXPECT_EQ((*pets)["pets"].size(), 4u);
  c.c->drop();
  const auto end = b.c->next_of("visit", 5000);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->value("state", ""), "end");
  EXPECT_EQ(end->value("message", ""), "Chloé est parti.");
}

}  // namespace
}  // namespace tolvary
