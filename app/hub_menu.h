// hub_menu.h - the settings menu every room hub shows at its top right: the
// settings button opens and closes a column of the home button and the sound
// switch; home leaves the level; the sound switch toggles `music`.
//
//   HubMenu menu_;   // a field of the hub
//   menu_.build(this, kMenuDesc, [this] { leaveToMap(); });
//   ...
//   void my_hub::menu_action(engine::MenuItemImage* b) { menu_.press(b); }
//
// The hubs differ only in what HubMenuDesc names; all three sit at the same
// place and move with the same timings.
#pragma once

#include <functional>

#include "engine/geometry.h"
#include "engine/layer.h"
#include "engine/menu.h"

namespace tidytot {

struct HubMenuDesc {
    bool homeFullScale = false;      // the home button at full scale, not u
    bool settingsFullScale = false;  // the settings button at full scale, not u
    // Zero: the settings button starts at rest. Otherwise it starts here, slides
    // to rest in 0.5 s and flips over in three 0.5 s scale-tos.
    engine::Vec2 settingsStart;
    // Each button's press stops its running actions first (and home is disabled);
    // closing stops the opening moves.
    bool stopsActionsFirst = false;
    // Home builds the level map before its button sound and wobble.
    bool homeOpensMapFirst = false;
    // Played besides "other button.mp3" when the sound switch turns music on.
    const char* soundOnEffect = nullptr;
};

class HubMenu {
  public:
    enum Tag { kSettingsTag = 1, kHomeTag = 2, kSoundTag = 3 };
    enum State { kClosed = 1, kOpen = 2 };

    HubMenu() = default;
    HubMenu(const HubMenu&) = delete;
    HubMenu& operator=(const HubMenu&) = delete;

    // Adds to hub, at z 0, a menu at the window centre holding home, sound and
    // settings (in that order) at offset (468, 338); home and sound hidden and
    // disabled. Home opens the level map and then runs leave (the hub's own
    // clean-up: its voices, its callbacks, the level's flags). Returns the menu.
    engine::Menu* build(engine::Layer* hub, const HubMenuDesc& desc, std::function<void()> leave);

    // menu_action: logs "TAG %d" and acts on the button's tag.
    void press(engine::MenuItemImage* button);
    // setting_method: opens a closed menu, closes an open one.
    void toggle();
    // Home to offset (468, 250), sound to (468, 160), ease back out, 1 s after
    // 0.1 s; then both are enabled.
    void open();
    // Both to offset (468, 310), ease back in, 1 s after 0.1 s, disabled at once
    // and hidden at the end.
    void close();
    // The end of a move: closed -> hide home and sound; open -> enable them.
    void Hide_Show_Setting_Button();
    // The celebration: the menu opens and home pulses (1 s pause, the wobble) forever.
    void openWithPulsingHome();

    int state() const { return state_; }
    engine::MenuItemImage* home() const { return home_; }
    engine::MenuItemImage* sound() const { return sound_; }
    engine::MenuItemImage* settings() const { return settings_; }

  private:
    void moveColumn(engine::Vec2 homeTo, engine::Vec2 soundTo, bool opening);

    HubMenuDesc desc_;
    std::function<void()> leave_;
    int state_ = kClosed;
    engine::MenuItemImage* home_ = nullptr;
    engine::MenuItemImage* sound_ = nullptr;
    engine::MenuItemImage* settings_ = nullptr;
};

// The sound switch (the hubs' menu, the title screen).
const char* soundSwitchImage();  // "Sound_On.png" / "Sound_Off.png" by music
// Plays "other button.mp3", toggles music and the button's images and the music volume.
void toggleSound(engine::MenuItemImage* button);
// Logs "TAG %d" with the button's tag (menu_action's first step).
void logMenuTag(engine::MenuItemImage* button);

}  // namespace tidytot
