// AndroidJNI.cpp - effects of the host's incoming calls.
#include "app/AndroidJNI.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "app/game_state.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace tidytot {

int parseLeadingInt(const std::string& text) {
    size_t i = 0;
    // The cast matters: std::isspace and std::isdigit are undefined for negative char values,
    // which bytes above 127 can become.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // At most one sign is consumed, so "+-5" stops at the minus and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate in 64 bits and stop growing past the 32-bit range.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping on each digit keeps the next multiplication far inside 64 bits, however long
        // the text. The cap is 2147483648, one past the positive maximum, so that -2147483648 can
        // still be reached.
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    // "2147483648" comes down to 2147483647 here. The negative side needs no check, since the cap
    // already stops it at -2147483648.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value);
}

void installIncomingCalls() {
    engine::registerIncomingCall("ScaleMyView", &AndroidJNI::ScaleMyView);
    // The lambda drops the string argument that each handler receives, because the method takes
    // none.
    engine::registerIncomingCall("isAdColonyAdAvailable",
                                 [](const std::string&) { AndroidJNI::isAdColonyAdAvailable(); });
    engine::registerIncomingCall("AdColonyVideoShown",
                                 [](const std::string&) { AndroidJNI::AdColonyVideoShown(); });
    engine::registerIncomingCall("saveShareCallback",
                                 [](const std::string&) { AndroidJNI::saveShareCallback(); });
}

}  // namespace tidytot

// "90" or "90.5" sets ScalePixels to 90 and raises IsScaleWithAnimation; "abc" or "-5" leaves both
// globals as they were.
void AndroidJNI::ScaleMyView(const std::string& pixels) {
    const int value = tidytot::parseLeadingInt(pixels);
    // No digits, zero or less would squash every later screen to nothing.
    if (value <= 0) {
        engine::logf("View Scale %d is not positive: keeping %.0f", value,
                     static_cast<double>(ScalePixels));
        return;
    }
    ScalePixels = static_cast<float>(value);
    IsScaleWithAnimation = 1;
    engine::logf("%d View Scale", value);
}

void AndroidJNI::isAdColonyAdAvailable() {
    engine::showMessageBox("AdColony ad Available", "AdColony ad Available");
    engine::settings().setBool(tidytot::keys::kIsAdColonyAdAvailable, true);
    engine::settings().flush();
}

// Clears the same stored key that isAdColonyAdAvailable() sets, so the flag stays true only
// between the two calls.
void AndroidJNI::AdColonyVideoShown() {
    engine::showMessageBox("AdColony Video Compelte", "AdColony Video Compelte");
    engine::settings().setBool(tidytot::keys::kIsAdColonyAdAvailable, false);
    engine::settings().flush();
}

void AndroidJNI::saveShareCallback() {
    engine::log("Sharing Done");
}
