// scenario.h - the --headless scenario runner: a text script drives the
// headless harness and every event comes out as one JSON line.
//
// Script: one command per line, `#` starts a comment, numbers are decimal,
// coordinates are design points (origin bottom left, 1024 x 768). The whole
// script is checked before anything runs; a bad line gives
// {"ev":"error","line":N,"msg":...} and exit status 2.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace headless {
class Harness;
}

namespace scenario {

struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::vector<double> numbers;  // the numeric arguments, parsed
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Options {
    // Native method names the game accepts (`host METHOD`).
    std::vector<std::string> hostMethods;
    // Whether `screenshot FILE` can work in this build.
    bool canScreenshot = false;
};

// Checks every line; on the first bad one fills `error` and returns false.
bool parse(const std::string& text, const Options& options, std::vector<Command>& out,
           ParseError& error);

// Takes a screenshot; false with a reason when it cannot.
using ScreenshotFn = std::function<bool(const std::string& path, std::string* error)>;

// Runs parsed commands on the harness, writing JSON lines to `out`.
// Returns the process exit status (0, or 2 when a command fails at run time).
int run(const std::vector<Command>& commands, headless::Harness& harness, std::ostream& out,
        const ScreenshotFn& screenshot);

std::string errorLine(int line, const std::string& message);

}  // namespace scenario
