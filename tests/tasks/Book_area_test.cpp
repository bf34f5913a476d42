// Book_area_test.cpp - the book task played headless: table layouts, intro
// timings, picking and the row highlight, the wrong-row voice, correct drops
// and their timings, full rows, the finish and the ways back.
#include "tasks/Book_area.h"

#include <gtest/gtest.h>

#include "living_room_task_fixture.h"

namespace {

using living_room_tests::countPlayed;
using living_room_tests::openTask;
using C = Book_area::Colour;

constexpr C kAll[] = {Book_area::kBlue, Book_area::kRed, Book_area::kPink, Book_area::kYellow};
// A point where a book's box covers its own row's drop target and no other.
constexpr engine::Vec2 kTargetCentre[] = {{664, 401}, {188, 403}, {661, 566}, {187, 568}};
uint8_t* const kFlags[] = {&blue_complete, &red_complete, &pink_complete, &yellow_complete};

constexpr const char* kBlueWrong = "no the book doesn't come in that shelf.mp3";
constexpr const char* kRedWrong = "a aw it doesn't fit there.mp3";

class BookTask : public ::testing::Test {
  protected:
    // The 32-bit value the layout is drawn from (choice = (value & 3) + 1).
    void open(uint32_t layoutValue = 0) {
        h.queueRandom(layoutValue);
        view = openTask<Book_area>(h);
        ASSERT_NE(view, nullptr);
    }
    void ready() { h.advance(3.05); }
    engine::Vec2 bookAt(C c) const { return view->tableBook(c)->position(); }
    // Picks a book and moves it once onto its row; the drop happens in that frame.
    void dropNow(C c) {
        const engine::Vec2 from = bookAt(c);
        h.down(from.x, from.y);
        h.frame();
        h.move(kTargetCentre[c].x, kTargetCentre[c].y);
        h.frame();
        h.up(kTargetCentre[c].x, kTargetCentre[c].y);
        h.frame();
    }
    // A drop and the wait until touch is back and the books are re-seated.
    void drop(C c) {
        dropNow(c);
        h.advance(1.25);
    }

    headless::Harness h;
    Book_area* view = nullptr;
};

TEST(BookAreaTables, SpotsFollowTheLatestColourAndTheLayoutChoice) {
    struct Row {
        int last, choice;
        float blue, red, pink, yellow;
    };
    const Row rows[] = {
        {0, 1, 140, 378, 619, 849}, {0, 4, 849, 140, 378, 619}, {1, 1, 849, 140, 378, 619},
        {1, 2, 849, 378, 619, 140}, {2, 3, 849, 140, 378, 619}, {3, 4, 619, 140, 849, 378},
        {4, 2, 140, 378, 619, 849}, {4, 4, 849, 378, 619, 140},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "last " << r.last << " choice " << r.choice);
        EXPECT_EQ(Book_area::spotX(r.last, r.choice, Book_area::kBlue), r.blue);
        EXPECT_EQ(Book_area::spotX(r.last, r.choice, Book_area::kRed), r.red);
        EXPECT_EQ(Book_area::spotX(r.last, r.choice, Book_area::kPink), r.pink);
        EXPECT_EQ(Book_area::spotX(r.last, r.choice, Book_area::kYellow), r.yellow);
    }
    // Out-of-range inputs never index past the table.
    EXPECT_EQ(Book_area::spotX(9, 1, Book_area::kBlue), 140);
    EXPECT_EQ(Book_area::spotX(-1, 0, Book_area::kRed), 378);
    EXPECT_EQ(Book_area::spotX(1, 7, Book_area::kPink), 378);

    const float parking[4][4] = {{1300, 1300, 1300, -300},
                                 {1300, -300, -300, 1300},
                                 {-300, -300, 1300, 1300},
                                 {-300, 1300, 1300, -300}};
    for (int choice = 1; choice <= 4; ++choice)
        for (C c : kAll)
            EXPECT_EQ(Book_area::parkingX(choice, c), parking[choice - 1][c]) << choice << c;
}

