// The common frame of the Hud's creature and account screens: the screen itself is the
// full-screen dimming control that takes every touch, holding a centring container, one panel
// from the kit and a vertical box with the content (the shape the Hud fits to the view).
// Pictures and small builders the screens share live here too.
#pragma once

#include <memory>
#include <string>

#include "client/ui/hud.h"
#include "engine/widgets.h"

namespace tolvary {

struct CreatureState;
struct SpeciesData;

class OverlayBase : public ChildScreen {
 public:
  using ChildScreen::ChildScreen;
  void draw(Canvas& canvas) const override;

 protected:
  // Builds the frame, hidden; `box` then takes the content.
  void build_frame(Hud& hud, double panel_min_width, int gap);
  // A screen of the Hud by node name (null until it exists).
  template <class T>
  T* sibling(const char* name) const {
    return hud_ ? dynamic_cast<T*>(hud_->find_child(name, false)) : nullptr;
  }
  // Drops every child of `parent` now; the nodes live until the end of the frame, so a button
  // may clear the list it sits in from its own press.
  void clear_children(Node* parent);

  Hud* hud_ = nullptr;
  CenterContainer* center_ = nullptr;
  PanelContainer* panel_ = nullptr;
  VBoxContainer* box_ = nullptr;
  // Tracks the game's signal listeners: they stop with the screen.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

 private:
  std::vector<std::unique_ptr<Node>> dropped_;
};

// A row or column with that gap.
HBoxContainer* hbox(Node* parent, int gap, const std::string& name = "");
VBoxContainer* vbox(Node* parent, int gap, const std::string& name = "");
// The species' portrait (or front picture) for a stage, tinted, aspect kept; an empty
// picture without a species or art.
TextureRect* creature_picture(Node* parent, const SpeciesData* species, int stage, Color tint,
                              Vec2 size, bool front, const std::string& name = "");

}  // namespace tolvary
