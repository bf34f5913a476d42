// hub_screen.cpp - a room hub run from its tables: prologue, finished spots,
// the bar, opening a task, the menu, the celebration and leaving the level.
#include "app/hub_screen.h"

#include "app/demoClass.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace tidytot {

// --- set-up prologue ---------------------------------------------------------------

bool HubScreen::hubPrologue(const HubDesc& desc) {
    // Kept as a pointer, so the description and the tables its spans refer to must outlive the
    // hub. It has to be set before the layout, because the menu builder reads desc_->menu.
    desc_ = &desc;
    setBackKeyEnabled(true);
    if (desc.popupCallFirst) {
        demoClass::ZELPromotion_ShowHomeScreenPopup(false);
        demoClass::ZELPromotion_HideMoreButton();
    } else {
        demoClass::ZELPromotion_HideMoreButton();
        demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    }
    setProgressCount(0);
    if (desc.stopsEffectsFirst) engine::audio().stopAllEffects();
    if (!Layer::init()) return false;
    setTouchEnabled(false);
    sendScreenName();
    startViewScale();

    // Sized before the layout, which writes into it by row number: each row number must be below
    // the number of layout rows.
    rows_.assign(desc.layout.size(), nullptr);
    layOutRows(this, desc.layout, rows_, [this] {
        return menu_.build(this, desc_->menu, [this] {
            // This runs on a home press, long after the prologue has returned, so it reads the
            // description through desc_ and not through the parameter.
            unscheduleAllCallbacks();
            if (desc_->leavingStopsEverything) stopAllActions();
            stopHubVoices();
            resetLevelState(traits().level);
        });
    });
    startHubMusic();

    // Starts true and is cleared by one unfinished task, but the loop goes on. With three spots
    // and only the second unfinished, the first and third are shown tidy, the bar moves two steps
    // and the result is false. An empty spot table counts as done.
    house_done_ = true;
    for (const HubSpot& spot : desc.spots) {
        if (!taskFinished(spot.task)) {
            house_done_ = false;
            continue;
        }
        showTidy(spot);
        countFinishedSpot(spot);
    }
    if (house_done_) {
        storeLevelComplete();
        setTouchEnabled(true);
    }
    return true;
}

void HubScreen::startHubMusic() {
    engine::audio().stopBackgroundMusic();
    engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
    // With music off the loop still runs, at volume 0, so the sound switch can bring it back by
    // raising the volume.
    applyMusicVolume();
}

// --- finished spots ----------------------------------------------------------------

void HubScreen::showTidy(const HubSpot& spot) {
    const float u = uniformScale();
    // Changes are applied in table order, so where two entries set the same property of a row, the
    // later one wins.
    for (const RowChange& c : spot.whenTidy) {
        engine::Node* node = row(c.row);
        switch (c.change) {
            case Tidying::Hide:
                // Stopped first, because a running scale action would overwrite the 0 on its next
                // step.
                node->stopAllActions();
                node->setScale(0);
                node->setVisible(false);
                break;
            case Tidying::HideKeepScale:
                node->stopAllActions();
                node->setVisible(false);
                break;
            case Tidying::Fade:
                node->stopAllActions();
                node->setScale(0);
                node->setOpacity(0);
                break;
            case Tidying::Show:
                node->setVisible(true);
                break;
            case Tidying::Grow:
                node->setScale(u);
                break;
        }
    }
}

void HubScreen::countFinishedSpot(const HubSpot& spot) {
    advanceProgress();
    const TaskSpot& contract = taskSpot(spot.task);
    *contract.doneMarker = 1;
    // The marker lives in the task's contract and not in the hub, so a hub built again while it is
    // still 1 skips the particles and their sound.
    if (*contract.particleMarker == 0) {
        *contract.particleMarker = 1;
        row(spot.particles)->setVisible(true);
        engine::audio().playEffect("sub screen particle.mp3");
    }
}

void HubScreen::storeLevelComplete() {
    // A new Level needs its own case: without one nothing would be stored, though the flush would
    // still run.
    switch (traits().level) {
        case Level::ShoeRoom:
            engine::settings().setInt(keys::kCompletlevel, 5);
            break;
        case Level::LivingRoom:
            engine::settings().setInt(keys::kCompletlevel_2, 6);
            break;
        case Level::Bedroom:
            engine::settings().setInt(keys::kCompletlevel_3, 7);
            break;
    }
    engine::settings().flush();
}

// --- touches: one way to open a task -------------------------------------------------

bool HubScreen::onSpot(const HubSpot& spot, engine::Vec2 p) const {
    // spotContains takes the point in the parent's space and p is in the hub's, so hotspots have
    // to be rows placed directly on the hub, not child rows.
    for (int r : spot.hotspots)
        if (spotContains(row(r), p)) return true;
    return false;
}

void HubScreen::onTouchesBegan(const engine::TouchSet& touches) {
    const auto p = touchPoint(touches, TouchStage::Began);
    // There is no point for an empty touch set or a layer transform that has no inverse, and desc_
    // is null until hubPrologue has run.
    if (!p || !desc_) return;
    for (const HubSpot& spot : desc_->spots) {
        // A hit on a spot whose task fails taskUntouched does not end the search, so an
        // overlapping spot later in the table can still open.
        if (onSpot(spot, *p) && taskUntouched(spot.task)) {
            openTask(spot);
            return;
        }
    }
}

void HubScreen::openTask(const HubSpot& spot) {
    // Not built: the hub stays as it is. Otherwise its input is closed until the switch.
    if (!openScene(makeScene(taskSpot(spot.task).name))) return;
    stopHubVoices();
    unscheduleAllCallbacks();
    if (desc_->leavingStopsEverything) stopAllActions();
    if (spot.sparkle >= 0) row(spot.sparkle)->setVisible(true);
    engine::audio().playEffect("object particle.mp3");
    if (spot.openLog) engine::log(spot.openLog);
}

// --- voices, the menu, the celebration, leaving -------------------------------------------

void HubScreen::sayRoomDirty(const char* voice) {
    // The id lets stopHubVoices stop just this effect. A second call overwrites it, and then only
    // the later voice can be stopped by it.
    dirty_voice_id_ = engine::audio().playEffect(voice);
}

void HubScreen::sayHouseDone(const char* voice) {
    done_voice_id_ = engine::audio().playEffect(voice);
}

void HubScreen::stopHubVoices() {
    // The id is still 0 if no voice has been played, and the call is made all the same.
    engine::audio().stopEffect(dirty_voice_id_);
    if (desc_ && desc_->leavingStopsEverything) engine::audio().stopEffect(done_voice_id_);
}

void HubScreen::menu_action(engine::MenuItemImage* button) {
    menu_.press(button);
}

void HubScreen::setting_method() {
    menu_.toggle();
}

void HubScreen::Hide_Show_Setting_Button() {
    menu_.Hide_Show_Setting_Button();
}

void HubScreen::showHouseFinish() {
    addFullScaleParticles(this, "PressView_Finish1Par.plist", {510, 270});
    engine::audio().playEffect("main screen particle.mp3");
    // Uses the buttons made by the menu builder, so hubPrologue must have succeeded first.
    menu_.openWithPulsingHome();
}

void HubScreen::onBackKey() {
    // Reset before makeMapScene, so the map is built after the reset. With the home button the
    // order is the reverse, since leave runs after openScene.
    resetLevelState(traits().level);
    engine::audio().stopAllEffects();
    openScene(makeMapScene());
}

}  // namespace tidytot
