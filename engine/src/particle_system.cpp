// particle_system.cpp - particle emitter nodes.
#include "engine/particle_system.h"

#include <cstdio>
#include <map>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {
namespace {

struct CachedConfig {
    bool ok = false;
    bool hasEmbeddedTexture = false;  // stays true once its pixels went to the texture cache
    ParticleEmitterConfig config;
};

std::map<std::string, CachedConfig>& configs() {
    static std::map<std::string, CachedConfig> cache;
    return cache;
}

CachedConfig& configFor(const std::string& file) {
    auto it = configs().find(file);
    if (it != configs().end()) return it->second;
    CachedConfig entry;
    std::string why;
    auto path = assetFolders().find(file);
    if (!path) {
        logf(LogLevel::Warning, "particles: %s: file not found; empty emitter", file.c_str());
    } else if (!loadParticleConfig(*path, entry.config, &why)) {
        logf(LogLevel::Warning, "particles: %s: %s; empty emitter", file.c_str(), why.c_str());
        entry.config = ParticleEmitterConfig{};
    } else {
        entry.ok = true;
        // One line for everything the file got wrong.
        std::string warning;
        auto add = [&warning](const std::string& part) {
            warning += (warning.empty() ? "" : "; ") + part;
        };
        auto list = [&add](const char* what, const std::vector<std::string>& keys) {
            if (keys.empty()) return;
            constexpr size_t kShown = 20;  // a file of 50,000 keys stays one readable line
            std::string part = what;
            for (size_t i = 0; i < keys.size() && i < kShown; ++i)
                part += (i ? ", " : "") + keys[i];
            if (keys.size() > kShown)
                part += " and " + std::to_string(keys.size() - kShown) + " more";
            add(part);
        };
        const ParticleEmitterConfig& c = entry.config;
        list("unknown keys ignored: ", c.unknownKeys);
        list("out of range, defaults used: ", c.outOfRangeKeys);
        if (c.emissionBounded) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%d particles living %g s ask for %g emissions a second; only the "
                          "youngest are tried",
                          c.maxParticles, c.particleLifespan, c.emissionRate);
            add(text);
        }
        if (!warning.empty())
            logf(LogLevel::Warning, "particles: %s: %s", file.c_str(), warning.c_str());
    }
    entry.hasEmbeddedTexture = entry.config.embeddedTexture.has_value();
    return configs().emplace(file, std::move(entry)).first->second;
}

// The embedded picture's one copy: handed to the texture cache on first use.
// Should the cache have dropped it since, the file is read again.
Texture* embeddedTexture(const std::string& file) {
    std::string key = "particle-texture:" + file;
    if (textureCache().contains(key)) return textureCache().get(key);
    CachedConfig* entry = &configs().find(file)->second;
    if (!entry->config.embeddedTexture) {
        configs().erase(file);
        entry = &configFor(file);
        if (!entry->ok || !entry->config.embeddedTexture) return nullptr;
    }
    Texture* texture = textureCache().add(key, std::move(*entry->config.embeddedTexture));
    entry->config.embeddedTexture.reset();
    return texture;
}

uint32_t nextSeed = 1;

}  // namespace

void ParticleSystem::clearConfigCache() {
    configs().clear();
}

ParticleSystem::ParticleSystem(const std::string& file) : file_(file) {
    setAnchorPoint({0.5f, 0.5f});
    CachedConfig* entry = &configFor(file);
    loaded_ = entry->ok;
    // The texture first: the simulation then copies a config without pixels.
    if (loaded_) {
        const std::string name = entry->config.textureFileName;
        if (!name.empty() && assetFolders().find(name)) {
            texture_ = textureCache().get(name);
            entry->config.embeddedTexture.reset();  // the named picture wins; no copy kept
        } else if (entry->hasEmbeddedTexture) {
            texture_ = embeddedTexture(file);
            entry = &configFor(file);  // the file may have been read again
        } else if (!name.empty()) {
            texture_ = textureCache().get(name);  // logs the missing picture, shows the placeholder
        }
    }
    simulation_ = std::make_unique<ParticleSimulation>(entry->config, nextSeed++);
    if (!loaded_) simulation_->stopSystem();
    // The loader keeps both factors within 16 bits.
    blend_ = {static_cast<uint32_t>(entry->config.blendFuncSource),
              static_cast<uint32_t>(entry->config.blendFuncDestination)};
    enableUpdate();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return new ParticleSystem(plistFile);
}

void ParticleSystem::syncSource() {
    if (simulation_->config().positionType == ParticleEmitterConfig::PositionType::Free) {
        Vec2 world = convertToWorldSpace({0, 0});
        simulation_->setSourcePosition(world.x, world.y);
    } else {
        simulation_->setSourcePosition(position().x, position().y);
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    syncSource();
}

void ParticleSystem::update(double dt) {
    syncSource();
    simulation_->update(static_cast<float>(dt));
}

}  // namespace engine
