/*
 * Cuts sheets and strips into named animations and plays the one that fits the layout, facing,
 * walking state and mood. The setup functions combine reset, a cached frame set and use, which
 * places the pivot and starts an animation. After that, animate feeds in direction and speed, and
 * choose_animation maps them to a name the current layout knows. Frame sets are shared between
 * sprites, so a set must not change once it is cached; scale, flip and offset belong to the
 * sprite's own nodes.
 */
#include "client/creature/sheet_sprite.h"

#include <cmath>
#include <map>

#include "base/strings.h"
#include "client/creature/art_pickers.h"
#include "engine/resources.h"

namespace tolvary {

namespace {

const char* const DIRECTIONS[] = {"down", "up", "left", "right"};
// Row-sheet sides, in the order of the rows from an animation's first row.
const char* const SIDES[] = {"down", "right", "up", "left"};
constexpr int VOST_MAX_CELLS = 12;

struct FrameSet {
  std::shared_ptr<SpriteFrames> frames;
  Vec2 pivot;
};

// Holds plain sheets, strips, pet kits and row sheets together. The prefixes strip|, pet| and
// vost| keep their keys apart, and a plain sheet adds its frame size, so one sheet cut at 16 and
// at 32 makes two entries.
std::map<std::string, FrameSet>& frame_cache() {
  static std::map<std::string, FrameSet> cache;
  return cache;
}

std::map<std::string, FrameSet>& tux_cache() {
  static std::map<std::string, FrameSet> cache;
  return cache;
}

// A texture without a resource path is known by its identity.
std::string texture_key(const TextureRef& t) {
  return t->path().empty() ? strf("%p", static_cast<const void*>(t.get())) : t->path();
}

// Pixels can be read unless the texture is a stand-in for a missing file.
bool readable(const TextureRef& t) {
  return t && !t->is_placeholder() && !t->image().empty();
}

void add_cells(SpriteFrames& set, const std::string& name, const TextureRef& tex, Vec2 cell,
               double fps, bool loop) {
  set.add_animation(name, fps, loop);
  // A strip 224 wide with cells of 32 gives 7 frames; one narrower than a cell still gives one.
  // The inner max avoids a division by zero.
  const int n = std::max(1, static_cast<int>(tex->width() / std::max(1.0, cell.x)));
  for (int i = 0; i < n; ++i) set.add_frame(name, tex, Rect2{{i * cell.x, 0}, cell});
}

}  // namespace

std::string SheetSprite::dir_name(Vec2 v) {
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? "right" : "left";
  return v.y >= 0 ? "down" : "up";
}

std::shared_ptr<SpriteFrames> SheetSprite::frames_for(const TextureRef& sheet, int frame) {
  if (!sheet) return nullptr;
  frame = std::max(1, frame);
  const std::string key = strf("%s|%d", texture_key(sheet).c_str(), frame);
  auto& cache = frame_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second.frames;
  auto set = std::make_shared<SpriteFrames>();
  // Each column is a direction and each row a walk step: a sheet 96 high cut at 32 has 3 rows. The
  // idle animation is just the top cell.
  const int rows = std::clamp(sheet->height() / frame, 1, MAX_WALK_FRAMES);
  for (int col = 0; col < 4; ++col) {
    const std::string walk = std::string("walk_") + DIRECTIONS[col];
    const std::string idle = std::string("idle_") + DIRECTIONS[col];
    set->add_animation(walk, 8, true);
    set->add_animation(idle, 8, false);
    for (int row = 0; row < rows; ++row)
      set->add_frame(walk, sheet, Rect2(col * frame, row * frame, frame, frame));
    set->add_frame(idle, sheet, Rect2(col * frame, 0, frame, frame));
  }
  cache[key] = {set, {frame / 2.0, static_cast<double>(frame)}};
  return set;
}

void SheetSprite::reset() {
  if (!shadow) {
    auto s = std::make_unique<Sprite2D>("Shadow");
    s->texture = load_texture(SHADOW_PATH);
    s->centered = true;
    s->position = {0, -1};
    s->self_modulate = Color{1, 1, 1, 0.55f};
    shadow = static_cast<Sprite2D*>(add_child(std::move(s)));
  }
  if (!anim) {
    auto a = std::make_unique<AnimatedSprite2D>("Anim");
    a->centered = false;
    anim = static_cast<AnimatedSprite2D*>(add_child(std::move(a)));
  }
  // With no layout, choose_animation does nothing until use sets one. The scales and flip are
  // cleared too, so that nothing carries over from the previous layout.
  layout_ = Layout::None;
  anim->scale = {1, 1};
  shadow->scale = {1, 1};
  anim->flip_h = false;
}

void SheetSprite::use(Layout layout, std::shared_ptr<SpriteFrames> frames, Vec2 pivot) {
  layout_ = layout;
  pivot_ = pivot;
  anim->frames = std::move(frames);
  // The frames are not centred, so shifting by the pivot puts the feet on the node's origin: a
  // pivot of (16, 31) draws from (-16, -31).
  anim->offset = {-pivot.x, -pivot.y};
  choose_animation();
}

void SheetSprite::setup(TextureRef sheet, int frame) {
  reset();
  // A null sheet leaves the layout at None, which stops further animation changes; setup_tux, by
  // contrast, returns before reset and keeps the old look.
  if (!sheet) return;
  frame = std::max(1, frame);
  use(Layout::Sheet, frames_for(sheet, frame), {frame / 2.0, static_cast<double>(frame)});
}

void SheetSprite::setup_strip(TextureRef idle, TextureRef move, Vec2 cell, Vec2 pivot) {
  reset();
  if (!idle || !move) return;
  const std::string key = "strip|" + texture_key(idle);
  auto& cache = frame_cache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto set = std::make_shared<SpriteFrames>();
    add_cells(*set, "idle", idle, cell, 7, true);
    add_cells(*set, "walk", move, cell, 12, true);
    it = cache.emplace(key, FrameSet{set, pivot}).first;
  }
  use(Layout::Strip, it->second.frames, pivot);
}

