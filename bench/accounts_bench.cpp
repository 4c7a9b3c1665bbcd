// The account service over loopback: PUT /save of a 100-creature save, latency of sequential
// requests (p50, p99) and throughput of 16 concurrent clients, each beside its floor measured
// in the same run (accounts_floor.h); and GET /me while 16 clients guess passwords. The
// service runs in-process on a free port with a temporary database, with its real storage
// settings (WAL, full sync) and its default threads.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "accounts_floor.h"

#include "accounts/account_server.h"
#include "accounts/account_service.h"
#include "accounts/credentials.h"
#include "accounts/loopback_client.h"
#include "accounts/sqlite_store.h"
#include "base/random.h"
#include "base/strings.h"

using namespace tolvary;

namespace {

using BenchClock = std::chrono::steady_clock;

class BenchService {
 public:
  explicit BenchService(bool real_hash = false, LoginLimits limits = {}) : hasher_(!real_hash) {
    char pattern[] = "/tmp/tolvary-accounts-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::string error;
    store_ = SqliteStore::open(dir_ + "/accounts.sqlite3", error);
    if (!store_) return;
    service_ = std::make_unique<AccountService>(*store_, hasher_, AccountService::Clock{}, limits);
    AccountSettings settings;
    settings.port = 0;
    server_ = std::make_unique<AccountServer>(*service_, settings, [](const std::string&) {});
    if (server_->start().empty()) port_ = server_->port();
  }
  ~BenchService() {
    server_.reset();
    service_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  uint16_t port() const { return port_; }

  // A new account, logged in: its token ("" when the service is not there).
  std::string new_token(LoopbackClient& http) {
    const std::string email = "bench-" + random_hex(12) + "@exemple.fr";
    const std::string password = "mdp-" + random_hex(16);
    http.call_json(
        "POST", "/v1/accounts",
        Json{{"email", email},
             {"password", password},
             {"display_name", "Banc"},
             {"consent", Json{{"privacy_version", "2026-11-14"}, {"minimum_age", true}}}});
    const LoopbackReply r =
        http.call_json("POST", "/v1/sessions", Json{{"email", email}, {"password", password}});
    return read_text(r.data, "token");
  }

 private:
  std::string dir_;
  PasswordHasher hasher_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<AccountService> service_;
  std::unique_ptr<AccountServer> server_;
  uint16_t port_ = 0;
};

BenchService& bench_service() {
  static BenchService service;
  return service;
}

// A creature with every key of its stored form and a 12-locus genome.
Json creature(int i) {
  Json genome = Json::object();
  for (int locus = 0; locus < 12; ++locus) {
    genome[strf("l%02d", locus)] = Json::array({(i + locus) % 7, (i * 3 + locus) % 5});
  }
  return Json{{"schema_version", 1},
              {"creature_uuid", uuid_v4()},
              {"species_id", "mochi"},
              {"owner_id", "local"},
              {"nickname", strf("Mochi %d", i)},
              {"egg_laid_utc", 1790000000.5 + i},
              {"birth_utc", 1790007200.25 + i},
              {"last_simulated_utc", 1798000000.125},
              {"life_stage", i % 5},
              {"genome_version", 1},
              {"genome", genome},
              {"parent_a_uuid", uuid_v4()},
              {"parent_b_uuid", uuid_v4()},
              {"generation", i % 4},
              {"health", 97.5},
              {"hunger", 64.25},
              {"energy", 71.0},
              {"hygiene", 58.75},
              {"happiness", 83.5},
              {"trust", 42.0},
              {"experience", 120 + i},
              {"learned_skills", Json::array({"saut", "roulade"})},
              {"personality", Json{{"curieux", 0.6}, {"calme", 0.3}}},
              {"evolution_history", Json::array({Json{{"stage", 1}, {"utc", 1790007200.25}},
                                                 Json{{"stage", 2}, {"utc", 1790050400.0}}})},
              {"breeding_cooldown_utc", 0},
              {"location", i == 0 ? "village" : "refuge"},
              {"is_active_companion", i == 0},
              {"is_sleeping", false},
              {"sick", false},
              {"neglect_hours", 0},
              {"birth_record", Json::object()}};
}

// The companion and 99 residents.
const Json& hundred_creature_save() {
  static const Json save = [] {
    Json doc = {
        {"save_version", 11},
        {"saved_utc", 1798000000.0},
        {"clock_offset_seconds", 0},
        {"player_location", "refuge"},
        {"discovered_species", Json::array({"mochi", "lumeli", "vulpyr"})},
        {"residents", Json::array()},
        {"breeding_log", Json::array()},
        {"inventory", Json{{"items", Json{{"baie", 12}, {"graine", 4}}}, {"plots", Json::array()}}},
        {"quests", Json{{"active", Json::object()}, {"done", Json::array()}}},
        {"lost", Json::array()},
        {"team", Json::array()},
        {"zones", Json::object()},
        {"duels", Json::object()},
        {"minigames", Json{{"best", Json::object()}, {"day", Json::object()}}},
        {"home", Json::object()},
        {"companion", creature(0)}};
    for (int i = 1; i < 100; ++i) doc["residents"].push_back(creature(i));
    return doc;
  }();
  return save;
}

// The PUT bodies of `count` saves in a row on one account, from revision `from` on.
std::vector<std::string> put_bodies(int count, int64_t from) {
  std::vector<std::string> bodies;
  for (int i = 0; i < count; ++i) {
    bodies.push_back(compact_text(Json{{"op_id", "save-" + random_hex(24)},
                                       {"base_revision", from + i},
                                       {"data", hundred_creature_save()}}));
  }
  return bodies;
}

// PUTs the bodies in a row; appends the duration of each request in ms. False when one failed.
bool put_saves(LoopbackClient& http, const std::string& token,
               const std::vector<std::string>& bodies, std::vector<double>& ms) {
  for (const std::string& body : bodies) {
    const auto start = BenchClock::now();
    const LoopbackReply r = http.call("PUT", "/v1/save", body, token);
    ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    if (r.status != 200) return false;
  }
  return true;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(std::round(p * static_cast<double>(values.size() - 1)));
  return values[index];
}

// Sequential PUTs, the floor's and the service's taken in turns of 100 so that both see the
// same load of a shared machine.
void BM_AccountsPutSaveSequential(benchmark::State& state) {
  constexpr int ROUNDS = 10;
  constexpr int PER_ROUND = 100;
  BenchService& service = bench_service();
  FloorServer floor;
  LoopbackClient http(service.port());
  LoopbackClient floor_http(floor.port());
  const std::string token = service.new_token(http);
  if (token.empty() || floor.port() == 0) {
    state.SkipWithError("service not started");
    return;
  }
  const std::string floor_token = random_hex(16);
  std::vector<double> ms;
  std::vector<double> floor_ms;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      const std::vector<std::string> bodies = put_bodies(PER_ROUND, int64_t{round} * PER_ROUND);
      if (!put_saves(floor_http, floor_token, bodies, floor_ms) ||
          !put_saves(http, token, bodies, ms)) {
        state.SkipWithError("a PUT /save failed");
        return;
      }
    }
  }
  state.counters["p50_ms"] = percentile(ms, 0.50);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["floor_p50_ms"] = percentile(floor_ms, 0.50);
  state.counters["floor_p99_ms"] = percentile(floor_ms, 0.99);
  // Goal: at most 1.3.
  state.counters["p99_ratio"] = percentile(ms, 0.99) / percentile(floor_ms, 0.99);
  state.counters["save_kib"] =
      static_cast<double>(compact_text(hundred_creature_save()).size()) / 1024.0;
}
BENCHMARK(BM_AccountsPutSaveSequential)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Saves per second of 16 clients at once, each PUTting in a row on its own account.
double saves_per_second(uint16_t port, const std::vector<std::string>& tokens, int per_client) {
  const size_t n = tokens.size();
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  std::vector<std::vector<std::string>> bodies;
  for (size_t i = 0; i < n; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    bodies.push_back(put_bodies(per_client, 0));
  }
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  const auto start = BenchClock::now();
  for (size_t i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      std::vector<double> ms;
      if (!put_saves(*clients[i], tokens[i], bodies[i], ms)) failed = true;
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
  return failed ? 0.0 : static_cast<double>(n) * per_client / seconds;
}

void BM_AccountsPutSave16Clients(benchmark::State& state) {
  constexpr int CLIENTS = 16;
  constexpr int PER_CLIENT = 50;
  BenchService service;  // fresh accounts: every base revision starts at 0
  FloorServer floor;
  LoopbackClient http(service.port());
  std::vector<std::string> tokens;
  std::vector<std::string> floor_tokens;
  for (int i = 0; i < CLIENTS; ++i) {
    tokens.push_back(service.new_token(http));
    floor_tokens.push_back(random_hex(16));
    if (tokens.back().empty() || floor.port() == 0) {
      state.SkipWithError("service not started");
      return;
    }
  }
  double rate = 0;
  double floor_rate = 0;
  for (auto _ : state) {
    floor_rate = saves_per_second(floor.port(), floor_tokens, PER_CLIENT);
    rate = saves_per_second(service.port(), tokens, PER_CLIENT);
  }
  if (rate == 0 || floor_rate == 0) {
    state.SkipWithError("a PUT /save failed");
    return;
  }
  state.counters["saves_per_s"] = rate;
  state.counters["floor_saves_per_s"] = floor_rate;
  // Goal: at least 1.5.
  state.counters["ratio"] = rate / floor_rate;
}
BENCHMARK(BM_AccountsPutSave16Clients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// GET /me for a second and a half, with a short pause between calls; appends each duration.
bool poll_me(LoopbackClient& http, const std::string& token, std::vector<double>& ms) {
  const auto until = BenchClock::now() + std::chrono::milliseconds(1500);
  while (BenchClock::now() < until) {
    const auto start = BenchClock::now();
    if (http.call("GET", "/v1/me", "", token).status != 200) return false;
    ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// GET /me of one player, alone and then while 16 clients guess passwords at full hashing cost
// (no rate limit here, so that every guess is hashed): the guesses must not take the threads
// that serve the others.
void BM_AccountsMeDuringLoginFlood(benchmark::State& state) {
  constexpr int GUESSERS = 16;
  BenchService service(true, LoginLimits{1 << 30, 1 << 30, 900});
  LoopbackClient http(service.port());
  const std::string token = service.new_token(http);
  if (token.empty()) {
    state.SkipWithError("service not started");
    return;
  }
  const auto poll = [&](std::vector<double>& ms) { return poll_me(http, token, ms); };
  std::vector<double> quiet;
  std::vector<double> flooded;
  std::atomic<int> guesses{0};
  double flood_seconds = 0;
  for (auto _ : state) {
    if (!poll(quiet)) {
      state.SkipWithError("GET /me failed");
      return;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> guessers;
    for (int g = 0; g < GUESSERS; ++g) {
      guessers.emplace_back([&] {
        LoopbackClient guesser(service.port());
        while (!stop) {
          const Json body = {{"email", "victime@exemple.fr"}, {"password", random_hex(12)}};
          guesser.call_json("POST", "/v1/sessions", body);
          ++guesses;
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flood is on
    const auto start = BenchClock::now();
    const int before = guesses.load();
    const bool ok = poll(flooded);
    flood_seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
    state.counters["guesses_per_s"] = (guesses.load() - before) / flood_seconds;
    stop = true;
    for (std::thread& t : guessers) t.join();
    if (!ok) {
      state.SkipWithError("GET /me failed during the flood");
      return;
    }
  }
  state.counters["me_p50_ms"] = percentile(flooded, 0.50);
  state.counters["me_p99_ms"] = percentile(flooded, 0.99);
  state.counters["me_alone_p50_ms"] = percentile(quiet, 0.50);
  state.counters["p50_ratio"] = percentile(flooded, 0.50) / percentile(quiet, 0.50);
}
BENCHMARK(BM_AccountsMeDuringLoginFlood)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// GET /me of one player, alone and then while 8 clients poll GET /me of an account whose save
// is 4 MB: a poll reads the revision, never the save.
void BM_AccountsMeBesideBigSavePolls(benchmark::State& state) {
  constexpr int POLLERS = 8;
  BenchService& service = bench_service();
  LoopbackClient http(service.port());
  const std::string token = service.new_token(http);
  const std::string big_token = service.new_token(http);
  Json big = hundred_creature_save();
  big["padding"] = std::string(4 * 1024 * 1024 - 200 * 1024, 'x');
  const LoopbackReply stored = http.call(
      "PUT", "/v1/save", compact_text(Json{{"base_revision", 0}, {"data", big}}), big_token);
  if (token.empty() || stored.status != 200) {
    state.SkipWithError("service not started or the big save was refused");
    return;
  }
  std::vector<double> quiet;
  std::vector<double> busy;
  for (auto _ : state) {
    if (!poll_me(http, token, quiet)) {
      state.SkipWithError("GET /me failed");
      return;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> pollers;
    for (int p = 0; p < POLLERS; ++p) {
      pollers.emplace_back([&] {
        LoopbackClient poller(service.port());
        while (!stop) poller.call("GET", "/v1/me", "", big_token);
      });
    }
    const bool ok = poll_me(http, token, busy);
    stop = true;
    for (std::thread& t : pollers) t.join();
    if (!ok) {
      state.SkipWithError("GET /me failed beside the polls");
      return;
    }
  }
  state.counters["me_p50_ms"] = percentile(busy, 0.50);
  state.counters["me_alone_p50_ms"] = percentile(quiet, 0.50);
  state.counters["p50_ratio"] = percentile(busy, 0.50) / percentile(quiet, 0.50);
}
BENCHMARK(BM_AccountsMeBesideBigSavePolls)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
