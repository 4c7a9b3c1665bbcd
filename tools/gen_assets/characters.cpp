/*
 * Draws the walking sheets of the people listed in a JSON table, and the shadow they share.
 * write_characters reads each entry into a Person and calls draw_person for sixteen cells, four
 * directions by four walk phases. A cell is painted from back to front, legs, body, head, hair,
 * headwear and face, so later steps cover earlier ones and their order matters.
 */
#include "characters.h"

#include "base/strings.h"
#include "paint.h"
#include "world_art.h"

namespace tolvary::gen {

namespace {

// style selects hair, headwear and clothing by name. A name that no branch tests simply gives the
// plain figure.
struct Person {
  Rgba skin, hair, top, legs;
  std::string style;
};

Rgba colour(const Json& c, const char* key, Rgba def) {
  return parse_hex(read_text(c, key), def);
}

// col: 0 down, 1 up, 2 left, 3 right; frame: walk phase 0..3 (0 and 2 stand).
void draw_person(Image& img, int ox, int oy, const Person& p, int col, int frame) {
  // The figure is built in an image of its own, so that edge clearing and outlining cannot reach
  // the neighbouring cells of the sheet.
  Image im(CHARACTER_CELL, CHARACTER_CELL);
  const bool side = col >= 2;
  const int bob = frame % 2;  // one pixel down on the stepping frames
  // Matched as a part of the name, so "long_dress", "crown_dress" and "scarf_dress" all replace
  // the legs with a skirt.
  const bool dress = p.style.find("dress") != std::string::npos;
  // Legs.
  const int left_len = frame == 1 ? 1 : 2, right_len = frame == 3 ? 1 : 2;
  if (!dress) {
    if (side) {
      // Seen from the side, the legs move apart by one pixel each way and are a pixel shorter
      // while stepping; standing, the second covers the first.
      const int a = frame == 1 ? -1 : frame == 3 ? 1 : 0;
      im.fill({7 + a, 12, 2, 2 + (a == 0)}, p.legs);
      im.fill({7 - a, 12, 2, 2 + (a == 0)}, shade(p.legs, -0.2));
    } else {
      im.fill({5, 12, 2, 1 + left_len}, p.legs);
      im.fill({9, 12, 2, 1 + right_len}, p.legs);
    }
  } else {
    polygon(im, {{4.5, 9.0 + bob}, {11.5, 9.0 + bob}, {13, 15}, {3, 15}}, p.top);
    // A skirt has no legs to move, so a notch in its hem, at x = 5 or x = 10, shows the step.
    if (frame % 2) im.set(frame == 1 ? 5 : 10, 14, {});
  }
  // Body and arms.
  im.fill({4, 8 + bob, 8, 5 - (dress ? 0 : 0)}, p.top);
  im.fill({4, 8 + bob, 8, 1}, shade(p.top, LIGHT_TONE));
  const int swing = frame == 1 ? 1 : frame == 3 ? -1 : 0;
  if (side) {
    im.fill({7 + swing, 9 + bob, 2, 3}, shade(p.top, -0.15));
    im.set(7 + swing, 11 + bob, p.skin);
  } else {
    // The arms move in opposite directions. In frame 1 the left one starts at row 11 and the right
    // one at row 9, each with its hand on the last of its three rows.
    im.fill({3, 9 + bob + swing, 1, 3}, shade(p.top, -0.15));
    im.fill({12, 9 + bob - swing, 1, 3}, shade(p.top, -0.15));
    im.set(3, 11 + bob + swing, p.skin);
    im.set(12, 11 + bob - swing, p.skin);
  }
  if (p.style == "scarf_dress") im.fill({4, 8 + bob, 8, 1}, hex(0xd9423a));
  // Head.
  const int hy = bob;
  ellipse(im, 8, 5 + hy, 4.2, 4.0, p.skin);
  // Hair: a cap over the top, down the back when seen from behind or from the side.
  ellipse(im, 8, 3.4 + hy, 4.4, 2.6, p.hair);
  if (col == 1) ellipse(im, 8, 5 + hy, 4.2, 3.6, p.hair);
  // Facing left, the back of the head is on the right, and the other way round below.
  if (col == 2) im.fill({9, 2 + hy, 3, 5}, p.hair);
  if (col == 3) im.fill({4, 2 + hy, 3, 5}, p.hair);
  if (p.style == "long_dress" || p.style == "crown_dress") {
    if (col != 3) im.fill({3, 4 + hy, 2, 6}, p.hair);
    if (col != 2) im.fill({11, 4 + hy, 2, 6}, p.hair);
  }
  if (p.style == "hood") {
    ellipse(im, 8, 4 + hy, 4.8, 3.6, p.top);
    // From behind, the hood stays closed; otherwise a skin opening is left, on which the face is
    // drawn later.
    if (col != 1) im.fill({5, 4 + hy, 6, 3}, p.skin);
  }
  if (p.style == "cap") {
    im.fill({4, 1 + hy, 8, 2}, hex(0xd9423a));
    if (col == 0) im.fill({5, 3 + hy, 6, 1}, shade(hex(0xd9423a), -0.2));
    if (col == 2) im.fill({2, 3 + hy, 4, 1}, hex(0xd9423a));
    if (col == 3) im.fill({10, 3 + hy, 4, 1}, hex(0xd9423a));
  }
  // Face.
  const Rgba e = ink();
  if (col == 0) {
    im.set(6, 5 + hy, e);
    im.set(9, 5 + hy, e);
    im.blend(5, 6 + hy, rgb(1, 0.55, 0.6, 0.6));
    im.blend(10, 6 + hy, rgb(1, 0.55, 0.6, 0.6));
  } else if (col == 2) {
    im.set(5, 5 + hy, e);
  } else if (col == 3) {
    im.set(10, 5 + hy, e);
  }
  if (p.style == "beard" && col != 1) {
    const int bx = col == 2 ? 4 : col == 3 ? 7 : 5;
    im.fill({bx, 7 + hy, col == 0 ? 6 : 5, 2}, p.hair);
  }
  if (p.style == "crown_dress") {
    const Rgba gold = hex(0xf6c343);
    im.fill({5, 1 + hy, 6, 1}, gold);
    im.set(5, hy, gold);
    im.set(8, hy, gold);
    im.set(10, hy, gold);
  }
  // The four edges are emptied before the outline is added; done afterwards, this would erase
  // outline pixels lying there.
  for (int x = 0; x < CHARACTER_CELL; ++x) im.set(x, 15, {});
  for (int y = 0; y < CHARACTER_CELL; ++y) im.set(0, y, {}), im.set(15, y, {});
  for (int x = 0; x < CHARACTER_CELL; ++x)
    if (im.get(x, 0).a) im.set(x, 0, {});
  im.outline(ink());
  img.paste(im, ox, oy);
}

}  // namespace

void write_characters(Output& out, const Json& table) {
  for (const Json& c : read_list(table, "characters")) {
    const std::string name = read_text(c, "name");
    // Only the check uses the lower-case name; the file keeps the capitals of the table, as in
    // "Boy.png". A bad entry is reported and the rest are still drawn.
    if (!valid_kit(to_lower_ascii(name))) {
      out.error("Personnage sans nom valable dans la table des personnages.");
      continue;
    }
    Person p{colour(c, "skin", hex(0xf2c9a0)), colour(c, "hair", hex(0x5a3a22)),
             colour(c, "top", hex(0x4f86c6)), colour(c, "legs", hex(0x3b3f48)),
             read_text(c, "style", "short")};
    Image img(CHARACTER_CELL * 4, CHARACTER_CELL * 4);
    // Columns are directions and rows are walk phases.
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        draw_person(img, col * CHARACTER_CELL, row * CHARACTER_CELL, p, col, row);
    out.png_preview(std::string(CHARACTER_DIR) + name + ".png", img);
  }
  // The shadow: a soft dark oval, centred by the sprite under the feet.
  Image shadow(16, 6);
  // The stronger, smaller oval goes over the fainter one, which leaves a lighter rim.
  ellipse(shadow, 8, 3, 7.5, 2.8, rgb(0.07, 0.1, 0.1, 0.5), false);
  ellipse(shadow, 8, 3, 5.5, 2.0, rgb(0.07, 0.1, 0.1, 0.8), false);
  out.png(std::string(CHARACTER_DIR) + "Shadow.png", shadow);
}

}  // namespace tolvary::gen
