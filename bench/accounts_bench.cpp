// The account service over loopback: PUT /save of a 100-creature save, latency of sequential
// requests (p50, p99) and throughput of 16 concurrent clients. The service runs in-process on
// a free port with a temporary database, with its real storage settings (WAL, full sync).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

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
  BenchService() : hasher_(true) {
    char pattern[] = "/tmp/tolvary-accounts-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::string error;
    store_ = SqliteStore::open(dir_ + "/accounts.sqlite3", error);
    if (!store_) return;
    service_ = std::make_unique<AccountService>(*store_, hasher_);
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

// PUTs `count` saves in a row on one account, each on the revision the last one gave.
// Answers the duration of each request in ms; empty when a request failed.
std::vector<double> put_saves(LoopbackClient& http, const std::string& token, int count) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(count));
  int64_t revision = 0;
  for (int i = 0; i < count; ++i) {
    const std::string body = compact_text(Json{{"op_id", "save-" + random_hex(24)},
                                               {"base_revision", revision},
                                               {"data", hundred_creature_save()}});
    const auto start = BenchClock::now();
    const LoopbackReply r = http.call("PUT", "/v1/save", body, token);
    ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    if (r.status != 200) return {};
    revision = read_int(r.data, "revision", revision + 1);
  }
  return ms;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(std::round(p * static_cast<double>(values.size() - 1)));
  return values[index];
}

void BM_AccountsPutSaveSequential(benchmark::State& state) {
  BenchService& service = bench_service();
  LoopbackClient http(service.port());
  const std::string token = service.new_token(http);
  if (token.empty()) {
    state.SkipWithError("service not started");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    ms = put_saves(http, token, 1000);
    if (ms.empty()) {
      state.SkipWithError("a PUT /save failed");
      return;
    }
  }
  state.counters["p50_ms"] = percentile(ms, 0.50);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["save_kib"] =
      static_cast<double>(compact_text(hundred_creature_save()).size()) / 1024.0;
}
BENCHMARK(BM_AccountsPutSaveSequential)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AccountsPutSave16Clients(benchmark::State& state) {
  constexpr int CLIENTS = 16;
  constexpr int PER_CLIENT = 100;
  BenchService& service = bench_service();
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  std::vector<std::string> tokens;
  for (int i = 0; i < CLIENTS; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(service.port()));
    tokens.push_back(service.new_token(*clients.back()));
    if (tokens.back().empty()) {
      state.SkipWithError("service not started");
      return;
    }
  }
  double seconds = 0;
  bool failed = false;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    std::vector<int> ok(CLIENTS, 0);
    const auto start = BenchClock::now();
    for (int i = 0; i < CLIENTS; ++i) {
      threads.emplace_back([&, i] {
        ok[static_cast<size_t>(i)] =
            !put_saves(*clients[static_cast<size_t>(i)], tokens[static_cast<size_t>(i)], PER_CLIENT)
                 .empty();
      });
    }
    for (std::thread& t : threads) t.join();
    seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
    failed = std::count(ok.begin(), ok.end(), 0) > 0;
  }
  if (failed) {
    state.SkipWithError("a PUT /save failed");
    return;
  }
  state.counters["saves_per_s"] = static_cast<double>(CLIENTS * PER_CLIENT) / seconds;
}
BENCHMARK(BM_AccountsPutSave16Clients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
