/*
 * Runs the WebSocket link one frame at a time: process() either counts down to the next connection
 * attempt or polls the socket and passes received frames to handle_frame(), which changes the game
 * state or emits a signal. want_ holds the wish to be online and outlives a single socket, while
 * connected turns true at the welcome frame and false once the socket has closed. A closed socket
 * leads to schedule_retry(), which picks a delay or gives up according to last_error_. act()
 * shares waiting_ with handle_frame(): it registers an op there, and the matching result frame
 * fills the slot.
 */
#include "client/online/online_session.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "base/switches.h"
#include "engine/scene_tree.h"
#include "net/http_auth.h"
#include "net/protocol/errors.h"
#include "net/protocol/ids.h"
#include "net/protocol/limits.h"
#include "net/protocol/wire.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

constexpr const char* TEXT_OFFLINE = "Hors ligne.";
constexpr const char* TEXT_NO_ANSWER = "Le serveur ne répond pas.";
constexpr const char* TEXT_RECONNECTING = "Reconnexion en cours, réessaie dans un instant.";
constexpr const char* TEXT_DISCONNECTED = "Déconnecté du serveur de jeu.";
constexpr const char* TEXT_GAME_UNREACHABLE = "Serveur de jeu injoignable.";
constexpr const char* TEXT_CONNECTING = "Connexion au serveur de jeu…";
constexpr const char* TEXT_RECONNECTING_STATUS = "Reconnexion au serveur de jeu…";

std::string fill(const std::string& pattern, const std::string& value) {
  const size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

// Forgets a waiting act however its coroutine ends (answered, refused, or destroyed by its
// owner while it waits).
struct WaitingGuard {
  Handle<Node> session;
  std::map<std::string, std::optional<Json>>* waiting;
  std::string op;
  ~WaitingGuard() {
    // The map lives inside the session, so the pointer may be followed only while the handle still
    // finds its node.
    if (session) waiting->erase(op);
  }
};

}  // namespace

OnlineSession::OnlineSession(GameState* state, const std::vector<std::string>& switches)
    : Node(NODE_NAME), state_(state) {
  const Switches args(switches);
  url = args.has_value("--server-url=") ? args.value("--server-url=") : SERVER_URL;
  version = TOLVARY_VERSION;
  // Without a game state there is no game clock to ask, so the system's zone is used.
  tz_minutes = state ? state->clock().tz_offset_minutes() : Clock::system_zone_minutes();
  socket_options.max_inbound = IN_BUFFER;
}

OnlineSession::~OnlineSession() = default;

void OnlineSession::ready() {
  if (!tree()) return;
  tree()->app_resumed.connect_tracked(life(), [this] { resumed(); });
  tree()->focus_gained.connect_tracked(life(), [this] { resumed(); });
}

int64_t OnlineSession::now_ms() const { return tree() ? tree()->scheduler().now_ms() : 0; }

void OnlineSession::set_status(const std::string& text) {
  last_status_ = text;
  status_changed.emit(text);
}

bool OnlineSession::socket_open() const {
  return socket_ && socket_->state() == WsState::Open;
}

bool OnlineSession::send_json(const Json& message) {
  if (!socket_open()) return false;
  return socket_->send(compact_text(message));
}

bool OnlineSession::join(const std::string& token) {
  // A socket that is still closing after leave() also counts, so a new join is refused until
  // process() has dropped it.
  if (socket_) return false;
  if (!bearer_token_ok(token)) {
    // Never put a malformed token into a hello; the server would refuse it anyway.
    want_ = false;
    set_status(TEXT_SESSION_REFUSED);
    return false;
  }
  token_ = token;
  want_ = true;
  attempts_ = 0;
  // -1 means that no attempt is scheduled; zero or more is the time left before process() opens a
  // socket.
  countdown_ = -1;
  return open();
}

void OnlineSession::leave() {
  want_ = false;
  countdown_ = -1;
  // The socket object stays until process() sees it closed, so the last frames are still read and
  // connected_changed(false) is emitted from there.
  if (socket_) socket_->close(CLOSE_CODE, CLOSE_REASON);
}

void OnlineSession::resumed() {
  if (want_ && !socket_) {
    attempts_ = 0;
    // Zero makes the very next process() open a socket, and clearing attempts_ brings the back-off
    // down to its first delay again.
    countdown_ = 0;
  }
}

bool OnlineSession::open() {
  // The error belongs to one connection: a code left from the previous one would misguide
  // schedule_retry() when this socket closes.
  last_error_.clear();
  auto socket = std::make_unique<WsClient>();
  if (!socket->connect(url, socket_options)) {
    socket_.reset();
    set_status(TEXT_GAME_UNREACHABLE);
    return false;
  }
  socket_ = std::move(socket);
  // A new number tells every waiting act() that it has not yet been sent on this connection.
  ++socket_serial_;
  hello_sent_ = false;
  set_status(attempts_ == 0 ? TEXT_CONNECTING : TEXT_RECONNECTING_STATUS);
  return true;
}

