/*
 * Plays a list of text commands as a player's input, one command at a time on the frame loop.
 * process() splits the current line into words and calls step() with them each frame until it
 * returns true, and only then moves to the next line. elapsed_ is 0 on a command's first frame,
 * which is how tap, drag and hold do their opening act once. target() turns a name into a screen
 * point and steer_to() turns a goal into pressed movement actions. fail() moves line_ past the
 * last line, so finished() holds from then on.
 */
#include "client/main/input_script.h"

#include <cmath>
#include <cstdio>

#include "base/file_io.h"
#include "base/strings.h"
#include "client/creature/wild_creature.h"
#include "client/home/home_pet.h"
#include "client/home/pet_home.h"
#include "client/main/main_scene.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/world/world_area.h"
#include "engine/button.h"
#include "engine/control.h"
#include "engine/label.h"
#include "engine/input.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

constexpr double UNTIL_DEFAULT = 10.0;
constexpr double WALK_DEFAULT = 30.0;
constexpr double DRAG_DEFAULT = 0.4;
constexpr double ARRIVED_TILES = 0.4;
// The pause after a tap when the script gives none, and after the finger lifts at the end of a
// drag.
constexpr double SETTLE = 0.15;
// A node (a villager, a creature) is reached a step away from it.
constexpr double NEAR_NODE_TILES = 1.5;
const char* const MOVES[] = {"move_left", "move_right", "move_up", "move_down"};

// Searches depth first, a node before its children. A hidden control of that name is passed over
// and the search goes on, so another visible one of the same name can still match.
Control* first_visible(Node* n, const std::string& name) {
  if (auto* c = dynamic_cast<Control*>(n); c && n->name() == name && c->is_visible_in_tree()) return c;
  for (const auto& ch : n->children())
    if (Control* found = first_visible(ch.get(), name)) return found;
  return nullptr;
}

// Infinite and NaN values are refused as well as bad text. With a NaN duration, elapsed_ >= s
// would be false on every frame and the command would never end.
bool number(const std::string& text, double& out) { return parse_real(text, out) && std::isfinite(out); }

// "3,4" is accepted, while "3" and "3,4,5" are not. out may be half written when the second number
// is bad, so it counts only after a true result.
bool pair(const std::string& text, Vec2& out) {
  const std::vector<std::string> p = split(text, ',');
  return p.size() == 2 && number(p[0], out.x) && number(p[1], out.y);
}

MainScene* main_scene(const Node* any) {
  return any->tree() ? dynamic_cast<MainScene*>(any->tree()->root()->find_child("Main", false)) : nullptr;
}

}  // namespace

InputScript::InputScript(std::vector<std::string> lines) : Node("InputScript"), lines_(std::move(lines)) {}

std::optional<std::vector<std::string>> InputScript::read(const std::string& path, std::string* error) {
  std::string text;
  if (!read_file(path, text)) {
    if (error) *error = strf("Script illisible : %s", path.c_str());
    return std::nullopt;
  }
  // Blank lines and comments are kept in the list, so that an index plus one is the line number in
  // the file, as fail() reports it.
  return split(text, '\n');
}

void InputScript::fail(const std::string& why) {
  std::fprintf(stderr, "SCRIPT: ligne %zu : %s\n", line_ + 1, why.c_str());
  std::fflush(stderr);
  failed_ = true;
  // Set only after the message above, which needs the failing line's number. From here finished()
  // is true and process() runs no more commands.
  line_ = lines_.size();
  release_moves();
  if (tree()) tree()->quit();
}

