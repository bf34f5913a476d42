// plist.h - XML property lists (pugixml), as used by particle files.
//
// A property list is a tree of dicts (keys kept in file order), arrays,
// strings, reals, integers, booleans, base64 data and dates.
//
//   std::string why;
//   auto root = engine::loadPlistFile("dust.plist", &why);
//   if (root && root->isDict()) {
//       double life = root->number("particleLifespan", 1.0);
//       std::string file = root->string("textureFileName");
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets.h"

namespace engine {

class PlistValue {
  public:
    enum class Type { Dict, Array, String, Real, Integer, Bool, Data, Date };

    static PlistValue makeDict() { return PlistValue(Type::Dict); }
    // A dict of entries in file order, in linear time; a repeated key keeps its
    // last value in the place where it first stood.
    static PlistValue makeDict(std::vector<std::pair<std::string, PlistValue>> entries);
    static PlistValue makeArray() { return PlistValue(Type::Array); }
    static PlistValue makeString(std::string text);
    static PlistValue makeDate(std::string text);
    static PlistValue makeReal(double value);
    static PlistValue makeInteger(int64_t value);
    static PlistValue makeBool(bool value);
    static PlistValue makeData(std::vector<uint8_t> bytes);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    // Real, integer and bool are numbers; so is a string that reads wholly as one.
    bool isNumber() const;

    // Scalars. A wrong type gives the fallback.
    double asNumber(double fallback = 0) const;
    const std::string& asString() const { return text_; }  // string and date; else empty
    bool asBool(bool fallback = false) const;
    const std::vector<uint8_t>& asData() const { return data_; }

    // Dict: entries in file order. A repeated key keeps its last value.
    size_t size() const { return children_.size(); }  // dict entries or array items
    const std::vector<std::string>& keys() const { return keys_; }
    const PlistValue* find(std::string_view key) const;
    void set(std::string key, PlistValue value);

    // Array items (and dict values, in key order).
    const PlistValue& at(size_t index) const { return children_.at(index); }
    void append(PlistValue value) { children_.push_back(std::move(value)); }

    // Dict look-ups with a fallback when the key is missing or of the wrong type.
    double number(std::string_view key, double fallback = 0) const;
    std::string string(std::string_view key, std::string fallback = {}) const;
    bool boolean(std::string_view key, bool fallback = false) const;

  private:
    explicit PlistValue(Type type) : type_(type) {}

    Type type_;
    std::string text_;
    double real_ = 0;
    int64_t integer_ = 0;
    std::vector<uint8_t> data_;
    std::vector<std::string> keys_;     // dict keys, parallel to children_
    std::vector<PlistValue> children_;  // dict values or array items
};

// Parses a whole document (<plist> root with one value, or a bare value as root).
// On failure returns nullopt and, when given, the reason in *error.
// A property list larger than this is refused before it is parsed (the
// game's own are a few kilobytes; one with an embedded picture some hundreds),
// and loadPlistFile refuses a larger file unread. From the budget in assets.h.
inline constexpr size_t kMaxPlistBytes = assetBudget(AssetKind::PropertyList).fileBytes;

// Refuses, before building any tree, a text over kMaxPlistBytes or nested
// deeper than the parser goes.
std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error);
std::optional<PlistValue> loadPlistFile(const std::string& path, std::string* error);

}  // namespace engine
