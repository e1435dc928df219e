#include "report/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "text/unicode.h"
#include "text/visible_text.h"

namespace {

void AppendEscaped(std::string& out, char32_t c) {
  char b[8];
  std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned>(c));
  out += b;
}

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

class Parser {
 public:
  Parser(std::string_view t, int depth) : text(t), maxDepth(depth) {}

  std::optional<Json> Run(std::string* error) {
    auto value = Value(0);
    SkipBlanks();
    if (value && at != text.size()) Fail("text after the value");
    if (!failure.empty()) {
      if (error) *error = failure + " at byte " + std::to_string(at);
      return std::nullopt;
    }
    return value;
  }

 private:
  std::nullopt_t Fail(const char* why) {
    if (failure.empty()) failure = why;
    return std::nullopt;
  }

  void SkipBlanks() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }

  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }

  std::optional<Json> Value(int depth) {
    if (depth > maxDepth) return Fail("nested too deep");
    SkipBlanks();
    if (at == text.size()) return Fail("unexpected end");
    const char c = text[at];
    if (c == '{') return ObjectValue(depth);
    if (c == '[') return ArrayValue(depth);
    if (c == '"') {
      auto s = StringValue();
      if (!s) return std::nullopt;
      return Json(std::move(*s));
    }
    if (Literal("true")) return Json(true);
    if (Literal("false")) return Json(false);
    if (Literal("null")) return Json();
    if (c == '-' || (c >= '0' && c <= '9')) return NumberValue();
    return Fail("unexpected character");
  }

  std::optional<Json> ObjectValue(int depth) {
    ++at;
    Json object = Json::Object();
    SkipBlanks();
    if (at < text.size() && text[at] == '}') {
      ++at;
      return object;
    }
    for (;;) {
      SkipBlanks();
      if (at == text.size() || text[at] != '"') return Fail("expected a member name");
      auto name = StringValue();
      if (!name) return std::nullopt;
      SkipBlanks();
      if (at == text.size() || text[at] != ':') return Fail("expected ':'");
      ++at;
      auto value = Value(depth + 1);
      if (!value) return std::nullopt;
      // The first of a repeated name counts, as Get finds it.
      if (!object.Get(*name)) object.Set(*name, std::move(*value));
      SkipBlanks();
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size() && text[at] == '}') {
        ++at;
        return object;
      }
      return Fail("expected ',' or '}'");
    }
  }

  std::optional<Json> ArrayValue(int depth) {
    ++at;
    Json array = Json::Array();
    SkipBlanks();
    if (at < text.size() && text[at] == ']') {
      ++at;
      return array;
    }
    for (;;) {
      auto value = Value(depth + 1);
      if (!value) return std::nullopt;
      array.Push(std::move(*value));
      SkipBlanks();
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size() && text[at] == ']') {
        ++at;
        return array;
      }
      return Fail("expected ',' or ']'");
    }
  }

  std::optional<unsigned> Hex4() {
    if (text.size() - at < 4) return std::nullopt;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at + i];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    at += 4;
    return v;
  }

  std::optional<std::string> StringValue() {
    ++at;
    std::string out;
    bool rawBytes = false;  // bytes >= 0x80 copied as they stand, checked at the end
    for (;;) {
      if (at == text.size()) return Fail("unterminated string");
      const char c = text[at++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (static_cast<unsigned char>(c) >= 0x80) rawBytes = true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at == text.size()) return Fail("unterminated string");
      const char e = text[at++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto unit = Hex4();
          if (!unit) return Fail("bad \\u escape");
          char32_t code = *unit;
          if (code >= 0xD800 && code <= 0xDBFF && text.substr(at, 2) == "\\u") {
            const size_t back = at;
            at += 2;
            const auto low = Hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF)
              code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
            else
              at = back;
          }
          // UTF-8 cannot hold a lone half.
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          AppendUtf8(out, code);
          break;
        }
        default:
          return Fail("bad escape");
      }
    }
    if (rawBytes && !DecodeUtf8Strict(out)) out = EncodeUtf8(DecodeUtf8Lenient(out));
    return out;
  }

  std::optional<Json> NumberValue() {
    const size_t start = at;
    if (text[at] == '-') ++at;
    const auto digits = [&] {
      const size_t from = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      return at - from;
    };
    if (at < text.size() && text[at] == '0') {
      ++at;
    } else if (digits() == 0) {
      return Fail("bad number");
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (digits() == 0) return Fail("bad number");
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (digits() == 0) return Fail("bad number");
    }
    double value = 0;
#if defined(__cpp_lib_to_chars)
    const bool outOfRange =
        std::from_chars(text.data() + start, text.data() + at, value).ec == std::errc::result_out_of_range;
#else
    // No floating-point charconv in this standard library (emscripten's): a stream in the classic locale.
    std::istringstream in(std::string(text.substr(start, at - start)));
    in.imbue(std::locale::classic());
    const bool outOfRange = !(in >> value);
#endif
    // Out of range: the nearest a double can say.
    if (outOfRange) value = text[start] == '-' ? -HUGE_VAL : HUGE_VAL;
    return Json(value);
  }

  std::string_view text;
  size_t at = 0;
  int maxDepth;
  std::string failure;
};

}  // namespace

Json::Json(std::u16string_view s) : type(Type::kString), text(EncodeUtf8(s)) {}

Json Json::Object(std::initializer_list<std::pair<std::string_view, Json>> members) {
  Json object = Object();
  for (const auto& [name, value] : members) object.Set(name, value);
  return object;
}

std::optional<int64_t> Json::Integer() const {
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
      if (const auto n = Integer()) {
        out += std::to_string(*n);
      } else if (!std::isfinite(number)) {
        out += "null";
      } else {
#if defined(__cpp_lib_to_chars)
        char b[32];
        const auto r = std::to_chars(b, b + sizeof b, number);
        out.append(b, r.ptr);
#else
        std::ostringstream shown;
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
  return Parser(text, maxDepth).Run(error);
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
      AppendUtf8(out, u);
    }
  }
  return out + "\"";
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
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
