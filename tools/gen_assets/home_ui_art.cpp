#include "home_ui_art.h"

#include <cmath>

#include "paint.h"

namespace tolvary::gen {

namespace {

// Small items, 16 x 16, standing a little above the bottom edge.
void apple(Image& im) {
  ellipse(im, 8, 9.5, 5.5, 5, hex(0xe0463c));
  line(im, 8, 4, 9, 2, hex(0x6e4526));
  ellipse(im, 11, 3.5, 2, 1.2, hex(0x5cae3a), false);
  dot(im, 6, 7, rgb(1, 0.8, 0.75));
}
void cookie(Image& im) {
  ellipse(im, 8, 8.5, 6, 5.5, hex(0xd9a05b));
  for (const auto& [x, y] : {std::pair{6, 7}, {10, 8}, {7, 11}, {9, 5}})
    im.set(x, y, hex(0x5a3a22));
}
void fish(Image& im) {
  ellipse(im, 7, 8.5, 5, 3.5, hex(0x7fb6e0));
  polygon(im, {{11, 8.5}, {15, 5}, {15, 12}}, hex(0x5c9ccc));
  im.set(4, 7, ink());
}
void soap(Image& im) {
  block(im, 3, 6, 10, 7, hex(0xf2a9c8));
  ellipse(im, 5, 4, 1.5, 1.5, rgb(0.85, 0.95, 1.0), false);
  ellipse(im, 9, 3, 1, 1, rgb(0.85, 0.95, 1.0), false);
}
void ball(Image& im) {
  ellipse(im, 8, 8.5, 6, 6, hex(0xf05a6e));
  line(im, 2.5, 8.5, 13.5, 8.5, rgb(1, 0.95, 0.9));
  ellipse(im, 6, 6, 1.5, 1.5, rgb(1, 0.8, 0.8), false);
}
void honey(Image& im) {
  block(im, 4, 5, 8, 9, hex(0xf0a830));
  block(im, 5, 3, 6, 2, hex(0x9a6539), false);
  block(im, 5, 8, 6, 3, hex(0xf6e7c8), false);
}
void onigiri(Image& im) {
  polygon(im, {{8, 2}, {14.5, 14}, {1.5, 14}}, rgb(0.98, 0.98, 0.96));
  block(im, 5, 10, 6, 4, hex(0x2f3b2f), false);
}
void nut(Image& im) {
  ellipse(im, 8, 9.5, 5, 4.5, hex(0xa8703c));
  ellipse(im, 8, 5.5, 5.5, 2.2, hex(0x6e4526));
  line(im, 8, 3, 8, 1.5, hex(0x6e4526));
}
void fortune_cookie(Image& im) {
  polygon(im, {{2, 11}, {8, 4}, {14, 11}, {8, 13}}, hex(0xe8b65a));
  line(im, 8, 5, 8, 12, hex(0xb8863a));
  block(im, 10, 10, 5, 2, rgb(1, 1, 1), false);
}

Image item(void (*draw)(Image&)) {
  Image im(16, 16);
  draw(im);
  for (int i = 0; i < 16; ++i)
    im.set(i, 15, {}), im.set(15, i, {}), im.set(i, 0, {}), im.set(0, i, {});
  im.outline(ink());
  return im;
}

void heart_shape(Image& im, double cx, double cy, double r, Rgba c) {
  ellipse(im, cx - r * 0.5, cy - r * 0.25, r * 0.55, r * 0.55, c);
  ellipse(im, cx + r * 0.5, cy - r * 0.25, r * 0.55, r * 0.55, c);
  polygon(im, {{cx - r * 1.02, cy - r * 0.1}, {cx + r * 1.02, cy - r * 0.1}, {cx, cy + r}}, c);
}

Image bubble(bool love) {
  Image im(32, 32);
  ellipse(im, 17, 12, 13, 10.5, rgb(1, 1, 1), false);
  ellipse(im, 6, 25, 3, 2.5, rgb(1, 1, 1), false);
  ellipse(im, 3, 29.5, 1.6, 1.4, rgb(1, 1, 1), false);
  if (love) {
    heart_shape(im, 17, 12, 6, hex(0xf05a7e));
  } else {
    Image a(16, 16);
    apple(a);
    a.outline(ink());
    im.paste(a, 9, 4);
  }
  im.outline(ink());
  return im;
}

// A pixel heart, 9 x 8, drawn cell by cell so it stays clean at its size.
void pixel_heart(Image& im, int x, int y, Rgba c) {
  static const char* const ROWS[] = {".XX...XX.", "XXXX.XXXX", "XXXXXXXXX", "XXXXXXXXX",
                                     ".XXXXXXX.", "..XXXXX..", "...XXX...", "....X...."};
  for (int r = 0; r < 8; ++r)
    for (int i = 0; i < 9; ++i)
      if (ROWS[r][i] == 'X') im.set(x + i, y + r, c);
  im.set(x + 1, y + 1, shade(c, 0.6));
  im.set(x + 2, y + 1, shade(c, 0.35));
  im.set(x + 1, y + 2, shade(c, 0.35));
}

// A "z" of `size` pixels: full top and bottom rows joined by one diagonal.
void letter_z(Image& im, int x, int y, int size, Rgba c) {
  im.fill({x, y, size, 1}, c);
  for (int k = 1; k < size - 1; ++k) im.set(x + size - 1 - k, y + k, c);
  im.fill({x, y + size - 1, size, 1}, c);
}

Image effect_strip(bool heart) {
  Image img(64, 16);
  for (int f = 0; f < 4; ++f) {
    Image im(16, 16);
    const double fade = f < 3 ? 1.0 : 0.6;
    if (heart) {
      // The heart rises a pixel a frame and fades on the last.
      pixel_heart(im, 3, 5 - f, rgb(0.96, 0.36, 0.5, fade));
    } else {
      // One more letter each frame, each larger and higher, with a clear pixel between them.
      static const int X[] = {1, 6, 10}, Y[] = {10, 6, 1}, SIZE[] = {4, 4, 5};
      const int n = std::min(f, 2) + 1;
      for (int i = 0; i < n; ++i)
        letter_z(im, X[i], Y[i], SIZE[i], i == 0 && f == 3 ? hex(0x6a76a8) : hex(0x2a3a78));
      im.outline(rgb(0.96, 0.97, 1.0));
      // The rim goes round each letter, never into it: the gaps inside a "z" stay open.
      for (int i = 0; i < n; ++i)
        for (int y = Y[i]; y < Y[i] + SIZE[i]; ++y)
          for (int x = X[i]; x < X[i] + SIZE[i]; ++x)
            if (im.get(x, y) == rgb(0.96, 0.97, 1.0)) im.set(x, y, {});
    }
    for (int i = 0; i < 16; ++i)
      im.set(i, 0, {}), im.set(0, i, {}), im.set(15, i, {}), im.set(i, 15, {});
    if (heart) im.outline(ink());
    img.paste(im, f * 16, 0);
  }
  return img;
}

// The bedroom: wall and window above, a plank floor from y 72, a rug, a shelf, a bed, and the
// cushion at (111, 82, 42 x 21), the first nap spot.
Image bedroom() {
  Image im(160, 112);
  im.fill({0, 0, 160, 72}, hex(0xf1dcc0));
  for (int x = 0; x < 160; x += 10) im.fill({x, 0, 4, 72}, hex(0xead0b0));
  im.fill({0, 64, 160, 8}, hex(0xb98552));
  im.fill({0, 64, 160, 1}, hex(0xd9a66e));
  for (int y = 72; y < 112; ++y) {
    const int row = (y - 72) % 9;
    const Rgba c = row == 7 ? hex(0xa46a3a) : row == 8 ? hex(0xdca066) : hex(0xc88a52);
    im.fill({0, y, 160, 1}, c);
  }
  // Window with a night-blue frame of sky.
  im.fill({18, 14, 34, 28}, hex(0x6e4526));
  im.fill({20, 16, 30, 24}, hex(0x9fd8f0));
  im.fill({34, 16, 2, 24}, hex(0x6e4526));
  im.fill({20, 27, 30, 2}, hex(0x6e4526));
  ellipse(im, 26, 21, 3, 2, rgb(1, 1, 1), false);
  // Shelf with two pots and a book.
  im.fill({70, 30, 40, 3}, hex(0x8d5f36));
  Image plant(16, 16);
  ellipse(plant, 8, 7, 5, 4, hex(0x4caa3c));
  block(plant, 5, 10, 6, 5, hex(0xc8643c));
  plant.outline(ink());
  im.paste(plant, 72, 15);
  im.fill({94, 20, 4, 10}, hex(0x4f86c6));
  im.fill({98, 22, 4, 8}, hex(0xd9534f));
  im.frame({94, 20, 8, 10}, ink());
  // Bed on the left.
  Image bed(46, 34);
  block(bed, 1, 2, 8, 31, hex(0x9a6539));
  block(bed, 8, 14, 37, 14, hex(0x7fa8d9));
  block(bed, 10, 10, 12, 6, rgb(0.98, 0.97, 0.94));
  block(bed, 8, 26, 37, 6, hex(0x9a6539));
  bed.outline(ink());
  im.paste(bed, 6, 48);
  // Rug.
  ellipse(im, 80, 96, 28, 9, hex(0xd9734a), false);
  ellipse(im, 80, 96, 24, 7, hex(0xf0a070), false);
  // Cushion: fills its decor region, standing on its bottom edge.
  Image cushion(42, 21);
  ellipse(cushion, 21, 12, 19.5, 8, hex(0xe27fa6));
  ellipse(cushion, 21, 10.5, 14, 4.5, hex(0xf2a9c8), false);
  for (const int x : {6, 21, 36}) cushion.set(x, 12, hex(0xb95a80));
  for (int i = 0; i < 42; ++i) cushion.set(i, 0, {});
  cushion.outline(ink());
  im.paste(cushion, 111, 82);
  return im;
}

// A nine-slice frame: outer ink, a bevel of light above and shadow below, then the fill.
Image frame_box(int size, int border, Rgba edge, Rgba fill, bool inset, int round = 2) {
  Image im(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int d = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
      const int cx = std::min(x, size - 1 - x), cy = std::min(y, size - 1 - y);
      if (cx + cy < round) continue;  // cut corners
      Rgba c = fill;
      if (d == 0) {
        c = ink();
      } else if (d < border) {
        const bool top = y < size / 2 && cy <= cx;
        const bool left = x < size / 2 && cx < cy;
        const bool lit = inset ? !(top || left) : (top || left);
        c = lit ? shade(edge, 0.25) : shade(edge, -0.2);
      } else if (d == border) {
        c = shade(fill, -0.25);
      }
      im.set(x, y, c);
    }
  return im;
}

}  // namespace

void write_home_art(Output& out) {
  const std::string dir = PET_ART_DIR;
  out.png_preview(dir + "room_bedroom.png", bedroom());
  out.png(dir + "bubble_hungry.png", bubble(false));
  out.png(dir + "bubble_love.png", bubble(true));
  out.png(dir + "items/apple_16.png", item(apple));
  out.png(dir + "items/cookie_16.png", item(cookie));
  out.png(dir + "items/fish_16.png", item(fish));
  out.png(dir + "items/soap_16.png", item(soap));
  out.png(dir + "items/ball_16.png", item(ball));
  out.png(dir + "effects/heart.png", effect_strip(true));
  out.png(dir + "effects/zzz.png", effect_strip(false));
  const std::string items = ITEM_DIR;
  out.png(items + "Honey.png", item(honey));
  out.png(items + "Fish.png", item(fish));
  out.png(items + "Onigiri.png", item(onigiri));
  out.png(items + "Nut.png", item(nut));
  out.png(items + "FortuneCookie.png", item(fortune_cookie));
}

void write_ui_frames(Output& out) {
  const std::string dir = UI_DIR;
  // Panels: the dark violet of the interface, framed in the warm dark of the palette.
  out.png(dir + "panel.png",
          frame_box(48, 4, hex(0x46402e), rgb(0.17, 0.13, 0.29, 0.94), false, 3));
  out.png(dir + "dialog.png", frame_box(48, 4, hex(0x7a5a3a), hex(0xf6e7c8), false, 3));
  out.png(dir + "field.png", frame_box(30, 2, hex(0x46402e), hex(0x231d33), true, 1));
  out.png(dir + "btn_normal.png", frame_box(24, 3, hex(0xf06733), hex(0xd0683a), false));
  out.png(dir + "btn_hover.png", frame_box(24, 3, hex(0xffad55), hex(0xe98048), false));
  out.png(dir + "btn_pressed.png", frame_box(24, 3, hex(0xa9522c), hex(0xa9522c), true));
  out.png(dir + "btn_disabled.png", frame_box(24, 3, hex(0x7a6f66), hex(0x6a625c), false));
}

}  // namespace tolvary::gen
