// Pictures in the world: a Sprite2D shows a texture or a region of a sheet; SpriteFrames is a
// set of named animations (frames are sheet regions, never copies of pixels); an
// AnimatedSprite2D plays one of them. Frames advance on the frame loop's ticks, never in draw.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/canvas_item.h"
#include "engine/texture.h"

namespace tolvary {

class Sprite2D : public Node2D {
 public:
  explicit Sprite2D(std::string name = "Sprite2D") : Node2D(std::move(name)) {}

  TextureRef texture;
  // When enabled, only `region` (px of the texture) is shown.
  bool region_enabled = false;
  Rect2 region;
  // Centred pictures are drawn around the origin; else the top-left corner is at the origin.
  // `offset` then shifts the picture (a foot point at the bottom centre: (-w/2, -h) uncentred).
  bool centered = true;
  Vec2 offset;
  bool flip_h = false;
  bool flip_v = false;

  // Size of what is shown (the region, or the whole texture; 0 without a texture).
  Vec2 shown_size() const;
  // The drawn rectangle in local coordinates.
  Rect2 rect() const;
  void draw(Canvas& canvas) const override;
};

// Named animations, each a list of frames (texture + region) with a speed and a loop flag.
// Build one per art sheet and share it between sprites (hold it by shared_ptr).
class SpriteFrames {
 public:
  struct Frame {
    TextureRef texture;
    Rect2 region;  // an empty size means the whole texture
  };
  struct Animation {
    std::vector<Frame> frames;
    double fps = 5.0;
    bool loop = true;
  };

  // Adds (or empties) an animation.
  void add_animation(const std::string& name, double fps = 5.0, bool loop = true);
  bool has_animation(const std::string& name) const { return anims_.count(name) > 0; }
  void remove_animation(const std::string& name) { anims_.erase(name); }
  // Appends a frame; the animation is created when missing.
  void add_frame(const std::string& name, TextureRef texture, Rect2 region = {});
  void set_fps(const std::string& name, double fps);
  void set_loop(const std::string& name, bool loop);
  size_t frame_count(const std::string& name) const;
  double fps(const std::string& name) const;
  bool loops(const std::string& name) const;
  // nullptr when the animation or the frame does not exist.
  const Frame* frame(const std::string& name, size_t index) const;
  std::vector<std::string> animation_names() const;

 private:
  std::map<std::string, Animation> anims_;
};

class AnimatedSprite2D : public Node2D {
 public:
  explicit AnimatedSprite2D(std::string name = "AnimatedSprite2D") : Node2D(std::move(name)) {}

  std::shared_ptr<SpriteFrames> frames;
  bool centered = true;
  Vec2 offset;
  bool flip_h = false;
  bool flip_v = false;
  // Multiplies the animation's fps; 0 holds the current frame.
  double speed_scale = 1.0;

  // Starts an animation ("" replays the current one). Playing the animation already playing
  // keeps its frame; another one starts at frame 0. A custom speed multiplies speed_scale.
  void play(const std::string& animation = "", double custom_speed = 1.0);
  // Stops and rewinds to frame 0.
  void stop();
  // Stops where it is.
  void pause() { playing_ = false; }
  bool is_playing() const { return playing_; }
  const std::string& animation() const { return animation_; }
  // Changes the animation without playing it (frame 0).
  void set_animation(const std::string& name);
  size_t frame() const { return frame_; }
  void set_frame(size_t index);
  // Progress through the current frame, 0..1.
  double frame_progress() const { return progress_; }

  // A non-looping animation reached its last frame's end.
  Signal<> animation_finished;
  // A looping animation wrapped around.
  Signal<> animation_looped;
  Signal<> frame_changed;

  Vec2 frame_size() const;
  void draw(Canvas& canvas) const override;

 protected:
  void internal_process(double dt) override;

 private:
  std::string animation_ = "default";
  size_t frame_ = 0;
  double progress_ = 0;
  double custom_speed_ = 1.0;
  bool playing_ = false;
};

}  // namespace tolvary
