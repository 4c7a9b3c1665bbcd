// Simple 2D physics on the fixed 60 Hz step: kinematic bodies (a circle or a box) that move
// and slide along static rectangles, and trigger areas that notice bodies entering and
// leaving. Shapes are axis-aligned in world space (a body's rotation is ignored; its scale
// is not applied to shapes either).
//
// Layers and masks are bits: a body collides with a static body when its mask shares a bit
// with the static body's layer; an area sees a body when the area's mask shares a bit with
// the body's layer.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/signal.h"
#include "engine/canvas_item.h"

namespace tolvary {

class SceneTree;
class CharacterBody2D;

struct Shape2D {
  enum class Kind { Rect, Circle };
  Kind kind = Kind::Rect;
  Vec2 center;  // in the body's local coordinates
  Vec2 size;    // Rect: full width and height
  double radius = 0;

  static Shape2D rect(Vec2 center, Vec2 size) { return {Kind::Rect, center, size, 0}; }
  static Shape2D circle(Vec2 center, double radius) { return {Kind::Circle, center, {}, radius}; }
};

class CollisionObject2D : public Node2D {
 public:
  explicit CollisionObject2D(std::string name) : Node2D(std::move(name)) {}

  uint32_t collision_layer = 1;
  uint32_t collision_mask = 1;
  std::vector<Shape2D> shapes;
  bool disabled = false;

  void add_rect(Vec2 center, Vec2 size) { shapes.push_back(Shape2D::rect(center, size)); }
  void add_circle(Vec2 center, double radius) { shapes.push_back(Shape2D::circle(center, radius)); }
};

class StaticBody2D : public CollisionObject2D {
 public:
  explicit StaticBody2D(std::string name = "StaticBody2D") : CollisionObject2D(std::move(name)) {}

 protected:
  void notice(Notice what) override;
};

// A body moved by code. Its first shape is its body (a circle or a box).
class CharacterBody2D : public CollisionObject2D {
 public:
  explicit CharacterBody2D(std::string name = "CharacterBody2D")
      : CollisionObject2D(std::move(name)) {}

  Vec2 velocity;  // px per second

  // Moves by velocity for one physics step (or `dt`), sliding along static rectangles; the
  // velocity loses its part into every surface hit. True when it touched something.
  bool move_and_slide(double dt = 1.0 / 60.0);
  // Moves by `motion` px with sliding; answers the motion actually made.
  Vec2 move_with_slide(Vec2 motion);
  // Surface normals hit during the last move (pointing away from the surface).
  const std::vector<Vec2>& last_normals() const { return normals_; }
  bool is_on_wall() const { return !normals_.empty(); }

 protected:
  void notice(Notice what) override;

 private:
  std::vector<Vec2> normals_;
};

class Area2D : public CollisionObject2D {
 public:
  explicit Area2D(std::string name = "Area2D") : CollisionObject2D(std::move(name)) {
    collision_layer = 0;
  }

  bool monitoring = true;
  // A body came in (once per entry) / went out; checked after each physics step.
  Signal<Node*> body_entered;
  Signal<Node*> body_exited;

  // The bodies inside now (as of the last physics step), in the order they entered.
  std::vector<CharacterBody2D*> overlapping_bodies() const;
  bool overlaps_body(const Node* body) const;
  bool has_overlapping_bodies() const { return !overlapping_bodies().empty(); }

 protected:
  void notice(Notice what) override;

 private:
  friend class PhysicsWorld;
  std::vector<Handle<CharacterBody2D>> inside_;
};

// Holds the tree's bodies and areas; the tree owns one.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(SceneTree& tree) : tree_(tree) {}

  // Statics, in world space, for a body with this mask.
  struct StaticBox {
    Rect2 rect;
    uint32_t layer;
  };
  // A physics step begins: static rectangles are read again (a static body moved between
  // steps is seen from the next step on).
  void begin_step() { grid_dirty_ = true; }
  // Checks every area against every body; emits entries and exits.
  void update_areas();
  // The motion made when a shape moves by `motion` px with sliding (normals collected).
  Vec2 slide(const Shape2D& shape, Vec2 origin, Vec2 motion, uint32_t mask,
             std::vector<Vec2>* normals);
  size_t static_count() const { return statics_.size(); }

 private:
  friend class StaticBody2D;
  friend class CharacterBody2D;
  friend class Area2D;
  void rebuild_grid();
  void candidates(const Rect2& box, std::vector<int>& out);

  SceneTree& tree_;
  std::vector<Handle<StaticBody2D>> statics_;
  std::vector<Handle<CharacterBody2D>> bodies_;
  std::vector<Handle<Area2D>> areas_;
  // Broad phase: static rectangles binned in a coarse grid, rebuilt once per physics step.
  std::vector<StaticBox> boxes_;
  std::unordered_map<uint64_t, std::vector<int>> grid_;
  std::vector<uint32_t> stamp_;
  uint32_t stamp_now_ = 0;
  bool grid_dirty_ = true;
};

}  // namespace tolvary
