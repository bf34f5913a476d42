// particle_emitter.h - particle emitter settings and their simulation, without drawing.
//
// Settings come from a property list in the widely used particle-file key
// set (gravity or radius mode, colours, sizes, spins, life, blend factors, a
// texture file name or an embedded base64 [+ gzip] PNG). The simulation moves
// the particles; the node layer draws them. Depends on plist, codec and image.
//
//   engine::ParticleEmitterConfig config;
//   std::string why;
//   if (!engine::loadParticleConfig("stars.plist", config, &why))
//       engine::log("particles: " + why);  // an empty config makes an empty emitter
//   engine::ParticleSimulation stars(config);
//   stars.setSourcePosition(worldX, worldY);  // each frame, before update
//   stars.update(1.0f / 60);
//   for (const auto& p : stars.particles()) { float x, y; stars.drawPosition(p, x, y); ... }
//
// Positions: a particle's (x, y) is relative to the emitter origin at its birth,
// in the emitter's own space; emitterPositionAtBirth is the source position at
// that moment. With positionType Free (or Relative) a particle stays where it was
// emitted while the emitter moves, so it is drawn at (x, y) + birth - current
// source position; with Grouped it moves with the emitter and is drawn at (x, y).
// drawPosition() does that choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace engine {

class PlistValue;

struct ParticleColor {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1
};

struct ParticleEmitterConfig {
    enum class EmitterType { Gravity = 0, Radius = 1 };
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    int maxParticles = 0;
    float angle = 0, angleVariance = 0;  // degrees, counter-clockwise from +x
    float duration = -1;                 // seconds of emission; negative = forever
    int blendFuncSource = 1;             // GL_ONE
    int blendFuncDestination = 0x0303;   // GL_ONE_MINUS_SRC_ALPHA
    ParticleColor startColor, startColorVariance, finishColor, finishColorVariance;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;  // finishSize -1 = keep the start size
    float sourcePositionX = 0,
          sourcePositionY = 0;  // the emitter's place in the file; not simulated
    float positionVarianceX = 0, positionVarianceY = 0;
    float rotationStart = 0, rotationStartVariance = 0;  // degrees
    float rotationEnd = 0, rotationEndVariance = 0;
    EmitterType emitterType = EmitterType::Gravity;
    PositionType positionType = PositionType::Free;

    // Gravity mode.
    float gravityX = 0, gravityY = 0;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    bool rotationIsDirection = false;  // particles turn to face their motion

    // Radius mode.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;  // degrees per second

    float particleLifespan = 0, particleLifespanVariance = 0;  // seconds
    float emissionRate = 0;  // particles per second: maxParticles / particleLifespan

    std::string textureFileName;
    std::optional<Image> embeddedTexture;  // decoded textureImageData, when the file has one
    // Keys of the file that no setting reads (a misspelt key silently changes an effect).
    std::vector<std::string> unknownKeys;
    // Keys whose value lies outside what the setting can be; their defaults stand in.
    std::vector<std::string> outOfRangeKeys;
    // More emissions a frame (at 60 a second) than a step tries: most die at
    // birth, and the simulation tries only the youngest (see update).
    bool emissionBounded = false;
};

// Fills `out` from a parsed dict. False with a reason for anything that is not
// a usable emitter (not a dict, no maxParticles, non-finite numbers, a broken
// embedded texture). `out` is reset to defaults first.
bool particleConfigFromPlist(const PlistValue& dict, ParticleEmitterConfig& out,
                             std::string* error);
bool parseParticleConfig(std::string_view xml, ParticleEmitterConfig& out, std::string* error);
bool loadParticleConfig(const std::string& path, ParticleEmitterConfig& out, std::string* error);

struct Particle {
    float x = 0, y = 0;  // relative to the emitter origin at birth (see the banner)
    float r = 0, g = 0, b = 0, a = 0;
    float size = 0;
    float rotation = 0;  // degrees
    float timeToLive = 0;
    struct {
        float x = 0, y = 0;
    } emitterPositionAtBirth;

    // Per-second changes, fixed at birth.
    float deltaR = 0, deltaG = 0, deltaB = 0, deltaA = 0;
    float deltaSize = 0, deltaRotation = 0;
    // Gravity mode.
    float velocityX = 0, velocityY = 0;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    // Radius mode.
    float angle = 0, radiansPerSecond = 0;  // radians
    float radius = 0, deltaRadius = 0;
};

class ParticleSimulation {
  public:
    // Keeps a copy of the numbers of the config (not the embedded texture) and
    // starts emitting at once. The same seed gives the same particles.
    explicit ParticleSimulation(const ParticleEmitterConfig& config, uint32_t seed = 1);

    // Ages and moves the living particles, then emits what is due in dt. New
    // particles are aged from their own moment of birth within the step, so one
    // step of 2 dt gives nearly the same result as two of dt.
    void update(float dt);

    // The emitter's current position (world or parent space, the caller's choice).
    void setSourcePosition(float x, float y);
    float sourceX() const { return sourceX_; }
    float sourceY() const { return sourceY_; }

    // Stops emitting; living particles run out their lives.
    void stopSystem();
    // Removes every particle and starts emitting again from time 0.
    void resetSystem();

    bool isActive() const { return active_; }  // still emitting
    bool isDone() const { return !active_ && particles_.empty(); }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleEmitterConfig& config() const { return config_; }

    // Where to draw a particle in the emitter's space for the config's positionType.
    void drawPosition(const Particle& particle, float& x, float& y) const;

  private:
    float random11();  // uniform in [-1, 1]
    void emitOne(float age);
    // Advances one particle; false when it has died.
    bool step(Particle& particle, float dt) const;

    ParticleEmitterConfig config_;
    std::vector<Particle> particles_;
    uint64_t randomState_;
    float sourceX_ = 0, sourceY_ = 0;
    float emitCounter_ = 0;  // seconds of emission time not yet turned into particles
    float elapsed_ = 0;
    bool active_ = true;
    bool freeFall_ = false;  // gravity mode with no radial or tangential acceleration
};

}  // namespace engine
