// The painter registry.
#include "painters.h"

namespace assetgen {

// A name added twice keeps the later painter, because operator[] overwrites the entry.
void PainterRegistry::add(const std::string& name, Painter painter) {
    painters_[name] = std::move(painter);
}

// Null for an unknown name; otherwise a pointer into the map, which adding other names leaves
// valid.
const Painter* PainterRegistry::find(const std::string& name) const {
    auto it = painters_.find(name);
    return it == painters_.end() ? nullptr : &it->second;
}

std::vector<std::string> PainterRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, painter] : painters_)
        out.push_back(name);
    return out;
}

const PainterRegistry& painters() {
    // The lambda runs on the first call only. A name shared by two groups goes to the group
    // registered later.
    static const PainterRegistry registry = [] {
        PainterRegistry r;
        registerUiPainters(r);
        registerTextPainters(r);
        registerRoomPainters(r);
        registerFurniturePainters(r);
        registerItemPainters(r);
        registerCharacterPainters(r);
        registerMapPainters(r);
        registerFxPainters(r);
        registerIconPainters(r);
        return r;
    }();
    return registry;
}

}  // namespace assetgen
