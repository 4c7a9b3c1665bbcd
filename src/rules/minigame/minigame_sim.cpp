/*
 * Derives a run's events from the game's name and a seed, then works out what they are worth: most
 * games add up event values, while nenuphars is played through by a Hopper. The number and order
 * of random draws are part of the result, so adding, moving or skipping one changes what follows
 * for the same seed. Times are seconds from the start of the run. A Hopper is driven by hop, which
 * only schedules a landing, and by repeated step calls, which advance the clock and settle
 * landings, drift and splashes.
 */
#include "rules/minigame/minigame_sim.h"

#include <algorithm>
#include <cmath>

#include "base/hash.h"
#include "base/rng.h"
#include "base/strings.h"

namespace tolvary {

namespace {

double lerp(double a, double b, double k) { return a + (b - a) * k; }

// Mixing the name into the hash gives each game its own stream for the same seed. The explicit
// length is needed because a string_view need not end in a null character.
Rng game_rng(std::string_view game, uint32_t seed) {
  return Rng(hash_text(strf("%.*s|%u", static_cast<int>(game.size()), game.data(), seed)));
}

Json festin(Rng& rng, double duration) {
  Json out = Json::array();
  double t = 0.6;
  while (true) {
    const double k = t / duration;
    const double fall = lerp(2.6, 1.7, k);
    // An item is added only if it can finish falling before the run ends.
    if (t + fall > duration) break;
    // The size test comes first, so the first three items are good and draw no number here.
    // Swapping the operands would shift the rest of the stream.
    const bool bad = out.size() >= 3 && rng.randf() < 0.22;
    const double x = rng.randf_range(0.08, 0.92);
    // Good food takes kinds 0 to 5; bad food takes 6, one past them, without drawing.
    const int kind = bad ? MinigameSim::FOOD_KINDS : static_cast<int>(rng.next_u32() % 6);
    out.push_back({{"t", t}, {"x", x}, {"fall", fall}, {"bad", bad}, {"kind", kind}});
    t += lerp(0.75, 0.42, k) + rng.randf_range(-0.08, 0.08);
  }
  return out;
}

Json cachecache(Rng& rng, double duration) {
  Json out = Json::array();
  double t = 0.8;
  int last = -1;
  int before_last = -1;
  while (true) {
    const double k = t / duration;
    const double window = lerp(1.25, 0.7, k);
    if (t + window > duration) break;
    // Stepping forward avoids the last two bushes without another draw: after bushes 3 then 2, a
    // draw of 2 moves to 3, then to 4. The initial -1 values match no bush.
    int bush = static_cast<int>(rng.next_u32() % 6);
    while (bush == last || bush == before_last) bush = (bush + 1) % 6;
    before_last = last;
    last = bush;
    const int value = rng.randf() < 0.12 ? 2 : 1;
    out.push_back({{"t", t}, {"bush", bush}, {"window", window}, {"value", value}});
    t += lerp(1.0, 0.6, k) + rng.randf_range(-0.1, 0.1);
  }
  return out;
}

Json bulles(Rng& rng, double duration) {
  Json out = Json::array();
  double t = 0.5;
  while (true) {
    const double k = t / duration;
    const double life = lerp(4.5, 3.2, k);
    // Asks for one second of play, not the whole life, so a late bubble may outlast the run and
    // still counts in max_score.
    if (t + 1.0 > duration) break;
    const double x = rng.randf_range(0.12, 0.88);
    const double y = rng.randf_range(0.2, 0.85);
    out.push_back({{"t", t}, {"pos", {x, y}}, {"life", life}});
    t += lerp(1.2, 0.75, k) + rng.randf_range(-0.1, 0.1);
  }
  return out;
}

Json souffle(Rng& rng, uint32_t seed, double duration) {
  // Positions have their own stream because each beat may take from one to eight tries; sharing
  // rng would make the beat times depend on those retries.
  Rng pos_rng(hash_text(strf("souffle-pos|%u", seed)));
  Json out = Json::array();
  double lx = 0.5;
  double ly = 0.5;
  double t = MinigameSim::APPROACH + 0.5;
  // The last beat is kept only if its late tolerance ends before the run does.
  while (t + MinigameSim::GOOD < duration) {
    double x = 0.0;
    double y = 0.0;
    for (int tries = 0; tries < 8; ++tries) {
      x = pos_rng.randf_range(0.15, 0.85);
      y = pos_rng.randf_range(0.25, 0.75);
      // Aims for a spot at least 0.3 from the previous one; after eight tries the last spot is
      // kept, so the search always ends.
      if (std::hypot(x - lx, y - ly) >= 0.3) break;
    }
    out.push_back({{"t", t}, {"pos", {x, y}}});
    lx = x;
    ly = y;
    t += rng.randf_range(1.05, 1.75);
  }
  return out;
}

Json nenuphars(Rng& rng) {
  Json out = Json::array();
  out.push_back({{"t", 0}, {"shore", true}});
  int dir = rng.randf() < 0.5 ? 1 : -1;
  for (int row = 1; row < MinigameSim::HOP_ROWS; ++row) {
    // Difficulty stops rising at row 40. At row 20, k is 0.5, which gives a width of 0.195 and a
    // speed of 0.21 before the random factor.
    const double k = std::min(row / 40.0, 1.0);
    if (rng.randf() < 0.75) dir = -dir;
    const double speed = lerp(0.1, 0.32, k) * rng.randf_range(0.85, 1.15);
    const double gap = rng.randf_range(0.38, 0.62);
    const double width = lerp(0.24, 0.15, k);
    const double offset = rng.randf_range(0.0, 1.0);
    out.push_back({{"t", 0},
                   {"dir", dir},
                   {"speed", speed},
                   {"gap", gap},
                   {"width", width},
                   {"offset", offset}});
  }
  return out;
}

bool is_shore(const Json& row) { return read_bool(row, "shore", false); }

// Position of pad 0 at that time; the other pads sit at whole multiples of the gap on both sides,
// so pad indexes can be negative.
double row_base(const Json& row, double time) {
  return read_real(row, "offset", 0.0) + read_real(row, "dir", 1.0) * read_real(row, "speed", 0.0) * time;
}

// Nearest whole number, halves away from zero, kept inside a range a pad index can take.
int64_t nearest_index(double v) {
  // Clamping does not remove NaN, and converting NaN or an out-of-range real to an integer is
  // undefined.
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::round(std::clamp(v, -1e15, 1e15)));
}

}  // namespace

