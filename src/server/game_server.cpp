/*
 * Runs the server from one loop: a frame polls the sockets and the account service, resumes
 * coroutines, accepts connections, reads each peer's messages, then runs the timers for snapshots,
 * saves and statistics. An incoming message passes the flood check and the gate before it reaches
 * a handler. A record stays in peers_ while its connection lasts; a loaded player who goes is put
 * in leaving_ for the final save. Time is read through tick_, so deadlines and uptime follow
 * whichever source is set.
 */
#include "server/game_server.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "base/log.h"
#include "base/strings.h"
#include "net/protocol/limits.h"

namespace tolvary {

namespace {

// The origin is arbitrary, so only differences between two readings mean anything; unlike the wall
// clock it never jumps back.
int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Resident memory of the process in MiB, to the nearest 0.1.
double memory_mb() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  // Both figures count pages, and only the second is used: 2560 resident pages of 4096 bytes give
  // 10.0. An unreadable file gives 0, so the statistics line is still written.
  if (!(statm >> pages >> resident)) return 0;
  const double mb = static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
                    (1024.0 * 1024.0);
  return std::round(mb * 10.0) / 10.0;
}

// Zeroed by the constructor, so the statistics show these counters even before anything has
// happened.
constexpr const char* STAT_KEYS[] = {"joins", "leaves", "rejected", "saves",
                                     "save_failures", "acts", "peak"};

}  // namespace

// --- settings and helpers ----------------------------------------------------------------------

std::string ServerSettings::read(const Switches& args, ServerSettings& out) {
  if (args.has_value("--port=")) {
    const std::string v = args.value("--port=");
    long long port = 0;
    // Checked before narrowing, since 65536 would wrap to 0. Port 0 itself passes: it asks the
    // system for a free port, and start() prints ws_.port(), not the setting.
    if (!parse_int(v, port) || port < 0 || port > 65535) {
      return strf("Port invalide : %s", log_escape(v).c_str());
    }
    out.port = static_cast<uint16_t>(port);
  }
  if (args.has_value("--bind=")) out.bind = args.value("--bind=");
  if (args.has_value("--api-url=")) out.api_url = args.value("--api-url=");
  return "";
}

bool is_shared_place(std::string_view place) {
  return place == "village" || place == "foret" || place == "mare" || place == "plaine";
}

bool is_private_place(std::string_view place) {
  return place == "refuge" || place == "maison";
}

std::string log_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A plain char may be signed: the bytes of "é" would then be negative, pass for control
    // characters and be escaped.
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a typed "\x0a" becomes "\x5cx0a" and cannot be confused
    // with a real newline, which becomes "\x0a".
    if (u < 0x20 || u == 0x7F || c == '\\') {
      out += strf("\\x%02x", u);
    } else {
      out += c;
    }
  }
  return out;
}

// --- the server object -------------------------------------------------------------------------

GameServer::GameServer(ServerSettings settings, Clock& clock, GameTables tables,
                       const ApiFactory& api)
    : settings_(std::move(settings)), clock_(clock), tables_(std::move(tables)),
      tick_(steady_ms),
      sink_([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }),
      ws_(WsLimits{SERVER_IN_BUFFER, OUT_BUFFER, 10000}) {
  for (const char* key : STAT_KEYS) stats_[key] = 0;
  started_ms_ = tick_();
  // Must stay in the body: scheduler_ is the last member, so it is not yet built when api_ has its
  // turn in the initialiser list.
  api_ = api(scheduler_);
}

// Members die in reverse order, so without the reset scheduler_ would go before api_.
GameServer::~GameServer() {
  // Requests still running resolve their answers through the scheduler: end them first.
  api_.reset();
}

void GameServer::set_tick_source(TickSource source) {
  tick_ = std::move(source);
  // Two sources need not share an origin, so the uptime restarts with the new one.
  started_ms_ = tick_();
}

void GameServer::set_line_sink(LineSink sink) {
  sink_ = std::move(sink);
}

void GameServer::log_line(const std::string& line) {
  if (sink_) sink_(line);
  std::fflush(stderr);
}

bool GameServer::start() {
  clock_.offset_seconds = 0.0;
  const std::string error = ws_.listen(settings_.bind, settings_.port);
  if (!error.empty()) {
    log_error(strf("Écoute impossible sur %s:%d (%s)", log_escape(settings_.bind).c_str(),
                   static_cast<int>(settings_.port), error.c_str()));
    return false;
  }
  log_line(strf("TOLVARY_SERVER_READY %s:%d protocole %d", log_escape(settings_.bind).c_str(),
                static_cast<int>(ws_.port()), PROTOCOL));
  return true;
}

uint16_t GameServer::port() const {
  return ws_.port();
}

