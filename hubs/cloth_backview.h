// cloth_backview.h - the bedroom, hub of level 3.
//
// Shows the room with four untidy places (cupboard, bed, mirror, picture
// frames), each a hotspot that opens its task while the task's flags are
// untouched. On every build it reads the tasks' flags, shows finished places
// tidy, fills its bar a quarter per finished place, celebrates a newly
// finished place once, and when all four are finished cheers, opens its
// settings menu and stores "Completlevel_3" = 7. The back key and the home
// button return to the level map and forget the level's progress.
#pragma once

#include <array>

#include "app/hub_screen.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class cloth_backview : public tidytot::Screen<cloth_backview, tidytot::HubScreen> {
  public:
    const char* className() const override { return "cloth_backview"; }
    bool init() override;

    // The rows of the room, in the order they are laid out.
    enum Row {
        background,
        tidy_cupboard,
        messy_cupboard,
        cupboard_hotspot,
        pink_cloth,
        tidy_bed,
        tidy_frame_below,
        upper_frame_untidy,
        upper_frame_tidy,
        lower_frame_untidy,
        decoration_right,
        decoration_left,
        messy_bed,
        bed_hotspot_bed,
        bed_hotspot_gift,
        bed_hotspot_cloth5,
        bed_hotspot_cloth1,
        bed_hotspot_cloth4,
        bed_hotspot_cloth6_floor,
        bed_hotspot_cloth6_bed,
        light,
        box,
        box_item,
        window,
        watch,
        chair,
        dusty_mirror,
        clean_mirror,
        settings_menu,
        progress_strip,
        progress_frame,
        cupboard_sparkle,
        frames_sparkle,
        mirror_sparkle,
        bed_sparkle,
        cupboard_particles,
        bed_particles,
        mirror_particles,
        frames_particles,
        kRowCount
    };

    // The node laid out for a row (the menu for settings_menu).
    engine::Node* row(Row r) const { return HubScreen::row(r); }

    // Timed methods.
    void cup_scale();
    void mirror_scale();
    void frame_scale();
    void bed_scale();
    void room_dirty();
    void done_sound();

  private:
    bool onSpot(const tidytot::HubSpot& spot, engine::Vec2 p) const override;
    void pulse(Row sprite, const engine::Vec2 (&targets)[6], void (cloth_backview::*next)());
};
