// plist.cpp - XML property list parsing with pugixml.
#include "engine/plist.h"

#include <pugixml.hpp>  // XML parsing

#include <charconv>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/assets.h"  // readAssetFile: folders and the package alike
#include "engine/codec.h"   // decodeBase64 for <data>

namespace engine {
namespace {

// Parses XML property lists into PlistValue trees and gives typed access to them. parsePlist
// checks the text's size and then its nesting by a plain scan, and only then lets pugixml build a
// tree, which Parser walks recursively into values. The first failure stops the walk, and its
// message reaches the caller through the optional error string. A dict is stored as two parallel
// lists, keys_ and children_, in which the same index joins a key to its value. The number helpers
// serve both the parser and the accessors on string values.
constexpr int kMaxDepth = kMaxPlistDepth;  // guards the recursion against hostile nesting

// The deepest element nesting of an XML text, found by a scan before any tree
// is built (a tree of millions of nested elements costs far more than its
// text); comments, CDATA, processing instructions and declarations are skipped.
// Stops counting once past `limit`.
int elementNesting(std::string_view xml, int limit) {
    // With an element a holding a self-closed b and then a c, depth is 1 at a, stays 1 at b, is 2
    // at c and ends at 0; the result is 2.
    int depth = 0, deepest = 0;
    size_t at = 0;
    const auto skipPast = [&](std::string_view end) {
        size_t found = xml.find(end, at);
        // Without its terminator a section runs to the end of the text, which ends the scan and
        // leaves the malformed text to pugixml.
        at = found == std::string_view::npos ? xml.size() : found + end.size();
    };
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const char next = at + 1 < xml.size() ? xml[at + 1] : '\0';
        if (next == '!') {
            std::string_view rest = xml.substr(at);
            if (rest.substr(0, 4) == "<!--")
                skipPast("-->");
            else if (rest.substr(0, 9) == "<![CDATA[")
                skipPast("]]>");
            else
                skipPast(">");
        } else if (next == '?') {
            skipPast("?>");
        } else if (next == '/') {
            --depth;
            skipPast(">");
        } else {
            // A start tag; '>' inside a quoted attribute value does not end it.
            size_t end = xml.find_first_of("\"'>", at + 1);
            // Jumps from an opening quote to the next quote of the same kind, so in a tag with the
            // attribute x="1>0" the first '>' is passed over.
            while (end != std::string_view::npos && xml[end] != '>') {
                const size_t closing = xml.find(xml[end], end + 1);
                end = closing == std::string_view::npos ? closing
                                                        : xml.find_first_of("\"'>", closing + 1);
            }
            if (end == std::string_view::npos) break;
            // A slash just before '>' marks a self-closed element, which adds no level here; one
            // that sits a level too deep is caught by the depth check in parse. end - 1 is at
            // least the position of '<', so the index is valid.
            if (xml[end - 1] != '/' && ++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
            at = end + 1;
        }
    }
    return deepest;
}

std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

bool parseDouble(std::string_view text, double& value) {
    text = trimmed(text);
    // from_chars does not accept a leading plus sign, so it is taken off here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: 1.5x stops at the x and fails, while blanks around 1.5
    // were trimmed.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseInteger(std::string_view text, int64_t& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 12.0 stops at the point and fails, and 9223372036854775808, one past the int64_t maximum,
    // fails with a range error.
    return ec == std::errc() && end == text.data() + text.size();
}

struct Parser {
    // Set by the innermost failing parse; the outer calls just pass the false up, so the message
    // names the element at fault.
    std::string error;

    bool fail(const pugi::xml_node& node, const std::string& why) {
        error = why + " in <" + node.name() + ">";
        return false;
    }

