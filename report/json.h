// JSON for lvbtool: the writer `dump --json` uses and the reader the language
// server takes its messages with (nlohmann's parser, building these values).
// Strings are UTF-8.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class Json {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool b) : type(Type::kBool), boolean(b) {}
  // Any integer type: size_t is uint32_t on some targets, so no list of them.
  template <typename Int, std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool>, int> = 0>
  Json(Int n) : Json(static_cast<double>(n)) {}
  Json(double n) : type(Type::kNumber), number(n) {}
  Json(const char* s) : type(Type::kString), text(s) {}
  Json(std::string_view s) : type(Type::kString), text(s) {}
  Json(std::string s) : type(Type::kString), text(std::move(s)) {}
  Json(std::u16string_view s);  // stored as UTF-8
  // A literal u"..." would otherwise be taken as a bool.
  Json(const char16_t* s) : Json(std::u16string_view(s)) {}

  static Json Array() { return WithType(Type::kArray); }
  static Json Object() { return WithType(Type::kObject); }
  // An object of these members, in this order.
  static Json Object(std::initializer_list<std::pair<std::string_view, Json>> members);

  Type GetType() const { return type; }
  bool IsNull() const { return type == Type::kNull; }
  bool IsString() const { return type == Type::kString; }
  bool IsObject() const { return type == Type::kObject; }
  bool IsArray() const { return type == Type::kArray; }

  // Null when the type differs.
  const std::string* String() const { return type == Type::kString ? &text : nullptr; }
  std::string* String() { return type == Type::kString ? &text : nullptr; }
  std::optional<bool> Bool() const { return type == Type::kBool ? std::optional<bool>(boolean) : std::nullopt; }
  // A number that is a whole number within the 53 bits a double holds exactly.
  std::optional<int64_t> Integer() const;

  // An object's member, else null; the first of a repeated name.
  const Json* Get(std::string_view name) const;
  Json* Get(std::string_view name) { return const_cast<Json*>(std::as_const(*this).Get(name)); }
  // The member at the end of a path of names, else null.
  const Json* At(std::initializer_list<std::string_view> path) const;
  Json* At(std::initializer_list<std::string_view> path) { return const_cast<Json*>(std::as_const(*this).At(path)); }
  // An object's member names, in order (empty for anything else).
  const std::vector<std::string>& Names() const { return names; }
  // An array's items, or an object's member values.
  const std::vector<Json>& Items() const { return values; }
  std::vector<Json>& Items() { return values; }

  // Adds to an object (replacing a member of that name) or an array.
  Json& Set(std::string_view name, Json value);
  // Adds to an object a member whose name the caller knows is new.
  Json& Add(std::string name, Json value);
  Json& Push(Json value);

  std::string Serialize() const;
  void SerializeTo(std::string& out) const;

  // Standard JSON (RFC 8259), nested at most `maxDepth` deep, in time linear
  // in its size; of a repeated member name the first value counts. Invalid
  // UTF-8 and lone surrogate escapes in a string become U+FFFD; a number
  // beyond a double's range is refused. On failure, `error` says why and where.
  static std::optional<Json> Parse(std::string_view text, std::string* error = nullptr, int maxDepth = 128);

  // What the start of a text cut short holds, as far as it reads (a message
  // too large to keep, of which only the first bytes were seen); null when
  // nothing of it reads.
  static Json ParseStart(std::string_view text, int maxDepth = 128);

  bool operator==(const Json& other) const;

 private:
  static Json WithType(Type t) {
    Json j;
    j.type = t;
    return j;
  }

  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<std::string> names;  // an object's member names, beside `values`
  std::vector<Json> values;        // an array's items or an object's member values
};

// A JSON string literal of UTF-16 text; control characters and lone surrogate
// halves are written as \u escapes, so no unit is lost.
std::string JsonString(std::u16string_view text);
// A JSON string literal of UTF-8 text.
std::string JsonString(std::string_view utf8);
