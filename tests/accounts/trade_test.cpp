// The two-sided trade commit: both saves or neither, and no write lost under concurrency.
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <set>
#include <thread>

#include "accounts/accounts_fixture.h"
#include "base/random.h"
#include "base/rng.h"

namespace tolvary {
namespace {

// Gives its tests two accounts whose stored saves both stand at revision 1, the base that the
// first write of a test must name.
class TradeTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    a_ = new_account("Ana");
    b_ = new_account("Bruno");
    a_doc_ = save_document(2, "a");
    b_doc_ = save_document(2, "b");
    // Base 0 is what a new account's first write names; it takes the save to revision 1. ASSERT
    // stops the set-up here, as later revision counts would mean nothing without it.
    ASSERT_EQ(put_save(a_.token, 0, a_doc_).status, 200);
    ASSERT_EQ(put_save(b_.token, 0, b_doc_).status, 200);
  }

  // Builds a trade request with both sides' tokens, bases and full new saves. The order of the
  // sides matters: "a" has to be the account whose token sends the request, or the answer is
  // token_mismatch.
  static Json trade_body(const std::string& op_id, const TestAccount& a, int64_t base_a,
                         const Json& data_a, const TestAccount& b, int64_t base_b,
                         const Json& data_b) {
    return Json{{"op_id", op_id},
                {"strict_items", true},
                {"a", Json{{"token", a.token}, {"base_revision", base_a}, {"data", data_a}}},
                {"b", Json{{"token", b.token}, {"base_revision", base_b}, {"data", data_b}}}};
  }

  LoopbackReply trade(const Json& body, const std::string& token) {
    return client().call_json("POST", url("/trade"), body, token);
  }

  // Reads the save back through the service instead of trusting the write's reply. The default of
  // -1 makes a reply without a revision fail the comparison.
  void expect_stored(const TestAccount& who, int64_t revision, const Json& data) {
    const LoopbackReply r = get_save(who.token);
    EXPECT_EQ(r.data.value("revision", -1), revision);
    EXPECT_EQ(r.data["data"], data);
  }

  TestAccount a_, b_;
  Json a_doc_, b_doc_;
};

TEST_F(TradeTest, OneStaleBaseStoresNeitherSave) {
  const Json new_a = save_document(1, "a2");
  const Json new_b = save_document(3, "b2");
  // Both saves are at revision 1, so the pairs cover b behind, a behind, and a ahead of what is
  // stored. A base that is too high is as stale as one that is too low.
  for (const auto& [base_a, base_b] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{2, 1}}) {
    const LoopbackReply r = trade(
        trade_body("trade-" + random_hex(20), a_, base_a, new_a, b_, base_b, new_b), a_.token);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(read_text(r.data, "error"), "stale_revision");
    EXPECT_FALSE(read_text(r.data, "message").empty());
  }
  // The side whose base was right must be untouched too: storing it alone would duplicate or lose
  // the traded items.
  expect_stored(a_, 1, a_doc_);
  expect_stored(b_, 1, b_doc_);
}

TEST_F(TradeTest, BothCurrentStoresBothOnceEvenWhenRetried) {
  const Json new_a = save_document(1, "a2");
  const Json new_b = save_document(3, "b2");
  const std::string op = "trade-" + random_hex(20);
  const Json body = trade_body(op, a_, 1, new_a, b_, 1, new_b);
  const LoopbackReply r = trade(body, a_.token);
  ASSERT_EQ(r.status, 200) << r.text;
  EXPECT_EQ(r.data["revisions"], Json::array({2, 2}));
  expect_stored(a_, 2, new_a);
  expect_stored(b_, 2, new_b);

  // The same body goes out again with bases of 1 although both saves are now at 2. Judged as a new
  // trade it would be stale; the known op_id makes it answer the first result, [2, 2], and store
  // nothing more.
  const LoopbackReply retry = trade(body, a_.token);
  EXPECT_EQ(retry.status, 200);
  EXPECT_EQ(retry.data["revisions"], Json::array({2, 2}));
  expect_stored(a_, 2, new_a);
  expect_stored(b_, 2, new_b);
}

