// screen_sheet.cpp - looks over the game's screenshots: checks that each one is
// there, has the screen's size and is not blank, and lays them out as one
// labelled contact sheet.
//
//   screen_sheet check [--size WxH] [--min-colours N] [--max-top-share F] FILE...
//   screen_sheet sheet OUT.png FILE...
//
// `check` prints one line per file (size, distinct colours, the share of the
// most common colour) and exits 1 when any file is missing, unreadable, of
// another size, has fewer than N distinct colours, or has one colour covering
// more than the share F of it. A frame that drew nothing, or only a clear
// colour and a few flat shapes, has a handful of colours; a painted screen has
// thousands, none of them covering most of it.
// Cairo reads and writes the PNG files and draws the sheet.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The limits a screenshot must meet; these defaults hold unless runCheck reads an option that
// replaces them. Both blank limits are inclusive: exactly 1000 colours, or a top share of exactly
// 0.9, still passes.
struct Check {
    int width = 1024;
    int height = 768;
    long minColours = 1000;
    double maxTopShare = 0.9;
};

struct Measure {
    long colours = 0;
    double topShare = 0;  // the most common colour's share of the pixels
};

// Counts how often each 32-bit pixel value occurs. With 75 pixels of one value and 25 of another
// in a 10 x 10 image, the result is 2 colours and a top share of 0.75.
Measure measure(cairo_surface_t* image) {
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::unordered_map<uint32_t, long> counts;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the stride in bytes, not by the width, because Cairo may pad them.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            ++counts[row[x]];
    }
    Measure m;
    m.colours = static_cast<long>(counts.size());
    long top = 0;
    for (const auto& [colour, count] : counts)
        top = std::max(top, count);
    const double pixels = static_cast<double>(w) * h;
    // An image without pixels gets a share of 0 rather than a division by zero.
    m.topShare = pixels > 0 ? top / pixels : 0;
    return m;
}

bool checkOne(const std::string& path, const Check& want) {
    if (!std::filesystem::exists(path)) {
        std::printf("MISSING  %s\n", path.c_str());
        return false;
    }
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of the surface it returns, not by a null
    // pointer, so the surface is destroyed on this path too.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        std::printf("UNREADABLE  %s: %s\n", path.c_str(),
                    cairo_status_to_string(cairo_surface_status(image)));
        cairo_surface_destroy(image);
        return false;
    }
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    const Measure m = measure(image);
    cairo_surface_destroy(image);
    const bool sized = w == want.width && h == want.height;
    const bool painted = m.colours >= want.minColours && m.topShare <= want.maxTopShare;
    // Size is judged before content, so a picture that is both the wrong size and blank is
    // reported as WRONG SIZE. "BLANK" covers either limit: too few colours, or one colour over too
    // much of the picture.
    const char* verdict = !sized ? "WRONG SIZE" : !painted ? "BLANK" : "ok";
    std::printf("%-10s %s: %d x %d, %ld colours, top colour %.1f%%\n", verdict, path.c_str(), w, h,
                m.colours, m.topShare * 100);
    return sized && painted;
}

// Returns 0 when every file passes, 1 when at least one fails and 2 for bad usage. Options and
// files may be mixed in any order, since the checks start only after all arguments are read.
int runCheck(const std::vector<std::string>& args) {
    Check want;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            // Both numbers must be read: "1024x768" gives 2, while "1024" gives 1 and is refused.
            if (std::sscanf(args[++i].c_str(), "%dx%d", &want.width, &want.height) != 2) {
                std::fprintf(stderr, "screen_sheet: --size wants WxH, not %s\n", args[i].c_str());
                return 2;
            }
        } else if (args[i] == "--min-colours" && i + 1 < args.size()) {
            want.minColours = std::atol(args[++i].c_str());
        } else if (args[i] == "--max-top-share" && i + 1 < args.size()) {
            want.maxTopShare = std::atof(args[++i].c_str());
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "screen_sheet check: no files\n");
        return 2;
    }
    int bad = 0;
    // A failed file does not end the loop, so one run reports on all of them.
    for (const std::string& f : files)
        bad += checkOne(f, want) ? 0 : 1;
    std::printf("%zu screenshots, %d bad\n", files.size(), bad);
    return bad == 0 ? 0 : 1;
}

// --- the contact sheet ---------------------------------------------------------------

