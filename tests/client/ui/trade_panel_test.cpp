// The trade panel driven headless by "trade" messages: opening on the first "open", the
// pickers, offers sent on every choice, quantities bounded by the bag, acceptances, the end
// messages, and the picture.
#include "client/ui/trade_panel.h"

#include "client/online/act_sender.h"
#include "client/ui/screen_fixture.h"
#include "engine/option_button.h"

namespace tolvary {
namespace {

// Takes the place of the online session and keeps each kind and its arguments in order, so a test
// can check both what was sent and that nothing was. Only send_act records; act answers with a
// default result and leaves no trace.
struct FakeSender : ActSender {
  std::vector<std::pair<std::string, Json>> acts;
  Task<ActResult> act(std::string, Json) override { co_return ActResult{}; }
  std::string send_act(std::string kind, Json args) override {
    acts.emplace_back(kind, args);
    return "op";
  }
};

// The game is set up so that just one creature can be offered: Bulle. The adopted companion and
// the egg are there to be left out of the picker.
struct TradePanelTest : ScreenFixture {
  TradePanel* panel = nullptr;
  FakeSender sender;
  CreaturePtr bulle;

  void SetUp() override {
    ScreenFixture::SetUp();
    panel = add_screen<TradePanel>();
    panel->session = &sender;
    ASSERT_TRUE(game->adopt("lumeli"));
    bulle = game->tame("brumousse");
    ASSERT_NE(bulle, nullptr);
    bulle->nickname = "Bulle";
    CreaturePtr egg = game->tame("lumeli");
    ASSERT_NE(egg, nullptr);
    egg->life_stage = Stage::EGG;
    // The whole bag is replaced, so the item picker holds exactly these two entries after its
    // empty row.
    game->inventory.items = {{"carotte", 2}, {"remede", 1}};
  }

