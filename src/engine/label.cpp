/*
 * Turns a label's text into measured lines and paints them. wrap_text does the breaking; lines()
 * caches its result with one width per line, and minimum_size, size_changed and draw go through
 * that cache. Setters that change the text or how it breaks drop the cache first and then call
 * update_minimum_size, so a size query from there already sees the new state. The cache fields are
 * mutable because layout happens on demand inside const methods.
 */
#include "engine/label.h"

#include <cmath>

namespace tolvary {

namespace {

// Splits a word that is wider than the line between characters.
void cut_word(const Font& font, int size, const std::string& word, double width,
              std::vector<std::string>& out) {
  // The first character of a piece is taken without a width test, so a line narrower than one
  // character still makes progress. At least one piece is pushed, which lets wrap_text call
  // parts.back(). With room for two characters, "abcde" gives "ab", "cd", "e".
  std::string cur;
  for (size_t i = 0; i < word.size();) {
    const size_t start = i;
    next_code_point(word, i);
    std::string next = cur + word.substr(start, i - start);
    if (!cur.empty() && font.measure(next, size).x > width) {
      out.push_back(cur);
      cur = word.substr(start, i - start);
    } else {
      cur = std::move(next);
    }
  }
  out.push_back(cur);
}

}  // namespace

// The result holds at least one line: empty text gives one empty line, and "a\n" gives "a" and "".
std::vector<std::string> wrap_text(const Font& font, int size, const std::string& text,
                                   double width) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? nl : nl - start);
    if (width <= 0 || font.measure(para, size).x <= width) {
      out.push_back(para);
    } else {
      std::string line;
      size_t i = 0;
      // The <= lets a paragraph that ends in a space yield a last empty word, which keeps that
      // space when it fits.
      while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        if (sp == std::string::npos) sp = para.size();
        const std::string word = para.substr(i, sp - i);
        const std::string joined = line.empty() ? word : line + " " + word;
        if (line.empty() || font.measure(joined, size).x <= width) {
          line = joined;
        } else {
          out.push_back(line);
          line = word;
        }
        // Only a lone word can be too wide here. Its full pieces go out at once; the last stays
        // open so that the next word may join it.
        if (font.measure(line, size).x > width) {
          std::vector<std::string> parts;
          cut_word(font, size, line, width, parts);
          for (size_t k = 0; k + 1 < parts.size(); ++k) out.push_back(parts[k]);
          line = parts.back();
        }
        i = sp + 1;
      }
      out.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

Label::Label(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {
  mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  lines_valid_ = false;
  update_minimum_size();
}

void Label::set_autowrap(bool on) {
  if (on == autowrap_) return;
  autowrap_ = on;
  lines_valid_ = false;
  update_minimum_size();
}

void Label::set_clip_text(bool on) {
  if (on == clip_text_) return;
  clip_text_ = on;
  lines_valid_ = false;
  update_minimum_size();
}

double Label::wrap_width() const {
  // 0 makes wrap_text break only at "\n". Until the label has a width, the custom minimum stands
  // in for it.
  if (!autowrap_) return 0;
  return size.x > 0 ? size.x : custom_minimum_size.x;
}

const std::vector<std::string>& Label::lines() const {
  const Font& font = get_theme_font();
  const int fs = get_theme_font_size();
  const double w = wrap_width();
  // Font, size and width are compared on each call, so a theme or size change is noticed without a
  // notification. The returned reference shows the new lines after the next rebuild.
  if (lines_valid_ && lines_font_ == &font && lines_size_ == fs && lines_width_ == w) {
    return lines_;
  }
  lines_ = wrap_text(font, fs, text_, w);
  if (clip_text_ && lines_.size() > 1) lines_.resize(1);
  widths_.clear();
  for (const auto& l : lines_) widths_.push_back(font.measure(l, fs).x);
  lines_font_ = &font;
  lines_size_ = fs;
  lines_width_ = w;
  lines_valid_ = true;
  return lines_;
}

Vec2 Label::minimum_size() const {
  // This call must come before widths_ is read, since it is what fills it.
  const auto& ls = lines();
  const double lh = get_theme_font().line_height(get_theme_font_size());
  double w = 0;
  for (double x : widths_) w = std::max(w, x);
  if (autowrap_ || clip_text_) w = 0;  // the width comes from outside
  return {w, lh * double(text_.empty() ? 1 : ls.size())};
}

void Label::size_changed() {
  // A wrapped label's height follows its width.
  if (autowrap_ && lines_valid_ && lines_width_ != wrap_width()) {
    const size_t before = lines_.size();
    lines();
    if (lines_.size() != before) update_minimum_size();
  }
}

void Label::draw(Canvas& canvas) const {
  if (text_.empty()) return;
  const Font& font = get_theme_font();
  const int fs = get_theme_font_size();
  const auto& ls = lines();
  const double lh = font.line_height(fs);
  const double total = lh * double(ls.size());
  double y = 0;
  // Rounded down to a whole unit: 21 of text in a height of 50 starts at 14, not 14.5.
  if (v_align_ == VAlign::Center) y = std::floor((size.y - total) / 2);
  if (v_align_ == VAlign::Bottom) y = size.y - total;
  const Color color = get_theme_color("font_color");
  const int outline = get_theme_constant("outline_size");
  const Color outline_color = get_theme_color("font_outline_color");
  const Rect2* saved = canvas.clip();
  // Copied by value, so that restoring the clip at the end does not depend on what the pointer
  // refers to after set_clip.
  const Rect2 saved_rect = saved ? *saved : Rect2();
  if (clip_text_) {
    const Transform2D& t = canvas.transform();
    const Vec2 a = t.xform({0, 0}), b = t.xform(size);
    Rect2 r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    if (saved) {
      const Vec2 lo{std::max(r.position.x, saved_rect.position.x),
                    std::max(r.position.y, saved_rect.position.y)};
      const Vec2 hi{std::min(r.end().x, saved_rect.end().x), std::min(r.end().y, saved_rect.end().y)};
      // Clips that do not overlap give a size of zero instead of a negative one.
      r = {lo, {std::max(0.0, hi.x - lo.x), std::max(0.0, hi.y - lo.y)}};
    }
    canvas.set_clip(&r);
  }
  for (size_t i = 0; i < ls.size(); ++i) {
    double x = 0;
    const double w = widths_[i];
    if (h_align_ == HAlign::Center) x = std::floor((size.x - w) / 2);
    if (h_align_ == HAlign::Right) x = size.x - w;
    // Keeps the start of the text visible: 140 of centred text in a width of 100 would begin at
    // -20 and lose its first letters.
    if (clip_text_) x = std::max(0.0, x);
    canvas.draw_text(font, {x, y}, ls[i], fs, color, outline, outline_color);
    y += lh;
  }
  if (clip_text_) canvas.set_clip(saved ? &saved_rect : nullptr);
}

}  // namespace tolvary
