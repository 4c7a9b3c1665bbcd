/*
 * Seals the account token with AES-256-GCM under a 32-byte key, so that it can be kept as text and
 * read back in a later run. seal() and open() both get the key from get_key(), which caches it in
 * key_ after looking in the desktop's secret store, where built in and enabled, and then in the
 * key file. Only seal() may create a key.
 */
#include "client/online/token_vault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef TOLVARY_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

#include "base/file_io.h"
#include "base/log.h"
#include "base/random.h"

namespace tolvary {

namespace {

constexpr size_t NONCE = 12;
constexpr size_t TAG = 16;
constexpr const char* PREFIX = "v1.";
// Authenticated with the token but not stored in the sealed text: open() must supply the same
// bytes, so changing this string makes tokens sealed earlier unreadable.
constexpr const char* AAD = "tolvary account token v1";

// Accepts lower-case digits only, in pairs: "1f" gives 1 * 16 + 15 = 31. On failure out may hold
// the bytes read so far, so callers must check the result first.
bool from_hex(const std::string& hex, std::vector<uint8_t>& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi * 16 + lo));
  }
  return true;
}

std::string file_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The key file is made private from its first byte: created 0600 under a temporary name,
// written, synced, then renamed over.
bool write_private_file(const std::string& path, const std::string& data) {
  // The temporary file sits in the same directory, so the rename stays on one file system and
  // replaces the key in one step. A leftover from an interrupted run is removed first, as O_EXCL
  // would refuse it.
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // write() may take only part of the data, so the loop goes on from the bytes already done.
  while (ok && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  // Synced before the rename, so that the final name does not come to point at contents that never
  // reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // close() stands on the left so that it runs even after an earlier failure; otherwise the
  // descriptor would leak.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

#ifdef TOLVARY_HAVE_LIBSECRET
const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "fr.tolvary.AccountKey",
      SECRET_SCHEMA_NONE,
      {{"file", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Asking the secret store without a session bus would try to start one; only ask when the
// desktop session has one.
bool secret_store_reachable() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
}
#endif

}  // namespace

TokenVault::TokenVault(std::string key_file, bool use_secret_store)
    : key_file_(std::move(key_file)), use_secret_store_(use_secret_store) {}

// Returns true with key_ filled, or false with key_ still empty. With create false, nothing is
// written to the store or the file.
bool TokenVault::get_key(bool create) {
  if (key_) return true;
  std::vector<uint8_t> bytes;
#ifdef TOLVARY_HAVE_LIBSECRET
  // The store's entry is found by the key file's base name, and the lookup and the storing below
  // must use the same one.
  const std::string label = file_name(key_file_);
  if (use_secret_store_ && secret_store_reachable()) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(key_schema(), nullptr, &error, "file",
                                               label.c_str(), nullptr);
    if (error) g_error_free(error);
    if (found) {
      // An entry that is not 64 hex digits is passed over, and the key file gets its turn.
      const bool ok = from_hex(found, bytes) && bytes.size() == 32;
      secret_password_free(found);
      if (ok) {
        key_.emplace();
        std::memcpy(key_->data(), bytes.data(), 32);
        key_place_ = "secret store";
        return true;
      }
    }
  }
#endif
  std::string text;
  if (read_file(key_file_, text)) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (from_hex(text, bytes) && bytes.size() == 32) {
      key_.emplace();
      std::memcpy(key_->data(), bytes.data(), 32);
      key_place_ = "key file";
      return true;
    }
    log_warning("Clé du compte illisible : elle est remplacée.");
  }
  // open() stops here: a fresh key could not decrypt a token sealed under another one.
  if (!create) return false;
  const std::vector<uint8_t> fresh = random_bytes(32);
  const std::string hex = to_hex(fresh.data(), fresh.size());
  bool stored = false;
#ifdef TOLVARY_HAVE_LIBSECRET
  if (use_secret_store_ && secret_store_reachable()) {
    GError* error = nullptr;
    stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT,
                                        "Tolvary : clé du compte", hex.c_str(), nullptr, &error,
                                        "file", label.c_str(), nullptr);
    if (error) {
      g_error_free(error);
      stored = false;
    }
    if (stored) key_place_ = "secret store";
  }
#endif
  // The file is the fallback when the secret store is absent, switched off or failing.
  if (!stored) {
    stored = write_private_file(key_file_, hex + "\n");
    if (stored) key_place_ = "key file";
  }
  if (!stored) {
    log_warning("Impossible de garder la clé du compte : la connexion ne sera pas retenue.");
    return false;
  }
  // The key is taken into use only once it has been stored, so seal() does not produce a token
  // that the next run has no key for.
  key_.emplace();
  std::memcpy(key_->data(), fresh.data(), 32);
  return true;
}

// The result is the prefix, then the nonce, the encrypted token and the tag in hex. GCM adds no
// padding, so a 40-byte token gives 3 + 24 + 80 + 32 = 139 characters. An empty string means
// failure.
std::string TokenVault::seal(const std::string& token) {
  if (!get_key(true)) return "";
  // Drawn anew for each call, because GCM loses its protection if a nonce is repeated under the
  // same key.
  const std::vector<uint8_t> nonce = random_bytes(NONCE);
  std::vector<uint8_t> out(token.size() + 16);
  std::array<uint8_t, TAG> tag{};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  int len = 0, total = 0;
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(NONCE), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_->data(), nonce.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(AAD),
                        int(std::strlen(AAD))) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out.data(), &len,
                        reinterpret_cast<const uint8_t*>(token.data()), int(token.size())) == 1 &&
      (total = len, EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) == 1) &&
      (total += len, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(TAG), tag.data()) == 1);
  if (!ok) return "";
  return std::string(PREFIX) + to_hex(nonce.data(), nonce.size()) + to_hex(out.data(), size_t(total)) +
         to_hex(tag.data(), tag.size());
}

std::optional<std::string> TokenVault::open(const std::string& sealed) {
  const std::string prefix = PREFIX;
  if (sealed.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  // 28 bytes is the least that can hold nonce and tag; exactly 28 means an empty token. Checking
  // this first also keeps the subtraction for body from wrapping around.
  if (!from_hex(sealed.substr(prefix.size()), bytes) || bytes.size() < NONCE + TAG) {
    return std::nullopt;
  }
  if (!get_key(false)) return std::nullopt;
  // The bytes are laid out as nonce, body, tag, which gives the offsets used below.
  const size_t body = bytes.size() - NONCE - TAG;
  std::vector<uint8_t> plain(body + 16);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  int len = 0, total = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(NONCE), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_->data(), bytes.data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(AAD),
                        int(std::strlen(AAD))) == 1 &&
      EVP_DecryptUpdate(ctx.get(), plain.data(), &len, bytes.data() + NONCE, int(body)) == 1 &&
      (total = len,
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TAG),
                           bytes.data() + NONCE + body) == 1) &&
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + total, &len) == 1;
  // The final step compares the tag, so a wrong key or a changed byte ends here and the decrypted
  // bytes are not handed out.
  if (!ok) return std::nullopt;
  total += len;
  return std::string(reinterpret_cast<const char*>(plain.data()), size_t(total));
}

}  // namespace tolvary
