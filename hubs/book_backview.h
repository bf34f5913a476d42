// book_backview.h - the living room, hub of level 2.
//
// Five untidy spots open the book, DVD, dust, window and floor tasks. Every
// time a task returns here the hub is built anew: it reads the tasks' flags,
// shows finished spots tidy, fills its bar one step per finished task, greets a
// newly finished task with particles once, and when all five are done
// celebrates and stores "Completlevel_2" = 6. Leaving by the back key or the
// home button forgets the progress of the level.
#pragma once

#include <array>

#include "app/hub_menu.h"
#include "app/scene_layer.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class book_backview : public tidytot::Screen<book_backview> {
  public:
    const char* className() const override { return "book_backview"; }

    // The living room's spots, in the order the hub checks and greets them.
    enum Spot { kBooks, kDvds, kDust, kFloor, kWindow, kSpotCount };
    // The rows of the room, in the order they are laid out.
    enum Row {
        background,
        butterfly,
        pink_ground,
        lamp,
        sofa,
        table_flower,
        book_hotspot,
        pink_book,
        book_on_table,
        tidy_bookcase,
        floor_hotspot,
        window_hotspot,
        clean_window,
        dvd_hotspot,
        tidy_dvds,
        tv_switched_on,
        dust_hotspot,
        settings_menu,
        progress_strip,
        progress_frame,
        book_particles,  // then DVDs, dust, floor, window: the spots' order
        dvd_particles,
        dust_particles,
        floor_particles,
        window_particles,
        kRowCount
    };
    // The node laid out for a row (the menu for settings_menu).
    engine::Node* row(Row r) const { return rows_[r]; }

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // The attention chain: one pulse each, the last one calls the first.
    void book_zoom();
    void dvd_zoom();
    void window_zoom();
    void floor_zoom();
    void dust_zoom();
    void room_dirty();
    void all_done_sound();
    void menu_action(engine::MenuItemImage* button);
    void Hide_Show_Setting_Button();

    // The spot's task is finished / untouched (read from the task contract).
    static bool taskFinished(Spot spot);
    static bool taskUntouched(Spot spot);

    // Read by tests.
    engine::Sprite* hotspot(Spot spot) const { return hotspots_[spot]; }
    engine::ParticleSystem* spotParticles(Spot spot) const { return spot_particles_[spot]; }
    engine::Sprite* tidyBookcase() const { return almari_; }
    engine::Sprite* cleanWindow() const { return clean_window_; }
    engine::Sprite* tidyDvds() const { return clean_dvd_; }
    engine::Sprite* tvOn() const { return tv_on_; }
    engine::MenuItemImage* settingsButton() const { return menu_.settings(); }
    engine::MenuItemImage* homeButton() const { return menu_.home(); }
    engine::MenuItemImage* soundButton() const { return menu_.sound(); }
    int menuState() const { return menu_.state(); }

  private:
    void buildRoom();
    engine::Node* buildMenu();
    void showFinishedSpots();
    void showTidy(Spot spot);
    void openTask(Spot spot);
    void stopHubVoices();
    void pulse(engine::Sprite* target, float low, float high, int steps,
               void (book_backview::*next)());

    unsigned dirty_voice_id = 0;
    unsigned done_voice_id = 0;

    std::array<engine::Node*, kRowCount> rows_{};
    std::array<engine::Sprite*, kSpotCount> hotspots_{};
    std::array<engine::ParticleSystem*, kSpotCount> spot_particles_{};
    engine::Sprite* pink_book_ = nullptr;
    engine::Sprite* book_on_table_ = nullptr;
    engine::Sprite* almari_ = nullptr;
    engine::Sprite* clean_window_ = nullptr;
    engine::Sprite* clean_dvd_ = nullptr;
    engine::Sprite* tv_on_ = nullptr;
    tidytot::HubMenu menu_;
};