void SheetSprite::setup_tux(TextureRef sheet) {
  if (!sheet) return;
  const std::string key = texture_key(sheet);
  auto& cache = tux_cache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto set = std::make_shared<SpriteFrames>();
    set->add_frame("front", sheet, Rect2(0, 0, 64, 64));
    set->add_frame("back", sheet, Rect2(64, 0, 64, 64));
    // The pivot is the bottom centre of the front pose's opaque pixels.
    Vec2 pivot{32, 64};
    if (readable(sheet)) {
      const Image& img = sheet->image();
      // The box starts inside out, so x1 stays -1 when no pixel is opaque and the default pivot
      // holds. Opaque columns 10 to 53 give 10 + 44 / 2 = 32; a lowest row of 61 gives 62, the
      // edge beneath it.
      int x0 = 64, y0 = 64, x1 = -1, y1 = -1;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          if (img.get_pixel(x, y).a > 0) {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      if (x1 >= 0) pivot = {static_cast<double>(x0 + (x1 - x0 + 1) / 2), y1 + 1.0};
    }
    it = cache.emplace(key, FrameSet{set, pivot}).first;
  }
  // reset puts both scales back to 1, so the layout's own scales have to come after it.
  reset();
  anim->scale = {TUX_SCALE, TUX_SCALE};
  shadow->scale = {1.6, 1.2};
  use(Layout::Tux, it->second.frames, it->second.pivot);
}

void SheetSprite::setup_pet(const SpeciesData& species, Stage stage) {
  const bool egg = static_cast<int>(stage) <= static_cast<int>(Stage::EGG);
  const std::string key = strf("pet|%s|%s", species.pet_kit.c_str(),
                               std::string(SpeciesData::pet_stage(stage)).c_str());
  auto& cache = frame_cache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    // A kit without an idle strip returns before reset, so the sprite keeps its look, and nothing
    // is cached, so a later call tries again.
    if (!pet_strip(species, stage, "idle")) return;
    auto set = std::make_shared<SpriteFrames>();
    std::vector<std::string> names;
    if (egg) {
      names = {"idle", "hatch"};
    } else {
      for (std::string_view a : PET_ANIMS) names.emplace_back(a);
    }
    for (const std::string& name : names) {
      TextureRef strip = pet_strip(species, stage, name);
      if (!strip) continue;  // a strip the kit lacks is skipped
      const bool fast = name == "hatch" || starts_with(name, "walk");
      add_cells(*set, name, strip, {32, 32}, fast ? 8 : 5, name != "hatch");
    }
    it = cache.emplace(key, FrameSet{set, {16, 31}}).first;
  }
  reset();
  anim->scale = {PET_SCALE, PET_SCALE};
  shadow->scale = {1.3, 1.0};
  use(Layout::Pet, it->second.frames, it->second.pivot);
}

