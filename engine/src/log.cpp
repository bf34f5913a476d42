// log.cpp - the platform log and its sinks.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace engine {
namespace {

// Sends log lines to the registered sinks, or to stderr while none is registered. logf and
// logTagged only build text and pass it to log(). Sinks run in the order they were added, since
// handles rise and key the map.
std::map<int, LogSink>& sinks() {
    static std::map<int, LogSink> all;
    return all;
}
int nextHandle = 1;

}  // namespace

void log(std::string_view line) {
    if (sinks().empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        return;
    }
    // Copy so a sink may remove itself while being called.
    auto current = sinks();
    for (auto& [handle, sink] : current) sink(line);
}

void logf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text at 1023 characters and ends it with a null.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log(buffer);
}

void logTagged(std::string_view tag, std::string_view line) {
    std::string text(tag);
    text += ": ";
    text += line;
    log(text);
}

int addLogSink(LogSink sink) {
    int handle = nextHandle++;
    sinks().emplace(handle, std::move(sink));
    return handle;
}

void removeLogSink(int handle) { sinks().erase(handle); }

}  // namespace engine
