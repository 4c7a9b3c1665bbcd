/*
 * Draws still and animated pictures in a node's local space and keeps the named frame lists that
 * animations read. An animated sprite looks its frames up by name and index each time it advances
 * or draws, so a missing set, animation or frame simply shows nothing. Playback state is the
 * current frame plus a fractional progress through it; the per-frame process step moves both on,
 * and drawing only reads them.
 */
#include "engine/sprite.h"

#include <cmath>

namespace tolvary {

namespace {
// Where a picture of `size` lands in local coordinates.
Rect2 placed(Vec2 size, bool centered, Vec2 offset) {
  Vec2 at = offset;
  // A centred 64x32 picture with offset (0, -16) lands with its top-left corner at (-32, -32).
  if (centered) at -= size * 0.5;
  return {at, size};
}
}  // namespace

Vec2 Sprite2D::shown_size() const {
  if (!texture) return {};
  return region_enabled ? region.size : texture->size();
}

Rect2 Sprite2D::rect() const {
  return placed(shown_size(), centered, offset);
}

void Sprite2D::draw(Canvas& canvas) const {
  if (!texture) return;
  const Rect2 src = region_enabled ? region : Rect2({0, 0}, texture->size());
  canvas.draw_texture_region(*texture, rect(), src, Color::white(), flip_h, flip_v);
}

void SpriteFrames::add_animation(const std::string& name, double fps, bool loop) {
  // An existing name is reused: its old frames go, and speed and loop flag are replaced.
  Animation& a = anims_[name];
  a.frames.clear();
  a.fps = fps;
  a.loop = loop;
}

void SpriteFrames::add_frame(const std::string& name, TextureRef texture, Rect2 region) {
  anims_[name].frames.push_back({std::move(texture), region});
}

void SpriteFrames::set_fps(const std::string& name, double fps) {
  // An unknown name is created here with no frames, so has_animation then reports it.
  anims_[name].fps = fps;
}
void SpriteFrames::set_loop(const std::string& name, bool loop) {
  anims_[name].loop = loop;
}

size_t SpriteFrames::frame_count(const std::string& name) const {
  auto it = anims_.find(name);
  return it == anims_.end() ? 0 : it->second.frames.size();
}

double SpriteFrames::fps(const std::string& name) const {
  auto it = anims_.find(name);
  return it == anims_.end() ? 0 : it->second.fps;
}

bool SpriteFrames::loops(const std::string& name) const {
  auto it = anims_.find(name);
  return it != anims_.end() && it->second.loop;
}

const SpriteFrames::Frame* SpriteFrames::frame(const std::string& name, size_t index) const {
  auto it = anims_.find(name);
  if (it == anims_.end() || index >= it->second.frames.size()) return nullptr;
  // Points into the stored vector, so it holds only until frames are added to this animation or it
  // is emptied or removed.
  return &it->second.frames[index];
}

std::vector<std::string> SpriteFrames::animation_names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : anims_) out.push_back(k);
  return out;
}

void AnimatedSprite2D::play(const std::string& animation, double custom_speed) {
  const std::string& name = animation.empty() ? animation_ : animation;
  if (name != animation_) {
    animation_ = name;
    frame_ = 0;
    progress_ = 0;
    frame_changed.emit();
  } else if (!playing_ && frames) {
    // Replaying a finished one-shot animation starts it again.
    const size_t n = frames->frame_count(animation_);
    // Finished means the last frame with progress held at 1.0, for example frame 3 of 4. An
    // animation paused partway has less progress and resumes where it was.
    if (!frames->loops(animation_) && n > 0 && frame_ + 1 >= n && progress_ >= 1.0) {
      frame_ = 0;
      progress_ = 0;
    }
  }
  custom_speed_ = custom_speed;
  playing_ = true;
}

void AnimatedSprite2D::stop() {
  playing_ = false;
  frame_ = 0;
  progress_ = 0;
}

void AnimatedSprite2D::set_animation(const std::string& name) {
  if (name == animation_) return;
  animation_ = name;
  frame_ = 0;
  progress_ = 0;
  frame_changed.emit();
}

void AnimatedSprite2D::set_frame(size_t index) {
  const size_t n = frames ? frames->frame_count(animation_) : 0;
  // An index past the end lands on the last frame; without frames it becomes 0.
  frame_ = n == 0 ? 0 : std::min(index, n - 1);
  progress_ = 0;
  frame_changed.emit();
}

void AnimatedSprite2D::internal_process(double dt) {
  if (!playing_ || !frames) return;
  const size_t n = frames->frame_count(animation_);
  const double fps = frames->fps(animation_) * speed_scale * custom_speed_;
  if (n == 0 || fps <= 0) return;
  // Progress counts in frames: at 10 fps a dt of 0.25 adds 2.5, so two frames pass and 0.5 carries
  // over to the next call.
  progress_ += dt * fps;
  // A long frame may cross several animation frames; each one counts.
  while (progress_ >= 1.0) {
    if (frame_ + 1 < n) {
      progress_ -= 1.0;
      ++frame_;
      frame_changed.emit();
    } else if (frames->loops(animation_)) {
      progress_ -= 1.0;
      frame_ = 0;
      frame_changed.emit();
      animation_looped.emit();
    } else {
      // Held at exactly 1.0 so play() can recognise a finished run. The playing flag drops before
      // the signal, so a listener may call play() to start over.
      progress_ = 1.0;
      playing_ = false;
      animation_finished.emit();
      return;
    }
    if (!playing_) return;  // a listener stopped it
  }
}

Vec2 AnimatedSprite2D::frame_size() const {
  const SpriteFrames::Frame* f = frames ? frames->frame(animation_, frame_) : nullptr;
  if (!f || !f->texture) return {};
  return f->region.size == Vec2{} ? f->texture->size() : f->region.size;
}

void AnimatedSprite2D::draw(Canvas& canvas) const {
  const SpriteFrames::Frame* f = frames ? frames->frame(animation_, frame_) : nullptr;
  if (!f || !f->texture) return;
  const Rect2 src = f->region.size == Vec2{} ? Rect2({0, 0}, f->texture->size()) : f->region;
  canvas.draw_texture_region(*f->texture, placed(src.size, centered, offset), src, Color::white(),
                             flip_h, flip_v);
}

}  // namespace tolvary
