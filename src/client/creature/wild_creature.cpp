/*
 * Runs a roaming creature from its first frame to its taming. ready() settles the genome and
 * random seed and builds the picture; physics_process() then rechecks once a second whether hour
 * and weather allow the creature, refreshes the look of a changed record and calls think().
 * think() measures the player, picks a mood, turns it into a velocity and passes the same
 * measurements to observe(), which fills the gauge. mood_timer_ is shared with end_taming(), so a
 * failed taming flees through the ordinary mood code. After begin_taming() the creature stands
 * still until end_taming() is called.
 */
#include "client/creature/wild_creature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/hash.h"
#include "base/strings.h"
#include "client/creature/creature_look.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/world/world_area.h"
#include "client/world/world_tiles.h"
#include "engine/scene_tree.h"
#include "engine/tween.h"
#include "rules/core/game_state.h"
#include "rules/genetics/genetics.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"
#include "rules/world/wild_spawns.h"

namespace tolvary {

namespace {

constexpr Color MARK_COLOR{1.0f, 0.9f, 0.5f, 1.0f};

uint32_t position_hash(Vec2 p) {
  // The clamp comes before the cast because converting a double outside the int32 range is
  // undefined. The cast drops fractions, so x = 3.2 and x = 3.9 hash alike.
  return hash_pair(int32_t(std::clamp(p.x, -1e9, 1e9)), int32_t(std::clamp(p.y, -1e9, 1e9)));
}

}  // namespace

WildCreature::WildCreature(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = 2;
  collision_mask = 1;
  add_circle({0, -2}, 3);
}

bool WildCreature::discovered() const {
  return game && species && game->is_discovered(species->species_id);
}

double WildCreature::now_msec() const {
  return tree() ? double(tree()->ticks_msec()) : 0.0;
}

void WildCreature::ready() {
  add_to_group(resident ? "residents" : "wild");
  visual = make_child<Node2D>("Visual");
  mark = static_cast<Emote*>(add_child(Emote::make()));
  mark->set_name("Mark");
  home_ = position;
  // Name and start position alone make the seed, so the same creature placed at the same point
  // draws the same wander sequence.
  const uint32_t seed = hash_text(name()) ^ position_hash(position);
  rng_.set_seed(seed);

  // An egg leaves before a SheetSprite exists. sprite stays null, which is why later code tests it
  // and why _apply_look() does nothing for eggs.
  if (state && state->life_stage == Stage::EGG) {
    is_egg = true;
    genome = state->genome;
    visual->add_child(CreatureLook::make_egg(genome));
    new_target();
    return;
  }
  if (state && state->genome.is_object() && !state->genome.empty()) genome = state->genome;
  // Reached only when neither the record nor the caller supplied a genome; one set before ready()
  // is kept.
  if ((!genome.is_object() || genome.empty()) && species) {
    std::string place;
    for (Node* n = parent(); n; n = n->parent())
      if (auto* area = dynamic_cast<WorldArea*>(n)) {
        place = area->location_id;
        break;
      }
    const double now = game ? game->now_utc() : 0.0;
    // The day's genome applies only if this spot really yields this species. Any other creature
    // gets a genome drawn from its own seed.
    if (WildSpawns::species_of(place, name()) == species->species_id) {
      genome = WildSpawns::genome_for(species, name(), WildSpawns::day_of(now));
    } else {
      genome = Genetics::random_genome(species, int64_t(seed));
    }
  }
  sprite = visual->make_child<SheetSprite>("Sprite");
  _apply_look();
  new_target();
}

void WildCreature::_apply_look() {
  if (!sprite || !visual) return;
  const Color tint = state ? CreatureLook::tint_for(*state) : CreatureLook::tint(genome);
  const Stage stage = state ? state->life_stage : Stage::ADULT;
  // The sprite is set up again only when the stage changes; tint and scale below are refreshed on
  // every call.
  if (int(stage) != _shown_stage) {
    CreatureLook::setup_sprite(*sprite, species, stage);
    _shown_stage = int(stage);
  }
  sprite->modulate = tint;
  const double k = CreatureLook::scale_for(species, stage, genome);
  visual->scale = {k, k};
  look_sick_ = state && state->sick;
}

std::string WildCreature::display_name() const {
  if (state && is_egg) return strf("Œuf de %s", state->nickname.c_str());
  if (state) return state->nickname;
  if (species && discovered()) return species->display_name;
  return "???";
}

bool WildCreature::can_tame() const {
  return active_ && !resident && !taming && !tamed_ && mood != Mood::FLEE &&
         now_msec() >= retry_at_msec_ && discovered();
}

void WildCreature::begin_taming() {
  taming = true;
  velocity = {};
}

void WildCreature::end_taming(bool success) {
  taming = false;
  if (!success) {
    // A failure at 12,000 ms blocks can_tame() until 42,000 ms. The flight itself ends much
    // sooner, after FAILED_FLIGHT seconds.
    retry_at_msec_ = now_msec() + RETRY_SECONDS * 1000.0;
    mood = Mood::FLEE;
    mood_timer_ = FAILED_FLIGHT;
    return;
  }
  // From here physics_process() returns at once, so neither mood nor movement disturbs the
  // farewell.
  tamed_ = true;
  velocity = {};
  _show_mark("♥");
  auto tw = create_tween(this);
  if (!tw) return;
  tw->tween_interval(0.8);
  tw->tween_property(visual, &Node2D::scale, visual->scale * 0.01, 0.5);
  // The callback holds a handle, not a raw pointer, because the creature may be gone when the
  // tween ends. The handle is read again after the signal, since a listener may have removed the
  // creature.
  tw->tween_callback([h = handle<WildCreature>()] {
    WildCreature* self = h.get();
    if (!self) return;
    self->tamed_and_gone.emit(self);
    if (WildCreature* still = h.get()) still->queue_free();
  });
}

void WildCreature::set_genome(const Genome& g) {
  // An unchanged or invalid genome is ignored, so the current look survives bad input.
  if (g == genome || !Genetics::is_valid(g)) return;
  genome = g;
  _apply_look();
}

void WildCreature::_show_mark(const std::string& text) {
  if (!mark) return;
  const double k = visual ? visual->scale.y : 1.0;
  // The mark hangs on the creature, not on the scaled visual, so its height follows the scale by
  // hand: -18 at scale 1, -34 at scale 2.
  mark->show_text(text, -(16 * k + 2), MARK_COLOR);
}

void WildCreature::new_target() {
  const double angle = rng_.randf_range(0, 2 * std::numbers::pi);
  // Distances are in tiles, 1 to 5 with the default radius. The inner max keeps the range valid
  // when home_radius is below 1.
  const double dist = rng_.randf_range(1.0, std::max(1.0, home_radius));
  target_ = home_ + Vec2{std::cos(angle), std::sin(angle)} * (dist * WorldTiles::TILE);
}

void WildCreature::set_active(bool on) {
  if (on == active_) return;
  active_ = on;
  visible = on;
  collision_layer = on ? 2 : 0;
  if (!on) {
    observation = 0;
    velocity = {};
  }
}

void WildCreature::check_activity() {
  if (!game) return;
  const double now = game->now_utc();
  const bool night =
      DayCycle::is_night(DayCycle::local_hour(now, game->clock().tz_offset_minutes()));
  set_active((!night_only || night) && (!rain_only || Weather::is_raining(now)));
}

void WildCreature::physics_process(double dt) {
  if (tamed_) return;
  activity_clock_ -= dt;
  // This countdown also runs while the creature is hidden; otherwise it could never come back.
  if (!activity_checked_ || activity_clock_ <= 0) {
    activity_checked_ = true;
    activity_clock_ = 1.0;
    check_activity();
  }
  if (!active_) return;
  clock_ += dt;
  if (state && !is_egg && (int(state->life_stage) != _shown_stage || state->sick != look_sick_))
    _apply_look();
  think(dt);
}

void WildCreature::think(double dt) {
  // 1. An egg only rocks.
  if (is_egg) {
    // Rocks during the first second of every four: at clock 0.5 the angle is 0.12 * sin(1.5),
    // about 0.12 rad, and at 2.0 it is 0.
    if (visual) visual->rotation = std::fmod(clock_, 4.0) < 1.0 ? 0.12 * std::sin(3 * clock_) : 0.0;
    return;
  }
  // 2. The player, measured.
  mood_timer_ -= dt;
  Node2D* p = player.get();
  // With no player the distance stays infinite, so every "closer than" test below fails without a
  // separate check.
  double d = INFINITY, pspeed = 0;
  Vec2 offset;
  if (p) {
    offset = p->global_position() - global_position();
    d = offset.length() / WorldTiles::TILE;
    if (auto* body = dynamic_cast<CharacterBody2D*>(p))
      pspeed = body->velocity.length() / WorldTiles::TILE;
  }
  // 3. Taming: stand, facing the player.
  if (taming) {
    velocity = {};
    if (p && offset.length() > 0.01) facing_ = offset.normalized();
    if (sprite) sprite->animate(facing_, false);
    return;
  }
  // 4. Mood, first match.
  const bool has_scare = !resident;
  const double scare = curious ? scare_distance : shy_scare_distance;
  // With the defaults, a shy creature 3 tiles away flees a player moving at 1.0 but tolerates one
  // at 0.5; under 1.8 tiles both shy and curious ones flee at any speed. Each scared frame
  // restarts the timer, so flight lasts 2 s beyond the last scare.
  if (has_scare && d < scare && (pspeed > calm_speed || d < scare_distance)) {
    mood = Mood::FLEE;
    mood_timer_ = FLIGHT;
  } else if (mood == Mood::FLEE && mood_timer_ > 0) {
    // keep fleeing
  } else if (!resident && curious && d < observe_range && pspeed <= calm_speed) {
    // The timer is not set here but keeps running down. Once the player leaves, a new mood is
    // drawn as soon as it has expired.
    mood = Mood::CURIOUS;
  } else if (mood_timer_ <= 0) {
    mood = rng_.randf() < 0.6 ? Mood::WANDER : Mood::IDLE;
    mood_timer_ = rng_.randf_range(2.0, 5.0);
    if (mood == Mood::WANDER) new_target();
  }
  // 5. The wanted velocity.
  Vec2 wanted;
  switch (mood) {
    case Mood::FLEE: {
      Vec2 dir = p && offset.length() > 0.01 ? (-offset).normalized() : Vec2{0, -1};
      const Vec2 to_home = home_ - position;
      // Beyond 1.6 radii, 8 tiles by default, the way home is blended in so that a chase bends
      // back towards the home point.
      if (to_home.length() / WorldTiles::TILE > 1.6 * home_radius)
        dir = (dir + to_home.normalized()).normalized();
      wanted = dir * (flee_speed * WorldTiles::TILE);
      break;
    }
    case Mood::CURIOUS:
      // Stopping at 2.5 tiles keeps the default 1.8 scare distance out of reach, so the creature
      // does not frighten itself by approaching.
      if (p && d > 2.5) wanted = offset.normalized() * (0.7 * walk_speed * WorldTiles::TILE);
      break;
    case Mood::WANDER: {
      const Vec2 to = target_ - position;
      if (to.length() / WorldTiles::TILE <= 0.3) {
        mood = Mood::IDLE;
      } else {
        wanted = to.normalized() * (walk_speed * WorldTiles::TILE);
      }
      break;
    }
    case Mood::IDLE:
      break;
  }
  // 6. Eased velocity, then the move.
  velocity = velocity.lerp(wanted, std::clamp(6 * dt, 0.0, 1.0));
  move_and_slide(dt);
  // 7. The sprite.
  const double speed = velocity.length() / WorldTiles::TILE;
  const bool moving = speed > 0.2;
  if (moving) {
    facing_ = velocity.normalized();
  } else if (mood == Mood::CURIOUS && p && offset.length() > 0.01) {
    facing_ = offset.normalized();
  }
  // The playback rate is kept within bounds: fleeing at 5.5 over a walk of 1.6 gives 3.4, cut to
  // 2.5.
  if (sprite) sprite->animate(facing_, moving, std::clamp(speed / walk_speed, 0.8, 2.5));
  // 8. Observation.
  observe(dt, d, pspeed);
}

void WildCreature::observe(double dt, double d, double player_speed) {
  if (resident || observed_done_ || discovered()) return;
  const double before = observation;
  if (mood == Mood::FLEE) {
    // Fleeing drains the gauge at 27 a second by default, while quiet watching fills it at 18, so
    // a full gauge takes about 5.6 s.
    observation = std::max(0.0, observation - 1.5 * observe_rate * dt);
  } else if (player.get() && d < observe_range && player_speed <= calm_speed) {
    observation = std::min(100.0, observation + observe_rate * dt);
  }
  if (observation == before) return;
  observation_changed.emit(this, observation);
  if (observation >= 100.0) {
    // Set before the signal goes out, so observed fires once even if the species does not become
    // discovered.
    observed_done_ = true;
    _show_mark("!");
    observed.emit(this);
  }
}

}  // namespace tolvary
