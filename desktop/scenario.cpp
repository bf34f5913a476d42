// scenario.cpp - parsing and running scenario scripts.
#include "scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "headless/harness.h"
#include "headless/json.h"

namespace scenario {
namespace {

// Succeeds only when strtod consumes the text to its last character, so "1.5s" is refused. The
// value may already be overwritten when this returns false, so callers must test the result before
// using it.
bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a stale ERANGE from an earlier
    // call would otherwise reject a good number.
    errno = 0;
    value = std::strtod(begin, &end);
    if (end != begin + text.size() || errno == ERANGE) return false;
    // Decimal only: no hex floats, infinities or NaNs.
    if (text.find_first_of("xXnNiI") != std::string::npos) return false;
    return std::isfinite(value);
}

// Both limits are inclusive. As in parseDouble, the whole text must be consumed, and value can
// hold an out-of-range number after a false return.
bool parseInteger(const std::string& text, long long lo, long long hi, long long& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE) return false;
    return value >= lo && value <= hi;
}

// Splits on blanks; "quoted text" is one word (so file names may hold blanks);
// `#` outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<std::string>& words) {
    size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        if (ch == '#') break;
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
            continue;
        }
        // A quote is special only where a word begins; inside an unquoted word it is an ordinary
        // character. There are no escapes, so a quoted word cannot contain a quote.
        if (ch == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            // Two adjacent quotes push an empty word, which still counts as an argument.
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t end = i;
        // A # ends the word even without a blank before it, so tap#note gives the word tap and
        // then a comment.
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
               line[end] != '#')
            ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// The rule for one command: how many arguments it takes, both bounds inclusive and not counting
// the name, and on which side of launch it may stand. With both flags false, as for random, it may
// stand on either side.
struct Shape {
    int minArgs, maxArgs;
    bool needsLaunch;   // only after launch
    bool beforeLaunch;  // only before launch
};

// The command vocabulary, built on first use. parse refuses a name with no row here. A new command
// also needs a branch in run, which passes silently over names it does not match, and one in check
// if its arguments need validating.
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
        {"expect", {2, 3, true, false}},
    };
    return table;
}

constexpr double kMaxWait = 24 * 3600;  // a day of virtual time is plenty
// The error texts in check spell out this limit and kMaxWait as plain numbers, so they must be
// changed together.
constexpr long long kMaxSurface = 16384;

const std::map<std::string, int>& expectArity() {
    // What each `expect` takes after its kind (min args); see the README.
    static const std::map<std::string, int> table = {
        {"scene", 1},    {"global", 2}, {"setting", 2}, {"progress", 1},   {"touch", 1},
        {"backKey", 1},  {"music", 1},  {"played", 1},  {"not-played", 1}, {"host", 1},
        {"not-host", 1}, {"log", 1},    {"not-log", 1}, {"node", 1},       {"no-node", 1},
    };
    return table;
}

// Relies on parse having already enforced two or three arguments for expect, so the kind and one
// more argument are present. Returns the complaint, or an empty string when the arguments fit.
std::string checkExpect(const Command& c) {
    auto it = expectArity().find(c.args[0]);
    if (it == expectArity().end()) return "unknown expectation " + c.args[0];
    // The kind itself is not counted: "expect music playing 0.5" has three arguments but gives 2
    // here.
    const int given = static_cast<int>(c.args.size()) - 1;
    const std::string& kind = c.args[0];
    // These kinds accept one argument beyond the table's number: a volume, a host call's first
    // argument, or a node state.
    const bool optionalSecond = kind == "music" || kind == "host" || kind == "node";
    if (given < it->second || given > it->second + (optionalSecond ? 1 : 0))
        return "wrong number of arguments for expect " + kind;
    double v = 0;
    // The word null is allowed because evaluate renders absent progress as that same text.
    if (kind == "progress" && c.args[1] != "null" && !parseDouble(c.args[1], v))
        return "expect progress needs a number or null";
    if ((kind == "touch" || kind == "backKey") && c.args[1] != "true" && c.args[1] != "false")
        return "expect " + kind + " needs true or false";
    if (kind == "music" && c.args[1] != "playing" && c.args[1] != "stopped")
        return "expect music needs playing or stopped";
    if (kind == "music" && given == 2 && !parseDouble(c.args[2], v))
        return "expect music volume must be a number";
    if (kind == "node" && given == 2 && c.args[2] != "visible" && c.args[2] != "hidden")
        return "expect node state is visible or hidden";
    return {};
}

