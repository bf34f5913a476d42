// languages.h - the two language numberings and the choice of the current one.
//
// Language index (`LanguageID`): 0 Chinese, 1 French, 2 German, 3 Spanish,
// 4 Russian, 5 Korean, 6 Japanese, 7 Dutch, 8 Arabic, 9 Hindi, 10 English; it
// picks the title logo and the pop-up button. Platform number: the device
// code's position in the platform's alphabetical ISO list (engine/language.h),
// 13 for English and for any code not in the list.
//
//   LanguageID = tidytot::decideLanguageID();   // title screen creation
//   tidytot::platformNumberOfIndex(6) == 26     // "ja"
#pragma once

namespace tidytot {

inline constexpr int kLanguageCount = 11;
inline constexpr int kEnglishIndex = 10;

// Platform number -> index; any number not in the table gives English (10).
int languageIndexOfPlatformNumber(int platformNumber);
// Index -> platform number; English or any value outside 0..9 gives 13.
int platformNumberOfIndex(int index);
// The title logo of an index; any value outside 0..9 gives "English.png".
const char* titleLogoImage(int index);

// The device's language as an index.
int deviceLanguageIndex();
// The stored pick when "IsLocalAppLanguage" is true, else the device's; logs
// "LanguageID IsLocalAppLanguage true|false %d" and tells the host.
int decideLanguageID();

}  // namespace tidytot
