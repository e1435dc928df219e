/*
 * Turns JSON text into Json trees and writes them back as compact text. A Builder receives the
 * library's events and grows the tree in place, holding a stack of pointers to the containers
 * still open. A text the library refuses is repaired and tried once more, so valid input pays for
 * one pass. An object keeps its names and values in two parallel vectors, which must grow
 * together: lookup, comparison and writing pair them by index.
 */
#include "report/json.h"

// Parse errors come back through the event handler; nothing here throws.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "text/unicode.h"
#include "text/visible_text.h"

namespace {

void AppendEscaped(std::string& out, char32_t c) {
  char b[8];
  std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned>(c));
  out += b;
}

// Lays the bits out six to a trailing byte: U+5173 becomes E5 85 B3.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Builds our values from the library's events. A repeated member name keeps
// its first value (as Get finds it): the later value is read and dropped.
class Builder {
 public:
  explicit Builder(int depth) : maxDepth(depth) {}

  // The root lives here while the frames point into it; after a failed parse it still holds what
  // was read, which ParseStart uses.
  std::optional<Json> result;
  std::string failure;

  bool null() { return Add(Json()); }
  bool boolean(bool b) { return Add(Json(b)); }
  // Numbers are stored as double whatever their event, so an integer past 2^53 may be rounded:
  // 9007199254740993 becomes 9007199254740992.
  bool number_integer(int64_t n) { return Add(Json(n)); }
  bool number_unsigned(uint64_t n) { return Add(Json(n)); }
  bool number_float(double n, const std::string&) { return Add(Json(n)); }
  bool string(std::string& s) { return Add(Json(std::move(s))); }
  bool binary(nlohmann::json::binary_t&) { return Fail("binary value"); }
  bool start_object(std::size_t) { return Open(Json::Object()); }
  bool start_array(std::size_t) { return Open(Json::Array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Decides whether the coming value is kept before it arrives. The claim must come before the
  // move, which may empty the name. Inside a dropped object no names are checked, since nothing is
  // stored.
  bool key(std::string& name) {
    Frame& f = frames.back();
    f.dropNext = f.value && !f.Claim(name);
    f.name = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without its tag.
    std::string_view what = e.what();
    if (const size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
    return Fail(std::string(what));
  }

 private:
  // The value pointer leads into the parent's vector. It stays valid because the parent gains its
  // next item only after this frame is popped, so nothing reallocates beneath an open container.
  struct Frame {
    Json* value;  // null while a dropped member's value is read
    std::string name;
    bool dropNext = false;
    std::unique_ptr<std::unordered_set<std::string>> names;  // once the object is large

    // Whether `candidate` is new to this object (and remember it).
    bool Claim(const std::string& candidate) {
      constexpr size_t kScanned = 16;  // below this, a scan is cheaper than a set
      const auto& known = value->Names();
      // The scan records nothing: Place adds the name when its value comes. From 16 names on, the
      // set is seeded once from the vector and each later key is inserted here, which keeps
      // reading a large object linear.
      if (!names && known.size() < kScanned) return std::find(known.begin(), known.end(), candidate) == known.end();
      if (!names) names = std::make_unique<std::unordered_set<std::string>>(known.begin(), known.end());
      return names->insert(candidate).second;
    }
  };

  bool Fail(std::string why) {
    if (failure.empty()) failure = std::move(why);
    return false;
  }

  // Where the next value goes: nullptr when it is dropped.
  Json* Place(Json value) {
    if (frames.empty()) return &result.emplace(std::move(value));
    Frame& f = frames.back();
    if (!f.value || f.dropNext) return nullptr;
    if (f.value->IsArray()) return &f.value->Push(std::move(value));
    return &f.value->Add(std::move(f.name), std::move(value));
  }

  bool Add(Json value) {
    Place(std::move(value));
    return true;
  }

  bool Open(Json container) {
    // Dropped containers count too, so skipped input cannot nest without limit.
    if (static_cast<int>(frames.size()) > maxDepth) return Fail("nested too deep");
    Json* placed = Place(std::move(container));
    // A dropped container still gets a frame, with a null pointer, so its whole subtree is dropped
    // and its end event pops the right frame.
    frames.push_back(Frame{placed, {}, false, nullptr});
    return true;
  }

  bool Close() {
    frames.pop_back();
    return true;
  }

  int maxDepth;
  std::vector<Frame> frames;
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

unsigned Hex4(std::string_view s) {
  unsigned v = 0;
  // Needs digits already checked by IsHex. Setting bit 0x20 lowers a letter, so D and d both give
  // 13, and "d83d" gives 0xD83D.
  for (const char c : s) v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return v;
}

// The text with bytes that are no UTF-8 and lone surrogate escapes as U+FFFD:
// a client's JSON may hold either, and the library refuses both.
std::string Mended(std::string_view text) {
  std::string out = DecodeUtf8Strict(text) ? std::string(text) : EncodeUtf8(DecodeUtf8Lenient(text));
  const auto surrogateAt = [&](size_t i, unsigned from, unsigned to) {
    if (i + 6 > out.size() || out[i] != '\\' || out[i + 1] != 'u') return false;
    for (size_t k = 2; k < 6; ++k)
      if (!IsHex(out[i + k])) return false;
    const unsigned unit = Hex4(std::string_view(out).substr(i + 2, 4));
    return unit >= from && unit <= to;
  };
  // Only escapes inside strings are mended; a stray backslash elsewhere stays and still fails the
  // second parse.
  bool inString = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"') {
      inString = !inString;
    } else if (inString && out[i] == '\\') {
      if (surrogateAt(i, 0xD800, 0xDBFF) && surrogateAt(i + 6, 0xDC00, 0xDFFF)) {
        i += 11;
      } else if (surrogateAt(i, 0xD800, 0xDFFF)) {
        out.replace(i + 2, 4, "fffd");
        i += 5;
      } else {
        ++i;  // the escaped character, whatever it is
      }
    }
  }
  return out;
}

std::optional<Json> ParseWith(std::string_view text, std::string* error, int maxDepth) {
  Builder builder(maxDepth);
  if (nlohmann::json::sax_parse(text, &builder)) return std::move(builder.result);
  if (error) *error = builder.failure;
  return std::nullopt;
}

}  // namespace

Json::Json(std::u16string_view s) : type(Type::kString), text(EncodeUtf8(s)) {}

Json Json::Object(std::initializer_list<std::pair<std::string_view, Json>> members) {
  Json object = Object();
  // Goes through Set, so a repeated name keeps its first position but takes the last value, unlike
  // in Parse.
  for (const auto& [name, value] : members) object.Set(name, value);
  return object;
}

std::optional<int64_t> Json::Integer() const {
  // The comparison is negated so that NaN, which compares false, is refused too. -12.5 is refused
  // because its floor is -13.
  if (type != Type::kNumber || !(std::fabs(number) <= 9007199254740992.0) || std::floor(number) != number)
    return std::nullopt;
  return static_cast<int64_t>(number);
}

const Json* Json::Get(std::string_view name) const {
  if (type != Type::kObject) return nullptr;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return &values[i];
  return nullptr;
}

const Json* Json::At(std::initializer_list<std::string_view> path) const {
  const Json* j = this;
  for (std::string_view name : path)
    if (!(j = j->Get(name))) return nullptr;
  return j;
}

Json& Json::Set(std::string_view name, Json value) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return values[i] = std::move(value);
  names.emplace_back(name);
  values.push_back(std::move(value));
  return values.back();
}