// Checks one command's arguments; fills numbers. Empty string = fine.
std::string check(Command& c, const Options& options) {
    // Appends each parsed value to c.numbers, so the order of these calls fixes the indexes that
    // run later reads.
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
            // The value is only validated, not stored in numbers. run converts the text again with
            // std::stoi, which cannot go out of range because of this check.
            if (!parseInteger(value, INT32_MIN, INT32_MAX, k))
                return "set KEY int needs a 32-bit integer";
        } else {
            return "set needs bool or int";
        }
    } else if (n == "seed") {
        // The seed stays as text for run to convert, because a double cannot hold every integer
        // above 2^53 exactly.
        if (!parseInteger(c.args[0], 0, INT64_MAX, k)) return "seed needs a non-negative integer";
    } else if (n == "random") {
        for (const std::string& a : c.args) {
            if (!parseInteger(a, 0, UINT32_MAX, k))
                return "random values are integers 0 to 4294967295";
            // Every 32-bit unsigned value fits a double exactly, so the cast back to uint32_t in
            // run loses nothing.
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "launch" || n == "surface") {
        // The table allows zero to two arguments, so a lone width has to be caught here.
        if (c.args.size() == 1) return n + " takes no size or both W and H";
        for (const std::string& a : c.args) {
            if (!parseInteger(a, 1, kMaxSurface, k)) return n + " sizes are integers 1 to 16384";
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "wait") {
        // The parse must come first in this chain, since v is meaningful only once it has
        // succeeded.
        if (!number(0, v) || v < 0 || v > kMaxWait) return "wait needs seconds from 0 to 86400";
    } else if (n == "down" || n == "move" || n == "up" || n == "cancel" || n == "tap") {
        for (size_t i = 0; i < 2; ++i)
            if (!number(i, v)) return "coordinates must be finite decimal numbers";
        // The two coordinates fill numbers[0] and numbers[1], so an optional touch ID lands in
        // numbers[2], where touchId(2) in run looks for it.
        if (c.args.size() == 3) {
            if (!parseInteger(c.args[2], 0, 1000, k)) return "touch ID is an integer 0 to 1000";
            c.numbers.push_back(static_cast<double>(k));
        }
    } else if (n == "drag") {
        for (size_t i = 0; i < 4; ++i)
            if (!number(i, v)) return "coordinates must be finite decimal numbers";
        // Steps must be pushed before seconds. "drag 10 20 30 40 5 0.5" yields numbers {10, 20,
        // 30, 40, 5, 0.5}, and run takes index 4 as steps and index 5 as seconds.
        if (c.args.size() >= 5) {
            if (!parseInteger(c.args[4], 1, 100000, k))
                return "drag STEPS is an integer 1 to 100000";
            c.numbers.push_back(static_cast<double>(k));
        }
        if (c.args.size() == 6 && (!number(5, v) || v < 0 || v > kMaxWait))
            return "drag SECONDS must be from 0 to 86400";
    } else if (n == "host") {
        // Checking against the caller's list makes a misspelt method fail at parse time, before
        // any command has run.
        const auto& m = options.hostMethods;
        if (std::find(m.begin(), m.end(), c.args[0]) == m.end())
            return "unknown host method " + c.args[0];
    } else if (n == "screenshot") {
        if (!options.canScreenshot) return "screenshot needs a renderer, and this run has none";
    } else if (n == "expect") {
        return checkExpect(c);
    }
    return {};
}

}  // namespace

