// The painters: named drawing functions that the picture manifest refers to.
// Each paint_*.cpp file registers its own painters; a manifest row names one
// and gives it a size, colours and a label.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "draw.h"

namespace assetgen {

using Painter = std::function<void(Canvas&)>;

class PainterRegistry {
  public:
    void add(const std::string& name, Painter painter);
    const Painter* find(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    std::map<std::string, Painter> painters_;
};

// All painters of the game, built once.
const PainterRegistry& painters();

void registerUiPainters(PainterRegistry& r);
void registerTextPainters(PainterRegistry& r);
void registerRoomPainters(PainterRegistry& r);
void registerFurniturePainters(PainterRegistry& r);
void registerItemPainters(PainterRegistry& r);
void registerCharacterPainters(PainterRegistry& r);
void registerMapPainters(PainterRegistry& r);
void registerFxPainters(PainterRegistry& r);
void registerIconPainters(PainterRegistry& r);

}  // namespace assetgen
