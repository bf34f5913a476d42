// language.cpp - the platform's language list and the desktop locale.
#include "engine/language.h"

#include <array>
#include <cstdlib>

namespace engine {
namespace {

// Maps language codes to fixed numbers and works out the device's language. A code's number is its
// index in this table, so moving an entry changes what callers get: ad is 0, de is 10, en is 13.
// The device language comes from an override if one is set, else from the locale environment, and
// both pass through the same reduction to a short lower-case code.
constexpr std::array<std::string_view, 55> kPlatformLanguages = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

std::string& languageOverride() {
    static std::string code;
    return code;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "de_DE.UTF-8@euro" -> "de"; the C locale means English.
std::string languageOfLocale(std::string_view locale) {
    size_t end = locale.find_first_of("_.@-");
    std::string code;
    for (char c : locale.substr(0, end))
        code += lower(c);
    if (code.empty() || code == "c" || code == "posix") return "en";
    // Java's Locale still gives the withdrawn codes of these three.
    if (code == "iw") return "he";
    if (code == "in") return "id";
    // yi is not in the table, so platformLanguageNumber answers kUnlistedLanguageNumber for it.
    if (code == "ji") return "yi";
    return code;
}

}  // namespace

int platformLanguageNumber(std::string_view isoCode) {
    if (isoCode.size() != 2) return kUnlistedLanguageNumber;
    const char code[2] = {lower(isoCode[0]), lower(isoCode[1])};
    for (size_t i = 0; i < kPlatformLanguages.size(); ++i)
        if (kPlatformLanguages[i] == std::string_view(code, 2)) return static_cast<int>(i);
    return kUnlistedLanguageNumber;
}

std::string deviceLanguageCode() {
    if (!languageOverride().empty()) return languageOfLocale(languageOverride());
    // The first variable that is set and not empty decides, even if it only says C.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageOfLocale(value);
    }
    return "en";
}

// An empty code removes the override.
void setDeviceLanguageOverride(std::string code) {
    languageOverride() = std::move(code);
}

}  // namespace engine
