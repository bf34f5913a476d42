// task_contract_test.cpp - the task contract against the rooms' own tables:
// which flags open a spot, which finish it, and the spot's markers. The flag
// lists are written out here on purpose, independently of the flag list the
// contract is built from.
#include "app/task_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_state.h"

namespace {
using tidytot::Level;
using tidytot::Task;

// Drives the task contract by writing the game's global flag bytes directly and asking the
// contract what it sees after each write. The rows from cases() hold pointers to those globals, so
// the parameterised test can move a spot from untouched through partly done to finished and
// compare the markers by address. The flags are shared by all the tests, so the levels are reset
// before and after each one. Two plain tests then check the order of tasks within a level, and
// that a level's done state follows the done markers.
struct ContractCase {
    Task task;
    Level level;
    // Must be 0 or 1, because the test works out the finished value as 1 - initial.
    uint8_t initial;                 // every flag's value at start; finished is the other
    // May hold flags that finishes lacks: touch_dumy_15 must be untouched for floor_cleanview to
    // open, but is not needed to finish it.
    std::vector<uint8_t*> opens;     // all at initial: the hub may open the task
    std::vector<uint8_t*> finishes;  // all at the other value: the spot is finished
    // Compared by address, so the contract has to point at this very global, not at one that
    // happens to hold the same value.
    uint8_t* done;
    uint8_t* particles;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ContractCase; without it a failing case would print as raw bytes.
void PrintTo(const ContractCase& c, std::ostream* os) {
    *os << tidytot::taskSpot(c.task).name;
}

// Gives the locals in cases() a vector type; auto with a bare braced list would deduce
// std::initializer_list instead.
std::vector<uint8_t*> flags(std::initializer_list<uint8_t*> list) {
    return list;
}

const std::vector<uint8_t*> kDvds = {&manage_dvd1, &manage_dvd2, &manage_dvd3, &manage_dvd4,
                                     &manage_dvd5, &manage_dvd6, &manage_dvd7};
const std::vector<uint8_t*> kFloorFirst14 = {
    &touch_dumy_1,  &touch_dumy_2,  &touch_dumy_3,  &touch_dumy_4, &touch_dumy_5,
    &touch_dumy_6,  &touch_dumy_7,  &touch_dumy_8,  &touch_dumy_9, &touch_dumy_10,
    &touch_dumy_11, &touch_dumy_12, &touch_dumy_13, &touch_dumy_14};
const std::vector<uint8_t*> kWindowFirst9 = {
    &touch_dumy_window1, &touch_dumy_window2, &touch_dumy_window3,
    &touch_dumy_window4, &touch_dumy_window5, &touch_dumy_window6,
    &touch_dumy_window7, &touch_dumy_window8, &touch_dumy_window9};
const std::vector<uint8_t*> kMirrorFirst9 = {
    &touch_dumy_mirror1, &touch_dumy_mirror2, &touch_dumy_mirror3,
    &touch_dumy_mirror4, &touch_dumy_mirror5, &touch_dumy_mirror6,
    &touch_dumy_mirror7, &touch_dumy_mirror8, &touch_dumy_mirror9};

// Takes the base list by value, so the shared constants stay as they are: plus(kDvds, {&tv_on})
// returns eight pointers while kDvds keeps its seven.
std::vector<uint8_t*> plus(std::vector<uint8_t*> a, std::initializer_list<uint8_t*> more) {
    a.insert(a.end(), more);
    return a;
}

// The rows are filled by position. The two flag lists have the same type, and so do the two
// markers, so the compiler will not notice if a pair is swapped; only the test will.
std::vector<ContractCase> cases() {
    const auto books = flags({&blue_complete, &red_complete, &pink_complete, &yellow_complete});
    const auto dust =
        flags({&dust1_touch_end, &dust2_touch_end, &dust3_touch_end, &dust4_touch_end,
               &dust5_touch_end, &dust6_touch_end, &dust7_touch_end, &dust8_touch_end});
    const auto shoes = flags({&touch_floor_skin, &touch_floor_pink, &touch_floor_maron,
                              &touch_floor_parrot, &touch_floor_yellow, &touch_floor_multi});
    const auto sofa = flags({&dust1_touch_end_sofa, &dust2_touch_end_sofa, &dust3_touch_end_sofa,
                             &dust4_touch_end_sofa, &dust5_touch_end_sofa, &dust6_touch_end_sofa,
                             &dust7_touch_end_sofa, &dust8_touch_end_sofa, &dust9_touch_end_sofa,
                             &dust10_touch_end_sofa, &dust11_touch_end_sofa, &dust12_touch_end_sofa,
                             &dust13_touch_end_sofa});
    const auto cupboard = flags({&touch_pink_dress, &touch_mini_short, &touch_white_shoes,
                                 &touch_blue_diper, &touch_blue_shoes, &touch_pink_diper});
    const auto bed =
        flags({&cloth1_touch_end, &cloth2_touch_end, &cloth3_touch_end, &cloth4_touch_end,
               &cloth5_touch_end, &cloth6_touch_end, &cloth7_touch_end, &cloth8_touch_end,
               &cloth9_touch_end, &cloth10_touch_end, &cloth11_touch_end});
    const auto frames =
        flags({&square1_touch, &square2_touch, &square3_touch, &semi_circle_touch, &circle_touch});
    // Where a row passes one list twice, opening and finishing depend on the same flags. Only the
    // dvd_view and floor_cleanview rows differ.
    return {
        {Task::Book_area, Level::LivingRoom, 0, books, books, &book_sound, &book_partical},
        // The television counts for finishing only.
        {Task::dvd_view, Level::LivingRoom, 1, kDvds, plus(kDvds, {&tv_on}), &dvd_sound,
         &dvd_partical},
        // Dust and floor carry each other's done markers.
        {Task::dust_view, Level::LivingRoom, 1, dust, dust, &floor_sound, &dust_partical},
        {Task::floor_cleanview, Level::LivingRoom, 0, plus(kFloorFirst14, {&touch_dumy_15}),
         kFloorFirst14, &dust_sound, &floor_partical},
        {Task::window_cleanview, Level::LivingRoom, 0, kWindowFirst9, kWindowFirst9, &window_sound,
         &window_partical},
        {Task::shoes_view, Level::ShoeRoom, 1, shoes, shoes, &shoes_sound, &shoes_partical},
        {Task::sofa_cleanview, Level::ShoeRoom, 0, sofa, sofa, &sofa_sound, &sofa_partical},
        {Task::cloth_view, Level::Bedroom, 1, cupboard, cupboard, &cup_sound, &cup_partical},
        {Task::bed_cloth_view, Level::Bedroom, 1, bed, bed, &bed_sound, &bed_partical},
        {Task::mirror_view, Level::Bedroom, 1, frames, frames, &frame_sound, &frame_partical},
        {Task::mirror_cleanview, Level::Bedroom, 0, kMirrorFirst9, kMirrorFirst9, &mirror_sound,
         &mirror_partical},
    };
}

// Covers the levels used in cases(). A row for another level needs that level added here, or its
// flags would carry over from test to test.
void resetAllLevels() {
    for (Level l : {Level::ShoeRoom, Level::LivingRoom, Level::Bedroom})
        tidytot::resetLevelState(l);
}

class TaskContract : public ::testing::TestWithParam<ContractCase> {
  protected:
    void SetUp() override { resetAllLevels(); }
    // Runs even when an ASSERT has ended the test early, so half-changed flags do not reach the
    // next case.
    void TearDown() override { resetAllLevels(); }
};

TEST_P(TaskContract, AgreesWithTheRoomsTable) {
    const ContractCase& c = GetParam();
    const uint8_t finished = static_cast<uint8_t>(1 - c.initial);

    // At start: untouched, not finished; its flags hold the initial value.
    for (uint8_t* f : c.opens)
        ASSERT_EQ(*f, c.initial);
    EXPECT_TRUE(tidytot::taskUntouched(c.task));
    EXPECT_FALSE(tidytot::taskFinished(c.task));
    EXPECT_FALSE(tidytot::taskPartlyDone(c.task));

    // Any one opening flag changed: partly done, the hub neither opens nor shows it.
    for (uint8_t* f : c.opens) {
        *f = finished;
        // Each round changes one flag and puts it back, so a flag the contract overlooked would
        // leave the task untouched and fail in its own round.
        EXPECT_TRUE(tidytot::taskPartlyDone(c.task));
        *f = c.initial;
    }
    // A flag that only finishes (the television) leaves the spot openable.
    for (uint8_t* f : c.finishes) {
        // Skips flags the loop above has covered. Only tv_on gets past this; the floor's finishing
        // flags are a subset of its opening ones.
        if (std::find(c.opens.begin(), c.opens.end(), f) != c.opens.end()) continue;
        *f = finished;
        EXPECT_TRUE(tidytot::taskUntouched(c.task));
        *f = c.initial;
    }

    // The finished values: finished; then any one of them back: partly done.
    for (uint8_t* f : c.finishes)
        *f = finished;
    // In the floor row touch_dumy_15 still has its initial 0 here, so this also shows that
    // finishing does not wait for it.
    EXPECT_TRUE(tidytot::taskFinished(c.task));
    EXPECT_FALSE(tidytot::taskUntouched(c.task));
    // Takes back one flag at a time while the others stay finished, so each must count. In the
    // dvd_view row the last round has all seven manage_dvd flags done and only tv_on missing.
    for (uint8_t* f : c.finishes) {
        *f = c.initial;
        EXPECT_FALSE(tidytot::taskFinished(c.task));
        *f = finished;
    }

    const tidytot::TaskSpot& spot = tidytot::taskSpot(c.task);
    EXPECT_EQ(spot.task, c.task);
    EXPECT_EQ(spot.doneMarker, c.done);
    EXPECT_EQ(spot.particleMarker, c.particles);
    EXPECT_EQ(tidytot::levelOfTask(c.task), c.level);
}

// Names each instance after its spot instead of a running index. GoogleTest requires these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryTask, TaskContract, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             return std::string(tidytot::taskSpot(info.param.task).name);
                         });

