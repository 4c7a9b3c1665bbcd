// A game session against a scripted game server on loopback: the server plays each new
// connection's part from a plan ("welcome", "drop", "silent", or an error code it sends before
// closing), records every message it gets, and answers acts through a hook.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/online/online_session.h"
#include "engine/scene_tree.h"
#include "net/support/test_server.h"
#include "rules/core/game_state.h"

namespace tolvary::testing {

struct FakeGameServer {
  testing_net::TestServer server;
  std::vector<std::string> plans;  // per connection, in order; "welcome" once used up
  std::vector<Json> got;           // every message received
  std::function<void(testing_net::WsPeer&, const Json&)> on_act;
  Json save = Json::object();
  std::string player = "Alix";
  int hellos = 0;

  FakeGameServer() {
    server.ws.on_text = [this](testing_net::WsPeer& p, const std::string& text) {
      const Json m = parse_json(text).value_or(Json());
      got.push_back(m);
      const std::string t = read_text(m, "t");
      if (t == "hello") {
        ++hellos;
        std::string plan = "welcome";
        if (!plans.empty()) {
          plan = plans.front();
          plans.erase(plans.begin());
        }
        if (plan == "welcome") {
          p.send(compact_text(welcome()));
        } else if (plan == "drop") {
          p.drop();
        } else if (plan != "silent") {
          p.send(compact_text(Json{{"t", "error"}, {"code", plan}}));
          p.close(1000, "bye");
        }
      } else if (t == "act" && on_act) {
        on_act(p, m);
      }
    };
  }

  Json welcome() const {
    return Json{{"t", "welcome"}, {"proto", 1},      {"id", 7},          {"player", player},
                {"server_time", 1.0e9}, {"revision", 4}, {"companion", Json::object()},
                {"save", save},         {"wild_day", 11574}};
  }
  std::vector<Json> of_type(const std::string& t) const {
    std::vector<Json> out;
    for (const auto& m : got) {
      if (read_text(m, "t") == t) out.push_back(m);
    }
    return out;
  }
  testing_net::WsPeer* peer() {
    auto peers = server.peers();
    return peers.empty() ? nullptr : peers.back();
  }
};

class SessionTest : public ::testing::Test {
 protected:
  static constexpr const char* TOKEN = "tok_0123456789abcdefghijklmnop";

  SessionTest() {
    clock.set_time_source([] { return 1767258000.0; });
    clock.set_zone_source([] { return 60; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    session = tree.root()->make_child<OnlineSession>(
        game.get(), std::vector<std::string>{"--server-url=" + fake.server.ws_url("/tolvary-ws")});
    session->status_changed.connect([this](const std::string& s) { statuses.push_back(s); });
    session->connected_changed.connect([this](bool c) { connections.push_back(c); });
  }

  void frame(double dt = 0) {
    fake.server.poll();
    tree.step(dt);
  }
  // Frames of no game time until pred holds (5 s of real time at most).
  bool until(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(0);
    }
    return true;
  }
  // Game time in 1/60 s frames.
  void advance(double seconds) {
    const int frames = int(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) frame(1.0 / 60);
  }
  // Frames of 1/60 s until pred holds; answers the game seconds it took (-1 past `cap`).
  double advance_until(const std::function<bool()>& pred, double cap = 120) {
    double t = 0;
    while (!pred()) {
      if (t > cap) return -1;
      frame(1.0 / 60);
      t += 1.0 / 60;
    }
    return t;
  }
  bool join_and_welcome() {
    if (!session->join(TOKEN)) return false;
    return until([&] { return session->connected; });
  }

  Clock clock;
  std::unique_ptr<GameState> game;
  FakeGameServer fake;
  SceneTree tree;
  OnlineSession* session = nullptr;
  std::vector<std::string> statuses;
  std::vector<bool> connections;
};

}  // namespace tolvary::testing
