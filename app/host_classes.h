// host_classes.h - the Java classes the game calls, and the JNI signatures of
// the three call forms. The class names are settings: these defaults match the
// JVM test host (android/test/); a host with other names, such as the
// reference app (android/app/), sets them once at start.
//
//   tidytot::hostClasses().hostActivity = "com/example/MyActivity";
//
// Call forms (arguments travel as strings):
//   kSignatureActivity  "()Ljava/lang/Object;"  no arguments, returns the activity (ignored)
//   kSignatureString    "(Ljava/lang/String;)V" one string
//   kSignatureNone      "()V"                   no arguments, no result
#pragma once

#include <string>

namespace tidytot {

struct HostClassNames {
    // showMore, hideMore, mainScreenTrue/False, call_multilang, getInstance.
    std::string hostActivity = "org/tidytot/home/HostActivity";
    // showInterstitialAd.
    std::string mainActivity = "org/tidytot/home/MainActivity";
    // setTrackerWithTrackingId, sendScreen.
    std::string analytics = "org/tidytot/home/GoogleAnalytics";
};

HostClassNames& hostClasses();

inline constexpr const char* kSignatureActivity = "()Ljava/lang/Object;";
inline constexpr const char* kSignatureString = "(Ljava/lang/String;)V";
inline constexpr const char* kSignatureNone = "()V";

}  // namespace tidytot
