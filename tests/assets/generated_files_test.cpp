// The generated files are what the manifest and the lists say: pictures at
// their sizes and not blank, particle files with the full key set and their
// textures, sounds as 16-bit mono PCM that are not silent, voices of speech
// length and even loudness, and a music loop whose end runs into its start without a click.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "asset_files.h"
#include "audio.h"
#include "generator.h"

namespace fs = std::filesystem;
using namespace assettest;

namespace {

// Compares the generated files with the source data that describes them. sources() loads that data
// once for all tests; they go through its lists, open each file by path() and check what
// pngSize(), readWav(), cairo or pugixml reads back. New list entries are therefore covered
// without changes here, apart from the fixed totals for particles and sounds. The backgrounds and
// the music loop are named directly, and the last test calls the tune renderer without reading a
// file.
const assetgen::Sources& sources() {
    static const assetgen::Sources s = assetgen::loadSources(ASSET_SOURCES_DIR);
    return s;
}

std::string path(const std::string& name) {
    return (fs::path(generatedDir()) / name).string();
}

// Returns the share of pixels, from 0 to 1, whose alpha is above 16 of 255. An unreadable file
// gives -1, which fails each lower bound used here.
double visibleShare(const std::string& file) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports a failed load through an error surface, not a null pointer, so it is
        // released here like any other.
        cairo_surface_destroy(s);
        return -1;
    }
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    long visible = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An ARGB32 pixel is a word in the machine's own byte order with alpha in its top 8
            // bits, so the shift works on either byte order.
            uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            if ((px >> 24) > 16) ++visible;
        }
    cairo_surface_destroy(s);
    return static_cast<double>(visible) / (w * h);
}

}  // namespace

TEST(GeneratedPictures, EachIsMadeAtItsManifestSizeAndShowsSomething) {
    ASSERT_GT(sources().pictures.size(), 290u);
    for (const auto& row : sources().pictures) {
        auto size = pngSize(path(row.name));
        ASSERT_TRUE(size) << row.name << " is missing or not a PNG";
        EXPECT_EQ(size->width, row.width) << row.name;
        EXPECT_EQ(size->height, row.height) << row.name;
        EXPECT_GT(visibleShare(path(row.name)), 0.01) << row.name << " is blank";
    }
}

TEST(GeneratedPictures, BackgroundsFillTheDesignArea) {
    for (const char* name :
         {"Book view back.png", "backgorund_back_shoes.png", "backgorund_back_cloth.png", "bg.png",
          "background_shoes.png", "sofa_backgorund.png", "Dust_backgroung.png",
          "dvd_background.png", "backgound_cloth.png", "back_ground_bed_cloth.png", "bg_mirror.png",
          "mirror_clean_bg.png", "bg_window.png", "background_floor.png", "background_sound.png",
          "Splash_ipad_landscape@Normal.png"}) {
        auto size = pngSize(path(name));
        ASSERT_TRUE(size) << name;
        // At least the design area: a background its screen places off centre
        // is made a little larger so no edge of the window stays bare.
        EXPECT_GE(size->width, 1024) << name;
        EXPECT_GE(size->height, 768) << name;
        EXPECT_LE(size->width, 1040) << name;
        EXPECT_LE(size->height, 784) << name;
        // Of the 786432 pixels in a 1024 by 768 picture, at most 7864 may be see-through.
        EXPECT_GT(visibleShare(path(name)), 0.99) << name << " has holes";
    }
}

TEST(GeneratedParticles, CarryTheFullKeySetAndANamedTexture) {
    // A fixed total, to be changed together with the particle list.
    ASSERT_EQ(sources().particles.size(), 14u);
    for (const auto& def : sources().particles) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path(def.name).c_str())) << def.name;
        pugi::xml_node dict = doc.child("plist").child("dict");
        ASSERT_TRUE(dict) << def.name;
        std::map<std::string, pugi::xml_node> values;
        // A plist dict alternates key and value elements. The unnamed next_sibling() gives the
        // value right after a key, and next_sibling("key") steps over that value to the following
        // key.
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
            values[key.text().get()] = key.next_sibling();
        for (const auto& k : assetgen::particleKeys()) {
            ASSERT_TRUE(values.count(k.name)) << def.name << " lacks " << k.name;
            // In a plist the element's name is its type, so this checks that a number is written
            // as integer or real as particleKeys() says.
            std::string kind = values[k.name].name();
            if (std::string(k.name) == "textureFileName" || std::string(k.name) == "configName")
                EXPECT_EQ(kind, "string") << def.name << " " << k.name;
            else
                EXPECT_TRUE(kind == (k.integer ? "integer" : "real"))
                    << def.name << " " << k.name << " is " << kind;
        }
        std::string texture = values["textureFileName"].text().get();
        EXPECT_TRUE(pngSize(path(texture))) << def.name << ": texture " << texture;
        // With no particles or no lifespan an emitter would show nothing, even with all its keys
        // in place.
        EXPECT_GT(values["maxParticles"].text().as_int(), 0) << def.name;
        EXPECT_GT(values["particleLifespan"].text().as_double(), 0) << def.name;
    }
}

