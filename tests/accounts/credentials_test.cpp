// The rules for what players type, tokens and the service's switches.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include <set>

#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "accounts/account_server.h"
#include "accounts/account_settings.h"
#include "accounts/credentials.h"

namespace tolvary {
namespace {

// Calls the credential helpers and the settings parser directly, without starting a service or
// opening a database. Tables pair inputs with expected results, and the failure message carries
// the input so that the failing row can be found. E-mails go through normalise_email first and
// is_valid_email second. The descriptor limit and the environment variables belong to the whole
// process, so the tests that change them put them back at their end for the tests that follow.
TEST(Credentials, EmailsAreNormalisedAndChecked) {
  EXPECT_EQ(normalise_email("  Lea@Exemple.FR \t"), "lea@exemple.fr");
  struct Case {
    const char* email;
    bool valid;
  };
  const Case cases[] = {
      {"a@b.fr", true},           {"lea.martin@exemple.fr", true},
      {"@exemple.fr", false},     {"lea@.fr", false},
      {"lea@exemple", false},     {"lea@exemple.fr.", false},
      {"le a@exemple.fr", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_email(c.email), c.valid) << c.email;
  // 250 letters plus "@b.fr" make 255 characters in an otherwise valid form, so only the length
  // can get it refused.
  EXPECT_FALSE(is_valid_email(std::string(250, 'a') + "@b.fr"));
}

TEST(Credentials, DisplayNamesAreCleaned) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The literals are split after some escapes because a hex escape swallows every hex digit after
  // it: "\x1f" followed directly by "a" would read as one escape. In the last row, 31 letters, a
  // space and "y" make 33 characters; the cut at 32 leaves the space at the end, and trimming it
  // gives 31.
  const Case cases[] = {
      {"  Léa  ", "Léa"},
      {"Lé\x01\x1f"
       "a\x7f",
       "Léa"},
      {"Lé\xc2\x85"
       "a",
       "Léa"},  // a C1 control (NEL)
      {"Lé\xff"
       "a",
       "Léa"},  // a byte that is not UTF-8
      {" \t\n ", "Gardien"},
      {std::string(40, 'x'), std::string(32, 'x')},
      {std::string(31, 'x') + " y", std::string(31, 'x')},  // no trailing space after the cut
  };
  for (const Case& c : cases) EXPECT_EQ(clean_display_name(c.in), c.out) << c.in;
}

// Look-alikes make one account or none: composition, case in full Unicode, and characters
// that show nothing.
TEST(Credentials, LookAlikeEmailsAreOneAccountOrRefused) {
  const std::string composed = "\xc3\xa9lodie@exemple.fr";  // "élodie"
  // The first spelling needs both steps, composing and lowering: bytes 45 CC 81 must end up as C3
  // A9. The last one needs trimming that knows Unicode spaces, as U+3000 is not ASCII white space.
  for (const std::string& same : {std::string("E\xcc\x81lodie@exemple.fr"),  // E + U+0301
                                  std::string("\xc3\x89LODIE@EXEMPLE.FR"),       // "ÉLODIE"
                                  std::string("e\xcc\x81lodie@exemple.fr"),
                                  "\xe3\x80\x80" + composed + " "}) {       // U+3000 around
    EXPECT_EQ(normalise_email(same), composed) << same;
  }
  EXPECT_EQ(normalise_email("\xce\xa3\xce\x9f\xce\xa6@x.gr"), "\xcf\x83\xce\xbf\xcf\x86@x.gr");
  EXPECT_TRUE(is_valid_email(composed));
  for (const char* hidden : {"\xe2\x80\x8b", "\xe2\x80\x8d", "\xc2\xad", "\xe2\x81\xa0",
                             "\xef\xbb\xbf", "\xe2\x80\xae", "\xe3\x85\xa4", "\xc2\xa0"}) {
    const std::string email = normalise_email("lea" + std::string(hidden) + "@exemple.fr");
    EXPECT_FALSE(is_valid_email(email)) << email;
  }
}

TEST(Credentials, DisplayNamesLoseDirectionMarksAndBlankOnesAreAbsent) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Unlike e-mails, names are repaired, not refused: marks vanish and their neighbours join. When
  // nothing visible is left, the name becomes "Gardien".
  const Case cases[] = {
      {"\xe2\x80\xae" "abc", "abc"},                       // U+202E
      {"L\xe2\x81\xa6" "e\xe2\x81\xa9" "a\xe2\x80\x8f", "Lea"},  // isolates, RLM
      {"\xe3\x80\x80", "Gardien"},                       // U+3000 alone
      {"\xc2\xa0\xe2\x80\x83\xe2\x80\x8b", "Gardien"},    // NBSP, em space, ZWSP
      {"\xe3\x80\x80L\xc3\xa9" "a\xe3\x80\x80", "L\xc3\xa9" "a"},
      {"Mochi \xf0\x9f\x90\xb1", "Mochi \xf0\x9f\x90\xb1"},  // kept: an emoji
  };
  for (const Case& c : cases) EXPECT_EQ(clean_display_name(c.in), c.out) << c.in;
}

// The soft descriptor limit goes up to the hard one.
TEST(AccountSettings, DescriptorLimitIsRaisedToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  // Only the soft limit is lowered, since an unprivileged process cannot raise its hard limit
  // again. The minimum keeps the request legal when the hard limit is under 256.
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const int now = raise_descriptor_limit();
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_GE(now, 256);
  ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST(Credentials, TokensAreRandomBase64urlKnownByTheirDigest) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string t = new_session_token();
    EXPECT_TRUE(is_token_form(t)) << t;
    seen.insert(t);
  }
  // A set drops duplicates, so 50 entries after 50 inserts mean that no token came twice.
  EXPECT_EQ(seen.size(), 50u);
  const std::string t = *seen.begin();
  EXPECT_EQ(token_digest(t).size(), 64u);
  // The first and last entries of the ordered set are two different tokens, so their digests must
  // differ.
  EXPECT_NE(token_digest(t), token_digest(*seen.rbegin()));
  EXPECT_EQ(bearer_token("Bearer " + t), t);
  // The scheme is matched in any case, and extra spaces around the token are dropped.
  EXPECT_EQ(bearer_token("bearer  " + t + " "), t);
  EXPECT_EQ(bearer_token("Basic " + t), "");
  EXPECT_FALSE(is_token_form(t.substr(1)));
  // The "=" brings the length back to that of a real token, so this is refused for its alphabet,
  // where the line before is refused for its length.
  EXPECT_FALSE(is_token_form(t.substr(1) + "="));
}

