// particle_system.h - a node that emits particles described by a property list.
//
//   auto* stars = engine::ParticleSystem::create("star_dressup.plist");
//   stars->setPosition({697, 281});
//   layer->addChild(stars, 100);
//   stars->stopSystem();   // no new particles; living ones run out
//
// A system emits from creation and keeps simulating while hidden. A missing or
// malformed file gives one logged warning and an empty emitter; keys that no
// setting reads give one warning that lists them.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/particle_emitter.h"
#include "engine/texture.h"

namespace engine {

class ParticleSystem : public Node {
  public:
    // Never null.
    static ParticleSystem* create(const std::string& plistFile);
    const char* className() const override { return "ParticleSystem"; }
    NodeKind kind() const override { return NodeKind::Particles; }

    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }
    void stopSystem() { simulation_->stopSystem(); }
    void resetSystem() { simulation_->resetSystem(); }
    bool isActive() const { return simulation_->isActive(); }
    const ParticleSimulation& simulation() const { return *simulation_; }
    Texture* texture() const { return texture_; }
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void update(double dt) override;
    void onEnter() override;

    // Forgets parsed files (tests that rewrite a file under the same name).
    static void clearConfigCache();

  private:
    explicit ParticleSystem(const std::string& file);
    void syncSource();
    std::string file_;
    bool loaded_ = false;
    std::unique_ptr<ParticleSimulation> simulation_;
    Texture* texture_ = nullptr;
    BlendFunc blend_;
};

}  // namespace engine
