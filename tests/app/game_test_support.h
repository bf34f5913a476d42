// game_test_support.h - small helpers shared by the game's scene tests: launch
// to a screen, read host calls and audio events.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace game_tests {

// Installs the game and launches it; the splash is running.
inline void launch(headless::Harness& h) {
    tidytot::installGame();
    h.launch();
}

// Launches and waits for the title screen to start (splash 2.0 s).
inline void launchToTitle(headless::Harness& h) {
    launch(h);
    h.advance(2.0);
    h.frame();
}

// Method names of the host calls made so far, in order.
inline std::vector<std::string> hostMethods(headless::Harness& h) {
    std::vector<std::string> out;
    for (const engine::HostCall& c : h.host().calls())
        out.push_back(c.method + (c.args.empty() ? "" : " " + c.args.front()));
    return out;
}

inline int countHost(headless::Harness& h, const std::string& methodAndArg) {
    auto all = hostMethods(h);
    return static_cast<int>(std::count(all.begin(), all.end(), methodAndArg));
}

inline int countPlayed(headless::Harness& h, const std::string& file) {
    return h.audio().timesPlayed(file);
}

// The newest effect played, "" when none.
inline std::string lastPlayed(headless::Harness& h) {
    auto played = h.audio().effectsPlayed();
    return played.empty() ? "" : played.back();
}

// The running screen layer as its class.
template <class T>
T* screenAs(headless::Harness& h) {
    return dynamic_cast<T*>(h.screenNode());
}

// How many times a screen has started running so far.
inline int timesStarted(const headless::Harness& h, const std::string& screen) {
    const auto& started = h.screensStarted();
    return static_cast<int>(std::count(started.begin(), started.end(), screen));
}

// Centre of a node's box in its parent's space.
inline engine::Vec2 centreOf(const engine::Node* node) {
    engine::Rect r = node->boundingBox();
    return {r.midX(), r.midY()};
}

// A node's content rectangle through its whole node-to-world transform, as an
// axis-aligned box in world (design) space.
inline engine::Rect worldBox(const engine::Node* n) {
    const engine::Size sz = n->contentSize();
    const engine::AffineTransform t = n->nodeToWorldTransform();
    const engine::Vec2 corners[] = {t.apply({0, 0}), t.apply({sz.width, 0}),
                                    t.apply({0, sz.height}), t.apply({sz.width, sz.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (engine::Vec2 c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace game_tests

#include "engine/particle_system.h"
#include "engine/sprite.h"

namespace game_tests {

// Every sprite under root (depth first) showing the image.
inline void findSprites(engine::Node* root, const std::string& image,
                        std::vector<engine::Sprite*>& out) {
    for (engine::Node* child : root->children()) {
        if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->image() == image)
            out.push_back(s);
        findSprites(child, image, out);
    }
}
inline engine::Sprite* findSprite(engine::Node* root, const std::string& image) {
    std::vector<engine::Sprite*> found;
    findSprites(root, image, found);
    return found.empty() ? nullptr : found.front();
}
inline std::vector<engine::ParticleSystem*> findParticles(engine::Node* root,
                                                          const std::string& file) {
    std::vector<engine::ParticleSystem*> out;
    for (engine::Node* child : root->children()) {
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child); p && p->file() == file)
            out.push_back(p);
        auto deeper = findParticles(child, file);
        out.insert(out.end(), deeper.begin(), deeper.end());
    }
    return out;
}

}  // namespace game_tests