int GameServer::authenticated_count() const {
  int n = 0;
  for (const auto& [id, rec] : peers_) n += rec->authenticated() ? 1 : 0;
  return n;
}

// Looks in leaving_ as well, because peer_closed() has already taken departing players out of
// peers_ while their last save runs.
bool GameServer::writes_under_way() const {
  // A trade's commit is a write of two saves.
  for (const auto& [id, rec] : peers_) {
    if (rec->flushing || (rec->trade && rec->trade->busy)) return true;
  }
  for (const auto& [email, rec] : leaving_) {
    if (rec->flushing || (rec->trade && rec->trade->busy)) return true;
  }
  return false;
}

PeerPtr GameServer::find_peer(int64_t id) const {
  const auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : it->second;
}

void GameServer::send(const PeerRecord& rec, const Json& message) {
  if (rec.closed || !rec.ws) return;
  rec.ws->send(compact_text(message));
}

void GameServer::send_to(int64_t peer_id, const Json& message) {
  if (const PeerPtr rec = find_peer(peer_id)) send(*rec, message);
}

// Sends the error now and leaves the closing to poll_peer(), ERROR_CLOSE_DELAY_MS later, so the
// text can go out first. The first error wins: while a close is pending, another call neither
// sends nor counts.
void GameServer::close_with(PeerRecord& rec, ServerError code) {
  if (rec.close_at != 0 || rec.closed || !rec.ws || rec.ws->state() != WsPeer::State::OPEN) {
    return;
  }
  const std::string id = server_error_id(code);
  log_line(strf("TOLVARY_SERVER_CLOSE %s : %s", log_escape(rec.player).c_str(), id.c_str()));
  ++stats_["rejected"];
  send(rec, ErrorMsg{id}.to_json());
  rec.close_at = tick_() + ERROR_CLOSE_DELAY_MS;
  // 0 means "no pending close", so a deadline that falls exactly on 0 is moved by one millisecond.
  if (rec.close_at == 0) rec.close_at = 1;
}

// --- the frame ---------------------------------------------------------------------------------

void GameServer::frame(double dt) {
  // Written as a negation so that NaN is caught too; once added to an accumulator it would stop
  // that timer for good.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  ws_.poll();
  api_->poll();
  scheduler_.tick(tick_());
  accept_peers();
  // Polling a peer can erase it from peers_, which would break a loop over the map. Each id is
  // looked up again, so a record that went meanwhile is skipped.
  std::vector<int64_t> ids;
  ids.reserve(peers_.size());
  for (const auto& [id, rec] : peers_) ids.push_back(id);
  for (const int64_t id : ids) {
    if (const PeerPtr rec = find_peer(id)) poll_peer(rec);
  }
  duel_timeouts();
  visit_timeouts();
  snapshot_acc_ += dt;
  // Reset to 0, not reduced by one period: a long frame sends one batch and does not catch up on
  // those it missed.
  if (snapshot_acc_ >= SNAPSHOT_EVERY) {
    snapshot_acc_ = 0;
    send_snapshots();
  }
  save_acc_ += dt;
  if (save_acc_ >= SAVE_EVERY) {
    save_acc_ = 0;
    std::vector<PeerPtr> all;
    for (const auto& [id, rec] : peers_) all.push_back(rec);
    for (const PeerPtr& rec : all) flush(rec);
  }
  stats_acc_ += dt;
  if (stats_acc_ >= STATS_EVERY) {
    stats_acc_ = 0;
    write_stats();
  }
}

void GameServer::run(const std::function<bool()>& keep_going) {
  // 1/60 s is 16.67 ms, rounded to 17.
  const int64_t frame_ms = static_cast<int64_t>(std::lround(SERVER_FRAME_SECONDS * 1000.0));
  int64_t last = tick_();
  while (keep_going()) {
    // Wakes at the next frame, or at once when a frame arrives, so acts are not held back.
    const int64_t due = last + frame_ms;
    const int64_t now_before = tick_();
    if (due > now_before) ws_.wait(due - now_before);
    const int64_t now = tick_();
    // dt is measured, not assumed: a message that ends the wait after 5 ms gives a frame of 0.005
    // s.
    frame(static_cast<double>(now - last) / 1000.0);
    last = now;
  }
}

void GameServer::shutdown(int64_t wait_ms) {
  // Every player leaves now: the final saves start at once, whatever the close handshakes do.
  std::vector<PeerPtr> all;
  // Copied because peer_closed() erases from peers_.
  for (const auto& [id, rec] : peers_) all.push_back(rec);
  for (const PeerPtr& rec : all) {
    if (rec->ws) rec->ws->close(CLOSE_CODE, CLOSE_REASON);
    peer_closed(rec);
  }
  const int64_t end = tick_() + wait_ms;
  while (tick_() < end && writes_under_way()) {
    ws_.wait(10);
    // The saves are coroutines, so they advance only while frames keep polling the service and
    // ticking the scheduler.
    frame(0.01);
  }
}

