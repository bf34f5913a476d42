// particle_emitter.cpp - reading particle property lists and simulating particles.
#include "engine/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/codec.h"  // textureImageData: base64, then gzip or zlib
#include "engine/number_range.h"
#include "engine/plist.h"

namespace engine {
namespace {

// Reads a particle effect from a property list and then simulates it on the CPU. The loaders parse
// the list, check and default its values and decode an embedded texture, filling a config that
// also names unknown and out-of-range keys. ParticleSimulation copies that config; each update
// first moves the living particles, then emits new ones from accumulated time. A new particle is
// aged at once by the part of the step it has already lived through. Positions are kept relative
// to the emitter, and drawPosition allows for the emitter having moved since.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int kMaxParticlesLimit = 100000;  // more is a broken file, not an effect
// Emissions tried in one step, per particle the emitter can hold.
constexpr size_t kEmissionAttemptsPerParticle = 4;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Reads one number, trying each spelling of the key in turn (files differ in case).
// Remembers every key it was asked for, so the file's other keys are the unknown ones.
struct NumberReader {
    const PlistValue& dict;
    // Turns false at the first bad number and stays so; the loader checks it once, after its
    // reads.
    bool finite = true;
    std::string badKey;
    std::set<std::string, std::less<>> asked;

    float operator()(std::initializer_list<std::string_view> keys, float fallback) {
        // The spellings are noted before any is looked up, so a file that holds two of them does
        // not have the second reported as unknown.
        for (std::string_view key : keys)
            asked.emplace(key);
        for (std::string_view key : keys) {
            const PlistValue* value = dict.find(key);
            // A missing or non-numeric entry is passed over and the next spelling is tried.
            if (!value || !value->isNumber()) continue;
            double number = value->asNumber();
            if (!std::isfinite(number) || std::fabs(number) > 1e9) {
                // Keeps the first bad key, which is the one named in the error.
                if (finite) badKey = key;
                finite = false;
                return fallback;
            }
            return static_cast<float>(number);
        }
        return fallback;
    }

