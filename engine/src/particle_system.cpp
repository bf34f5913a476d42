// particle_system.cpp - particle emitter nodes.
#include "engine/particle_system.h"

#include <map>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {
namespace {

struct CachedConfig {
    bool ok = false;
    ParticleEmitterConfig config;
};

std::map<std::string, CachedConfig>& configs() {
    static std::map<std::string, CachedConfig> cache;
    return cache;
}

const CachedConfig& configFor(const std::string& file) {
    auto it = configs().find(file);
    if (it != configs().end()) return it->second;
    CachedConfig entry;
    std::string why;
    auto path = assetFolders().find(file);
    if (!path) {
        logf("particles: %s: file not found; empty emitter", file.c_str());
    } else if (!loadParticleConfig(*path, entry.config, &why)) {
        logf("particles: %s: %s; empty emitter", file.c_str(), why.c_str());
        entry.config = ParticleEmitterConfig{};
    } else {
        entry.ok = true;
        if (!entry.config.unknownKeys.empty()) {
            std::string keys;
            for (const std::string& key : entry.config.unknownKeys)
                keys += (keys.empty() ? "" : ", ") + key;
            logf("particles: %s: unknown keys ignored: %s", file.c_str(), keys.c_str());
        }
    }
    return configs().emplace(file, std::move(entry)).first->second;
}

uint32_t nextSeed = 1;

}  // namespace

void ParticleSystem::clearConfigCache() {
    configs().clear();
}

ParticleSystem::ParticleSystem(const std::string& file) : file_(file) {
    setAnchorPoint({0.5f, 0.5f});
    const CachedConfig& entry = configFor(file);
    loaded_ = entry.ok;
    simulation_ = std::make_unique<ParticleSimulation>(entry.config, nextSeed++);
    if (!loaded_) simulation_->stopSystem();
    blend_ = {static_cast<uint32_t>(entry.config.blendFuncSource),
              static_cast<uint32_t>(entry.config.blendFuncDestination)};
    if (loaded_) {
        const std::string& name = entry.config.textureFileName;
        if (!name.empty() && assetFolders().find(name)) {
            texture_ = textureCache().get(name);
        } else if (entry.config.embeddedTexture) {
            std::string key = "particle-texture:" + file;
            texture_ = textureCache().contains(key)
                           ? textureCache().get(key)
                           : textureCache().add(key, *entry.config.embeddedTexture);
        } else if (!name.empty()) {
            texture_ = textureCache().get(name);  // logs the missing picture, shows the placeholder
        }
    }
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
