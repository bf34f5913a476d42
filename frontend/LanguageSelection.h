// LanguageSelection.h - the language pop-up the title screen and the level map
// lay over themselves: a backdrop that swallows touches, a close button and
// eleven language buttons. A pick is stored and opens a new title screen.
#pragma once

#include <array>

#include "app/languages.h"
#include "app/scene_layer.h"

class LanguageSelection : public tidytot::Screen<LanguageSelection> {
  public:
    static constexpr int kBackdropTag = 1000;
    static constexpr int kCloseTag = 1001;

    ~LanguageSelection() override;
    const char* className() const override { return "LanguageSelection"; }
    bool init() override;

    // Every button's callback, by tag: close, a language, the backdrop.
    void Button_TouchMethod(engine::MenuItemImage* button);
    // End of a pick: tell the host the platform number, open a new title screen.
    void HomePage();
    // Every frame: undo the view scale of the screen it lies on.
    void coverWholeScreen();

  private:
    engine::MenuItemImage* makeButton(const std::string& image, int tag);

    engine::MenuItemImage* backdrop_ = nullptr;
    engine::Menu* backdropMenu_ = nullptr;
    engine::MenuItemImage* close_ = nullptr;
    engine::Menu* closeMenu_ = nullptr;
    std::array<engine::MenuItemImage*, tidytot::kLanguageCount> languageButtons_{};
    std::array<engine::Menu*, tidytot::kLanguageCount> languageMenus_{};
    bool homePageDone_ = false;
};
