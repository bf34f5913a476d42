// held_piece_test.cpp - the held piece of the drag tasks, as small hands treat
// it: a lift lets go even where its point cannot be converted (a view squashed
// to a height of 0), so the next finger (a device reuses id 0) does not drag
// the old piece; and a piece grabbed again on its way home follows the finger.
#include <gtest/gtest.h>

#include "app/task_screen.h"
#include "living_room_task_fixture.h"
#include "tasks/Book_area.h"
#include "tasks/bed_cloth_view.h"
#include "tasks/cloth_view.h"
#include "tasks/dvd_view.h"
#include "tasks/mirror_cleanview.h"
#include "tasks/mirror_view.h"
#include "tasks/shoes_view.h"
#include "tasks/sofa_cleanview.h"
#include "tasks/window_cleanview.h"

namespace {

using OpenTask = tidytot::TaskScreen* (*)(headless::Harness&);
template <class T>
tidytot::TaskScreen* open(headless::Harness& h) {
    return living_room_tests::openTask<T>(h);
}

struct Case {
    const char* name;
    OpenTask open;
};

// Opens the task, waits for touch, and takes the first piece a finger takes;
// returns it (nullptr when none), with the point it was taken at.
const engine::Node* takeAPiece(headless::Harness& h, tidytot::TaskScreen*& task, const Case& c,
                               engine::Vec2& at) {
    task = c.open(h);
    if (!task) return nullptr;
    for (int i = 0; i < 600 && !task->isTouchEnabled(); ++i)
        h.frame();
    h.advance(1.0);  // past any entrance of the pieces
    for (const tidytot::TaskScreen::PieceRest& r : task->pieceRests()) {
        at = r.piece->parent()->convertToWorldSpace(r.piece->position());
        h.down(at.x, at.y);
        h.frame();
        if (task->heldPiece().isHeld()) return r.piece;
        h.up(at.x, at.y);
        h.frame();
    }
    return nullptr;
}

TEST(LiftAnywhere, ALiftWhosePointCannotBeConvertedStillLetsGo) {
    const Case cases[] = {{"dvd_view", &open<dvd_view>},
                          {"cloth_view", &open<cloth_view>},
                          {"bed_cloth_view", &open<bed_cloth_view>},
                          {"mirror_view", &open<mirror_view>},
                          {"mirror_cleanview", &open<mirror_cleanview>}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Harness h;
        tidytot::TaskScreen* task = nullptr;
        engine::Vec2 at;
        const engine::Node* piece = takeAPiece(h, task, c, at);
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

TEST(HeldPiece, APieceGrabbedAgainOnItsWayHomeStaysInTheFinger) {
    const Case cases[] = {{"bed_cloth_view", &open<bed_cloth_view>},
                          {"mirror_view", &open<mirror_view>},
                          {"mirror_cleanview", &open<mirror_cleanview>},
                          {"window_cleanview", &open<window_cleanview>},
                          {"shoes_view", &open<shoes_view>},
                          {"sofa_cleanview", &open<sofa_cleanview>},
                          {"Book_area", &open<Book_area>}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Harness h;
        tidytot::TaskScreen* task = nullptr;
        engine::Vec2 at;
        const engine::Node* piece = takeAPiece(h, task, c, at);
        ASSERT_NE(piece, nullptr);
        // Carried away from home, let go in mid-air, and caught again at once.
        const engine::Vec2 away = at + engine::Vec2{at.x < 512 ? 200.0f : -200.0f, 0};
        for (int i = 1; i <= 4; ++i) {
            h.move(at.x + (away.x - at.x) * float(i) / 4, at.y);
            h.frame();
        }
        h.up(away.x, away.y);
        h.frame();
        const engine::Vec2 caught = piece->parent()->convertToWorldSpace(piece->position());
        h.down(caught.x, caught.y);
        h.frame();
        ASSERT_TRUE(task->heldPiece().isHeld());
        // Held still, it stays where the finger holds it.
        const engine::Vec2 held = piece->position();
        h.advance(1.0);
        EXPECT_NEAR(piece->position().x, held.x, 0.5f);
        EXPECT_NEAR(piece->position().y, held.y, 0.5f);
        h.up(caught.x, caught.y);
        h.frame();
    }
}

// The hold names its finger; where that finger is, and whether it is still
// down, is the director's record.
TEST(HeldPiece, TheHoldingFingerIsTheDirectorsTouchUntilItLifts) {
    headless::Harness h;
    tidytot::TaskScreen* task = nullptr;
    engine::Vec2 at;
    const Case shoes{"shoes_view", &open<shoes_view>};
    ASSERT_NE(takeAPiece(h, task, shoes, at), nullptr);
    const engine::Touch* finger = task->heldPiece().finger();
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger, engine::Director::instance().touch(task->heldPiece().touchId()));
    EXPECT_NEAR(finger->location.x, at.x, 0.5f);
    h.move(at.x + 40, at.y);
    h.frame();
    ASSERT_EQ(task->heldPiece().finger(), finger);
    EXPECT_NEAR(finger->location.x, at.x + 40, 0.5f);
    h.up(at.x + 40, at.y);
    h.frame();
    EXPECT_EQ(task->heldPiece().finger(), nullptr);
    EXPECT_EQ(engine::Director::instance().touch(0), nullptr);
}

}  // namespace
