/*
 * Moves character bodies against static ones and tells areas which bodies are inside them. Bodies
 * and areas register with the tree's PhysicsWorld through notice() as they enter and leave. Static
 * shapes are flattened into rectangles in a grid, rebuilt by the next slide() after grid_dirty_ is
 * set. A move goes through move_with_slide() to slide(), which advances in small steps and pushes
 * the shape out of what it hits; update_areas() separately compares current overlaps with the
 * previous ones and emits the differences.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_tree.h"

namespace tolvary {

namespace {

constexpr double GRID_CELL = 64.0;
constexpr double EPS = 1e-9;

// Going through uint32_t keeps a negative y from spilling its sign bits into the half that holds
// x.
uint64_t cell_key(int x, int y) {
  return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

Rect2 shape_bounds(const Shape2D& s, Vec2 origin) {
  const Vec2 c = origin + s.center;
  if (s.kind == Shape2D::Kind::Circle) {
    return {c - Vec2{s.radius, s.radius}, {2 * s.radius, 2 * s.radius}};
  }
  return {c - s.size * 0.5, s.size};
}

// Penetration of a shape into a rectangle: depth and the normal pushing the shape out.
bool penetration(const Shape2D& s, Vec2 origin, const Rect2& r, Vec2& normal, double& depth) {
  const Vec2 c = origin + s.center;
  if (s.kind == Shape2D::Kind::Circle) {
    // q is the rectangle's point nearest the centre. A circle of radius 5 whose centre is 3 above
    // the top edge gets normal (0, -1) and depth 2.
    const Vec2 q{std::clamp(c.x, r.position.x, r.end().x),
                 std::clamp(c.y, r.position.y, r.end().y)};
    const Vec2 d = c - q;
    const double dist2 = d.length_squared();
    if (dist2 >= s.radius * s.radius - EPS) return false;
    if (dist2 > EPS) {
      const double dist = std::sqrt(dist2);
      normal = d / dist;
      depth = s.radius - dist;
      return true;
    }
    // Centre inside the rectangle: out through the nearest edge.
    const double left = c.x - r.position.x, right = r.end().x - c.x;
    const double top = c.y - r.position.y, bottom = r.end().y - c.y;
    // The depth carries the centre to the edge and one radius beyond: 2 inside with radius 5 gives
    // 7. On a tie the order is left, right, top, bottom.
    const double m = std::min({left, right, top, bottom});
    if (m == left)
      normal = {-1, 0};
    else if (m == right)
      normal = {1, 0};
    else if (m == top)
      normal = {0, -1};
    else
      normal = {0, 1};
    depth = m + s.radius;
    return true;
  }
  const Rect2 b = shape_bounds(s, origin);
  const double ox = std::min(b.end().x, r.end().x) - std::max(b.position.x, r.position.x);
  const double oy = std::min(b.end().y, r.end().y) - std::max(b.position.y, r.position.y);
  if (ox <= EPS || oy <= EPS) return false;
  // The axis with the smaller overlap is the shorter way out; equal overlaps resolve vertically.
  if (ox < oy) {
    normal = {b.center().x < r.center().x ? -1.0 : 1.0, 0};
    depth = ox;
  } else {
    normal = {0, b.center().y < r.center().y ? -1.0 : 1.0};
    depth = oy;
  }
  return true;
}

bool shapes_overlap(const Shape2D& a, Vec2 oa, const Shape2D& b, Vec2 ob) {
  if (b.kind == Shape2D::Kind::Rect) {
    Vec2 n;
    double d;
    return penetration(a, oa, shape_bounds(b, ob), n, d);
  }
  // Swapping puts the rectangle second, where the branch above handles it, so this recurses only
  // once.
  if (a.kind == Shape2D::Kind::Rect) return shapes_overlap(b, ob, a, oa);
  const double r = a.radius + b.radius;
  return ((oa + a.center) - (ob + b.center)).length_squared() < r * r;
}

template <class T>
void drop(std::vector<Handle<T>>& list, const T* item) {
  std::erase_if(list, [item](const Handle<T>& h) { return !h || h.get() == item; });
}

}  // namespace

void StaticBody2D::notice(Notice what) {
  CollisionObject2D::notice(what);
  // tree() is still set during ExitTree, since propagate_exit clears it after the notice.
  auto& w = tree()->physics();
  if (what == Notice::EnterTree) w.statics_.push_back(handle<StaticBody2D>());
  if (what == Notice::ExitTree) drop(w.statics_, this);
  w.grid_dirty_ = true;
}

void CharacterBody2D::notice(Notice what) {
  CollisionObject2D::notice(what);
  auto& w = tree()->physics();
  if (what == Notice::EnterTree) w.bodies_.push_back(handle<CharacterBody2D>());
  if (what == Notice::ExitTree) drop(w.bodies_, this);
}

void Area2D::notice(Notice what) {
  CollisionObject2D::notice(what);
  auto& w = tree()->physics();
  if (what == Notice::EnterTree) w.areas_.push_back(handle<Area2D>());
  if (what == Notice::ExitTree) {
    drop(w.areas_, this);
    // Leaving the tree forgets the bodies without emitting body_exited; after a return they count
    // as newcomers.
    inside_.clear();
  }
}

std::vector<CharacterBody2D*> Area2D::overlapping_bodies() const {
  std::vector<CharacterBody2D*> out;
  for (const auto& h : inside_) {
    if (CharacterBody2D* b = h.get(); b && b->is_inside_tree()) out.push_back(b);
  }
  return out;
}

bool Area2D::overlaps_body(const Node* body) const {
  for (const auto& h : inside_) {
    // An expired handle yields null, so without the second test a null body would match it.
    if (h.get() == body && body) return true;
  }
  return false;
}

bool CharacterBody2D::move_and_slide(double dt) {
  move_with_slide(velocity * dt);
  for (const Vec2& n : normals_) {
    // Only the part of the velocity pointing into the surface is removed: (100, 50) on a floor
    // with normal (0, -1) gives into = -50 and leaves (100, 0).
    const double into = velocity.dot(n);
    if (into < 0) velocity -= n * into;
  }
  return !normals_.empty();
}

Vec2 CharacterBody2D::move_with_slide(Vec2 motion) {
  normals_.clear();
  // Such a body moves freely, and normals_ stays empty, so move_and_slide answers false.
  if (!tree() || shapes.empty() || disabled) {
    position += motion;
    return motion;
  }
  const Vec2 before = global_position();
  const Vec2 made =
      tree()->physics().slide(shapes.front(), before, motion, collision_mask, &normals_);
  set_global_position(before + made);
  return made;
}

void PhysicsWorld::rebuild_grid() {
  grid_dirty_ = false;
  boxes_.clear();
  grid_.clear();
  for (const auto& h : statics_) {
    StaticBody2D* s = h.get();
    if (!s || s->disabled || s->is_queued_for_deletion()) continue;
    const Vec2 at = s->global_position();
    for (const Shape2D& shape : s->shapes) {
      // A static circle is stored as its bounding square, and that is what bodies collide with.
      boxes_.push_back({shape_bounds(shape, at), s->collision_layer});
    }
  }
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const Rect2& r = boxes_[i].rect;
    // floor, not truncation, keeps cells even across zero: x = -10 belongs to cell -1, not 0. A
    // box from 60 to 130 is listed in cells 0 to 2.
    const int x0 = int(std::floor(r.position.x / GRID_CELL)),
              x1 = int(std::floor(r.end().x / GRID_CELL));
    const int y0 = int(std::floor(r.position.y / GRID_CELL)),
              y1 = int(std::floor(r.end().y / GRID_CELL));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) grid_[cell_key(x, y)].push_back(int(i));
    }
  }
  stamp_.assign(boxes_.size(), 0);
  stamp_now_ = 0;
}

void PhysicsWorld::candidates(const Rect2& box, std::vector<int>& out) {
  out.clear();
  // A box spanning several cells is reported once per query, because its stamp then equals
  // stamp_now_. When the counter wraps to 0, old stamps are wiped so they cannot match a new
  // query.
  if (++stamp_now_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stamp_now_ = 1;
  }
  const int x0 = int(std::floor(box.position.x / GRID_CELL)),
            x1 = int(std::floor(box.end().x / GRID_CELL));
  const int y0 = int(std::floor(box.position.y / GRID_CELL)),
            y1 = int(std::floor(box.end().y / GRID_CELL));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      auto it = grid_.find(cell_key(x, y));
      if (it == grid_.end()) continue;
      for (int i : it->second) {
        if (stamp_[size_t(i)] == stamp_now_) continue;
        stamp_[size_t(i)] = stamp_now_;
        out.push_back(i);
      }
    }
  }
  std::sort(out.begin(), out.end());  // the same order every run
}

Vec2 PhysicsWorld::slide(const Shape2D& shape, Vec2 origin, Vec2 motion, uint32_t mask,
                         std::vector<Vec2>* normals) {
  if (grid_dirty_) rebuild_grid();
  const Rect2 b0 = shape_bounds(shape, {0, 0});
  // Sub-steps no longer than half the body's smallest extent, so nothing tunnels through.
  const double extent = std::max(0.5, std::min(b0.size.x, b0.size.y) * 0.5);
  // A 16 by 16 body has extent 8, so a motion of 20 takes 3 steps. Zero motion still takes one,
  // which pushes the body out of an existing overlap.
  const int substeps = std::clamp(int(std::ceil(motion.length() / extent)), 1, 64);
  Vec2 pos = origin;
  Vec2 remaining = motion;
  std::vector<int> near;
  for (int i = 0; i < substeps; ++i) {
    // What is left is divided anew each time, because a contact may have shortened it; the last
    // step takes all of it.
    const Vec2 step = remaining / double(substeps - i);
    pos += step;
    remaining -= step;
    // Push out of every rectangle hit; a few rounds settle corners.
    for (int round = 0; round < 4; ++round) {
      const Rect2 bounds = shape_bounds(shape, pos);
      candidates({bounds.position - Vec2{1, 1}, bounds.size + Vec2{2, 2}}, near);
      double best_depth = 0;
      Vec2 best_normal;
      for (int idx : near) {
        const StaticBox& box = boxes_[size_t(idx)];
        if (!(box.layer & mask)) continue;
        Vec2 n;
        double d;
        // Only the deepest hit is resolved per round, since moving out of it changes the other
        // depths. Equal depths go to the lowest index, which is why candidates are sorted.
        if (penetration(shape, pos, box.rect, n, d) && d > best_depth) {
          best_depth = d;
          best_normal = n;
        }
      }
      if (best_depth <= 0) break;
      pos += best_normal * best_depth;
      // Removing the part that heads into the surface leaves the motion along it, which makes the
      // slide.
      const double into = remaining.dot(best_normal);
      if (into < 0) remaining -= best_normal * into;
      if (normals) {
        bool known = false;
        // Resting on one floor through many steps reports its normal once.
        for (const Vec2& n : *normals) known = known || (n - best_normal).length_squared() < 1e-12;
        if (!known) normals->push_back(best_normal);
      }
    }
  }
  return pos - origin;
}

void PhysicsWorld::update_areas() {
  // Working on copies lets listeners add or remove bodies and areas while the loops run.
  auto areas = areas_;
  auto bodies = bodies_;
  for (auto& ah : areas) {
    Area2D* area = ah.get();
    if (!area || !area->is_inside_tree()) continue;
    std::vector<Handle<CharacterBody2D>> now;
    // With monitoring off or the area disabled, `now` stays empty, so the bodies inside are
    // reported as exited.
    if (area->monitoring && !area->disabled) {
      const Vec2 ao = area->global_position();
      for (auto& bh : bodies) {
        CharacterBody2D* body = bh.get();
        if (!body || body->disabled || !body->is_inside_tree()) continue;
        if (!(body->collision_layer & area->collision_mask)) continue;
        const Vec2 bo = body->global_position();
        bool hit = false;
        for (const Shape2D& as : area->shapes) {
          for (const Shape2D& bs : body->shapes) hit = hit || shapes_overlap(bs, bo, as, ao);
        }
        if (hit) now.push_back(bh);
      }
    }
    // Entries keep the order of the earlier ones, newcomers after.
    std::vector<Handle<CharacterBody2D>> kept, entered, left;
    for (auto& h : area->inside_) {
      // A destroyed body is dropped without body_exited, as there is no node left to pass.
      if (!h) continue;
      const bool still = std::any_of(now.begin(), now.end(), [&](auto& n) { return n == h; });
      (still ? kept : left).push_back(h);
    }
    for (auto& h : now) {
      const bool known = std::any_of(kept.begin(), kept.end(), [&](auto& k) { return k == h; });
      if (!known) entered.push_back(h);
    }
    // Updated before any signal, so listeners already see the new state. With A and B inside
    // before and C and B now, inside_ becomes B, C; then A is reported as exited and C as entered.
    area->inside_ = kept;
    area->inside_.insert(area->inside_.end(), entered.begin(), entered.end());
    auto alive = ah;
    for (auto& h : left) {
      // A listener may destroy the area, so its handle is tested again before each emit.
      if (!alive) break;
      if (Node* b = h.get()) area->body_exited.emit(b);
    }
    for (auto& h : entered) {
      if (!alive) break;
      if (Node* b = h.get()) area->body_entered.emit(b);
    }
  }
}

}  // namespace tolvary
