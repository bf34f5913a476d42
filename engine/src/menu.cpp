// menu.cpp - image buttons and their menus.
#include "engine/menu.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/director.h"

namespace engine {
namespace {
// Implements image buttons and the menu that routes a touch to them. A touch that begins on a
// usable item is claimed and the item is kept in pressed_; moving re-aims pressed_ at whatever
// item is now under the finger, and the end fires that item if the touch is still over it. itemAt
// does the hit test for these three steps. A registry of live menus lets isAlive check a pointer
// by address alone.
std::unordered_set<const Menu*>& liveMenus() {
    static std::unordered_set<const Menu*> set;
    return set;
}

bool visibleChain(const Node* node) {
    for (; node; node = node->parent())
        if (!node->isVisible()) return false;
    return true;
}
}  // namespace

MenuItemImage::MenuItemImage() {
    setAnchorPoint({0.5f, 0.5f});
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     Callback callback) {
    auto* item = new MenuItemImage();
    item->setNormalImage(normal);
    item->setSelectedImage(selected.empty() ? normal : selected);
    item->callback_ = std::move(callback);
    return item;
}

void MenuItemImage::setNormalImage(const std::string& image) {
    normal_ = image;
    normalTex_ = textureCache().get(image);
    // The normal picture sets the item's size and so its touch area; the selected one does not
    // change it.
    setContentSize(
        {static_cast<float>(normalTex_->width()), static_cast<float>(normalTex_->height())});
}

void MenuItemImage::setSelectedImage(const std::string& image) {
    selected_ = image;
    selectedTex_ = textureCache().get(image);
}

Texture* MenuItemImage::currentTexture() const {
    return selectedState_ && selectedTex_ ? selectedTex_ : normalTex_;
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    auto callback = callback_;  // the call-back may delete this item
    callback(this);
}

Menu::Menu() {
    liveMenus().insert(this);
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    setContentSize(Director::instance().winSize());
}

Menu::~Menu() {
    liveMenus().erase(this);
    Director::instance().releaseOwner(this);
}

bool Menu::isAlive(const Menu* menu) {
    return liveMenus().count(menu) != 0;
}

Menu* Menu::create(std::vector<MenuItemImage*> items) {
    auto* menu = new Menu();
    // A menu's items are placed relative to its position, which starts at the centre.
    Size win = Director::instance().winSize();
    // In a 960x640 window the menu stands at (480, 320), and as its size is set to zero below, an
    // item at (0, 0) lies at the centre.
    menu->setPosition({win.width * 0.5f, win.height * 0.5f});
    menu->setIgnoreAnchorForPosition(false);
    menu->setContentSize({0, 0});
    for (MenuItemImage* item : items)
        menu->addItem(item);
    return menu;
}

MenuItemImage* Menu::itemAt(Vec2 worldPoint) {
    const auto& kids = children();
    // Walks from the last child, so where items overlap the later one wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Node* child = *it;
        if (child->kind() != NodeKind::MenuItem) continue;
        auto* item = static_cast<MenuItemImage*>(child);
        if (!item->isVisible() || !item->isEnabled()) continue;
        AffineTransform world = item->nodeToWorldTransform();
        // A button shrunk to nothing claims nothing.
        if (std::fabs(world.determinant()) < 1e-9f) continue;
        // Needs the test above, as a zero determinant has no inverse. In the item's own
        // coordinates its rectangle is upright whatever its rotation or scale, and the edges
        // count, so (100, 40) hits a 100x40 item.
        Vec2 local = world.inverted().apply(worldPoint);
        Size s = item->contentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(const Touch& touch) {
    if (!enabled_ || !isRunning() || !visibleChain(this)) return false;
    MenuItemImage* item = itemAt(touch.location);
    if (!item) return false;
    pressed_ = item;
    item->setSelected(true);
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    MenuItemImage* item = itemAt(touch.location);
    // Also covers a finger still off the items, where both are null.
    if (item == pressed_) return;
    if (pressed_) pressed_->setSelected(false);
    pressed_ = item;
    if (pressed_) pressed_->setSelected(true);
}

void Menu::touchEnded(const Touch& touch) {
    MenuItemImage* item = pressed_;
    // Cleared before activate, whose callback may delete the menu; no member is used after that
    // call.
    pressed_ = nullptr;
    if (!item) return;
    // The item may have been removed meanwhile.
    const auto& kids = children();
    // Only the address is compared, so an item that is no longer a child is not read through.
    if (std::find(kids.begin(), kids.end(), item) == kids.end()) return;
    item->setSelected(false);
    if (itemAt(touch.location) == item) item->activate();
}

void Menu::touchCancelled(const Touch&) {
    if (pressed_) {
        const auto& kids = children();
        if (std::find(kids.begin(), kids.end(), pressed_) != kids.end())
            pressed_->setSelected(false);
    }
    pressed_ = nullptr;
}

}  // namespace engine
