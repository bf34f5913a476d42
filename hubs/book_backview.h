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

#include "app/hub_screen.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class book_backview : public tidytot::Screen<book_backview, tidytot::HubScreen> {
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
    engine::Node* row(Row r) const { return HubScreen::row(r); }

    bool init() override;

    // The attention chain: one pulse each, the last one calls the first.
    void book_zoom();
    void dvd_zoom();
    void window_zoom();
    void floor_zoom();
    void dust_zoom();
    void room_dirty();
    void all_done_sound();

    // The spot's task is finished / untouched (read from the task contract).
    static bool taskFinished(Spot spot);
    static bool taskUntouched(Spot spot);

    // Read by tests.
    engine::Sprite* hotspot(Spot spot) const { return sprite(kHotspotRow[spot]); }
    engine::ParticleSystem* spotParticles(Spot spot) const {
        return static_cast<engine::ParticleSystem*>(
            row(static_cast<Row>(static_cast<int>(book_particles) + spot)));
    }
    engine::Sprite* tidyBookcase() const { return sprite(tidy_bookcase); }
    engine::Sprite* cleanWindow() const { return sprite(clean_window); }
    engine::Sprite* tidyDvds() const { return sprite(tidy_dvds); }
    engine::Sprite* tvOn() const { return sprite(tv_switched_on); }

  private:
    static constexpr Row kHotspotRow[kSpotCount] = {book_hotspot, dvd_hotspot, dust_hotspot,
                                                    floor_hotspot, window_hotspot};
    engine::Sprite* sprite(Row r) const { return static_cast<engine::Sprite*>(row(r)); }
    void pulse(engine::Sprite* target, float low, float high, int steps,
               void (book_backview::*next)());
};
