// menu.h - image buttons grouped in menus.
//
//   auto* item = engine::MenuItemImage::create("Sound_On.png", "Sound_On.png",
//                                              [this](engine::MenuItemImage* b) { menu_action(b);
//                                              });
//   item->setTag(3);
//   auto* menu = engine::Menu::create({item});
//   menu->setPosition({512, 384});
//   addChild(menu);
//
// Menus see a touch before the layers. A menu claims a touch that begins on a
// visible, enabled item of a visible, enabled menu; a menu or item at scale 0
// claims nothing. A claimed touch never reaches the layers. The item shows its
// selected picture while pressed and fires when the touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class MenuItemImage : public Node {
  public:
    using Callback = std::function<void(MenuItemImage*)>;
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback callback);
    const char* className() const override { return "MenuItemImage"; }
    NodeKind kind() const override { return NodeKind::MenuItem; }

    void setNormalImage(const std::string& image);
    void setSelectedImage(const std::string& image);
    const std::string& normalImage() const { return normal_; }
    const std::string& selectedImage() const { return selected_; }
    // The picture shown now.
    Texture* currentTexture() const;
    const std::string& currentImage() const { return selectedState_ ? selected_ : normal_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setSelected(bool s) { selectedState_ = s; }
    bool isSelected() const { return selectedState_; }
    void setCallback(Callback c) { callback_ = std::move(c); }
    void activate();

  protected:
    MenuItemImage();

  private:
    std::string normal_, selected_;
    Texture* normalTex_ = nullptr;
    Texture* selectedTex_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selectedState_ = false;
};

class Menu : public Node {
  public:
    // Placed at the window centre; items are positioned relative to it.
    static Menu* create(std::vector<MenuItemImage*> items = {});
    const char* className() const override { return "Menu"; }
    NodeKind kind() const override { return NodeKind::Menu; }
    ~Menu() override;

    void addItem(MenuItemImage* item) { addChild(item); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Touch handling, called by the director. began returns whether it claims.
    bool touchBegan(const struct Touch& touch);
    void touchMoved(const struct Touch& touch);
    void touchEnded(const struct Touch& touch);
    void touchCancelled(const struct Touch& touch);

    static bool isAlive(const Menu* menu);

  protected:
    Menu();

  private:
    MenuItemImage* itemAt(Vec2 worldPoint);
    MenuItemImage* pressed_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