TEST_F(TradeTest, RefusedTradesChangeNothing) {
  const TestAccount c = new_account("Chloé");
  const Json new_a = save_document(0, "x");
  const Json new_b = save_document(0, "y");
  // A copy of b_ with a second session, which is then closed. b_.token itself stays usable, and
  // the check of b's save at the end needs it.
  TestAccount expired = b_;
  expired.token = login(b_.email, b_.password);
  ASSERT_EQ(client().call("DELETE", url("/sessions"), "", expired.token).status, 200);
  Json bad_items = new_b;
  bad_items["inventory"]["items"]["baie"] = -4;
  // Starts from a valid trade so that the missing "data" is the one thing wrong with it.
  Json no_data = trade_body("trade-" + random_hex(20), a_, 1, new_a, b_, 1, new_b);
  no_data["b"].erase("data");

  // Each row breaks one rule and keeps the bases current, so the expected error can't be hidden
  // behind stale_revision. The caller's token is separate from the body because some rows set the
  // two against each other.
  struct Case {
    const char* what;
    Json body;
    std::string caller;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"partner session revoked", trade_body("trade-1", a_, 1, new_a, expired, 1, new_b), a_.token,
       401, "partner_invalid_token"},
      {"first side is not the caller", trade_body("trade-2", a_, 1, new_a, b_, 1, new_b), c.token,
       403, "token_mismatch"},
      {"same account twice", trade_body("trade-3", a_, 1, new_a, a_, 1, new_b), a_.token, 400,
       "same_account"},
      {"negative item count", trade_body("trade-4", a_, 1, new_a, b_, 1, bad_items), a_.token, 400,
       "invalid_items"},
      {"side without data", no_data, a_.token, 400, "invalid_trade"},
      {"no caller token", trade_body("trade-5", a_, 1, new_a, b_, 1, new_b), "", 401,
       "invalid_token"},
  };
  for (const Case& t : cases) {
    const LoopbackReply r = trade(t.body, t.caller);
    EXPECT_EQ(r.status, t.status) << t.what << ": " << r.text;
    EXPECT_EQ(read_text(r.data, "error"), t.error) << t.what;
    EXPECT_FALSE(read_text(r.data, "message").empty()) << t.what;
  }
  // Compared once after the whole table: a single write by any of the rows would have moved a
  // revision past 1.
  expect_stored(a_, 1, a_doc_);
  expect_stored(b_, 1, b_doc_);
}

// A caller that timed out resends its write while the first copy is still on its way: every
// copy of one operation answers the same revision and the save moves once.
// An op_id names one operation: reused for another (a save and a trade, a trade with another
// partner) it is refused with a clear 409, never replayed as the other's answer nor a 500.
TEST_F(TradeTest, AnOperationIdReusedForAnotherOperationIsRefused) {
  const TestAccount c = new_account("Chloé");
  ASSERT_EQ(put_save(c.token, 0, save_document(1, "c")).status, 200);
  const Json new_a = save_document(3, "a2");
  const Json new_b = save_document(3, "b2");
  const std::string saved_op = "save-" + random_hex(24);
  // Revisions from here on: this save takes a from 1 to 2, then the trade takes a to 3 and b from
  // 1 to 2, while c stays at 1. The cases below name those as their bases, so what is refused is
  // the op_id and not the revision.
  ASSERT_EQ(put_save(a_.token, 1, new_a, saved_op).status, 200);
  const std::string traded_op = "trade-" + random_hex(20);
  ASSERT_EQ(trade(trade_body(traded_op, a_, 2, new_a, b_, 1, new_b), a_.token).status, 200);

  struct Case {
    const char* what;
    // Holding the request as a function delays it until the loop, and lets saves and trades share
    // one table.
    std::function<LoopbackReply()> send;
  };
  const Case cases[] = {
      {"a save's id for a trade",
       [&] { return trade(trade_body(saved_op, a_, 3, a_doc_, b_, 2, b_doc_), a_.token); }},
      {"a trade's id for a save", [&] { return put_save(a_.token, 3, a_doc_, traded_op); }},
      {"a trade's id with another partner",
       [&] { return trade(trade_body(traded_op, a_, 3, a_doc_, c, 1, b_doc_), a_.token); }},
      {"a trade's id by the partner with another",
       [&] { return trade(trade_body(traded_op, c, 1, a_doc_, b_, 2, b_doc_), c.token); }},
  };
  for (const Case& k : cases) {
    const LoopbackReply r = k.send();
    EXPECT_EQ(r.status, 409) << k.what << ": " << r.text;
    EXPECT_EQ(read_text(r.data, "error"), "op_id_reused") << k.what;
    EXPECT_FALSE(read_text(r.data, "message").empty()) << k.what;
  }
  // Nothing moved, and the true retry of the trade still replays.
  expect_stored(a_, 3, new_a);
  expect_stored(b_, 2, new_b);
  // The partner resends the trade with the sides swapped and the old bases, 1 for b and 2 for a.
  // It still counts as the same operation, since the two accounts and their saves are the same.
  const LoopbackReply again = trade(trade_body(traded_op, b_, 1, new_b, a_, 2, new_a), b_.token);
  EXPECT_EQ(again.status, 200) << again.text;
  // A reused id has to be noticed and answered as such, not run into a constraint error that ends
  // up in the log.
  for (const std::string& line : log_lines()) {
    EXPECT_EQ(line.find("constraint"), std::string::npos) << line;
  }
}

