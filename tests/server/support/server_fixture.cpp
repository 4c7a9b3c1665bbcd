/*
 * Drives an in-process server by hand: nothing moves unless a client waits or the test calls
 * advance(), settle() or pump(). A waiting client calls pump(), which runs a zero-length frame and
 * polls the connected clients, so both ends progress on one thread. Tests usually add an account,
 * connect, join with its token, then act.
 */
#include "server/support/server_fixture.h"

#include "base/random.h"
#include "base/strings.h"

namespace tolvary {

const GameTables& test_tables() {
  static const GameTables tables = GameTables::load();
  return tables;
}

Json make_save(Clock& clock, const std::string& species,
               const std::function<void(GameState&)>& shape) {
  GameState gs(clock, test_tables());
  gs.persist = false;
  EXPECT_TRUE(gs.adopt(species));
  // Runs after the adoption, so the callback can change the companion as well as the rest of the
  // game.
  if (shape) shape(gs);
  return Json::parse(gs.export_save_text());
}

void ServerTest::SetUp() {
  // Clocks, tick source and line sink are all in place before start(), so the server does not run
  // a frame on real time.
  clock_.set_time_source([this] { return utc_; });
  clock_.set_zone_source([] { return 0; });
  ServerSettings settings;
  settings.port = 0;
  server_ = std::make_unique<GameServer>(settings, clock_, server_tables(), [this](Scheduler& s) {
    auto accounts = std::make_unique<FakeAccounts>(s);
    // Ownership goes to the server; this raw pointer must not be used once server_ is reset.
    accounts_ = accounts.get();
    return accounts;
  });
  server_->set_tick_source([this] { return tick_ms_; });
  server_->set_line_sink([this](const std::string& line) { lines_.push_back(line); });
  ASSERT_TRUE(server_->start());
}

void ServerTest::TearDown() {
  server_.reset();
}

std::string ServerTest::add_account(const std::string& name, Json save) {
  const std::string token = "tok-" + random_hex(32);
  FakeAccount a;
  a.email = strf("joueur%d@exemple.fr", next_account_++);
  a.display_name = name;
  // A null save means the default one, so an account with no stored save has to be set up through
  // accounts_->by_token.
  a.save = save.is_null() ? make_save(clock_) : std::move(save);
  a.revision = 1;
  accounts_->by_token[token] = a;
  return token;
}

std::shared_ptr<WsTestClient> ServerTest::connect() {
  auto client = std::make_shared<WsTestClient>([this] { pump(); });
  EXPECT_TRUE(client->connect(server_->port()));
  std::erase_if(clients_, [](const auto& w) { return w.expired(); });
  clients_.push_back(client);
  return client;
}

std::optional<Json> ServerTest::join(WsTestClient& client, const std::string& token,
                                     const std::string& version, std::optional<int> tz) {
  Json hello = {{"t", "hello"}, {"proto", 1}, {"token", token}, {"version", version}};
  if (tz) hello["tz"] = *tz;
  client.send(hello);
  std::optional<Json> j = client.next(3000);
  if (!j || !j->is_object() || j->value("t", "") != "welcome") return std::nullopt;
  // Overwritten by each successful join: with several players, companion_uuid() speaks of the last
  // one welcomed.
  last_welcome_ = *j;
  return j;
}

std::shared_ptr<WsTestClient> ServerTest::player(const std::string& token,
                                                 const std::string& version) {
  auto client = connect();
  EXPECT_TRUE(join(*client, token, version).has_value());
  return client;
}

std::string ServerTest::companion_uuid() const {
  return last_welcome_.is_object() ? last_welcome_["companion"].value("creature_uuid", "") : "";
}

void ServerTest::pump() {
  server_->frame(0);
  for (const auto& w : clients_) {
    if (auto c = w.lock()) c->poll_io();
  }
}

// For 1500 ms, the tick clock gains 1500, UTC gains 1.5 s and the frame lasts 1.5 s. The three
// pumps after it let resulting messages travel without moving time further.
void ServerTest::advance(int64_t ms) {
  tick_ms_ += ms;
  utc_ += static_cast<double>(ms) / 1000.0;
  server_->frame(static_cast<double>(ms) / 1000.0);
  for (int i = 0; i < 3; ++i) pump();
}

void ServerTest::settle() {
  // Gives up quietly after 200 frames, so a write held by the fake accounts cannot hang the test.
  for (int i = 0; i < 200 && server_->writes_under_way(); ++i) server_->frame(0);
}

Json ServerTest::act(WsTestClient& client, const Json& message, std::vector<Json>* before) {
  Json m = message;
  m["t"] = "act";
  // A fresh operation id makes each act distinct; a caller that wants to repeat one passes its own
  // "op".
  if (!m.contains("op")) m["op"] = m.value("kind", "x") + "-" + random_hex(16);
  client.send(m);
  // The 3 s limit applies to each frame, not to the whole wait. "players" frames are dropped even
  // when `before` is given.
  while (auto j = client.next(3000)) {
    if (j->value("t", "") == "result") return *j;
    if (before && j->value("t", "") != "players") before->push_back(*j);
  }
  ADD_FAILURE() << "no result for " << m.dump();
  return Json::object();
}

void ServerTest::move(WsTestClient& client, const std::string& loc, double x, double z) {
  client.send({{"t", "move"}, {"loc", loc}, {"x", x}, {"z", z}, {"ry", 0}, {"s", 0}});
  // Frames are handled in order: the pong tells the move was.
  client.send({{"t", "ping"}});
  EXPECT_TRUE(client.next_of("pong").has_value());
}

std::vector<std::string> ServerTest::lines_with(const std::string& tag) const {
  std::vector<std::string> out;
  for (const auto& l : lines_) {
    if (starts_with(l, tag)) out.push_back(l);
  }
  return out;
}

}  // namespace tolvary
