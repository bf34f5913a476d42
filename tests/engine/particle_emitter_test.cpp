// particle_emitter_test.cpp - reading emitter files and simulating gravity and radius emitters.
#include "engine/particle_emitter.h"
#include "engine/codec.h"
#include "hostile_files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using Config = engine::ParticleEmitterConfig;

// The map hands out its keys in sorted order, whatever order a test lists them in. std::to_string
// writes six decimals, so 0.125 becomes 0.125000 and anything much smaller would turn into zero.
std::string realEntries(const std::map<std::string, double>& numbers) {
    std::string xml;
    for (const auto& [key, value] : numbers)
        xml += "<key>" + key + "</key><real>" + std::to_string(value) + "</real>\n";
    return xml;
}

std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n" + entries + "</dict></plist>";
}

// Wrapped lines as the files have them.
std::string base64(const std::vector<uint8_t>& bytes) {
    // A line width of 76 puts line breaks inside the text, which the parser's base64 decoder has
    // to skip.
    return engine::encodeBase64(bytes, 76);
}

using hostile::gzip;

// One opaque red pixel and one blue pixel at alpha 128, so a decoded texture shows mixed-up
// channels, a swapped order or altered alpha.
std::vector<uint8_t> twoByOnePng() {
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(1024);
    // On the way in size is the room in the buffer, on the way out the bytes written. 1024 is
    // plenty for two pixels, so one call is enough.
    png_alloc_size_t size = bytes.size();
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// A gravity emitter without any variance, so every particle is predictable.
Config exactGravity(double maxParticles, double life, double speed, double angle) {
    Config c;
    c.maxParticles = static_cast<int>(maxParticles);
    c.particleLifespan = static_cast<float>(life);
    // At this rate births balance deaths just as the emitter is full: 100 particles living 4 s
    // make 25 a second. The life must not be zero.
    c.emissionRate = static_cast<float>(maxParticles / life);
    c.speed = static_cast<float>(speed);
    c.angle = static_cast<float>(angle);
    // Alpha runs from 1 to 0 while the colour stays the same, so a particle's alpha tells how much
    // of its life is left.
    c.startColor = {1, 1, 1, 1};
    c.finishColor = {1, 1, 1, 0};
    c.startSize = 10;
    return c;
}

// Nearly every key gets a value of its own, so a field filled from its neighbour's key shows up.
// One key, FinishParticleSizeVariance, begins with a capital letter and has to be found that way.
TEST(ParticleConfig, ReadsTheWholeKeySet) {
    std::string xml = plist(realEntries({{"maxParticles", 200},
                                         {"angle", 90},
                                         {"angleVariance", 10},
                                         {"duration", -1},
                                         {"blendFuncSource", 770},
                                         {"blendFuncDestination", 1},
                                         {"startColorRed", 0.5},
                                         {"startColorAlpha", 1},
                                         {"startColorVarianceGreen", 0.25},
                                         {"finishColorBlue", 0.75},
                                         {"finishColorVarianceAlpha", 0.125},
                                         {"startParticleSize", 32},
                                         {"startParticleSizeVariance", 4},
                                         {"finishParticleSize", 8},
                                         {"FinishParticleSizeVariance", 2},
                                         {"sourcePositionVariancex", 30},
                                         {"sourcePositionVariancey", 5},
                                         {"rotationStart", 15},
                                         {"rotationEndVariance", 45},
                                         {"emitterType", 0},
                                         {"gravityx", 1},
                                         {"gravityy", -300},
                                         {"speed", 120},
                                         {"speedVariance", 20},
                                         {"radialAcceleration", -5},
                                         {"radialAccelVariance", 6},
                                         {"tangentialAcceleration", 7},
                                         {"tangentialAccelVariance", 8},
                                         {"maxRadius", 100},
                                         {"minRadiusVariance", 3},
                                         {"rotatePerSecond", 90},
                                         {"particleLifespan", 2},
                                         {"particleLifespanVariance", 0.5}}) +
                            "<key>textureFileName</key><string>star.png</string>\n"
                            "<key>positionType</key><integer>2</integer>\n"
                            "<key>rotationIsDir</key><true/>\n");
    Config c;
    std::string error;
    ASSERT_TRUE(engine::parseParticleConfig(xml, c, &error)) << error;
    EXPECT_EQ(c.maxParticles, 200);
    EXPECT_FLOAT_EQ(c.angle, 90);
    EXPECT_FLOAT_EQ(c.angleVariance, 10);
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_EQ(c.blendFuncSource, 770);
    EXPECT_EQ(c.blendFuncDestination, 1);
    EXPECT_FLOAT_EQ(c.startColor.r, 0.5f);
    EXPECT_FLOAT_EQ(c.startColor.a, 1);
    EXPECT_FLOAT_EQ(c.startColorVariance.g, 0.25f);
    EXPECT_FLOAT_EQ(c.finishColor.b, 0.75f);
    EXPECT_FLOAT_EQ(c.finishColorVariance.a, 0.125f);
    EXPECT_FLOAT_EQ(c.startSize, 32);
    EXPECT_FLOAT_EQ(c.startSizeVariance, 4);
    EXPECT_FLOAT_EQ(c.finishSize, 8);
    EXPECT_FLOAT_EQ(c.finishSizeVariance, 2);
    EXPECT_FLOAT_EQ(c.positionVarianceX, 30);
    EXPECT_FLOAT_EQ(c.positionVarianceY, 5);
    EXPECT_FLOAT_EQ(c.rotationStart, 15);
    EXPECT_FLOAT_EQ(c.rotationEndVariance, 45);
    EXPECT_EQ(c.emitterType, Config::EmitterType::Gravity);
    EXPECT_FLOAT_EQ(c.gravityX, 1);
    EXPECT_FLOAT_EQ(c.gravityY, -300);
    EXPECT_FLOAT_EQ(c.speed, 120);
    EXPECT_FLOAT_EQ(c.speedVariance, 20);
    EXPECT_FLOAT_EQ(c.radialAcceleration, -5);
    EXPECT_FLOAT_EQ(c.radialAccelerationVariance, 6);
    EXPECT_FLOAT_EQ(c.tangentialAcceleration, 7);
    EXPECT_FLOAT_EQ(c.tangentialAccelerationVariance, 8);
    EXPECT_FLOAT_EQ(c.maxRadius, 100);
    EXPECT_FLOAT_EQ(c.minRadiusVariance, 3);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 90);
    EXPECT_FLOAT_EQ(c.particleLifespan, 2);
    EXPECT_FLOAT_EQ(c.particleLifespanVariance, 0.5f);
    // The rate isn't in the file. It follows from 200 particles living 2 s each.
    EXPECT_FLOAT_EQ(c.emissionRate, 100);
    EXPECT_EQ(c.textureFileName, "star.png");
    EXPECT_EQ(c.positionType, Config::PositionType::Grouped);
    EXPECT_TRUE(c.rotationIsDirection);
    // A texture file name alone must not produce an embedded picture.
    EXPECT_FALSE(c.embeddedTexture);
}

