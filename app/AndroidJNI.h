// AndroidJNI.h - the native methods the host calls into the game: the view
// scale, advertising callbacks and the share callback. They run on the game
// thread (the engine queues them); installIncomingCalls() registers them by
// their Java method names.
#pragma once

#include <string>

namespace tidytot {

// "ScaleMyView" "90", "isAdColonyAdAvailable", "AdColonyVideoShown", "saveShareCallback".
void installIncomingCalls();

// The leading decimal integer of text (optional blanks and sign first), like the
// host's own parser: no digits gives 0; values beyond 32 bits saturate.
int parseLeadingInt(const std::string& text);

}  // namespace tidytot

class AndroidJNI {
  public:
    static void ScaleMyView(const std::string& pixels);
    static void isAdColonyAdAvailable();
    static void AdColonyVideoShown();
    static void saveShareCallback();
};
