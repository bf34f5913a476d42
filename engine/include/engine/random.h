// random.h - the game's random sources: a 32-bit value and a non-negative int.
//
// They start from a fixed seed. The window game and the Android host seed them
// from the system's entropy at launch (seedFromSystemEntropy), so every launch
// deals afresh; the headless runner and the tests keep the fixed start, or make
// them predictable by queueing exact values (taken first, in order) or by
// seeding the generator behind them. The two sources have separate queues and separate generator
// streams, so drawing from one never shifts the other.
//
//   uint32_t r = engine::randomSource().next32() % 18;
//   engine::randomSource().queue32(3);          // the next next32() returns 3
//   engine::randomSource().seed(42);            // repeatable sequences
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace engine {

class RandomSource {
  public:
    explicit RandomSource(uint64_t seed = 1);

    uint32_t next32();
    int nextNonNegative();  // 0 .. INT32_MAX

    void queue32(uint32_t value);
    // A negative value is refused with a log line.
    void queueNonNegative(int value);
    size_t queued32() const { return queue32_.size(); }
    size_t queuedNonNegative() const { return queueNonNegative_.size(); }
    void clearQueues();

    // Restarts both generator streams; queued values stay queued.
    void seed(uint64_t seed);

  private:
    std::deque<uint32_t> queue32_;
    std::deque<int> queueNonNegative_;
    uint64_t state32_ = 0;
    uint64_t stateNonNegative_ = 0;
};

// The process-wide source the game draws from.
RandomSource& randomSource();

// Seeds randomSource() from the system's entropy; returns the seed used.
uint64_t seedFromSystemEntropy();

}  // namespace engine