// The forms are tried from the narrowest to the widest. "@pet:" and "@tray:" have to come before
// the plain "@" case, which would otherwise look for a world node named "pet:3". No value means
// that the target cannot be touched now; the caller decides whether this is a failure.
std::optional<Vec2> InputScript::target(const std::string& what) {
  SceneTree* t = tree();
  Vec2 p;
  if (pair(what, p)) return p;
  if (what.rfind("@pet:", 0) == 0 || what.rfind("@tray:", 0) == 0) {
    MainScene* scene = main_scene(this);
    auto* home = scene ? scene->pet_home() : nullptr;
    if (!home || !home->is_visible_in_tree()) return std::nullopt;
    long long i = 0;
    // The second character tells the two prefixes apart, and with them how much to cut: 5
    // characters for "@pet:", 6 for "@tray:". So "@tray:2" leaves "2".
    const bool pet = what[1] == 'p';
    if (!parse_int(what.substr(pet ? 5 : 6), i) || i < 0) return std::nullopt;
    if (pet) {
      if (size_t(i) >= home->pets.size()) return std::nullopt;
      return home->to_screen(home->pets[size_t(i)]->pos + Vec2{0, -8});
    }
    const int n = int(home->tray().size());
    if (i >= n) return std::nullopt;
    return home->slot_rect(int(i), n).center();
  }
  if (what.rfind("@", 0) == 0) {
    auto* node = dynamic_cast<Node2D*>(t->root()->find_child(what.substr(1)));
    if (!node) return std::nullopt;
    // The node's position is in world units, while touches are sent in screen coordinates, hence
    // the view transform.
    return t->view_transform().xform(node->global_position() + Vec2{0, -8});
  }
  Control* c = first_visible(t->root(), what);
  if (!c) return std::nullopt;
  const Vec2 at = c->global_rect().center();
  // The name alone is not enough: a finger at the centre must reach the control. It does when the
  // control hit there is the target, something inside it, or, for a target that ignores the mouse,
  // an ancestor that gets the touch in its place. Anything else on top makes the target count as
  // covered.
  Control* top = gui_control_at(*t, at);
  const bool through = c->mouse_filter == Control::MouseFilter::Ignore && top && top->is_ancestor_of(c);
  if (top != c && !(top && c->is_ancestor_of(top)) && !through) return std::nullopt;
  return at;
}

// Releases the four directions whether pressed or not, and also the action of a "hold" in
// progress, so a script that stops midway leaves no key down.
void InputScript::release_moves() {
  if (!tree()) return;
  for (const char* m : MOVES) tree()->input().action_release(m);
  if (!held_.empty()) tree()->input().action_release(held_);
  held_.clear();
}

bool InputScript::steer_to(Vec2 goal, double pace, double near) {
  MainScene* scene = main_scene(this);
  if (!scene || !scene->player) return false;
  const Vec2 d = goal - scene->player->global_position();
  // Called on each frame of a walk. The old directions are released first, or a change of heading
  // would keep the previous one pressed, and on arrival this is what stops the player.
  release_moves();
  if (d.length() / WorldArea::TILE < near) return true;
  // The direction is split into one strength per axis. An offset of (30, -40) px at pace 0.5 gives
  // (0.3, -0.4): move_right at 0.3 and move_up at 0.4. Parts of 0.05 or less are dropped.
  const Vec2 dir = d.normalized() * pace;
  Input& in = tree()->input();
  if (dir.x < -0.05) in.action_press("move_left", -dir.x);
  if (dir.x > 0.05) in.action_press("move_right", dir.x);
  if (dir.y < -0.05) in.action_press("move_up", -dir.y);
  if (dir.y > 0.05) in.action_press("move_down", dir.y);
  return false;
}

