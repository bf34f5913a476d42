// The generation run: reads and checks every source first, then makes the
// outputs whose fingerprints changed on a pool of threads, showing a progress
// line, and removes outputs that no source names any more.
#pragma once

#include <cstdint>
#include <string>

#include <cairo.h>

#include "manifest.h"

namespace assetgen {

struct GeneratorOptions {
    std::string sources;  // the assets/ folder
    std::string out;      // the generated-asset folder
    std::string stamp;    // touched after a successful run (optional)
    int jobs = 0;         // 0: one per core
    bool quiet = false;   // no progress line
};

struct GenerationReport {
    int outputs = 0;      // outputs the sources name
    int regenerated = 0;  // made in this run
    int removed = 0;      // stale outputs removed
    int failed = 0;
    double seconds = 0;
    uint64_t totalBytes = 0;  // size of all outputs
};

// Throws SourceError before anything is written when a source is bad.
GenerationReport generate(const GeneratorOptions& options);

// Reads and checks the sources with the game's painters.
Sources loadSources(const std::string& dir);

// Paints one manifest row into a new image surface (the caller destroys it).
cairo_surface_t* paintPicture(const PictureRow& row);

}  // namespace assetgen
