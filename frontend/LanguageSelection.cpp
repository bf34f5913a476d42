// LanguageSelection.cpp - the language pop-up: layout, button presses, the pick.
#include "frontend/LanguageSelection.h"

#include <cstdio>

#include "app/demoClass.h"
#include "app/game_state.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/platform.h"

namespace {
using engine::Vec2;

constexpr Vec2 kBackdropPosition{512, 384};
// Added to the box's y in the backdrop's own coordinates, so it scales with the backdrop instead
// of going through design().
constexpr float kBoxRaise = 6;
constexpr Vec2 kClosePosition{821, 719};
constexpr float kLanguageButtonScale = 0.6f;
// Entry i belongs to Language_i.png and to tag i, and the tag is what gets stored as LanguageID.
// Moving an entry moves a button on screen; the language it picks stays tied to its index.
constexpr std::array<Vec2, tidytot::kLanguageCount> kLanguagePositions = {{
    {310, 639},
    {510, 639},
    {710, 639},  // Chinese, French, German
    {310, 475},
    {510, 475},
    {710, 475},  // Spanish, Russian, Korean
    {310, 311},
    {510, 311},
    {710, 311},  // Japanese, Dutch, Arabic
    {310, 157},
    {510, 157},  // Hindi, English
}};
}  // namespace

LanguageSelection::~LanguageSelection() {
    // Cleared only while it still points here, so destroying an older pop-up does not wipe the
    // pointer to a newer one.
    if (lang == this) lang = nullptr;
    // The flag means "the pop-up is showing": one that is gone shows nothing.
    var_lang_open = 0;
}

// Scheduled by init with interval 0, so a change of the host's view scale is followed while the
// pop-up is open. A parent scaled 0.8 by 0.5 gives 1.25 by 2 here, and the products are 1 again.
// Copying the parent's anchor makes both scales work about the same relative point.
void LanguageSelection::coverWholeScreen() {
    // The screen under the pop-up may be squeezed by the host's view scale; the
    // pop-up undoes it, so it covers the whole screen and takes every touch.
    const engine::Node* screen = parent();
    // init schedules this before the pop-up has been added to a screen, so there may be no parent
    // yet. A zero scale would divide by zero; the last scale is kept instead.
    if (!screen || screen->scaleX() == 0 || screen->scaleY() == 0) return;
    setAnchorPoint(screen->anchorPoint());
    setScale(1 / screen->scaleX(), 1 / screen->scaleY());
}

// Both button states share one image, and every button shares one callback that tells them apart
// by tag. The callback holds a bare this, so a button must not outlive its pop-up.
engine::MenuItemImage* LanguageSelection::makeButton(const std::string& image, int tag) {
    auto* button = engine::MenuItemImage::create(
        image, image, [this](engine::MenuItemImage* b) { Button_TouchMethod(b); });
    button->setTag(tag);
    return button;
}

bool LanguageSelection::init() {
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    demoClass::ZELPromotion_HideMoreButton();
    demoClass::My_LanguageCodeIs(LanguageID);

    if (!Layer::init()) return false;
    setTouchEnabled(true);
    schedule(&LanguageSelection::coverWholeScreen, 0);

    const float u = tidytot::uniformScale();
    backdrop_ = makeButton("PopUp_Bg.png", kBackdropTag);
    tidytot::setFullScale(backdrop_);
    backdropMenu_ = engine::Menu::create({backdrop_});
    backdropMenu_->setPosition(tidytot::design(kBackdropPosition));
    addChild(backdropMenu_);

    // The box is a child of the backdrop button, so it takes on its scale and vanishes with it
    // when the backdrop's menu shrinks to 0.
    auto* box = engine::Sprite::create("PopUp_Box.png");
    const engine::Size backdropSize = backdrop_->contentSize();
    box->setPosition({backdropSize.width * 0.5f, backdropSize.height * 0.5f + kBoxRaise});
    backdrop_->addChild(box);

    // Close, like each language, gets a menu of its own: the menu's position places the button,
    // and the menu can be scaled without touching the button's scale.
    close_ = makeButton("PopUp_Close.png", kCloseTag);
    close_->setScale(u);
    closeMenu_ = engine::Menu::create({close_});
    closeMenu_->setPosition(tidytot::design(kClosePosition));
    addChild(closeMenu_);

    // One index serves as image number, tag and position: i = 10 loads Language_10.png, carries
    // tag 10 and sits at (510, 157). The tags stay below kLanguageCount, clear of 1000 and 1001
    // for the backdrop and close.
    for (int i = 0; i < tidytot::kLanguageCount; ++i) {
        char image[32];
        std::snprintf(image, sizeof image, "Language_%d.png", i);
        languageButtons_[i] = makeButton(image, i);
        languageButtons_[i]->setScale(kLanguageButtonScale * u);
        languageMenus_[i] = engine::Menu::create({languageButtons_[i]});
        languageMenus_[i]->setPosition(tidytot::design(kLanguagePositions[i]));
        addChild(languageMenus_[i]);
    }
    return true;
}

void LanguageSelection::Button_TouchMethod(engine::MenuItemImage* button) {
    const int tag = button->tag();
    if (tag == kCloseTag) {
        demoClass::ZELPromotion_ShowMoreButton();
        var_lang_open = 0;
        if (which_phase == 1) {
            demoClass::ZELPromotion_ShowHomeScreenPopup(false);
            demoClass::ZELPromotion_ShowHomeScreenPopup(true);
        }
        engine::audio().playEffect("other button.mp3");
        // Hidden in place: menus at scale 0 claim no touch.
        closeMenu_->runAction(engine::scaleTo(0, 0));
        backdropMenu_->runAction(engine::scaleTo(0, 0));
        for (engine::Menu* menu : languageMenus_)
            menu->runAction(engine::scaleTo(0, 0));
        return;
    }
    if (tag >= 0 && tag < tidytot::kLanguageCount) {
        const float u = tidytot::uniformScale();
        LanguageID = tag;
        languageMenus_[tag]->runAction(engine::sequence(
            engine::scaleTo(0.1f, 0.4f * u), engine::scaleTo(0.1f, 0.5f * u),
            engine::scaleTo(0.1f, 0.6f * u), engine::callFunc([this] { HomePage(); })));
        // Both keys in one write: a language flagged as chosen always has its id.
        engine::settings().setBool(tidytot::keys::kIsLocalAppLanguage, true);
        engine::settings().setInt(tidytot::keys::kMyMultiLanguageID, tag);
        engine::settings().flush();
        engine::audio().playEffect("other button.mp3");
        var_lang_open = 0;
    }
    // The backdrop only swallows the touch.
}

void LanguageSelection::HomePage() {
    // Two quick picks: the first to finish opens the title screen.
    if (homePageDone_) return;
    homePageDone_ = true;
    LanguageID = tidytot::platformNumberOfIndex(LanguageID);
    demoClass::My_LanguageCodeIs(LanguageID);
    tidytot::openScene(tidytot::makeTitleScene());
}

TIDYTOT_REGISTER_LANGUAGE_POPUP(LanguageSelection)
