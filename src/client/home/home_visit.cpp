// Visits between two pet homes: the visit list, the start and end, the relays of the paw, the
// host's creatures and the guest's gestures, and the guest following what the host reports.
// The host's game state alone changes: a guest's stroke or trick becomes the host's own care
// or trick practice.
#include "client/home/home_visit.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "client/home/pet_home.h"
#include "client/ui/ui_skin.h"
#include "engine/canvas.h"
#include "rules/core/game_state.h"

namespace tolvary {

// ---------------------------------------------------------------------------------------
// Relay budget

void RelayBudget::forget_before(double now) {
  while (!sent_.empty() && sent_.front() <= now - WINDOW) sent_.pop_front();
}

// A sliding window: each accepted send stores its time, and a refused one stores nothing. A caller
// may pass a lower limit to leave room for other messages, but never one above FRAMES. Times must
// not run backwards, because old entries are dropped from the front only.
bool RelayBudget::take(double now, int limit) {
  forget_before(now);
  if (static_cast<int>(sent_.size()) >= std::min(limit, FRAMES)) return false;
  sent_.push_back(now);
  return true;
}

// Counts a send without asking for room, so the total may pass the limit; take() then refuses
// until enough entries have aged out.
void RelayBudget::note(double now) {
  forget_before(now);
  sent_.push_back(now);
}

int RelayBudget::used(double now) {
  forget_before(now);
  return static_cast<int>(sent_.size());
}

namespace {

// Modes in which the guest should see the pet walking; every other mode is reported as standing.
bool reported_moving(const std::string& mode) {
  return mode == "walk" || mode == "fetch" || mode == "food" || mode == "nap";
}

// At most this many gestures wait for room in the budget; older ones give way.
constexpr size_t MAX_PENDING_GESTURES = 16;

}  // namespace

// ---------------------------------------------------------------------------------------
// Listing and asking

void PetHome::open_visit_list() {
  visit_panel.root->show();
  clear_visit_list();
  home_action("visit_list", Json::object(), [this](const ActResult& r) { fill_visit_list(r); });
}

void PetHome::clear_visit_list() {
  for (const auto& child : visit_list->children()) {
    if (auto* item = dynamic_cast<CanvasItem*>(child.get())) {
      // The child is only queued for removal, so it is hidden and renamed first. New rows can then
      // use names such as "VisitEmpty" while the old ones are still present.
      item->hide();
      item->set_name("Gone");
    }
    child->queue_free();
  }
}

void PetHome::fill_visit_list(const ActResult& r) {
  // Cleared again because the answer comes later than the request, and two openings may bring two
  // answers into the same list.
  clear_visit_list();
  std::vector<std::pair<int64_t, std::string>> players;
  if (r.ok) {
    for (const Json& e : r.value("players").is_array() ? r.value("players") : empty_list()) {
      if (!e.is_object()) continue;
      std::string name = read_text(e, "name", "?", 64);
      // The "?" default covers a missing name; this line covers one that is present but empty.
      if (name.empty()) name = "?";
      players.emplace_back(read_int(e, "id", -1), std::move(name));
    }
  }
  // A failed request, a malformed list and an empty one all end in this same message.
  if (players.empty()) {
    hud->_label(visit_list, "Aucun autre gardien en ligne pour l'instant.", 20, Hud::TEXT,
                "VisitEmpty");
    return;
  }
  for (const auto& [id, name] : players) {
    const int64_t to = id;
    Button* b = hud->_action_button(visit_list, name, [this, to] { request_visit(to); },
                                    "Visit_" + std::to_string(id));
    b->custom_minimum_size = {420, 72};
  }
  hud->apply_theme();
}

void PetHome::request_visit(int64_t id) {
  home_action("visit_request", Json{{"to", id}}, [this](const ActResult& r) {
    // On failure the panel stays open, so another player can be chosen.
    if (!r.ok) return;
    visit_panel.root->hide();
    if (hud) hud->toast("Demande de visite envoyée…");
  });
}

// ---------------------------------------------------------------------------------------
// Start and end

void PetHome::start_visit(const std::string& role, const std::string& partner,
                          const Json& home) {
  shop.root->hide();
  naming.root->hide();
  name_uuid.clear();
  visit_panel.root->hide();
  set_decorating(false);
  select(nullptr);

  // Any role other than "guest" becomes "host". This must be set before the is_guest() branch
  // below.
  visit = {role == "guest" ? "guest" : "host", partner};
  paw = Paw{};
  pending_paw_.reset();
  // Paw and gestures left from an earlier visit are dropped, or flush_relays() would send them to
  // the new partner.
  pending_gestures_.clear();
  pets_accum_ = 0;
  last_paw_at_ = -1e9;
  own_throw_ = 0;
  remove_visitor();

  show();
  if (hud) hud->set_map_ui(false);

  if (is_guest()) {
    // Only the "placed" list is passed to the record reader, so nothing else the host sent ends up
    // in this home.
    host_placed = HomeRecord::from_dict(Json{{"placed", read_list(home, "placed")}}).placed;
    floor_food.clear();
    std::vector<std::shared_ptr<CreatureState>> records;
    for (const Json& e : read_list(home, "pets")) {
      if (e.is_object()) records.push_back(std::make_shared<CreatureState>(CreatureState::from_dict(e)));
    }
    rebuild_from(records);
    // Starts each pet with no gap to its reported place; otherwise follow_host() would pull it
    // towards an unset position before the first report.
    for (HomePet* p : pets) p->net_pos = p->pos;
    if (hud) hud->toast(strf("Te voici chez %s !", partner.c_str()));
  } else {
    host_placed.clear();
    if (hud) hud->toast(strf("%s est chez toi !", partner.c_str()));
  }
  refresh_home();
  refresh_visit_buttons();
  refresh_hint();
}

// The arguments are taken by value, and the route is copied below, because the coroutine can
// outlast the caller and any change to actions.
Task<void> PetHome::send_and_forget(std::string kind, Json args) {
  // The answer changes nothing: the visit is over on this side already.
  auto route = actions;
  co_await route(std::move(kind), std::move(args));
}

void PetHome::end_visit(bool local, const std::string& message) {
  // Makes a second ending harmless, for instance when both sides leave at nearly the same time.
  if (!visit_on()) return;
  // Only an ending made on this side is announced; one reported by the partner is not echoed back.
  if (local && actions) start(send_and_forget("visit_end", Json::object()));
  // Read before visit is cleared, since the role is lost afterwards.
  const bool was_guest = is_guest();
  visit = {};
  host_placed.clear();
  paw = Paw{};
  pending_paw_.reset();
  pending_gestures_.clear();
  own_throw_ = 0;
  // A guest has been showing the host's creatures and food, so its own home is built again. A host
  // never swapped its pets out.
  if (was_guest) {
    floor_food.clear();
    rebuild();
  }
  if (!message.empty() && hud) hud->toast(message);
  refresh_home();
  refresh_visit_buttons();
  refresh_hint();
}

// ---------------------------------------------------------------------------------------
// Receiving

void PetHome::on_visit_message(const Json& m) {
  if (!visit_on()) return;
  const std::string t = read_text(m, "t", "", 32);
  if (t == "visit_paw") {
    paw.p = {read_real(m, "x", 0), read_real(m, "y", 0)};
    paw.down = read_bool(m, "down", false);
    // Stamped with the local clock, so paw_shown() does not depend on the partner's time.
    paw.seen = clock;
    return;
  }
  auto find = [this](const std::string& uuid) -> HomePet* {
    for (HomePet* p : pets)
      if (p->state && p->state->creature_uuid == uuid) return p;
    return nullptr;
  };
  if (t == "visit_pets") {
    if (!is_guest()) return;
    for (const Json& e : read_list(m, "pets")) {
      if (!e.is_object()) continue;
      HomePet* p = find(read_text(e, "uuid", "", 64));
      if (!p) continue;
      // A missing coordinate keeps the last reported one instead of sending the pet to 0.
      p->net_pos = {read_real(e, "x", p->net_pos.x), read_real(e, "y", p->net_pos.y)};
      p->net_mood_v = read_text(e, "mood", "", 12);
      p->net_moving = read_bool(e, "moving", false);
      p->net_love = read_bool(e, "love", false);
    }
    const Json& b = read_object(m, "ball");
    // While the guest's own throw is running, the host's reports are ignored, as they may still
    // describe the ball before that throw.
    if (!b.empty() && own_throw_ <= 0) {
      ball.p = {read_real(b, "x", 0), read_real(b, "y", 0)};
      ball.h = read_real(b, "h", 0);
      ball.v = {};
      ball.vh = 0;
    }
    return;
  }
  // Gestures act on the host's side only; a guest ignores them.
  if (t != "visit_gesture" || is_guest()) return;
  const std::string kind = read_text(m, "kind", "", 16);
  HomePet* target = find(read_text(m, "uuid", "", 64));
  if (kind == "soothe" && target) {
    target->love = 3;
    target->hold("happy", 0.8);
    for (double dx : {-6.0, 0.0, 6.0})
      spawn("heart", to_screen(target->pos + Vec2{dx, -24}), {0, -40}, 1.0);
    give_care(*target, "soothe");
  } else if (kind == "trick" && target && !target->is_egg() && target != carried) {
    // The trick name comes from the partner and is performed only if the game's definitions
    // contain it.
    const std::string trick = read_text(m, "trick", "", 16);
    GameState* g = game();
    if (g && g->_hdefs().tricks.contains(trick)) do_trick(*target, trick);
  } else if (kind == "ball") {
    ball.p = {read_real(m, "x", 0), read_real(m, "y", 0)};
    ball.v = {read_real(m, "vx", 0), read_real(m, "vy", 0)};
    // The message carries no height, so every relayed throw starts at height 6 with a vertical
    // speed of 20.
    ball.h = 6;
    ball.vh = 20;
  }
}

// ---------------------------------------------------------------------------------------
// Sending

void PetHome::relay_paw(Vec2 room, bool down) {
  if (!visit_on() || !send_visit) return;
  last_paw_at_ = ticks;
  Json data{{"x", room.x}, {"y", room.y}, {"down", down}};
  if (relay_budget_.take(ticks, RelayBudget::PAW_FRAMES)) {
    // An older waiting paw is discarded once a newer one goes out; otherwise flush_relays() would
    // send it afterwards and move the paw back.
    pending_paw_.reset();
    send_visit("visit_paw", data);
  } else {
    // Only the latest finger matters: it goes out as soon as the budget has room.
    pending_paw_ = std::move(data);
  }
}

void PetHome::relay_gesture(Json data) {
  if (!visit_on() || !send_visit) return;
  // A gesture goes out directly only when none is waiting, which keeps them in order. The empty
  // test comes first so that no budget is spent on a gesture that must queue anyway.
  if (pending_gestures_.empty() && relay_budget_.take(ticks)) {
    send_visit("visit_gesture", data);
    return;
  }
  pending_gestures_.push_back(std::move(data));
  // The seventeenth waiting gesture pushes out the oldest.
  if (pending_gestures_.size() > MAX_PENDING_GESTURES) pending_gestures_.pop_front();
}

void PetHome::flush_relays() {
  if (!send_visit) return;
  // Gestures go before the paw, since each one counts while a paw position is soon replaced.
  // take() runs only when something is waiting, so an empty queue uses no budget.
  while (!pending_gestures_.empty() && relay_budget_.take(ticks)) {
    const Json data = std::move(pending_gestures_.front());
    pending_gestures_.pop_front();
    send_visit("visit_gesture", data);
  }
  if (pending_paw_ && relay_budget_.take(ticks, RelayBudget::PAW_FRAMES)) {
    const Json data = std::move(*pending_paw_);
    pending_paw_.reset();
    send_visit("visit_paw", data);
  }
}

void PetHome::step_visit(double dt) {
  if (!visit_on()) return;
  flush_relays();
  // Both roles flush their relays, but only the host reports creatures and ball.
  if (visit.role != "host") return;
  pets_accum_ += dt;
  if (pets_accum_ < PETS_EVERY) return;
  // Carries the remainder to keep a steady pace, but drops it after a stall: with a 0.2 s
  // interval, 0.25 leaves 0.05, while 0.45 leaves 0 rather than causing a second report at once.
  pets_accum_ = pets_accum_ - PETS_EVERY >= PETS_EVERY ? 0 : pets_accum_ - PETS_EVERY;
  // A report skipped for want of room is made good by the next one, 0.2 s later.
  if (!send_visit || !relay_budget_.take(ticks)) return;
  Json list = Json::array();
  for (const HomePet* p : pets) {
    if (!p->state) continue;
    // These keys are the ones on_visit_message() reads on the guest's side; a renamed key would
    // silently fall back to its default there.
    list.push_back(Json{{"uuid", p->state->creature_uuid},
                        {"x", p->pos.x},
                        {"y", p->pos.y},
                        {"mood", p->net_mood()},
                        {"moving", reported_moving(p->mode)},
                        {"love", p->love > 0}});
  }
  send_visit("visit_pets",
             Json{{"pets", std::move(list)}, {"ball", Json{{"x", ball.p.x}, {"y", ball.p.y}, {"h", ball.h}}}});
}

// ---------------------------------------------------------------------------------------
// Following the host

void PetHome::follow_host(HomePet& pet, double dt) {
  const Vec2 gap = pet.net_pos - pet.pos;
  // Closes a share of the gap each frame, about 13 % at 60 frames a second. The min stops
  // overshoot when a frame lasts longer than 0.125 s.
  pet.pos = pet.pos + gap * std::min(1.0, 8 * dt);
  // Held at 1 or more while the host reports love, then fades within a second or so instead of
  // vanishing between reports.
  pet.love = std::max(pet.net_love ? 1.0 : 0.0, pet.love - dt);
  // A mood held on this side goes before the reported one until its time runs out.
  if (pet.held_for > 0) {
    pet.held_for -= dt;
    pet.show_mood(pet.held_mood, false);
    return;
  }
  // The gap must exceed 0.3 px as well, so a pet that has caught up does not walk on the spot.
  const bool walking = pet.net_moving && gap.length() > 0.3;
  pet.show_mood(pet.net_mood_v, walking, walking ? gap.normalized() : Vec2{});
}

// ---------------------------------------------------------------------------------------
// The partner's paw

bool PetHome::paw_shown() const { return visit_on() && clock - paw.seen < PAW_SHOWN; }

void PetHome::draw_paw(Canvas& c) const {
  if (!paw_shown()) return;
  const double u = 1.2 * k;
  // A pressed paw is nearly opaque, a hovering one fainter; the partner's name shares the same
  // alpha.
  const float a = paw.down ? 0.95f : 0.55f;
  const Color col(0.98f, 0.55f, 0.68f, a);
  const Vec2 at = to_screen(paw.p);
  c.draw_circle(at, 3.2 * u, col);
  for (const Vec2 toe : {Vec2{-3.2, -3.6}, Vec2{-1.1, -5.0}, Vec2{1.1, -5.0}, Vec2{3.2, -3.6}})
    c.draw_circle(at + toe * u, 1.3 * u, col);
  c.draw_text(UiSkin::font(), at + Vec2{-30, 8 * u}, visit.partner, 16, Color(1, 1, 1, a));
}

}  // namespace tolvary
