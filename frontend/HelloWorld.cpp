// HelloWorld.cpp - the title screen: layout and intro, the four touch targets,
// the sound toggle by notes, the language pop-up and the back key.
#include "frontend/HelloWorld.h"

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/languages.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {
using engine::Vec2;

// Timings of the intro and the buttons.
constexpr float kTitleVoiceAt = 1.5f;
// Touch opens once the entrances are over: the longest, the child's, lasts 1.5 + 0.5 + 0.5 + 0.5 =
// 3.0 s.
constexpr float kTouchOnAt = 3.5f;
// The same gap as between kTitleVoiceAt and kTouchOnAt, 3.5 - 1.5 = 2.0 s, so the voice gets equal
// time after a logo tap.
constexpr float kTouchOnAfterLogo = 2.0f;
constexpr float kCoverAgainAfterLogo = 2.5f;
constexpr float kButtonDelay = 1.0f;  // play -> map, language -> pop-up, back key off
// Above the notes (100) and the cover (10), so the pop-up lies over both.
constexpr int kPopupZ = 1000;
constexpr int kNotesZ = 100;
constexpr int kCoverZ = 10;

constexpr Vec2 kLogoStart{640, 2000};
constexpr Vec2 kLogoRest{323, 438};
constexpr Vec2 kLogoHop{500, 438};
constexpr Vec2 kCoverPosition{323, 430};
constexpr Vec2 kLightStart{335, 1508}, kLightRest{335, 358};
constexpr Vec2 kPlayStart{697, -281}, kPlayRest{697, 281};
constexpr Vec2 kShadowStart{697, -383}, kShadowRest{701, 128};
// Start and rest differ by (1000, 800): the button flies in on a diagonal from the upper right.
constexpr Vec2 kLanguageStart{1971, 1511}, kLanguageRest{971, 711};
constexpr Vec2 kOffstage{-1300, 1500};  // the child and its eyes fly in from here
constexpr Vec2 kBabyLand{710, 477}, kBabyRest{906, 271};
constexpr Vec2 kLeftEyeRest{867, 310}, kRightEyeRest{943, 310};
constexpr Vec2 kSoundStart{1888, 157}, kSoundRest{888, 157};
constexpr const char* kNoteFiles[3] = {"note_lightBlue.plist", "note_green.plist",
                                       "note_pink.plist"};
// Close to the sound button's rest point (888, 157): the notes stop 12 to 16 units to its right
// and 3 above it.
constexpr Vec2 kNoteRest[3] = {{904, 160}, {900, 160}, {904, 160}};

// Absolute angles for spin(), one per 0.1 s step. The last has to be 0, or the button would stay
// tilted after a press.
constexpr std::array<float, 5> kPlaySpin = {180, 100, -180, -100, 0};
constexpr std::array<float, 5> kSoundSpin = {18, 10, -18, -10, 0};
constexpr std::array<float, 5> kLanguageSpin = {180, 100, -180, -100, 0};

// Two scale-tos of 0.5 s, forever: a gentle pulse.
engine::ActionPtr pulse(Vec2 big, Vec2 rest) {
    // One beat takes 1 s. The scales are absolute, so callers pass values that already include the
    // screen scale.
    return engine::repeatForever(engine::sequence(engine::scaleTo(0.5f, big.x, big.y),
                                                  engine::scaleTo(0.5f, rest.x, rest.y)));
}

// Hidden for 3 s, then the three eye frames.
engine::ActionPtr blink(std::vector<std::string> frames) {
    // With three frames a round lasts 3.3 s: 3 s hidden, then 3 x 0.1 s in view. Because hide()
    // comes first, a sprite given this action is invisible for its first 3 s.
    return engine::repeatForever(engine::sequence(engine::hide(), engine::delayTime(3),
                                                  engine::show(),
                                                  engine::animate(std::move(frames), 0.1f)));
}

// Expects a system at scale 0: it stays unseen for 0.7 s, then grows for 0.3 s. With a screen
// scale of (1, 1) it ends at (0.7, 1.4).
engine::ActionPtr coverGrow() {
    const Vec2 full = tidytot::fullScale();
    return engine::sequence(engine::delayTime(0.7f),
                            engine::scaleTo(0.3f, 0.7f * full.x, 1.4f * full.y));
}
}  // namespace

