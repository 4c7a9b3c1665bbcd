/*
 * Builds a hidden overlay frame inside the screen, fits its width again at each opening, and
 * empties node lists without destroying the nodes during the call.
 */
#include "client/ui/screen_util.h"

#include <algorithm>
#include <vector>

#include "engine/canvas.h"
#include "engine/scene_tree.h"

namespace tolvary {

void OverlayScreen::draw(Canvas& canvas) const { canvas.draw_rect({{0, 0}, size}, Hud::DIM); }

Hud::Overlay OverlayScreen::build_overlay(Hud& hud, const std::string& panel_name, double panel_min_width,
                                          int gap) {
  set_anchors_preset(Preset::FullRect);
  mouse_filter = MouseFilter::Stop;
  Hud::Overlay o{};
  o.center = make_child<CenterContainer>("Center");
  o.center->set_anchors_preset(Preset::FullRect);
  o.panel = hud._panel(o.center, Hud::PANEL_BG, panel_name);
  o.panel->custom_minimum_size = {panel_min_width, 0};
  overlay_panel_ = o.panel;
  overlay_width_ = panel_min_width;
  o.box = o.panel->make_child<VBoxContainer>("Box");
  o.box->add_theme_constant_override("separation", gap);
  hide();
  return o;
}

void OverlayScreen::show_overlay() {
  if (overlay_panel_ && tree()) {
    // Starts from the width given to build_overlay, not from the last fitted one, so that a wider
    // view gets it back: for 700, a view of 480 gives 456 and one of 1280 gives 700 again.
    const double fit = std::min(overlay_width_, tree()->view_size().x - 24);
    if (overlay_panel_->custom_minimum_size.x != fit) {
      overlay_panel_->custom_minimum_size.x = fit;
      overlay_panel_->update_minimum_size();
    }
  }
  show();
}

void clear_list(Node* list) {
  std::vector<Node*> old;
  // Collects the pointers first, so that the loop below does not walk the child list while it
  // changes the nodes.
  for (const auto& c : list->children()) old.push_back(c.get());
  for (Node* n : old) {
    n->set_name("_gone");
    if (auto* item = dynamic_cast<CanvasItem*>(n)) item->hide();
    n->queue_free();
  }
}

}  // namespace tolvary