    // A missing channel reads as 0, and that includes alpha.
    ParticleColor color(std::string_view prefix) {
        std::string name(prefix);
        return {(*this)({name + "Red"}, 0), (*this)({name + "Green"}, 0),
                (*this)({name + "Blue"}, 0), (*this)({name + "Alpha"}, 0)};
    }
};

// The constant 64 leaves room for tiny emitters: a maximum of 100 gives 464 tries, a maximum of 0
// gives 64.
size_t emissionAttemptsPerStep(int maxParticles) {
    return static_cast<size_t>(std::max(0, maxParticles)) * kEmissionAttemptsPerParticle + 64;
}

bool decodeEmbeddedTexture(std::string_view text, Image& out, std::string* error) {
    auto bytes = decodeBase64(text);
    if (!bytes) {
        if (error) *error = "textureImageData is not base64";
        return false;
    }
    // Compression is optional: bytes that do not look compressed go straight to the PNG decoder.
    if (looksCompressed(*bytes)) {
        // A PNG worth decoding is no larger than the pixels it may make.
        bytes = inflateGzipOrZlib(*bytes, kMaxImageBytes);
        if (!bytes) {
            if (error) *error = "textureImageData does not inflate";
            return false;
        }
    }
    std::string why;
    if (!decodePng(*bytes, out, &why)) {
        if (error) *error = "textureImageData: " + why;
        return false;
    }
    return true;
}

// Accepts a name or a number from 0 to 2. A missing or unrecognised value means Free, and a number
// outside the range is also reported in outOfRange.
ParticleEmitterConfig::PositionType readPositionType(const PlistValue& dict,
                                                     std::vector<std::string>& outOfRange) {
    using PositionType = ParticleEmitterConfig::PositionType;
    const PlistValue* value = dict.find("positionType");
    if (!value) return PositionType::Free;
    if (value->isString()) {
        const std::string& name = value->asString();
        if (name == "grouped") return PositionType::Grouped;
        if (name == "relative") return PositionType::Relative;
        if (name == "free") return PositionType::Free;
    }
    if (!value->isNumber()) return PositionType::Free;
    std::optional<int> type = numberInRange<int>(value->asNumber(0), 0, 2);
    if (!type) {
        outOfRange.emplace_back("positionType");
        return PositionType::Free;
    }
    switch (*type) {
        case 1:
            return PositionType::Relative;
        case 2:
            return PositionType::Grouped;
        default:
            return PositionType::Free;
    }
}

}  // namespace

bool particleConfigFromPlist(const PlistValue& dict, ParticleEmitterConfig& out,
                             std::string* error) {
    // Reset first, so a failed read leaves a default config and nothing from an earlier load.
    out = ParticleEmitterConfig{};
    if (!dict.isDict()) {
        if (error) *error = "the property list is not a dict";
        return false;
    }
    const PlistValue* max = dict.find("maxParticles");
    // Checked apart from the reader, which would quietly turn a missing maxParticles into 0.
    if (!max || !max->isNumber()) {
        if (error) *error = "no maxParticles";
        return false;
    }
    NumberReader read{dict, true, {}};
    ParticleEmitterConfig c;
    float maxParticles = read({"maxParticles"}, 0);
    if (maxParticles < 0 || maxParticles > kMaxParticlesLimit) {
        if (error) *error = "maxParticles out of range";
        return false;
    }
    // A fraction is cut off, so 10.9 gives 10.
    c.maxParticles = static_cast<int>(maxParticles);
    c.angle = read({"angle"}, 0);
    c.angleVariance = read({"angleVariance"}, 0);
    // The default is negative, which update() takes as emitting without end.
    c.duration = read({"duration"}, -1);
    // Blend factors are GL enums: anything past 16 bits is no factor at all.
    auto blendFactor = [&](const char* key, int fallback) {
        std::optional<int> factor = numberInRange<int>(read({key}, fallback), 0, 0xFFFF);
        // A bad factor does not fail the load; its key is recorded and the fallback is used.
        if (!factor) c.outOfRangeKeys.emplace_back(key);
        return factor.value_or(fallback);
    };
    c.blendFuncSource = blendFactor("blendFuncSource", 1);
    c.blendFuncDestination = blendFactor("blendFuncDestination", 0x0303);
    c.startColor = read.color("startColor");
    c.startColorVariance = read.color("startColorVariance");
    c.finishColor = read.color("finishColor");
    c.finishColorVariance = read.color("finishColorVariance");
    c.startSize = read({"startParticleSize"}, 0);
    c.startSizeVariance = read({"startParticleSizeVariance"}, 0);
    // The value -1 means no finish size: emitOne then keeps the particle at its starting size.
    c.finishSize = read({"finishParticleSize"}, -1);
    c.finishSizeVariance = read({"finishParticleSizeVariance", "FinishParticleSizeVariance"}, 0);
    c.sourcePositionX = read({"sourcePositionx"}, 0);
    c.sourcePositionY = read({"sourcePositiony"}, 0);
    c.positionVarianceX = read({"sourcePositionVariancex"}, 0);
    c.positionVarianceY = read({"sourcePositionVariancey"}, 0);
    c.rotationStart = read({"rotationStart"}, 0);
    c.rotationStartVariance = read({"rotationStartVariance"}, 0);
    c.rotationEnd = read({"rotationEnd"}, 0);
    c.rotationEndVariance = read({"rotationEndVariance"}, 0);
    // Only a value of exactly 1 selects Radius; anything else, including a missing key, is
    // Gravity.
    c.emitterType = read({"emitterType"}, 0) == 1 ? ParticleEmitterConfig::EmitterType::Radius
                                                  : ParticleEmitterConfig::EmitterType::Gravity;
    c.positionType = readPositionType(dict, c.outOfRangeKeys);
    c.gravityX = read({"gravityx"}, 0);
    c.gravityY = read({"gravityy"}, 0);
    c.speed = read({"speed"}, 0);
    c.speedVariance = read({"speedVariance"}, 0);
    c.radialAcceleration = read({"radialAcceleration"}, 0);
    c.radialAccelerationVariance = read({"radialAccelVariance", "radialAccelerationVariance"}, 0);
    c.tangentialAcceleration = read({"tangentialAcceleration"}, 0);
    c.tangentialAccelerationVariance =
        read({"tangentialAccelVariance", "tangentialAccelerationVariance"}, 0);
    c.rotationIsDirection = dict.boolean("rotationIsDir", false);
    c.maxRadius = read({"maxRadius"}, 0);
    c.maxRadiusVariance = read({"maxRadiusVariance"}, 0);
    c.minRadius = read({"minRadius"}, 0);
    c.minRadiusVariance = read({"minRadiusVariance"}, 0);
    c.rotatePerSecond = read({"rotatePerSecond"}, 0);
    c.rotatePerSecondVariance = read({"rotatePerSecondVariance"}, 0);
    c.particleLifespan = read({"particleLifespan"}, 0);
    // A negative life is recorded and read as 0, which in turn makes the emission rate 0.
    if (c.particleLifespan < 0) {
        c.outOfRangeKeys.emplace_back("particleLifespan");
        c.particleLifespan = 0;
    }
    c.particleLifespanVariance = read({"particleLifespanVariance"}, 0);
    // Must come after the reads above, since each bad number only leaves its mark in the reader.
    if (!read.finite) {
        if (error) *error = "bad number for " + read.badKey;
        return false;
    }
    // The rate that keeps the emitter about full: 100 particles living 2 seconds need 50 a second.
    // The test avoids dividing by zero.
    c.emissionRate = c.particleLifespan > 0 ? c.maxParticles / c.particleLifespan : 0;
    // True if one frame at 60 a second owes more emissions than a step tries. For 100 particles
    // the limit is 464, so the rate must exceed 27840 a second.
    c.emissionBounded = c.emissionRate / 60 > emissionAttemptsPerStep(c.maxParticles);
    c.textureFileName = dict.string("textureFileName");
    // Read above by name, or written by particle editors and meaningless here.
    for (const char* key : {"maxParticles", "positionType", "rotationIsDir", "textureFileName",
                            "textureImageData", "configName", "yCoordFlipped", "blendAdditive"})
        read.asked.emplace(key);
    // Must follow the numeric reads, as it reports the keys that nothing has asked for.
    for (const std::string& key : dict.keys())
        if (!read.asked.count(key)) c.unknownKeys.push_back(key);

    std::string embedded = dict.string("textureImageData");
    // An entry of nothing but white space counts as no texture, not as an error.
    if (embedded.find_first_not_of(" \t\r\n") != std::string::npos) {
        Image texture;
        if (!decodeEmbeddedTexture(embedded, texture, error)) return false;
        c.embeddedTexture = std::move(texture);
    }
    // Handed over only after the texture has decoded, so out never holds a half-read config.
    out = std::move(c);
    return true;
}

bool parseParticleConfig(std::string_view xml, ParticleEmitterConfig& out, std::string* error) {
    auto root = parsePlist(xml, error);
    if (!root) {
        out = ParticleEmitterConfig{};
        return false;
    }
    return particleConfigFromPlist(*root, out, error);
}

bool loadParticleConfig(const std::string& path, ParticleEmitterConfig& out, std::string* error) {
    auto root = loadPlistFile(path, error);
    if (!root) {
        out = ParticleEmitterConfig{};
        return false;
    }
    if (!particleConfigFromPlist(*root, out, error)) {
        // Puts the path in front of the reason, so the message tells which effect failed.
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

ParticleSimulation::ParticleSimulation(const ParticleEmitterConfig& config, uint32_t seed)
    : randomState_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} * 0xBF58476D1CE4E5B9ull)) {
    config_ = config;
    config_.embeddedTexture.reset();  // pixels stay with the caller's texture
    // A config built by hand may hold a negative count, which would turn into a huge size below.
    config_.maxParticles = std::max(0, config_.maxParticles);
    // update() emits only below this count, so adding particles does not reallocate.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    if (randomState_ == 0) randomState_ = 1;  // xorshift must not start at zero
    // With these four at zero each particle's radial and tangential terms are zero too, so step()
    // can use the cheaper FreeFallStep.
    freeFall_ = config_.radialAcceleration == 0 && config_.radialAccelerationVariance == 0 &&
                config_.tangentialAcceleration == 0 && config_.tangentialAccelerationVariance == 0;
}

