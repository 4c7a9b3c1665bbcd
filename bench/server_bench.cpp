// The game server in a child process on loopback, with an account service that answers at
// once, driven by scripted WebSocket players from this process:
// - an act's round trip through the server beside a raw WebSocket echo of the same size
//   measured in the same run (target: at most 2x);
// - the server's CPU with 16 players moving at 10 Hz and receiving their snapshots (target:
//   at most 5 % of a core);
// - the server's resident memory per connected player;
// - the server's CPU and each client's snapshot size with 16 players in the village, 8 of them
//   in rooms of two: two duo minigames, one duel and one visit.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "base/random.h"
#include "base/strings.h"
#include "rules/core/game_state.h"
#include "server/game_server.h"
#include "server/support/test_system.h"
#include "server/support/ws_test_client.h"

using namespace tolvary;

namespace {

using BenchClock = std::chrono::steady_clock;
// The rooms benchmark addresses seats 0 to 7 directly, so this cannot go below 8.
constexpr int PLAYERS = 16;

// Every token is an account with a stored save; writes are accepted at once.
class InstantAccounts : public AccountApi {
 public:
  explicit InstantAccounts(Json save) : save_(std::move(save)) {}
  // Picks the reply from path and method without ever suspending. The profile is made from the
  // token itself, any other GET returns the shared save at revision 1, and everything else counts
  // as a write.
  Task<ApiReply> request(std::string method, std::string path, std::string token,
                         Json) override {
    if (path == "/me") co_return ApiReply{200, {{"email", token + "@bench"}, {"display_name", token}}};
    if (method == "GET") co_return ApiReply{200, {{"data", save_}, {"revision", 1}}};
    co_return ApiReply{200, {{"revision", ++revision_}}};
  }

