/*
 * Measures UTF-8 text and cuts it into runs for drawing, on top of SDL_ttf handles opened lazily
 * and kept one per pixel size. Measuring and glyph lookups go through `handle`, so the first use
 * of a size opens the file. `measure` answers from a cache, and on a miss either sizes the whole
 * text at once or adds up the widths of `runs`. A failed open is remembered and turns later
 * measurements into zeros.
 */
#include "engine/font.h"

#include <SDL_ttf.h>

#include "base/file_io.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/resources.h"
#include "engine/sdl_backend.h"

namespace tolvary {

namespace {
constexpr size_t MEASURE_CACHE_MAX = 8192;
}

// The lead byte gives the length, then each further byte adds six bits. For C3 A9, C3 >> 5 is 6,
// so two bytes: C3 & 1F is 3, and 3 << 6 | 29 gives U+00E9.
char32_t next_code_point(const std::string& s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    // Skips the lead byte only, so the byte that broke the sequence is decoded on its own next
    // time.
    if ((b(i + size_t(k)) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + size_t(k)) & 0x3F);
  }
  i += size_t(len);
  return cp;
}

Font::Font(std::string path) : path_(std::move(path)) {}
Font::Font(std::string path, Options options) : path_(std::move(path)), options_(options) {}

Font::~Font() {
  // Once SDL_ttf has shut down its fonts can no longer be closed, which can happen to a font that
  // lives until process exit.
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
    // One failure stops further opens at any size, so the warning is logged once per font.
    failed_ = true;
    log_warning(strf("Police introuvable : %s", path_.c_str()));
    return nullptr;
  }
  TTF_SetFontHinting(f, options_.hinting ? TTF_HINTING_MONO : TTF_HINTING_NONE);
  sizes_[size] = f;
  return f;
}

bool Font::valid() const {
  return handle(16) != nullptr;
}

bool Font::has_glyph(char32_t cp, int size) const {
  auto* f = static_cast<TTF_Font*>(handle(size));
  return f && TTF_GlyphIsProvided32(f, Uint32(cp)) != 0;
}

Vec2 Font::measure_raw(const std::string& text, int size) const {
  auto* f = static_cast<TTF_Font*>(handle(size));
  // Empty text keeps the font's height, so an empty line still takes up room.
  if (!f || text.empty()) return {0, f ? double(TTF_FontHeight(f)) : 0.0};
  int w = 0, h = 0;
  TTF_SizeUTF8(f, text.c_str(), &w, &h);
  return {double(w), double(h)};
}

std::vector<Font::Run> Font::runs(const std::string& text, int size) const {
  std::vector<Run> out;
  if (plain()) {
    out.push_back({this, text, 0, measure_raw(text, size).x});
    return out;
  }
  // Cut where the drawing font changes; spaces are runs of their own when widened.
  double x = 0;
  std::string cur;
  const Font* cur_font = nullptr;
  bool have = false;
  auto flush = [&] {
    if (!have) return;
    double w = 0;
    if (cur_font) {
      w = cur_font->measure_raw(cur, size).x;
    } else {
      // A widened space is one byte, so the byte count is the number of spaces: two spaces of 8 px
      // with 3 extra give 22.
      w = (measure_raw(" ", size).x + options_.extra_space) * double(cur.size());
    }
    out.push_back({cur_font, cur, x, w});
    x += w;
    cur.clear();
    have = false;
  };
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = next_code_point(text, i);
    const Font* f = this;
    if (cp == U' ' && options_.extra_space != 0) {
      f = nullptr;
    } else if (options_.fallback && !has_glyph(cp, size) && options_.fallback->has_glyph(cp, size)) {
      f = options_.fallback;
    }
    // Must run before `cur_font` changes, since `flush` measures with the old font.
    if (have && f != cur_font) flush();
    cur_font = f;
    have = true;
    cur.append(text, start, i - start);
  }
  flush();
  return out;
}

Vec2 Font::measure(const std::string& text, int size) const {
  std::string key = std::to_string(size);
  key += '|';
  key += text;
  if (auto it = measures_.find(key); it != measures_.end()) return it->second;
  ++measure_calls_;
  Vec2 m;
  if (plain()) {
    m = measure_raw(text, size);
  } else {
    // The height comes from this font even when a run uses the fallback.
    m = {0, double(line_height(size))};
    for (const Run& r : runs(text, size)) m.x += r.width;
  }
  if (measures_.size() >= MEASURE_CACHE_MAX) measures_.clear();
  measures_.emplace(std::move(key), m);
  return m;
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
    // Nothing was found: the path is still returned, so the failed open names it in the log.
    return std::string("fonts/unifont.otf");
  }());
  return font;
}

}  // namespace tolvary
