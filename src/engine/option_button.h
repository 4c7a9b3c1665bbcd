// A drop-down list: a button showing the chosen entry; pressing it opens its list in the
// tree's top layer, above every screen, framed by the "PopupMenu" panel style. The hovered
// entry takes "font_hover_color". Choosing an entry closes the list and emits
// `item_selected`; a touch outside the list closes it and chooses nothing. Selecting from
// code emits nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/button.h"

namespace tolvary {

class OptionButton : public Button {
 public:
  explicit OptionButton(std::string name = "OptionButton");

  void add_item(const std::string& text, int id = -1);
  void clear();
  int item_count() const { return int(items_.size()); }
  const std::string& item_text(int index) const;
  int item_id(int index) const;
  // -1 when nothing is chosen.
  int selected() const { return selected_; }
  int selected_id() const { return selected_ >= 0 ? item_id(selected_) : -1; }
  void select(int index);

  bool is_open() const { return bool(popup_); }
  void open_popup();
  void close_popup();
  // The list while open (its entries are named "Item_<index>").
  Control* popup() const { return popup_.get(); }

  Signal<int> item_selected;

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "OptionButton"; }
  void draw(Canvas& canvas) const override;
  void process(double dt) override;

 protected:
  void notice(Notice what) override;

 private:
  friend class PopupEntry;
  void chosen(int index);
  struct Item {
    std::string text;
    int id;
  };
  std::vector<Item> items_;
  int selected_ = -1;
  Handle<Control> popup_;
};

}  // namespace tolvary