    bool parse(const pugi::xml_node& node, PlistValue& out, int depth) {
        // The outermost value has depth 0. Without a plist root the scan in parsePlist lets one
        // level more through, and this check stops it.
        if (depth > kMaxDepth) return fail(node, "nesting too deep");
        std::string_view name = node.name();
        std::string_view text = node.child_value();
        if (name == "dict") {
            std::vector<std::pair<std::string, PlistValue>> entries;
            size_t elements = 0;
            for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling())
                elements += each.type() == pugi::node_element;
            // Elements come as key and value in turn, so half their count is the number of
            // entries.
            entries.reserve(elements / 2);
            pugi::xml_node child = node.first_child();
            while (child) {
                if (child.type() != pugi::node_element) {
                    child = child.next_sibling();
                    continue;
                }
                if (std::string_view(child.name()) != "key") return fail(node, "value without key");
                std::string key = child.child_value();
                pugi::xml_node valueNode = child.next_sibling();
                // The next element is the value whatever its name: a second key here goes to parse
                // and fails as an unknown element.
                while (valueNode && valueNode.type() != pugi::node_element)
                    valueNode = valueNode.next_sibling();
                if (!valueNode) return fail(node, "key \"" + key + "\" without value");
                PlistValue value = PlistValue::makeBool(false);
                if (!parse(valueNode, value, depth + 1)) return false;
                entries.emplace_back(std::move(key), std::move(value));
                child = valueNode.next_sibling();
            }
            out = PlistValue::makeDict(std::move(entries));
            return true;
        }
        if (name == "array") {
            // Filled in place, so after a failure out may hold the leading items; parsePlist
            // discards it then.
            out = PlistValue::makeArray();
            for (pugi::xml_node child : node.children()) {
                if (child.type() != pugi::node_element) continue;
                PlistValue value = PlistValue::makeBool(false);
                if (!parse(child, value, depth + 1)) return false;
                out.append(std::move(value));
            }
            return true;
        }
        if (name == "string") {
            // Kept with its blanks, unlike dates and numbers, which are trimmed.
            out = PlistValue::makeString(std::string(text));
            return true;
        }
        if (name == "date") {
            out = PlistValue::makeDate(std::string(trimmed(text)));
            return true;
        }
        if (name == "real") {
            double value = 0;
            if (!parseDouble(text, value))
                return fail(node, "bad number \"" + std::string(text) + "\"");
            out = PlistValue::makeReal(value);
            return true;
        }
        if (name == "integer") {
            int64_t value = 0;
            if (!parseInteger(text, value))
                return fail(node, "bad integer \"" + std::string(text) + "\"");
            out = PlistValue::makeInteger(value);
            return true;
        }
        if (name == "true" || name == "false") {
            out = PlistValue::makeBool(name == "true");
            return true;
        }
        if (name == "data") {
            auto bytes = decodeBase64(text);
            if (!bytes) return fail(node, "bad base64");
            out = PlistValue::makeData(std::move(*bytes));
            return true;
        }
        return fail(node, "unknown element");
    }
};

}  // namespace

// Keeps the first position and the last value of a repeated key: a=1, b=2, a=3 gives the keys a, b
// with the values 3, 2.
PlistValue PlistValue::makeDict(std::vector<std::pair<std::string, PlistValue>> entries) {
    PlistValue value(Type::Dict);
    value.keys_.reserve(entries.size());
    value.children_.reserve(entries.size());
    // Where each key first stood: one pass, however many keys.
    std::unordered_map<std::string_view, size_t> slot;
    slot.reserve(entries.size());
    for (auto& [key, child] : entries) {
        if (auto it = slot.find(key); it != slot.end()) {
            value.children_[it->second] = std::move(child);
            continue;
        }
        // Reserved above, so keys_ never moves and the views stay valid.
        value.keys_.push_back(std::move(key));
        // The view must point into keys_, since key was just moved from. The index is taken before
        // the child is appended, so it is the child's own.
        slot.emplace(value.keys_.back(), value.children_.size());
        value.children_.push_back(std::move(child));
    }
    return value;
}

PlistValue PlistValue::makeString(std::string text) {
    PlistValue value(Type::String);
    value.text_ = std::move(text);
    return value;
}

PlistValue PlistValue::makeDate(std::string text) {
    PlistValue value(Type::Date);
    value.text_ = std::move(text);
    return value;
}

PlistValue PlistValue::makeReal(double number) {
    PlistValue value(Type::Real);
    value.real_ = number;
    return value;
}

