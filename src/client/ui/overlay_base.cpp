/*
 * Builds and shows the dimmed frame shared by the overlay screens, with helpers for their content.
 * build_frame has the Hud create the container, panel and box and keeps the pointers and options,
 * so it must run before show_overlay can fit the panel or a screen can fill box_.
 */
#include "client/ui/overlay_base.h"

#include <algorithm>

#include "client/creature/art_pickers.h"
#include "engine/canvas.h"
#include "engine/scene_tree.h"
#include "rules/creature/species_data.h"

namespace tolvary {

void OverlayBase::draw(Canvas& canvas) const {
  canvas.draw_rect({{0, 0}, size}, dim_);
}

void OverlayBase::build_frame(Hud& hud, const Frame& frame) {
  hud_ = &hud;
  dim_ = frame.dim;
  fits_view_ = frame.fits_view;
  width_ = frame.min_width;
  const Hud::Overlay o = hud._overlay_frame(*this, frame.min_width, frame.gap, frame.panel_name);
  center_ = o.center;
  panel_ = o.panel;
  box_ = o.box;
}

void OverlayBase::show_overlay() {
  if (fits_view_ && panel_ && tree()) {
    // Starts from the requested width rather than the current one, so the panel grows back in a
    // wider view: for 620, a view of 390 gives 366 and one of 1280 gives 620.
    const double fit = std::min(width_, tree()->view_size().x - 24);
    if (panel_->custom_minimum_size.x != fit) {
      panel_->custom_minimum_size.x = fit;
      panel_->update_minimum_size();
    }
  }
  show();
}

void clear_list(Node* list) {
  if (list->child_count() == 0) return;
  // Shared ownership keeps the lambda below copyable, which capturing a vector of unique_ptr
  // directly would not.
  auto gone = std::make_shared<std::vector<std::unique_ptr<Node>>>();
  while (list->child_count() > 0) {
    Node* last = list->child(list->child_count() - 1);
    if (auto* item = dynamic_cast<CanvasItem*>(last)) item->hide();
    gone->push_back(list->remove_child(last));
  }
  // The deferred lambda holds the last reference. Without a tree no lambda is made, so the
  // children are destroyed when `gone` leaves scope.
  if (SceneTree* tree = list->tree()) tree->call_deferred([gone] { gone->clear(); });
}

HBoxContainer* hbox(Node* parent, int gap, const std::string& name) {
  auto* b = parent->make_child<HBoxContainer>(name.empty() ? "Row" : name);
  b->add_theme_constant_override("separation", gap);
  return b;
}

VBoxContainer* vbox(Node* parent, int gap, const std::string& name) {
  auto* b = parent->make_child<VBoxContainer>(name.empty() ? "Column" : name);
  b->add_theme_constant_override("separation", gap);
  return b;
}

TextureRect* creature_picture(Node* parent, const SpeciesData* species, int stage, Color tint,
                              Vec2 size, bool front, const std::string& name) {
  auto* pic = parent->make_child<TextureRect>(name.empty() ? "Picture" : name);
  pic->custom_minimum_size = size;
  pic->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
  pic->mouse_filter = Control::MouseFilter::Ignore;
  // Without a species or art the node still takes up its minimum size, so the layout around it
  // holds.
  if (species) {
    const Stage s = stage_from_int(stage);
    const Picture p = front ? front_for(*species, s) : portrait_for(*species, s);
    if (p) pic->set_texture(p.texture, p.region);
  }
  pic->self_modulate = tint;
  return pic;
}

}  // namespace tolvary