TEST_F(BookTask, LayoutChoiceComesFromTheLowTwoBitsOfTheRandomValue) {
    struct Case {
        uint32_t value;
        int choice;
    };
    for (Case c : {Case{0, 1}, Case{7, 4}, Case{0xFFFFFFFEu, 3}, Case{0x80000001u, 2}}) {
        headless::Harness other;
        other.queueRandom(c.value);
        auto* v = openTask<Book_area>(other);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->layoutChoice(), c.choice) << c.value;
        other.advance(1.8);
        ASSERT_EQ(other.screen(), "Book_area");
        for (C colour : kAll)
            EXPECT_FLOAT_EQ(v->tableBook(colour)->position().x,
                            Book_area::spotX(0, c.choice, colour));
    }
}

TEST_F(BookTask, IntroVoicesAtOneAndSixSecondsAndTouchFromThree) {
    open();
    h.advance(0.95);
    EXPECT_EQ(countPlayed(h, "let's put the books in the correct shelf.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "let's put the books in the correct shelf.mp3"), 1);
    h.advance(4.85);  // 5.9 s
    EXPECT_EQ(countPlayed(h, "look at the color and place it.mp3"), 0);
    h.advance(0.15);
    EXPECT_EQ(countPlayed(h, "look at the color and place it.mp3"), 1);

    headless::Harness early;
    early.queueRandom(0);
    auto* v = openTask<Book_area>(early);
    early.advance(2.9);
    EXPECT_FALSE(v->isTouchEnabled());
    const engine::Vec2 blue = v->tableBook(Book_area::kBlue)->position();
    early.down(blue.x, blue.y);
    early.frame();
    EXPECT_FALSE(v->isHeld(Book_area::kBlue));
    early.up(blue.x, blue.y);
    early.advance(0.15);
    EXPECT_TRUE(v->isTouchEnabled());
    early.down(blue.x, blue.y);
    early.frame();
    EXPECT_TRUE(v->isHeld(Book_area::kBlue));
}

TEST_F(BookTask, PickingWobblesTheBookAndBlinksItsRowUntilRelease) {
    open();
    ready();
    const engine::Vec2 red = bookAt(Book_area::kRed);
    h.down(red.x, red.y);
    h.frame();
    EXPECT_TRUE(view->isHeld(Book_area::kRed));
    EXPECT_TRUE(view->rowHighlight(Book_area::kRed)->isVisible());
    EXPECT_FALSE(view->rowHighlight(Book_area::kBlue)->isVisible());
    h.advance(3.0);  // the wobble and the blinking go on while held
    EXPECT_GT(view->tableBook(Book_area::kRed)->numberOfRunningActions(), 0);
    EXPECT_GT(view->rowHighlight(Book_area::kRed)->numberOfRunningActions(), 0);

    h.move(500, 500);
    h.frame();
    h.up(500, 500);
    h.frame();
    EXPECT_FALSE(view->isHeld(Book_area::kRed));
    EXPECT_FALSE(view->rowHighlight(Book_area::kRed)->isVisible());
    EXPECT_EQ(view->rowHighlight(Book_area::kRed)->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(view->tableBook(Book_area::kRed)->scaleX(), tidytot::uniformScale());
}

TEST_F(BookTask, WrongRowVoiceSpeaksOncePerDragAndAgainAfterRelease) {
    open();
    ready();
    const engine::Vec2 blue = bookAt(Book_area::kBlue);
    h.down(blue.x, blue.y);
    h.frame();
    h.move(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y);
    h.frame();
    EXPECT_EQ(countPlayed(h, kBlueWrong), 1);
    h.move(kTargetCentre[Book_area::kPink].x, kTargetCentre[Book_area::kPink].y);
    h.frame();
    EXPECT_EQ(countPlayed(h, kBlueWrong), 1);
    h.up(500, 500);
    h.advance(0.4);

    const engine::Vec2 back = bookAt(Book_area::kBlue);
    h.down(back.x, back.y);
    h.frame();
    h.move(kTargetCentre[Book_area::kYellow].x, kTargetCentre[Book_area::kYellow].y);
    h.frame();
    EXPECT_EQ(countPlayed(h, kBlueWrong), 2);
    h.up(500, 500);
    h.advance(0.4);

    // Red and pink books have the other voice.
    const engine::Vec2 red = bookAt(Book_area::kRed);
    h.down(red.x, red.y);
    h.frame();
    h.move(kTargetCentre[Book_area::kBlue].x, kTargetCentre[Book_area::kBlue].y);
    h.frame();
    EXPECT_EQ(countPlayed(h, kRedWrong), 1);
    EXPECT_EQ(countPlayed(h, kBlueWrong), 2);
    EXPECT_EQ(view->placed(Book_area::kBlue), 0);
}

int booksHeld(const Book_area* view) {
    int n = 0;
    for (C c : kAll)
        n += view->isHeld(c);
    return n;
}

// A book belongs to the finger that picked it: other fingers neither move nor
// release it, and its own finger's lift sends it back wherever it lifts.
TEST_F(BookTask, OnlyTheFingerThatPickedABookMovesAndReleasesIt) {
    open();  // choice 1: blue 140, red 378
    ready();
    const engine::Vec2 blue = bookAt(Book_area::kBlue);
    const engine::Vec2 red = bookAt(Book_area::kRed);
    // Two fingers down in one frame pick one book.
    h.down(blue.x, blue.y, 0);
    h.down(red.x, red.y, 1);
    h.frame();
    ASSERT_TRUE(view->isHeld(Book_area::kBlue));
    EXPECT_EQ(booksHeld(view), 1);
    h.move(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y, 1);
    h.frame();
    h.move(500, 500, 0);
    h.frame();
    EXPECT_EQ(bookAt(Book_area::kRed), red);
    EXPECT_EQ(bookAt(Book_area::kBlue), (engine::Vec2{500, 500}));
    EXPECT_EQ(view->lastColour(), 0);
    h.up(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y, 1);
    h.frame();
    EXPECT_TRUE(view->isHeld(Book_area::kBlue));

    // A flick: the finger lifts far from its last move.
    h.up(900, 650, 0);
    h.frame();
    EXPECT_EQ(booksHeld(view), 0);
    EXPECT_FALSE(view->rowHighlight(Book_area::kBlue)->isVisible());
    h.advance(0.35);
    EXPECT_EQ(bookAt(Book_area::kBlue), blue);
}

// A cancelled touch, or a lift while touch is off, sends the book back to its
// spot without a drop; the next touch on empty space drags nothing.
TEST_F(BookTask, ACancelOrALiftWhileTouchIsOffSendsTheBookBack) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "lift while touch is off");
        open();
        ready();
        const engine::Vec2 red = bookAt(Book_area::kRed);
        h.down(red.x, red.y);
        h.frame();
        h.move(450, 600);
        h.frame();
        if (cancel) {
            h.cancel(450, 600);
        } else {
            view->setTouchEnabled(false);
            h.up(450, 600);
        }
        h.frame();
        EXPECT_FALSE(view->isHeld(Book_area::kRed));
        view->setTouchEnabled(true);
        h.advance(0.35);
        EXPECT_EQ(bookAt(Book_area::kRed), red);

        h.down(900, 650);
        h.frame();
        h.move(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y);
        h.frame();
        h.up(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y);
        h.frame();
        EXPECT_EQ(bookAt(Book_area::kRed), red);
        EXPECT_EQ(view->lastColour(), 0);
        EXPECT_EQ(countPlayed(h, "book put tap.mp3"), 0);
    }
}

