// screens.cpp - the screen registry and scene switching.
#include "app/screens.h"

#include <algorithm>
#include <tuple>

#include "engine/director.h"
#include "engine/log.h"

namespace tidytot {
namespace {
// Built on first use: registrations run during static initialisation.
std::vector<ScreenEntry>& entries() {
    static std::vector<ScreenEntry> list;
    return list;
}

engine::Scene* makeFirst(ScreenRole role, Level level, const char* what) {
    for (const ScreenEntry& e : entries()) {
        if (e.role == role && (role != ScreenRole::Hub || e.level == level)) return e.make();
    }
    engine::logf(engine::LogLevel::Warning, "screen not built yet: %s", what);
    return nullptr;
}
}  // namespace

// Kept in order of role, then name: registrations run in whatever order the
// linker placed their files, and a walk over the list (the soak) must not
// depend on it.
bool registerScreen(ScreenEntry entry) {
    unregisterScreen(entry.name);
    auto& list = entries();
    auto before = [](const ScreenEntry& a, const ScreenEntry& b) {
        return std::tie(a.role, a.name) < std::tie(b.role, b.name);
    };
    list.insert(std::upper_bound(list.begin(), list.end(), entry, before), std::move(entry));
    return true;
}

bool unregisterScreen(const std::string& name) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name == name) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

const std::vector<ScreenEntry>& registeredScreens() {
    return entries();
}

engine::Scene* makeScene(const std::string& name) {
    for (const ScreenEntry& e : entries()) {
        if (e.name == name) return e.make();
    }
    engine::logf(engine::LogLevel::Warning, "screen not built yet: %s", name.c_str());
    return nullptr;
}

namespace {
LayerFactory& languagePopupFactory() {
    static LayerFactory make = nullptr;
    return make;
}
}  // namespace

bool registerLanguagePopup(LayerFactory make) {
    languagePopupFactory() = make;
    return true;
}

engine::Layer* makeLanguagePopup() {
    if (LayerFactory make = languagePopupFactory()) return make();
    engine::log(engine::LogLevel::Warning, "screen not built yet: language pop-up");
    return nullptr;
}

engine::Scene* makeTitleScene() {
    return makeFirst(ScreenRole::Title, Level::ShoeRoom, "title screen");
}

engine::Scene* makeMapScene() {
    return makeFirst(ScreenRole::Map, Level::ShoeRoom, "level map");
}

engine::Scene* makeHubScene(Level level) {
    static const char* const names[] = {"", "hub of level 1", "hub of level 2", "hub of level 3"};
    return makeFirst(ScreenRole::Hub, level, names[static_cast<int>(level)]);
}

namespace {

// Leaving is final: the screen that asks for its replacement takes no more
// touches or back keys, and a second request before the switch does nothing.
bool beginLeaving(engine::Scene* next) {
    engine::Director& d = engine::Director::instance();
    if (d.hasPendingScene()) {
        engine::log("a screen is already being replaced: the second request is dropped");
        delete next;
        return false;
    }
    if (engine::Scene* running = d.screenScene()) {
        for (engine::Node* child : running->children()) {
            if (child->kind() == engine::NodeKind::Layer)
                static_cast<engine::Layer*>(child)->closeInput();
        }
    }
    return true;
}

}  // namespace

bool openScene(engine::Scene* scene) {
    if (!scene || !beginLeaving(scene)) return false;
    engine::Director::instance().replaceScene(scene);
    return true;
}

bool openScene(engine::Scene* scene, engine::TransitionKind kind, float seconds) {
    if (!scene || !beginLeaving(scene)) return false;
    engine::Director::instance().replaceScene(engine::Transition::create(kind, seconds, scene));
    return true;
}

}  // namespace tidytot