void InputScript::process(double dt) {
  if (!tree() || finished()) return;
  // Skips comments and blank lines.
  while (!finished()) {
    const std::string line = trim(lines_[line_]);
    if (!line.empty() && line[0] != '#') break;
    ++line_;
  }
  if (finished()) return;
  std::vector<std::string> words;
  // Several spaces in a row give empty words, which are dropped. The line is not blank here, so
  // there is at least one word and step() can read w[0].
  for (const std::string& w : split(trim(lines_[line_]), ' '))
    if (!w.empty()) words.push_back(w);
  if (!started_) {
    started_ = true;
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  // A failing command can still return true, as "wait x" does after its bad duration. line_ then
  // already stands at the end and must not be moved.
  if (step(words, dt) && !failed_) {
    ++line_;
    started_ = false;
  }
}

bool InputScript::step(const std::vector<std::string>& w, double) {
  const std::string& cmd = w[0];
  SceneTree* t = tree();
  // Reads the optional duration at word i, or gives the default when the word is missing. A bad
  // one fails the run but still returns a number, so the calling command finishes its frame.
  const auto arg_seconds = [&](size_t i, double def) {
    double s = def;
    if (w.size() > i && !number(w[i], s)) fail("durée invalide : " + w[i]);
    return s;
  };
  if (cmd == "wait") {
    return elapsed_ >= arg_seconds(1, 0);
  }
  if (cmd == "log") {
    std::string text;
    for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
    std::printf("SCRIPT: %s\n", text.c_str());
    std::fflush(stdout);
    return true;
  }
  if (cmd == "text" && w.size() >= 2) {
    // The text of a label or button, for the run's log.
    Control* c = first_visible(t->root(), w[1]);
    std::string text;
    if (auto* l = dynamic_cast<Label*>(c)) text = l->text();
    if (auto* b = dynamic_cast<Button*>(c)) text = b->text();
    // A control that is hidden or does not exist prints "(caché)" and the script goes on; unlike
    // "until", this is no failure.
    std::printf("SCRIPT: %s = %s\n", w[1].c_str(), c ? text.c_str() : "(caché)");
    std::fflush(stdout);
    return true;
  }
  if (cmd == "until" && w.size() >= 2) {
    // Visibility is tested before the time limit, so a control that appears on the very last frame
    // still counts.
    if (first_visible(t->root(), w[1])) return true;
    if (elapsed_ > arg_seconds(2, UNTIL_DEFAULT)) fail(strf("« %s » ne s'affiche pas", w[1].c_str()));
    return false;
  }
  if (cmd == "state") {
    MainScene* scene = main_scene(this);
    if (!scene) {
      fail("pas de partie");
      return false;
    }
    GameState& g = scene->game();
    std::string quests;
    for (const auto& q : g.quests.active) quests += strf(" %s:%d", q.id.c_str(), q.progress);
    std::printf("SCRIPT: lieu=%s compagnon=%s stade=%d faim=%.0f residents=%zu equipe=%zu quetes=[%s ] "
                "joueur=%.1f,%.1f interaction=%s\n",
                scene->world ? scene->world->location_id.c_str() : "-",
                g.companion ? g.companion->species_id.c_str() : "-",
                g.companion ? int(g.companion->life_stage) : -1,
                g.companion ? g.companion->need(Need::HUNGER) : 0.0, g.residents.size(), g.team.size(),
                quests.c_str(), scene->player->position.x / WorldArea::TILE,
                scene->player->position.y / WorldArea::TILE, scene->_interaction.label.c_str());
    if (w.size() > 1 && w[1] == "wild") {
      for (Node* n : t->nodes_in_group("wild"))
        if (auto* c = dynamic_cast<WildCreature*>(n))
          std::printf("SCRIPT:   %s %s actif=%d %.1f,%.1f\n", c->name().c_str(),
                      c->species ? c->species->species_id.c_str() : "-", int(c->is_active()),
                      c->position.x / WorldArea::TILE, c->position.y / WorldArea::TILE);
    }
    std::fflush(stdout);
    return true;
  }
  if ((cmd == "tap" || cmd == "tap?") && w.size() >= 2) {
    // A finger's tap, then a moment for what it opens to show and settle (S seconds, given
    // after the target; 0 for only the next frame).
    if (elapsed_ > 0) return elapsed_ >= arg_seconds(2, SETTLE);
    // Only the first frame gets this far: elapsed_ is 0 then and the later frames return above, so
    // the touch is sent once.
    const std::optional<Vec2> at = target(w[1]);
    if (!at) {
      if (cmd == "tap") fail(strf("« %s » introuvable, caché ou couvert", w[1].c_str()));
      // "tap?" counts as done when the target is not there and goes straight to the next line,
      // without the settling time.
      return cmd == "tap?";
    }
    t->push_input(InputEvent::touch(*at, true));
    t->push_input(InputEvent::touch(*at, false));
    return false;
  }
  if (cmd == "drag" && w.size() >= 3) {
    // At least one frame of 1/60 s, so that a duration of 0 does not divide by zero below.
    const double seconds = std::max(arg_seconds(3, DRAG_DEFAULT), 1.0 / 60);
    if (elapsed_ == 0) {
      const std::optional<Vec2> from = target(w[1]);
      const std::optional<Vec2> to = target(w[2]);
      if (!from || !to) {
        fail(strf("« %s » introuvable", (!from ? w[1] : w[2]).c_str()));
        return false;
      }
      drag_from_ = drag_at_ = *from;
      drag_to_ = *to;
      t->push_input(InputEvent::touch(*from, true));
      return false;
    }
    // A moving target (a creature) is followed to the end.
    if (const std::optional<Vec2> to = target(w[2])) drag_to_ = *to;
    // The point is taken between the start and the target's latest position: with 0.4 s, the
    // finger is a quarter of the way after 0.1 s. The event also carries the step since the last
    // frame, which is why drag_at_ is kept.
    const Vec2 next = drag_from_.lerp(drag_to_, std::min(1.0, elapsed_ / seconds));
    t->push_input(InputEvent::drag(next, next - drag_at_));
    drag_at_ = next;
    if (elapsed_ < seconds) return false;
    // Once the time is up the finger lifts, then the settling time runs. The flag keeps the
    // release from being sent again on each of these frames; it is cleared at the end for the next
    // drag.
    if (elapsed_ < seconds + SETTLE) {
      if (!drag_released_) t->push_input(InputEvent::touch(drag_to_, false));
      drag_released_ = true;
      return false;
    }
    drag_released_ = false;
    return true;
  }
  if ((cmd == "walk" || cmd == "walk_to") && w.size() >= 2) {
    Vec2 goal;
    if (cmd == "walk") {
      if (!pair(w[1], goal)) {
        fail("case invalide : " + w[1]);
        return false;
      }
      goal = WorldArea::at(goal);
    } else {
      // The node is looked up on every frame, so a villager or creature that moves is followed.
      MainScene* scene = main_scene(this);
      auto* node = scene && scene->world ? dynamic_cast<Node2D*>(scene->world->find_child(w[1])) : nullptr;
      if (!node) {
        fail(strf("« %s » n'est pas dans ce lieu", w[1].c_str()));
        return false;
      }
      goal = node->global_position();
    }
    double pace = 1;
    if (w.size() > 3 && (!number(w[3], pace) || pace <= 0 || pace > 1)) fail("allure invalide : " + w[3]);
    // Arrival is tested before the time limit. A tile is approached more closely than a node,
    // which has a body the player cannot stand in.
    if (steer_to(goal, pace, cmd == "walk" ? ARRIVED_TILES : NEAR_NODE_TILES)) return true;
    if (elapsed_ > arg_seconds(2, WALK_DEFAULT)) {
      MainScene* scene = main_scene(this);
      const Vec2 at = scene->player->position / double(WorldArea::TILE);
      fail(strf("le joueur n'arrive pas à %s (arrêté en %.1f,%.1f)", w[1].c_str(), at.x, at.y));
    }
    return false;
  }
  if (cmd == "go" && w.size() >= 2) {
    // Through the current place's gate to that place.
    MainScene* scene = main_scene(this);
    if (!scene || !scene->world) {
      fail("pas de lieu");
      return false;
    }
    // The command ends when the place has changed, not when the player reaches the gate, so the
    // result of steer_to() below is not used.
    if (scene->world->location_id == w[1]) {
      release_moves();
      return true;
    }
    auto* gate = dynamic_cast<Node2D*>(scene->world->child_named("GateTo" + WorldArea::capitalised(w[1])));
    if (!gate) {
      fail(strf("pas de passage vers « %s » ici", w[1].c_str()));
      return false;
    }
    steer_to(gate->global_position(), 1, ARRIVED_TILES);
    if (elapsed_ > arg_seconds(2, WALK_DEFAULT)) fail("le joueur n'arrive pas à " + w[1]);
    return false;
  }
  if (cmd == "hold" && w.size() >= 3) {
    if (elapsed_ == 0) {
      // Remembered in held_ so that release_moves() can let go of it if the run fails before the
      // time is up.
      held_ = w[1];
      t->input().action_press(held_);
    }
    if (elapsed_ < arg_seconds(2, 0)) return false;
    t->input().action_release(held_);
    held_.clear();
    return true;
  }
  if (cmd == "advance" && w.size() >= 2) {
    double hours = 0;
    MainScene* scene = main_scene(this);
    if (!number(w[1], hours) || !scene) {
      fail("heures invalides : " + w[1]);
      return false;
    }
    // The clock counts in seconds: "advance 1.5" moves it by 5400.
    scene->game().clock().advance(hours * 3600);
    return true;
  }
  if (cmd == "quit") {
    release_moves();
    t->request_close();
    return true;
  }
  // The word counts are part of the tests above, so a known command with too few words ends here
  // too: "tap" alone is reported as unknown.
  fail("commande inconnue : " + cmd);
  return false;
}

}  // namespace tolvary