TEST_F(BookTask, CorrectDropRevealsAShelfBookAndTimesTheReseat) {
    open();  // choice 1
    ready();
    dropNow(Book_area::kBlue);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "book put tap.mp3"), 1);
    EXPECT_TRUE(view->shelfBook(Book_area::kBlue, 1)->isVisible());
    EXPECT_FALSE(view->shelfBook(Book_area::kBlue, 2)->isVisible());
    EXPECT_EQ(view->tableBook(Book_area::kBlue)->opacity(), 0);
    EXPECT_EQ(view->lastColour(), 1);
    EXPECT_FALSE(view->isTouchEnabled());
    ASSERT_TRUE(h.progress().has_value());
    EXPECT_DOUBLE_EQ(*h.progress(), 5);
    // The sparkle stands on the revealed book, then leaves at the row's height.
    EXPECT_FLOAT_EQ(view->dropSparkle()->position().x, 687);
    EXPECT_FLOAT_EQ(view->dropSparkle()->position().y, 403);
    const double dropped = h.time() - headless::Harness::kFrame;
    h.advance(0.3);
    EXPECT_FLOAT_EQ(view->dropSparkle()->position().x, 3500);
    EXPECT_FLOAT_EQ(view->dropSparkle()->position().y, 403);

    // Parked off-screen after 0.2 s, re-seated from 0.5 s, touch again at 1.2 s.
    EXPECT_FLOAT_EQ(bookAt(Book_area::kBlue).x, 1300);
    EXPECT_EQ(view->placed(Book_area::kBlue), 0);
    h.advance(dropped + 0.55 - h.time());
    EXPECT_EQ(view->placed(Book_area::kBlue), 1);
    EXPECT_EQ(view->tableBook(Book_area::kBlue)->opacity(), 255);
    h.advance(dropped + 1.15 -
              h.time());  // after a blue drop, choice 1 reads red, pink, yellow, blue
    EXPECT_FLOAT_EQ(bookAt(Book_area::kRed).x, 140);
    EXPECT_FLOAT_EQ(bookAt(Book_area::kPink).x, 378);
    EXPECT_FLOAT_EQ(bookAt(Book_area::kYellow).x, 619);
    EXPECT_FLOAT_EQ(bookAt(Book_area::kBlue).x, 849);
    EXPECT_FALSE(view->isTouchEnabled());
    h.advance(0.05);
    EXPECT_TRUE(view->isTouchEnabled());
}