TEST(GeneratedSounds, AreMono16BitPcmAndNotSilent) {
    std::vector<std::string> names, effects;
    for (const auto& v : sources().voices)
        names.push_back(v.name);
    for (const auto& e : sources().effects) {
        names.push_back(e.name);
        effects.push_back(e.name);
    }
    ASSERT_EQ(names.size(), 81u);
    for (const std::string& name : names) {
        auto wav = readWav(path(assetgen::soundOutputName(name)));
        ASSERT_TRUE(wav) << name;
        EXPECT_EQ(wav->format, 1) << name;
        EXPECT_EQ(wav->bits, 16) << name;
        EXPECT_EQ(wav->channels, 1) << name;
        EXPECT_EQ(wav->rate, assetgen::kSampleRate) << name;
    }
    // The voices are held to their loudness below instead of a peak.
    for (const std::string& name : effects) {
        auto wav = readWav(path(assetgen::soundOutputName(name)));
        ASSERT_TRUE(wav) << name;
        int peak = 0;
        for (int16_t s : wav->samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << name << " is too quiet";
    }
}

TEST(GeneratedSounds, VoicesAreEvenlyLoudAndPeakUnderTheLimiter) {
    // Loudness as the levelling takes it: the root mean square of the louder
    // half of the samples. Every line within 1 dB of the others' middle, that
    // middle where the voice speaks by itself, and no peak above the desktop
    // mix's limiter ceiling (-1 dBFS).
    std::vector<std::pair<std::string, double>> loudness;
    for (const auto& v : sources().voices) {
        auto wav = readWav(path(assetgen::soundOutputName(v.name)));
        ASSERT_TRUE(wav && !wav->samples.empty()) << v.name;
        std::vector<double> energy;
        int peak = 0;
        for (int16_t s : wav->samples) {
            energy.push_back(std::pow(s / 32768.0, 2));
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        EXPECT_LE(peak / 32768.0, 0.89) << v.name;
        std::sort(energy.begin(), energy.end());
        double sum = 0;
        for (size_t i = energy.size() / 2; i < energy.size(); ++i)
            sum += energy[i];
        loudness.emplace_back(v.name, std::sqrt(sum / (energy.size() - energy.size() / 2)));
    }
    std::vector<double> sorted;
    for (const auto& l : loudness)
        sorted.push_back(l.second);
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[sorted.size() / 2];
    EXPECT_GT(middle, 0.07);
    EXPECT_LT(middle, 0.15);
    for (const auto& [name, level] : loudness)
        EXPECT_LT(std::fabs(20 * std::log10(level / middle)), 1.0) << name << ": " << level;
}

TEST(GeneratedSounds, VoicesLastAsLongAsTheirWords) {
    for (const auto& v : sources().voices) {
        auto wav = readWav(path(assetgen::soundOutputName(v.name)));
        ASSERT_TRUE(wav) << v.name;
        double seconds = static_cast<double>(wav->samples.size()) / wav->rate;
        // Counts spaces and adds one. Three words must last longer than 0.45 and less than 3.0
        // seconds.
        size_t words = 1 + std::count(v.words.begin(), v.words.end(), ' ');
        EXPECT_GT(seconds, 0.15 * words) << v.name;
        EXPECT_LT(seconds, 0.6 + 0.8 * words) << v.name;
    }
}

TEST(GeneratedSounds, TheMusicLoopJoinsWithoutAClick) {
    auto wav = readWav(path("MAIN SCREEN.wav"));
    ASSERT_TRUE(wav);
    const auto& s = wav->samples;
    // More than eight seconds of samples, which also ensures there are steps to measure below.
    ASSERT_GT(s.size(), static_cast<size_t>(8 * wav->rate));
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::abs(s[i] - s[i - 1]));
    // Puts the 99th-percentile step in its place without a full sort: of 1000 steps, the one at
    // index 990. Multiplying before dividing matters, since 99 / 100 is 0 in integers.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    int typical = steps[steps.size() * 99 / 100];
    // When the loop repeats, the last sample is followed by the first. That jump may be as large
    // as a big step within the tune itself, or 200 if the tune is very smooth.
    EXPECT_LE(std::abs(s.back() - s.front()), std::max(200, typical)) << "the loop's seam jumps";
}

// The loop plays on across its seam: neither its last nor its first half
// second drops below the level of the whole track.
TEST(GeneratedSounds, TheMusicKeepsItsLevelAcrossTheLoopSeam) {
    auto wav = readWav(path("MAIN SCREEN.wav"));
    ASSERT_TRUE(wav);
    const auto& s = wav->samples;
    const auto level = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-9));
    };
    const size_t half = static_cast<size_t>(wav->rate) / 2;
    ASSERT_GT(s.size(), 4 * half);
    const double track = level(0, s.size());
    EXPECT_GE(level(s.size() - half, s.size()), track - 3) << "the loop's last half second";
    EXPECT_GE(level(0, half), track - 3) << "the loop's first half second";
}

TEST(RenderedTune, WrapsItsTailsIntoTheStart) {
    // A single note at the very end of the loop rings on into its start.
    std::vector<float> loop =
        assetgen::renderTune("tempo 120\nbeats 4\nbell gain=0.5 : r:3.5 C5:0.5\n", {"t", 1});
    // Four beats at 120 a minute take two seconds; the ringing tail must not make the loop longer.
    ASSERT_EQ(loop.size(), static_cast<size_t>(2 * assetgen::kSampleRate));
    float startLevel = 0;
    // The tune starts with 3.5 beats of rest, so sound in these first samples can only be the tail
    // of the final note.
    for (size_t i = 0; i < 2000; ++i)
        startLevel = std::max(startLevel, std::fabs(loop[i]));
    EXPECT_GT(startLevel, 0.05f);
    // A note of three beats does not fit a loop of two and must be refused.
    EXPECT_THROW(assetgen::renderTune("tempo 120\nbeats 2\nlead : C5:3\n", {"t", 1}),
                 assetgen::SourceError);
    // H5:1 would fit the two beats, so here it is the note name that must be refused.
    EXPECT_THROW(assetgen::renderTune("tempo 120\nbeats 2\nlead : H5:1\n", {"t", 1}),
                 assetgen::SourceError);
}
