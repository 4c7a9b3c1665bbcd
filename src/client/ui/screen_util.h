// Small helpers the screens share: the overlay shape on a child screen itself, and emptying a
// list that may hold the button being pressed.
#pragma once

#include <string>

#include "client/ui/hud.h"

namespace tolvary {

// A child screen in the overlay shape: the screen is the full-screen dimming layer that takes
// every touch, with the centring container, the panel (named `panel_name`) and the content
// box inside, so that the Hud fits it to the view like its own screens. Showing and hiding
// the screen opens and closes it.
class OverlayScreen : public ChildScreen {
 public:
  using ChildScreen::ChildScreen;
  void draw(Canvas& canvas) const override;

 protected:
  Hud::Overlay build_overlay(Hud& hud, const std::string& panel_name, double panel_min_width, int gap);
  // Shows the screen; on a view narrower than the panel's width the panel takes the view's
  // width instead (a portrait phone), so that its pixel text is not scaled down.
  void show_overlay();

 private:
  PanelContainer* overlay_panel_ = nullptr;
  double overlay_width_ = 0;
};

// Removes every child of `list` at the end of the frame; they are renamed and hidden at once
// so that new children take their names and the layout skips them.
void clear_list(Node* list);

}  // namespace tolvary
