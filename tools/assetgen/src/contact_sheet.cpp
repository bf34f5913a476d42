// Contact sheet and screen previews, drawn with Cairo from the generated PNGs.
#include "contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "draw.h"
#include "fingerprint.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Turns finished PNGs into images for looking over: thumbnail grids of the manifest's pictures,
// and 1024 x 768 mock-ups of screens described by layout files. For the grids, writeContactSheet
// hands pointers to the picture rows to writeSheet, first all together and then in page-sized
// slices, and drawCell fills one grid position per row. The mock-ups read layout lines and paint
// pictures in the order listed, so later ones cover earlier ones. Both routes write each PNG under
// a temporary name before committing it to its final path.
constexpr int kColumns = 8;
constexpr int kCellW = 230, kCellH = 230, kThumb = 190, kRowsPerPage = 6;

// Backs a thumbnail with 10-pixel grey squares so that transparent areas show. The clip cuts the
// last row and column of squares to the exact size of the picture.
void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 10 < h; ++j)
        for (int i = 0; i * 10 < w; ++i) {
            double v = (i + j) % 2 ? 0.86 : 0.95;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Fits the picture into 190 x 180 pixels without distorting it and enlarges it at most three
// times. A 1024 x 768 picture gets the scale 190 / 1024 = 0.186 and is drawn 190 x 142.5; a 32 x
// 32 one stops at 96 x 96.
void drawCell(cairo_t* cr, const PictureRow& row, const std::string& assetDir, double x, double y) {
    // Cairo reports a missing or broken file through the surface's status, not a null pointer, so
    // the surface is still destroyed below in that case.
    cairo_surface_t* img =
        cairo_image_surface_create_from_png((fs::path(assetDir) / row.name).string().c_str());
    bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
    // A failed load counts as 1 x 1 to keep the divisions below defined; the red box drawn later
    // covers the tiny checkerboard this gives.
    double iw = ok ? cairo_image_surface_get_width(img) : 1;
    double ih = ok ? cairo_image_surface_get_height(img) : 1;
    double s = std::min({kThumb / iw, (kThumb - 10) / ih, 3.0});
    double dw = iw * s, dh = ih * s;
    double ox = x + (kCellW - dw) / 2, oy = y + 6 + (kThumb - 10 - dh) / 2;
    checkerboard(cr, ox, oy, dw, dh);
    if (ok) {
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    } else {
        cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
        cairo_rectangle(cr, x + 20, y + 20, kCellW - 40, kThumb - 40);
        cairo_fill(cr);
    }
    cairo_surface_destroy(img);
    // A Canvas is built from a row, so the captions get one of their own. It shares the sheet's
    // context, which is why the text positions below are still sheet coordinates.
    PictureRow labelRow;
    labelRow.name = "label";
    labelRow.width = kCellW;
    labelRow.height = 40;
    Canvas c(cr, labelRow);
    TextStyle t;
    t.weight = 600;
    t.fill = kInk;
    t.outlineWidth = 0;
    std::ostringstream caption;
    caption << row.name;
    drawText(c, caption.str(), x + kCellW / 2.0, y + kThumb + 6, 13, kCellW - 8, 18, t);
    TextStyle small = t;
    small.weight = 400;
    small.fill = hex(0x806a8a);
    std::ostringstream size;
    size << row.width << " x " << row.height << "  " << row.painter;
    drawText(c, size.str(), x + kCellW / 2.0, y + kThumb + 24, 11, kCellW - 8, 16, small);
}

void writeSheet(const std::vector<const PictureRow*>& rows, const std::string& assetDir,
                const std::string& path) {
    // Rounds up so that a part-filled last line gets its space: 49 pictures give (49 + 7) / 8 = 7
    // lines. With no pictures the sheet is still one blank line high.
    int lines = static_cast<int>((rows.size() + kColumns - 1) / kColumns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCellW,
                                                        std::max(1, lines) * kCellH);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < rows.size(); ++i)
        drawCell(cr, *rows[i], assetDir, (i % kColumns) * kCellW, (i / kColumns) * kCellH);
    cairo_destroy(cr);
    // Cairo does not create folders, so this has to come before the PNG is written.
    fs::create_directories(fs::path(path).parent_path());
    std::string temporary = temporaryNameFor(path);
    cairo_surface_write_to_png(sheet, temporary.c_str());
    cairo_surface_destroy(sheet);
    commitTemporary(temporary, path);
}

// Strips spaces and tabs from both ends. Once a first other character is found, the search for the
// last one cannot fail.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

