/*
 * Turns command-line switches into an AccountSettings and works out the defaults that depend on
 * the machine or the user. parse_account_args() takes the arguments in order, writes each good
 * value straight into the caller's struct and stops at the first refusal, so the values before a
 * faulty switch stay written. Most switches have their own branch there, while the plain int
 * settings go through the table in read_counts(). The parser does not fill in a missing database
 * path: default_db_path() is a separate call.
 */
#include "accounts/account_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// The user's home: $HOME, else the account database's entry (services often run without
// $HOME). Never a shared folder such as /tmp, where another user could plant the data folder.
std::string home_folder() {
  // Only an absolute $HOME counts; an empty or relative one falls through to the account database.
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // Holds the strings that entry points to, so it must outlive every use of found; the return
  // copies the folder out first. An entry too large for it makes getpwuid_r fail, and the answer
  // is "".
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, and then leaves found null, so both are
  // tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

}  // namespace

// hardware_concurrency() answers 0 when it cannot tell, which counts as one core. The cap equals
// the upper bound of "--threads=": 128 cores give 64.
int machine_cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n > 64 ? 64 : n);
}

std::string default_db_path() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative XDG_DATA_HOME is ignored, as if it were not set, so the path never depends on the
  // working directory.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return "";
    base = join_path(home, ".local/share");
  }
  return join_path(join_path(base, "tolvary-accounts"), "accounts.sqlite3");
}

// Inner slashes and repeated leading ones stay: "v1//" gives "/v1", but "//v1" is left as it is.
std::string normalise_prefix(const std::string& prefix) {
  std::string p = trim(prefix);
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (!p.empty() && p.front() != '/') p.insert(p.begin(), '/');
  return p;
}

namespace {

// The "=" belongs to the compared text, so "--port" without a value does not match and ends up as
// an unknown option. "--port=" does match, with an empty value. A mismatch leaves value untouched.
bool take_value(const std::string& arg, const char* name, std::string& value) {
  const std::string head = std::string("--") + name + "=";
  if (!starts_with(arg, head)) return false;
  value = arg.substr(head.size());
  return true;
}

// out may already hold the number when it is out of range, so use it only after true.
bool whole_in_range(const std::string& text, long long lo, long long hi, long long& out) {
  return parse_int(text, out) && out >= lo && out <= hi;
}

// "--name=N" with N a whole number in [lo, hi]; "" or the French refusal.
std::string read_count(const std::string& arg, const char* name, const char* what, long long lo,
                       long long hi, bool& matched, int& out) {
  std::string v;
  // matched tells apart the two meanings of "": not this switch, or a good value. It is also true
  // for a refused value, and out then keeps its former number.
  matched = take_value(arg, name, v);
  if (!matched) return "";
  long long n = 0;
  if (!whole_in_range(v, lo, hi, n)) {
    return strf("%s invalide : « %s » (%lld à %lld).", what, v.c_str(), lo, hi);
  }
  out = static_cast<int>(n);
  return "";
}

// The whole-number settings: true when arg is none of them; else false, with the refusal in
// problem ("" when the value was good).
bool read_counts(const std::string& arg, AccountSettings& out, std::string& problem) {
  struct Count {
    const char* name;
    const char* what;
    long long lo, hi;
    int* value;
  };
  // Each row points at the field it fills, so another int setting needs one more row here. Its
  // upper bound must fit an int, because read_count() narrows the number after the range check.
  const Count counts[] = {
      {"max-connections", "Nombre de connexions invalide", 8, 1000000, &out.max_connections},
      {"hash-threads", "Nombre de fils de hachage invalide", 1, 16, &out.hash_threads},
      {"login-failures-per-email", "Limite d'échecs par e-mail invalide", 1, 1000000,
       &out.login_failures_per_email},
      {"login-failures-per-address", "Limite d'échecs par adresse invalide", 1, 1000000,
       &out.login_failures_per_address},
      {"login-window", "Fenêtre des échecs de connexion invalide", 1, 86400, &out.login_window_s},
  };
  // Rows that do not match set problem to "", so it is also empty when none matches.
  for (const Count& c : counts) {
    bool matched = false;
    problem = read_count(arg, c.name, c.what, c.lo, c.hi, matched, *c.value);
    if (matched) return false;
  }
  return true;
}

}  // namespace

