// GoogleAnalytics.h - the host's analytics class: the tracker and screen names.
//
//   GoogleAnalytics::setTrackerWithTrackingId(tidytot::trackingId());
//   GoogleAnalytics::sendScreen("TidyTotHome_HelloWorld");   // logs "called" first
//
// The tracking identifier is a deployment setting: the CMake cache option
// TIDYTOT_TRACKING_ID, overridden at run time by the environment variable of
// the same name.
#pragma once

#include <string>

class GoogleAnalytics {
  public:
    static void setTrackerWithTrackingId(const std::string& trackingId);
    static void sendScreen(const std::string& screenName);
};

namespace tidytot {
std::string trackingId();
}
