// inspect.h - lets tools read the game's own state without knowing the game.
//
// The game registers a reporter that lists its game-wide variables as JSON
// literals under their own names; the headless runner and tests print and read
// them.
//
//   engine::setGlobalsReporter([](std::vector<engine::NamedValue>& out) {
//       out.push_back({"music", std::to_string(music)});
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct NamedValue {
    std::string name;
    std::string json;  // a JSON literal: 1, 0.5, null, "text"
};

using GlobalsReporter = std::function<void(std::vector<NamedValue>& out)>;
void setGlobalsReporter(GlobalsReporter reporter);
std::vector<NamedValue> reportGlobals();

}  // namespace engine