std::string parse_account_args(const std::vector<std::string>& args, AccountSettings& out,
                               bool& help) {
  help = false;
  for (const std::string& arg : args) {
    std::string v;
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after the help switch, so a faulty switch further on still gives a
      // refusal, with help already true.
      help = true;
    } else if (arg == "--fast-hash") {
      out.fast_hash = true;
    } else if (take_value(arg, "address", v)) {
      if (v.empty()) return "Adresse d'écoute vide (--address=).";
      out.address = v;
    } else if (take_value(arg, "port", v)) {
      // Port 0 is accepted: it asks for any free port.
      if (!whole_in_range(v, 0, 65535, n)) return strf("Port invalide : « %s ».", v.c_str());
      out.port = static_cast<uint16_t>(n);
    } else if (take_value(arg, "prefix", v)) {
      // An empty prefix is valid and means none, unlike an empty address or database path.
      out.prefix = normalise_prefix(v);
    } else if (take_value(arg, "db", v)) {
      if (v.empty()) return "Chemin de base de données vide (--db=).";
      out.db_path = v;
    } else if (take_value(arg, "body-limit", v)) {
      // 1LL << 30 is the 1073741824 written out in the message; change both together, and likewise
      // for the budget below.
      if (!whole_in_range(v, 1024, 1LL << 30, n)) {
        return strf("Limite de corps invalide : « %s » (1024 à 1073741824 octets).", v.c_str());
      }
      out.body_limit = static_cast<size_t>(n);
    } else if (take_value(arg, "body-budget", v)) {
      if (!whole_in_range(v, 1024, 1LL << 40, n)) {
        return strf("Budget des corps invalide : « %s » (1024 à 1099511627776 octets).",
                    v.c_str());
      }
      out.body_budget = static_cast<size_t>(n);
    } else if (take_value(arg, "threads", v)) {
      if (!whole_in_range(v, 1, 64, n)) {
        return strf("Nombre de fils invalide : « %s » (1 à 64).", v.c_str());
      }
      out.threads = static_cast<int>(n);
    } else if (!read_counts(arg, out, v)) {
      // v serves here as the refusal text, not as a switch's value; when it is empty the count was
      // good and is already stored.
      if (!v.empty()) return v;
    } else {
      return strf("Option inconnue : « %s » (voir --help).", arg.c_str());
    }
  }
  return "";
}

std::string account_usage() {
  // The arguments must keep the order and types of the placeholders. The values shown are the
  // built-in defaults, not those parsed from the command line.
  return strf(
      "tolvary-accounts : service de comptes de Tolvary\n"
      "  --address=ADRESSE   adresse d'écoute (%s)\n"
      "  --port=PORT         port d'écoute, 0 = un port libre (%d)\n"
      "  --prefix=CHEMIN     préfixe des chemins (%s)\n"
      "  --db=FICHIER        base SQLite (%s)\n"
      "  --body-limit=OCTETS taille maximale d'un corps de requête (%zu)\n"
      "  --body-budget=OCTETS mémoire de tous les corps en cours de lecture (%zu)\n"
      "  --threads=N         fils de traitement (%d : les cœurs de la machine)\n"
      "  --max-connections=N connexions ouvertes au plus (%d)\n"
      "  --hash-threads=N    fils de hachage des mots de passe (%d)\n"
      "  --login-failures-per-email=N    échecs de connexion par e-mail et fenêtre (%d)\n"
      "  --login-failures-per-address=N  échecs de connexion par adresse et fenêtre (%d)\n"
      "  --login-window=SECONDES         durée de la fenêtre des échecs (%d)\n"
      "  --fast-hash         coût Argon2id minimal, pour les tests seulement\n",
      ACCOUNTS_ADDRESS, ACCOUNTS_PORT, ACCOUNTS_PREFIX, default_db_path().c_str(),
      ACCOUNTS_BODY_LIMIT, ACCOUNTS_BODY_BUDGET, machine_cores(), ACCOUNTS_MAX_CONNECTIONS,
      ACCOUNTS_HASH_THREADS, ACCOUNTS_LOGIN_FAILURES_PER_EMAIL,
      ACCOUNTS_LOGIN_FAILURES_PER_ADDRESS, ACCOUNTS_LOGIN_WINDOW_S);
}

}  // namespace tolvary
