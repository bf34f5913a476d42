// hub_layout.h - a room hub's picture, particle and menu rows as one table,
// laid out in the table's order (later rows draw over earlier ones).
//
//   using namespace tidytot::layout_names;
//   const tidytot::LayoutRow kLayout[] = {
//       {kBackground, Picture, "room.png", {512, 384}},
//       {kTidyBox, Picture, "box.png", {875, 248}, Uniform, 0.5, 0.5, hidden},
//       {kMenu, Menu},
//   };
//   tidytot::layOutRows(this, kLayout, rows_, [this] { return buildMenu(); });
#pragma once

#include <functional>
#include <span>

#include "engine/geometry.h"
#include "engine/node.h"

namespace tidytot {

enum class RowKind { Picture, Particles, Menu };
enum class RowScale {
    Full,       // the full-screen scale
    FullTimes,  // full-screen x by factorX, y by factorY (products in double)
    Uniform,    // u times factorX on both axes
    Fixed,      // factorX, factorY as they are
};

struct LayoutRow {
    int row = 0;  // the hub's own row number, the index into its node table
    RowKind kind = RowKind::Picture;
    const char* image = "";  // a picture, or a particle file
    engine::Vec2 position;   // design point (in the parent's space for a child row)
    RowScale scaling = RowScale::Full;
    double factorX = 1, factorY = 1;
    bool visible = true;
    engine::Vec2 anchor{0.5f, 0.5f};
    int parent = -1;  // a row laid out before, to hold this one as a child; -1: the hub
};

// Short names for writing the tables: `using namespace tidytot::layout_names;`.
namespace layout_names {
inline constexpr RowKind P = RowKind::Picture;
inline constexpr RowKind S = RowKind::Particles;
inline constexpr RowScale Full = RowScale::Full;
inline constexpr RowScale Times = RowScale::FullTimes;
inline constexpr RowScale Uniform = RowScale::Uniform;
inline constexpr RowScale Fixed = RowScale::Fixed;
inline constexpr bool hidden = false;
inline constexpr bool shown = true;
inline constexpr engine::Vec2 kCentre{0.5f, 0.5f};  // the default anchor
}  // namespace layout_names

// Creates every row in order and adds it at z 0 to the hub (or to its parent
// row), storing it in nodes[row]; a Menu row stores what buildMenu returns
// (buildMenu adds it itself).
void layOutRows(engine::Node* hub, std::span<const LayoutRow> rows, std::span<engine::Node*> nodes,
                const std::function<engine::Node*()>& buildMenu);

// Whether a point in the spot's parent space lies on the spot: on its own box,
// or on a visible part drawn with it (a child, which may reach outside the
// spot's own picture).
bool spotContains(engine::Node* spot, engine::Vec2 pointInParent);

}  // namespace tidytot
