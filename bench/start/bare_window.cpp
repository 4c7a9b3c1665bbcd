// The floor of a start: a program that only opens the game's window as the game does (the
// same driver choice, sub-systems, hint, flags, size, renderer and view-sized target), draws
// one cleared frame through the target, presents it and ends. Linked with SDL alone.
//   tolvary_bare_window [WIDTH HEIGHT]   (the game's desktop window, 540 x 960, by default)
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool bare_no_display() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return !(x && *x) && !(wl && *wl);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960;
  if (argc >= 3) {
    width = std::atoi(argv[1]);
    height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0) {
      std::fprintf(stderr, "Taille de fenêtre invalide.\n");
      return 2;
    }
  }
  const bool headless = bare_no_display();
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "Affichage indisponible : %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  const int view_w = 720, view_h = 1280;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;
  if (headless) {
    // With no display the game draws on a view-sized surface with the software renderer.
    surface = SDL_CreateRGBSurfaceWithFormat(0, view_w, view_h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
  } else {
    window = SDL_CreateWindow("Tolvary", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      std::fprintf(stderr, "Fenêtre impossible à ouvrir : %s\n", SDL_GetError());
      return 1;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
      target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, view_w,
                                 view_h);
      if (target) SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);
    }
  }
  if (!renderer) {
    std::fprintf(stderr, "Rendu impossible : %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // One frame: the view cleared on its target, then copied letterboxed into the window.
  if (target) SDL_SetRenderTarget(renderer, target);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (headless) {
    SDL_RenderFlush(renderer);
  } else {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    int out_w = width, out_h = height;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const double scale = std::min(double(out_w) / view_w, double(out_h) / view_h);
    const int w = int(view_w * scale), h = int(view_h * scale);
    const SDL_Rect box{(out_w - w) / 2, (out_h - h) / 2, w, h};
    SDL_RenderCopy(renderer, target, nullptr, &box);
    SDL_RenderPresent(renderer);
  }
  // The moment the start is timed to: the first frame is shown.
  std::puts("frame");
  std::fflush(stdout);
  // The same close as the game's: the drawing objects go, the process ends.
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  if (target) SDL_DestroyTexture(target);
  SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (window) SDL_DestroyWindow(window);
  return 0;
}