Json MinigameSim::events(std::string_view game, uint32_t seed, double duration) {
  Rng rng = game_rng(game, seed);
  if (game == "festin") return festin(rng, duration);
  if (game == "cachecache") return cachecache(rng, duration);
  if (game == "bulles") return bulles(rng, duration);
  if (game == "souffle") return souffle(rng, seed, duration);
  if (game == "nenuphars") return nenuphars(rng);
  return Json::array();
}

int MinigameSim::event_value(std::string_view game, const Json& event) {
  if (game == "festin") return read_bool(event, "bad", false) ? 0 : 1;
  if (game == "cachecache") return static_cast<int>(read_int(event, "value", 1, 0, 2));
  if (game == "bulles") return 1;
  // The value of a perfect tap, matching the top result of breath_points.
  if (game == "souffle") return 2;
  return 0;
}

int MinigameSim::max_score(std::string_view game, uint32_t seed, double duration) {
  const Json list = events(game, seed, duration);
  if (game == "nenuphars") {
    Hopper frog(list, duration);
    while (frog.time < duration) {
      // The reference score comes from a frog that hops at the first step where the landing looks
      // safe. step caps time at duration, which ends the loop.
      if (frog.can_hop() && frog.safe_hop()) frog.hop();
      frog.step(1.0 / 30.0);
    }
    return std::max(frog.score, 1);
  }
  int total = 0;
  for (const auto& e : list) total += event_value(game, e);
  return std::max(total, 1);
}

int MinigameSim::breath_points(double offset) {
  const double a = std::fabs(offset);
  if (a <= PERFECT) return 2;
  if (a <= GOOD) return 1;
  return 0;
}

double MinigameSim::multiplier(double score, double maximum, const MinigameBalance& balance,
                               bool duo) {
  // With the default balance, 15 out of 20 gives 0.75, so 0.6 + 1.0 * 0.75 = 1.35. The duo bonus
  // is added after the clamp, so a full score in duo gives 1.75, above mult_max.
  const double ratio = std::clamp(score / std::max(maximum, 1.0), 0.0, 1.0);
  return lerp(balance.mult_min, balance.mult_max, ratio) + (duo ? balance.duo_bonus : 0.0);
}

double MinigameSim::pad_x(const Json& row, int64_t pad, double time) {
  return row_base(row, time) + static_cast<double>(pad) * read_real(row, "gap", 0.5);
}

