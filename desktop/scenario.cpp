// scenario.cpp - parsing and running scenario scripts.
#include "scenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>

#include "headless/harness.h"
#include "headless/json.h"

namespace scenario {
namespace {

bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    if (end != begin + text.size() || errno == ERANGE) return false;
    // Decimal only: no hex floats, infinities or NaNs.
    if (text.find_first_of("xXnNiI") != std::string::npos) return false;
    return std::isfinite(value);
}

bool parseInteger(const std::string& text, long long lo, long long hi, long long& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE) return false;
    return value >= lo && value <= hi;
}

struct Shape {
    int minArgs, maxArgs;
    bool needsLaunch;   // only after launch
    bool beforeLaunch;  // only before launch
};

const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> table = {
        {"lang", {1, 1, false, true}},       {"set", {3, 3, false, true}},
        {"seed", {1, 1, false, true}},       {"random", {1, 1000, false, false}},
        {"launch", {0, 2, false, true}},     {"surface", {0, 2, true, false}},
        {"wait", {1, 1, true, false}},       {"down", {2, 3, true, false}},
        {"move", {2, 3, true, false}},       {"up", {2, 3, true, false}},
        {"cancel", {2, 3, true, false}},     {"tap", {2, 2, true, false}},
        {"drag", {4, 6, true, false}},       {"back", {0, 0, true, false}},
        {"background", {0, 0, true, false}}, {"foreground", {0, 0, true, false}},
        {"host", {1, 2, true, false}},       {"dump", {0, 0, true, false}},
        {"nodes", {0, 0, true, false}},      {"screenshot", {1, 1, true, false}},
    };
    return table;
}

constexpr double kMaxWait = 24 * 3600;  // a day of virtual time is plenty
constexpr long long kMaxSurface = 16384;

