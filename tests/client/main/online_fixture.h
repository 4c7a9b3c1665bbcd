// The main scene joined to a scripted game server: the server answers acts from a table of
// replies (or holds them until the test lets them go), and the test plays frames until what it
// waits for holds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/session_fixture.h"
#include "main_fixture.h"
#include "net/protocol/client_messages.h"

namespace tolvary::testing {

struct OnlineMainFixture : MainFixture {
  static constexpr const char* TOKEN = "tok_0123456789abcdefghijklmnop";
  static constexpr double FRAME = 1.0 / 60.0;

  std::unique_ptr<FakeGameServer> fake;  // only once `serve` made it
  std::map<std::string, Json> replies;   // by act kind; any other act is simply accepted
  bool hold = false;                     // keep the answers in `held` instead of sending them
  std::vector<std::string> held;
  double until_dt = FRAME;  // the game time of each frame `until` plays

  // Makes the scripted server; answers the switch that points the game at it.
  std::string serve() {
    fake = std::make_unique<FakeGameServer>();
    return "--server-url=" + fake->server.ws_url("/tolvary-ws");
  }
  // Joins the game session with the test token and waits for the welcome.
  void join() {
    scene->online_client->token = TOKEN;
    ASSERT_TRUE(scene->online_client->join_game());
    ASSERT_TRUE(until([&] {
      OnlineSession* s = scene->online_session();
      return s && s->connected;
    }));
    ASSERT_TRUE(scene->_online());
  }
  // The server answers every act that awaits an answer from `replies` (held while `hold`).
  void answer_from_replies() {
    fake->on_act = [this](testing_net::WsPeer& p, const Json& m) {
      if (!m.contains("op") || m["op"].is_null()) return;  // fire and forget
      auto it = replies.find(read_text(m, "kind"));
      answer(p, m, it != replies.end() ? it->second : Json{{"ok", true}, {"message", ""}});
    };
  }
  // The result of act `m`: `reply` with its op and kind, accepted unless it says otherwise.
  void answer(testing_net::WsPeer& p, const Json& m, Json reply) {
    reply["t"] = "result";
    reply["op"] = m["op"];
    reply["kind"] = m["kind"];
    if (!reply.contains("ok")) reply["ok"] = true;
    if (hold) {
      held.push_back(compact_text(reply));
      return;
    }
    p.send(compact_text(reply));
  }
  // Sends the held answers and waits until the scene has read them.
  void release_held() {
    hold = false;
    for (const std::string& text : held) fake->peer()->send(text);
    held.clear();
    settle();
  }

  void frame(double dt = FRAME) {
    if (fake) fake->server.poll();
    h.step_frames(1, dt);
  }
  // Frames until pred holds (5 s of real time at most).
  bool until(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(until_dt);
    }
    return true;
  }
  void settle() {
    for (int i = 0; i < 10; ++i) frame();
  }
  // Sends a server message and plays frames until `seen` holds (the message has been read).
  bool server_says(const Json& m, const std::function<bool()>& seen) {
    fake->peer()->send(compact_text(m));
    return until(seen);
  }

  // The acts the server received, of every kind or of one.
  std::vector<Json> acts() const { return fake->of_type("act"); }
  std::vector<Json> acts_of(const std::string& kind) const {
    std::vector<Json> out = acts();
    std::erase_if(out, [&](const Json& m) { return read_text(m, "kind") != kind; });
    return out;
  }
  int count(const std::string& kind) const { return int(acts_of(kind).size()); }
  bool sent(const std::string& kind) {
    return until([&] { return count(kind) > 0; });
  }
  // The arguments of the last act, of every kind or of one.
  Json last_args() const {
    const std::vector<Json> all = acts();
    return all.empty() ? Json() : ActMsg::from_json(all.back()).args;
  }
  Json args_of(const std::string& kind) const {
    const std::vector<Json> some = acts_of(kind);
    return some.empty() ? Json() : ActMsg::from_json(some.back()).args;
  }
  // Forgets the acts received so far.
  void forget_acts() {
    std::erase_if(fake->got, [](const Json& m) { return read_text(m, "t") == "act"; });
  }
};

}  // namespace tolvary::testing