// Builds one JSON record with the event name "error". A failed expectation goes through failLine
// instead, which uses "fail" and adds the time.
std::string errorLine(int line, const std::string& message) {
    headless::JsonObject o;
    o.str("ev", "error").num("line", line).str("msg", message);
    return o.finish();
}

// Validates the whole script and stops at the first bad line, leaving in out the commands accepted
// before it. Scripts have no jumps or loops, so the order of lines is the order of execution and
// launch rules can be settled here.
bool parse(const std::string& text, const Options& options, std::vector<Command>& out,
           ParseError& error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool launched = false;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so reported numbers match the script
        // text.
        ++lineNo;
        Command c;
        c.line = lineNo;
        std::vector<std::string> words;
        if (!tokenize(raw, words)) {
            error = {lineNo, "unterminated quoted text"};
            return false;
        }
        if (words.empty()) continue;
        c.name = words.front();
        c.args.assign(words.begin() + 1, words.end());
        auto shape = shapes().find(c.name);
        if (shape == shapes().end()) {
            error = {lineNo, "unknown command " + c.name};
            return false;
        }
        const Shape& s = shape->second;
        const int count = static_cast<int>(c.args.size());
        // This must precede check, which indexes c.args without testing its size.
        if (count < s.minArgs || count > s.maxArgs) {
            error = {lineNo, "wrong number of arguments for " + c.name};
            return false;
        }
        // launch is itself marked beforeLaunch, so a second launch is refused here too.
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
        // The name has to be read before the push_back below moves c away.
        if (c.name == "launch") launched = true;
        out.push_back(std::move(c));
    }
    return true;
}

