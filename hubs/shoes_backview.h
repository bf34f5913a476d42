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
// The level-1 contract lives here too: which flag values mean untouched and
// finished (shoeFlagsAt, sofaFlagsAt) and how the level is reset.
#pragma once

#include <cstdint>

#include "app/hub_menu.h"
#include "app/scene_layer.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class shoes_backview : public tidytot::Screen<shoes_backview> {
  public:
    const char* className() const override { return "shoes_backview"; }

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    void onBackKey() override;

    void menu_action(engine::MenuItemImage* button);

    // Timed methods.
    void shoes_scale();
    void dustbinsofa_scale();
    void room_dirty();
    void last_done_sound();
    void Hide_Show_Setting_Button();

    // The level-1 contract. Shoe flags start at 1 and a made pair sets 0; sofa
    // flags start at 0 and an item put away sets 1.
    static constexpr uint8_t kShoeStart = 1;
    static constexpr uint8_t kShoeDone = 0;
    static constexpr uint8_t kSofaStart = 0;
    static constexpr uint8_t kSofaDone = 1;
    static bool shoeFlagsAt(uint8_t value);
    static bool sofaFlagsAt(uint8_t value);
    // Every flag and marker of level 1 back to its start value.
    static void resetLevel();

    // Read by tests: the sprites the player sees.
    engine::Sprite* messySofa() const { return messy_sofa; }
    engine::Sprite* messyShoes() const { return messy_shoes; }
    engine::Sprite* shoeBox() const { return shoe_box; }
    engine::Sprite* sofaCloth() const { return sofa_cloth; }
    engine::MenuItemImage* homeButton() const { return menu_.home(); }
    engine::MenuItemImage* soundButton() const { return menu_.sound(); }
    engine::MenuItemImage* settingsButton() const { return menu_.settings(); }
    engine::ParticleSystem* shoesCelebration() const { return shoes_celebration; }
    engine::ParticleSystem* sofaCelebration() const { return sofa_celebration; }
    int menuState() const { return menu_.state(); }

  private:
    void buildRoom();
    void buildSettingsMenu();
    void showFinishedPlaces();
    void markPlaceFinished(uint8_t& doneMarker, uint8_t& particleMarker,
                           engine::ParticleSystem* celebration);
    // Six 0.5 s scale-tos, then the next link.
    engine::ActionPtr pulse(void (shoes_backview::*then)());
    void leaveForTask(engine::Scene* task, engine::ParticleSystem* sparkle);

    unsigned dirty_voice_id = 0;

    engine::Sprite* sofa_cloth = nullptr;
    engine::Sprite* pink_ground = nullptr;
    engine::Sprite* table_cloth = nullptr;
    engine::Sprite* messy_sofa = nullptr;
    engine::Sprite* messy_shoes = nullptr;
    engine::Sprite* shoe_box = nullptr;
    tidytot::HubMenu menu_;
    engine::ParticleSystem* sofa_sparkle = nullptr;
    engine::ParticleSystem* shoes_sparkle = nullptr;
    engine::ParticleSystem* sofa_celebration = nullptr;
    engine::ParticleSystem* shoes_celebration = nullptr;
};
