// hub_layout.cpp - lays a hub's rows out from its table.
#include "app/hub_layout.h"

#include <cmath>

#include "app/scene_layer.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

namespace tidytot {

// Builds a hub's node tree from a table and tells whether a point hits a node or one of its
// visible parts. Rows are handled in table order, and each finished node goes into nodes at its
// row number, where a later child row finds its parent; a parent must therefore stand earlier in
// the table. The hit test walks such a tree downwards, turning the point into a node's own space
// before it tries the children.
void layOutRows(engine::Node* hub, std::span<const LayoutRow> rows, std::span<engine::Node*> nodes,
                const std::function<engine::Node*()>& buildMenu) {
    const engine::Vec2 f = fullScale();
    for (const LayoutRow& r : rows) {
        engine::Node* node = nullptr;
        switch (r.kind) {
            case RowKind::Picture:
                node = engine::Sprite::create(r.image);
                break;
            case RowKind::Particles:
                node = engine::ParticleSystem::create(r.image);
                break;
            case RowKind::Menu:
                // The menu skips the placing, scaling and adding below, because buildMenu does
                // these itself.
                nodes[r.row] = buildMenu();
                continue;
        }
        node->setAnchorPoint(r.anchor);
        node->setPosition(design(r.position));
        switch (r.scaling) {
            case RowScale::Full:
                node->setScale(f.x, f.y);
                break;
            case RowScale::FullTimes:
                node->setScale(static_cast<float>(f.x * r.factorX),
                               static_cast<float>(f.y * r.factorY));
                break;
            case RowScale::Uniform:
                node->setScale(static_cast<float>(uniformScale() * r.factorX));
                break;
            case RowScale::Fixed:
                node->setScale(static_cast<float>(r.factorX), static_cast<float>(r.factorY));
                break;
        }
        node->setVisible(r.visible);
        engine::Node* parent = r.parent >= 0 ? nodes[r.parent] : hub;
        parent->addChild(node, 0);
        nodes[r.row] = node;
    }
}

bool spotContains(engine::Node* spot, engine::Vec2 pointInParent) {
    if (spot->boundingBox().containsPoint(pointInParent)) return true;
    const engine::AffineTransform toParent = spot->nodeToParentTransform();
    const float det = toParent.determinant();
    if (det == 0 || !std::isfinite(det)) return false;  // squashed: its parts are too
    // A child's box is measured in this node's space. If the node only shifts by (100, 50) and
    // doubles, the point (120, 70) becomes (10, 10) for its children.
    const engine::Vec2 local = toParent.inverted().apply(pointInParent);
    for (engine::Node* part : spot->children())
        if (part->isVisible() && spotContains(part, local)) return true;
    return false;
}

}  // namespace tidytot
