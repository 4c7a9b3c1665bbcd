// One piece of decor standing on its foot point: a region of a decor sheet, with an optional
// static collision box along its base (characters bump into a trunk, not a crown). The sheet
// table `SHEETS` and the 64-kind catalogue `CATALOG` are data: resources/world/props.json.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/canvas_item.h"
#include "engine/physics.h"
#include "engine/sprite.h"

namespace tolvary {

class Prop : public Node2D {
 public:
  struct Kind {
    std::string sheet;        // a key of SHEETS
    Rect2 region;             // px of the sheet
    std::optional<Vec2> box;  // collision width x height, or none
  };
  // Sheet key -> picture resource path.
  static const std::map<std::string, std::string>& SHEETS();
  // Kind -> sheet, region and box.
  static const std::map<std::string, Kind>& CATALOG();
  // "tree_round" -> "TreeRound".
  static std::string node_name(const std::string& kind);

  // A new decor node, or nullptr (with the warning "Élément de décor inconnu : <kind>") for a
  // kind not in CATALOG. Mirrored horizontally when flip is set.
  static std::unique_ptr<Prop> make(const std::string& kind, bool flip = false);
  // Shows another kind's picture (foot point kept); the body, the mirroring and the name
  // stay. An unknown kind, or the same kind, changes nothing.
  void set_kind(const std::string& new_kind);

  std::string kind;
  Sprite2D* sprite = nullptr;
  // The static body along the base, when the kind has a box (collision layer 1, no mask).
  StaticBody2D* body() const;

  explicit Prop(std::string name = "Prop") : Node2D(std::move(name)) {}

 private:
  void show(const Kind& k);
};

}  // namespace tolvary
