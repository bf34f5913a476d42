// shoes_backview.h - the shoe room, hub of level 1.
//
// The room has two untidy places, a pile of shoes by the door and a messy sofa
// corner. Touching one opens its task (shoes_view, sofa_cleanview) while that
// task's flags still hold their start values. Each time the hub is built it
// reads the flags the tasks wrote, shows finished places tidy, greets a newly
// finished place once with particles, advances its bar by a half per place
// and, with both places done, cheers, stores "Completlevel" = 5 and opens its
// settings menu with the home button pulsing. The back key and the home button
// lead to the level map and forget the progress of level 1.
//
// Which flag values mean untouched and finished is the task contract's
// (app/task_contract.h).
#pragma once

#include <array>
#include <cstdint>

#include "app/hub_screen.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class shoes_backview : public tidytot::Screen<shoes_backview, tidytot::HubScreen> {
  public:
    const char* className() const override { return "shoes_backview"; }

    // The rows of the room, in the order they are laid out.
    enum Row {
        background,
        light,
        sofa_cloth,
        pink_ground,
        table_cloth,
        messy_sofa,
        decoration_left,
        decoration_right,
        side_sofa,
        chair,
        watch_table,
        messy_shoes,
        shoe_box,
        frame,
        frame_icecream,
        settings_menu,
        progress_strip,
        progress_frame,
        sofa_sparkle,
        shoes_sparkle,
        sofa_celebration,
        shoes_celebration,
        kRowCount
    };

    bool init() override;

    // Timed methods.
    void shoes_scale();
    void dustbinsofa_scale();
    void room_dirty();
    void last_done_sound();

    // Every flag and marker of level 1 back to its start value.
    static void resetLevel();

    // Read by tests: the sprites the player sees.
    engine::Node* row(Row r) const { return HubScreen::row(r); }
    engine::Sprite* messySofa() const { return sprite(messy_sofa); }
    engine::Sprite* messyShoes() const { return sprite(messy_shoes); }
    engine::Sprite* shoeBox() const { return sprite(shoe_box); }
    engine::Sprite* sofaCloth() const { return sprite(sofa_cloth); }
    engine::ParticleSystem* shoesCelebration() const { return particles(shoes_celebration); }
    engine::ParticleSystem* sofaCelebration() const { return particles(sofa_celebration); }

  private:
    engine::Sprite* sprite(Row r) const { return static_cast<engine::Sprite*>(row(r)); }
    engine::ParticleSystem* particles(Row r) const {
        return static_cast<engine::ParticleSystem*>(row(r));
    }
    // Six 0.5 s scale-tos, then the next link.
    engine::ActionPtr pulse(void (shoes_backview::*then)());
};
