#include "accounts/account_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/paths.h"
#include "base/strings.h"

namespace tolvary {

namespace {

// The user's home: $HOME, else the account database's entry (services often run without
// $HOME). Never a shared folder such as /tmp, where another user could plant the data folder.
std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

}  // namespace

std::string default_db_path() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return "";
    base = join_path(home, ".local/share");
  }
  return join_path(join_path(base, "tolvary-accounts"), "accounts.sqlite3");
}

std::string normalise_prefix(const std::string& prefix) {
  std::string p = trim(prefix);
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (!p.empty() && p.front() != '/') p.insert(p.begin(), '/');
  return p;
}

namespace {

bool take_value(const std::string& arg, const char* name, std::string& value) {
  const std::string head = std::string("--") + name + "=";
  if (!starts_with(arg, head)) return false;
  value = arg.substr(head.size());
  return true;
}

bool whole_in_range(const std::string& text, long long lo, long long hi, long long& out) {
  return parse_int(text, out) && out >= lo && out <= hi;
}

}  // namespace

std::string parse_account_args(const std::vector<std::string>& args, AccountSettings& out,
                               bool& help) {
  help = false;
  for (const std::string& arg : args) {
    std::string v;
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--fast-hash") {
      out.fast_hash = true;
    } else if (take_value(arg, "address", v)) {
      if (v.empty()) return "Adresse d'écoute vide (--address=).";
      out.address = v;
    } else if (take_value(arg, "port", v)) {
      if (!whole_in_range(v, 0, 65535, n)) return strf("Port invalide : « %s ».", v.c_str());
      out.port = static_cast<uint16_t>(n);
    } else if (take_value(arg, "prefix", v)) {
      out.prefix = normalise_prefix(v);
    } else if (take_value(arg, "db", v)) {
      if (v.empty()) return "Chemin de base de données vide (--db=).";
      out.db_path = v;
    } else if (take_value(arg, "body-limit", v)) {
      if (!whole_in_range(v, 1024, 1LL << 30, n)) {
        return strf("Limite de corps invalide : « %s » (1024 à 1073741824 octets).", v.c_str());
      }
      out.body_limit = static_cast<size_t>(n);
    } else if (take_value(arg, "threads", v)) {
      if (!whole_in_range(v, 1, 64, n)) {
        return strf("Nombre de fils invalide : « %s » (1 à 64).", v.c_str());
      }
      out.threads = static_cast<int>(n);
    } else {
      return strf("Option inconnue : « %s » (voir --help).", arg.c_str());
    }
  }
  return "";
}

std::string account_usage() {
  return strf(
      "tolvary-accounts : service de comptes de Tolvary\n"
      "  --address=ADRESSE   adresse d'écoute (%s)\n"
      "  --port=PORT         port d'écoute, 0 = un port libre (%d)\n"
      "  --prefix=CHEMIN     préfixe des chemins (%s)\n"
      "  --db=FICHIER        base SQLite (%s)\n"
      "  --body-limit=OCTETS taille maximale d'un corps de requête (%zu)\n"
      "  --threads=N         fils de traitement (%d)\n"
      "  --fast-hash         coût Argon2id minimal, pour les tests seulement\n",
      ACCOUNTS_ADDRESS, ACCOUNTS_PORT, ACCOUNTS_PREFIX, default_db_path().c_str(),
      ACCOUNTS_BODY_LIMIT, ACCOUNTS_THREADS);
}

}  // namespace tolvary
