// The care room drawn headless with each tool in use, written as "care_room_<tool>.png" in
// the build tree to be looked at.
#include <gtest/gtest.h>

#include "../minigame/play_game.h"
#include "client/ui/care_room.h"

namespace tolvary {
namespace {

// Opens the room once, then for each tool selects it, performs its gesture and takes the picture
// while the touch is still down.
TEST(CareRoomShotTest, EachToolInUse) {
  testing::PlayGame f({720, 1280});
  CareRoom* room = f.hud->add_child_screen(std::make_unique<CareRoom>());
  f.hud->apply_theme();
  f.lead()->set_need(Need::HYGIENE, 20);
  room->open();
  f.h.step_frames(2);
  f.hud->fit_panels();
  f.h.step_frames(1);
  CareStage& s = *room->stage;
  // Input events use view coordinates, while the stage gives its points in its own; this converts
  // them.
  auto at = [&](Vec2 p) { return s.global_transform().xform(p); };
  const Vec2 c = s.body_center();
  const double z = s.unit();
  struct Shot {
    const char* tool;
    std::function<void()> act;
  };
  const Shot shots[] = {
      {"food",
       [&] {
         f.h.tree().push_input(InputEvent::touch(at(s.food_slot(1)), true));
         f.h.step_frames(1);
         f.h.tree().push_input(InputEvent::drag(at(c + Vec2{-60, 40}), {-5, -5}));
         f.h.step_frames(1);
       }},
      {"soap",
       [&] {
         // Nine taps in a 3 by 3 grid around the body's centre: i = 0 lands at (-5z, -5z), i = 4
         // at the centre and i = 8 at (5z, 5z).
         for (int i = 0; i < 9; ++i) f.h.tap_at(at(c + Vec2{(i % 3 - 1) * 5 * z, (i / 3 - 1) * 5 * z}));
         f.h.tree().push_input(InputEvent::touch(at(c + Vec2{9 * z, 3 * z}), true));
         f.h.step_frames(2);
       }},
      {"shower",
       [&] {
         f.h.tree().push_input(InputEvent::touch(at(c + Vec2{-5 * z, -12 * z}), true));
         f.h.step_frames(8);
       }},
      {"cuddle",
       [&] {
         f.h.tree().push_input(InputEvent::touch(at(c), true));
         for (int i = 0; i < 30; ++i) {
           // The touch jumps between 40 to the left and 40 to the right of the centre, one move
           // per frame.
           f.h.tree().push_input(InputEvent::drag(at(c + Vec2{(i % 2 ? 40.0 : -40.0), 0}), {80, 0}));
           f.h.step_frames(1);
         }
       }},
  };
  for (const Shot& shot : shots) {
    ASSERT_TRUE(f.h.tap(std::string("Care_tool_") + shot.tool)) << f.h.last_error();
    shot.act();
    EXPECT_EQ(f.h.screenshot(std::string("care_room_") + shot.tool + ".png"), "");
    // Lifts the touch that the gesture left down, so the next tool starts without it.
    f.h.tree().push_input(InputEvent::touch(at(c), false));
    f.h.step_frames(1);
  }
  // The room stays inside the view once fitted.
  EXPECT_LE(f.h.find("CareStage") ? static_cast<Control*>(f.h.find("CareStage"))->global_rect().end().x : 0, 720);
}

}  // namespace
}  // namespace tolvary
