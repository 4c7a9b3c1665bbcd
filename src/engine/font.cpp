#include "engine/font.h"

#include <SDL_ttf.h>

#include "base/file_io.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/resources.h"
#include "engine/sdl_backend.h"

namespace tolvary {

Font::Font(std::string path) : path_(std::move(path)) {}

Font::~Font() {
  if (!TTF_WasInit()) return;
  for (auto& [size, f] : sizes_) TTF_CloseFont(static_cast<TTF_Font*>(f));
}

void* Font::handle(int size) const {
  if (failed_) return nullptr;
  size = std::clamp(size, 1, 512);
  auto it = sizes_.find(size);
  if (it != sizes_.end()) return it->second;
  ensure_sdl();
  TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
  if (!f) {
    failed_ = true;
    log_warning(strf("Police introuvable : %s", path_.c_str()));
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_MONO);
  sizes_[size] = f;
  return f;
}

bool Font::valid() const {
  return handle(16) != nullptr;
}

Vec2 Font::measure(const std::string& text, int size) const {
  auto* f = static_cast<TTF_Font*>(handle(size));
  if (!f || text.empty()) return {0, f ? double(TTF_FontHeight(f)) : 0.0};
  int w = 0, h = 0;
  TTF_SizeUTF8(f, text.c_str(), &w, &h);
  return {double(w), double(h)};
}

int Font::line_height(int size) const {
  auto* f = static_cast<TTF_Font*>(handle(size));
  return f ? TTF_FontHeight(f) : 0;
}

const Font& default_font() {
  static const Font font([] {
    for (const char* candidate : {"fonts/unifont.otf", "fonts/unifont.ttf"}) {
      const std::string p = resolve_resource(candidate);
      if (!p.empty()) return p;
    }
    for (const char* sys : {"/usr/share/fonts/opentype/unifont/unifont.otf",
                            "/usr/share/fonts/truetype/unifont/unifont.ttf"}) {
      if (file_exists(sys)) return std::string(sys);
    }
    return std::string("fonts/unifont.otf");
  }());
  return font;
}

}  // namespace tolvary
