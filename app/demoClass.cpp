// demoClass.cpp - the host activity's static methods, by name.
#include "app/demoClass.h"

#include <string>

#include "app/host_classes.h"
#include "engine/host.h"
#include "engine/log.h"

namespace {
// Turns each request into a static Java call by method name, sent through the engine's host
// channel with the class names read at call time, so names changed by the host apply to the next
// call.
void callActivity(const char* method) {
    engine::hostChannel().callStatic(
        {tidytot::hostClasses().hostActivity, method, tidytot::kSignatureActivity, {}});
}
}  // namespace

void demoClass::ZELPromotion_ShowMoreButton() {
    callActivity("showMore");
}

void demoClass::ZELPromotion_HideMoreButton() {
    callActivity("hideMore");
}

void demoClass::ZELPromotion_ShowHomeScreenPopup(bool homeScreen) {
    // The choice travels in the method name, since callActivity passes no arguments.
    callActivity(homeScreen ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int code) {
    engine::hostChannel().callStatic({tidytot::hostClasses().hostActivity,
                                      "call_multilang",
                                      tidytot::kSignatureString,
                                      {std::to_string(code)}});
}

void demoClass::ShowFullScreenAd() {
    engine::hostChannel().callStatic(
        {tidytot::hostClasses().mainActivity, "showInterstitialAd", tidytot::kSignatureNone, {}});
}

void demoClass::getInstance() {
    engine::log("Open Web View......");
    // Only the Java method is called; no instance comes back to the game.
    callActivity("getInstance");
    engine::log("Back Key Click");
}
