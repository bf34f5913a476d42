// json.cpp - JSON string escaping and number formatting.
#include "headless/json.h"

#include <cmath>
#include <cstdio>

namespace headless {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF,
// or cut short).
size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

// Bytes that are not UTF-8 (a file name in another encoding) are written as
// \u00XX, one escape per byte, so every line stays valid JSON.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            if (size_t length = utf8SequenceLength(text.substr(at))) {
                out.append(text.substr(at, length));
                at += length - 1;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
            continue;
        }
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
