// languages.cpp - language numberings, title logos and the current language.
#include "app/languages.h"

#include <array>

#include "app/demoClass.h"
#include "app/game_state.h"
#include "engine/language.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace tidytot {
namespace {
// A row's place in the table is its language index, and that index is also what the stored pick
// holds, so reordering rows would change the meaning of saved settings.
struct LanguageRow {
    int platformNumber;
    const char* logo;
};

// By index.
constexpr std::array<LanguageRow, kLanguageCount> kLanguages = {{
    {54, "Chinese.png"},                               // zh
    {19, "French.png"},                                // fr
    {10, "German.png"},                                // de
    {15, "Spanish.png"},                               // es
    {41, "Russian.png"},                               // ru
    {29, "Korian.png"},                                // ko
    {26, "Japanese.png"},                              // ja
    {34, "Dutch.png"},                                 // nl
    {2, "Arabic.png"},                                 // ar
    {21, "Hindi.png"},                                 // hi
    {engine::kUnlistedLanguageNumber, "English.png"},  // en
}};

bool isIndex(int index) {
    return index >= 0 && index < kLanguageCount;
}
}  // namespace

// Finds the row by linear search: 26 matches the row at index 6, while a number in no row, such as
// 0, falls through to English.
int languageIndexOfPlatformNumber(int platformNumber) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[i].platformNumber == platformNumber) return i;
    }
    return kEnglishIndex;
}

int platformNumberOfIndex(int index) {
    return isIndex(index) ? kLanguages[index].platformNumber : engine::kUnlistedLanguageNumber;
}

// The result points to a string literal, so it stays valid and must not be freed.
const char* titleLogoImage(int index) {
    return isIndex(index) ? kLanguages[index].logo : kLanguages[kEnglishIndex].logo;
}

// Goes from device code to platform number to index, so a code the platform list lacks ends up as
// English.
int deviceLanguageIndex() {
    return languageIndexOfPlatformNumber(
        engine::platformLanguageNumber(engine::deviceLanguageCode()));
}

int decideLanguageID() {
    int id;
    if (!engine::settings().getBool(keys::kIsLocalAppLanguage)) {
        id = deviceLanguageIndex();
        engine::logf("LanguageID IsLocalAppLanguage false %d", id);
    } else {
        // Returned as read, without a range check; titleLogoImage and platformNumberOfIndex turn
        // values outside the table into English.
        id = engine::settings().getInt(keys::kMyMultiLanguageID);
        engine::logf("LanguageID IsLocalAppLanguage true %d", id);
    }
    // Runs for both branches and passes the index, not the platform number. LanguageID itself is
    // left for the caller to assign.
    demoClass::My_LanguageCodeIs(id);
    return id;
}

}  // namespace tidytot