// Checks one command's arguments; fills numbers. Empty string = fine.
std::string check(Command& c, const Options& options) {
    auto number = [&](size_t i, double& v) -> bool {
        if (!parseDouble(c.args[i], v)) return false;
        c.numbers.push_back(v);
        return true;
    };
    const std::string& n = c.name;
    double v = 0;
    long long k = 0;
    if (n == "lang") {
        const std::string& code = c.args[0];
        if (code.size() != 2 ||
            !std::all_of(code.begin(), code.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
            return "lang needs a two-letter lower-case ISO 639-1 code";
    } else if (n == "set") {
        const std::string& type = c.args[1];
        const std::string& value = c.args[2];
        if (type == "bool") {
            if (value != "true" && value != "false" && value != "1" && value != "0")
                return "set KEY bool needs true, false, 1 or 0";
        } else if (type == "int") {
            if (!parseInteger(value, INT32_MIN, INT32_MAX, k))
                return "set KEY int needs a 32-bit integer";
        } else {
            return "set needs bool or int";
        }
    } else if (n == "seed") {
        if (!parseInteger(c.args[0], 0, INT64_MAX, k)) return "seed needs a non-negative integer";
    } else if (n == "random") {
        for (const std::string& a : c.args) {
            if (!parseInteger(a, 0, UINT32_MAX, k))
                return "random values are integers 0 to 4294967295";
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "launch" || n == "surface") {
        if (c.args.size() == 1) return n + " takes no size or both W and H";
        for (const std::string& a : c.args) {
            if (!parseInteger(a, 1, kMaxSurface, k)) return n + " sizes are integers 1 to 16384";
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "wait") {
        if (!number(0, v) || v < 0 || v > kMaxWait) return "wait needs seconds from 0 to 86400";
    } else if (n == "down" || n == "move" || n == "up" || n == "cancel" || n == "tap") {
        for (size_t i = 0; i < 2; ++i)
            if (!number(i, v)) return "coordinates must be finite decimal numbers";
        if (c.args.size() == 3) {
            if (!parseInteger(c.args[2], 0, 1000, k)) return "touch ID is an integer 0 to 1000";
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "drag") {
        for (size_t i = 0; i < 4; ++i)
            if (!number(i, v)) return "coordinates must be finite decimal numbers";
        if (c.args.size() >= 5) {
            if (!parseInteger(c.args[4], 1, 100000, k))
                return "drag STEPS is an integer 1 to 100000";
            c.numbers.push_back(static_cast<double>(k));
        }
        if (c.args.size() == 6 && (!number(5, v) || v < 0 || v > kMaxWait))
            return "drag SECONDS must be from 0 to 86400";
    } else if (n == "host") {
        const auto& m = options.hostMethods;
        if (std::find(m.begin(), m.end(), c.args[0]) == m.end())
            return "unknown host method " + c.args[0];
    } else if (n == "screenshot") {
        if (!options.canScreenshot) return "screenshot needs a renderer, and this run has none";
    }
    return {};
}

}  // namespace

std::string errorLine(int line, const std::string& message) {
    headless::JsonObject o;
    o.str("ev", "error").num("line", line).str("msg", message);
    return o.finish();
}

bool parse(const std::string& text, const Options& options, std::vector<Command>& out,
           ParseError& error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool launched = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        Command c;
        c.line = lineNo;
        if (!(words >> c.name)) continue;
        for (std::string w; words >> w;)
            c.args.push_back(w);
        auto shape = shapes().find(c.name);
        if (shape == shapes().end()) {
            error = {lineNo, "unknown command " + c.name};
            return false;
        }
        const Shape& s = shape->second;
        const int count = static_cast<int>(c.args.size());
        if (count < s.minArgs || count > s.maxArgs) {
            error = {lineNo, "wrong number of arguments for " + c.name};
            return false;
        }
        if (s.beforeLaunch && launched) {
            error = {lineNo, c.name + " must come before launch"};
            return false;
        }
        if (s.needsLaunch && !launched) {
            error = {lineNo, c.name + " needs a running game: launch first"};
            return false;
        }
        if (std::string why = check(c, options); !why.empty()) {
            error = {lineNo, why};
            return false;
        }
        if (c.name == "launch") launched = true;
        out.push_back(std::move(c));
    }
    return true;
}

int run(const std::vector<Command>& commands, headless::Harness& h, std::ostream& out,
        const ScreenshotFn& screenshot) {
    for (const Command& c : commands) {
        const auto& a = c.args;
        const auto& num = c.numbers;
        const std::string& n = c.name;
        auto touchId = [&](size_t i) { return num.size() > i ? static_cast<int>(num[i]) : 0; };
        if (n == "lang") {
            h.setLanguage(a[0]);
        } else if (n == "set") {
            if (a[1] == "bool")
                h.settings().setBool(a[0], a[2] == "true" || a[2] == "1");
            else
                h.settings().setInt(a[0], std::stoi(a[2]));
        } else if (n == "seed") {
            h.seed(std::stoull(a[0]));
        } else if (n == "random") {
            for (double v : num)
                h.queueRandom(static_cast<uint32_t>(v));
        } else if (n == "launch") {
            if (num.size() == 2)
                h.launch(static_cast<int>(num[0]), static_cast<int>(num[1]));
            else
                h.launch();
        } else if (n == "surface") {
            if (num.size() == 2)
                h.surface(static_cast<int>(num[0]), static_cast<int>(num[1]));
            else
                h.surface(1024, 768);
        } else if (n == "wait") {
            h.advance(num[0]);
        } else if (n == "down") {
            h.down(num[0], num[1], touchId(2));
        } else if (n == "move") {
            h.move(num[0], num[1], touchId(2));
        } else if (n == "up") {
            h.up(num[0], num[1], touchId(2));
        } else if (n == "cancel") {
            h.cancel(num[0], num[1], touchId(2));
        } else if (n == "tap") {
            h.tap(num[0], num[1]);
        } else if (n == "drag") {
            int steps = num.size() > 4 ? static_cast<int>(num[4]) : 10;
            double seconds = num.size() > 5 ? num[5] : 0.2;
            h.drag(num[0], num[1], num[2], num[3], steps, seconds);
        } else if (n == "back") {
            h.back();
        } else if (n == "background") {
            h.background();
        } else if (n == "foreground") {
            h.foreground();
        } else if (n == "host") {
            h.hostCall(a[0], a.size() > 1 ? a[1] : std::string());
        } else if (n == "dump") {
            out << h.stateJson() << '\n';
        } else if (n == "nodes") {
            out << h.nodesJson() << '\n';
        } else if (n == "screenshot") {
            std::string why;
            if (!screenshot || !screenshot(a[0], &why)) {
                out << errorLine(c.line, "screenshot failed: " + why) << '\n';
                out.flush();
                return 2;
            }
        }
        out.flush();
    }
    return 0;
}

}  // namespace scenario
