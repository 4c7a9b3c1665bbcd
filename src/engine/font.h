// A TrueType/OpenType font drawn without antialiasing, opened once per size. The game's
// font is GNU Unifont (`default_font`), looked up in the resource roots ("fonts/unifont.otf")
// and then in the system's font folders.
//
// A font may name a fallback: a glyph its file lacks is drawn (and measured) with the fallback
// instead, so a skin font never shows holes. It may also widen the space character. Text is
// then cut into runs (`runs`): stretches drawn with one font, and spaces.
//
// Measurements are cached per (size, text): a label that did not change never measures again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace tolvary {

class Font {
 public:
  struct Options {
    const Font* fallback = nullptr;  // must outlive this font
    int extra_space = 0;             // px added to every space character
    bool hinting = true;             // monochrome hinting; off draws the outlines as they are
  };

  explicit Font(std::string path);
  Font(std::string path, Options options);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  const Options& options() const { return options_; }
  // False when the file could not be opened (text then draws nothing and measures 0).
  bool valid() const;
  // Width and height of one line of text at that pixel size (cached).
  Vec2 measure(const std::string& text, int size) const;
  int line_height(int size) const;

  // One stretch of a line drawn with one font: `font` nullptr for a (widened) space.
  struct Run {
    const Font* font;
    std::string text;
    double x;      // left edge from the start of the line
    double width;  // advance
  };
  // The line cut into runs; a single run when there is no fallback and no extra space.
  std::vector<Run> runs(const std::string& text, int size) const;

  // The backend's handle for a size (an opaque TTF_Font*).
  void* handle(int size) const;
  // The file has a glyph for that code point.
  bool has_glyph(char32_t code_point, int size) const;

  // Drops the measurement cache (tests count measurements through it).
  void clear_cache() const { measures_.clear(); }
  size_t measure_calls() const { return measure_calls_; }

 private:
  Vec2 measure_raw(const std::string& text, int size) const;
  bool plain() const { return !options_.fallback && options_.extra_space == 0; }

  std::string path_;
  Options options_;
  mutable std::map<int, void*> sizes_;
  mutable bool failed_ = false;
  mutable std::unordered_map<std::string, Vec2> measures_;
  mutable size_t measure_calls_ = 0;  // measurements not answered from the cache
};

// Unifont, shared for the life of the process.
const Font& default_font();

// The next code point of a UTF-8 text from byte `i` (advanced past it); U+FFFD for a bad byte.
char32_t next_code_point(const std::string& text, size_t& i);

}  // namespace tolvary