 private:
  Json save_;
  // One counter for all accounts: the first write is answered with 2, the next with 3, whichever
  // player made it.
  int64_t revision_ = 1;
};


// Owns a forked process: destroying it kills the process and reaps it, so no zombie is left
// behind. It is handed around by unique_ptr because a copy would signal the same pid twice. A port
// of 0 means that the child never reported one.
struct Child {
  pid_t pid = -1;
  uint16_t port = 0;
  ~Child() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal.
    if (pid > 0) {
      // SIGKILL: the echo child blocks in accept, which a caught SIGTERM would restart.
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Forks a child that runs `serve` (which writes its port into the pipe) until it is killed.
std::unique_ptr<Child> fork_child(const std::function<void(int fd)>& serve) {
  // The pipe carries a single message, the port as a raw uint16_t; both ends run the same binary,
  // so size and byte order agree.
  int fds[2];
  if (::pipe(fds) != 0) return nullptr;
  auto child = std::make_unique<Child>();
  child->pid = ::fork();
  if (child->pid == 0) {
    ::close(fds[0]);
    // Should serve return, the _exit below ends the child without running exit handlers or
    // flushing stdio buffers inherited from the parent.
    serve(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  uint16_t port = 0;
  // Blocks until the child has its port, which also tells the parent that the server is listening.
  // The parent has already closed its own write end, so a child that ends without writing produces
  // end of file here, and port 0, rather than an endless wait.
  if (::read(fds[0], &port, sizeof port) != sizeof port) port = 0;
  ::close(fds[0]);
  child->port = port;
  return child;
}

// Builds the whole server inside the child, so its CPU time and memory can be read apart from
// those of the players driving it.
std::unique_ptr<Child> fork_game_server() {
  return fork_child([](int fd) {
    Clock clock;
    const GameTables tables = GameTables::load();
    // This game exists only to produce a valid save text, which then serves as the stored save of
    // every account.
    GameState scratch(clock, tables);
    scratch.persist = false;
    scratch.adopt("lumeli");
    const Json save = Json::parse(scratch.export_save_text());
    ServerSettings settings;
    // Port 0 lets the system choose a free one; the real number is known only after start, hence
    // the order below.
    settings.port = 0;
    GameServer server(settings, clock, tables,
                      [&](Scheduler&) { return std::make_unique<InstantAccounts>(save); });
    server.set_line_sink([](const std::string&) {});
    if (!server.start()) return;
    const uint16_t port = server.port();
    if (::write(fd, &port, sizeof port) != sizeof port) return;
    ::close(fd);
    // The callback never turns false, so the child runs until Child kills it. The locals captured
    // by reference above stay alive for as long as run does.
    server.run([] { return true; });
  });
}

// A WebSocket echo on one thread of its own process: the floor of a round trip.
std::unique_ptr<Child> fork_echo_server() {
  return fork_child([](int fd) {
    namespace asio = boost::asio;
    namespace websocket = boost::beast::websocket;
    using tcp = asio::ip::tcp;
    asio::io_context io;
    // This constructor opens, binds and listens, so a client can already connect when the port
    // goes into the pipe.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const uint16_t port = acceptor.local_endpoint().port();
    if (::write(fd, &port, sizeof port) != sizeof port) return;
    ::close(fd);
    // Serves one client at a time: the next accept comes only after the current connection has
    // ended with an error or a close.
    while (true) {
      boost::system::error_code ec;
      tcp::socket socket(io);
      acceptor.accept(socket, ec);
      if (ec) continue;
      // Turns off Nagle's algorithm, which could hold back small frames and inflate the floor.
      socket.set_option(tcp::no_delay(true), ec);
      websocket::stream<tcp::socket> ws(std::move(socket));
      ws.accept(ec);
      while (!ec) {
        // A new buffer for each message; a reused one would still hold the earlier bytes and echo
        // them again.
        boost::beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (ec) break;
        ws.text(true);
        ws.write(buffer.data(), ec);
      }
    }
  });
}

// User and system seconds the process has run.
double cpu_seconds(pid_t pid) {
  std::ifstream stat(strf("/proc/%d/stat", static_cast<int>(pid)));
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses and may itself contain spaces or
  // parentheses. Searching for the last one and skipping two characters lands on field 3, whatever
  // the name is.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // The index follows the field numbers of the stat file: reading starts at 3, and 14 and 15 hold
  // user and system time in clock ticks.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  // With 100 ticks a second, 250 user and 50 system ticks give 3.0 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Connects players one after another and stops at the first that fails, so the caller must compare
// the size of the result with the count it asked for.
std::vector<std::shared_ptr<WsTestClient>> join_players(uint16_t port, int count) {
  std::vector<std::shared_ptr<WsTestClient>> out;
  for (int i = 0; i < count; ++i) {
    auto c = std::make_shared<WsTestClient>();
    if (!c->connect(port)) break;
    // The index and the random part keep tokens distinct, and so the accounts, since the account
    // service derives the profile from the token.
    c->send({{"t", "hello"}, {"proto", 1}, {"token", strf("joueur-banc-%02d-", i) + random_hex(12)},
             {"version", "0.31.0"}});
    if (!c->next_of("welcome", 5000)) break;
    out.push_back(c);
  }
  return out;
}

// An act that changes nothing, answered by the server's whole envelope.
Json bench_act() {
  return {{"t", "act"}, {"op", "tame_leave-" + random_hex(16)}, {"kind", "tame_leave"}};
}

// Players take turns, and only the send and the wait for the result are timed.
void BM_ServerActRoundTrip(benchmark::State& state) {
  auto server = fork_game_server();
  auto players = join_players(server->port, PLAYERS);
  if (players.size() != PLAYERS) return state.SkipWithError("players could not join");
  size_t next = 0;
  for (auto _ : state) {
    // Each player stays under the frame gate's 20 frames a second.
    state.PauseTiming();
    // Sixteen players at 4 ms each leave at least 64 ms between two acts of the same player, under
    // 16 a second.
    std::this_thread::sleep_for(std::chrono::microseconds(4000));
    WsTestClient& c = *players[next++ % players.size()];
    // Discards frames that queued up since this player's last turn, so the timed wait does not
    // have to go through them.
    c.drain();
    const Json act = bench_act();
    state.ResumeTiming();
    c.send(act);
    if (!c.next_of("result", 2000)) return state.SkipWithError("no result");
  }
  // The size of the request, not of the server's answer.
  state.counters["bytes"] = static_cast<double>(bench_act().dump().size());
}
BENCHMARK(BM_ServerActRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_RawEchoRoundTrip(benchmark::State& state) {
  auto echo = fork_echo_server();
  WsTestClient c;
  if (!c.connect(echo->port)) return state.SkipWithError("no echo server");
  // The same size as the act's result.
  const Json reply = {{"t", "result"}, {"op", "tame_leave-0123456789abcdef"}, {"kind", "tame_leave"},
                      {"ok", true}, {"message", ""}};
  for (auto _ : state) {
    state.PauseTiming();
    // The same pause as in the act benchmark, so both round trips start after a similar idle time.
    std::this_thread::sleep_for(std::chrono::microseconds(4000));
    state.ResumeTiming();
    c.send(reply);
    // Any frame will do, as the echo sends nothing but replies.
    if (!c.next(2000)) return state.SkipWithError("no echo");
  }
}
BENCHMARK(BM_RawEchoRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_ServerCpuSixteenMovingPlayers(benchmark::State& state) {
  auto server = fork_game_server();
  auto players = join_players(server->port, PLAYERS);
  if (players.size() != PLAYERS) return state.SkipWithError("players could not join");
  constexpr double SECONDS = 5.0;
  for (auto _ : state) {
    // Read after everybody has joined, so the cost of the logins stays out of the figure.
    const double cpu_before = cpu_seconds(server->pid);
    const auto start = BenchClock::now();
    int tick = 0;
    size_t snapshots = 0;
    while (true) {
      const double t = std::chrono::duration<double>(BenchClock::now() - start).count();
      if (t >= SECONDS) break;
      // Tick n is due at n/10 seconds. A late pass drops no tick: the loop catches up by one per
      // pass.
      if (t * 10 >= tick) {
        for (size_t i = 0; i < players.size(); ++i) {
          // Each player circles at 0.3 radians a tick, one radian ahead of the previous player.
          // The coordinates are rounded to tenths on a circle of radius 1: player 0 goes from (1,
          // 0) at tick 0 to (1, 0.3) at tick 1.
          const double a = tick * 0.3 + static_cast<double>(i);
          players[i]->send({{"t", "move"}, {"loc", "village"},
                            {"x", std::round(10 * std::cos(a)) / 10},
                            {"z", std::round(10 * std::sin(a)) / 10}, {"ry", 0}, {"s", 2}});
        }
        ++tick;
      }
      for (auto& p : players) {
        for (const Json& j : p->drain()) snapshots += j.value("t", "") == "players" ? 1 : 0;
      }
      // Keeps this loop from spinning on a core and competing with the server.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double wall = std::chrono::duration<double>(BenchClock::now() - start).count();
    // Share of one core over the measured time, which runs slightly past SECONDS: 0.25 CPU seconds
    // in 5 give 5 %.
    state.counters["server_cpu_pct"] = 100.0 * (cpu_seconds(server->pid) - cpu_before) / wall;
    state.counters["snapshots_per_s"] = static_cast<double>(snapshots) / wall;
  }
}
// One iteration is a full five-second window, so the time reported is merely its length; the
// results are in the counters.
BENCHMARK(BM_ServerCpuSixteenMovingPlayers)->Unit(benchmark::kMillisecond)->Iterations(1);

// A player of the rooms benchmark: its connection and its peer id.
struct Seat {
  std::shared_ptr<WsTestClient> c;
  int64_t id = 0;
  std::string uuid;  // the companion
};

// Joins like join_players, but keeps from each welcome the id that invitations are addressed to
// and the companion's uuid.
std::vector<Seat> seat_players(uint16_t port, int count) {
  std::vector<Seat> out;
  for (int i = 0; i < count; ++i) {
    auto c = std::make_shared<WsTestClient>();
    if (!c->connect(port)) break;
    const std::string token = strf("joueur-salle-%02d-", i) + random_hex(12);
    c->send({{"t", "hello"}, {"proto", 1}, {"token", token}, {"version", "0.31.0"}});
    const auto welcome = c->next_of("welcome", 5000);
    if (!welcome) break;
    out.push_back({c, read_int(*welcome, "id", 0),
                   read_text(read_object(*welcome, "companion"), "creature_uuid")});
  }
  return out;
}

// Sends one act and waits for its result, so a caller can rely on an invitation having been
// answered before the reply to it goes out. A missing result counts as a refusal. The arguments
// are taken by value because the envelope fields are added to them.
bool room_act(const Seat& s, const std::string& kind, Json args = Json::object()) {
  args["t"] = "act";
  args["op"] = kind + "-" + random_hex(16);
  args["kind"] = kind;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // under the frame gate
  s.c->send(args);
  const auto result = s.c->next_of("result", 3000);
  return result && read_bool(*result, "ok", false);
}

// Seats 0-1 and 2-3 play minigames, 4-5 duel, 6-7 share a visit, and 8 to 15 only move. The rooms
// are opened before the measured window starts.
void BM_ServerCpuSixteenPlayersInRooms(benchmark::State& state) {
  auto server = fork_game_server();
  auto seats = seat_players(server->port, PLAYERS);
  if (seats.size() != PLAYERS) return state.SkipWithError("players could not join");
  // The same circle as in the moving benchmark, shifted by 0.2 along x per player: player 5 at
  // tick 0 stands at (1.3, -1).
  const auto place = [](int i, int tick) {
    const double a = tick * 0.3 + i;
    return std::pair{0.2 * i + std::round(10 * std::cos(a)) / 10,
                     std::round(10 * std::sin(a)) / 10};
  };
  for (int i = 0; i < PLAYERS; ++i) {
    const auto [x, z] = place(i, 0);
    seats[i].c->send({{"t", "move"}, {"loc", "village"}, {"x", x}, {"z", z}, {"ry", 0}, {"s", 0}});
  }
  // Gives the server time to take in the positions before the first invitation.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Every player has the one save, and so the one companion.
  const std::string uuid = seats[0].uuid;
  // Each step runs only if all earlier ones succeeded, so after one refusal no further act is
  // sent.
  bool ready = true;
  for (const int a : {0, 2}) {
    ready = ready && room_act(seats[a], "minigame_invite",
                              {{"to", seats[a + 1].id}, {"game", "festin"}, {"target", uuid}});
    ready = ready && room_act(seats[a + 1], "minigame_join", {{"target", uuid}});
  }
  ready = ready && room_act(seats[4], "pvp_invite", {{"to", seats[5].id}});
  ready = ready && room_act(seats[5], "pvp_accept");
  ready = ready && room_act(seats[6], "visit_request", {{"to", seats[7].id}});
  ready = ready && room_act(seats[7], "visit_accept");
  if (!ready) return state.SkipWithError("the rooms could not open");

  constexpr double SECONDS = 5.0;
  for (auto _ : state) {
    const double cpu_before = cpu_seconds(server->pid);
    const auto start = BenchClock::now();
    int tick = 0;
    size_t snapshots = 0, snapshot_bytes = 0, relayed = 0;
    while (true) {
      const double t = std::chrono::duration<double>(BenchClock::now() - start).count();
      if (t >= SECONDS) break;
      if (t * 10 >= tick) {
        for (int i = 0; i < PLAYERS; ++i) {
          const auto [x, z] = place(i, tick);
          seats[i].c->send(
              {{"t", "move"}, {"loc", "village"}, {"x", x}, {"z", z}, {"ry", 0}, {"s", 2}});
        }
        // Live scores and the visit's relays at 5 Hz, a duel turn every second.
        if (tick % 2 == 0) {
          for (int i = 0; i < 4; ++i) seats[i].c->send({{"t", "mg_score"}, {"score", tick + i}});
          seats[6].c->send({{"t", "visit_paw"}, {"x", tick % 320}, {"y", 60}, {"down", true}});
          seats[7].c->send({{"t", "visit_pets"},
                            {"pets", Json::array({{{"uuid", uuid}, {"x", tick % 320}, {"y", 80},
                                                   {"mood", "content"}, {"moving", true}}})},
                            {"ball", {{"x", 100}, {"y", 50}, {"h", 10}}}});
        }
        // Turns fall at 0.5 s, 1.5 s and so on, five in the window, and on odd ticks, so they
        // never coincide with the scores and relays of the even ones.
        if (tick % 10 == 5) {
          for (const int i : {4, 5}) {
            seats[i].c->send({{"t", "act"}, {"op", "pvp_action-" + random_hex(16)},
                              {"kind", "pvp_action"}, {"action", "protect"}});
          }
        }
        ++tick;
      }
      for (auto& s : seats) {
        for (const Json& j : s.c->drain()) {
          const std::string t = j.value("t", "");
          if (t == "minigame" || t == "pvp" || t == "visit_paw" || t == "visit_pets") ++relayed;
          if (t != "players") continue;
          ++snapshots;
          // Size of the frame written out again as compact JSON, without WebSocket framing.
          snapshot_bytes += j.dump().size();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double wall = std::chrono::duration<double>(BenchClock::now() - start).count();
    state.counters["server_cpu_pct"] = 100.0 * (cpu_seconds(server->pid) - cpu_before) / wall;
    // The mean size of one snapshot, or 0 when none arrived, which avoids a division by zero.
    state.counters["snapshot_bytes"] =
        snapshots ? static_cast<double>(snapshot_bytes) / static_cast<double>(snapshots) : 0.0;
    // 960,000 bytes in 5 seconds over 16 players would be 12,000 per client and second.
    state.counters["snapshot_bytes_per_client_s"] =
        static_cast<double>(snapshot_bytes) / wall / PLAYERS;
    // Live scores, duel turns and visit relays that reached the players: the rooms are live.
    state.counters["room_messages_per_s"] = static_cast<double>(relayed) / wall;
  }
}
BENCHMARK(BM_ServerCpuSixteenPlayersInRooms)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each iteration starts a new server, so memory kept from earlier players cannot hide the growth.
void BM_ServerMemoryPerPlayer(benchmark::State& state) {
  for (auto _ : state) {
    auto server = fork_game_server();
    // Lets the start-up settle, so that its allocations count as idle memory and not as the
    // players' share.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = process_rss_kib(server->pid);
    // Declared after the server and therefore destroyed first: the connections go before the
    // process is killed.
    auto players = join_players(server->port, PLAYERS);
    if (players.size() != PLAYERS) return state.SkipWithError("players could not join");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long after = process_rss_kib(server->pid);
    state.counters["rss_idle_kib"] = static_cast<double>(before);
    // Growth is spread evenly: 3,200 KiB more with 16 players gives 200 each.
    state.counters["kib_per_player"] = static_cast<double>(after - before) / PLAYERS;
  }
}
BENCHMARK(BM_ServerMemoryPerPlayer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