// Returns a value from -1 up to just below 1, used to scale the variances. 24 bits fit a float
// exactly: 0 gives -1, 8388608 gives 0, and 16777215 gives the largest value.
float ParticleSimulation::random11() {
    // xorshift64*
    randomState_ ^= randomState_ >> 12;
    randomState_ ^= randomState_ << 25;
    randomState_ ^= randomState_ >> 27;
    uint32_t bits = static_cast<uint32_t>((randomState_ * 0x2545F4914F6CDD1Dull) >> 40);  // 24 bits
    return static_cast<float>(bits) * (2.0f / 16777216.0f) - 1.0f;
}

void ParticleSimulation::setSourcePosition(float x, float y) {
    sourceX_ = x;
    sourceY_ = y;
}

// Ends emission only; living particles go on moving and fading in later updates.
void ParticleSimulation::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Drops the living particles and starts the duration again. The random state carries on, so a
// restart does not repeat the same particles.
void ParticleSimulation::resetSystem() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSimulation::drawPosition(const Particle& particle, float& x, float& y) const {
    x = particle.x;
    y = particle.y;
    // Takes back the emitter's movement since birth for Free and Relative. A particle at x 5, born
    // with the emitter at 100, gets 5 + 100 - 130 = -25 once the emitter is at 130, so it still
    // stands at 105. Grouped particles keep 5 and travel with the emitter.
    if (config_.positionType != ParticleEmitterConfig::PositionType::Grouped) {
        x += particle.emitterPositionAtBirth.x - sourceX_;
        y += particle.emitterPositionAtBirth.y - sourceY_;
    }
}