void OnlineSession::schedule_retry() {
  const bool fatal = std::find_if(FATAL_ERRORS.begin(), FATAL_ERRORS.end(), [&](const char* c) {
                       return last_error_ == c;
                     }) != FATAL_ERRORS.end();
  if (fatal) {
    want_ = false;
    return;
  }
  // The delay is chosen before attempts_ grows: successive losses wait 1, 2, 4, 8, 15, then 30 s,
  // and the index stays at the last entry from there on. A welcome sets the count back to zero. A
  // full server has its own delay, whatever the count.
  const double delay =
      last_error_ == "server_full"
          ? SERVER_FULL_DELAY
          : RETRY_DELAYS[size_t(std::min(attempts_, int(RETRY_DELAYS.size()) - 1))];
  ++attempts_;
  countdown_ = delay;
  set_status("Connexion perdue. Nouvelle tentative dans " +
             std::to_string(int(std::ceil(delay))) + " s…");
}

void OnlineSession::process(double dt) {
  if (!socket_) {
    if (want_ && countdown_ >= 0) {
      countdown_ -= dt;
      if (countdown_ <= 0) {
        countdown_ = -1;
        open();
      }
    }
    return;
  }
  socket_->poll();
  // A listener may leave, or a frame may end the socket; keep hold of this one meanwhile.
  WsClient* socket = socket_.get();
  std::string frame;
  if (socket->state() == WsState::Open) {
    // The hello goes out once per socket, as soon as it is open and before any received frame is
    // handled.
    if (!hello_sent_) {
      hello_sent_ = true;
      HelloMsg hello;
      hello.proto = PROTOCOL;
      hello.token = token_;
      hello.version = version;
      hello.tz = tz_minutes;
      send_json(hello.to_json());
    }
    while (socket_.get() == socket && socket->next_message(frame)) handle_frame(frame);
    return;
  }
  // Still connecting or closing: there is nothing to do until a later poll changes the state.
  if (socket->state() != WsState::Closed) return;
  while (socket_.get() == socket && socket->next_message(frame)) handle_frame(frame);
  // A listener called from a frame replaced or dropped the socket, so the clean-up below would hit
  // the wrong one.
  if (socket_.get() != socket) return;
  // The frames left in the closed socket were read first, so a final error frame has already set
  // last_error_ for schedule_retry().
  const bool was_welcomed = connected;
  connected = false;
  socket_.reset();
  if (was_welcomed) connected_changed.emit(false);
  if (want_) schedule_retry();
  // Reached after leave(), as a retry would have kept want_ true. After a fatal error last_error_
  // is set, and its own message stays on show.
  if (!want_ && last_error_.empty()) set_status(TEXT_DISCONNECTED);
}

void OnlineSession::handle_frame(const std::string& text) {
  const std::optional<Json> parsed = frame_object(text);
  if (!parsed) return;
  const Json& m = *parsed;
  const std::string t = read_text(m, "t", "", MESSAGE_TYPE_CUT);
  if (t == "welcome") {
    const WelcomeMsg w = WelcomeMsg::from_json(m);
    connected = true;
    attempts_ = 0;
    player = w.player;
    // Forgetting the last move lets the first one after a reconnection go out even if the player
    // has not moved since.
    last_move_.reset();
    // The companion alone is applied only when the whole save was not accepted.
    if (state_ && !state_->apply_server_save(w.save)) state_->apply_server_companion(w.companion);
    connected_changed.emit(true);
    set_status(fill("En ligne : connecté au serveur de jeu en tant que %s.", player));
  } else if (t == "state") {
    const StateMsg s = StateMsg::from_json(m);
    if (state_ && s.companion) state_->apply_server_companion(*s.companion);
    std::string action;
    // The reply carries only the op, so the action is looked up here and removed. An unknown op
    // still emits care_result, with an empty action.
    if (auto it = pending_cares_.find(s.op); it != pending_cares_.end()) {
      action = it->second;
      pending_cares_.erase(it);
    }
    care_result.emit(action, s.ok, s.message);
  } else if (t == "sync") {
    if (state_) state_->apply_server_save(read_object(m, "save"));
  } else if (t == "result") {
    const std::string op = read_text(m, "op", "", OP_MAX_CHARS);
    // Only ops that act() is waiting for have a slot; results of send_act() find none and are
    // dropped here.
    if (auto it = waiting_.find(op); it != waiting_.end()) it->second = m;
  } else if (t == "trade") {
    trade_updated.emit(m);
  } else if (t == "minigame") {
    minigame_updated.emit(m);
  } else if (t == "pvp") {
    pvp_updated.emit(m);
  } else if (t == "visit" || t == "visit_paw" || t == "visit_pets" || t == "visit_gesture") {
    visit_updated.emit(m);
  } else if (t == "players") {
    const PlayersMsg p = PlayersMsg::from_json(m);
    players_updated.emit(p.loc, p.list);
  } else if (t == "correction") {
    position_corrected.emit(read_real(m, "x", 0), read_real(m, "z", 0));
  } else if (t == "saved") {
    const int64_t revision = read_wire_int(m, "revision");
    saved.emit(revision);
    set_status("Partie enregistrée en ligne (révision " + std::to_string(revision) + ").");
  } else if (t == "error") {
    // Kept after the frame, because the choice between retrying and giving up is made later, when
    // the socket closes.
    last_error_ = ErrorMsg::from_json(m).code;
    set_status(client_error_text(last_error_));
  }
}