TEST(Credentials, PasswordHashesAreArgon2idAndVerified) {
  const PasswordHasher fast(true);
  const std::optional<std::string> h = fast.hash("un mot de passe");
  ASSERT_TRUE(h.has_value());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(h->rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(fast.verify(*h, "un mot de passe"));
  EXPECT_FALSE(fast.verify(*h, "un mot de passE"));
  // An empty stored hash counts as a failed check, not as a match.
  EXPECT_FALSE(fast.verify("", "un mot de passe"));
  // The default cost is libsodium's interactive one, above the test minimum.
  const PasswordHasher real;
  const std::optional<std::string> strong = real.hash("un mot de passe");
  ASSERT_TRUE(strong.has_value());
  // Argon2 writes its memory cost in KiB, so 65536 stands for 64 MiB.
  EXPECT_NE(strong->find("m=65536"), std::string::npos) << *strong;
  // The encoded hash carries its own salt and costs, so a hasher set to the low cost still
  // verifies one made at the high cost.
  EXPECT_TRUE(fast.verify(*strong, "un mot de passe"));
}

TEST(AccountSettings, SwitchesAreReadAndCheckedAndHaveSafeDefaults) {
  AccountSettings defaults;
  EXPECT_EQ(defaults.address, "127.0.0.1");
  EXPECT_EQ(defaults.port, 24810);
  EXPECT_EQ(defaults.prefix, "/v1");
  EXPECT_FALSE(defaults.fast_hash);
  // hardware_concurrency() may answer 0 when the count is unknown; the maximum keeps at least one
  // thread.
  EXPECT_EQ(defaults.threads, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

  AccountSettings s;
  bool help = false;
  // The parser answers an error text, empty on success. The prefix is given without its leading
  // slash and with a trailing one, to show that both get corrected.
  EXPECT_EQ(parse_account_args({"--port=0", "--prefix=tolvary-api/v1/", "--db=/tmp/x.db",
                                "--body-limit=4096", "--address=::1", "--max-connections=50",
                                "--body-budget=65536", "--hash-threads=3",
                                "--login-failures-per-email=4", "--login-failures-per-address=9",
                                "--login-window=60"},
                               s, help),
            "");
  EXPECT_EQ(s.max_connections, 50);
  EXPECT_EQ(s.body_budget, 65536u);
  EXPECT_EQ(s.hash_threads, 3);
  EXPECT_EQ(s.login_failures_per_email, 4);
  EXPECT_EQ(s.login_failures_per_address, 9);
  EXPECT_EQ(s.login_window_s, 60);
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.prefix, "/tolvary-api/v1");
  EXPECT_EQ(s.db_path, "/tmp/x.db");
  EXPECT_EQ(s.body_limit, 4096u);
  EXPECT_EQ(s.address, "::1");
  for (const char* bad :
       {"--port=70000", "--port=abc", "--body-limit=10", "--threads=0", "--verbose", "--db=",
        "--max-connections=2", "--hash-threads=0", "--login-window=x", "--body-budget=1"}) {
    // Fresh settings for each switch, so that one refused value cannot affect the next check.
    AccountSettings t;
    EXPECT_NE(parse_account_args({bad}, t, help), "") << bad;
  }
  // A lone slash means no prefix; as an empty string it can stand before "/me" without giving
  // "//me".
  EXPECT_EQ(normalise_prefix("/"), "");
  EXPECT_EQ(parse_account_args({"--help"}, s, help), "");
  EXPECT_TRUE(help);
}

// The database holds every player's data: without $HOME it goes to the user's own home from
// the account database, never to a folder that other users can write to.
TEST(AccountSettings, DefaultDatabaseLivesInTheUsersOwnFolder) {
  // The value is copied at once because later setenv calls may invalidate getenv's pointer. The
  // optional keeps "unset" apart from "set but empty".
  const auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> xdg = saved("XDG_DATA_HOME");
  const std::optional<std::string> home = saved("HOME");

  ::setenv("XDG_DATA_HOME", "/srv/donnees", 1);
  EXPECT_EQ(default_db_path(), "/srv/donnees/tolvary-accounts/accounts.sqlite3");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/lea", 1);
  EXPECT_EQ(default_db_path(), "/home/lea/.local/share/tolvary-accounts/accounts.sqlite3");
  ::unsetenv("HOME");
  const passwd* user = ::getpwuid(::getuid());
  // Only an absolute home folder counts; otherwise the expected path is empty, not one relative to
  // the working directory.
  const std::string own =
      user && user->pw_dir && user->pw_dir[0] == '/'
          ? std::string(user->pw_dir) + "/.local/share/tolvary-accounts/accounts.sqlite3"
          : "";
  EXPECT_EQ(default_db_path(), own);

  for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
    // A variable that was unset at the start is removed again, not left as an empty string.
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
}

}  // namespace
}  // namespace tolvary