TEST_F(BookTask, ASecondFingerCannotDropWhileTouchIsOffAfterADrop) {
    open();
    ready();
    const engine::Vec2 red = bookAt(Book_area::kRed);
    dropNow(Book_area::kBlue);
    h.down(red.x, red.y, 1);
    h.frame();
    h.move(kTargetCentre[Book_area::kRed].x, kTargetCentre[Book_area::kRed].y, 1);
    h.frame();
    EXPECT_FALSE(view->isHeld(Book_area::kRed));
    EXPECT_EQ(view->lastColour(), 1);
    EXPECT_FALSE(view->shelfBook(Book_area::kRed, 1)->isVisible());
}

TEST_F(BookTask, ReleasedBookReturnsToItsSpotForTheLatestDrop) {
    open(3);  // choice 4
    ready();
    drop(Book_area::kRed);  // choice 4 after red: blue 619, red 849, pink 140, yellow 378
    const engine::Vec2 pink = bookAt(Book_area::kPink);
    ASSERT_FLOAT_EQ(pink.x, 140);
    h.down(pink.x, pink.y);
    h.frame();
    h.move(450, 600);
    h.frame();
    h.up(450, 600);
    h.frame();
    h.advance(0.1);
    EXPECT_GT(bookAt(Book_area::kPink).y, 200);  // still on its way
    h.advance(0.25);
    EXPECT_FLOAT_EQ(bookAt(Book_area::kPink).x, 140);
    EXPECT_FLOAT_EQ(bookAt(Book_area::kPink).y, 184);
}

TEST_F(BookTask, FifthDropFillsTheRowSetsTheFlagAndTheBookCannotBePickedAgain) {
    open();
    ready();
    for (int i = 0; i < 4; ++i)
        drop(Book_area::kYellow);
    EXPECT_EQ(yellow_complete, 0);
    drop(Book_area::kYellow);
    EXPECT_EQ(yellow_complete, 1);
    EXPECT_EQ(view->placed(Book_area::kYellow), 5);
    for (int i = 0; i < Book_area::kShelfBooksPerRow; ++i)
        EXPECT_TRUE(view->shelfBook(Book_area::kYellow, i)->isVisible()) << i;
    engine::Sprite* gone = view->tableBook(Book_area::kYellow);
    EXPECT_FALSE(gone->isVisible());
    EXPECT_EQ(gone->scaleX(), 0);
    EXPECT_DOUBLE_EQ(*h.progress(), 25);

    // Its point-sized box sits on a table spot; a touch exactly there picks nothing.
    const engine::Vec2 at = gone->position();
    EXPECT_FLOAT_EQ(at.x, Book_area::spotX(4, 1, Book_area::kYellow));
    EXPECT_FLOAT_EQ(at.y, 184);
    h.down(at.x, at.y);
    h.frame();
    EXPECT_FALSE(view->isHeld(Book_area::kYellow));
    h.move(kTargetCentre[Book_area::kYellow].x, kTargetCentre[Book_area::kYellow].y);
    h.frame();
    h.up(kTargetCentre[Book_area::kYellow].x, kTargetCentre[Book_area::kYellow].y);
    h.advance(1.3);
    EXPECT_EQ(view->placed(Book_area::kYellow), 5);
    EXPECT_DOUBLE_EQ(*h.progress(), 25);
}