void writeContactSheet(const Sources& sources, const std::string& assetDir,
                       const std::string& path) {
    // These point into the caller's sources, which must stay unchanged while the sheets are drawn.
    std::vector<const PictureRow*> rows;
    for (const PictureRow& p : sources.pictures)
        rows.push_back(&p);
    writeSheet(rows, assetDir, path);
    // 48 pictures fill a page, so 100 pictures make pages of 48, 48 and 4; "sheet.png" gets
    // "sheet-page-1.png" and so on beside it.
    const size_t perPage = kColumns * kRowsPerPage;
    fs::path base(path);
    for (size_t page = 0; page * perPage < rows.size(); ++page) {
        std::vector<const PictureRow*> part(
            rows.begin() + static_cast<long>(page * perPage),
            rows.begin() + static_cast<long>(std::min(rows.size(), (page + 1) * perPage)));
        writeSheet(part, assetDir,
                   (base.parent_path() /
                    (base.stem().string() + "-page-" + std::to_string(page + 1) + ".png"))
                       .string());
    }
}

// A layout line: "picture | x y | sx sy | ax ay | rotation" (the last three
// optional), or "rect | x y w h" for a target rectangle drawn as a frame.
void writeScreenPreviews(const std::string& layoutDir, const std::string& assetDir,
                         const std::string& previewDir) {
    fs::create_directories(previewDir);
    // Shared by all layouts, so a picture used on several screens is loaded once. Failed loads are
    // kept too, as surfaces with an error status, and are not tried again.
    std::map<std::string, cairo_surface_t*> cache;
    for (const auto& entry : fs::directory_iterator(layoutDir)) {
        if (entry.path().extension() != ".layout") continue;
        cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
        cairo_t* cr = cairo_create(screen);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_paint(cr);
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> cells;
            std::istringstream split(line);
            std::string cell;
            while (std::getline(split, cell, '|'))
                cells.push_back(trim(cell));
            // Reads cell i as exactly as many numbers as the fallback holds. A missing, empty or
            // wrongly sized cell gives the whole fallback, so a scale of "2" becomes 1 1, and the
            // indexing below stays in range.
            auto numbers = [&](size_t i, std::vector<double> fallback) {
                if (i >= cells.size() || cells[i].empty()) return fallback;
                std::istringstream n(cells[i]);
                std::vector<double> out;
                double v;
                while (n >> v)
                    out.push_back(v);
                return out.size() == fallback.size() ? out : fallback;
            };
            if (cells[0] == "rect") {
                auto r = numbers(1, {0, 0, 0, 0});
                cairo_set_source_rgba(cr, 1, 0, 0, 0.9);
                cairo_set_line_width(cr, 2);
                // Layout positions count up from the bottom of the screen while Cairo counts down
                // from the top. "rect | 100 50 200 80" therefore has its top at 768 - 50 - 80 =
                // 638. The minimum of 2 keeps a zero-sized target visible.
                cairo_rectangle(cr, r[0], 768 - r[1] - r[3], std::max(r[2], 2.0),
                                std::max(r[3], 2.0));
                cairo_stroke(cr);
                continue;
            }
            auto pos = numbers(1, {512, 384});
            auto scale = numbers(2, {1, 1});
            auto anchor = numbers(3, {0.5, 0.5});
            auto rotation = numbers(4, {0});
            // A reference into the cache: a new name starts as null, and the load below stores its
            // surface there for later lines.
            cairo_surface_t*& img = cache[cells[0]];
            if (!img)
                img = cairo_image_surface_create_from_png(
                    (fs::path(assetDir) / cells[0]).string().c_str());
            if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) continue;
            double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            cairo_save(cr);
            // Cairo applies the last transform to the picture first: the anchor moves to the
            // origin, then come scaling, rotation and placing. Another order would turn or scale
            // the picture about the wrong point.
            cairo_translate(cr, pos[0], 768 - pos[1]);
            cairo_rotate(cr, rotation[0] * M_PI / 180);
            cairo_scale(cr, scale[0], scale[1]);
            // The anchor's y also counts from the bottom. For a 200 x 100 picture with anchor 0.5
            // 0 the shift is (-100, -100), which puts the middle of its bottom edge on the
            // position.
            cairo_translate(cr, -anchor[0] * w, -(1 - anchor[1]) * h);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        std::string out = (fs::path(previewDir) / (entry.path().stem().string() + ".png")).string();
        std::string temporary = temporaryNameFor(out);
        cairo_surface_write_to_png(screen, temporary.c_str());
        commitTemporary(temporary, out);
        cairo_surface_destroy(screen);
    }
    for (auto& [name, img] : cache)
        cairo_surface_destroy(img);
}

}  // namespace assetgen
