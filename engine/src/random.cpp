// random.cpp - queued values first, then two splitmix64 streams.
#include "engine/random.h"

#include <random>  // random_device: the system entropy source

#include "engine/log.h"

namespace engine {
namespace {

// Gives pseudo-random numbers from two separate streams, each with a queue that is served first,
// so a caller can fix the next results. Seeding restarts both streams but leaves the queues alone,
// and taking a queued value does not advance its stream.
uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

RandomSource::RandomSource(uint64_t seedValue) {
    seed(seedValue);
}

void RandomSource::seed(uint64_t seedValue) {
    // Two different starting points so the streams are unrelated.
    uint64_t mixer = seedValue;
    // Both calls advance the same mixer, so one seed fixes both starting points.
    state32_ = splitmix64(mixer);
    stateNonNegative_ = splitmix64(mixer);
}

uint32_t RandomSource::next32() {
    if (!queue32_.empty()) {
        uint32_t value = queue32_.front();
        queue32_.pop_front();
        return value;
    }
    return static_cast<uint32_t>(splitmix64(state32_) >> 32);
}

int RandomSource::nextNonNegative() {
    if (!queueNonNegative_.empty()) {
        int value = queueNonNegative_.front();
        queueNonNegative_.pop_front();
        return value;
    }
    // Shifting by 33 leaves 31 bits, 0 to 2147483647, so the cast cannot give a negative number.
    return static_cast<int>(splitmix64(stateNonNegative_) >> 33);
}

void RandomSource::queue32(uint32_t value) {
    queue32_.push_back(value);
}

void RandomSource::queueNonNegative(int value) {
    if (value < 0) {
        logf(LogLevel::Warning, "random: refused negative value %d", value);
        return;
    }
    queueNonNegative_.push_back(value);
}

void RandomSource::clearQueues() {
    queue32_.clear();
    queueNonNegative_.clear();
}

RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

uint64_t seedFromSystemEntropy() {
    std::random_device device;
    // Two 32-bit draws fill both halves. Passing the returned value to seed() restarts the same
    // streams.
    const uint64_t seed = (uint64_t{device()} << 32) ^ device();
    randomSource().seed(seed);
    return seed;
}

}  // namespace engine
