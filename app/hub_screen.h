// hub_screen.h - a room hub run from its tables: the layout rows
// (app/hub_layout.h), the settings menu (app/hub_menu.h) and one row per
// untidy spot. The hub's own file keeps its rows, its pulse chain, its voices
// and its celebration; opening a task, showing finished spots tidy, the bar,
// the stored level and leaving the level are done here, once.
//
//   const tidytot::HubSpot kSpots[] = {
//       {Task::shoes_view, {R::messy_shoes}, {{R::messy_shoes, Hide}, {R::shoe_box, Show}},
//        R::shoes_celebration, R::shoes_sparkle},
//   };
//   const tidytot::HubDesc kHub{kLayout, kSpots, kMenu};
//   bool shoes_backview::init() {
//       if (!hubPrologue(kHub)) return false;
//       if (houseDone()) scheduleOnce(&shoes_backview::last_done_sound, 1.0f);
//       else scheduleOnce(&shoes_backview::room_dirty, 1.0f);
//       return true;
//   }
#pragma once

#include <span>
#include <vector>

#include "app/hub_layout.h"
#include "app/hub_menu.h"
#include "app/scene_layer.h"

namespace tidytot {

// How a row of the room changes once its spot's task is finished.
enum class Tidying {
    Hide,           // actions stopped, scale 0, hidden
    HideKeepScale,  // actions stopped, hidden
    Fade,           // actions stopped, scale 0, opacity 0 (its parts hidden by their own rows)
    Show,           // made visible
    Grow,           // scaled to u (laid out at scale 0)
};

struct RowChange {
    int row;
    Tidying change;
};

// One untidy spot of a hub and the task behind it.
struct HubSpot {
    Task task;
    std::vector<int> hotspots;        // a touch on any of them (spotContains) opens the task
    std::vector<RowChange> whenTidy;  // how the room shows the task finished
    int particles;                    // shown once, the first time the spot is counted
    int sparkle = -1;                 // shown when the task opens; -1: none
    const char* openLog = nullptr;    // logged once the task opens
};

struct HubDesc {
    std::span<const LayoutRow> layout;
    std::span<const HubSpot> spots;  // in the order they are counted and touched
    HubMenuDesc menu;
    // The prologue's host calls: "mainScreenFalse" before "hideMore", or after.
    bool popupCallFirst = false;
    bool stopsEffectsFirst = false;  // every running effect stopped before the layout
    // Leaving (a task opens, or home) also stops the house-done voice and the
    // hub's own actions, not only the untidy room's voice.
    bool leavingStopsEverything = false;
};

class HubScreen : public SceneLayer {
  public:
    // The node laid out for a row (the menu for the menu row).
    engine::Node* row(int r) const { return rows_[static_cast<size_t>(r)]; }
    engine::MenuItemImage* homeButton() const { return menu_.home(); }
    engine::MenuItemImage* soundButton() const { return menu_.sound(); }
    engine::MenuItemImage* settingsButton() const { return menu_.settings(); }
    int menuState() const { return menu_.state(); }

    void onTouchesBegan(const engine::TouchSet& touches) override;
    // Resets the level's flags and markers; stop all effects; the map.
    void onBackKey() override;

    // menu_action: the hub menu's press.
    void menu_action(engine::MenuItemImage* button);
    void setting_method();
    void Hide_Show_Setting_Button();

    // Stops the music and starts "MAIN SCREEN.mp3" looping at the volume `music` gives.
    static void startHubMusic();

  protected:
    // Back key on, the host calls, layer init (false on failure), touch off, the
    // screen name, the view scale, the rows, the music, every finished spot shown
    // tidy and counted; a finished house is stored at once (a back key during the
    // celebration must not lose it) and touch comes on.
    bool hubPrologue(const HubDesc& desc);
    // Every spot's task is finished (known after hubPrologue).
    bool houseDone() const { return house_done_; }

    // Whether a touch at p (in the hub's space) is on the spot: on any of its hotspots.
    virtual bool onSpot(const HubSpot& spot, engine::Vec2 p) const;
    // The room's voice: the untidy room, or the finished house; each is stopped on leaving.
    void sayRoomDirty(const char* voice);
    void sayHouseDone(const char* voice);
    // The finished house: "PressView_Finish1Par.plist" at (510, 270), full scale,
    // "main screen particle.mp3", and the menu open with home pulsing.
    void showHouseFinish();

  private:
    void showTidy(const HubSpot& spot);
    // One more bar step, its done marker set, and the first time its particles
    // shown with "sub screen particle.mp3".
    void countFinishedSpot(const HubSpot& spot);
    // Stores and flushes this hub's level key ("Completlevel" 5, "Completlevel_2"
    // 6, "Completlevel_3" 7).
    void storeLevelComplete();
    void openTask(const HubSpot& spot);
    // The hub is leaving (a task opens, or home is pressed): its voices stop.
    void stopHubVoices();

    const HubDesc* desc_ = nullptr;
    std::vector<engine::Node*> rows_;
    HubMenu menu_;
    unsigned dirty_voice_id_ = 0;
    unsigned done_voice_id_ = 0;
    bool house_done_ = false;
};

}  // namespace tidytot