bool HelloWorld::init() {
    setBackKeyEnabled(true);
    if (!Layer::init()) return false;
    setTouchEnabled(false);

    // Has to come before buildLayout(), which picks the logo image by LanguageID.
    LanguageID = tidytot::decideLanguageID();

    demoClass::ZELPromotion_ShowMoreButton();
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    demoClass::ZELPromotion_ShowHomeScreenPopup(true);

    // The language pop-up reads this when its close button is pressed: at 1 it brings the
    // home-screen popup back, at the map's 1000 it does not.
    which_phase = 1;
    sendScreenName();

    buildLayout();
    // Only after buildLayout(), which fills notes_: the pointers are used unchecked.
    setNotesRunning(music == 1);

    // title_sound turns touch off, so it must run before touch_true. Were the two times swapped,
    // the screen would stay deaf to touches after the intro.
    scheduleOnce(&HelloWorld::title_sound, kTitleVoiceAt);
    scheduleOnce(&HelloWorld::touch_true, kTouchOnAt);
    startViewScale();
    return true;
}

// Positions are in design units and go through design(). There are two kinds of scale: full
// stretches each axis on its own, u is one factor for both. Actions started separately on one node
// run side by side, so a sprite can fly in and pulse at the same time.
void HelloWorld::buildLayout() {
    using namespace engine;
    using tidytot::design;
    const Vec2 full = tidytot::fullScale();
    const float u = tidytot::uniformScale();
    const Vec2 uniform{u, u};
    const Vec2 bigUniform{1.1f * u, 1.1f * u};

    auto* background = Sprite::create("background_sound.png");
    background->setPosition(design(512, 384));
    background->setScale(full.x, full.y + 0.25f);
    addChild(background, 0);

    demoClass::My_LanguageCodeIs(LanguageID);
    logo_ = Sprite::create(tidytot::titleLogoImage(LanguageID));
    logo_->setPosition(design(kLogoStart));
    logo_->setScale(full.x, full.y);
    addChild(logo_, 0);
    // One ease wraps the whole 0.5 + 0.3 + 0.3 = 1.1 s sequence, not each step. The logo arrives
    // at x 323, hops right to 500 and hops back.
    logo_->runAction(
        easeRate(sequence(moveTo(0.5f, design(kLogoRest)), jumpTo(0.3f, design(kLogoHop), 100, 1),
                          jumpTo(0.3f, design(kLogoRest), 100, 1)),
                 50));
    logo_->runAction(repeatForever(liquid(15, 100, 171, 5, 5)));

    light_ = Sprite::create("light_start.png");
    light_->setPosition(design(kLightStart));
    // With the anchor at the bottom centre the position is the foot of the light, and the change
    // of width below spreads evenly to both sides.
    light_->setAnchorPoint({0.5f, 0});
    light_->setScale(full.x, full.y);
    addChild(light_, 0);
    light_->runAction(easeElasticIn(moveTo(1, design(kLightRest)), 10));
    light_->runAction(
        repeatForever(sequence(scaleTo(1, 1.1f * full.x, full.y), scaleTo(1, full.x, full.y))));

    play_ = Sprite::create("play_start.png");
    play_->setPosition(design(kPlayStart));
    play_->setScale(u);
    addChild(play_, 0);
    play_->runAction(easeBounceIn(moveTo(1.5f, design(kPlayRest))));
    // Two half turns make 360 degrees in 0.8 s, so the button is upright again before its 1.5 s
    // flight ends.
    play_->runAction(repeat(rotateBy(0.4f, 180), 2));
    play_->runAction(pulse(bigUniform, full));

    playShadow_ = Sprite::create("play-shadow.png");
    playShadow_->setPosition(design(kShadowStart));
    playShadow_->setScale(full.x, full.y);
    addChild(playShadow_, 0);
    playShadow_->runAction(easeBounceIn(moveTo(1.5f, design(kShadowRest))));

    languageButton_ = Sprite::create("multy_start.png");
    languageButton_->setPosition(design(kLanguageStart));
    languageButton_->setScale(u);
    addChild(languageButton_, 0);
    languageButton_->runAction(easeBackIn(moveTo(2.3f, design(kLanguageRest))));
    languageButton_->runAction(pulse(bigUniform, full));

    baby_ = Sprite::create("baby_start.png");
    baby_->setPosition(design(kOffstage));
    baby_->setAnchorPoint({0.5f, 0.5f});
    baby_->setScale(full.x, full.y);
    addChild(baby_, 0);
    // Fly in for 1.5 s, hop twice on the spot, leap to the rest point, then one small hop there.
    // The child reaches its rest point at 2.5 s and is still at 3.0 s.
    baby_->runAction(
        sequence(moveTo(1.5f, design(kBabyLand)), jumpTo(0.5f, design(kBabyLand), 50, 2),
                 jumpTo(0.5f, design(kBabyRest), 400, 1), jumpTo(0.5f, design(kBabyRest), 50, 1)));

    leftEye_ = Sprite::create("baby_eye_ani_L_01png.png");
    leftEye_->setPosition(design(kOffstage));
    leftEye_->setScale(full.x, full.y);
    addChild(leftEye_, 0);
    // The eyes fly straight to where the face will be and get there at 1.5 s, a second before the
    // child. This goes unseen, since blink() keeps them hidden for 3 s, until the child has
    // stopped.
    leftEye_->runAction(moveTo(1.5f, design(kLeftEyeRest)));
    leftEye_->runAction(
        blink({"baby_eye_ani_L_01png.png", "baby_eye_ani_L_02.png", "baby_eye_ani_L_03.png"}));

    rightEye_ = Sprite::create("baby_eye_ani_R_01.png");
    rightEye_->setPosition(design(kOffstage));
    rightEye_->setScale(full.x, full.y);
    addChild(rightEye_, 0);
    rightEye_->runAction(moveTo(1.5f, design(kRightEyeRest)));
    rightEye_->runAction(
        blink({"baby_eye_ani_R_01.png", "baby_eye_ani_R_02.png", "baby_eye_ani_R_03.png"}));

    soundButton_ = Sprite::create("sound_start.png");
    soundButton_->setPosition(design(kSoundStart));
    soundButton_->setScale(full.x, full.y);
    addChild(soundButton_, 0);
    soundButton_->runAction(easeBackIn(moveTo(2.5f, design(kSoundRest))));
    soundButton_->runAction(pulse(bigUniform, uniform));

    for (int i = 0; i < 3; ++i) {
        notes_[i] = ParticleSystem::create(kNoteFiles[i]);
        notes_[i]->setPosition(design(kSoundStart));
        notes_[i]->setScale(full.x, full.y);
        addChild(notes_[i], kNotesZ);
        // Same start, ease and 2.5 s as the sound button, so the notes travel along with it.
        notes_[i]->runAction(easeBackIn(moveTo(2.5f, design(kNoteRest[i]))));
    }

    cover_ = ParticleSystem::create("coverTitle.plist");
    cover_->setPosition(design(kCoverPosition));
    // coverGrow() relies on this zero: the cover must not show while the logo is still flying in.
    cover_->setScale(0);
    addChild(cover_, kCoverZ);
    cover_->runAction(coverGrow());
}

