/*
 * Fetches a newer content pack in one run and mounts it in the next. The constructor verifies and
 * mounts the recorded pack; in the tree, process() polls the client and, after a delay, starts
 * check_now(), whose answer goes through on_manifest(), download() and on_download(). busy_ blocks
 * a second check during a request, and request_serial_ marks late answers so that they are
 * dropped. A pack is written as a ".part" file, verified, renamed and then recorded, so the new
 * record is written only once its pack is in place.
 */
#include "client/core/updater.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "base/file_io.h"
#include "base/paths.h"
#include "base/strings.h"
#include "base/version.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "net/http_client.h"

namespace tolvary {

namespace {

constexpr const char* MANIFEST_PATH = "/wp-content/uploads/tolvary/update.json";
constexpr const char* PREFIX_PATH = "/wp-content/uploads/tolvary/";

Updater*& running_instance() {
  static Updater* u = nullptr;
  return u;
}

// 64 hexadecimal digits spell the 32 bytes of a SHA-256 digest, so any other length is refused
// before the characters are looked at.
bool is_hex_digest(const std::string& s) {
  if (s.size() != 64) return false;
  for (const char c : s) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// A whole number of bytes within the accepted range (1024.0 is whole, 1024.5 is not).
bool valid_size(const Json& v) {
  // Unsigned values come first because one above the int64_t range would not survive the signed
  // read below. The upper bound is inclusive: 314572800 passes, 314572801 does not.
  if (v.is_number_unsigned()) {
    const auto n = v.get<uint64_t>();
    return n > 0 && n <= uint64_t(Updater::MAX_BYTES);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    return n > 0 && n <= Updater::MAX_BYTES;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d && d > 0 && d <= double(Updater::MAX_BYTES);
  }
  return false;
}

// Gives 0 for a missing or refused size. The range test runs before the conversion, so a double
// always fits: 1024.0 becomes 1024.
int64_t size_of(const Json& entry) {
  const Json* v = find_key(entry, "bytes");
  if (!v || !valid_size(*v)) return 0;
  return v->is_number_float() ? int64_t(v->get<double>()) : v->get<int64_t>();
}

// The directory of an address given on the command line: packs must lie under it. An address
// without a path keeps its whole host as the directory.
std::string directory_of(const std::string& url) {
  // The search for the path starts three characters on, past "://", whose own slashes would
  // otherwise be found first. rfind then drops the last segment, so a path of /a/b.json leaves
  // /a/. The closing slash matters to the prefix tests: without it, /a would also match /ab.
  const size_t scheme = url.find("://");
  const size_t host_end = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
  if (host_end == std::string::npos) return url + "/";
  return url.substr(0, url.rfind('/')) + "/";
}

}  // namespace

std::string UpdaterSettings::manifest_url() const {
  return "https://" + host + MANIFEST_PATH;
}

std::string UpdaterSettings::trusted_prefix() const {
  return "https://" + host + PREFIX_PATH;
}

// The result is both the key looked up under "files" in the manifest and a part of the pack's file
// name. Android needs its own branch, or it would fall through to "linux".
std::string UpdaterSettings::build_platform() {
#if defined(__ANDROID__)
  return "android";
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

Updater::Updater(const Switches& switches, UpdaterSettings settings)
    : Node("Updater"), settings_(std::move(settings)) {
  running_instance() = this;
  base_version = settings_.base_version.empty() ? "0.0.0" : settings_.base_version;
  running_version = base_version;
  platform = settings_.platform;
  folder_ = settings_.folder.empty() ? join_path(user_data_dir(), "updates") : settings_.folder;

  manifest_url = settings_.manifest_url();
  trusted_prefix_ = settings_.trusted_prefix();
  if (switches.has_value("--update-url=")) {
    const std::string given = switches.value("--update-url=");
    manifest_url = given.substr(0, given.find('='));
    // Only an address that differs from the built-in one moves the prefix to its own directory and
    // permits plain http; naming the built-in address changes neither.
    if (manifest_url != settings_.manifest_url()) {
      trusted_prefix_ = directory_of(manifest_url);
      allow_plain_http_ = true;
    }
  }

  enabled = !switches.has("--test-mode") && !switches.has("--no-update") &&
            !settings_.in_editor && settings_.has_display;
  // Tested last so that it wins over the switches and settings above. When the updater stays
  // disabled, no recorded pack is mounted and enter_tree() creates neither the folder nor the
  // client.
  if (switches.has("--force-update")) enabled = true;
  if (enabled) apply_installed();
}

Updater::~Updater() {
  // Raised before the client goes, so a completion that runs during reset() fails its serial test
  // and does not touch a half-destroyed object.
  ++request_serial_;
  http_.reset();
  // A newer Updater may have taken the slot since; its registration must survive this one's end.
  if (running_instance() == this) running_instance() = nullptr;
}

Updater* Updater::instance() {
  return running_instance();
}

std::string Updater::state_path() const {
  return join_path(folder_, STATE);
}

// The version in the name keeps a newly downloaded pack from landing on the one mounted now.
// Version 1.2.0 on Linux gives "tolvary-1.2.0-linux" plus the extension.
std::string Updater::pack_path(const std::string& version) const {
  return strf("%s/tolvary-%s-%s", folder_.c_str(), version.c_str(), platform.c_str()) +
         PACK_EXTENSION;
}

void Updater::log(const std::string& message) {
  status = message;
  std::fputs((LOG_TAG + message + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A missing file, broken JSON and a document that is not an object all give an empty object, so
// callers handle them as "nothing recorded" without a separate error path.
Json Updater::read_record() const {
  std::string text;
  if (!read_file(state_path(), text)) return Json::object();
  auto doc = parse_json(text);
  return doc && doc->is_object() ? std::move(*doc) : Json::object();
}

void Updater::apply_installed() {
  const Json record = read_record();
  const std::string version = read_text(record, "version");
  // A record counts only for the build that wrote it. With base 1.2.0, a pack 1.3.0 recorded under
  // base 1.1.0 is skipped, as is a pack 1.2.0, which is no newer than the build itself.
  if (version.empty() || read_text(record, "base") != base_version ||
      compare(version, base_version) <= 0) {
    return;
  }
  const std::string file = read_text(record, "file");
  // The file may have changed on disk since its download, so its size and digest are checked again
  // at each start before it is mounted.
  if (!verify(file, read_text(record, "sha256"), read_int(record, "bytes", 0))) {
    log(strf("Patch %s invalide sur l'appareil : ignoré.", version.c_str()));
    return;
  }
  if (!mount_pack(file).empty()) {
    // running_version stays at the base here, so the next check finds the same target newer again;
    // this flag makes on_manifest() report "failed" instead of asking for another restart.
    applied_failed_ = true;
    log(strf("Patch %s illisible : ignoré.", version.c_str()));
    return;
  }
  applied_patch = file;
  running_version = version;
  log(strf("Version %s appliquée.", version.c_str()));
}

void Updater::enter_tree() {
  if (!enabled) return;
  make_dirs(folder_);
  // The client needs the tree's scheduler, so it cannot be made in the constructor. Until it
  // exists, check_now() and process() return at once.
  if (!http_) http_ = std::make_unique<HttpClient>(tree()->scheduler());
}

void Updater::exit_tree() {
  // Requests cancelled on the way out answer nobody.
  ++request_serial_;
  http_.reset();
  busy_ = false;
  download_id_ = 0;
  download_total = 0;
}

void Updater::process(double dt) {
  if (!http_) return;
  http_->poll();
  // A body longer than announced can never verify: stop writing it to disk.
  if (download_id_ != 0 && download_total > 0 && received_ > download_total) {
    http_->cancel(download_id_);
  }
  // Completions run inside poll() and may lead a listener to take this node out of the tree, which
  // drops the client. exit_tree() also zeroes download_id_, so the cancel above is not reached in
  // that case.
  if (!http_) return;
  if (auto_checked_) return;
  since_enter_ += dt;
  if (since_enter_ >= CHECK_DELAY) {
    // Set even when auto_check is off: the delay is used up once, and switching auto_check on
    // afterwards starts nothing.
    auto_checked_ = true;
    if (auto_check) check_now();
  }
}

std::pair<int64_t, int64_t> Updater::progress() const {
  if (download_total <= 0) return {0, 0};
  return {received_, download_total};
}

HttpRequest Updater::request(const std::string& url, double timeout) const {
  HttpRequest req;
  req.method = "GET";
  req.url = url;
  // Timeouts are held in seconds and the client takes milliseconds: 8.0 becomes 8000.
  req.timeout_ms = int64_t(timeout * 1000);
  const std::string prefix = trusted_prefix_;
  // A redirect is followed only while it stays under the trusted prefix.
  req.redirect_policy = [prefix](const std::string&, const std::string& to) {
    return starts_with(to, prefix) && to.find("..") == std::string::npos;
  };
  return req;
}

bool Updater::allowed_scheme(const std::string& url) const {
  return starts_with(url, "https://") || (allow_plain_http_ && starts_with(url, "http://"));
}

void Updater::check_now() {
  if (!enabled || !http_ || busy_) return;
  const uint64_t serial = ++request_serial_;
  busy_ = true;
  bool refused = !allowed_scheme(manifest_url);
  if (!refused) {
    // An answer inside start() is a request that could not start.
    auto starting = std::make_shared<bool>(true);
    const HttpClient::Id id = http_->start(
        request(manifest_url, CHECK_TIMEOUT), [this, serial, starting](HttpAnswer answer) {
          if (*starting || serial != request_serial_) return;
          // Cleared before the answer is handled, because a check_done listener may call
          // check_now() again and would be turned away while busy_ is set.
          busy_ = false;
          on_manifest(answer);
        });
    *starting = false;
    refused = id == 0;
  }
  if (refused) {
    busy_ = false;
    log("Vérification impossible (hors ligne).");
    report("offline");
  }
}

// Each path ends in one report: "offline", "invalid", "reinstall", "up_to_date", "ready" or
// "failed", or whatever download() reports. The order matters: the manifest is validated before
// its fields are used, and the reinstall test comes before the newer-version test.
void Updater::on_manifest(const HttpAnswer& answer) {
  if (!answer.answered() || answer.status != 200) {
    log("Serveur de mise à jour injoignable.");
    report("offline");
    return;
  }
  const auto parsed = parse_json(answer.body);
  // Unparsable text becomes a null value, which validate_manifest() refuses as not being an
  // object.
  const Json data = parsed ? *parsed : Json();
  if (const std::string reason = validate_manifest(data, platform, trusted_prefix_);
      !reason.empty()) {
    log(strf("Mise à jour ignorée (%s).", reason.c_str()));
    report("invalid");
    return;
  }
  const std::string target = read_text(data, "version");
  // Compares the build, not the running version, since a mounted pack does not renew the program.
  // Base 1.0.0 running pack 1.4.0 still needs a reinstall when the minimum is 1.2.0.
  if (compare(base_version, read_text(data, "minimum_base")) < 0) {
    log(strf("Nouvelle installation nécessaire (%s).", target.c_str()));
    page = read_text(data, "page");
    reinstall_required.emit(target, page);
    report("reinstall");
    return;
  }
  if (compare(target, running_version) <= 0) {
    log(strf("Jeu à jour (%s).", running_version.c_str()));
    report("up_to_date");
    return;
  }
  const Json& entry = read_object(read_object(data, "files"), platform);
  const Json record = read_record();
  // The pack may already be waiting for a restart. It is verified against the manifest's digest
  // and size, not the recorded ones, so a pack republished under the same version is downloaded
  // again.
  if (read_text(record, "version") == target && read_text(record, "base") == base_version &&
      verify(read_text(record, "file"), read_text(entry, "sha256"), size_of(entry))) {
    if (applied_failed_) {
      // It was refused at this start: a restart would be refused the same way.
      log(strf("Patch %s illisible : ignoré.", target.c_str()));
      report("failed");
      return;
    }
    update_ready.emit(target);
    report("ready");
    return;
  }
  download(entry, target);
}

void Updater::download(const Json& entry, const std::string& target) {
  const std::string part = pack_path(target) + ".part";
  // A leftover from an interrupted download is dropped; each download starts from nothing.
  remove_file(part);
  log(strf("Téléchargement de la version %s…", target.c_str()));
  download_total = size_of(entry);
  received_ = 0;
  const std::string url = read_text(entry, "url");
  const uint64_t serial = ++request_serial_;
  bool refused = !allowed_scheme(url);
  if (!refused) {
    HttpRequest req = request(url, DOWNLOAD_TIMEOUT);
    req.output_path = part;
    req.progress = [this, serial](int64_t received, int64_t) {
      // Progress from an earlier request must not overwrite the count that process() compares with
      // download_total.
      if (serial == request_serial_) received_ = received;
    };
    busy_ = true;
    auto starting = std::make_shared<bool>(true);
    const HttpClient::Id id = http_->start(
        std::move(req), [this, serial, starting, entry, target](HttpAnswer answer) {
          if (*starting || serial != request_serial_) return;
          busy_ = false;
          on_download(answer, entry, target);
        });
    *starting = false;
    refused = id == 0;
    download_id_ = id;
  }
  if (refused) {
    busy_ = false;
    download_id_ = 0;
    download_total = 0;
    remove_file(part);
    log("Téléchargement impossible.");
    report("failed");
    return;
  }
  // An interim state: on_download() later reports "ready" or "failed", unless the node leaves the
  // tree first and the answer is dropped.
  report("downloading");
}

void Updater::on_download(const HttpAnswer& answer, const Json& entry,
                          const std::string& target) {
  download_total = 0;
  received_ = 0;
  download_id_ = 0;
  const std::string pack = pack_path(target);
  const std::string part = pack + ".part";
  const std::string digest = read_text(entry, "sha256");
  const int64_t bytes = size_of(entry);
  // A cancelled or cut-off transfer ends here too. The status alone is not enough; the bytes on
  // disk must match the announced size and digest before the file gets its final name.
  if (!answer.answered() || answer.status != 200 || !verify(part, digest, bytes)) {
    remove_file(part);
    log(strf("Téléchargement de %s incomplet : réessai au prochain lancement.", target.c_str()));
    report("failed");
    return;
  }
  // Frees the final name first, since renaming onto an existing file fails on some platforms.
  remove_file(pack);
  if (!rename_file(part, pack)) {
    remove_file(part);
    log(strf("Patch %s impossible à enregistrer.", target.c_str()));
    report("failed");
    return;
  }
  // Read before the new record replaces it, as it is the only place that names the pack to clean
  // up below.
  const Json previous = read_record();
  const Json record = {{"version", target},
                       {"file", pack},
                       {"sha256", digest},
                       {"bytes", bytes},
                       {"base", base_version}};
  if (!write_file_whole(state_path(), compact_text(record)).empty()) {
    // The old record stays; so does nothing of this download.
    remove_file(pack);
    log(strf("Patch %s impossible à enregistrer.", target.c_str()));
    report("failed");
    return;
  }
  const std::string old_file = read_text(previous, "file");
  // The pack mounted in this run is still in use, so it is kept even though the record no longer
  // names it.
  if (!old_file.empty() && old_file != pack && old_file != applied_patch) remove_file(old_file);
  log(strf("Version %s téléchargée : elle s'appliquera au prochain lancement.", target.c_str()));
  update_ready.emit(target);
  report("ready");
}

// Returns the reason for refusal, which on_manifest() logs, or an empty string to let it go on.
std::string Updater::validate_manifest(const Json& data, const std::string& platform,
                                       const std::string& trusted_prefix) {
  if (!data.is_object()) return "manifeste illisible";
  const Json* version = find_key(data, "version");
  const Json* minimum = find_key(data, "minimum_base");
  if (!version || !version->is_string() || !is_valid_version(version->get<std::string>()) ||
      !minimum || !minimum->is_string() || !is_valid_version(minimum->get<std::string>())) {
    return "version invalide";
  }
  if (version->get<std::string>() == minimum->get<std::string>()) return "";
  const Json* files = find_key(data, "files");
  const Json* entry = files && files->is_object() ? find_key(*files, platform) : nullptr;
  if (!entry || !entry->is_object()) return "plateforme absente";
  const Json* url = find_key(*entry, "url");
  if (!url || !url->is_string()) return "adresse refusée";
  const std::string address = url->get<std::string>();
  // The prefix alone would accept an address that continues with ".." and so resolves to a folder
  // above it, hence the separate test.
  if (!starts_with(address, trusted_prefix) || !ends_with(address, PACK_EXTENSION) ||
      address.find("..") != std::string::npos) {
    return "adresse refusée";
  }
  const Json* digest = find_key(*entry, "sha256");
  if (!digest || !digest->is_string() || !is_hex_digest(digest->get<std::string>())) {
    return "empreinte invalide";
  }
  const Json* bytes = find_key(*entry, "bytes");
  if (!bytes || !valid_size(*bytes)) return "taille invalide";
  return "";
}

bool Updater::verify(const std::string& path, const std::string& digest, int64_t size) {
  if (path.empty() || size < 0) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  // The size is read from the open handle, so it describes the same file that is hashed below. A
  // wrong size or a non-regular file is turned away without reading its contents.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) != size) {
    std::fclose(f);
    return false;
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> block(VERIFY_BLOCK);
  int64_t total = 0;
  while (ok) {
    const size_t n = std::fread(block.data(), 1, block.size(), f);
    if (n > 0) {
      ok = EVP_DigestUpdate(ctx, block.data(), n) == 1;
      total += int64_t(n);
    }
    // A short read means the end or an error, and ferror() tells them apart. A file of exactly
    // 131072 bytes fills two blocks and ends on a third read of 0 bytes.
    if (n < block.size()) {
      ok = ok && !std::ferror(f);
      break;
    }
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_len = 0;
  // The total is compared again because the file could have grown or shrunk while it was being
  // read.
  ok = ok && total == size && EVP_DigestFinal_ex(ctx, md, &md_len) == 1;
  EVP_MD_CTX_free(ctx);
  std::fclose(f);
  if (!ok) return false;
  static const char* HEX = "0123456789abcdef";
  std::string text;
  text.reserve(md_len * 2);
  for (unsigned int i = 0; i < md_len; ++i) {
    // High half first: the byte 0xAF gives "a", then "f", so 32 bytes make 64 characters.
    text += HEX[md[i] >> 4];
    text += HEX[md[i] & 15];
  }
  return text == digest;
}

}  // namespace tolvary
