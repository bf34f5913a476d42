// colour_cue_test.cpp - colour is never the only cue: in every set of things
// the child sorts or pairs by colour, each two colours stay apart (CIE76
// delta E of at least 20) for eyes without red, green or blue cones, or both
// carry their own mark or pattern, named in the manifest and really painted.
//
// Colour-vision deficiency is simulated with the full-severity matrices of
// Machado, Oliveira and Fernandes (2009), applied in linear RGB.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "generator.h"
#include "manifest.h"

namespace {

// Measures how far apart the sorting colours look under simulated colour-vision deficiencies, and
// asks for a painted mark where they look too alike. The fixture loads the manifest's picture rows
// once; the test looks up each group's pictures there and takes the first colour and the symbol or
// pattern from the row. Colours pass through toLinear(), a deficiency matrix and toLab() before
// deltaE() compares each pair. To show that a mark is really painted, a picture is drawn with and
// without its label word and the changed pixels are counted.
constexpr double kLeastDifference = 20;

using Matrix = std::array<std::array<double, 3>, 3>;
struct Deficiency {
    const char* name;
    Matrix m;
};
// Matrix rows give the output red, green and blue, and columns the input channels. Each row sums
// to 1 within rounding, so white and greys come out unchanged.
const Deficiency kDeficiencies[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

// Undoes the sRGB curve for a channel from 0 to 1, since the matrices apply to linear light. A
// value of 0.5 becomes about 0.214.
double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct Lab {
    double l, a, b;
};

// Linear sRGB (D65) to CIE L*a*b*.
Lab toLab(std::array<double, 3> rgb) {
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    // The cube root gives way to a straight line for very small values. The two pieces meet at
    // 216/24389, where both give 6/29.
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    // Dividing by the white point makes all three values 1 for white, which gives l = 100 and a =
    // b = 0.
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The clamp is needed because the matrices can push a strong colour out of range: pure green under
// protanopia gives red 1.05 and blue -0.05.
Lab seenWith(const assetgen::Colour& c, const Matrix& m) {
    const std::array<double, 3> lin{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
    return toLab(out);
}

// Straight-line distance in Lab. Two greys with l of 50 and 70 are 20 apart, which just meets
// kLeastDifference.
double deltaE(const Lab& p, const Lab& q) {
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// One colour of a sort: the pictures that show it (pieces, places, hints).
struct Group {
    // Used only in failure messages; the colour that is compared comes from the manifest.
    const char* colour;
    // Must not be empty: the first picture sets the colour and cue that the others are held to.
    std::vector<std::string> pictures;
};
struct SortSet {
    const char* name;
    std::vector<Group> groups;
    const char* badgePicture;  // a picture listing every group's pattern in order, or null
};

// The order of the shoe groups matters, because the "badges" list of shoes-kabat.png is compared
// in this order.
const std::vector<SortSet>& sortSets() {
    static const std::vector<SortSet> sets = {
        {"books by colour",
         {{"blue", {"BOOK1.png", "BOOKS_BLUE.png", "blue_book_indication.png"}},
          {"red", {"BOOK3.png", "BOOKS_RED.png", "red_book_indication.png"}},
          {"pink", {"BOOK2.png", "BOOK_PINK.png", "pink_book_indication.png"}},
          {"yellow", {"BOOK4.png", "BOOK_YELLOw.png", "yellow_book_indication.png"}}},
         nullptr},
        {"shoe pairs",
         {{"peach", {"right_skin.png", "left_skin.png", "skin_pair.png"}},
          {"purple", {"right_multi.png", "left_multi.png", "multi_pair.png"}},
          {"maroon", {"right_marun.png", "left_marron.png", "marron_pair.png"}},
          {"green", {"right_parrot.png", "left_parrot.png", "parrot_pair.png"}},
          {"yellow", {"right_yellow.png", "left_yellow.png", "yellow_pair.png"}},
          {"pink", {"right_pink.png", "left_pink.png", "pink_pair.png"}}},
         "shoes-kabat.png"},
    };
    return sets;
}

class ColourCues : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { sources() = assetgen::loadSources(ASSET_SOURCES_DIR).pictures; }
    // A function-local static needs no definition outside the class and exists before
    // SetUpTestSuite() assigns to it.
    static std::vector<assetgen::PictureRow>& sources() {
        static std::vector<assetgen::PictureRow> rows;
        return rows;
    }
    // The pointer stays valid because the rows are not changed once the suite is set up. An
    // unknown name gives nullptr, which the test asserts against before using the row.
    static const assetgen::PictureRow* row(const std::string& name) {
        for (const assetgen::PictureRow& r : sources())
            if (r.name == name) return &r;
        return nullptr;
    }

    // The value of a label's "key=" word, or empty.
    static std::string option(const assetgen::PictureRow& r, const std::string& key) {
        // Compares whole space-separated words from their start, so a key that is only the tail of
        // a longer key does not match. The first match wins.
        size_t at = 0;
        while (at < r.label.size()) {
            size_t end = r.label.find(' ', at);
            if (end == std::string::npos) end = r.label.size();
            const std::string word = r.label.substr(at, end - at);
            if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
            at = end + 1;
        }
        return {};
    }
    // The row's second cue: its symbol or pattern.
    static std::string cue(const assetgen::PictureRow& r) {
        // A symbol takes precedence; the pattern is read only when there is no symbol.
        const std::string symbol = option(r, "symbol");
        return symbol.empty() ? option(r, "pattern") : symbol;
    }

    // How many pixels change when the named label word is left out.
    static int pixelsTheWordPaints(const assetgen::PictureRow& r, const std::string& key) {
        // The copy differs from the row only in its label, so any difference between the two
        // paintings comes from the missing word.
        assetgen::PictureRow without = r;
        std::string label;
        for (size_t at = 0; at < r.label.size();) {
            size_t end = r.label.find(' ', at);
            if (end == std::string::npos) end = r.label.size();
            const std::string word = r.label.substr(at, end - at);
            // Rejoins the remaining words with single spaces, so "a symbol=x b" without symbol
            // becomes "a b".
            if (word.rfind(key + "=", 0) != 0) label += (label.empty() ? "" : " ") + word;
            at = end + 1;
        }
        without.label = label;
        cairo_surface_t* with = assetgen::paintPicture(r);
        cairo_surface_t* plain = assetgen::paintPicture(without);
        // Cairo may hold back drawing, so both surfaces are flushed before their pixel memory is
        // read directly.
        cairo_surface_flush(with);
        cairo_surface_flush(plain);
        int changed = 0;
        const int h = cairo_image_surface_get_height(with);
        const int stride = cairo_image_surface_get_stride(with);
        const unsigned char* a = cairo_image_surface_get_data(with);
        const unsigned char* b = cairo_image_surface_get_data(plain);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cairo_image_surface_get_width(with); ++x) {
                // Rows are stride bytes apart, which can be more than width times 4. One stride
                // serves both surfaces, so they must have the same size and format.
                const unsigned char* p = a + y * stride + x * 4;
                const unsigned char* q = b + y * stride + x * 4;
                int d = 0;
                for (int ch = 0; ch < 4; ++ch)
                    d += std::abs(int(p[ch]) - int(q[ch]));
                // Adds up the differences of four channels, 1020 at most. A change of 6 in each
                // makes 24 and is still ignored, so faint differences do not count.
                changed += d > 24;
            }
        cairo_surface_destroy(with);
        cairo_surface_destroy(plain);
        return changed;
    }
};

TEST_F(ColourCues, EveryTwoSortColoursDifferOrCarryTheirOwnVisibleCue) {
    for (const SortSet& set : sortSets()) {
        SCOPED_TRACE(set.name);
        // Every picture of a group shows the group's colour and cue.
        std::vector<assetgen::Colour> colours;
        std::vector<std::string> cues;
        for (const Group& g : set.groups) {
            const assetgen::PictureRow* first = row(g.pictures.front());
            // These are ASSERTs because the following lines dereference the row and read its first
            // colour.
            ASSERT_NE(first, nullptr) << g.pictures.front();
            ASSERT_FALSE(first->colours.empty()) << first->name;
            colours.push_back(first->colours[0]);
            cues.push_back(cue(*first));
            // Goes over the first picture again too: its colour and cue match trivially, but its
            // cue still has to be shown as painted.
            for (const std::string& name : g.pictures) {
                const assetgen::PictureRow* r = row(name);
                ASSERT_NE(r, nullptr) << name;
                ASSERT_FALSE(r->colours.empty()) << name;
                EXPECT_NEAR(r->colours[0].r, colours.back().r, 1e-9) << name;
                EXPECT_NEAR(r->colours[0].g, colours.back().g, 1e-9) << name;
                EXPECT_NEAR(r->colours[0].b, colours.back().b, 1e-9) << name;
                EXPECT_EQ(cue(*r), cues.back()) << name << " shows another cue than its group";
                if (!cue(*r).empty()) {
                    const std::string key = option(*r, "symbol").empty() ? "pattern" : "symbol";
                    // Asks for more than one percent of the picture: over 200 changed pixels for
                    // one of 200 by 100.
                    EXPECT_GT(pixelsTheWordPaints(*r, key), r->width * r->height / 100)
                        << name << ": its " << key << " " << cue(*r) << " is not painted";
                }
            }
        }
        for (const Deficiency& d : kDeficiencies) {
            double least = 1e9;
            for (size_t i = 0; i < set.groups.size(); ++i)
                for (size_t j = i + 1; j < set.groups.size(); ++j) {
                    // Each pair is taken once, with i below j: four book groups make 6 pairs and
                    // six shoe groups make 15.
                    const double e = deltaE(seenWith(colours[i], d.m), seenWith(colours[j], d.m));
                    least = std::min(least, e);
                    if (e >= kLeastDifference) continue;
                    // Both cues must be present, not merely different: a marked colour beside an
                    // unmarked one fails.
                    EXPECT_TRUE(!cues[i].empty() && !cues[j].empty() && cues[i] != cues[j])
                        << set.groups[i].colour << " and " << set.groups[j].colour << " differ by "
                        << e << " under " << d.name << " and carry no cues of their own";
                }
            // Only a printed figure for the reader; the checks above decide the result.
            std::printf("[ figure ] %s under %s: closest colours differ by %.1f\n", set.name,
                        d.name, least);
        }
        if (set.badgePicture) {
            // The places repeat the cues: the badges list them in group order.
            const assetgen::PictureRow* places = row(set.badgePicture);
            ASSERT_NE(places, nullptr);
            std::string expected;
            for (const std::string& c : cues)
                expected += (expected.empty() ? "" : ",") + c;
            EXPECT_EQ(option(*places, "badges"), expected);
            // The limit of 600 pixels applies to the whole "badges" word, not to each badge.
            EXPECT_GT(pixelsTheWordPaints(*places, "badges"), 6 * 100)
                << "the badges show no patterns";
        }
    }
}

}  // namespace
