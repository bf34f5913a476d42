// The scenario runner's script checking: bad lines are reported with their
// number and nothing runs; good scripts parse to their commands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "headless/harness.h"
#include "scenario.h"

namespace {

// The settings shared by the parse tests. Only the two host methods listed here are accepted,
// which is why a script that calls fireRockets is refused.
scenario::Options options() {
    scenario::Options o;
    o.hostMethods = {"ScaleMyView", "saveShareCallback"};
    return o;
}

TEST(ScenarioParse, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* script;
        int line;
    } cases[] = {
        {"launch\njump 1 2\n", 2},  // unknown command
        {"launch\nwait\n", 2},      // argument count
        {"launch\nwait abc\n", 2},  // not a number
        {"launch\nwait nan\n", 2},  // not finite
        {"launch\nwait inf\n", 2},
        {"launch\ntap 1e999 5\n", 2},  // overflows
        {"launch\nwait -1\n", 2},
        {"wait 1\n", 1},  // needs a running game
        {"tap 1 2\n", 1},
        {"launch\nlang de\n", 2},  // only before launch
        {"launch\nset Completlevel int 5\n", 2},
        {"launch\nseed 3\n", 2},
        {"launch\nlaunch\n", 2},
        {"lang deu\n", 1},
        {"set K float 1\n", 1},
        {"set K int 99999999999\n", 1},
        {"random -1\n", 1},
        {"launch 0 768\n", 1},
        {"launch 1024\n", 1},
        {"launch\nhost fireRockets\n", 2},  // unknown host method
        {"launch\nscreenshot a.png\n", 2},  // no renderer here
        {"launch\ndrag 1 2 3 4 0\n", 2},
        {"launch\nexpect weather sunny\n", 2},
        {"launch\nexpect log \"unterminated\n", 2},
        {"launch\ndown 1 2 -4\n", 2},
    };
    for (const Case& c : cases) {
        // Commands and error are new for every script, so a line number or message from the case
        // before cannot make this one pass.
        std::vector<scenario::Command> commands;
        scenario::ParseError error;
        EXPECT_FALSE(scenario::parse(c.script, options(), commands, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_FALSE(error.message.empty());
    }
}

// Parses a script that mixes commands with lines to be ignored, then samples the resulting
// commands.
TEST(ScenarioParse, CommentsBlanksAndQuotedWords) {
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    const char* script =
        "# a comment\n"
        "lang fr   # trailing comment\n"
        "\n"
        "random 1 2 4294967295\n"
        "launch 2048 1536\n"
        "drag 10 20 30 40 5 0.5\n"
        "expect played \"great work.mp3\"\n"
        "expect log \"TAG #3\"\n";
    ASSERT_TRUE(scenario::parse(script, options(), commands, error)) << error.line << error.message;
    // Eight lines give six commands: the comment line and the blank one leave nothing behind.
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].name, "lang");
    EXPECT_EQ(commands[0].args, std::vector<std::string>{"fr"});
    // The third number, 4294967295, is the largest 32-bit unsigned value, so the parser must not
    // limit itself to the signed range.
    EXPECT_EQ(commands[1].numbers.size(), 3u);
    // Quotes join "great work.mp3" into one argument, the second after "played".
    EXPECT_EQ(commands[4].args[1], "great work.mp3");
    // Inside quotes a # is text; outside, as after "lang fr", it starts a comment.
    EXPECT_EQ(commands[5].args[1], "TAG #3");
    // Line numbers count the skipped lines too, so they match what an editor shows for the script.
    EXPECT_EQ(commands[5].line, 8);
}

// Runs a script whose third line expects a message that is not logged, with another wait after it
// to show whether the run went on.
TEST(ScenarioRun, AFailedExpectationStopsWithExitOne) {
    headless::Harness h;
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    ASSERT_TRUE(scenario::parse("launch\nwait 0.5\nexpect log \"never said\"\nwait 1\n", options(),
                                commands, error))
        << error.message;
    std::ostringstream out;
    EXPECT_EQ(scenario::run(commands, h, out, nullptr), 1);
    // The failure is also an event in the output, with the script line it came from.
    EXPECT_NE(out.str().find("\"ev\":\"fail\",\"line\":3"), std::string::npos) << out.str();
    // Had the last wait run, the time would be near 1.5. The tolerance is there because time
    // advances in frames and need not land exactly on 0.5.
    EXPECT_NEAR(h.time(), 0.5, 0.02);  // stopped before the last wait
}

// Checks the output of dump and nodes by searching for pieces of text, so new fields can be added
// without breaking it, but renaming a listed field, or changing the spacing, will.
TEST(ScenarioRun, StateLinesCarryTheContractFields) {
    headless::Harness h;
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    // The setting is made before launch, as the parser demands, and must appear under "settings"
    // as the number 5.
    ASSERT_TRUE(scenario::parse("set Completlevel int 5\nlaunch\nwait 0.1\ndump\nnodes\n",
                                options(), commands, error));
    std::ostringstream out;
    EXPECT_EQ(scenario::run(commands, h, out, nullptr), 0);
    const std::string text = out.str();
    for (const char* field : {"\"ev\":\"state\"", "\"scene\":", "\"touch\":", "\"backKey\":",
                              "\"globals\":{", "\"settings\":{\"Completlevel\":5}",
                              "\"progress\":null", "\"music\":{\"file\":null", "\"ev\":\"nodes\""})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
}

// Starts a harness on a settings file it will not accept and checks that the warning reaches the
// output once, as the first line.
TEST(ScenarioRun, WhatReadingTheSettingsFileLogsIsInTheOutput) {
    // As the runner starts: the harness reads the file, then the sink is set.
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("scenario_settings_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream closes with this statement, so the file is complete when the harness opens it.
    // The harness has to judge it unreadable for the warning expected below.
    std::ofstream(folder / "settings") << "tidytot-settings 1\nbool Sound true\nchecksum 0\n";
    std::ostringstream out;
    {
        // The file is read in the constructor, before there is a sink, so the message has to be
        // held back until one is set. Setting the sink earlier would hide the very case tested
        // here.
        headless::Harness h((folder / "settings").string());
        // The sink refers to out, which is declared outside this block and so outlives the
        // harness.
        h.setEventSink([&](const std::string& line) { out << line << "\n"; });
        std::vector<scenario::Command> commands;
        scenario::ParseError error;
        ASSERT_TRUE(scenario::parse("launch\nwait 0.1\n", options(), commands, error));
        EXPECT_EQ(scenario::run(commands, h, out, nullptr), 0);
    }
    // By now the harness is destroyed, so nothing of it still uses the folder when it is deleted.
    fs::remove_all(folder);
    std::istringstream lines(out.str());
    std::string first;
    std::getline(lines, first);
    // A result of 0 means the line starts with this text, so the warning carries time 0 and comes
    // ahead of any other event.
    EXPECT_EQ(first.find("{\"t\":0,\"ev\":\"log\",\"msg\":\"settings: "), 0u) << out.str();
    EXPECT_NE(first.find("kept aside as settings.unreadable-"), std::string::npos) << first;
    EXPECT_NE(first.find("\"level\":\"warning\"}"), std::string::npos) << first;
    // The search starts after the first line, so a second copy anywhere later in the output is
    // found.
    EXPECT_EQ(out.str().find("kept aside", first.size()), std::string::npos) << "said twice";
}

}  // namespace
