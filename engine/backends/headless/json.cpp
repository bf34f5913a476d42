// json.cpp - JSON string escaping and number formatting.
#include "headless/json.h"

#include <cmath>
#include <cstdio>

namespace headless {

// Builds JSON text piece by piece: strings are escaped, numbers formatted, and JsonObject joins
// the members in the order they are added.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value)) return "null";
    // Whole numbers below 1e15 print in full, so 1234567 does not become 1.23457e+06 through %.6g.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        // Negative zero would print as "-0".
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

// rawJson goes in unescaped and must already be valid JSON. Repeated keys are not merged.
JsonObject& JsonObject::add(std::string_view key, std::string_view rawJson) {
    if (!first_) body_ += ",";
    first_ = false;
    body_ += jsonString(key);
    body_ += ":";
    body_ += rawJson;
    return *this;
}

}  // namespace headless
