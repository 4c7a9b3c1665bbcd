/*
 * Appends indented JSON to a string as the calls arrive, without building a tree. Values and keys
 * pass through before_value(), which places commas and line breaks from two pieces of state:
 * open_, with one flag per open container telling whether it has an element yet, and after_key_.
 * Callers must pair each begin with its end and, inside an object, call key() before each value.
 */
#include "rules/core/save_writer.h"

#include <array>
#include <cmath>

#include "base/strings.h"

namespace tolvary {

namespace {

constexpr char HEX[] = "0123456789abcdef";

}  // namespace

void SaveWriter::newline_indent(size_t depth) {
  out_ += '\n';
  out_.append(depth, '\t');
}

void SaveWriter::before_value() {
  // A value that follows its key stays on the key's line; the comma and indent were already
  // written for the key.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // The root value has no container around it, so it gets neither comma nor line break.
  if (open_.empty()) return;
  if (open_.back()) out_ += ',';
  open_.back() = true;
  newline_indent(open_.size());
}

void SaveWriter::key(std::string_view k) {
  before_value();
  text(k);
  out_ += ": ";
  // Raised last, since before_value() above would otherwise consume it for the key itself.
  after_key_ = true;
}

void SaveWriter::begin_object() {
  before_value();
  out_ += '{';
  open_.push_back(false);
}

void SaveWriter::end_object() {
  const bool any = open_.back();
  open_.pop_back();
  // The pop comes first, so the closing brace lines up with the parent's depth. An empty object
  // skips the line break and stays {}.
  if (any) newline_indent(open_.size());
  out_ += '}';
}

void SaveWriter::begin_array() {
  before_value();
  out_ += '[';
  open_.push_back(false);
}

void SaveWriter::end_array() {
  const bool any = open_.back();
  open_.pop_back();
  if (any) newline_indent(open_.size());
  out_ += ']';
}

void SaveWriter::value(std::string_view s) {
  before_value();
  text(s);
}

void SaveWriter::value(double real) {
  before_value();
  // JSON has no NaN or infinity; null keeps the member present and the text parseable.
  if (!std::isfinite(real)) {
    out_ += "null";
    return;
  }
  std::array<char, 64> buf;
  // Writes no terminating zero, so the length comes from the returned end. Whole reals keep their
  // fraction mark: 1 becomes 1.0 and reads back as a real.
  char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), real);
  out_.append(buf.data(), static_cast<size_t>(end - buf.data()));
}

void SaveWriter::value(int64_t integer) {
  before_value();
  out_ += std::to_string(integer);
}

void SaveWriter::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
}

void SaveWriter::null() {
  before_value();
  out_ += "null";
}

void SaveWriter::value(const std::vector<std::string>& texts) {
  begin_array();
  // The explicit view selects the text overload; a std::string could convert to Json just as well.
  for (const auto& t : texts) value(std::string_view(t));
  end_array();
}

void SaveWriter::value(const Json& j) {
  switch (j.type()) {
    case Json::value_t::object:
      begin_object();
      for (auto it = j.begin(); it != j.end(); ++it) {
        key(it.key());
        value(*it);
      }
      end_object();
      return;
    case Json::value_t::array:
      begin_array();
      for (const auto& v : j) value(v);
      end_array();
      return;
    case Json::value_t::string:
      value(std::string_view(j.get_ref<const std::string&>()));
      return;
    case Json::value_t::boolean:
      value(j.get<bool>());
      return;
    case Json::value_t::number_integer:
      value(j.get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      // Written here and not through the int64_t overload, where a value above the signed maximum
      // would turn negative.
      before_value();
      out_ += std::to_string(j.get<uint64_t>());
      return;
    case Json::value_t::number_float:
      value(j.get<double>());
      return;
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
      // nlohmann writes these through its own rules; none of them occurs in a save.
      before_value();
      out_ += j.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

void SaveWriter::text(std::string_view s) {
  // Fast path for valid UTF-8: bytes pass as they are, ASCII specials are escaped. Text that
  // is not valid UTF-8 is rare and goes through nlohmann's own replacement.
  size_t n = 0;
  // The whole text is checked before the opening quote is written, because dump() adds its own
  // quotes.
  for (size_t i = 0; i < s.size(); i += n) {
    n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : utf8_strict_char_len(s, i);
    if (n == 0) {
      out_ += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
  }
  out_ += '"';
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Plain bytes are only passed over, then copied in one go at the next special byte or at the
    // end. For a"b, the quote at index 1 flushes a, writes its escape and sets run to 2; the final
    // append copies b.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default:
        out_ += "\\u00";
        out_ += HEX[c >> 4];
        out_ += HEX[c & 0xF];
        break;
    }
  }
  out_.append(s.data() + run, s.size() - run);
  out_ += '"';
}

}  // namespace tolvary
