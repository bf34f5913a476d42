// log.h - the platform log: free-text lines, no levels.
//
// Every line goes to the installed sinks (the headless runner turns them into
// JSON lines, tests collect them, the desktop prints them). With no sink
// installed lines go to standard error.
//
//   engine::log("in music1");
//   engine::logf("Language id is %d", id);
//   engine::logTagged("GoogleAnalyticsJni", "Failed to find static method of sendScreen");
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

void log(std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line under a tag, as Android's log shows it: "TAG: message".
void logTagged(std::string_view tag, std::string_view line);

// Installs a sink and returns its handle; removeLogSink(handle) takes it away.
int addLogSink(LogSink sink);
void removeLogSink(int handle);

}  // namespace engine
