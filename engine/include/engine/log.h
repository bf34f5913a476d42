// log.h - the platform log: lines of text, each with a level.
//
// The game's own lines are free text at the info level; the engine's lines
// that report a fault carry a level: an error when something cannot be done
// at all (settings that cannot be written, a renderer without its programs), a
// warning when the game goes on with a stand-in (a missing picture, a file
// refused, a call made too late). A line's text never depends on its level.
//
// Every line goes to the installed sinks (the headless runner turns them into
// JSON lines, tests collect them, the desktop prints the faults and writes all
// to its log file). With no sink installed lines go to standard error.
//
//   engine::log("in music1");
//   engine::logf("Language id is %d", id);
//   engine::logf(engine::LogLevel::Warning, "missing image: %s", name);
//   engine::logTagged("GoogleAnalyticsJni", "Failed to find static method of sendScreen");
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Error, Warning, Info };

// "error", "warning", "info".
const char* logLevelName(LogLevel level);

using LogSink = std::function<void(std::string_view line)>;
using LevelledLogSink = std::function<void(LogLevel level, std::string_view line)>;

void log(std::string_view line);  // info
void log(LogLevel level, std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // info
void logf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line under a tag, as Android's log shows it: "TAG: message".
void logTagged(std::string_view tag, std::string_view line, LogLevel level = LogLevel::Info);

// Installs a sink and returns its handle; removeLogSink(handle) takes it away.
int addLogSink(LogSink sink);
int addLevelledLogSink(LevelledLogSink sink);
void removeLogSink(int handle);

}  // namespace engine