  // Builds an "open" message in which the keys of extra replace the defaults. The replacement is
  // at the top level only: a nested object is swapped whole, not merged.
  Json open_msg(Json extra = Json::object()) {
    Json m = {{"t", "trade"}, {"id", 3}, {"state", "open"}, {"partner", "Alix"},
              {"message", "Alix propose un échange."}};
    for (auto& [k, v] : extra.items()) m[k] = v;
    return m;
  }
  // Opens a picker, then taps a row of its list. Rows count from 0, and row 0 is the "nothing"
  // entry in both pickers. A failed ASSERT here leaves only this helper, and the calling test goes
  // on.
  void choose(const std::string& picker, int row) {
    ASSERT_TRUE(h.tap(picker)) << h.last_error();
    ASSERT_TRUE(h.tap("Item_" + std::to_string(row))) << h.last_error();
  }
  // Needs at least one recorded act, since back() on an empty vector is undefined. The reference
  // points into the vector, so it must not be kept across another send. The kind is not checked
  // here.
  const Json& last_offer() { return sender.acts.back().second; }
};

TEST_F(TradePanelTest, FirstOpenFillsPickersAndToasts) {
  panel->update(open_msg());
  h.step_frames(1);
  EXPECT_TRUE(h.is_visible("Trade_title"));
  EXPECT_EQ(h.text("Trade_title"), "Échange avec Alix");
  EXPECT_EQ(hud->toast_label()->text(), "Alix propose un échange.");
  auto* mine = static_cast<OptionButton*>(h.find("Trade_mine"));
  auto* item = static_cast<OptionButton*>(h.find("Trade_item"));
  ASSERT_EQ(mine->item_count(), 2);  // the egg is not offered
  EXPECT_EQ(mine->item_text(0), "Rien");
  // A match of rfind at position 0 means "starts with". The species name between the two checked
  // pieces is left open.
  EXPECT_EQ(mine->item_text(1).rfind("Bulle (", 0), 0u) << mine->item_text(1);
  EXPECT_NE(mine->item_text(1).find(", niv. 1)"), std::string::npos) << mine->item_text(1);
  ASSERT_EQ(item->item_count(), 3);
  EXPECT_EQ(item->item_text(0), "Aucun objet");
  EXPECT_EQ(item->item_text(1), "Carotte (2)");
  EXPECT_EQ(item->item_text(2), "Remède (1)");
  EXPECT_EQ(h.text("Trade_quantity"), "0");
  EXPECT_EQ(h.text("Trade_theirs"), "Rien pour l'instant.");
  EXPECT_EQ(h.text("Trade_status"), "Tu n'as pas encore accepté · en attente de Alix");
  EXPECT_TRUE(sender.acts.empty());  // filling sends nothing

  // A later "open" only redraws: no toast, no refill.
  hud->toast_label()->set_text("");
  // The label was emptied just before, so a second toast would be seen as text in it.
  panel->update(open_msg({{"message", "encore"}, {"theirs", {{"uuid", "u2"}, {"nickname", "Zéphyr"},
                                                              {"species", "Ailefeu"}, {"level", 3},
                                                              {"traits", "Pelage roux"}}},
                          {"theirs_items", {{"carotte", 2}, {"inconnu", 1}}}}));
  h.step_frames(1);
  EXPECT_EQ(hud->toast_label()->text(), "");
  // An item the tables do not know is shown by its raw id, here "inconnu", instead of being
  // dropped.
  EXPECT_EQ(h.text("Trade_theirs"), "Zéphyr — Ailefeu, niveau 3\nPelage roux\n2 × Carotte, 1 × inconnu");
  EXPECT_TRUE(sender.acts.empty());
  shot("trade_panel.png");
}

TEST_F(TradePanelTest, OffersAndQuantitiesBoundedByTheBag) {
  panel->update(open_msg());
  h.step_frames(1);
  // "+" and "−" do nothing without an item.
  ASSERT_TRUE(h.tap("Trade_more"));
  EXPECT_TRUE(sender.acts.empty());
  choose("Trade_mine", 1);
  ASSERT_EQ(sender.acts.size(), 1u);
  EXPECT_EQ(sender.acts[0].first, "trade_offer");
  // The offer is sent as soon as a creature is chosen; without an item, items is an empty object
  // rather than a missing key.
  EXPECT_EQ(last_offer(), (Json{{"uuid", bulle->creature_uuid}, {"items", Json::object()}}));
  choose("Trade_item", 1);
  // Choosing an item starts it at 1 and sends the new offer at once.
  EXPECT_EQ(h.text("Trade_quantity"), "1");
  EXPECT_EQ(last_offer()["items"], (Json{{"carotte", 1}}));
  struct Step {
    const char* button;
    const char* quantity;
  };
  // The bag holds 2 carrots, so from 1 the count goes 2, 2, 1, 0, 0: it stops at the stock above
  // and at zero below.
  for (const Step& s : {Step{"Trade_more", "2"}, Step{"Trade_more", "2"}, Step{"Trade_less", "1"},
                        Step{"Trade_less", "0"}, Step{"Trade_less", "0"}}) {
    ASSERT_TRUE(h.tap(s.button));
    EXPECT_EQ(h.text("Trade_quantity"), s.quantity) << s.button;
  }
  // At quantity 0 the item leaves the offer altogether; it is not sent as "carotte": 0.
  EXPECT_EQ(last_offer(), (Json{{"uuid", bulle->creature_uuid}, {"items", Json::object()}}));
  choose("Trade_item", 0);
  EXPECT_EQ(h.text("Trade_quantity"), "0");
  EXPECT_EQ(sender.acts.back().first, "trade_offer");

  // The server's echo of the offer selects it again without sending.
  const size_t sent = sender.acts.size();
  // The item picker stood on row 0, so reaching row 2 (remede) can only come from this message.
  // Were the selection to send an offer again, each echo could call forth another.
  panel->update(open_msg({{"mine", {{"uuid", bulle->creature_uuid}}}, {"mine_items", {{"remede", 1}}}}));
  h.step_frames(1);
  EXPECT_EQ(static_cast<OptionButton*>(h.find("Trade_item"))->selected(), 2);
  EXPECT_EQ(static_cast<OptionButton*>(h.find("Trade_mine"))->selected(), 1);
  EXPECT_EQ(h.text("Trade_quantity"), "1");
  EXPECT_EQ(sender.acts.size(), sent);
}

TEST_F(TradePanelTest, AcceptancesAndEnds) {
  struct Case {
    bool ok_me, ok_them;
    const char* status;
    bool accept_off;
  };
  // All three cases redraw the same open trade. The last one takes the player's acceptance back,
  // which enables the button again for the tap after the loop.
  for (const Case& c : {Case{false, true, "Tu n'as pas encore accepté · Alix a accepté", false},
                        Case{true, true, "Tu as accepté · Alix a accepté", true},
                        Case{false, false, "Tu n'as pas encore accepté · en attente de Alix", false}}) {
    panel->update(open_msg({{"ok_me", c.ok_me}, {"ok_them", c.ok_them}}));
    h.step_frames(1);
    EXPECT_EQ(h.text("Trade_status"), c.status);
    EXPECT_EQ(h.is_disabled("Trade_accept"), c.accept_off) << c.status;
  }
  ASSERT_TRUE(h.tap("Trade_accept"));
  EXPECT_EQ(sender.acts.back().first, "trade_accept");

  for (const char* state : {"done", "cancelled"}) {
    // The panel has to be opened on each pass, because the end message of the pass before has
    // hidden it.
    panel->update(open_msg());
    h.step_frames(1);
    const std::string text = std::string(state) == "done" ? "Échange réussi !" : "Alix a annulé l'échange.";
    // The end message needs neither id nor partner, and its text reaches the toast unchanged.
    panel->update({{"t", "trade"}, {"state", state}, {"message", text}});
    h.step_frames(1);
    EXPECT_FALSE(panel->visible) << state;
    EXPECT_EQ(hud->toast_label()->text(), text);
  }
  panel->update(open_msg());
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Trade_cancel"));
  EXPECT_EQ(sender.acts.back().first, "trade_cancel");
  // Cancelling hides the panel right away, without waiting for a "cancelled" message.
  EXPECT_FALSE(panel->visible);
}

TEST(TradePanelText, ItemsText) {
  // The default balance is enough to name "remede"; "x" is not in it and falls back to its id.
  const EconomyBalance eco;
  EXPECT_EQ(TradePanel::items_text({}, eco), "");
  EXPECT_EQ(TradePanel::items_text({{"remede", 2}, {"x", 1}}, eco), "2 × Remède, 1 × x");
}

}  // namespace
}  // namespace tolvary
