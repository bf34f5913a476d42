// scenario_fuzzer.cpp - the --headless runner's script parser.
//
// Any text is either refused with a line number inside the script and a
// message, or accepted with every numeric argument finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    scenario::Options options;
    options.hostMethods = {"ScaleMyView", "isAdColonyAdAvailable", "AdColonyVideoShown",
                           "saveShareCallback"};
    options.canScreenshot = size % 2 == 0;  // both builds, with and without a renderer
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    if (!scenario::parse(text, options, commands, error)) {
        if (error.line < 1 || error.message.empty()) std::abort();
        (void)scenario::errorLine(error.line, error.message);
        return 0;
    }
    int previousLine = 0;
    for (const scenario::Command& c : commands) {
        if (c.line <= previousLine || c.name.empty()) std::abort();
        previousLine = c.line;
        for (double number : c.numbers)
            if (!std::isfinite(number)) std::abort();
    }
    return 0;
}