// age is how long before the end of the step the particle was due, and is never negative.
void ParticleSimulation::emitOne(float age) {
    const ParticleEmitterConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.particleLifespan + c.particleLifespanVariance * random11());
    // This also leaves a life above zero, which the division below depends on.
    if (p.timeToLive <= age) return;  // born and gone within this step
    p.x = c.positionVarianceX * random11();
    p.y = c.positionVarianceY * random11();
    p.emitterPositionAtBirth.x = sourceX_;
    p.emitterPositionAtBirth.y = sourceY_;

    const float inverseLife = 1.0f / p.timeToLive;
    // Start and end colours are clamped before the rates are taken, so a channel runs between two
    // valid values.
    ParticleColor start{clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                        clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                        clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                        clamp01(c.startColor.a + c.startColorVariance.a * random11())};
    ParticleColor end{clamp01(c.finishColor.r + c.finishColorVariance.r * random11()),
                      clamp01(c.finishColor.g + c.finishColorVariance.g * random11()),
                      clamp01(c.finishColor.b + c.finishColorVariance.b * random11()),
                      clamp01(c.finishColor.a + c.finishColorVariance.a * random11())};
    p.r = start.r;
    p.g = start.g;
    p.b = start.b;
    p.a = start.a;
    // Rates are per second: going from 1 to 0 over 2 seconds gives -0.5, which arrives at the end
    // value just as life runs out.
    p.deltaR = (end.r - start.r) * inverseLife;
    p.deltaG = (end.g - start.g) * inverseLife;
    p.deltaB = (end.b - start.b) * inverseLife;
    p.deltaA = (end.a - start.a) * inverseLife;

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    if (c.finishSize != -1) {
        float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * random11());
        p.deltaSize = (endSize - p.size) * inverseLife;
    }

    float startRotation = c.rotationStart + c.rotationStartVariance * random11();
    float endRotation = c.rotationEnd + c.rotationEndVariance * random11();
    p.rotation = startRotation;
    p.deltaRotation = (endRotation - startRotation) * inverseLife;

    const float direction = (c.angle + c.angleVariance * random11()) * kDegreesToRadians;
    if (c.emitterType == ParticleEmitterConfig::EmitterType::Gravity) {
        float speed = c.speed + c.speedVariance * random11();
        p.velocityX = std::cos(direction) * speed;
        p.velocityY = std::sin(direction) * speed;
        p.radialAcceleration = c.radialAcceleration + c.radialAccelerationVariance * random11();
        p.tangentialAcceleration =
            c.tangentialAcceleration + c.tangentialAccelerationVariance * random11();
        if (c.rotationIsDirection)
            p.rotation = -std::atan2(p.velocityY, p.velocityX) / kDegreesToRadians;
    } else {
        // Particles start at the maximum radius and move towards the minimum over their life.
        float startRadius = c.maxRadius + c.maxRadiusVariance * random11();
        float endRadius = c.minRadius + c.minRadiusVariance * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inverseLife;
        p.angle = direction;
        p.radiansPerSecond =
            (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * kDegreesToRadians;
    }
    particles_.push_back(p);
    // Called even for an age of 0, since in radius mode this step sets the position from angle and
    // radius, replacing the random offset above. A particle that does not survive it is removed
    // again.
    if (!step(particles_.back(), age)) particles_.pop_back();
}

