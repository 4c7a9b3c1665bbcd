#include "client/ui/overlay_base.h"

#include "client/creature/art_pickers.h"
#include "engine/canvas.h"
#include "rules/creature/species_data.h"

namespace tolvary {

void OverlayBase::draw(Canvas& canvas) const { canvas.draw_rect({{0, 0}, size}, Hud::DIM); }

void OverlayBase::build_frame(Hud& hud, double panel_min_width, int gap) {
  hud_ = &hud;
  set_anchors_preset(Preset::FullRect);
  mouse_filter = MouseFilter::Stop;
  center_ = make_child<CenterContainer>("Center");
  center_->set_anchors_preset(Preset::FullRect);
  panel_ = hud._panel(center_);
  panel_->custom_minimum_size = {panel_min_width, 0};
  box_ = vbox(panel_, gap, "Box");
  hide();
}

void OverlayBase::clear_children(Node* parent) {
  while (parent->child_count() > 0) {
    dropped_.push_back(parent->remove_child(parent->child(parent->child_count() - 1)));
  }
  if (!dropped_.empty()) {
    call_deferred([this] { dropped_.clear(); });
  }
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
  if (species) {
    const Stage s = stage_from_int(stage);
    const Picture p = front ? front_for(*species, s) : portrait_for(*species, s);
    if (p) pic->set_texture(p.texture, p.region);
  }
  pic->self_modulate = tint;
  return pic;
}

}  // namespace tolvary