constexpr int kColumns = 5;
// Thumbnails have the 4:3 shape of the default screen size, so a 1024 x 768 picture shrinks by
// 0.25 both ways.
constexpr int kThumbW = 256, kThumbH = 192;
constexpr int kGap = 12, kLabelH = 24, kTitleH = 40;

// Lays the files out row by row in the order given. An unreadable picture does not stop the sheet:
// its cell turns red, the sheet is still written, and the result is 1 instead of 0.
int runSheet(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "screen_sheet sheet: wants OUT.png and at least one file\n");
        return 2;
    }
    const std::string out = args[0];
    const std::vector<std::string> files(args.begin() + 1, args.end());
    // Rounds up, so a part-filled last row gets its space: 11 files give (11 + 4) / 5 = 3 rows.
    const int rows = static_cast<int>((files.size() + kColumns - 1) / kColumns);
    const int cellW = kThumbW + kGap, cellH = kThumbH + kLabelH + kGap;
    // Each cell carries the gap to its right and below, so only the left and top gaps are added
    // here. The width is 12 + 5 * 268 = 1352, and three rows give a height of 40 + 12 + 3 * 228 =
    // 736.
    const int width = kGap + kColumns * cellW;
    const int height = kTitleH + kGap + rows * cellH;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.97, 0.96, 0.93);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22);
    cairo_set_source_rgb(cr, 0.25, 0.2, 0.3);
    cairo_move_to(cr, kGap, kTitleH - 10);
    cairo_show_text(cr, "Tidy Tot Home: every screen of the full playthrough");

    int missing = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // The remainder picks the column and the quotient the row: file 7 goes to column 2 of row
        // 1, at x = 12 + 2 * 268 = 548 and y = 52 + 228 = 280.
        const double x = kGap + static_cast<double>(i % kColumns) * cellW;
        const double y = kTitleH + kGap + static_cast<double>(i / kColumns) * cellH;
        cairo_surface_t* shot = cairo_image_surface_create_from_png(files[i].c_str());
        if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS) {
            // Each axis has its own factor, so a picture of another shape is stretched to fill the
            // cell and cannot spill into its neighbours.
            const double sx = static_cast<double>(kThumbW) / cairo_image_surface_get_width(shot);
            const double sy = static_cast<double>(kThumbH) / cairo_image_surface_get_height(shot);
            // The save and restore keep this picture's shift and scale from adding up over the
            // loop. The shift comes before the scale, so that x and y stay in sheet pixels.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, sx, sy);
            cairo_set_source_surface(cr, shot, 0, 0);
            // The filter belongs to the source pattern, so it can be set only after the picture
            // has become the source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            ++missing;
            cairo_set_source_rgb(cr, 0.85, 0.2, 0.2);
            cairo_rectangle(cr, x, y, kThumbW, kThumbH);
            cairo_fill(cr);
        }
        cairo_surface_destroy(shot);
        cairo_set_source_rgb(cr, 0.6, 0.55, 0.6);
        cairo_set_line_width(cr, 1);
        // Cairo centres a line on its path; the half-pixel offset puts the one-pixel frame exactly
        // on the pixels just outside the thumbnail.
        cairo_rectangle(cr, x - 0.5, y - 0.5, kThumbW + 1, kThumbH + 1);
        cairo_stroke(cr);

        // The label is the file name without folder and extension: "shots/kitchen.png" becomes
        // "kitchen".
        const std::string label = std::filesystem::path(files[i]).stem().string();
        cairo_set_font_size(cr, 14);
        cairo_set_source_rgb(cr, 0.2, 0.18, 0.25);
        cairo_move_to(cr, x + 2, y + kThumbH + 17);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    // A surface that failed earlier keeps its error status and the write returns it, so this one
    // test also catches a sheet that could not be created.
    const cairo_status_t written = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "screen_sheet: cannot write %s: %s\n", out.c_str(),
                     cairo_status_to_string(written));
        return 1;
    }
    std::printf("screen_sheet: wrote %s (%zu screens%s)\n", out.c_str(), files.size(),
                missing ? ", some unreadable" : "");
    return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program name and the mode; with no mode given the range is empty, and the run ends
    // at the usage text with status 2.
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check") return runCheck(args);
    if (mode == "sheet") return runSheet(args);
    std::fprintf(stderr,
                 "usage: screen_sheet check [--size WxH] [--min-colours N] [--max-top-share F] "
                 "FILE...\n"
                 "       screen_sheet sheet OUT.png FILE...\n");
    return 2;
}