namespace {

// The per-particle work, with the emitter's constants passed in as locals so the
// loop does not reload them through memory the particles may alias.
struct GravityStep {
    float gravityX, gravityY;

    [[gnu::always_inline]] void operator()(Particle& p, float dt) const {
        // A particle at the origin has no radial direction.
        float lengthSquared = p.x * p.x + p.y * p.y;
        // Zero instead of a division by zero; such a particle is moved by gravity and its own
        // velocity alone.
        float inverseLength = lengthSquared > 0 ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
        float radialX = p.x * inverseLength, radialY = p.y * inverseLength;
        // Tangential is the radial direction turned a quarter counter-clockwise.
        float accelerationX =
            radialX * p.radialAcceleration - radialY * p.tangentialAcceleration + gravityX;
        float accelerationY =
            radialY * p.radialAcceleration + radialX * p.tangentialAcceleration + gravityY;
        p.velocityX += accelerationX * dt;
        p.velocityY += accelerationY * dt;
        // Uses the velocity just updated, so changing the order of these steps changes the paths.
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
    }
};

// Gravity mode without radial or tangential acceleration: no normalising needed.
struct FreeFallStep {
    float gravityX, gravityY;

    [[gnu::always_inline]] void operator()(Particle& p, float dt) const {
        p.velocityX += gravityX * dt;
        p.velocityY += gravityY * dt;
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
    }
};

// Derives the position from angle and radius on each step, so earlier x and y values do not
// matter. The minus signs put angle 0 on the left: a radius of 10 gives (-10, 0).
struct RadiusStep {
    [[gnu::always_inline]] void operator()(Particle& p, float dt) const {
        p.angle += p.radiansPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.x = -std::cos(p.angle) * p.radius;
        p.y = -std::sin(p.angle) * p.radius;
    }
};

template <typename Motion>
[[gnu::always_inline]] inline bool stepParticle(Particle& p, float dt, const Motion& motion) {
    p.timeToLive -= dt;
    // A particle whose time is up is left unmoved, and the caller must remove it.
    if (p.timeToLive <= 0) return false;
    motion(p, dt);
    p.r += p.deltaR * dt;
    p.g += p.deltaG * dt;
    p.b += p.deltaB * dt;
    p.a += p.deltaA * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    return true;
}

// Steps every particle and swap-removes the dead ones; returns the new count.
template <typename Motion>
size_t stepAll(Particle* particles, size_t count, float dt, const Motion& motion) {
    // After a removal i stays put, because the particle moved into that place has not been stepped
    // yet.
    for (size_t i = 0; i < count;) {
        if (stepParticle(particles[i], dt, motion))
            ++i;
        else
            particles[i] = particles[--count];  // order does not matter
    }
    return count;
}

}  // namespace