// Waits across ticks for the result of one act. The same op is sent again on each new connection
// until a result, the deadline or the end of the wish to be online, so a reconnection in the
// middle does not lose the act.
Task<ActResult> OnlineSession::act(std::string kind, Json args) {
  if (!args.is_object()) args = Json::object();
  if (!tree()) co_return ActResult::refusal(TEXT_OFFLINE);
  Scheduler& scheduler = tree()->scheduler();
  const Handle<OnlineSession> self = handle<OnlineSession>();
  const std::string op = make_act_op_id(kind);
  // An empty slot means "no answer yet"; handle_frame() puts the result into it.
  waiting_[op] = std::nullopt;
  const WaitingGuard guard{handle(), &waiting_, op};
  const int64_t deadline = now_ms() + ACT_TIMEOUT_MS;
  uint64_t sent_on = 0;
  for (;;) {
    // The session may have been destroyed during the last wait, so it is looked up again on each
    // turn and no member is used before this test.
    OnlineSession* s = self.get();
    if (!s) co_return ActResult::refusal(TEXT_OFFLINE);
    const auto it = s->waiting_.find(op);
    // Looked at before the deadline, so a result that arrives on the last tick still counts.
    if (it != s->waiting_.end() && it->second) co_return ActResult::from_json(*it->second);
    if (s->now_ms() >= deadline || (!s->connected && !s->want_)) {
      co_return ActResult::refusal(!s->want_      ? TEXT_OFFLINE
                                   : s->connected ? TEXT_NO_ANSWER
                                                  : TEXT_RECONNECTING);
    }
    // sent_on starts at 0 and serials at 1, so the first open, welcomed socket gets the act, and
    // later ticks on that socket do not repeat it.
    if (s->connected && s->socket_open() && s->socket_serial_ != sent_on) {
      ActMsg msg;
      msg.op = op;
      msg.kind = kind;
      msg.args = args;
      s->send_json(msg.to_json());
      sent_on = s->socket_serial_;
    }
    co_await scheduler.next_tick();
  }
}

std::string OnlineSession::send_act(std::string kind, Json args) {
  ActMsg msg;
  msg.op = make_act_op_id(kind);
  // kind is moved only after the op id has been made from it. The op is returned even when no
  // socket is open to send it.
  msg.kind = std::move(kind);
  msg.args = args.is_object() ? std::move(args) : Json::object();
  send_json(msg.to_json());
  return msg.op;
}

void OnlineSession::care(const std::string& action) {
  CareMsg msg;
  msg.op = make_care_op_id();
  msg.action = action;
  pending_cares_[msg.op] = action;
  send_json(msg.to_json());
}

void OnlineSession::send_move(const std::string& loc, Vec2 pos, double ry, double speed,
                              double delta) {
  if (!connected) return;
  move_accum_ += delta;
  if (move_accum_ < MOVE_EVERY) return;
  // The excess is dropped instead of carried over, so two moves are never less than MOVE_EVERY of
  // accumulated time apart.
  move_accum_ = 0;
  MoveMsg move;
  move.loc = loc;
  move.x = pos.x;
  move.z = pos.y;
  move.ry = ry;
  move.s = speed;
  if (last_move_ && *last_move_ == move) return;
  // A move that could not be sent is not remembered, so the same position is tried again later.
  if (send_json(move.to_json())) last_move_ = move;
}

void OnlineSession::send_visit(const std::string& t, const Json& data) {
  Json message = data.is_object() ? data : Json::object();
  // Set last, so the message type replaces a "t" that the data may already hold.
  message["t"] = t;
  send_json(message);
}

void OnlineSession::send_minigame_score(int64_t score) {
  MgScoreMsg msg;
  msg.score = score;
  send_json(msg.to_json());
}

}  // namespace tolvary
