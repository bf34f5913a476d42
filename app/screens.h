// screens.h - the registry of screens: who builds the title screen, the level
// map and the hub of each level.
//
// Screens register themselves from their own source file, so a task can return
// to a hub and the map can open a hub without including its header, and a
// screen that is not built yet is simply missing (opening it logs a line and
// does nothing). The soak test and debug tools walk registeredScreens().
//
//   // hubs/book_backview.cpp
//   TIDYTOT_REGISTER_HUB(book_backview, tidytot::Level::LivingRoom)
//   // tasks/Book_area.cpp
//   TIDYTOT_REGISTER_TASK(Book_area)
//   // anywhere
//   tidytot::openScene(tidytot::makeHubScene(tidytot::Level::LivingRoom));
//
// The screens library is linked whole (see app/CMakeLists.txt), so every
// registration in it runs before main().
#pragma once

#include <string>
#include <vector>

#include "app/game_state.h"
#include "engine/layer.h"
#include "engine/transition.h"

namespace tidytot {

enum class ScreenRole { Splash, Title, Map, Hub, Task };

using SceneFactory = engine::Scene* (*)();

struct ScreenEntry {
    std::string name;  // the class name
    ScreenRole role;
    Level level;  // hubs and tasks; ignored otherwise
    SceneFactory make;
};

// Returns true so it can initialise a static; a second entry of a name replaces the first.
bool registerScreen(ScreenEntry entry);
// Removes a screen (tests that stand in for one); false when there was none.
bool unregisterScreen(const std::string& name);
// In order of role (splash, title, map, hubs, tasks), then name.
const std::vector<ScreenEntry>& registeredScreens();

// A new scene of the screen, or nullptr (with a log line) when it is not registered.
engine::Scene* makeScene(const std::string& name);
engine::Scene* makeTitleScene();
engine::Scene* makeMapScene();
engine::Scene* makeHubScene(Level level);

// The language pop-up that the title screen and the map lay over themselves;
// nullptr (with a log line) when none is registered or its set-up fails.
using LayerFactory = engine::Layer* (*)();
bool registerLanguagePopup(LayerFactory make);
engine::Layer* makeLanguagePopup();

// Replaces the running scene (deferred to the next frame), with a transition
// when seconds > 0. A nullptr scene does nothing; returns whether it switched.
bool openScene(engine::Scene* scene);
bool openScene(engine::Scene* scene, engine::TransitionKind kind, float seconds);

}  // namespace tidytot

#define TIDYTOT_REGISTER_SCREEN(Class, role, level)                                         \
    namespace {                                                                             \
    [[maybe_unused]] const bool registered_##Class = ::tidytot::registerScreen(             \
        {#Class, role, level, [] { return static_cast<engine::Scene*>(Class::scene()); }}); \
    }
#define TIDYTOT_REGISTER_LANGUAGE_POPUP(Class)                                         \
    namespace {                                                                        \
    [[maybe_unused]] const bool registered_##Class = ::tidytot::registerLanguagePopup( \
        [] { return static_cast<engine::Layer*>(Class::create()); });                  \
    }
#define TIDYTOT_REGISTER_HUB(Class, level) \
    TIDYTOT_REGISTER_SCREEN(Class, ::tidytot::ScreenRole::Hub, level)
#define TIDYTOT_REGISTER_TASK(Class)                            \
    TIDYTOT_REGISTER_SCREEN(Class, ::tidytot::ScreenRole::Task, \
                            ::tidytot::levelOfTask(::tidytot::Task::Class))
