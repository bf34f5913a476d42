// main.cpp - the desktop program: the window game, or the --headless
// scenario runner.
//
//   tidytot --headless --script FILE [--settings PATH] [--assets DIR]
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/game.h"
#include "engine/assets.h"
#include "engine/host.h"
#include "engine/log.h"
#include "headless/harness.h"
#include "scenario.h"

namespace {

struct CommandLine {
    bool headless = false;
    std::string script;
    std::string settings;
    std::string assets;
    std::string lang;
    bool ok = true;
    std::string error;
};

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                cl.ok = false;
                cl.error = arg + " needs a value";
                return;
            }
            into = argv[++i];
        };
        if (arg == "--headless")
            cl.headless = true;
        else if (arg == "--script")
            value(cl.script);
        else if (arg == "--settings")
            value(cl.settings);
        else if (arg == "--assets")
            value(cl.assets);
        else if (arg == "--lang")
            value(cl.lang);
        else {
            cl.ok = false;
            cl.error = "unknown option " + arg;
        }
        if (!cl.ok) break;
    }
    return cl;
}

int runHeadless(const CommandLine& cl) {
    std::ifstream file(cl.script, std::ios::binary);
    if (!file) {
        std::cout << scenario::errorLine(0, "cannot read script " + cl.script) << std::endl;
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();

    tidytot::installGame();
    scenario::Options options;
    options.hostMethods = engine::incomingCallNames();
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    if (!scenario::parse(text.str(), options, commands, error)) {
        std::cout << scenario::errorLine(error.line, error.message) << std::endl;
        return 2;
    }
    headless::Harness harness(cl.settings);
    if (!cl.lang.empty()) harness.setLanguage(cl.lang);
    harness.setEventSink([](const std::string& line) { std::cout << line << '\n'; });
    return scenario::run(commands, harness, std::cout, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv);
    if (!cl.ok) {
        std::cerr << "tidytot: " << cl.error << "\n"
                  << "usage: tidytot [--headless --script FILE] [--settings PATH] [--assets DIR] "
                     "[--lang CODE]\n";
        return 2;
    }
    if (!cl.assets.empty()) engine::assetFolders().addFolderInFront(cl.assets);
    if (cl.headless) {
        if (cl.script.empty()) {
            std::cerr << "tidytot: --headless needs --script FILE\n";
            return 2;
        }
        return runHeadless(cl);
    }
    std::cerr << "tidytot: this build has no window yet; run with --headless --script FILE\n";
    return 1;
}