void HelloWorld::setNotesRunning(bool running) {
    for (engine::ParticleSystem* note : notes_) {
        if (running)
            note->resetSystem();
        else
            note->stopSystem();
    }
}

// --- timed steps ---------------------------------------------------------------------

void HelloWorld::title_sound() {
    engine::audio().playEffect("tidy tot home.mp3");
    // Whoever calls this must also have a touch_true pending, as init() and the logo tap do;
    // nothing here turns touch on again.
    setTouchEnabled(false);
}

void HelloWorld::particle_true() {
    // The hidden cover would simulate for ever: one cover at a time.
    if (cover_ && cover_->parent() == this) removeChild(cover_);
    // cover_ takes the new system right after the old one was removed, so it does not keep
    // pointing at a removed node.
    cover_ = engine::ParticleSystem::create("coverTitle.plist");
    cover_->setPosition(tidytot::design(kCoverPosition));
    cover_->setScale(0);
    cover_->runAction(coverGrow());
    cover_->setVisible(true);
    addChild(cover_, kCoverZ);
}

void HelloWorld::play_button_scene_replace() {
    tidytot::openScene(tidytot::makeMapScene());
}

void HelloWorld::multi_language_scene_replace() {
    if (isLeaving()) return;  // no pop-up on the way out
    // From here the back key closes the pop-up. The pop-up resets the flag itself on close, on a
    // pick and in its destructor.
    var_lang_open = 1;
    engine::Layer* popup = tidytot::makeLanguagePopup();
    // Kept in the shared variable because the pop-up's destructor clears it there; onBackKey()
    // then cannot meet a pointer to a destroyed pop-up.
    lang = popup;
    if (popup) addChild(popup, kPopupZ);
}

void HelloWorld::keyback_Touch() {
    // Due after the same 1 s as the pop-up, so the key comes back when there is something for it
    // to close.
    setBackKeyEnabled(true);
}

// --- touches -------------------------------------------------------------------------

void HelloWorld::spin(engine::Node* button, const std::array<float, 5>& angles) {
    using namespace engine;
    const Vec2 full = tidytot::fullScale();
    // Five turns and two scale steps, 7 x 0.1 = 0.7 s: the press is played out before the 1 s
    // kButtonDelay has passed.
    button->runAction(sequence(rotateTo(0.1f, angles[0]), rotateTo(0.1f, angles[1]),
                               rotateTo(0.1f, angles[2]), rotateTo(0.1f, angles[3]),
                               rotateTo(0.1f, angles[4]), scaleTo(0.1f, 1.2f * full.x, full.y),
                               scaleTo(0.1f, tidytot::uniformScale())));
}

