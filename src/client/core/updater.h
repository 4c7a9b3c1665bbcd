// The content updater: a JSON manifest on the maker's web host names the newest content
// version, the oldest build that may take it, a reinstall page and one pack per platform with
// its SHA-256 digest and size. A newer pack is downloaded into the user data folder, checked,
// recorded in "installed.json", and mounted over the packaged files at the next start, before
// the game state reads its tables.
//
// One service for the whole process: made before any scene (that applies the recorded pack),
// then added to the tree, where it polls its one HTTP request each frame. Every status
// message also goes to standard output as "TOLVARY_UPDATE " + message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/json.h"
#include "base/signal.h"
#include "base/switches.h"
#include "engine/node.h"

namespace tolvary {

class HttpClient;
struct HttpAnswer;
struct HttpRequest;

struct UpdaterSettings {
  // The maker's web host: both addresses below are built from it.
  std::string host = "tolvary.fr";
  // The application's version ("0.0.0" when none is set).
  std::string base_version = TOLVARY_VERSION;
  // From the build, never from a manifest.
  std::string platform = build_platform();
  // The updates folder; "" for "updates" in the user data folder.
  std::string folder;
  // Conditions that turn the updater off unless "--force-update" is given.
  bool has_display = true;
  bool in_editor = false;

  std::string manifest_url() const;
  std::string trusted_prefix() const;
  static std::string build_platform();
};

class Updater : public Node {
 public:
  static constexpr int64_t MAX_BYTES = 314'572'800;  // 300 MiB
  static constexpr double CHECK_TIMEOUT = 8.0;
  static constexpr double DOWNLOAD_TIMEOUT = 600.0;
  static constexpr double CHECK_DELAY = 3.0;
  static constexpr size_t VERIFY_BLOCK = 65'536;
  static constexpr const char* STATE = "installed.json";
  static constexpr const char* LOG_TAG = "TOLVARY_UPDATE ";

  // Construction applies the recorded pack (when enabled): call it before any table is read.
  Updater(const Switches& switches, UpdaterSettings settings = {});
  ~Updater() override;

  // The running service, or nullptr (the Hud and the account screen read the version).
  static Updater* instance();

  // Starts a check; nothing when disabled, before the service entered the tree, or while
  // the request is busy.
  void check_now();
  // (downloaded bytes, expected bytes) of the download under way, or (0, 0).
  std::pair<int64_t, int64_t> progress() const;

  // Pure helpers. version_parts and compare live in base/version.h.
  static std::string validate_manifest(const Json& data, const std::string& platform,
                                       const std::string& trusted_prefix);
  static bool verify(const std::string& path, const std::string& digest, int64_t size);

  bool enabled = false;
  bool auto_check = true;  // cleared by the launch screen, which checks by itself
  std::string base_version;
  std::string running_version;
  std::string platform;
  std::string manifest_url;
  std::string applied_patch;  // the pack mounted at this start, "" for none
  std::string status;
  std::string page;
  int64_t download_total = 0;

  Signal<std::string> update_ready;                     // version
  Signal<std::string, std::string> reinstall_required;  // version, page
  Signal<std::string> check_done;                       // the outcome of a check

  // Where things are (tests, the launch screen).
  const std::string& folder() const { return folder_; }
  std::string state_path() const;
  std::string pack_path(const std::string& version) const;
  const std::string& trusted_prefix() const { return trusted_prefix_; }

  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;

 private:
  void log(const std::string& message);
  void apply_installed();
  HttpRequest request(const std::string& url, double timeout) const;
  bool allowed_scheme(const std::string& url) const;
  void on_manifest(const HttpAnswer& answer);
  void download(const Json& entry, const std::string& target);
  void on_download(const HttpAnswer& answer, const Json& entry, const std::string& target);
  void report(const std::string& state) { check_done.emit(state); }
  Json read_record() const;

  UpdaterSettings settings_;
  std::string folder_;
  std::string trusted_prefix_;
  bool allow_plain_http_ = false;  // only for an address given with "--update-url="
  bool applied_failed_ = false;    // the recorded pack verified but would not mount
  std::unique_ptr<HttpClient> http_;
  bool busy_ = false;
  int64_t received_ = 0;
  uint64_t download_id_ = 0;  // the download under way, 0 for none
  double since_enter_ = 0;
  bool auto_checked_ = false;
  uint64_t request_serial_ = 0;  // drops the completion of an earlier request
};

}  // namespace tolvary