PlistValue PlistValue::makeInteger(int64_t number) {
    PlistValue value(Type::Integer);
    value.integer_ = number;
    return value;
}

PlistValue PlistValue::makeBool(bool flag) {
    PlistValue value(Type::Bool);
    value.integer_ = flag ? 1 : 0;
    return value;
}

PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue value(Type::Data);
    value.data_ = std::move(bytes);
    return value;
}

// True exactly when asNumber would not need its fallback, so the string 12 counts as a number and
// so does a bool.
bool PlistValue::isNumber() const {
    double ignored;
    return type_ == Type::Real || type_ == Type::Integer || type_ == Type::Bool ||
           (type_ == Type::String && parseDouble(text_, ignored));
}

double PlistValue::asNumber(double fallback) const {
    switch (type_) {
        case Type::Real:
            return real_;
        case Type::Integer:
        case Type::Bool:
            return static_cast<double>(integer_);
        case Type::String: {
            double value;
            return parseDouble(text_, value) ? value : fallback;
        }
        default:
            return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const {
    // A bool is stored in integer_ as 0 or 1, so both types share this test. Strings are not
    // parsed: the text 1 gives the fallback.
    if (type_ == Type::Bool || type_ == Type::Integer) return integer_ != 0;
    if (type_ == Type::Real) return real_ != 0;
    return fallback;
}

// A linear scan. The pointer aims into children_, so adding a key with set may invalidate it.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &children_[i];
    return nullptr;
}

// Replaces in place or appends to both lists together, which keeps their indexes matched. Use it
// on a dict, as find answers null for other types.
void PlistValue::set(std::string key, PlistValue value) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            children_[i] = std::move(value);
            return;
        }
    }
    keys_.push_back(std::move(key));
    children_.push_back(std::move(value));
}

double PlistValue::number(std::string_view key, double fallback) const {
    const PlistValue* value = find(key);
    return value ? value->asNumber(fallback) : fallback;
}

std::string PlistValue::string(std::string_view key, std::string fallback) const {
    const PlistValue* value = find(key);
    return value && value->isString() ? value->text_ : fallback;
}

bool PlistValue::boolean(std::string_view key, bool fallback) const {
    const PlistValue* value = find(key);
    return value ? value->asBool(fallback) : fallback;
}

std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error) {
    if (xml.size() > kMaxPlistBytes) {
        if (error)
            *error = "larger than " + std::to_string(kMaxPlistBytes >> 20) + " MiB (" +
                     std::to_string(xml.size()) + " bytes)";
        return std::nullopt;
    }
    // The outer <plist> and its value take two levels above the value's own.
    if (elementNesting(xml, kMaxDepth + 2) > kMaxDepth + 2) {
        // The kMaxDepth + 2 levels allowed are the plist element and value depths 0 to kMaxDepth,
        // the range parse accepts.
        if (error) *error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    pugi::xml_document document;
    pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        if (error)
            *error = std::string("XML error: ") + result.description() + " at offset " +
                     std::to_string(result.offset);
        return std::nullopt;
    }
    pugi::xml_node root = document.document_element();
    // The plist wrapper is optional: a bare dict as the root is parsed directly. Inside a wrapper
    // only the first element is read.
    if (std::string_view(root.name()) == "plist") {
        root =
            root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        if (!root) {
            if (error) *error = "empty <plist>";
            return std::nullopt;
        }
    }
    Parser parser;
    PlistValue value = PlistValue::makeBool(false);
    if (!parser.parse(root, value, 0)) {
        if (error) *error = parser.error;
        return std::nullopt;
    }
    return value;
}

std::optional<PlistValue> loadPlistFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!readAssetFile(path, AssetKind::PropertyList, bytes, error)) return std::nullopt;
    // The view is valid only while bytes lives; the values hold copies, so they may outlast it.
    auto value = parsePlist(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    // A read failure has returned earlier with its own message; only parse errors get the path put
    // in front here.
    if (!value && error) *error = path + ": " + *error;
    return value;
}

}  // namespace engine
