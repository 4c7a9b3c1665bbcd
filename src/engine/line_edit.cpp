/*
 * Edits one line of UTF-8 text from touches, typed text and keys, and draws it with its caret and
 * selection. Caret and selection count characters while the string stores bytes, so byte_at
 * converts before a cut or an insertion. Edits from input keep one order: remember() saves the old
 * state, the text and caret change, then changed() emits the signal. set_text stays outside that
 * path and clears the history. Gaining and losing focus switch SDL text input on and off.
 */
#include "engine/line_edit.h"

#include <SDL.h>

#include <cmath>

#include "engine/font.h"
#include "engine/scene_tree.h"

namespace tolvary {

namespace {

constexpr size_t HISTORY_MAX = 64;

// Counts code points, not bytes: "é" stored as one code point is two bytes but one character,
// while a separate combining accent counts on its own.
int count_chars(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    next_code_point(s, i);
    ++n;
  }
  return n;
}

// The first `n` characters of s.
std::string first_chars(const std::string& s, int n) {
  // A count past the end gives the whole string, and zero or less gives "".
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) next_code_point(s, i);
  return s.substr(0, i);
}

// Only printable text goes in: control characters (a pasted newline) are dropped.
std::string printable(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t cp = next_code_point(s, i);
    // U+FFFD is the Unicode replacement character, commonly used for bytes that do not decode, so
    // it is dropped as well.
    if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD) continue;
    out.append(s, start, i - start);
  }
  return out;
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
  focus_mode = FocusMode::All;
}

int LineEdit::length() const {
  return count_chars(text_);
}

// In "aéb", character 2 starts at byte 3. The scan runs from the start of the text on each call.
size_t LineEdit::byte_at(int character) const {
  return first_chars(text_, character).size();
}

void LineEdit::set_text(std::string text) {
  text = printable(text);
  // Cut after filtering, so that dropped control characters do not use up the limit.
  if (max_length_ > 0) text = first_chars(text, max_length_);
  text_ = std::move(text);
  // length() already counts the new text here: a caret at 5 moves to 2 when the text becomes "hi".
  caret_ = std::min(caret_, length());
  sel_from_ = sel_to_ = caret_;
  history_.clear();
}

void LineEdit::set_placeholder(std::string text) {
  placeholder_ = std::move(text);
}

void LineEdit::set_secret(bool on) {
  secret_ = on;
  // Snapshots hold the text in the clear, so those taken before secret mode have to go.
  if (on) history_.clear();
}

void LineEdit::set_max_length(int characters) {
  max_length_ = std::max(0, characters);
  // Trimming through set_text also clears the undo history and emits nothing.
  if (max_length_ > 0 && length() > max_length_) set_text(text_);
}

void LineEdit::set_caret(int character) {
  // The clamp lets the arrow keys pass caret_ - 1 or caret_ + 1 without checking the ends.
  caret_ = std::clamp(character, 0, length());
  sel_from_ = sel_to_ = caret_;
}

void LineEdit::select_all() {
  sel_from_ = 0;
  sel_to_ = length();
  caret_ = sel_to_;
}

std::string LineEdit::copy_text() const {
  if (secret_) return "";
  if (!has_selection()) return text_;
  const int a = std::min(sel_from_, sel_to_), b = std::max(sel_from_, sel_to_);
  return text_.substr(byte_at(a), byte_at(b) - byte_at(a));
}

bool LineEdit::undo() {
  if (secret_ || history_.empty()) return false;
  text_ = history_.back().text;
  caret_ = std::min(history_.back().caret, length());
  sel_from_ = sel_to_ = caret_;
  // Popped before changed(), because a handler may call set_text, which empties the history.
  history_.pop_back();
  changed();
  return true;
}

// One bullet per character keeps caret and selection positions valid for the shown string, which
// draw relies on.
std::string LineEdit::shown_text() const {
  if (!secret_) return text_;
  std::string out;
  for (int i = 0, n = length(); i < n; ++i) out += BULLET;
  return out;
}