TEST_F(TradeTest, ConcurrentCopiesOfOneOperationCountOnce) {
  constexpr int COPIES = 16;
  // Sends the same request from COPIES threads and returns the replies in thread order. Each
  // thread writes its own slot of a vector sized beforehand, so the replies need no lock, and the
  // joins come before they are read.
  const auto all_at_once = [&](const std::function<LoopbackReply(LoopbackClient&)>& send) {
    std::vector<LoopbackReply> replies(COPIES);
    std::latch together(COPIES);
    std::vector<std::thread> threads;
    for (int i = 0; i < COPIES; ++i) {
      threads.emplace_back([&, i] {
        auto http = new_client();
        // The client is made before the latch, so its set-up time doesn't spread the requests out
        // and they overlap as much as possible.
        together.arrive_and_wait();
        replies[i] = send(*http);
      });
    }
    for (std::thread& t : threads) t.join();
    return replies;
  };

  const Json saved = save_document(1, "a2");
  const Json save_body = {
      {"op_id", "srv-" + random_hex(20)}, {"base_revision", 1}, {"data", saved}};
  for (const LoopbackReply& r : all_at_once([&](LoopbackClient& http) {
         return http.call_json("PUT", url("/save"), save_body, a_.token);
       })) {
    EXPECT_EQ(r.status, 200) << r.text;
    // One copy moves the save from 1 to 2 and the other fifteen must report that same 2, not a
    // conflict with it.
    EXPECT_EQ(r.data.value("revision", -1), 2);
  }
  expect_stored(a_, 2, saved);

  const Json new_a = save_document(0, "a3");
  const Json new_b = save_document(4, "b2");
  // Built once, outside the threads, so the copies share one op_id. The bases follow from the save
  // above: a is at 2 and b still at 1, hence [3, 2] below.
  const Json trade_copy = trade_body("trade-" + random_hex(20), a_, 2, new_a, b_, 1, new_b);
  for (const LoopbackReply& r : all_at_once([&](LoopbackClient& http) {
         return http.call_json("POST", url("/trade"), trade_copy, a_.token);
       })) {
    EXPECT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.data["revisions"], Json::array({3, 2}));
  }
  expect_stored(a_, 3, new_a);
  expect_stored(b_, 2, new_b);
}

