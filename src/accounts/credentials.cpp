/*
 * Hashes and checks passwords with libsodium, makes and digests session tokens, and brings typed
 * e-mails and names to one form with ICU. A PasswordHasher sets its limits and its throw-away hash
 * once, in the constructor, and only reads them afterwards. E-mails go through normalise_email()
 * before is_valid_email(), since the first passes malformed text on for the second to refuse. The
 * trimming and composing helpers work on UTF-16 text, one code point at a time.
 */
#include "accounts/credentials.h"

#include <sodium.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/random.h"
#include "base/strings.h"

namespace tolvary {

bool init_crypto() {
  // The static makes sodium_init run once, even with several threads. It answers 1 when the
  // library was already started, so only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

PasswordHasher::PasswordHasher(bool minimum_cost)
    : opslimit_(minimum_cost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      memlimit_(minimum_cost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) {
  // Must come before the hash below; the limits that hash() reads are already set by the
  // initialisers.
  init_crypto();
  dummy_ = hash(to_hex(random_bytes(16).data(), 16)).value_or("");
}

std::optional<std::string> PasswordHasher::hash(const std::string& password) const {
  char out[crypto_pwhash_STRBYTES];
  // The encoded text carries its own salt and limits, so verify() needs neither, and hashes made
  // at another cost can still be checked.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), opslimit_, memlimit_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
  // libsodium's encoded form fits in crypto_pwhash_STRBYTES with its final zero; longer or empty
  // text is refused without calling it.
  if (encoded.empty() || encoded.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verify_dummy(const std::string& password) const {
  // The result is dropped on purpose: only the time spent matters.
  verify(dummy_, password);
}

std::string new_session_token() {
  const std::vector<uint8_t> bytes = random_bytes(TOKEN_BYTES);
  // The length includes the final zero: 32 bytes give 43 characters, so 44 here.
  char out[sodium_base64_ENCODED_LEN(TOKEN_BYTES, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out;
}

// Empty text passes, so a caller that needs some text must check the length itself.
bool is_base64url_text(const std::string& text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_token_form(const std::string& token) {
  // 32 bytes are 256 bits, at 6 bits a character: 43 characters, rounded up. Change it together
  // with TOKEN_BYTES.
  return token.size() == 43 && is_base64url_text(token);
}

std::string token_digest(const std::string& token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  // Digests the token's text, not the 32 bytes it encodes.
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return to_hex(digest, sizeof digest);
}

std::string bearer_token(const std::string& header) {
  const std::string h = trim(header);
  // The scheme is matched in any case. "Bearer " alone is trimmed to 6 characters and gives "".
  if (h.size() < 7 || to_lower_ascii(h.substr(0, 7)) != "bearer ") return "";
  return trim(h.substr(7));
}

namespace {

// Trimmed at both ends of Unicode white space and of characters that show nothing.
bool is_blank_code_point(UChar32 c) {
  return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

icu::UnicodeString trim_unicode(const icu::UnicodeString& text) {
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && is_blank_code_point(text.char32At(start))) {
    start = text.moveIndex32(start, 1);
  }
  while (end > start) {
    // Steps back a whole code point, so a surrogate pair is never split.
    const int32_t before = text.moveIndex32(end, -1);
    if (!is_blank_code_point(text.char32At(before))) break;
    end = before;
  }
  return icu::UnicodeString(text, start, end - start);
}

icu::UnicodeString nfc(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normaliser = icu::Normalizer2::getNFCInstance(status);
  // If ICU cannot normalise, the text goes on unchanged instead of the call failing.
  if (U_FAILURE(status)) return text;
  icu::UnicodeString out = normaliser->normalize(text, status);
  return U_FAILURE(status) ? text : out;
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Nothing that a reader cannot see or that only steers the text: controls, format
// characters (zero-width spaces, joiners, direction marks), separators, fillers that show
// nothing, unassigned and private code points.
bool is_visible_in_email(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      break;
  }
  // Catches what the categories let through: U+3164, a Hangul filler, is classed as a letter but
  // shows nothing.
  return !u_isUWhiteSpace(c) && !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace

std::string normalise_email(const std::string& email) {
  // Text that is not UTF-8 keeps its bytes: is_valid_email() then refuses it.
  if (utf8_sanitize(email) != email) return to_lower_ascii(trim(email));
  // Composed, then lowered in full Unicode (which may decompose), then composed again: "É",
  // "E" + U+0301 and "é" all give one account.
  icu::UnicodeString text = nfc(trim_unicode(icu::UnicodeString::fromUTF8(email)));
  // The root locale keeps the result the same on every machine; Turkish rules, for one, would
  // lower "I" to a dotless "ı".
  text.toLower(icu::Locale::getRoot());
  return to_utf8(nfc(text));
}

bool is_valid_email(const std::string& email) {
  if (email.empty() || email.size() > MAX_EMAIL_BYTES) return false;
  for (const char c : email) {
    // Without the cast, bytes from 0x80 up are negative where char is signed, and every accented
    // address would be refused.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  const size_t at = email.find('@');
  if (at == std::string::npos || at == 0) return false;
  const size_t dot = email.find('.', at + 1);
  if (dot == std::string::npos || dot == at + 1) return false;
  if (email.back() == '.' || utf8_sanitize(email) != email) return false;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(email);
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    if (!is_visible_in_email(text.char32At(i))) return false;
  }
  return true;
}

std::string clean_display_name(const std::string& name) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8_sanitize(name));
  icu::UnicodeString kept;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    // Controls, and the marks that turn the text around ("U+202E" would reverse what follows
    // the name wherever it is shown).
    if (u_charType(c) == U_CONTROL_CHAR || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) continue;
    kept.append(c);
  }
  const std::string cut =
      utf8_cut(to_utf8(trim_unicode(kept)), MAX_DISPLAY_NAME_CHARS);
  // Trimmed again because the cut can end on a space: 31 letters, a space and more letters are cut
  // to 32 characters, then trimmed to 31.
  const std::string clean = to_utf8(trim_unicode(icu::UnicodeString::fromUTF8(cut)));
  return clean.empty() ? DEFAULT_DISPLAY_NAME : clean;
}

}  // namespace tolvary