// Steps a single particle, for emitOne; update() runs stepAll over the whole array instead,
// choosing the motion once and not per particle.
bool ParticleSimulation::step(Particle& p, float dt) const {
    if (config_.emitterType == ParticleEmitterConfig::EmitterType::Radius)
        return stepParticle(p, dt, RadiusStep{});
    if (freeFall_) return stepParticle(p, dt, FreeFallStep{config_.gravityX, config_.gravityY});
    return stepParticle(p, dt, GravityStep{config_.gravityX, config_.gravityY});
}

void ParticleSimulation::update(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    // Old particles move before new ones are emitted, since emitOne already ages a new particle to
    // the end of the step.
    size_t alive = config_.emitterType == ParticleEmitterConfig::EmitterType::Gravity
                       ? stepAll(particles_.data(), particles_.size(), dt,
                                 GravityStep{config_.gravityX, config_.gravityY})
                       : stepAll(particles_.data(), particles_.size(), dt, RadiusStep{});
    particles_.resize(alive);  // only shrinks: no allocation
    if (!active_) return;

    // Emission stops at the end of the duration, even in the middle of a step.
    float window = dt;
    // With a duration of 1, 0.98 elapsed and a step of 0.05, only 0.02 is left for emitting.
    if (config_.duration >= 0) window = std::clamp(config_.duration - elapsed_, 0.0f, dt);
    const size_t capacity = static_cast<size_t>(config_.maxParticles);
    // Time that passes while the emitter is full is not added to emitCounter_, so no backlog
    // builds up behind it.
    if (config_.emissionRate > 0 && particles_.size() < capacity) {
        // The smallest positive float stands in for an interval too small to hold.
        const float interval =
            std::max(1.0f / config_.emissionRate, std::numeric_limits<float>::min());
        // Older emission time than the longest life would only make dead particles.
        const float longestLife =
            config_.particleLifespan + std::fabs(config_.particleLifespanVariance) + interval;
        emitCounter_ = std::min(emitCounter_ + window, longestLife);
        // A life far shorter than its variance owes more emissions than could
        // ever live (most die at birth): only the youngest are tried, so the step
        // stays bounded and the subtraction below always makes progress.
        const size_t attempts = emissionAttemptsPerStep(config_.maxParticles);
        const float budget = static_cast<float>(attempts) * interval;
        // fmod keeps the fraction of an interval, so dropping the older emissions does not shift
        // the rhythm.
        if (emitCounter_ > budget) emitCounter_ = std::fmod(emitCounter_, interval) + budget;
        for (size_t tried = 0;
             tried < attempts && particles_.size() < capacity && emitCounter_ >= interval;
             ++tried) {
            emitCounter_ -= interval;
            // The time left in the counter is the particle's age, plus the part of the step after
            // emission ended. An interval of 0.01 and a step of 0.025 give ages 0.015 and 0.005,
            // with 0.005 carried over.
            emitOne(emitCounter_ + (dt - window));
        }
    }
    elapsed_ += dt;
    // Clears the active flag, so later updates only move the remaining particles until resetSystem
    // is called.
    if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
}

}  // namespace engine
