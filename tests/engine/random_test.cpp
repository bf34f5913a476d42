// random_test.cpp - queued values come first, then repeatable seeded streams.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks the order in which a random source hands out values: queued ones first, then a seeded
// generator. There are two streams, 32-bit and non-negative, each with its own queue and its own
// sequence, so drawing from one leaves the other where it was. The last two tests use the
// process-wide source, whose queue and seed outlive a test, so what they leave there matters to
// later ones.
TEST(RandomSource, QueuedValuesComeFirstInOrderThenTheGenerator) {
    engine::RandomSource fresh(5), source(5);
    source.queue32(7);
    source.queue32(0xFFFFFFFFu);
    source.queueNonNegative(3);
    EXPECT_EQ(source.next32(), 7u);
    // Taken between the two 32-bit values, which shows that order is kept per queue and not across
    // both.
    EXPECT_EQ(source.nextNonNegative(), 3);
    EXPECT_EQ(source.next32(), 0xFFFFFFFFu);
    EXPECT_EQ(source.queued32(), 0u);
    // Queued values do not use up the generator.
    EXPECT_EQ(source.next32(), fresh.next32());
    EXPECT_EQ(source.nextNonNegative(), fresh.nextNonNegative());
}

TEST(RandomSource, SeedRepeatsBothStreamsAndTheyDoNotShiftEachOther) {
    engine::RandomSource a(42), b(1);
    b.seed(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(a.next32());
    // If both streams shared one state, these five draws would shift b and its first value would
    // no longer match a's.
    for (int i = 0; i < 5; ++i)
        b.nextNonNegative();  // draws from the other stream
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(b.next32(), first[i]);

    engine::RandomSource other(43);
    int same = 0;
    for (int i = 0; i < 20; ++i)
        same += other.next32() == first[i];
    // Unrelated 32-bit draws agree about once in four billion, so one chance match is tolerated
    // and two are not.
    EXPECT_LT(same, 2);
}

TEST(RandomSource, NonNegativeCoversTheRangeAndRefusesNegativeQueueValues) {
    engine::RandomSource source(9);
    std::set<int> seen;
    bool highHalf = false;
    for (int i = 0; i < 1000; ++i) {
        int value = source.nextNonNegative();
        ASSERT_GE(value, 0);
        // Half of the range up to 2147483647 lies above 1 << 30, so a generator that lost its top
        // bit would never set this.
        highHalf |= value > (1 << 30);
        seen.insert(value);
    }
    EXPECT_TRUE(highHalf);
    EXPECT_GT(seen.size(), 990u);
    source.queueNonNegative(-1);
    EXPECT_EQ(source.queuedNonNegative(), 0u);
    source.queue32(1);
    source.queueNonNegative(1);
    source.clearQueues();
    EXPECT_EQ(source.queued32() + source.queuedNonNegative(), 0u);
}

TEST(RandomSource, ProcessWideSourceIsOneObject) {
    engine::randomSource().queue32(12345);
    EXPECT_EQ(engine::randomSource().next32(), 12345u);
    EXPECT_EQ(&engine::randomSource(), &engine::randomSource());
}

// The window game and the Android host deal afresh each launch; the fixed
// start stays for the headless runner and the tests.
TEST(RandomSource, SystemEntropyDealsAfreshTheFixedStartStays) {
    auto firstDraws = [] {
        std::vector<uint32_t> draws;
        for (int i = 0; i < 4; ++i)
            draws.push_back(engine::randomSource().next32());
        return draws;
    };
    // A leftover queued value would come out ahead of the generator and spoil the comparison with
    // the replay below.
    engine::randomSource().clearQueues();
    const uint64_t a = engine::seedFromSystemEntropy();
    const auto dealtA = firstDraws();
    const uint64_t b = engine::seedFromSystemEntropy();
    const auto dealtB = firstDraws();
    EXPECT_NE(a, b);
    EXPECT_NE(dealtA, dealtB);
    engine::randomSource().seed(a);
    EXPECT_EQ(firstDraws(), dealtA);  // an entropy seed is still an ordinary seed
    engine::RandomSource fixed;
    EXPECT_EQ(fixed.next32(), engine::RandomSource(1).next32());
    // Puts the shared source back to the fixed start, so later tests in this process do not
    // inherit a random seed.
    engine::randomSource().seed(1);
}

}  // namespace