TEST(ParticleConfig, DefaultsForAbsentKeys) {
    Config c;
    // The error pointer may be null when the caller doesn't want the reason.
    ASSERT_TRUE(
        engine::parseParticleConfig(plist(realEntries({{"maxParticles", 10}})), c, nullptr));
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_FLOAT_EQ(c.finishSize, -1);
    EXPECT_EQ(c.blendFuncSource, 1);
    EXPECT_EQ(c.blendFuncDestination, 0x0303);
    EXPECT_EQ(c.positionType, Config::PositionType::Free);
    EXPECT_FLOAT_EQ(c.emissionRate, 0);  // no lifespan: nothing would live
}

TEST(ParticleConfig, DecodesEmbeddedTextureGzippedOrRaw) {
    const auto png = twoByOnePng();
    // The payload may be a gzip stream or the PNG itself, and both have to give the same picture.
    for (const auto& payload : {gzip(png), png}) {
        std::string xml =
            plist(realEntries({{"maxParticles", 5}, {"emitterType", 1}}) +
                  "<key>textureImageData</key><string>" + base64(payload) + "</string>");
        Config c;
        std::string error;
        ASSERT_TRUE(engine::parseParticleConfig(xml, c, &error)) << error;
        EXPECT_EQ(c.emitterType, Config::EmitterType::Radius);
        ASSERT_TRUE(c.embeddedTexture);
        EXPECT_EQ(c.embeddedTexture->width, 2);
        EXPECT_EQ(c.embeddedTexture->height, 1);
        // The blue pixel keeps its full 255 at alpha 128, so the embedded texture holds straight
        // alpha.
        EXPECT_EQ(c.embeddedTexture->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    }
}

TEST(ParticleConfig, MissingOrMalformedFilesFailWithAReason) {
    // Sound gzip around bytes that are no PNG, so the base64 and gzip steps succeed and the
    // failure has to come from the picture decoder.
    auto gzippedGarbage = gzip({'n', 'o', 't', ' ', 'p', 'n', 'g'});
    const std::string max = realEntries({{"maxParticles", 5}});
    // The first four cases break the document, leave out the particle count, use an array as the
    // root and make the count negative. The others add one bad entry to a valid count, so that
    // entry alone has to fail the load.
    for (const std::string& xml : {
             std::string("<plist><dict><key>maxParticles</key>"),
             plist(""),
             std::string("<plist><array/></plist>"),
             plist(realEntries({{"maxParticles", -4}})),
             plist(max + "<key>speed</key><real>nan</real>"),
             plist(max + "<key>textureImageData</key><string>!!!</string>"),
             plist(max + "<key>textureImageData</key><string>H4sIAAAA</string>"),
             plist(max + "<key>textureImageData</key><string>" + base64(gzippedGarbage) +
                   "</string>"),
         }) {
        Config c;
        // A value from an earlier load. It has to be gone after the failure, or the caller could
        // go on with a mix of old and new settings.
        c.maxParticles = 77;
        std::string error;
        EXPECT_FALSE(engine::parseParticleConfig(xml, c, &error)) << xml;
        EXPECT_FALSE(error.empty()) << xml;
        EXPECT_EQ(c.maxParticles, 0) << "a failed load leaves an empty emitter config";
    }
    Config c;
    std::string error;
    EXPECT_FALSE(engine::loadParticleConfig("/nonexistent/sparkle.plist", c, &error));
    EXPECT_NE(error.find("sparkle.plist"), std::string::npos);
}

TEST(ParticleConfig, LoadsFromAFile) {
    auto path = std::filesystem::temp_directory_path() / "particle_emitter_test_load.plist";
    // The stream is a temporary, so the file is complete and closed at the end of this statement.
    std::ofstream(path) << plist(realEntries({{"maxParticles", 50}, {"particleLifespan", 0.5}}));
    Config c;
    std::string error;
    // EXPECT rather than ASSERT lets the test go on to remove its file even when the load fails.
    EXPECT_TRUE(engine::loadParticleConfig(path.string(), c, &error)) << error;
    EXPECT_FLOAT_EQ(c.emissionRate, 100);
    std::filesystem::remove(path);
}

TEST(ParticleSimulation, EmitsAtTheRateUpToMaxParticlesWithoutReallocating) {
    engine::ParticleSimulation sim(exactGravity(100, 4, 0, 0));  // 25 per second
    // Taken before the first particle exists. If the address is the same after 660 steps, the room
    // for the particles was reserved at the start.
    const auto* storage = sim.particles().data();
    EXPECT_TRUE(sim.isActive());
    for (int frame = 0; frame < 60; ++frame)
        sim.update(1.0f / 60);
    // One second at 25 a second. The tolerance of one allows for a birth that rounding moves
    // across the last step.
    EXPECT_NEAR(static_cast<double>(sim.particleCount()), 25, 1);
    // After 11 s the first particles are long dead, so the count now rests on births replacing
    // deaths and should stay near the maximum of 100.
    for (int frame = 0; frame < 600; ++frame)
        sim.update(1.0f / 60);
    EXPECT_LE(sim.particleCount(), 100u);
    EXPECT_GE(sim.particleCount(), 98u);
    EXPECT_EQ(sim.particles().data(), storage);
}

TEST(ParticleSimulation, LargeStepsEmitAndAgeLikeSmallOnes) {
    // Straight up at 100 per second for 1 s of emission: at the end the particles
    // are spread evenly between heights 0 and 100 whatever the frame rate.
    auto config = exactGravity(100, 2, 100, 90);
    // The steps range from 120 a second down to 4. At 0.25 s about a dozen particles are born in
    // one step, and each has to start with its own age instead of all at the source.
    for (float dt : {1.0f / 120, 1.0f / 60, 1.0f / 20, 0.25f}) {
        engine::ParticleSimulation sim(config);
        // Rounding matters because 1 divided by a float step can land just under a whole number,
        // and cutting it off would lose a step.
        int steps = static_cast<int>(std::lround(1.0f / dt));
        for (int i = 0; i < steps; ++i)
            sim.update(dt);
        // 100 particles living 2 s give 50 births a second, and none has died after one second.
        EXPECT_NEAR(static_cast<double>(sim.particleCount()), 50, 1) << dt;
        double sumHeight = 0, highest = 0;
        for (const auto& p : sim.particles()) {
            sumHeight += p.y;
            highest = std::max<double>(highest, p.y);
            EXPECT_NEAR(p.x, 0, 1e-3);
            // A particle at height 30 is 0.3 s old and has 1.7 s left, so its movement and its
            // ageing have to use the same time.
            EXPECT_NEAR(p.timeToLive, 2 - p.y / 100, 1e-3) << "height is speed times age";
        }
        // Evenly spread heights from 0 to 100 average 50. Births bunched at the start or end of a
        // step would shift this.
        EXPECT_NEAR(sumHeight / sim.particleCount(), 50, 2) << dt;
        EXPECT_LE(highest, 100.01) << dt;
    }
}

TEST(ParticleSimulation, ParticlesFadeAndDieAtTheEndOfTheirLife) {
    auto config = exactGravity(10, 1, 0, 0);
    config.finishSize = 30;
    config.rotationEnd = 180;
    engine::ParticleSimulation sim(config);
    // At 10 births a second the first is due exactly at the end of this step.
    sim.update(0.1f);  // one particle, aged 0
    ASSERT_EQ(sim.particleCount(), 1u);
    // Stopping ends the births but not the particles. Without it the next half second would add
    // about five more.
    sim.stopSystem();
    EXPECT_FALSE(sim.isActive());
    sim.update(0.5f);
    ASSERT_EQ(sim.particleCount(), 1u);
    const auto& p = sim.particles()[0];
    // At half its life the particle is halfway on each track: alpha from 1 to 0, size from 10 to
    // 30 and rotation from 0 to 180.
    EXPECT_NEAR(p.a, 0.5, 1e-4);
    EXPECT_NEAR(p.size, 20, 1e-3);
    EXPECT_NEAR(p.rotation, 90, 1e-3);
    // The system has stopped but a particle is still alive. It counts as done when both are over.
    EXPECT_FALSE(sim.isDone());
    // This brings the age to the full second of its life, and a particle is removed on reaching
    // it, not one step later.
    sim.update(0.5f);
    EXPECT_EQ(sim.particleCount(), 0u);
    EXPECT_TRUE(sim.isDone());
}

TEST(ParticleSimulation, DurationEndsEmissionInTheMiddleOfAStep) {
    auto config = exactGravity(1000, 10, 0, 0);  // 100 per second
    config.duration = 0.5f;
    engine::ParticleSimulation sim(config);
    sim.update(0.3f);
    EXPECT_TRUE(sim.isActive());
    // Emission ends at 0.5 s, inside this step. Just the part before that may emit, giving 50
    // particles where the whole 0.6 s would give 60.
    sim.update(0.3f);
    EXPECT_FALSE(sim.isActive());
    EXPECT_NEAR(static_cast<double>(sim.particleCount()), 50, 1);
    // The particles live 10 s, so the count stays the same: nothing is born and nothing dies.
    sim.update(1.0f);
    EXPECT_NEAR(static_cast<double>(sim.particleCount()), 50, 1);

    // A reset drops the living particles and starts the duration again, so 0.2 s gives 20 new
    // ones.
    sim.resetSystem();
    EXPECT_EQ(sim.particleCount(), 0u);
    EXPECT_TRUE(sim.isActive());
    sim.update(0.2f);
    EXPECT_NEAR(static_cast<double>(sim.particleCount()), 20, 1);
}

TEST(ParticleSimulation, SameSeedSameParticlesOtherSeedOthers) {
    auto config = exactGravity(50, 1, 100, 0);
    config.angleVariance = 180;
    config.speedVariance = 50;
    config.startColorVariance = {0.5f, 0.5f, 0.5f, 0};
    // The second argument seeds the random numbers. Two simulations share a seed and the third
    // differs in nothing else.
    engine::ParticleSimulation a(config, 7), b(config, 7), c(config, 8);
    for (int i = 0; i < 30; ++i) {
        a.update(1.0f / 60);
        b.update(1.0f / 60);
        c.update(1.0f / 60);
    }
    ASSERT_EQ(a.particleCount(), b.particleCount());
    // With no particles the comparisons below would pass without checking anything.
    ASSERT_GT(a.particleCount(), 0u);
    bool anyDifferent = false;
    for (size_t i = 0; i < a.particleCount(); ++i) {
        // Exact equality is meant here, as equal seeds and equal steps go through the same
        // arithmetic.
        EXPECT_EQ(a.particles()[i].x, b.particles()[i].x);
        EXPECT_EQ(a.particles()[i].g, b.particles()[i].g);
        if (i < c.particleCount() && a.particles()[i].x != c.particles()[i].x) anyDifferent = true;
    }
    EXPECT_TRUE(anyDifferent);
    for (const auto& p : a.particles()) {
        EXPECT_GE(p.r, 0.0f);
        // Start red is 1 with a variance of 0.5, so without the clamp it could reach 1.5.
        EXPECT_LE(p.r, 1.0f);  // colours are clamped at birth
    }
}

TEST(ParticleSimulation, RadialTangentialAndGravityAccelerations) {
    // Emitted at (10, 0) at rest: radial pushes along +x, tangential along +y, gravity down.
    auto config = exactGravity(1, 100, 0, 0);
    // The rate from exactGravity would be one birth in 100 s. At 1000 a second the first short
    // step is sure to emit, and maxParticles keeps it to one.
    config.emissionRate = 1000;
    struct Case {
        float radial, tangential, gravityY;
        float expectX, expectY;  // direction of the displacement after a short time
    };
    for (Case c : {Case{50, 0, 0, 1, 0}, Case{-50, 0, 0, -1, 0}, Case{0, 50, 0, 0, 1},
                   Case{0, 0, -50, 0, -1}}) {
        auto cfg = config;
        cfg.radialAcceleration = c.radial;
        cfg.tangentialAcceleration = c.tangential;
        cfg.gravityY = c.gravityY;
        cfg.positionVarianceX = 10;  // places the particle at 10 * random in [-1, 1]
        engine::ParticleSimulation sim(cfg);
        sim.update(0.002f);
        ASSERT_EQ(sim.particleCount(), 1u);
        // Copies, not references, because the updates below move the particle.
        float x0 = sim.particles()[0].x, y0 = sim.particles()[0].y;
        // Radial and tangential directions are taken from the source, so a particle too close to
        // it would have no clear side and would turn quickly as it moves.
        ASSERT_GT(std::fabs(x0), 0.5f);
        for (int i = 0; i < 10; ++i)
            sim.update(0.01f);
        // A particle born at x = -8 is pushed towards -x by a positive radial value and towards -y
        // by a positive tangential one. Gravity points the same way on both sides, so it isn't
        // flipped.
        float side = x0 > 0 ? 1.0f : -1.0f;  // radial and tangential follow the side
        float expectX = c.gravityY != 0 ? 0 : c.expectX * side;
        float expectY = c.gravityY != 0 ? c.expectY : c.expectY * side;
        float dx = sim.particles()[0].x - x0, dy = sim.particles()[0].y - y0;
        // The path bends a little as the radial direction turns with the particle.
        EXPECT_NEAR(dx / std::hypot(dx, dy), expectX, 0.05);
        // Dividing by the length leaves the direction, so the test doesn't depend on how far the
        // particle went, roughly a quarter of a unit in 0.1 s.
        EXPECT_NEAR(dy / std::hypot(dx, dy), expectY, 0.05);
    }
}

TEST(ParticleSimulation, RadiusModeSpiralsFromMaxToMinRadius) {
    Config c;
    c.emitterType = Config::EmitterType::Radius;
    c.maxParticles = 1;
    c.particleLifespan = 2;
    c.emissionRate = 1000;
    c.maxRadius = 100;
    c.minRadius = 20;
    c.rotatePerSecond = 90;
    engine::ParticleSimulation sim(c);
    sim.update(0.0015f);  // one particle, 0.0005 s old
    ASSERT_EQ(sim.particleCount(), 1u);
    // The particle is now 1.0005 s old, about half of its 2 s. The radius has gone from 100
    // halfway to 20, which is 60, and 90 degrees a second have made a quarter turn.
    sim.update(1.0f);
    const auto& p = sim.particles()[0];
    EXPECT_NEAR(std::hypot(p.x, p.y), 60, 0.05);                // halfway through its life
    // The particle sits opposite its angle, at minus the cosine and sine times the radius, so both
    // coordinates are negated to get the angle back.
    EXPECT_NEAR(std::atan2(-p.y, -p.x), 3.14159265 / 2, 1e-2);  // a quarter turn
}

// With no speed and no forces the particle never leaves its birthplace, so any offset in the drawn
// position comes from moving the emitter.
TEST(ParticleSimulation, FreeParticlesStayBehindAMovingEmitterGroupedOnesFollow) {
    auto config = exactGravity(1, 100, 0, 0);
    config.emissionRate = 1000;
    for (auto type : {Config::PositionType::Free, Config::PositionType::Grouped}) {
        config.positionType = type;
        engine::ParticleSimulation sim(config);
        sim.setSourcePosition(100, 50);
        sim.update(0.01f);
        ASSERT_EQ(sim.particleCount(), 1u);
        // The source position is stored with the particle at birth, which is what later lets a
        // free particle stay where it was.
        EXPECT_FLOAT_EQ(sim.particles()[0].emitterPositionAtBirth.x, 100);
        EXPECT_FLOAT_EQ(sim.particles()[0].emitterPositionAtBirth.y, 50);
        sim.setSourcePosition(130, 10);
        sim.update(0.01f);
        float x, y;
        sim.drawPosition(sim.particles()[0], x, y);
        if (type == Config::PositionType::Free) {
            // The drawn position is relative to the emitter. The emitter went from (100, 50) to
            // (130, 10), so a particle that stayed behind lies at 100 - 130 = -30 and 50 - 10 =
            // 40.
            EXPECT_FLOAT_EQ(x, -30);
            EXPECT_FLOAT_EQ(y, 40);
        } else {
            // A grouped particle moves along with the emitter, so its offset stays zero.
            EXPECT_FLOAT_EQ(x, 0);
            EXPECT_FLOAT_EQ(y, 0);
        }
    }
}

// A default config, like the one a failed load leaves behind, can be simulated and simply gives no
// particles.
TEST(ParticleSimulation, EmptyConfigEmitsNothing) {
    engine::ParticleSimulation sim(Config{});
    for (int i = 0; i < 10; ++i)
        sim.update(0.1f);
    EXPECT_EQ(sim.particleCount(), 0u);
}

}  // namespace
