// lift_anywhere_test.cpp - on every drag task whose lift converts its point
// first: a lift lets go of the held piece even where the point cannot be
// converted (a view squashed to a height of 0), so the next finger (a device
// reuses id 0) does not drag the old piece.
#include <gtest/gtest.h>

#include "app/scene_layer.h"
#include "living_room_task_fixture.h"
#include "tasks/bed_cloth_view.h"
#include "tasks/cloth_view.h"
#include "tasks/dvd_view.h"
#include "tasks/mirror_cleanview.h"
#include "tasks/mirror_view.h"

namespace {

using OpenTask = tidytot::SceneLayer* (*)(headless::Harness&);
template <class T>
tidytot::SceneLayer* open(headless::Harness& h) {
    return living_room_tests::openTask<T>(h);
}

struct Case {
    const char* name;
    OpenTask open;
};

TEST(LiftAnywhere, ALiftWhosePointCannotBeConvertedStillLetsGo) {
    const Case cases[] = {{"dvd_view", &open<dvd_view>},
                          {"cloth_view", &open<cloth_view>},
                          {"bed_cloth_view", &open<bed_cloth_view>},
                          {"mirror_view", &open<mirror_view>},
                          {"mirror_cleanview", &open<mirror_cleanview>}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Harness h;
        tidytot::SceneLayer* task = c.open(h);
        ASSERT_NE(task, nullptr);
        for (int i = 0; i < 600 && !task->isTouchEnabled(); ++i)
            h.frame();
        h.advance(1.0);  // past any entrance of the pieces

        // The first piece a finger takes.
        const engine::Node* piece = nullptr;
        engine::Vec2 at;
        for (const tidytot::SceneLayer::PieceRest& r : task->pieceRests()) {
            at = r.piece->parent()->convertToWorldSpace(r.piece->position());
            h.down(at.x, at.y);
            h.frame();
            if (task->heldPiece().isHeld()) {
                piece = r.piece;
                break;
            }
            h.up(at.x, at.y);
            h.frame();
        }
        ASSERT_NE(piece, nullptr);

        task->setScaleY(0);  // no touch point converts now
        h.up(at.x, at.y);
        h.frame();
        EXPECT_FALSE(task->heldPiece().isHeld());
        task->setScaleY(1);
        h.advance(1.0);  // the piece has gone home

        const engine::Vec2 rest = piece->position();
        h.down(1000, 20);
        h.frame();
        h.move(500, 400);
        h.frame();
        EXPECT_EQ(piece->position(), rest);
        h.up(500, 400);
        h.frame();
    }
}

}  // namespace
