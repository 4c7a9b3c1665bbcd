// A TrueType/OpenType font drawn without antialiasing, opened once per size. The game's
// font is GNU Unifont (`default_font`), looked up in the resource roots ("fonts/unifont.otf")
// and then in the system's font folders.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/math.h"

namespace tolvary {

class Font {
 public:
  explicit Font(std::string path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  // False when the file could not be opened (text then draws nothing and measures 0).
  bool valid() const;
  // Width and height of one line of text at that pixel size.
  Vec2 measure(const std::string& text, int size) const;
  int line_height(int size) const;

  // The backend's handle for a size (an opaque TTF_Font*).
  void* handle(int size) const;

 private:
  std::string path_;
  mutable std::map<int, void*> sizes_;
  mutable bool failed_ = false;
};

// Unifont, shared for the life of the process.
const Font& default_font();

}  // namespace tolvary