void GameServer::accept_peers() {
  for (auto& ws : ws_.take_accepted()) {
    auto rec = std::make_shared<PeerRecord>();
    // Ids only rise, so one kept after its peer has gone finds nobody instead of a newcomer.
    rec->id = next_peer_id_++;
    rec->ws = std::move(ws);
    rec->born_ms = tick_();
    peers_[rec->id] = rec;
  }
}

void GameServer::poll_peer(const PeerPtr& rec) {
  switch (rec->ws->state()) {
    case WsPeer::State::OPEN:
      if (rec->close_at != 0) {
        if (tick_() >= rec->close_at) rec->ws->close(CLOSE_CODE, CLOSE_REASON);
        return;
      }
      // Read before the deadline is checked, so a hello already queued still counts. While authing
      // is set the time-out does not apply: the wait is then for the account service, not the
      // player.
      read_frames(rec);
      if (rec->token.empty() && !rec->authing && rec->close_at == 0 &&
          tick_() - rec->born_ms > static_cast<int64_t>(AUTH_TIMEOUT * 1000.0)) {
        close_with(*rec, ServerError::AUTH_TIMEOUT);
      }
      return;
    case WsPeer::State::CLOSED:
      peer_closed(rec);
      return;
    case WsPeer::State::CONNECTING:
    case WsPeer::State::CLOSING:
      return;
  }
}

void GameServer::read_frames(const PeerPtr& rec) {
  // Tested again for each message, since handling one may start a close; those behind it stay
  // unread.
  while (rec->close_at == 0 && !rec->closed && rec->ws->has_message()) {
    const std::optional<std::string> frame = rec->ws->receive();
    if (!frame) break;
    handle_frame(rec, *frame);
  }
}

void GameServer::handle_frame(const PeerPtr& rec, const std::string& frame) {
  // Judged on size and time before parsing, so a refused frame costs no JSON work.
  if (const auto flood = rec->msgs.admit(frame.size(), tick_())) return close_with(*rec, *flood);
  const ClientMessage message = read_client_message(frame);
  const bool authed = !rec->token.empty();
  // An unknown message gets an error and the connection stays open; the gate's other errors close
  // it.
  if (const auto error = gate_error(message, authed)) {
    if (*error == ServerError::UNKNOWN_MESSAGE) {
      send(*rec, ErrorMsg{server_error_id(*error)}.to_json());
      return;
    }
    return close_with(*rec, *error);
  }
  if (const auto* hello = std::get_if<HelloMsg>(&message)) {
    if (rec->authing) return;  // one authentication at a time; a second hello is ignored
    scheduler_.spawn(authenticate(rec, *hello));
    return;
  }
  if (std::holds_alternative<PingMsg>(message)) {
    send(*rec, PongMsg{clock_.now_utc()}.to_json());
  } else if (const auto* move = std::get_if<MoveMsg>(&message)) {
    handle_move(*rec, *move);
  } else if (const auto* care = std::get_if<CareMsg>(&message)) {
    handle_care(*rec, *care);
  } else if (const auto* act = std::get_if<ActMsg>(&message)) {
    handle_act(rec, *act);
  } else {
    room_message(*rec, message);
  }
}

// The caller must hold its own PeerPtr: a reference to the entry in peers_ would dangle after the
// erase. closed is set first, so the room clean-up below sends nothing more to this player.
void GameServer::peer_closed(const PeerPtr& rec) {
  rec->closed = true;
  peers_.erase(rec->id);
  if (!rec->token.empty()) ++stats_["leaves"];
  if (rec->gs && !rec->email.empty()) leaving_[rec->email] = rec;
  cancel_trade(*rec, "Ton partenaire est parti.");
  leave_minigame(*rec, false);
  leave_duel(*rec, strf("%s est parti.", rec->player.c_str()));
  end_visit(*rec, strf("%s est parti.", rec->player.c_str()));
  flush(rec);  // the final save; the record is released when it ends
}

void GameServer::simulate(PeerRecord& rec) {
  if (rec.gs) rec.gs->simulate_now();
}

void GameServer::write_stats() {
  log_line("TOLVARY_SERVER_STATS " + compact_text(stats_json()));
}

Json GameServer::stats_json() const {
  Json j = Json::object();
  for (const auto& [key, value] : stats_) j[key] = value;
  j["online"] = authenticated_count();
  j["leaving"] = leaving_.size();
  // Whole seconds, rounded down: 125900 ms gives 125.
  j["uptime_s"] = (tick_() - started_ms_) / 1000;
  j["memory_mb"] = memory_mb();
  return j;
}

}  // namespace tolvary
