// GoogleAnalytics.cpp - analytics calls through the host channel.
#include "app/GoogleAnalytics.h"

#include <cstdlib>

#include "app/host_classes.h"
#include "engine/host.h"
#include "engine/log.h"

#ifndef TIDYTOT_TRACKING_ID
#define TIDYTOT_TRACKING_ID ""
#endif

namespace {
void callAnalytics(const char* method, const std::string& argument) {
    // A host without the method is skipped and logged under the analytics tag.
    engine::hostChannel().callStatic({tidytot::hostClasses().analytics,
                                      method,
                                      tidytot::kSignatureString,
                                      {argument},
                                      "GoogleAnalyticsJni"});
}
}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& trackingId) {
    callAnalytics("setTrackerWithTrackingId", trackingId);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    engine::log("called");
    callAnalytics("sendScreen", screenName);
}

namespace tidytot {
std::string trackingId() {
    // An empty variable is as good as none: the build's identifier stays.
    if (const char* fromEnvironment = std::getenv("TIDYTOT_TRACKING_ID");
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return TIDYTOT_TRACKING_ID;
}
}  // namespace tidytot
