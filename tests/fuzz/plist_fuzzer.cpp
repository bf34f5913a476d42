// plist_fuzzer.cpp - property lists and the particle files built on them.
//
// Any bytes go through the XML property-list parser; a dict that reads as a
// particle emitter is then simulated for a moment, so numbers a file can hold
// also reach the particle arithmetic.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/particle_emitter.h"
#include "engine/plist.h"

namespace {

// Walks the whole tree so every value's accessors run.
size_t visit(const engine::PlistValue& value, int depth) {
    size_t count = 1;
    (void)value.asNumber();
    (void)value.asBool();
    (void)value.isNumber();
    if (value.isDict()) {
        for (const std::string& key : value.keys()) {
            if (!value.find(key)) std::abort();  // every listed key must be found
            (void)value.number(key);
            (void)value.string(key);
        }
    }
    if (value.isDict() || value.isArray())
        for (size_t i = 0; i < value.size(); ++i)
            count += visit(value.at(i), depth + 1);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto root = engine::parsePlist(xml, &why);
    if (!root) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    visit(*root, 0);
    engine::ParticleEmitterConfig config;
    if (!engine::particleConfigFromPlist(*root, config, &why)) return 0;
    if (config.maxParticles > 2000) return 0;  // big emitters only cost time here
    engine::ParticleSimulation simulation(config, 7);
    simulation.setSourcePosition(512, 384);
    for (int step = 0; step < 30; ++step)
        simulation.update(1.0f / 60);
    if (simulation.particleCount() > static_cast<size_t>(config.maxParticles)) std::abort();
    for (const engine::Particle& p : simulation.particles()) {
        float x = 0, y = 0;
        simulation.drawPosition(p, x, y);
    }
    return 0;
}