void SheetSprite::setup_vost(const SpeciesData& species) {
  const std::string key = "vost|" + species.vost_kit;
  auto& cache = frame_cache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    TextureRef sheet = vost_sheet(species);
    if (!sheet) return;
    const bool pixels = readable(sheet);
    auto set = std::make_shared<SpriteFrames>();
    for (const auto& [action, first] : VOST_ROWS) {
      for (int side = 0; side < 4; ++side) {
        const std::string name = strf("%s_%s", std::string(action).c_str(), SIDES[side]);
        // An action's four sides follow its first row: with a first row of 4, up is side 2 and so
        // row 6.
        const int y = (first + side) * VOST_CELL;
        for (int c = 0; c < VOST_MAX_CELLS; ++c) {
          // A blank cell (or one past the right edge) ends the animation.
          if (pixels && sheet->image().is_region_blank(c * VOST_CELL, y, VOST_CELL, VOST_CELL))
            break;
          // Added along with its first cell, so a blank row leaves no animation and
          // choose_animation passes over it. When the pixels cannot be read, no cell counts as
          // blank and all 12 are taken.
          if (c == 0) set->add_animation(name, action == "sleep" ? 8 : 12, true);
          set->add_frame(name, sheet, Rect2(c * VOST_CELL, y, VOST_CELL, VOST_CELL));
        }
      }
    }
    // The feet are the lowest opaque row of the idle-down cell.
    Vec2 pivot{16, 27};
    if (pixels) {
      const int top = 4 * VOST_CELL;
      for (int y = VOST_CELL - 1; y >= 0; --y)
        if (!sheet->image().is_region_blank(0, top + y, VOST_CELL, 1)) {
          pivot = {16, static_cast<double>(y)};
          break;
        }
    }
    it = cache.emplace(key, FrameSet{set, pivot}).first;
  }
  reset();
  anim->scale = {PET_SCALE, PET_SCALE};
  shadow->scale = {1.2, 1.0};
  use(Layout::Vost, it->second.frames, it->second.pivot);
}

void SheetSprite::set_pet_scale(double k) {
  if (layout_ != Layout::Pet && layout_ != Layout::Vost) return;
  anim->scale = {k, k};
  shadow->scale = Vec2{1.3, 1.0} * (k / PET_SCALE);
}

void SheetSprite::animate(Vec2 dir, bool moving, double speed) {
  // A near-zero direction keeps the last facing, so a creature that stops goes on looking the same
  // way.
  if (dir.length() > 0.01) facing = dir.normalized();
  walking_ = moving;
  if (anim) anim->speed_scale = speed;
  choose_animation();
}

void SheetSprite::choose_animation() {
  if (!anim || !anim->frames) return;
  std::string name;
  switch (layout_) {
    case Layout::None:
      return;
    case Layout::Sheet:
      name = (walking_ ? "walk_" : "idle_") + dir_name(facing);
      break;
    case Layout::Strip:
      name = walking_ ? "walk" : "idle";
      if (std::fabs(facing.x) > 0.01) anim->flip_h = facing.x < 0;  // the art faces right
      break;
    case Layout::Tux:
      name = dir_name(facing) == "up" ? "back" : "front";
      if (std::fabs(facing.x) > 0.01) anim->flip_h = facing.x > 0;  // the art faces left
      break;
    case Layout::Pet:
      // A mood beats walking, but only if the kit has a strip of that name.
      if (!mood.empty() && anim->frames->has_animation(mood))
        name = mood;
      else if (walking_)
        name = facing.x < 0 ? "walk_left" : "walk_right";
      else
        name = "idle";
      break;
    case Layout::Vost: {
      std::string action = walking_ ? "walk" : "idle";
      if (mood == "happy" || mood == "play" || mood == "eat") action = "happy";
      if (mood == "sleep") action = "sleep";
      name = action + "_" + dir_name(facing);
      break;
    }
  }
  // A name the art lacks leaves the current animation as it is.
  if (!anim->frames->has_animation(name)) return;
  // Reached on each animate call, so playing without this test would start the animation over and
  // hold it on its first frame.
  if (anim->animation() != name || !anim->is_playing()) anim->play(name);
}

void SheetSprite::hop(double height) {
  if (!anim) return;
  if (_hop_tween) _hop_tween->kill();
  // A hop cut short may have left the body in the air; the next one starts from the ground.
  anim->position.y = 0;
  _hop_tween = create_tween(this);
  if (!_hop_tween) return;
  const double x = anim->position.x;
  _hop_tween->tween_property(anim, &Node2D::position, Vec2{x, -height}, 0.12)
      ->set_trans(Trans::Quad)
      ->set_ease(Ease::Out);
  _hop_tween->tween_property(anim, &Node2D::position, Vec2{x, 0.0}, 0.16)
      ->set_trans(Trans::Quad)
      ->set_ease(Ease::In);
}

void SheetSprite::process(double dt) {
  if (layout_ != Layout::Tux || !anim) return;
  const double speed = anim->speed_scale;
  // speed_scale paces this motion as well as the frames; a zero or negative value falls back to
  // plain time.
  clock_ += speed > 0 ? dt * speed : dt;
  if (walking_) {
    // While a hop runs, its tween owns the height. Otherwise the absolute sine gives a bounce of
    // up to 2.5 px, one every pi / 11, about 0.29 s, at speed 1.
    if (!hopping()) anim->position.y = -2.5 * std::fabs(std::sin(11 * clock_));
    anim->scale = {TUX_SCALE, TUX_SCALE};
  } else {
    if (!hopping()) anim->position.y = 0;
    // Breathing stretches one way as it shrinks the other: at b = 0.035 the body is 3.5 % taller
    // and 1.75 % narrower.
    const double b = 0.035 * std::sin(2.6 * clock_);
    anim->scale = {TUX_SCALE * (1 - b / 2), TUX_SCALE * (1 + b)};
  }
}

}  // namespace tolvary
