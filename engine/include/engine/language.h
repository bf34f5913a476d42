// language.h - the device's language as a two-letter code and a platform number.
//
// On the desktop the code comes from LC_ALL, then LC_MESSAGES, then LANG
// ("de_DE.UTF-8" gives "de"; "C", "POSIX" or nothing gives "en"). Tests and the
// headless runner override it.
//
//   int number = engine::platformLanguageNumber(engine::deviceLanguageCode());
//   engine::setDeviceLanguageOverride("fr");  // "" goes back to the environment
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Number of a language not in the platform's list.
inline constexpr int kUnlistedLanguageNumber = 13;

// Position of a two-letter ISO 639-1 code (either case) in the platform's
// alphabetical list, from 0; kUnlistedLanguageNumber for anything else.
int platformLanguageNumber(std::string_view isoCode);

// The device language in lower case, e.g. "de".
std::string deviceLanguageCode();

// Takes a code or a locale name ("pt_BR"); an empty string clears the override.
void setDeviceLanguageOverride(std::string code);

}  // namespace engine
