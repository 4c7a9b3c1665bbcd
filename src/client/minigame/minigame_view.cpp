/*
 * Runs and draws one minigame round, choosing between three games by the text in `game`. `setup`
 * derives the events from the seed and resets the state, `start` lets time run, and each frame
 * `process` advances the round, ages the effects and places the creature. Touches and drags become
 * positions given as fractions of the view, and `press` and `rub` judge them against the pending
 * events. Points go through `add_points` and misses through `break_combo`, until `finish` emits
 * the score. Drawing is split into a layer behind the creature and one in front of it, both
 * snapped to a coarse grid.
 */
#include "client/minigame/minigame_view.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/creature_look.h"
#include "client/creature/sheet_sprite.h"
#include "client/ui/ui_skin.h"
#include "engine/canvas.h"
#include "engine/scene_tree.h"
#include "rules/creature/creature_state.h"

namespace tolvary {
namespace {

constexpr double PI = 3.14159265358979323846;
// Seconds a floating text lives. `age_effects` removes it at this age and `draw_front` fades it to
// nothing by the same moment, so both must use this value.
constexpr double TEXT_LIFE = 0.9;
constexpr Color BROWN{0.5f, 0.36f, 0.22f};
constexpr Color MISS{0.8f, 0.8f, 0.95f};
constexpr Color WHITE{1, 1, 1};
// The heart picture, 7 x 6 cells, row by row.
constexpr const char* HEART[6] = {".XX.XX.", "XXXXXXX", "XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};

// Splits the colour circle into six sectors and blends inside one. For h = 0.2, k is 1.2, so
// sector 1 with f = 0.2 gives q = 0.88 and the colour {0.88, 1, 0.4}. The `fmod` brings h = 1 back
// to the start of the circle.
Color hue(double h) {  // saturation 0.6, value 1
  const double s = 0.6;
  const double k = std::fmod(h * 6.0, 6.0);
  const int i = int(k);
  const double f = k - i;
  const float p = float(1 - s), q = float(1 - s * f), t = float(1 - s * (1 - f));
  switch (i) {
    case 0: return {1, t, p};
    case 1: return {q, 1, p};
    case 2: return {p, 1, t};
    case 3: return {p, q, 1};
    case 4: return {t, p, 1};
    default: return {1, p, q};
  }
}

// Multiplies the colour's own alpha, so a translucent colour fades from where it stands.
Color alpha(Color c, double a) { return {c.r, c.g, c.b, float(c.a * a)}; }

// Anything but a list of at least two entries falls back to the centre of the view.
Vec2 at(const Json& pos) {
  if (!pos.is_array() || pos.size() < 2) return {0.5, 0.5};
  return {to_real(pos[0], 0.5), to_real(pos[1], 0.5)};
}

}  // namespace

// The effects have their own random generator, so sparks and shakes draw nothing from the seeded
// sequence that decides the round.
MinigameView::MinigameView(std::string name) : Control(std::move(name)), fx_(random_u32()) {
  clip_contents = true;
  mouse_filter = MouseFilter::Stop;
}

MinigameView::~MinigameView() = default;

// Size in pixels of one unit of the drawing grid: a height of 500 gives 5, and small views stop at
// 2.
int MinigameView::zoom() const { return std::max(2, int(std::floor(size.y / 100.0))); }

void MinigameView::setup(const std::string& game_id, uint32_t seed, double seconds,
                         const CreatureState* creature, const SpeciesData* species) {
  // The layers are made once and reused by later rounds. The order in which they are added puts
  // the background behind the creature and the front layer over it.
  if (!sprite_) {
    // The background is a child too: a control's clip cuts its children, not its own drawing.
    back_ = make_child<CanvasItem>("Back");
    back_->on_draw = [this](Canvas& c) { draw_back(c); };
    sprite_ = make_child<SheetSprite>("Creature");
    front_ = make_child<CanvasItem>("Front");
    front_->on_draw = [this](Canvas& c) { draw_front(c); };
  }
  game = game_id;
  seed_value = seed;
  duration = seconds;
  time = 0;
  score = 0;
  combo = 0;
  best_combo = 0;
  running = false;
  // -1 means that no tap is waiting, since 0 is a valid round time.
  buffered_tap_ = -1;
  hop_started_ = false;
  camera_row_ = 0;
  texts_.clear();
  particles_.clear();
  shake_ = 0;
  shake_offset_ = {};
  events = MinigameSim::events(game, seed, duration);
  // `status` and `travel` run parallel to `events`: the same index means the same event, so the
  // three must be resized together.
  status.assign(events.size(), PENDING);
  travel.assign(events.size(), 0.0);
  hopper.reset();
  // Only this game has a simulation object; elsewhere the pointer is null, which `step` relies on.
  // It is built from the events, so it has to come after them.
  if (game == "nenuphars") hopper = std::make_unique<Hopper>(events, duration);
  // With no creature the sprite keeps the look of the round before.
  if (creature) {
    CreatureLook::setup_sprite(*sprite_, species, creature->life_stage);
    sprite_->modulate = CreatureLook::tint_for(*creature);
  }
  // Placed right away, so the creature stands at its spot before time starts to run.
  place_creature();
}

// Distance in units of the view's height, so a reach is a true circle on a wide view. At 1060 x
// 500, an x difference of 0.1 counts as 0.212. The floor of 1 prevents a division by zero before
// layout.
double MinigameView::dist_h(Vec2 a, Vec2 b) const {
  const double h = std::max(1.0, size.y);
  const double dx = (a.x - b.x) * size.x / h;
  return std::sqrt(dx * dx + (a.y - b.y) * (a.y - b.y));
}

// --- Scoring ---------------------------------------------------------------------------------

// p points count as one step of the combo, whatever p.
void MinigameView::add_points(int points) {
  // Zero points neither raise nor break the combo, which lets callers pass a miss or an unchanged
  // score straight through.
  if (points <= 0) return;
  score += points;
  ++combo;
  best_combo = std::max(best_combo, combo);
  score_changed.emit(score);
  // Celebrates each fifth step: 5, 10, 15 and so on.
  if (combo % 5 == 0) {
    show_text(strf("Combo ×%d !", combo), {0.5, 0.3}, GOLD, 44);
    GameAudio::play("combo");
  }
}

void MinigameView::break_combo() {
  // The loss is announced only for a combo that had reached 5. `best_combo` is left alone, as the
  // result screen shows it.
  if (combo >= 5) show_text("Combo perdu", {0.5, 0.18}, {0.85f, 0.8f, 0.95f}, 28);
  combo = 0;
}

void MinigameView::show_text(const std::string& text, Vec2 pos, Color color, int size) {
  // Stamped with `clock_`, not the round time, so a text keeps ageing after the round has stopped.
  texts_.push_back({text, pos, color, clock_, size});
}

void MinigameView::burst(Vec2 f, int n, double speed, double gravity, Color color) {
  // `f` is a fraction of the view, but particles live in pixels, so they are converted once here.
  const Vec2 p = px(f);
  for (int i = 0; i < n; ++i) {
    const double a = fx_.randf_range(0, 2 * PI);
    const double v = speed * fx_.randf_range(0.4, 1.0);
    const double life = fx_.randf_range(0.35, 0.8);
    // `life` is stored twice: the first copy counts down and the second keeps the full span for
    // the fade. A negative gravity makes the particles rise.
    particles_.push_back({p, {std::cos(a) * v, std::sin(a) * v}, life, life, color,
                          fx_.randf_range(0.8, 1.6), gravity});
  }
}

// --- Input -----------------------------------------------------------------------------------

void MinigameView::press(Vec2 point) {
  if (!running) return;
  if (game == "nenuphars" && hopper) {
    // A tap made too early, during a hop for instance, is remembered with its time. `step_hopper`
    // plays it when hopping becomes possible, if it is still recent enough.
    if (hopper->can_hop())
      start_hop();
    else
      buffered_tap_ = time;
  } else if (game == "souffle") {
    tap_heart(point);
  }
}

void MinigameView::start_hop() {
  // Tells `creature_fraction` to interpolate the jump; `step_hopper` clears it once no hop is
  // under way. The callers have already checked `can_hop`.
  hop_started_ = true;
  hop_start_x_ = hopper->x;
  hopper->hop();
  GameAudio::play("spring");
}

void MinigameView::rub(Vec2 point, double length) {
  if (!running || game != "bulles") return;
  // About half of the moves leave a rising bubble, whether or not they touch a spot.
  if (length > 0 && fx_.randf() < 0.5) {
    const Vec2 p = px(point);
    const double a = fx_.randf_range(0, 2 * PI);
    particles_.push_back({p, {std::cos(a) * 60, std::sin(a) * 60}, 0.6, 0.6, WHITE, 1.2, -60});
  }
  // There is no early exit, so one stroke can work on several overlapping spots.
  for (size_t i = 0; i < events.size(); ++i) {
    if (status[i] != PENDING) continue;
    const Json& e = events[i];
    const double t = read_real(e, "t", 0);
    // The spot can be rubbed from its appearance to the end of its life, both ends included;
    // `step_spots` expires it only strictly after that.
    if (time < t || time > t + read_real(e, "life", 0)) continue;
    const Vec2 c = at(read_list(e, "pos"));
    if (dist_h(point, c) > 1.3 * SPOT_RADIUS) continue;
    // `length` is in view heights and adds up over separate strokes, so lifting the finger loses
    // no progress.
    travel[i] += length;
    if (travel[i] < RUB_NEEDED) continue;
    // Set before the rewards, and no longer pending, so the spot cannot score twice.
    status[i] = SCORED;
    add_points(1);
    burst(c, 14, 200, -120, WHITE);
    show_text("+1", {c.x, c.y - 0.1}, {0.75f, 0.95f, 1.0f});
    GameAudio::play("bubble");
  }
}

// The pending heart nearest in time within 0.4 s; off the heart or off the beat costs it.
void MinigameView::tap_heart(Vec2 point) {
  // With beats at 10.0 and 10.5, a tap at 10.3 has gaps of 0.3 and 0.2 and takes the second. On
  // equal gaps the earlier event in the list wins. The test on `best < 0` lets a gap of exactly
  // 0.4 count as a first match.
  int best = -1;
  double best_gap = 0.4;
  for (size_t i = 0; i < events.size(); ++i) {
    if (status[i] != PENDING) continue;
    const double gap = std::abs(time - read_real(events[i], "t", 0));
    if (gap <= 0.4 && (best < 0 || gap < best_gap)) {
      best = int(i);
      best_gap = gap;
    }
  }
  // A tap with no heart near in time costs nothing, not even the combo.
  if (best < 0) return;
  const Json& e = events[size_t(best)];
  const Vec2 c = at(read_list(e, "pos"));
  // Place is checked first: outside 1.25 times the radius the timing is not looked at and the tap
  // is worth 0.
  const int points = dist_h(point, c) <= 1.25 * HEART_RADIUS
                         ? MinigameSim::breath_points(time - read_real(e, "t", 0))
                         : 0;
  // Settled by the first tap either way, so a bad tap cannot be corrected on the same heart.
  status[size_t(best)] = points > 0 ? SCORED : MISSED;
  const Vec2 label{c.x, c.y - 0.14};
  if (points == 2) {
    burst(c, 22, 170, 0, {1.0f, 0.6f, 0.75f});
    GameAudio::play("bell");
    if (sprite_) sprite_->hop(3);
    show_text("Parfait !", label, GOLD);
  } else if (points == 1) {
    burst(c, 16, 170, 0, {0.75f, 0.9f, 1.0f});
    GameAudio::play("pop");
    if (sprite_) sprite_->hop(3);
    show_text("Bien", label, {0.7f, 0.95f, 1.0f});
  } else {
    break_combo();
    add_shake(5);
    show_text("Raté", label, MISS);
  }
  // On a miss this passes 0 and does nothing, so the combo broken above stays at 0.
  add_points(points);
}

void MinigameView::gui_input(const InputEvent& event) {
  if (event.type == InputEvent::Type::Touch) {
    accept_event();
    // Drags count only between a press and its release.
    held_ = event.pressed;
    if (event.pressed && size.x > 0 && size.y > 0) {
      // The event is in global coordinates; the inverse transform brings it into the view before
      // it is turned into a fraction. The size check above avoids dividing by zero.
      const Vec2 local = global_transform().affine_inverse().xform(event.position);
      press({local.x / size.x, local.y / size.y});
    }
  } else if (event.type == InputEvent::Type::Drag) {
    accept_event();
    if (!held_ || game != "bulles" || size.y <= 0) return;
    const Vec2 local = global_transform().affine_inverse().xform(event.position);
    // Both axes are divided by the height, unlike the position, so that the length is in the unit
    // `rub` expects: 50 px on a 500 px view is 0.1 in either direction.
    const Vec2 motion{event.relative.x / size.y, event.relative.y / size.y};
    rub({local.x / size.x, local.y / size.y}, motion.length());
  }
}

void MinigameView::unhandled_input(const InputEvent& event) {
  // Keys work only in the game where the position of a press is ignored, so the centre passed
  // below is just a filler.
  if (game != "nenuphars" || !running || !is_visible_in_tree() || !tree()) return;
  const Input& in = tree()->input();
  if (in.event_is_action_pressed(event, "confirm") || in.event_is_action_pressed(event, "up"))
    press({0.5, 0.5});
}

// --- The round -------------------------------------------------------------------------------

void MinigameView::step(double dt) {
  if (!running) return;
  // Time stops exactly at `duration`. The games are stepped before the end is tested, so points
  // earned in the last frame are part of the final score.
  time = std::min(time + dt, duration);
  if (hopper) step_hopper(dt);
  if (game == "bulles") step_spots();
  if (game == "souffle") step_hearts();
  if (time >= duration) finish();
}

void MinigameView::step_hopper(double dt) {
  // Taken before the step, because a splash is drawn where the creature was, and the step may move
  // it.
  const double x_before = hopper->x;
  const int row_before = hopper->row;
  const bool hopping = hopper->hop_end >= 0;
  hopper->step(dt);
  // The camera follows upwards only, faster when far behind. With dt = 0.016, a gap of 1 row moves
  // it by 0.128, and a gap of 0.25 uses the minimum speed of 4 and moves it by 0.064. The `min`
  // stops it from passing the row.
  const double gap = hopper->row - camera_row_;
  if (gap > 0) camera_row_ += std::min(gap, std::max(4.0, 8.0 * gap) * dt);
  // Checked after the simulation step, so a hop can follow in the same frame as the landing. The
  // waiting tap is dropped when it is too old, as well as when it is used.
  if (buffered_tap_ >= 0 && hopper->can_hop()) {
    if (time - buffered_tap_ <= HOP_BUFFER) start_hop();
    buffered_tap_ = -1;
  }
  const std::string ev = hopper->last_event;
  if (ev == "land" || ev == "fly") {
    const Vec2 c = creature_fraction();
    // Adds only the difference, which keeps the view's score level with the simulation's and makes
    // a landing with a fly a single combo step.
    add_points(hopper->score - score);
    burst(c, 6, 90, 0, {0.85f, 0.95f, 1.0f});
    GameAudio::play("plop");
    if (ev == "fly") {
      show_text("Mouche ! +2", {c.x, c.y - 0.12}, GOLD);
      burst({c.x, c.y - 0.05}, 12, 160, 120, GOLD);
      GameAudio::play("bell");
    } else if (sprite_) {
      sprite_->hop(3);
    }
  } else if (ev == "splash") {
    // A splash during a hop happens at the row aimed for, one above the row left; otherwise it is
    // at the creature's own row.
    const int r = hopping ? row_before + 1 : row_before;
    const Vec2 c{x_before, ROW_Y - (r - camera_row_) * ROW_H};
    burst(c, 18, 220, 420, {0.8f, 0.92f, 1.0f});
    show_text("Plouf !", {c.x, c.y - 0.1}, {0.85f, 0.95f, 1.0f});
    add_shake(10);
    break_combo();
    GameAudio::play("splash");
  }
  // Consumed here, or the same landing would be handled again in the next frame.
  hopper->last_event.clear();
  if (hopper->hop_end < 0) hop_started_ = false;
}

void MinigameView::step_spots() {
  for (size_t i = 0; i < events.size(); ++i) {
    if (status[i] != PENDING) continue;
    const Json& e = events[i];
    // Strictly later than the end of life, so a spot is never lost at a moment when `rub` would
    // still accept it.
    if (time <= read_real(e, "t", 0) + read_real(e, "life", 0)) continue;
    status[i] = MISSED;
    break_combo();
    burst(at(read_list(e, "pos")), 8, 120, 300, BROWN);
  }
}

void MinigameView::step_hearts() {
  for (size_t i = 0; i < events.size(); ++i) {
    if (status[i] != PENDING) continue;
    // A heart stays pending for `GOOD` seconds after its beat; the first frame beyond that counts
    // it as missed.
    if (time <= read_real(events[i], "t", 0) + MinigameSim::GOOD) continue;
    status[i] = MISSED;
    break_combo();
    const Vec2 c = at(read_list(events[i], "pos"));
    show_text("Raté", {c.x, c.y - 0.12}, MISS);
  }
}

void MinigameView::finish() {
  // Cleared before the signal, so a listener already finds the round over; the panel's `open`
  // would refuse to change anything while it is set.
  running = false;
  show_text("Terminé !", {0.5, 0.4}, GOLD, 60);
  // Five bursts spread evenly from x = 0.15 to 0.85, each in its own hue.
  for (int k = 0; k < 5; ++k) burst({0.15 + 0.175 * k, 0.15}, 14, 260, 380, hue(k / 5.0));
  GameAudio::play("success");
  finished.emit(score);
}

// --- Frames ----------------------------------------------------------------------------------

void MinigameView::process(double dt) {
  // The clock and the effects go on while no round runs, so the last texts and sparks can fade.
  // The creature is placed last, from the row, camera and shake of this same frame.
  clock_ += dt;
  step(dt);
  age_effects(dt);
  place_creature();
}

void MinigameView::age_effects(double dt) {
  for (Particle& p : particles_) {
    // Velocity is updated before position, so gravity acts from the first frame.
    p.vel.y += p.gravity * dt;
    p.pos += p.vel * dt;
    p.life -= dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.life <= 0; });
  std::erase_if(texts_, [this](const FloatText& t) { return clock_ - t.born >= TEXT_LIFE; });
  // The shake fades by 40 px per second, so a strength of 10 lasts 0.25 s. A new random offset is
  // drawn each frame within what remains.
  shake_ = std::max(0.0, shake_ - 40.0 * dt);
  shake_offset_ = shake_ > 0 ? Vec2{fx_.randf_range(-shake_, shake_), fx_.randf_range(-shake_, shake_)}
                             : Vec2{};
}

Vec2 MinigameView::creature_fraction() const {
  if (game == "nenuphars" && hopper) {
    double r = hopper->row;
    // `hop_end` minus `HOP_TIME` is the start of the hop, so k runs from 0 to 1. Halfway the
    // creature is half a row up, plus 0.12 for the top of the arc.
    if (hop_started_ && hopper->hop_end >= 0) {
      const double k = std::clamp(
          (hopper->time - (hopper->hop_end - MinigameSim::HOP_TIME)) / MinigameSim::HOP_TIME, 0.0,
          1.0);
      r += k;
      return {hopper->x, ROW_Y - (r - camera_row_) * ROW_H + 0.03 - std::sin(k * PI) * 0.12};
    }
    return {hopper->x, ROW_Y - (r - camera_row_) * ROW_H + 0.03};
  }
  if (game == "bulles") return {0.5, 0.92};
  if (game == "souffle") return {0.5, 0.95};
  return {0.5, 0.9};
}

void MinigameView::place_creature() {
  if (!sprite_) return;
  const double z = zoom();
  double s = 1.3;
  Vec2 facing{0, 1};
  bool walking = false;
  // Reset every frame, so a blink cut short by the end of the stun cannot leave the creature
  // hidden.
  sprite_->visible = true;
  if (game == "nenuphars" && hopper) {
    facing = {0, -1};
    walking = hopper->hop_end >= 0;
    if (walking) {
      const double k = std::clamp(
          (hopper->time - (hopper->hop_end - MinigameSim::HOP_TIME)) / MinigameSim::HOP_TIME, 0.0,
          1.0);
      // Growing by up to 15% at mid hop suggests height.
      s *= 1 + 0.15 * std::sin(k * PI);
    }
    if (hopper->time < hopper->stun_end) {
      const double since = hopper->time - (hopper->stun_end - MinigameSim::SPLASH_TIME);
      // During the stun the creature blinks, 0.1 s shown and 0.1 s hidden, beginning with shown.
      sprite_->visible = std::fmod(std::max(0.0, since), 0.2) < 0.1;
    }
  } else if (game == "bulles") {
    s = 2.0;
  } else if (game == "souffle") {
    // A slow breath: the size swings by 8% around 1.4 in a 4 s cycle of round time.
    s = 1.4 * (1 + 0.08 * std::sin(2 * PI * time / 4));
  }
  sprite_->scale = {s * z, s * z};
  sprite_->position = px(creature_fraction()) + shake_offset_;
  sprite_->animate(facing, walking);
}

// --- Drawing ---------------------------------------------------------------------------------

void MinigameView::block(Canvas& c, Vec2 p, double w, double h, Color color) const {
  // `p` is in pixels, while `w` and `h` are in grid units. With a zoom of 5, a point at (13, 7)
  // snaps to (10, 5).
  const double z = zoom();
  c.draw_rect({{std::floor(p.x / z) * z, std::floor(p.y / z) * z}, {w * z, h * z}}, color);
}

// Row by row on the unit grid: each bar as wide as the ellipse there, in whole units. With a
// shade, a copy one unit lower shows only where the ellipse leaves it uncovered.
void MinigameView::ellipse(Canvas& c, Vec2 center, double rx, double ry, Color color,
                           std::optional<Color> shade) const {
  const double z = zoom();
  const Vec2 g{std::round(center.x / z) * z, std::round(center.y / z) * z};
  const int n = int(std::ceil(ry / z));
  // A flat shape is dropped here, which also keeps `half_at` from dividing by zero.
  if (n <= 0 || rx <= 0) return;
  // Half width of a row in units, where 0 is a bar one unit wide and -1 means no bar. With both
  // radii at 3 units, row 0 gives 3 (7 units wide), row 2 gives 2 and row 3 gives 0.
  auto half_at = [&](int row) {
    if (row < -n || row > n) return -1;
    const double k = 1.0 - double(row * row) / double(n * n);
    return k < 0 ? -1 : int(std::floor(rx / z * std::sqrt(k)));
  };
  // Runs one row past the bottom, where only the shade can show.
  for (int row = -n; row <= n + 1; ++row) {
    const int half = half_at(row);
    if (shade) {
      const int below = half_at(row - 1);  // the shade's bar on this row
      if (below > half) {
        // The shade is drawn as two side bars beyond the main one. In the example above, row 3 has
        // half 0 and a shade of 2, so `from` is 1 and units 1 to 2 are painted on each side.
        const int from = std::max(half, -1) + 1;
        c.draw_rect({{g.x - below * z, g.y + row * z}, {(below - from + 1) * z, z}}, *shade);
        c.draw_rect({{g.x + from * z, g.y + row * z}, {(below - from + 1) * z, z}}, *shade);
      }
    }
    if (half >= 0) c.draw_rect({{g.x - half * z, g.y + row * z}, {(2 * half + 1) * z, z}}, color);
  }
}

void MinigameView::draw_back(Canvas& canvas) const {
  const Vec2 o = shake_offset_;
  if (game == "nenuphars")
    draw_pond(canvas, o);
  else if (game == "bulles")
    draw_bath(canvas, o);
  else if (game == "souffle")
    draw_sky(canvas, o);
}

void MinigameView::draw_pond(Canvas& c, Vec2 o) const {
  const double z = zoom(), w = size.x, h = size.y;
  // The 20 px margin on each side keeps the edges covered while the shake shifts the layer.
  c.draw_rect({{o.x - 20, o.y - 20}, {w + 40, h + 40}}, WATER);
  for (int i = 0; i < 16; ++i) {  // ripples scroll at half the rows' rate
    const double x = std::fmod(i * 0.37 + clock_ * 0.01 * (i % 2 ? 1 : -1) + 5.0, 1.0) * w;
    const double y = std::fmod(i * 0.131 + camera_row_ * ROW_H * 0.5, 1.0) * h;
    block(c, {x + o.x, y + o.y}, 4 + i % 3, 1, {1, 1, 1, 0.18f});
  }
  if (!hopper) return;
  // The pads use the simulation's clock, so they are drawn where the hopper judges landings.
  const double t = hopper->time;
  // Starts one row below the camera and draws at most seven: a camera at 3.4 gives rows 2 to 8.
  const int first = std::max(0, int(std::floor(camera_row_)) - 1);
  const int rows = int(events.size());
  for (int r = first; r < std::min(rows, first + 7); ++r) {
    const double line = (ROW_Y - (r - camera_row_) * ROW_H) * h + o.y;
    const Json& row = events[size_t(r)];
    if (read_bool(row, "shore", false)) {
      const double top = line - 0.35 * ROW_H * h;
      c.draw_rect({{o.x - 20, top}, {w + 40, h - top + 40}}, GRASS);
      c.draw_rect({{o.x - 20, std::floor(top / z) * z}, {w + 40, 2 * z}}, {0.55f, 0.78f, 0.45f});
      continue;
    }
    const double gap = read_real(row, "gap", 0.5);
    const double pw = read_real(row, "width", 0.2) * w;
    const double ph = ROW_H / 2 * h;
    // Without a positive spacing the division and the loop below would make no sense.
    if (gap <= 0) continue;
    const double base = MinigameSim::pad_x(row, 0, t);
    // First pad at or beyond x = -0.3; the loop ends past 1.3, so wide pads slide in and out
    // instead of popping. With base 0.1 and gap 0.5, j starts at 0 and the pads are at 0.1, 0.6
    // and 1.1.
    const int64_t j0 = int64_t(std::ceil((-0.3 - base) / gap));
    for (int64_t j = j0; base + double(j) * gap <= 1.3; ++j) {
      const double cx = (base + double(j) * gap) * w + o.x;
      ellipse(c, {cx, line}, pw / 2, ph / 2, PAD, PAD_SHADE);
      // A water-coloured notch cut into the right side of the pad.
      c.draw_rect({{std::round((cx + 0.15 * pw) / z) * z, std::round(line / z) * z - z},
                   {std::max(z, std::round(0.3 * pw / z) * z), 2 * z}},
                  WATER);
      // The "row|pad" text must match the keys in `flies_taken`, or an eaten fly would still be
      // drawn.
      if (MinigameSim::has_fly(r, j) &&
          !hopper->flies_taken.count(strf("%d|%lld", r, static_cast<long long>(j)))) {
        const double bob = std::round(std::sin(clock_ * 6 + double(j)) * 2) * z;
        const Vec2 fly{cx - 0.2 * pw, line - 2 * z + bob};
        block(c, fly, 2, 2, INK);
        block(c, {fly.x - z, fly.y - z}, 1, 1, WHITE);
        block(c, {fly.x + 2 * z, fly.y - z}, 1, 1, WHITE);
      }
    }
  }
}

void MinigameView::draw_bath(Canvas& c, Vec2 o) const {
  const double w = size.x, h = size.y;
  c.draw_rect({{o.x - 20, o.y - 20}, {w + 40, h + 40}}, WATER);
  for (int i = 0; i < 14; ++i) {
    const double x = std::fmod(i * 0.271 + 0.05, 1.0) * w;
    // The fraction is subtracted from 1, so bubbles rise and reappear at the bottom, at 0.04 to
    // 0.06 of the height per second.
    const double y = (1.0 - std::fmod(i * 0.173 + clock_ * (0.04 + 0.01 * (i % 3)), 1.0)) * h;
    block(c, {x + o.x, y + o.y}, 1 + i % 3, 1 + i % 3, {1, 1, 1, 0.35f});
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (status[i] != PENDING) continue;
    const Json& e = events[i];
    const double t = read_real(e, "t", 0);
    const double life = read_real(e, "life", 1);
    if (time < t || time > t + life) continue;
    const double age = time - t;
    const double left = std::clamp(1.0 - age / std::max(life, 1e-6), 0.0, 1.0);
    // The spot swells during its first 0.2 s and shrinks to half its radius as it is rubbed: half
    // rubbed, it is drawn at 0.75. Only the picture changes; `rub` keeps the full reach.
    const double r = SPOT_RADIUS * (1 - 0.5 * std::min(travel[i], RUB_NEEDED) / RUB_NEEDED) *
                     std::min(1.0, age / 0.2) * h;
    Color col{0.45f, 0.32f, 0.2f, float(0.55 + 0.4 * left)};
    // In the last quarter of its life the spot flickers as a warning, 0.15 s in each colour.
    if (left < 0.25 && std::fmod(time, 0.3) < 0.15) col = {0.6f, 0.38f, 0.2f, 0.95f};
    const Vec2 p = px(at(read_list(e, "pos"))) + o;
    ellipse(c, p, r, r, col);
    ellipse(c, p + Vec2{-0.35 * r, -0.35 * r}, 0.35 * r, 0.35 * r, {0.55f, 0.4f, 0.26f, 0.8f});
    if (travel[i] > 0)
      ellipse(c, p + Vec2{0.4 * r, -0.4 * r}, 0.25 * r, 0.25 * r, {1, 1, 1, 0.85f});
  }
}

void MinigameView::draw_sky(Canvas& c, Vec2 o) const {
  const double z = zoom(), w = size.x, h = size.y;
  c.draw_rect({{o.x - 20, o.y - 20}, {w + 40, h + 40}}, NIGHT);
  for (int i = 0; i < 24; ++i) {
    const double tw = 0.5 + 0.5 * std::sin(clock_ * (1.5 + 0.1 * i) + i);
    block(c, {std::fmod(i * 0.413 + 0.03, 1.0) * w + o.x, std::fmod(i * 0.291, 0.7) * h + o.y}, 1,
          1, {1, 1, 0.9f, float(0.3 + 0.6 * tw)});
  }
  int shown = 0;
  for (size_t i = 0; i < events.size() && shown < 2; ++i) {
    if (status[i] != PENDING) continue;
    const double beat = read_real(events[i], "t", 0);
    // The early exit relies on the events being in order of time. A heart appears 0.9 s before its
    // approach begins, as a faint preview without a ring.
    if (beat - time > MinigameSim::APPROACH + 0.9) break;
    ++shown;
    const Vec2 p = px(at(read_list(events[i], "pos"))) + o;
    const bool far = beat - time > MinigameSim::APPROACH;
    double cell = 2 * z;
    if (!far && std::abs(beat - time) < 0.25) cell *= 1 + 0.1 * std::sin(clock_ * 10);
    const Color col = far ? Color{1.0f, 0.6f, 0.75f, 0.25f} : Color{1.0f, 0.55f, 0.72f};
    const double cz = far ? 2 * z : cell;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x)
        if (HEART[y][x] == 'X')
          c.draw_rect({{std::round((p.x + (x - 3.5) * cz) / z) * z,
                        std::round((p.y + (y - 3) * cz) / z) * z},
                       {std::ceil(cz), std::ceil(cz)}},
                      col);
    if (far) continue;
    // The ring shrinks onto the heart as the beat nears: 2.24 times the heart radius at the start
    // of the approach, 0.7 times at the beat. The `max` holds it there afterwards.
    const double ring = 0.7 * HEART_RADIUS *
                        (1 + 2.2 * std::max(beat - time, 0.0) / MinigameSim::APPROACH) * h;
    const double a = 0.4 + 0.6 * (1 - std::min(1.0, std::abs(beat - time) / MinigameSim::APPROACH));
    // The number of dots grows with the ring so that it stays dense: 100 px at zoom 5 gives 80,
    // and small rings keep at least 24.
    const int steps = std::max(24, int(ring / z) * 4);
    for (int k = 0; k < steps; ++k) {
      const double an = 2 * PI * k / steps;
      block(c, {p.x + std::cos(an) * ring, p.y + std::sin(an) * ring}, 1, 1,
            {0.8f, 0.9f, 1.0f, float(a)});
    }
  }
}

