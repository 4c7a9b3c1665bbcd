#include "server/server_main.h"

#include <csignal>
#include <cstdio>

#include "rules/core/clock.h"
#include "rules/core/game_state.h"
#include "server/game_server.h"
#include "server/http_account_api.h"

namespace tolvary {

namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_stop_signal(int) {
  g_stop = 1;
}

// Time the players' last saves may take when the process is asked to stop.
constexpr int64_t STOP_WAIT_MS = 12000;

}  // namespace

int run_game_server(const Switches& args) {
  ServerSettings settings;
  if (const std::string error = ServerSettings::read(args, settings); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The global services start first; with "--server" the game state holds only the tables.
  Clock clock;
  GameState global(clock, GameTables::load());
  global.start(args.args());

  GameServer server(settings, clock, global.tables, [&settings](Scheduler& scheduler) {
    return std::make_unique<HttpAccountApi>(scheduler, settings.api_url);
  });
  // Before the ready line: a stop asked the moment the port is announced still saves.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTERM, on_stop_signal);
  std::signal(SIGINT, on_stop_signal);
  if (!server.start()) return 1;
  server.run([] { return g_stop == 0; });
  // Every player is closed and gets a final save before the process ends.
  server.shutdown(STOP_WAIT_MS);
  return 0;
}

}  // namespace tolvary