namespace {

// Where each kind of `expect` resumes its search: a match moves it past the
// matched record, so consecutive expectations also check order.
struct Checkpoints {
    // Each value is the index of the first record not yet consumed: a match at index 4 sets it to
    // 5. The three lists advance independently, so order between, say, a sound and a log line is
    // not checked.
    size_t played = 0, host = 0, log = 0;
};

// Compares a value from the harness with the script's wording, trying exact text, then numbers,
// then quoted strings, then booleans written as 1 or 0.
bool sameLiteral(const std::string& actual, const std::string& wanted) {
    if (actual == wanted) return true;
    double a = 0, w = 0;
    // When both sides are numbers this decides the matter: 2 equals 2.0 and 2.0005, but not 2.01.
    if (parseDouble(actual, a) && parseDouble(wanted, w)) return std::fabs(a - w) < 1e-3;
    // Drops the outer quotes, so "abc" in quotes matches a bare abc. Escapes inside the quotes are
    // not decoded.
    if (actual.size() >= 2 && actual.front() == '"')
        return actual.substr(1, actual.size() - 2) == wanted;
    if (wanted == "true") return actual == "1";
    if (wanted == "false") return actual == "0";
    return false;
}

// Walks the tree depth first, adding a node before its descendants. The node must not be null.
void findNodes(engine::Node* node, const std::string& image, std::vector<engine::Node*>& out) {
    std::string shown;
    // The kind tag is what makes each static_cast valid, so a case must name the class that really
    // carries that kind. Other kinds leave shown empty.
    switch (node->kind()) {
        case engine::NodeKind::Sprite:
            shown = static_cast<engine::Sprite*>(node)->image();
            break;
        case engine::NodeKind::Particles:
            shown = static_cast<engine::ParticleSystem*>(node)->file();
            break;
        case engine::NodeKind::MenuItem:
            shown = static_cast<engine::MenuItemImage*>(node)->currentImage();
            break;
        case engine::NodeKind::Progress:
            // A progress timer is matched by the image of the sprite it holds.
            shown = static_cast<engine::ProgressTimer*>(node)->sprite()->image();
            break;
        default:
            break;
    }
    if (shown == image) out.push_back(node);
    for (engine::Node* child : node->children())
        findNodes(child, image, out);
}

// Follows the parent links to the root: one hidden or fully transparent ancestor hides everything
// below it. An opacity of 1 still counts as shown, and position on the surface is not considered.
bool shownOnScreen(const engine::Node* node) {
    for (; node; node = node->parent())
        if (!node->isVisible() || node->opacity() == 0) return false;
    return true;
}

// Empty string = the expectation holds.
std::string evaluate(const Command& c, headless::Harness& h, Checkpoints& at) {
    const std::string& kind = c.args[0];
    const std::string& want = c.args[1];
    if (kind == "scene") {
        return h.screen() == want ? "" : "scene is " + h.screen();
    }
    if (kind == "global") {
        auto v = h.global(want);
        if (!v) return "no game-wide variable " + want;
        return sameLiteral(*v, c.args[2]) ? "" : want + " is " + *v;
    }
    if (kind == "setting") {
        // The wanted literal selects the getter: true or false reads the setting as a bool, while
        // 1 or 0 reads it as an integer.
        const bool isBool = c.args[2] == "true" || c.args[2] == "false";
        std::string actual = isBool ? (h.settings().getBool(want) ? "true" : "false")
                                    : std::to_string(h.settings().getInt(want));
        return sameLiteral(actual, c.args[2]) ? "" : want + " is " + actual;
    }
    if (kind == "progress") {
        auto p = h.progress();
        std::string actual = p ? headless::jsonNumber(*p) : "null";
        return sameLiteral(actual, want) ? "" : "progress is " + actual;
    }
    if (kind == "touch" || kind == "backKey") {
        engine::Node* node = h.screenNode();
        // The cast is made only for a Layer. With no screen node, or one of another kind, the
        // answer is false, so "expect touch false" holds.
        auto* layer = node && node->kind() == engine::NodeKind::Layer
                          ? static_cast<engine::Layer*>(node)
                          : nullptr;
        bool on = layer && (kind == "touch" ? layer->isTouchEnabled() : layer->isBackKeyEnabled());
        return (on ? "true" : "false") == want ? "" : kind + " is " + (on ? "true" : "false");
    }
    if (kind == "music") {
        bool playing = h.audio().isBackgroundMusicPlaying();
        // checkExpect has limited want to playing or stopped, so one comparison covers both.
        if ((want == "playing") != playing)
            return std::string("music is ") + (playing ? "playing" : "stopped");
        if (c.args.size() == 3) {
            double v = 0;
            // The result can be ignored because checkExpect has already parsed this same text.
            parseDouble(c.args[2], v);
            if (std::fabs(h.audio().backgroundMusicVolume() - v) > 1e-3)
                return "music volume is " + headless::jsonNumber(h.audio().backgroundMusicVolume());
        }
        return "";
    }
    if (kind == "played" || kind == "not-played") {
        const auto& events = h.audio().events();
        // With effects a, b, a, "expect played b" matches index 1 and sets the checkpoint to 2.
        // "expect played a" then matches index 2, and repeating it fails because nothing is left
        // to search.
        for (size_t i = at.played; i < events.size(); ++i) {
            if (events[i].kind == headless::AudioEvent::Kind::EffectPlay &&
                events[i].file == want) {
                // The negative kinds search everything from the checkpoint onward and never move
                // it.
                if (kind == "not-played") return "\"" + want + "\" was played";
                at.played = i + 1;
                return "";
            }
        }
        return kind == "played" ? "\"" + want + "\" was not played" : "";
    }
    if (kind == "host" || kind == "not-host") {
        const auto& calls = h.host().calls();
        for (size_t i = at.host; i < calls.size(); ++i) {
            if (calls[i].method != want) continue;
            // With a third argument, a call counts only if its first argument is exactly that
            // text; other calls of the same method are skipped, not treated as failures.
            if (c.args.size() == 3 && (calls[i].args.empty() || calls[i].args[0] != c.args[2]))
                continue;
            if (kind == "not-host") return "host call " + want + " was made";
            at.host = i + 1;
            return "";
        }
        return kind == "host" ? "no host call " + want : "";
    }
    if (kind == "log" || kind == "not-log") {
        const auto& logs = h.logs();
        for (size_t i = at.log; i < logs.size(); ++i) {
            // The whole log entry must be equal; part of it is not enough.
            if (logs[i] != want) continue;
            if (kind == "not-log") return "\"" + want + "\" was logged";
            at.log = i + 1;
            return "";
        }
        return kind == "log" ? "\"" + want + "\" was not logged" : "";
    }
    if (kind == "node" || kind == "no-node") {
        std::vector<engine::Node*> found;
        // Without a running scene the list stays empty, so no-node holds and node fails.
        if (engine::Scene* s = engine::Director::instance().runningScene())
            findNodes(s, want, found);
        // Visibility plays no part here: a hidden node that carries the image still makes no-node
        // fail.
        if (kind == "no-node") return found.empty() ? "" : "\"" + want + "\" is on screen";
        if (found.empty()) return "no node shows \"" + want + "\"";
        if (c.args.size() == 3) {
            bool wantVisible = c.args[2] == "visible";
            // One node in the wanted state is enough, so when two nodes share an image, one shown
            // and one hidden, both "visible" and "hidden" hold.
            for (engine::Node* n : found)
                if (shownOnScreen(n) == wantVisible) return "";
            return "\"" + want + "\" is not " + c.args[2];
        }
        return "";
    }
    return "unknown expectation";
}

// The time is rounded to six decimals, so 1.23456789 is written as 1.234568.
std::string failLine(double t, int line, const std::string& message) {
    headless::JsonObject o;
    o.num("t", std::round(t * 1e6) / 1e6).str("ev", "fail").num("line", line).str("msg", message);
    return o.finish();
}

}  // namespace

