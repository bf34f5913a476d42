// Particle files: a resolved particle source written as a property list in
// the particle-designer key set.
#pragma once

#include <string>

#include "manifest.h"

namespace assetgen {

std::string particlePlist(const ParticleDef& def);

}  // namespace assetgen
