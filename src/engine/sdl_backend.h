// Internal to the engine: the SDL side of textures and renderers. Never included by game code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/texture.h"

namespace tolvary {

// Renderers are counted so a texture knows whether the renderer it was uploaded to still
// exists (SDL frees a renderer's textures with it).
bool renderer_alive(uint64_t generation);
void mark_renderer(uint64_t generation, bool alive);

struct Texture::Gpu {
  SDL_Texture* texture = nullptr;
  uint64_t generation = 0;
  // Made on demand from the same pixels: mirrored left-right, upside down and both (so a
  // mirrored draw is a plain copy), and one copy with a colour already multiplied in (so a
  // magnified opaque draw is a plain stretch).
  SDL_Texture* mirrored[3] = {nullptr, nullptr, nullptr};
  SDL_Texture* tinted = nullptr;
  uint32_t tint = 0;
  // Pixels in the drawing surface's layout, for copies the canvas makes itself: the picture
  // plain and mirrored (indexed like the copies above, plain first), and the tinted copy's.
  std::vector<uint32_t> pixels[4], tinted_pixels;
  uint64_t tinted_frame = 0;
  ~Gpu() {
    if (!renderer_alive(generation)) return;
    for (SDL_Texture* t : {texture, mirrored[0], mirrored[1], mirrored[2], tinted})
      if (t) SDL_DestroyTexture(t);
  }
};

// An RGBA surface view of an image's bytes (no copy; the image must outlive it).
SDL_Surface* surface_of(const Image& image);

// Makes sure the video subsystem (dummy driver when there is no display), the image loader
// and the font library are started; idempotent.
bool ensure_sdl();

}  // namespace tolvary