TEST_F(BookTask, TwentiethDropFinishesAndTheHubFollowsAfterOneSecond) {
    open(1);
    ready();
    for (int round = 0; round < 5; ++round)
        for (C c : kAll)
            if (!(round == 4 && c == Book_area::kYellow)) drop(c);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 0);
    dropNow(Book_area::kYellow);
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    EXPECT_TRUE(view->finishStars()->isVisible());
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);
    // The hand-over is under way: a back key changes nothing.
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "Book_area");
    h.advance(0.85);
    EXPECT_EQ(h.screen(), "Book_area");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(blue_complete, 1);
}

TEST_F(BookTask, HomeButtonForgetsProgressAndLeavingIsFinal) {
    open();
    ready();
    for (int i = 0; i < 5; ++i)
        drop(Book_area::kPink);
    for (int i = 0; i < 4; ++i)
        drop(Book_area::kBlue);
    ASSERT_EQ(pink_complete, 1);
    // A second finger holds the blue book while the first taps home.
    const engine::Vec2 blue = bookAt(Book_area::kBlue);
    h.down(blue.x, blue.y, 1);
    h.frame();
    const double tapped = h.time();  // the button's begin comes with the next frame
    const engine::Vec2 home = view->homeButton()->position();
    h.tap(home.x, home.y);
    EXPECT_EQ(pink_complete, 0);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);

    // The fifth blue drop in the half second left would leave the hub a
    // bookcase that is partly done: nothing the fingers or the back key do counts.
    const int puts = countPlayed(h, "book put tap.mp3");
    h.move(kTargetCentre[Book_area::kBlue].x, kTargetCentre[Book_area::kBlue].y, 1);
    h.frame();
    h.back();
    h.frame();
    EXPECT_EQ(blue_complete, 0);
    EXPECT_EQ(countPlayed(h, "book put tap.mp3"), puts);
    EXPECT_EQ(h.screen(), "Book_area");
    h.advance(tapped + 0.45 - h.time());
    EXPECT_EQ(h.screen(), "Book_area");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
}

TEST_F(BookTask, BackKeyForgetsUnfinishedColoursAndWorksDuringTheIntro) {
    open();
    ready();
    for (int i = 0; i < 5; ++i)
        drop(Book_area::kPink);
    ASSERT_EQ(pink_complete, 1);
    const size_t before = h.audio().events().size();
    h.back();
    h.frame();
    EXPECT_EQ(pink_complete, 0);
    EXPECT_TRUE(living_room_tests::stoppedAllSince(h, before));
    EXPECT_EQ(h.screen(), "book_backview");

    headless::Harness intro;
    intro.queueRandom(0);
    openTask<Book_area>(intro);
    intro.advance(0.5);
    intro.back();
    intro.frame();
    EXPECT_EQ(intro.screen(), "book_backview");
}

}  // namespace

// What lights up is the place: a book let go anywhere inside its row's lit
// frame (its far corners, well away from the row's first book) goes onto the
// shelf, and the same spot in another row's frame is only the wrong row.
TEST_F(BookTask, ABookAnywhereInsideItsLitFrameGoesOnTheShelf) {
    open();
    ready();
    for (C c : {Book_area::kBlue, Book_area::kYellow}) {
        SCOPED_TRACE(c);
        const engine::Rect frame = view->rowHighlight(c)->boundingBox();
        const engine::Vec2 farCorner{frame.origin.x + frame.size.width * 0.9f,
                                     frame.origin.y + frame.size.height * 0.85f};
        const engine::Vec2 from = bookAt(c);
        h.down(from.x, from.y);
        h.frame();
        h.move(farCorner.x, farCorner.y);
        h.frame();
        EXPECT_TRUE(view->shelfBook(c, 1)->isVisible());
        EXPECT_EQ(view->tableBook(c)->opacity(), 0);
        h.up(farCorner.x, farCorner.y);
        h.advance(1.25);
    }
    const engine::Rect pinkFrame = view->rowHighlight(Book_area::kPink)->boundingBox();
    const engine::Vec2 red = bookAt(Book_area::kRed);
    h.down(red.x, red.y);
    h.frame();
    h.move(pinkFrame.origin.x + pinkFrame.size.width * 0.9f, pinkFrame.midY());
    h.frame();
    EXPECT_FALSE(view->shelfBook(Book_area::kRed, 1)->isVisible());
    EXPECT_TRUE(view->isHeld(Book_area::kRed));
    EXPECT_EQ(countPlayed(h, kRedWrong), 1);
}