// 50 writers at once on the same two accounts: saves of a, saves of b and trades of both.
// Each reads the stored save, appends its own id to the save's list and writes it back on
// the revision it read, retrying on "stale_revision". A lost write would drop an id; a
// double write would repeat one or bump a revision too many.
TEST_F(TradeTest, ConcurrentTradesAndSavesLoseNoWrite) {
  constexpr int WORKERS = 50;
  std::atomic<int> failures{0};
  std::atomic<int> retries{0};
  std::latch together(WORKERS);
  const auto work = [&](int i) {
    auto http = new_client();
    together.arrive_and_wait();
    Rng rng = random_seeded_rng();
    const std::string id = "op-" + std::to_string(i);
    // Of the 50 workers, 17 save a, 17 save b and 16 trade. Each account is thus written by 33 of
    // them.
    const int kind = i % 3;  // 0: save of a, 1: save of b, 2: trade
    for (int attempt = 0; attempt < 2000; ++attempt) {
      // The two reads are separate requests, so another writer may get in between or after them.
      // The base revisions sent with the write catch that.
      const LoopbackReply ra = http->call("GET", url("/save"), "", a_.token);
      const LoopbackReply rb = http->call("GET", url("/save"), "", b_.token);
      if (ra.status != 200 || rb.status != 200) break;
      Json da = ra.data["data"];
      Json db = rb.data["data"];
      // If the save has no "writes" yet, the lookup creates a null and push_back turns it into a
      // list.
      da["writes"].push_back(id);
      db["writes"].push_back(id);
      LoopbackReply w;
      if (kind == 0) {
        // A fresh op_id for each attempt, because a retry carries newly read data and a new base:
        // it is a new operation, not a resend.
        w = http->call_json("PUT", url("/save"),
                            Json{{"op_id", "save-" + random_hex(24)},
                                 {"base_revision", ra.data["revision"]},
                                 {"data", da}},
                            a_.token);
      } else if (kind == 1) {
        w = http->call_json("PUT", url("/save"),
                            Json{{"op_id", "save-" + random_hex(24)},
                                 {"base_revision", rb.data["revision"]},
                                 {"data", db}},
                            b_.token);
      } else {
        w = http->call_json("POST", url("/trade"),
                            trade_body("trade-" + random_hex(20), a_, ra.data["revision"], da, b_,
                                       rb.data["revision"], db),
                            a_.token);
      }
      if (w.status == 200) return;
      // 409 is the expected collision and leads to another try with fresh reads. Other statuses
      // leave the loop and are counted as a failure below, as is running out of attempts.
      if (w.status != 409) break;
      ++retries;
      // A random pause of up to 3 ms keeps the losers of one round from colliding again in step.
      std::this_thread::sleep_for(std::chrono::microseconds(rng.randi_range(0, 3000)));
    }
    ++failures;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < WORKERS; ++i) threads.emplace_back(work, i);
  for (std::thread& t : threads) t.join();
  // Checked first because a worker that gave up would leave its id out and make the comparisons
  // below fail for a less clear reason.
  ASSERT_EQ(failures.load(), 0);
  EXPECT_GT(retries.load(), 0) << "the writers never collided: the test proves nothing";

  std::set<std::string> want_a, want_b;
  for (int i = 0; i < WORKERS; ++i) {
    const std::string id = "op-" + std::to_string(i);
    // Trades (kind 2) belong to both sets: a's ids come from kinds 0 and 2, b's from 1 and 2.
    if (i % 3 != 1) want_a.insert(id);
    if (i % 3 != 0) want_b.insert(id);
  }
  for (const auto& [who, want] : {std::pair{&a_, &want_a}, std::pair{&b_, &want_b}}) {
    const LoopbackReply r = get_save(who->token);
    const Json& writes = read_list(r.data["data"], "writes");
    std::set<std::string> got;
    for (const Json& w : writes) got.insert(w.get<std::string>());
    // The set hides repeats, so the length of the raw list is compared as well: an id stored twice
    // makes the list longer than 33 while the set stays equal.
    EXPECT_EQ(writes.size(), want->size()) << "an id was written twice";
    EXPECT_EQ(got, *want);
    // One revision per accepted write, on top of the first save.
    EXPECT_EQ(r.data.value("revision", -1), 1 + static_cast<int64_t>(want->size()));
  }
}

}  // namespace
}  // namespace tolvary