// Runs commands in order and stops at the first failure: 0 means all passed, 1 a failed
// expectation, 2 a failed screenshot. The commands must come from a successful parse, because args
// and numbers are indexed here without further checks.
int run(const std::vector<Command>& commands, headless::Harness& h, std::ostream& out,
        const ScreenshotFn& screenshot) {
    Checkpoints checkpoints;
    for (const Command& c : commands) {
        const auto& a = c.args;
        const auto& num = c.numbers;
        const std::string& n = c.name;
        // An omitted touch ID becomes 0, so "down 5 5" and "down 5 5 0" do the same.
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
            // check lets through either both sizes or none, so anything but two means none were
            // given.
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
            // To the nearest whole frame: `wait 0.0167` is one frame, not two.
            const long frames = std::lround(num[0] / headless::Harness::kFrame);
            // A wait that rounds to zero frames, such as "wait 0", does not advance the game at
            // all.
            for (long i = 0; i < frames; ++i)
                h.frame();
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
            // Steps and seconds default separately: a drag with five arguments sets the steps and
            // keeps 0.2 seconds.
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
            // An omitted argument is passed as an empty string, so the two cases look the same to
            // hostCall.
            h.hostCall(a[0], a.size() > 1 ? a[1] : std::string());
        } else if (n == "dump") {
            out << h.stateJson() << '\n';
        } else if (n == "nodes") {
            out << h.nodesJson() << '\n';
        } else if (n == "screenshot") {
            std::string why;
            // The callback is tested before it is called; if none was supplied, why stays empty
            // and the message ends after the colon.
            if (!screenshot || !screenshot(a[0], &why)) {
                out << errorLine(c.line, "screenshot failed: " + why) << '\n';
                out.flush();
                return 2;
            }
        } else if (n == "expect") {
            std::string why = evaluate(c, h, checkpoints);
            if (!why.empty()) {
                // a[1] exists because expect takes at least two arguments. A third, such as a
                // volume or node state, is not repeated in this prefix.
                out << failLine(h.time(), c.line, "expect " + a[0] + " " + a[1] + ": " + why)
                    << '\n';
                out.flush();
                return 1;
            }
        }
        // Flushing after each command lets a reader on a pipe see its output before the next one
        // starts. The early returns above flush for themselves.
        out.flush();
    }
    return 0;
}

}  // namespace scenario
