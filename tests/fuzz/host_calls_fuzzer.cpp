// host_calls_fuzzer.cpp - the host's incoming calls with any strings.
//
// Each input line is one incoming call, "METHOD ARGUMENT" (the argument is the
// rest of the line, any bytes). The calls go through the engine's registry to
// the game's handlers on a running room screen, which runs a frame after each
// call and a few more at the end (a view-scale animation started by one input
// goes on into the next). Unknown names must be refused.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/game_state.h"
#include "app/screens.h"
#include "engine/director.h"
#include "engine/host.h"
#include "headless/harness.h"

namespace {

// One launched game serves many inputs; it is relaunched now and then so the
// harness's records of logs and sounds stay small. It is never destroyed at
// exit: the engine's own statics may already be gone by then.
headless::Harness& game() {
    static headless::Harness* harness = nullptr;
    static int served = 0;
    if (!harness || ++served % 500 == 0) {
        delete harness;
        harness = new headless::Harness();
        tidytot::installGame();
        harness->launch();
        harness->advance(2.5);
        if (!tidytot::openScene(tidytot::makeHubScene(tidytot::Level::LivingRoom))) std::abort();
        harness->frame();
    }
    return *harness;
}

// Every node's transform must stay finite whatever the host sent.
void checkFinite(engine::Node* node) {
    if (!std::isfinite(node->scaleX()) || !std::isfinite(node->scaleY()) ||
        !std::isfinite(node->position().x) || !std::isfinite(node->position().y))
        std::abort();
    for (engine::Node* child : node->children())
        checkFinite(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless::Harness& h = game();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    int calls = 0;
    while (!input.empty() && calls < 16) {
        size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        size_t space = line.find(' ');
        std::string method(line.substr(0, space));
        std::string argument(space == std::string_view::npos ? std::string_view()
                                                             : line.substr(space + 1));
        const bool known = engine::hasIncomingCall(method);
        if (h.hostCall(method, argument) != known) std::abort();
        h.frame();
        ++calls;
    }
    h.advance(0.1);
    if (engine::Scene* scene = engine::Director::instance().runningScene()) checkFinite(scene);
    return 0;
}
