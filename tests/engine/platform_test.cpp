/*
 * Checks how the scene tree and the display meet the desktop: closing, window events, clipboard
 * and browser addresses. A close request asks the listeners first, and each hold they keep delays
 * the quit until it is released and the tree steps again. Events pushed on SDL's queue reach the
 * tree's signals when the display polls.
 */
#include "engine/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

TEST(CloseThatWaits, TheTreeQuitsOnceEveryHoldIsReleased) {
  SceneTree tree;
  std::shared_ptr<void> upload, save;
  int asked = 0;
  // The holds are taken while the signal is being emitted, so the tree can decide whether to quit
  // only after its listeners have run.
  tree.close_requested.connect([&] {
    ++asked;
    upload = tree.hold_close();
    save = tree.hold_close();
  });
  tree.request_close();
  tree.request_close();  // a second click while waiting asks nothing more
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(tree.close_pending());
  tree.step(1.0 / 60);
  EXPECT_FALSE(tree.quit_requested());
  upload.reset();
  tree.step(1.0 / 60);
  EXPECT_FALSE(tree.quit_requested());
  save.reset();
  tree.step(1.0 / 60);
  EXPECT_TRUE(tree.quit_requested());

  // With no listener there is no hold, so the request quits at once, without a step.
  SceneTree nobody;
  nobody.request_close();
  EXPECT_TRUE(nobody.quit_requested());
}

TEST(CloseThatWaits, WindowEventsReachTheTree) {
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  SceneTree tree;
  int focus = 0, close = 0;
  tree.focus_gained.connect([&] { ++focus; });
  std::shared_ptr<void> hold;
  tree.close_requested.connect([&] {
    ++close;
    hold = tree.hold_close();
  });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  display->poll_events(tree);
  EXPECT_EQ(focus, 1);
  EXPECT_EQ(close, 1);
  EXPECT_FALSE(tree.quit_requested());
  hold.reset();
  // A step of zero seconds is enough: the released hold is noticed by stepping, not by time
  // passing.
  tree.step(0);
  EXPECT_TRUE(tree.quit_requested());
}

TEST(PlatformTest, ClipboardRoundTrip) {
  auto display = testing::open_headless();
  ASSERT_TRUE(set_clipboard_text("{\n  \"créatures\": []\n}"));
  EXPECT_EQ(clipboard_text(), "{\n  \"créatures\": []\n}");
}

TEST(PlatformTest, OnlyPlainHttpsAddressesGoToTheBrowser) {
  struct Case {
    std::string url;
    bool ok;
  };
  // The refused https cases have no host, or hold a space, quote, backtick or newline.
  const std::vector<Case> cases = {
      {"https://tolvary.fr/tolvary/confidentialite/", true},
      {"https://example.org/a?b=c&d=e", true},
      {"http://example.org/", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https:///etc", false},
      {"https://a b", false},
      {"https://a\"; rm -rf ~", false},
      {"https://a`id`", false},
      {"https://a\n", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(browsable_address(c.url), c.ok) << c.url;
  EXPECT_FALSE(open_in_browser("file:///etc/passwd"));
}

}  // namespace
}  // namespace tolvary