void LineEdit::remember() {
  if (secret_) return;
  // At the limit the oldest snapshot makes room for the new one.
  if (history_.size() >= HISTORY_MAX) history_.erase(history_.begin());
  history_.push_back({text_, caret_});
}

// Edits call this last, so handlers see text, caret and selection already settled.
void LineEdit::changed() {
  auto self = handle<LineEdit>();
  text_changed.emit(text_);
}

void LineEdit::erase_range(int from, int to) {
  // Needs from <= to, since the byte count is unsigned; callers order the selection ends with min
  // and max.
  const size_t a = byte_at(from), b = byte_at(to);
  text_.erase(a, b - a);
  caret_ = from;
  sel_from_ = sel_to_ = caret_;
}

void LineEdit::insert(const std::string& typed) {
  std::string add = printable(typed);
  if (add.empty() && !has_selection()) return;
  // Saved before the selection is erased, so one undo takes back both the removal and the typing.
  remember();
  if (has_selection()) erase_range(std::min(sel_from_, sel_to_), std::max(sel_from_, sel_to_));
  // Room is measured after the selection is gone. With a limit of 5 and "ell" selected in "hello",
  // typing "abcd" leaves room for 3 and gives "habco" with the caret at 4.
  if (max_length_ > 0) add = first_chars(add, std::max(0, max_length_ - length()));
  text_.insert(byte_at(caret_), add);
  caret_ += count_chars(add);
  sel_from_ = sel_to_ = caret_;
  changed();
}

void LineEdit::gui_input(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::Touch) {
    accept_event();
    if (e.pressed) {
      // Read before grab_focus, which would change the answer. The touch that brings focus keeps
      // the selection made in focus_entered; a later touch puts the caret at the end.
      touched_focus_ = !has_focus();
      grab_focus();
      if (!touched_focus_ || !select_all_on_focus) set_caret(length());
    }
    return;
  }
  if (!has_focus()) return;
  if (e.type == T::Text) {
    accept_event();
    if (editable_) insert(e.text);
    return;
  }
  if (e.type != T::Key || !e.pressed) return;
  const Input* in = tree() ? &tree()->input() : nullptr;
  // The event carries a single key, so Ctrl comes from the held keys in Input. Outside a tree it
  // counts as not held.
  const bool ctrl = in && (in->is_key_pressed(Key::LeftCtrl) || in->is_key_pressed(Key::RightCtrl));
  accept_event();
  switch (e.key) {
    case Key::Return:
    case Key::KpEnter:
      // Holding Enter submits once, as repeats are ignored.
      if (!e.echo) text_submitted.emit(text_);
      return;
    case Key::Backspace:
      if (!editable_) return;
      if (has_selection()) {
        remember();
        erase_range(std::min(sel_from_, sel_to_), std::max(sel_from_, sel_to_));
        changed();
      } else if (caret_ > 0) {
        remember();
        erase_range(caret_ - 1, caret_);
        changed();
      }
      return;
    case Key::Delete:
      if (!editable_) return;
      if (has_selection()) {
        remember();
        erase_range(std::min(sel_from_, sel_to_), std::max(sel_from_, sel_to_));
        changed();
      } else if (caret_ < length()) {
        remember();
        erase_range(caret_, caret_ + 1);
        changed();
      }
      return;
    case Key::Left:
      // With a selection, the arrows jump to its edge instead of stepping: for 2..5, Left goes to
      // 2 and Right to 5.
      set_caret(has_selection() ? std::min(sel_from_, sel_to_) : caret_ - 1);
      return;
    case Key::Right:
      set_caret(has_selection() ? std::max(sel_from_, sel_to_) : caret_ + 1);
      return;
    case Key::Home:
      set_caret(0);
      return;
    case Key::End:
      set_caret(length());
      return;
    case Key::A:
      if (ctrl) select_all();
      return;
    case Key::Z:
      if (ctrl && editable_) undo();
      return;
    case Key::C:
      // Without the secret test, the "" from copy_text would replace what the clipboard holds.
      if (ctrl && !secret_) SDL_SetClipboardText(copy_text().c_str());
      return;
    case Key::Escape:
      release_focus();
      return;
    default:
      // Other keys (letters arrive as text) stop here while the field edits.
      return;
  }
}

