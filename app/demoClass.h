// demoClass.h - calls to the host activity: promotion button, home-screen
// pop-up, language code, full-screen advertisement, the host's own page.
// Fire-and-forget through the engine's host channel; results are ignored.
//
//   demoClass::ZELPromotion_HideMoreButton();          // "hideMore"
//   demoClass::ZELPromotion_ShowHomeScreenPopup(false); // "mainScreenFalse"
//   demoClass::My_LanguageCodeIs(LanguageID);           // "call_multilang" "10"
#pragma once

class demoClass {
  public:
    static void ZELPromotion_ShowMoreButton();
    static void ZELPromotion_HideMoreButton();
    static void ZELPromotion_ShowHomeScreenPopup(bool homeScreen);
    static void My_LanguageCodeIs(int code);
    static void ShowFullScreenAd();
    static void getInstance();
};