// Skips the scan Set makes, which would make reading a large object quadratic; Builder has claimed
// the name before it calls this.
Json& Json::Add(std::string name, Json value) {
  names.push_back(std::move(name));
  values.push_back(std::move(value));
  return values.back();
}

Json& Json::Push(Json value) {
  values.push_back(std::move(value));
  return values.back();
}

bool Json::operator==(const Json& other) const {
  if (type != other.type) return false;
  switch (type) {
    case Type::kNull:
      return true;
    case Type::kBool:
      return boolean == other.boolean;
    case Type::kNumber:
      return number == other.number;
    case Type::kString:
      return text == other.text;
    case Type::kArray:
      return values == other.values;
    case Type::kObject:
      // Member order does not count: the sizes must match, then each name is looked up in the
      // other object. Arrays compare in order.
      if (names.size() != other.names.size()) return false;
      for (size_t i = 0; i < names.size(); ++i) {
        const Json* o = other.Get(names[i]);
        if (!o || !(*o == values[i])) return false;
      }
      return true;
  }
  return false;
}

std::string Json::Serialize() const {
  std::string out;
  SerializeTo(out);
  return out;
}

void Json::SerializeTo(std::string& out) const {
  switch (type) {
    case Type::kNull:
      out += "null";
      return;
    case Type::kBool:
      out += boolean ? "true" : "false";
      return;
    case Type::kNumber: {
      // Whole numbers come first, so 3.0 is written as 3. JSON has no spelling for infinity or
      // NaN, hence null.
      if (const auto n = Integer()) {
        out += std::to_string(*n);
      } else if (!std::isfinite(number)) {
        out += "null";
      } else {
#if defined(__cpp_lib_to_chars)
        char b[32];
        // Gives the shortest digits that read back as the same double; 32 bytes hold the longest.
        const auto r = std::to_chars(b, b + sizeof b, number);
        out.append(b, r.ptr);
#else
        std::ostringstream shown;
        // The global locale could put a comma in the number; 17 digits are enough to read the same
        // double back.
        shown.imbue(std::locale::classic());
        shown.precision(17);
        shown << number;
        out += shown.str();
#endif
      }
      return;
    }
    case Type::kString:
      out += JsonString(std::string_view(text));
      return;
    case Type::kArray:
      out += '[';
      for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        values[i].SerializeTo(out);
      }
      out += ']';
      return;
    case Type::kObject:
      out += '{';
      for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += JsonString(std::string_view(names[i]));
        out += ':';
        values[i].SerializeTo(out);
      }
      out += '}';
      return;
  }
}

std::optional<Json> Json::Parse(std::string_view text, std::string* error, int maxDepth) {
  if (auto value = ParseWith(text, error, maxDepth)) return value;
  // Only a failed parse pays for the look at what the library refuses.
  std::string mended = Mended(text);
  // Nothing was mended, so the first attempt's error stands. Otherwise a position in the second
  // error counts in the mended text.
  if (mended == text) return std::nullopt;
  return ParseWith(mended, error, maxDepth);
}

Json Json::ParseStart(std::string_view text, int maxDepth) {
  Builder builder(maxDepth);
  // The outcome is ignored on purpose: {"id":7,"params":{"te fails, yet leaves id 7 and an empty
  // params object in the result.
  nlohmann::json::sax_parse(text, &builder);
  return builder.result ? std::move(*builder.result) : Json();
}

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t u : text) {
    if (u == u'"' || u == u'\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == u'\n') {
      out += "\\n";
    } else if (IsControlUnit(u) || (u >= 0xD800 && u <= 0xDFFF)) {
      AppendEscaped(out, u);  // control characters (never raw to a terminal) and surrogate halves stay exact
    } else {
      // Surrogates went to the branch above, so one unit is a whole code point here.
      AppendUtf8(out, u);
    }
  }
  return out + "\"";
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  // Going by bytes is enough: those of a multi-byte character are 0x80 or more and, compared as
  // unsigned, match none of the tests.
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      AppendEscaped(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}