void LineEdit::focus_entered() {
  if (select_all_on_focus) select_all();
  // SDL delivers typed text as events only while text input is started; focus_exited stops it
  // again.
  SDL_StartTextInput();
}

void LineEdit::focus_exited() {
  deselect();
  SDL_StopTextInput();
}

Vec2 LineEdit::minimum_size() const {
  const Font& f = get_theme_font();
  const int fs = get_theme_font_size();
  // Based on four "M" widths and not on the text, so typing does not resize the field.
  return Vec2{f.measure("M", fs).x * 4, double(f.line_height(fs))} +
         get_theme_stylebox("normal")->minimum_size();
}

void LineEdit::draw(Canvas& canvas) const {
  const Rect2 all{{0, 0}, size};
  const StyleBoxRef box = !editable_ ? get_theme_stylebox("read_only")
                          : has_focus() ? get_theme_stylebox("focus")
                                        : get_theme_stylebox("normal");
  box->draw(canvas, all);
  const Rect2 in = box->content_rect(all);
  const Font& font = get_theme_font();
  const int fs = get_theme_font_size();
  const double lh = font.line_height(fs);
  const double y = in.position.y + std::floor((in.size.y - lh) / 2);
  const std::string shown = shown_text();
  // Measures the shown string, since bullets and the real characters differ in width.
  auto width_of = [&](int chars) { return font.measure(first_chars(shown, chars), fs).x; };
  // Keep the caret inside the box: the text slides left once it is longer than the box.
  const double caret_x = width_of(caret_);
  // The 2 is the caret's width. In a box 100 wide, a caret at 130 slides the text by 32 and is
  // drawn from 98 to 100.
  const double slide = std::max(0.0, caret_x - in.size.x + 2);
  const Transform2D& t = canvas.transform();
  const Vec2 a = t.xform(in.position), b = t.xform(in.end());
  Rect2 clip{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
  const Rect2* saved = canvas.clip();
  const Rect2 saved_rect = saved ? *saved : Rect2();
  if (saved) {
    const Vec2 lo{std::max(clip.position.x, saved_rect.position.x),
                  std::max(clip.position.y, saved_rect.position.y)};
    const Vec2 hi{std::min(clip.end().x, saved_rect.end().x), std::min(clip.end().y, saved_rect.end().y)};
    // Narrowed to the clip already in force, so the field cannot paint outside its parent's clip;
    // no overlap gives size zero.
    clip = {lo, {std::max(0.0, hi.x - lo.x), std::max(0.0, hi.y - lo.y)}};
  }
  canvas.set_clip(&clip);
  const double x0 = in.position.x - slide;
  if (shown.empty()) {
    if (!placeholder_.empty()) {
      canvas.draw_text(font, {in.position.x, y}, placeholder_, fs,
                       get_theme_color("font_placeholder_color"));
    }
  } else {
    if (has_focus() && has_selection()) {
      const int s0 = std::min(sel_from_, sel_to_), s1 = std::max(sel_from_, sel_to_);
      const double sx0 = width_of(s0), sx1 = width_of(s1);
      // Drawn before the text so that the letters stay on top of the highlight.
      canvas.draw_rect({{x0 + sx0, y}, {sx1 - sx0, lh}}, get_theme_color("selection_color"));
    }
    canvas.draw_text(font, {x0, y}, shown, fs, get_theme_color("font_color"),
                     get_theme_constant("outline_size"), get_theme_color("font_outline_color"));
  }
  if (has_focus() && editable_) {
    canvas.draw_rect({{x0 + caret_x, y}, {2, lh}}, get_theme_color("caret_color"));
  }
  canvas.set_clip(saved ? &saved_rect : nullptr);
}

}  // namespace tolvary
