// The common frame of the screens shown over the game: the screen itself is the full-screen
// dimming control that takes every touch, holding a centring container, one panel from the kit
// and a vertical box with the content (the shape the Hud fits to the view). Showing and hiding
// the screen opens and closes it. Pictures and small builders the screens share live here too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  // What differs between the screens' frames: the panel's minimum width, the content box's
  // separation (none keeps the theme's), the panel's node name ("" keeps the kit's "Panel"),
  // whether `show_overlay` narrows the panel to a narrower view (a portrait phone) rather than
  // letting the Hud scale its pixel text down, and the dimming colour.
  struct Frame {
    explicit Frame(double min_width = 0, std::optional<int> gap = 10)
        : min_width(min_width), gap(gap) {}
    Frame& named(std::string name) {
      panel_name = std::move(name);
      return *this;
    }
    Frame& fitting_view() {
      fits_view = true;
      return *this;
    }
    Frame& dimmed(Color color) {
      dim = color;
      return *this;
    }
    double min_width;
    std::optional<int> gap;
    std::string panel_name;
    bool fits_view = false;
    Color dim = Hud::DIM;
  };
  // Builds the frame, hidden; `box_` then takes the content.
  void build_frame(Hud& hud, const Frame& frame);
  // Shows the screen, first narrowing the panel to the view when the frame asks for it.
  void show_overlay();
  // A screen of the Hud by node name (null until it exists).
  template <class T>
  T* sibling(const char* name) const {
    return hud_ ? dynamic_cast<T*>(hud_->find_child(name, false)) : nullptr;
  }

  Hud* hud_ = nullptr;
  CenterContainer* center_ = nullptr;
  PanelContainer* panel_ = nullptr;
  VBoxContainer* box_ = nullptr;
  // Tracks the game's signal listeners: they stop with the screen.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

 private:
  Color dim_ = Hud::DIM;
  bool fits_view_ = false;
  double width_ = 0;
};

// Empties `list` at once: its children leave it hidden, so new children take their names and
// a lookup finds only those, and live on until the end of the frame, so a button may clear
// the list it sits in from its own press. Outside a tree there is no frame: they go at once.
void clear_list(Node* list);

// A row or column with that gap.
HBoxContainer* hbox(Node* parent, int gap, const std::string& name = "");
VBoxContainer* vbox(Node* parent, int gap, const std::string& name = "");
// The species' portrait (or front picture) for a stage, tinted, aspect kept; an empty
// picture without a species or art.
TextureRect* creature_picture(Node* parent, const SpeciesData* species, int stage, Color tint,
                              Vec2 size, bool front, const std::string& name = "");

}  // namespace tolvary
