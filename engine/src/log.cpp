// log.cpp - the platform log and its sinks.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace engine {
namespace {

// Sends log lines to the registered sinks, or to stderr while there are none. The formatting,
// tagged and level-less calls end in the levelled log, which hands the line to the sinks one by
// one. They sit in a map keyed by handle, so they are called in the order they were added.
std::map<int, LevelledLogSink>& sinks() {
    static std::map<int, LevelledLogSink> all;
    return all;
}
// Only counts up, so the handle of a removed sink is not given out again.
int nextHandle = 1;

void vlogf(LogLevel level, const char* format, va_list args) {
    char buffer[1024];
    // Text past 1023 characters is cut off, as the last byte holds the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    log(level, buffer);
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Info:
            break;
    }
    return "info";
}

void log(std::string_view line) {
    log(LogLevel::Info, line);
}

void log(LogLevel level, std::string_view line) {
    if (sinks().empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        return;
    }
    // Copy so a sink may remove itself while being called.
    auto current = sinks();
    // A sink removed by an earlier one in this round is still called, since the copy holds it.
    for (auto& [handle, sink] : current)
        sink(level, line);
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogf(LogLevel::Info, format, args);
    va_end(args);
}

void logf(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogf(level, format, args);
    va_end(args);
}

void logTagged(std::string_view tag, std::string_view line, LogLevel level) {
    std::string text(tag);
    text += ": ";
    text += line;
    log(level, text);
}

int addLogSink(LogSink sink) {
    return addLevelledLogSink(
        [sink = std::move(sink)](LogLevel, std::string_view line) { sink(line); });
}

int addLevelledLogSink(LevelledLogSink sink) {
    int handle = nextHandle++;
    sinks().emplace(handle, std::move(sink));
    return handle;
}

void removeLogSink(int handle) {
    sinks().erase(handle);
}

}  // namespace engine
