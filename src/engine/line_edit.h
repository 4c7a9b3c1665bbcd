// A one-line text field. A touch gives it the keyboard focus (all its text selected when
// `select_all_on_focus`); typed UTF-8 text goes in at the caret, replacing the selection and
// cut to `max_length` characters (0: no limit); Backspace and Delete remove one character
// (not one byte), Left/Right/Home/End move the caret, Ctrl+A selects everything, Ctrl+Z
// undoes, Ctrl+C copies the selection, Enter emits `text_submitted`. Setting the text from
// code emits nothing.
//
// Secret mode shows one bullet per character and keeps what was typed out of reach: copying
// gives nothing and no undo history is kept.
//
// Look (theme type "LineEdit"): "normal", "focus" and "read_only" boxes, "font_color",
// "font_placeholder_color" (the placeholder shown while empty), "caret_color",
// "selection_color", "font", "font_size".
#pragma once

#include <string>
#include <vector>

#include "engine/control.h"

namespace tolvary {

class LineEdit : public Control {
 public:
  static constexpr const char* BULLET = "•";

  explicit LineEdit(std::string name = "LineEdit");

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void set_placeholder(std::string text);
  bool secret() const { return secret_; }
  void set_secret(bool on);
  int max_length() const { return max_length_; }
  void set_max_length(int characters);
  bool editable() const { return editable_; }
  void set_editable(bool on) { editable_ = on; }
  bool select_all_on_focus = true;
  void set_font_size(int px) { add_theme_font_size_override("font_size", px); }

  // Caret and selection in characters.
  int caret() const { return caret_; }
  void set_caret(int character);
  void select_all();
  void deselect() { sel_from_ = sel_to_ = caret_; }
  bool has_selection() const { return sel_from_ != sel_to_; }
  // The selected text, or all of it when nothing is selected; "" in secret mode.
  std::string copy_text() const;
  // Back to the text before the last change (nothing in secret mode).
  bool undo();
  // What the field shows: the text, or one bullet per character in secret mode.
  std::string shown_text() const;

  Signal<const std::string&> text_changed;    // typed or deleted (not set_text)
  Signal<const std::string&> text_submitted;  // Enter

  void gui_input(const InputEvent& event) override;
  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "LineEdit"; }
  void draw(Canvas& canvas) const override;

 protected:
  void focus_entered() override;
  void focus_exited() override;

 private:
  int length() const;  // in characters
  size_t byte_at(int character) const;
  void insert(const std::string& typed);
  void erase_range(int from, int to);
  void remember();
  void changed();

  std::string text_;
  std::string placeholder_;
  bool secret_ = false;
  bool editable_ = true;
  int max_length_ = 0;
  int caret_ = 0;
  int sel_from_ = 0, sel_to_ = 0;
  struct Snapshot {
    std::string text;
    int caret;
  };
  std::vector<Snapshot> history_;
  bool touched_focus_ = false;
};

}  // namespace tolvary