void HelloWorld::toggleSound() {
    // music is the shared on/off flag, which the map reads as well. A value other than 0 or 1
    // changes nothing here.
    if (music == 0) {
        engine::log("in music 0");
        engine::audio().playEffect("other button.mp3");
        engine::audio().setBackgroundMusicVolume(0.3f);
        // Music paused meanwhile (the background, the map with sound off) plays again.
        if (!engine::audio().isBackgroundMusicPlaying()) engine::audio().resumeBackgroundMusic();
        engine::audio().setEffectsVolume(1.0f);
        setNotesRunning(true);
        music = 1;
        engine::log("Sound is on....");
    } else if (music == 1) {
        // Switching off mutes the background track without pausing it, and leaves the effects
        // volume alone, so button sounds are still heard.
        engine::audio().setBackgroundMusicVolume(0);
        engine::log("Sound is off....");
        setNotesRunning(false);
        music = 0;
    }
}

void HelloWorld::onTouchesBegan(const engine::TouchSet& touches) {
    const auto p = touchPoint(touches, tidytot::TouchStage::Began);
    if (!p) return;

    // Four separate tests, not an else chain: a touch where two bounding boxes overlap presses
    // both.
    if (logo_->boundingBox().containsPoint(*p)) {
        logo_->runAction(engine::sequence(engine::scaleTo(0.5f, 1, 0), engine::scaleTo(0.5f, 0, -1),
                                          engine::scaleTo(0.5f, 1, 1)));
        // This turns touch off, so the logo cannot be tapped again while its 1.5 s flip runs;
        // touch returns after 2 s.
        title_sound();
        scheduleOnce(&HelloWorld::touch_true, kTouchOnAfterLogo);
        // Only hidden for now. cover_ stays valid until particle_true() swaps it 2.5 s later.
        cover_->setVisible(false);
        scheduleOnce(&HelloWorld::particle_true, kCoverAgainAfterLogo);
    }
    if (play_->boundingBox().containsPoint(*p)) {
        // Leaving: no language pop-up may open on the way out.
        unschedule(&HelloWorld::multi_language_scene_replace);
        // If the language button was pressed just before, the back key is off; dropping this timer
        // keeps it off while the screen is left.
        unschedule(&HelloWorld::keyback_Touch);
        spin(play_, kPlaySpin);
        engine::audio().playEffect("play button.mp3");
        auto* stars = engine::ParticleSystem::create("star_dressup.plist");
        stars->setPosition(play_->position());
        tidytot::setFullScale(stars);
        addChild(stars, kNotesZ);
        scheduleLeaving(&HelloWorld::play_button_scene_replace, kButtonDelay);
    }
    if (soundButton_->boundingBox().containsPoint(*p)) {
        spin(soundButton_, kSoundSpin);
        toggleSound();
    }
    if (languageButton_->boundingBox().containsPoint(*p)) {
        spin(languageButton_, kLanguageSpin);
        scheduleOnce(&HelloWorld::multi_language_scene_replace, kButtonDelay);
        // For the next second var_lang_open is still 0, so a back press would be handled as if no
        // pop-up were coming.
        setBackKeyEnabled(false);
        scheduleOnce(&HelloWorld::keyback_Touch, kButtonDelay);
        engine::audio().playEffect("other button.mp3");
    }
}

// --- back key ------------------------------------------------------------------------

void HelloWorld::onBackKey() {
    if (var_lang_open == 1) {
        var_lang_open = 0;
        // lang is shared between screens, so the parent test makes sure the pop-up lies on this
        // one before it is removed.
        if (lang && lang->parent() == this) removeChild(lang);
        // The pop-up switched the home-screen popup off and hid the More button in its init();
        // these three calls bring them back, as its own close button does.
        demoClass::ZELPromotion_ShowHomeScreenPopup(false);
        demoClass::ZELPromotion_ShowHomeScreenPopup(true);
        demoClass::ZELPromotion_ShowMoreButton();
        engine::log("Back Key Click in tag");
    } else {
        engine::log("Back Key Click in else");
        demoClass::getInstance();
    }
}

// The map and the language pop-up reach this screen through makeTitleScene() and do not name the
// class.
TIDYTOT_REGISTER_SCREEN(HelloWorld, tidytot::ScreenRole::Title, tidytot::Level::ShoeRoom)
