// hub_menu.cpp - the hubs' settings menu: the column of home and sound under
// the settings button, its moves, and what each button does.
#include "app/hub_menu.h"

#include <utility>

#include "app/scene_layer.h"
#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace tidytot {
namespace {
// Offsets from the menu's origin, the window centre.
constexpr engine::Vec2 kRest{468, 338};
// The open column hangs below the settings button at 338: home 88 lower, sound 178 lower.
constexpr engine::Vec2 kHomeOpen{468, 250};
constexpr engine::Vec2 kSoundOpen{468, 160};
// Closing gathers both buttons 28 below the settings button, so a later opening starts from here
// and not from kRest.
constexpr engine::Vec2 kClosedAt{468, 310};
constexpr float kMoveDelay = 0.1f;
constexpr float kMove = 1.0f;
constexpr float kEntranceStep = 0.5f;
constexpr float kHomePulsePause = 1.0f;
constexpr const char* kButtonSound = "other button.mp3";

void setButtonScale(engine::MenuItemImage* button, bool full) {
    if (full) {
        setFullScale(button);
    } else {
        button->setScale(uniformScale());
    }
}
}  // namespace

engine::Menu* HubMenu::build(engine::Layer* hub, const HubMenuDesc& desc,
                             std::function<void()> leave) {
    desc_ = desc;
    leave_ = std::move(leave);
    state_ = kClosed;
    // The buttons keep a raw pointer to this object, so it must stay alive as long as they can be
    // pressed.
    auto act = [this](engine::MenuItemImage* b) { press(b); };
    auto button = [&](const char* image, int tag, bool full) {
        auto* item = engine::MenuItemImage::create(image, image, act);
        item->setTag(tag);
        setButtonScale(item, full);
        item->setPosition(design(kRest));
        return item;
    };
    home_ = button("Menu.png", kHomeTag, desc.homeFullScale);
    sound_ = button(soundSwitchImage(), kSoundTag, false);
    settings_ = button("Setting.png", kSettingsTag, desc.settingsFullScale);
    // Visible and enabled are separate switches: open() shows the pair at once, but enabling waits
    // for the end of the move.
    for (engine::MenuItemImage* hidden : {home_, sound_}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    if (desc.settingsStart != engine::Vec2{}) {
        const engine::Vec2 full = fullScale();
        const float u = uniformScale();
        settings_->setPosition(design(desc.settingsStart));
        // After the slide the button flattens to (full.x, 0), turns through a mirrored edge at (0,
        // -full.y) and opens to (u, u). The four steps take 2 s in all.
        settings_->runAction(engine::sequence(
            engine::moveTo(kEntranceStep, design(kRest)), engine::scaleTo(kEntranceStep, full.x, 0),
            engine::scaleTo(kEntranceStep, 0, -full.y), engine::scaleTo(kEntranceStep, u, u)));
    }
    engine::Menu* menu = engine::Menu::create({home_, sound_, settings_});
    menu->setPosition(design(kDesignWidth / 2, kDesignHeight / 2));
    hub->addChild(menu, 0);
    return menu;
}

void HubMenu::press(engine::MenuItemImage* button) {
    logMenuTag(button);
    switch (button->tag()) {
        case kSettingsTag:
            // Without this, a quick second press would run two wobbles on the same scale. It also
            // cuts off an entrance that is still running.
            if (desc_.stopsActionsFirst) settings_->stopAllActions();
            pressWobble(settings_);
            engine::audio().playEffect(kButtonSound);
            toggle();
            break;
        case kHomeTag:
            // The flag only moves the call: one of the two openScene lines runs for each press,
            // never both.
            if (desc_.homeOpensMapFirst) openScene(makeMapScene());
            engine::audio().playEffect(kButtonSound);
            if (desc_.stopsActionsFirst) {
                home_->setEnabled(false);
                // This also ends the endless pulse from openWithPulsingHome, which would otherwise
                // compete with the wobble for the scale.
                home_->stopAllActions();
            }
            pressWobble(home_);
            if (!desc_.homeOpensMapFirst) openScene(makeMapScene());
            if (leave_) leave_();
            break;
        case kSoundTag:
            if (desc_.stopsActionsFirst) sound_->stopAllActions();
            pressWobble(sound_);
            toggleSound(sound_);  // plays "other button.mp3" itself
            // toggleSound has already flipped music, so 1 here means that this very press turned
            // the sound on.
            if (desc_.soundOnEffect && music == 1) engine::audio().playEffect(desc_.soundOnEffect);
            break;
        default:
            break;
    }
}

void HubMenu::toggle() {
    if (state_ == kClosed) {
        open();
    } else if (state_ == kOpen) {
        close();
    }
}

void HubMenu::open() {
    // The state changes before the move starts, so a further settings press and the callback at
    // the end both see the new direction.
    state_ = kOpen;
    for (engine::MenuItemImage* b : {home_, sound_}) {
        // Drops a closing move still under way together with its final callback, so that only the
        // new move drives the buttons.
        b->stopAllActions();
        b->setVisible(true);
    }
    moveColumn(kHomeOpen, kSoundOpen, true);
}

void HubMenu::close() {
    state_ = kClosed;
    for (engine::MenuItemImage* b : {home_, sound_}) {
        if (desc_.stopsActionsFirst) b->stopAllActions();
        // Disabled before the move, so neither button takes a press on its way back.
        b->setEnabled(false);
    }
    moveColumn(kClosedAt, kClosedAt, false);
}

void HubMenu::moveColumn(engine::Vec2 homeTo, engine::Vec2 soundTo, bool opening) {
    auto move = [opening](engine::Vec2 to) {
        engine::ActionPtr m = engine::moveTo(kMove, design(to));
        return opening ? engine::easeBackOut(std::move(m)) : engine::easeBackIn(std::move(m));
    };
    home_->runAction(engine::sequence(engine::delayTime(kMoveDelay), move(homeTo)));
    // Both moves have the same delay and length, so one callback on the sound button marks the end
    // for the pair, after 0.1 + 1 = 1.1 s.
    sound_->runAction(engine::sequence(engine::delayTime(kMoveDelay), move(soundTo),
                                       engine::callFunc([this] { Hide_Show_Setting_Button(); })));
}

void HubMenu::Hide_Show_Setting_Button() {
    // Goes by the current state and not by which move has ended, so a callback left from an
    // earlier opening cannot enable the buttons of a closed menu.
    if (state_ == kClosed) {
        home_->setVisible(false);
        sound_->setVisible(false);
    } else if (state_ == kOpen) {
        home_->setEnabled(true);
        sound_->setEnabled(true);
    }
}

void HubMenu::openWithPulsingHome() {
    open();
    // Must follow open(), which stops home's actions. The move changes the position and the pulse
    // changes the scale, so they run side by side; one round lasts 1 s of pause and 0.5 s of
    // wobble.
    home_->runAction(engine::repeatForever(
        engine::sequence(engine::delayTime(kHomePulsePause), pressWobbleAction(uniformScale()))));
}

// --- the sound switch ----------------------------------------------------------------

const char* soundSwitchImage() {
    return music == 1 ? "Sound_On.png" : "Sound_Off.png";
}

void toggleSound(engine::MenuItemImage* button) {
    engine::audio().playEffect("other button.mp3");
    if (music == 1) {
        button->setNormalImage("Sound_Off.png");
        button->setSelectedImage("Sound_Off.png");
        // The music is silenced, not stopped, so switching it on again normally needs only the
        // volume.
        engine::audio().setBackgroundMusicVolume(0);
        music = 0;
    } else {
        button->setNormalImage("Sound_On.png");
        button->setSelectedImage("Sound_On.png");
        engine::audio().setBackgroundMusicVolume(0.3f);
        // Music paused meanwhile (the background, the map with sound off) plays again.
        if (!engine::audio().isBackgroundMusicPlaying()) engine::audio().resumeBackgroundMusic();
        music = 1;
    }
}

void logMenuTag(engine::MenuItemImage* button) {
    engine::logf("TAG %d", button->tag());
}

}  // namespace tidytot