TEST(TaskContractLevels, EachRoomHasItsTasksInTheRoomsOrder) {
    using V = std::vector<Task>;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Vectors compare element by element, so the right tasks in another order fail too.
    EXPECT_EQ(tidytot::tasksOfLevel(Level::ShoeRoom), (V{Task::shoes_view, Task::sofa_cleanview}));
    EXPECT_EQ(tidytot::tasksOfLevel(Level::LivingRoom),
              (V{Task::Book_area, Task::dvd_view, Task::dust_view, Task::floor_cleanview,
                 Task::window_cleanview}));
    EXPECT_EQ(
        tidytot::tasksOfLevel(Level::Bedroom),
        (V{Task::cloth_view, Task::bed_cloth_view, Task::mirror_view, Task::mirror_cleanview}));
}

}  // namespace

namespace {
TEST(TaskContractLevels, AHouseIsDoneWhenEverySpotHasItsDoneMarker) {
    // This test does not use the fixture, so it does its own resets. With EXPECT rather than
    // ASSERT inside the loop, the closing reset is reached after a failed check as well.
    resetAllLevels();
    for (Level level : {Level::ShoeRoom, Level::LivingRoom, Level::Bedroom}) {
        EXPECT_FALSE(tidytot::levelDone(level));
        for (Task t : tidytot::tasksOfLevel(level))
            *tidytot::taskSpot(t).doneMarker = 1;
        EXPECT_TRUE(tidytot::levelDone(level));
        *tidytot::taskSpot(tidytot::tasksOfLevel(level).back()).doneMarker = 0;
        // One cleared marker must be enough to undo the level: in the living room the other four
        // are still set.
        EXPECT_FALSE(tidytot::levelDone(level));
    }
    resetAllLevels();
}
}  // namespace