void MinigameView::draw_front(Canvas& c) const {
  const double z = zoom();
  for (const Particle& p : particles_) {
    // Fully opaque for the first third of its life, then fading: with a third left, the alpha is
    // 0.5.
    const double a = std::min(1.0, 1.5 * p.life / std::max(p.full, 1e-6));
    const double side = std::max(1.0, std::round(p.size)) * z;
    const Vec2 q = p.pos + shake_offset_;
    c.draw_rect({{std::floor(q.x / z) * z, std::floor(q.y / z) * z}, {side, side}},
                alpha(p.color, a));
  }
  const Font& font = UiSkin::font();
  for (const FloatText& t : texts_) {
    const double age = clock_ - t.born;
    // A text pops in 40% larger and settles within a sixth of a second, so size 60 starts at 84.
    const double grow = age < 1.0 / 6 ? 1.4 - 0.4 * age * 6 : 1.0;
    const int sz = std::max(8, int(std::round(t.size * grow)));
    const double a = age < 0.57 ? 1.0 : std::max(0.0, 1 - (age - 0.57) / (TEXT_LIFE - 0.57));
    const Vec2 m = font.measure(t.text, sz);
    // Centred on its point and rising 40 px per second. The shake is not added, so the words stay
    // readable.
    const Vec2 p = px(t.pos) - Vec2{m.x / 2, m.y / 2 + 40 * age};
    c.draw_text(font, p, t.text, sz, alpha(t.color, a), 8, alpha(INK, a));
  }
  if (running && combo >= 3) {
    const std::string s = strf("Combo ×%d", combo);
    // Measured first, so the text ends 16 px from the right edge however long the number is.
    const Vec2 m = font.measure(s, 26);
    c.draw_text(font, {size.x - 16 - m.x, 40 - m.y * 0.8}, s, 26, GOLD, 8, INK);
  }
}

}  // namespace tolvary