std::optional<int64_t> MinigameSim::pad_under(const Json& row, double x, double time) {
  if (is_shore(row)) return 0;
  const double gap = read_real(row, "gap", 0.5);
  if (!(gap > 0.0)) return std::nullopt;
  const double base = row_base(row, time);
  // Pads are evenly spaced and equally wide, so testing the nearest is enough. With base 0.1, gap
  // 0.5 and width 0.2, x = 0.67 finds pad 1 at 0.6, while x = 0.75 is 0.15 away and falls in the
  // water.
  const int64_t j = nearest_index((x - base) / gap);
  if (std::fabs(base + static_cast<double>(j) * gap - x) <= read_real(row, "width", 0.2) / 2.0) {
    return j;
  }
  return std::nullopt;
}

bool MinigameSim::has_fly(int64_t row, int64_t pad) {
  if (row == 0) return false;
  // Depends on nothing but row and pad, so every run places the flies alike. The product is
  // unsigned because a negative pad or an overflow must wrap in a defined way.
  const uint64_t h = (static_cast<uint64_t>(row) * 73856093ull) ^ (static_cast<uint64_t>(pad) * 19349663ull);
  return mod_pos(static_cast<int64_t>(h), 4) == 0;
}

// Anything but an array becomes an empty one, with which can_hop stays false.
Hopper::Hopper(Json rows_in, double duration_in)
    : rows(rows_in.is_array() ? std::move(rows_in) : Json::array()), duration(duration_in) {}

bool Hopper::can_hop() const {
  // A negative hop_end means the frog is not in the air. The hop must also be able to land before
  // the run ends.
  return hop_end < 0.0 && time >= stun_end && static_cast<size_t>(row) + 1 < rows.size() &&
         time + MinigameSim::HOP_TIME <= duration;
}

bool Hopper::safe_hop() const {
  if (static_cast<size_t>(row) + 1 >= rows.size()) return false;
  // Looks at where the next row will be on landing, since the pads drift during the hop while x
  // stays fixed. It does not check whether a hop is allowed now; can_hop does.
  return MinigameSim::pad_under(rows[row + 1], x, time + MinigameSim::HOP_TIME).has_value();
}

void Hopper::hop() {
  if (can_hop()) hop_end = time + MinigameSim::HOP_TIME;
}

void Hopper::splash() {
  last_event = "splash";
  stun_end = time + MinigameSim::SPLASH_TIME;
  if (row > 0) {
    const Json& r = rows[row];
    const double gap = read_real(r, "gap", 0.5);
    const double base = row_base(r, stun_end);
    // Chooses the pad nearest the centre as it will stand when the stun ends. step leaves x alone
    // until then, so the frog resumes exactly on that pad. Row and score are kept.
    pad = gap > 0.0 ? nearest_index((0.5 - base) / gap) : 0;
    x = MinigameSim::pad_x(r, pad, stun_end);
  } else {
    x = 0.5;
  }
  ride_offset = 0.0;
}

void Hopper::step(double dt) {
  time = std::min(time + dt, duration);
  if (hop_end >= 0.0) {
    if (time >= hop_end) {
      hop_end = -1.0;
      const size_t next = static_cast<size_t>(row) + 1;
      // Judged at the actual time of this step, which can be slightly after hop_end, so a coarse
      // dt can change the outcome.
      const auto j = next < rows.size() ? MinigameSim::pad_under(rows[next], x, time)
                                        : std::optional<int64_t>();
      if (!j) {
        splash();
        return;
      }
      row = static_cast<int>(next);
      pad = *j;
      score += 1;
      last_event = "land";
      const std::string key = strf("%d|%lld", row, static_cast<long long>(pad));
      if (MinigameSim::has_fly(row, pad) && !flies_taken.count(key)) {
        flies_taken.insert(key);
        // Added to the landing point, so a pad with a fly is worth 2.
        score += 1;
        last_event = "fly";
      }
      // Remembers where on the pad the frog landed; without it the frog would jump to the pad's
      // centre on the next step.
      ride_offset = x - MinigameSim::pad_x(rows[row], pad, time);
    }
    return;
  }
  if (row > 0 && time >= stun_end) {
    x = MinigameSim::pad_x(rows[row], pad, time) + ride_offset;
    // The pad has carried the frog to the edge of the field, which costs a splash and its stun.
    if (x < 0.02 || x > 0.98) splash();
  }
}

}  // namespace tolvary
