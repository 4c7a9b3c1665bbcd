/*
 * Joins the hub's screens to the game server and to the offline rules. connect() fills in the
 * callables that the pet home and the minigame flow use to ask for something, and server messages
 * come in through minigame_updated() and visit_updated(), which open dialogues or drive the panel
 * and the home. A confirmed dialogue starts one of the private coroutines; these send an act
 * through the scene's current session and show a refusal as a toast. The scene's _mg_game and
 * _mg_uuid carry the chosen game and creature from the panel, or from an accepted invitation, to
 * the server's "start" message.
 */
#include "client/main/hub_flows.h"

#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/home/pet_home.h"
#include "client/main/encounters.h"
#include "client/main/main_scene.h"
#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_panel.h"
#include "client/minigame/minigame_view.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/remote_players.h"
#include "client/ui/hud.h"
#include "client/ui/trade_panel.h"
#include "rules/core/game_state.h"
#include "rules/minigame/minigame_balance.h"

namespace tolvary {
namespace {

// An empty partner name becomes "?", so the dialogue titles and sentences built from it are never
// blank.
std::string partner_of(const Json& m) {
  const std::string p = read_text(m, "partner");
  return p.empty() ? "?" : p;
}

}  // namespace

HubFlows::HubFlows(MainScene& scene) : scene_(scene) {}

PetHome* HubFlows::home() const { return scene_.pet_home(); }

// The panel is looked up again on each call. Null stands for a missing hud as well as for a panel
// of another type, so callers test the result before using it.
MinigamePanel* HubFlows::panel() const {
  return scene_.hud ? dynamic_cast<MinigamePanel*>(scene_.hud->minigame_panel) : nullptr;
}

MinigameFlow* HubFlows::flow() const {
  MinigamePanel* p = panel();
  return p ? p->flow() : nullptr;
}

void HubFlows::toast(const std::string& text) const {
  if (scene_.hud && !text.empty()) scene_.hud->toast(text);
}

// The parameters are taken by value because the coroutine's frame outlives the call: references to
// the caller's arguments could dangle once it suspends. A missing session is an ordinary refusal,
// which callers show like one from the server.
Task<ActResult> HubFlows::act(std::string kind, Json args) {
  OnlineSession* s = scene_.online_session();
  if (!s) co_return ActResult::refusal("Tu n'es pas connecté au serveur de jeu.");
  Task<ActResult> answer = s->act(std::move(kind), std::move(args));
  co_return co_await answer;
}

void HubFlows::connect() {
  const auto life = scene_.life();
  if (PetHome* h = home()) {
    // The lambda only forwards to home_action(), which is the coroutine and holds its own copies
    // of kind and args. The task therefore does not refer back to the lambda's captures.
    h->actions = [this](std::string kind, Json args) {
      return home_action(std::move(kind), std::move(args));
    };
    h->can_visit = [this] { return scene_._online(); };
    h->send_visit = [this](const std::string& type, const Json& data) {
      if (!scene_._online()) return;
      if (OnlineSession* s = scene_.online_session()) s->send_visit(type, data);
    };
    h->menu_requested.connect_tracked(life, [this](const std::string& id) { menu_requested(id); });
  }
  MinigamePanel* p = panel();
  MinigameFlow* f = flow();
  // The home's callables are already set here, so a hud without a minigame panel still has a
  // working pet home.
  if (!p || !f) return;
  // The panel's flow runs the rounds; the scene tells it whether to go online, who is near,
  // and hears each result to make the creature react.
  f->sender = [this]() -> ActSender* { return scene_._online() ? scene_.online_session() : nullptr; };
  // A negative _mg_friend means no partner and gives an empty id; 0 still counts as a player and
  // gives "0".
  f->partner_id = [this] {
    return scene_._mg_friend >= 0 ? std::to_string(scene_._mg_friend) : std::string();
  };
  f->send_score = [this](int score) {
    if (!scene_._online()) return;
    if (OnlineSession* s = scene_.online_session()) s->send_minigame_score(score);
  };
  // A result without "ok" causes no reaction. The game's record names the action to react with,
  // and a game missing from the definitions falls back to "play".
  f->on_result = [this](const std::string& game, const std::string& uuid, const Json& result) {
    if (!read_bool(result, "ok", false)) return;
    const MinigameRecord* rec = scene_.game()._mdefs().game(game);
    react(uuid, rec ? rec->action : "play");
  };
  // The game and creature asked for, which a duo round's start from the server plays.
  p->start_requested.connect_tracked(life, [this](const std::string& game, const std::string& uuid, bool) {
    // A blocked request leaves the stored pair as it was, so a later "start" cannot pick up a game
    // and creature that the rules refused here.
    if (!scene_.game().minigame_block_reason(game, uuid).empty()) return;
    scene_._mg_game = game;
    scene_._mg_uuid = uuid;
  });
}

// The companion is shown by lumeli and its teammates by _followers, so the uuid decides which node
// reacts. A creature that is neither, such as a resident of the refuge, gets no reaction.
void HubFlows::react(const std::string& uuid, const std::string& action) {
  GameState& g = scene_.game();
  if (g.companion && g.companion->creature_uuid == uuid) {
    if (scene_.lumeli) scene_.lumeli->react(action);
    return;
  }
  auto it = scene_._followers.find(uuid);
  // The map holds handles, not nodes, so finding the key is not enough and the handle itself is
  // tested too.
  if (it != scene_._followers.end() && it->second) it->second->react(action);
}

// --- Home menu and new game ------------------------------------------------------------------

void HubFlows::menu_requested(const std::string& id) {
  Hud* hud = scene_.hud;
  if (!hud) return;
  if (id == "minigames") {
    if (hud->minigame_panel) hud->minigame_panel->open();
  } else if (id == "creatures") {
    hud->open_refuge(true);
  } else if (id == "bag") {
    hud->toggle_bag();
  } else if (id == "account") {
    hud->toggle_account();
  } else if (id == "credits") {
    hud->show_dialogue("Crédits", Hud::CREDITS_TEXT);
  } else if (id == "restart") {
    // The sentence about the online game is added only for a logged in player. Nothing is erased
    // until the confirm button calls new_game().
    std::string text = RESTART_TEXT;
    if (scene_.online_client && scene_.online_client->is_logged_in()) text += RESTART_ONLINE;
    hud->show_dialogue("Recommencer à zéro", text, "Oui, tout effacer", [this] { new_game(); },
                       "Annuler", [this] {
                         if (scene_.hud) scene_.hud->hide_dialogue();
                       });
  }
}

// Closes the dialogue and the home first so that neither stays open over the new game. With an
// account client the restart is a task that the scene runs; without one the local state is reset
// before this returns.
void HubFlows::new_game() {
  if (scene_.hud) scene_.hud->hide_dialogue();
  if (PetHome* h = home()) h->close_home();
  if (scene_.online_client) {
    scene_.start(start_over());
  } else {
    scene_.game().reset_game();
  }
}

// Needs online_client, which new_game() has tested. The client's task is a local of this frame and
// so stays alive while it is awaited.
Task<void> HubFlows::start_over() {
  Task<void> done = scene_.online_client->start_over();
  co_await done;
}

// The choice between server and local rules is made once per action. If the connection drops after
// it, the answer is the session's refusal or failure, with no second try under the local rules.
Task<ActResult> HubFlows::home_action(std::string kind, Json args) {
  if (!scene_._online()) co_return PetHome::home_action_local(scene_.game(), kind, args);
  Task<ActResult> answer = act(std::move(kind), std::move(args));
  co_return co_await answer;
}

// --- Two-player minigames --------------------------------------------------------------------

void HubFlows::minigame_updated(const Json& m) {
  // Without the panel, its flow and the hud the message is dropped. A state that matches none of
  // the branches below does nothing.
  MinigamePanel* p = panel();
  MinigameFlow* f = flow();
  if (!p || !f || !scene_.hud) return;
  const std::string state = read_text(m, "state");
  if (state == "invite") {
    const std::string game = read_text(m, "game");
    scene_.hud->show_dialogue(partner_of(m), read_text(m, "message") + "\nTon chef d'équipe jouera avec toi.",
                              "Jouer", [this, game] {
                                // The companion is read when the button is pressed, not when the
                                // invitation arrives, so the creature that joins is the current
                                // one. Without a companion no join is sent.
                                GameState& g = scene_.game();
                                if (!g.companion) return;
                                scene_.start(join_minigame(game, g.companion->creature_uuid));
                              });
  } else if (state == "start") {
    // The message names the game but not the creature: _mg_uuid was stored earlier by
    // start_requested or join_minigame(). The seed comes from the server and is handed to the
    // round unchanged, with 1 as the default.
    scene_._mg_game = read_text(m, "game");
    const auto seed = static_cast<uint32_t>(read_int(m, "seed", 1));
    const double countdown = read_real(m, "countdown", 3.0);
    if (!p->visible) p->open(scene_._mg_game);
    f->begin_duo(scene_._mg_game, scene_._mg_uuid, seed, countdown, read_text(m, "partner"));
  } else if (state == "score") {
    p->partner_score(static_cast<int>(read_int(m, "them", 0)));
  } else if (state == "result") {
    p->show_duo(m);
  } else if (state == "alone" || state == "cancelled") {
    toast(read_text(m, "message"));
    // Only a panel that still waits, with no round running in its view, is closed; a running round
    // keeps its panel. Waiting is tested before end_duo(), so it reads the flow as the message
    // found it.
    const bool running = p->view && p->view->running;
    if (f->waiting() && !running) p->close_panel();
    f->end_duo();
  }
}

Task<void> HubFlows::join_minigame(std::string game, std::string uuid) {
  // Taken before the first co_await. The scene may be gone when the answer comes, and then neither
  // scene_ nor this object can be touched, so the token is tested before anything else. The
  // coroutines below follow the same order.
  const auto life = scene_.life();
  // The server sends "start" before it answers the join: the round needs the creature then.
  scene_._mg_game = game;
  scene_._mg_uuid = uuid;
  Task<ActResult> answer = act("minigame_join", one_key("target", uuid));
  const ActResult r = co_await answer;
  if (life.expired()) co_return;
  if (!r.ok) {
    toast(r.message);
    co_return;
  }
  // Waiting only while the round has not started yet.
  if (MinigameFlow* f = flow(); f && !f->duo()) f->joined();
}

// --- Visits ----------------------------------------------------------------------------------

void HubFlows::visit_updated(const Json& m) {
  PetHome* h = home();
  if (!h) return;
  const std::string type = read_text(m, "t");
  // These messages belong to a visit already under way and go to the home whole; only "visit"
  // itself, which begins and ends one, is handled here.
  if (type == "visit_paw" || type == "visit_pets" || type == "visit_gesture") {
    h->on_visit_message(m);
    return;
  }
  if (type != "visit") return;
  const std::string state = read_text(m, "state");
  const std::string partner = partner_of(m);
  if (state == "invite") {
    OnlineSession* s = scene_.online_session();
    // An invitation that arrives during a visit is not shown to the player: it is answered at once
    // with "visit_end", the same act the "Refuser" button sends.
    if (h->visit_on()) {
      if (s) s->send_act("visit_end");
      return;
    }
    GameAudio::play("bell");
    if (!scene_.hud) return;
    scene_.hud->show_dialogue(
        partner, strf("%s aimerait visiter ta maison.", partner.c_str()), "Accepter",
        [this] {
          // The home is opened before the acceptance is sent, so it is already on screen when the
          // server's "start" reaches start_visit().
          if (PetHome* home_screen = home(); home_screen && !home_screen->visible) home_screen->open();
          scene_.start(accept_visit());
        },
        "Refuser",
        [this] {
          if (OnlineSession* session = scene_.online_session()) session->send_act("visit_end");
        });
  } else if (state == "start") {
    // A "start" without "home" passes an empty object on, so start_visit() receives an object in
    // both cases.
    const Json* payload = m.contains("home") ? &m["home"] : nullptr;
    h->start_visit(read_text(m, "role"), partner, payload ? *payload : Json::object());
  } else if (state == "end") {
    h->end_visit(false, read_text(m, "message"));
  }
}

Task<void> HubFlows::accept_visit() {
  const auto life = scene_.life();
  Task<ActResult> answer = act("visit_accept", Json::object());
  const ActResult r = co_await answer;
  if (life.expired()) co_return;
  if (!r.ok) toast(r.message);
}

// --- Meeting another player ------------------------------------------------------------------

void HubFlows::meet_player(int64_t id) {
  if (!scene_.remote_players || !scene_.hud) return;
  RemoteGuardian* other = scene_.remote_players->guardian(id);
  if (!other) return;
  // The name is copied and the buttons capture the id, because the avatar may be gone by the time
  // one of them is pressed.
  const std::string name = other->display_name;
  const std::string question = strf("Que veux-tu faire avec %s ?", name.c_str());
  // The requests do nothing once the other player left reach or the game went offline.
  auto still_here = [this] { return scene_._online() && scene_._trade_target >= 0; };
  // still_here is captured by copy: the dialogue calls these lambdas after this function has
  // returned and its locals are gone.
  auto trade = [this, id, still_here] {
    if (still_here()) scene_.start(request_trade(id));
  };
  // Two choices fit the dialogue. The trade is offered in both cases, and the combat setting
  // decides whether a duel or a visit stands beside it.
  if (scene_.game().combat) {
    scene_.hud->show_dialogue(name, question, "Défier en duel", [this, id, still_here] {
      if (still_here()) scene_.encounters().challenge(id);
    }, "Échanger", trade);
  } else {
    scene_.hud->show_dialogue(name, question, "Visiter sa maison", [this, id, still_here] {
      if (still_here()) scene_.start(request_visit(id));
    }, "Échanger", trade);
  }
}

Task<void> HubFlows::request_trade(int64_t id) {
  const auto life = scene_.life();
  // The panel gets its session before the request leaves. The scene's trade_updated handler sets
  // it again with each update.
  if (auto* tp = scene_.hud ? dynamic_cast<TradePanel*>(scene_.hud->trade_panel) : nullptr)
    tp->session = scene_.online_session();
  Task<ActResult> answer = act("trade_request", one_key("to", id));
  const ActResult r = co_await answer;
  if (life.expired()) co_return;
  if (!r.ok) toast(r.message);
}

Task<void> HubFlows::request_visit(int64_t id) {
  const auto life = scene_.life();
  Task<ActResult> answer = act("visit_request", one_key("to", id));
  const ActResult r = co_await answer;
  if (life.expired()) co_return;
  if (!r.ok) {
    toast(r.message);
    co_return;
  }
  // The avatar is looked up again after the wait, since the player may have left in the meantime;
  // the toast then says "ce gardien".
  RemoteGuardian* other = scene_.remote_players ? scene_.remote_players->guardian(id) : nullptr;
  const std::string name = other ? other->display_name : "ce gardien";
  toast(strf("Demande de visite envoyée à %s…", name.c_str()));
}

}  // namespace tolvary
