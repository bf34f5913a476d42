// child_player.cpp - a seeded child who plays from what the screen draws.
#include "child_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>

#include "app/game.h"
#include "app/game_state.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/assets.h"
#include "engine/image.h"
#include "engine/settings.h"
#include "headless/harness.h"
#include "headless/json.h"

namespace child {
namespace {

using engine::Rect;
using engine::Vec2;
using headless::NodeView;

// ------------------------------------------------------------------ what a child reads

// A thing to carry and the pictures that read as its place, best first: the
// first of them on screen is where the child takes it (a lit frame before the
// row it lights, say).
struct Carry {
    // Borrowed pointers, not copies: the text must live as long as the table in readings(), so it
    // is either a string literal or a string held in a static vector there.
    const char* piece;
    std::vector<const char*> places;
};

// A tool and where its working part is drawn in its picture, as a share of
// its box from the lower left (a bottle's nozzle, a vacuum's mouth).
struct Tool {
    const char* image;
    float workX, workY;
};

// What one task screen looks like to the child. The lists that are filled decide how onTask()
// plays it: carries are tried first, then tools, then tapWhenTidy, so a task with only tools goes
// straight to scrubbing. `task` must equal the screen's name, since readingOf() compares the two.
struct TaskReading {
    const char* task;
    const char* hubPicture;  // the untidy thing in the room that opens it
    std::vector<Carry> carries;
    std::vector<const char*> tapWhenTidy;  // what to tap once nothing is left to carry
    // Cleaning: the tools, of which the child uses the last one drawn bright,
    // and the pictures whose boxes show the dirt.
    std::vector<Tool> tools;
    std::vector<const char*> dirt;
};

std::vector<Carry> carries(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::vector<Carry> out;
    for (const auto& [piece, place] : pairs)
        out.push_back({piece, {place}});
    return out;
}

// Built once, on the first call, and kept until the program ends, so pointers into it (from
// readingOf() and in carryOne()) stay valid.
const std::vector<TaskReading>& readings() {
    static const std::vector<TaskReading> table = [] {
        std::vector<TaskReading> t;
        t.push_back({"shoes_view",
                     "zoom-view.png",
                     carries({{"left_skin.png", "right_skin.png"},
                              {"left_multi.png", "right_multi.png"},
                              {"left_marron.png", "right_marun.png"},
                              {"left_parrot.png", "right_parrot.png"},
                              {"left_yellow.png", "right_yellow.png"},
                              {"left_pink.png", "right_pink.png"}}),
                     {},
                     {},
                     {}});
        TaskReading sofa{"sofa_cleanview", "zoom-view_image for sofa.png", {}, {}, {}, {}};
        // Pieces 1, 6, 11 and 12 go to the bin, the other nine to the toy box.
        for (int k = 1; k <= 13; ++k) {
            // Rubbish (a crumpled paper, a peel, a can, a bottle) to the bin; toys to the box.
            const bool rubbish = k == 1 || k == 6 || k == 11 || k == 12;
            // Sized to 14 at once so that names[1] to names[13] exist and the vector does not
            // grow. Growing would move the strings and leave the c_str() pointers already stored
            // in `sofa` dangling.
            static std::vector<std::string> names(14);
            names[k] = "dust_" + std::to_string(k) + ".png";
            sofa.carries.push_back(
                {names[k].c_str(), {rubbish ? "dustbin_1.png" : "toy_box2.png"}});
        }
        t.push_back(sofa);
        t.push_back({"Book_area",
                     "book_zoon_in_out.png",
                     {{"BOOK1.png", {"blue_book_indication.png", "BOOKS_BLUE.png"}},
                      {"BOOK3.png", {"red_book_indication.png", "BOOKS_RED.png"}},
                      {"BOOK2.png", {"pink_book_indication.png", "BOOK_PINK.png"}},
                      {"BOOK4.png", {"yellow_book_indication.png", "BOOK_YELLOw.png"}}},
                     {},
                     {},
                     {}});
        TaskReading dvd{"dvd_view", "dvd_for _main_screen_dirty.png", {}, {"tv_off.png"}, {}, {}};
        TaskReading dust{"dust_view", "dust_Zoom_in_out.png", {}, {}, {}, {}};
        // Any disc goes into any free place of the rack, which glows while one is held.
        static std::vector<std::string> dvdNames, dustNames;
        // The names are all added before the next loop takes their c_str(). A name added after
        // that could move the strings and break the stored pointers, so keep the two loops apart.
        dvdNames.reserve(7);
        dustNames.reserve(8);
        for (int k = 1; k <= 7; ++k)
            dvdNames.push_back("floor_dvd_" + std::to_string(k) + ".png");
        for (const std::string& n : dvdNames)
            dvd.carries.push_back({n.c_str(), {"glow.png", "tv-stand_dvd.png"}});
        for (int k = 1; k <= 8; ++k)
            dustNames.push_back("dust" + std::to_string(k) + ".png");
        for (const std::string& n : dustNames)
            dust.carries.push_back({n.c_str(), {"DUSTBIN.png"}});
        t.push_back(dvd);
        t.push_back(dust);
        // With both tools drawn bright, scrubOnce() takes the later entry, here cleaner_fix.png,
        // so the order of the tools matters. The order of the dirt matters too: the first picture
        // on show is the one rubbed.
        t.push_back({"window_cleanview",
                     "window_dust.png",
                     {},
                     {},
                     {{"sprey_fix.png", 0.02f, 1.0f}, {"cleaner_fix.png", 0.42f, 0.97f}},
                     {"dust_window123.png", "window_clean123.png"}});
        t.push_back({"floor_cleanview",
                     "dust_floor_Zoom.png",
                     {},
                     {},
                     {{"machine1_dust.png", 0.35f, 0.03f}},
                     {"dust_floor.png"}});
        t.push_back({"cloth_view",
                     "zoom-view_cloth.png",
                     {{"pink_dress_2.png", {"angl.png"}},
                      {"short_2.png", {"angl.png"}},
                      {"white_shoes2.png", {"glow_image for cloth.png"}},
                      {"blue_shoes_2.png", {"glow_image for cloth.png"}},
                      {"blue_diper_2.png", {"glow_image for cloth.png"}},
                      {"pink_diper_2.png", {"glow_image for cloth.png"}}},
                     {},
                     {},
                     {}});
        TaskReading bed{"bed_cloth_view", "zoom-view_bed.png", {}, {}, {}, {}};
        static std::vector<std::string> clothNames;
        clothNames.reserve(11);
        for (int k = 1; k <= 11; ++k)
            clothNames.push_back("cloth" + std::to_string(k) + ".png");
        // The vector counts from 0 and the pictures from 1: indices 0 to 8 are cloth1.png to
        // cloth9.png, index 9 is cloth10.png and index 10 is cloth11.png.
        for (int k = 0; k < 9; ++k)
            bed.carries.push_back({clothNames[k].c_str(), {"basket_1.png"}});
        bed.carries.push_back({clothNames[9].c_str(), {"box.png"}});             // the gift
        bed.carries.push_back({clothNames[10].c_str(), {"out-line_cady.png"}});  // the teddy
        t.push_back(bed);
        t.push_back({"mirror_view",
                     "down-frame.png",
                     {{"squre1_panal.png", {"square1_backbg.png"}},
                      {"semi_circle.png", {"semicircle_backbg.png"}},
                      {"square2_panal.png", {"squre2_backbg.png"}},
                      {"circle_panal.png", {"circle_backbg.png"}},
                      {"sqare_panal.png", {"square3_backbg.png"}}},
                     {},
                     {},
                     {}});
        t.push_back({"mirror_cleanview",
                     "mirror_dust.png",
                     {},
                     {},
                     {{"sprey_fix.png", 0.11f, 0.9f}, {"rumal1.png", 0.5f, 0.5f}},
                     {"Bubbles.png", "dust_on_mirror.png"}});
        return t;
    }();
    return table;
}

// Null means the screen is not a task. play() and observe() both use that as their test.
const TaskReading* readingOf(const std::string& task) {
    for (const TaskReading& r : readings())
        if (task == r.task) return &r;
    return nullptr;
}

// Pictures of the screens around the tasks.
constexpr const char* kPlayButton = "play_start.png";
constexpr const char* kHouses[3] = {"image_1.png", "image_2.png", "image_3.png"};
constexpr const char* kHomeButton = "Menu.png";
constexpr const char* kMenuButton = "Setting.png";

constexpr Rect kScreen{{0, 0}, {1024, 768}};
constexpr double kFrame = headless::Harness::kFrame;
// How long a hub is left to show itself tidy before the child looks for home.
constexpr double kTidyRoomPatience = 6.0;

bool sameImage(const NodeView& n, const char* image) {
    return n.image == image;
}

Vec2 centre(const Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// Judged by the centre, so a thing may hang over the edge and still count. A box 200 wide at x =
// -90 has its centre at 10 and counts; at x = -110 the centre is -10 and it does not.
bool onScreen(const Rect& r) {
    const Vec2 c = centre(r);
    return r.size.width > 2 && r.size.height > 2 && c.x > 0 && c.x < kScreen.size.width &&
           c.y > 0 && c.y < kScreen.size.height;
}

// ------------------------------------------------------------------ the script it plays

// Every touch and frame goes to the harness and into the script.
class Recorder {
  public:
    Recorder(headless::Harness& h, std::string& script) : h_(h), script_(script) {}

    // Frames counted so far are written out first, so their wait stands before this line and the
    // script keeps the order in which things happened.
    void line(const std::string& text) {
        flush();
        script_ += text + "\n";
    }
    void touch(const char* phase, Vec2 p, int id) {
        char text[96];
        // Nine significant digits are enough to read back the exact same float, so a replayed
        // touch lands where this one did.
        std::snprintf(text, sizeof text, "%s %.9g %.9g %d", phase, p.x, p.y, id);
        line(text);
        const std::string which = phase;
        if (which == "down") h_.down(p.x, p.y, id);
        if (which == "move") h_.move(p.x, p.y, id);
        if (which == "up") h_.up(p.x, p.y, id);
        if (which == "cancel") h_.cancel(p.x, p.y, id);
    }
    // Only counts the frame for the script; flush() later joins a run of frames into one wait. The
    // callback comes after the harness has stepped, so it sees the state the frame produced.
    void frame() {
        ++pendingFrames_;
        h_.frame();
        if (onFrame) onFrame();
    }
    void flush() {
        if (pendingFrames_ == 0) return;
        char text[64];
        // Thirty frames in a row become a single wait of 30 * kFrame seconds. Seventeen digits
        // keep the double exact, so the wait still stands for the same number of frames.
        std::snprintf(text, sizeof text, "wait %.17g", pendingFrames_ * kFrame);
        script_ += text;
        script_ += "\n";
        pendingFrames_ = 0;
    }

    std::function<void()> onFrame;

  private:
    headless::Harness& h_;
    std::string& script_;
    long pendingFrames_ = 0;
};

// ------------------------------------------------------------------ the child

class Child {
  public:
    // Holds references to the harness, the options (k_ points into them) and the result, whose
    // script the recorder writes to, so all three must outlive the child. The seed is spread by a
    // multiplication that wraps in unsigned arithmetic; seed 0 gives 1.
    Child(headless::Harness& h, const Options& o, Result& result)
        : h_(h),
          o_(o),
          k_(o.knobs),
          rng_(o.seed * 0x9E3779B97F4A7C15ull + 1),
          result_(result),
          rec_(h, result.script) {}

    void play();

  private:
    // --- looking
    std::vector<NodeView> look() const { return h_.nodeList(); }
    std::vector<NodeView> shown(const char* image, bool evenFaded = false) const;
    std::optional<Vec2> paintedPoint(const NodeView& n);
    const engine::Image& picture(const std::string& image);

    // --- hands
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }
    // A rate of 0 never passes, since no draw is below 0, but it still uses up one draw.
    bool chance(float p) { return uniform(0, 1) < p; }
    void idle(double seconds);
    Vec2 miss(Vec2 p);
    bool stroke(Vec2& finger, Vec2 to, int id, float speed);
    void tap(Vec2 p);
    void secondFingerDown();
    void secondFingerUp();
    // Compares with the name play() noted at the start of the turn. Strokes and waits use it to
    // stop as soon as the game moves on, because what the child was aiming at belongs to the old
    // screen.
    bool screenChanged() const { return h_.screen() != screen_; }

    // --- screens
    void onTitle();
    void onMap();
    void onHub(int hubLevel);
    void onTask(const TaskReading& reading);
    bool carryOne(const TaskReading& reading);
    bool scrubOnce(const TaskReading& reading);
    bool tapFirstShown(const std::vector<const char*>& images, bool faded = false);

    // --- scoring, never used to decide
    void observe();
    bool goalReached() const;

    headless::Harness& h_;
    const Options& o_;
    const Knobs& k_;
    std::mt19937_64 rng_;
    Result& result_;
    Recorder rec_;
    // Decoded pictures by name. One that could not be found or loaded stays in here empty, so it
    // is not searched for again.
    std::map<std::string, engine::Image> pictures_;
    std::string screen_;
    int houseToPlay_ = 1;  // the house the child means to tidy next
    // Harness time at which the hub was first seen with nothing left to tap; -1 while that clock
    // is not running.
    double tidyRoomSince_ = -1;
    bool secondFingerDown_ = false;
    Vec2 secondFinger_;
    // Scoring.
    std::string taskRunning_;
    double taskStarted_ = 0;
    // Tasks already timed. A task opened again after it was finished is not scored a second time.
    std::set<std::string> scored_;
};

// Keeps the order of look(). Without evenFaded, anything with an opacity below 200 is passed over,
// which is how a dimmed tool or piece counts as not there.
std::vector<NodeView> Child::shown(const char* image, bool evenFaded) const {
    std::vector<NodeView> out;
    for (const NodeView& n : look()) {
        if (!sameImage(n, image) || !n.visible || !onScreen(n.box)) continue;
        if (!evenFaded && n.opacity < 200) continue;
        out.push_back(n);
    }
    return out;
}

const engine::Image& Child::picture(const std::string& image) {
    // try_emplace adds an empty image the first time only. References into a std::map survive
    // later insertions, so the one returned stays good while other pictures are loaded.
    auto [it, added] = pictures_.try_emplace(image);
    if (added) {
        if (auto path = engine::assetFolders().find(image))
            engine::loadPng(*path, it->second, nullptr);
    }
    return it->second;
}

// A point the picture paints, as a child puts a finger on a thing (not on the
// clear corner of its box).
std::optional<Vec2> Child::paintedPoint(const NodeView& n) {
    // Throws random points at the node's box and keeps the first that falls on a pixel opaque
    // enough. Gives nothing if forty tries all hit clear pixels, and callers then treat the thing
    // as one they cannot touch.
    const engine::Image& img = picture(n.image);
    const Rect& b = n.box;
    // A soft glow is drawn in light strokes: what counts is what it paints most.
    int strongest = 0;
    // Starts at the first pixel's alpha byte and looks at every seventh pixel, 28 bytes apart,
    // which is enough for an estimate of the strongest alpha.
    for (size_t i = 3; i < img.rgba.size(); i += 4 * 7)
        strongest = std::max<int>(strongest, img.rgba[i]);
    // The bar drops to half of the strongest alpha for faint pictures: with paintedAlpha at 128, a
    // glow that peaks at 60 needs only 30. It is at least 1, so a wholly clear pixel is not
    // accepted.
    const int drawn = std::min(k_.paintedAlpha, std::max(1, strongest / 2));
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Towards the middle more often than the edges.
        const float u = (uniform(0, 1) + uniform(0, 1)) / 2,
                    v = (uniform(0, 1) + uniform(0, 1)) / 2;
        // A picture without pixels cannot be checked, so the first point in the box is taken.
        if (img.empty()) return Vec2{b.origin.x + u * b.size.width, b.origin.y + v * b.size.height};
        // A negative scale draws the picture mirrored, so the pixel to check is on the opposite
        // side from the point on screen.
        const float pu = n.scaleX < 0 ? 1 - u : u, pv = n.scaleY < 0 ? 1 - v : v;
        const int x = std::clamp(static_cast<int>(pu * img.width), 0, img.width - 1);
        // Screen y grows upwards but image rows run from the top: at pv = 0.75 in a picture 200
        // high the row is 50. The clamp catches pv = 0, which would give row 200, one past the
        // end.
        const int y = std::clamp(static_cast<int>((1 - pv) * img.height), 0, img.height - 1);
        if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] >= drawn)
            return Vec2{b.origin.x + u * b.size.width, b.origin.y + v * b.size.height};
    }
    return std::nullopt;
}

void Child::idle(double seconds) {
    // At least one frame even for a wait of zero, so that time moves on and the loop in play()
    // gets nearer its limit. If the screen has already changed, no frame is run.
    const long frames = std::max(1L, std::lround(seconds / kFrame));
    for (long i = 0; i < frames && !screenChanged(); ++i)
        rec_.frame();
}

// Mostly returns the point untouched; at missRate it shifts it in a random direction by a distance
// from missDistance. The result is not checked against the picture, so the finger may come down
// beside the thing.
Vec2 Child::miss(Vec2 p) {
    if (!chance(k_.missRate)) return p;
    const float angle = uniform(0, 6.2832f), d = uniform(k_.missDistance[0], k_.missDistance[1]);
    return {p.x + d * std::cos(angle), p.y + d * std::sin(angle)};
}

// Moves finger `id` to `to`, one move a frame, with a sway and a tremble.
// False when the screen changed on the way.
bool Child::stroke(Vec2& finger, Vec2 to, int id, float speed) {
    const Vec2 from = finger;
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Speed is in points a second: at 600 and with frames of 1/60 s, 300 points take 30 moves. The
    // minimum of 1 covers a stroke of no length and keeps the division by `frames` below valid.
    const int frames = std::max(1, static_cast<int>(length / (speed * kFrame)));
    const float sway = uniform(-k_.wobbleAmplitude, k_.wobbleAmplitude);
    const float waves = uniform(0.5f, 2.0f);
    // Unit vector at right angles to the path, along which the sway pushes. A stroke of no length
    // has no direction, so it gets none and nothing is divided by zero.
    const Vec2 side = length > 0 ? Vec2{-dy / length, dx / length} : Vec2{0, 0};
    for (int i = 1; i <= frames; ++i) {
        const float s = static_cast<float>(i) / frames;
        // The last move drops the sway so the stroke ends at its target, give or take the tremble.
        // With waves = 1.5 the sine ends at -1, which would otherwise leave the finger a full sway
        // to the side.
        const float off = i == frames ? 0 : sway * std::sin(s * waves * 3.14159f);
        finger = {from.x + dx * s + side.x * off + uniform(-k_.wobbleJitter, k_.wobbleJitter),
                  from.y + dy * s + side.y * off + uniform(-k_.wobbleJitter, k_.wobbleJitter)};
        // Callers may aim beyond the glass, as scrubOnce() does when a tool's working part is far
        // from the finger; the finger then slides along the edge.
        finger.x = std::clamp(finger.x, 1.0f, 1023.0f);
        finger.y = std::clamp(finger.y, 1.0f, 767.0f);
        rec_.touch("move", finger, id);
        rec_.frame();
        // The finger is still down here. Lifting it, or not, is left to the caller.
        if (screenChanged()) return false;
    }
    return true;
}

void Child::tap(Vec2 p) {
    p = miss(p);
    rec_.touch("down", p, 0);
    rec_.frame();
    // The frame above counts as the first, so a draw of 5 holds the finger down for 5 frames. The
    // hold does not stop when the screen changes, so each tap ends in its own "up".
    const int frames = static_cast<int>(uniform(k_.tapFrames[0], k_.tapFrames[1]));
    for (int i = 1; i < frames; ++i)
        rec_.frame();
    rec_.touch("up", p, 0);
    rec_.frame();
}

// Another finger rests on the glass: on a drawn thing, or near the edge.
void Child::secondFingerDown() {
    // Uses finger id 1, since id 0 does the tapping and dragging. It runs no frame of its own, so
    // this touch and the first finger's reach the game within the same frame.
    if (secondFingerDown_ || !chance(k_.secondFingerRate)) return;
    std::vector<NodeView> all = look();
    secondFinger_ = {uniform(5, 120), uniform(5, 760)};
    if (!all.empty() && chance(0.5f)) {
        // The 0.999 keeps the index below the size: with 4 nodes the largest product is 3.996,
        // which truncates to 3. The same trick picks from the other lists in this class.
        const NodeView& n = all[static_cast<size_t>(uniform(0, 0.999f) * all.size())];
        if (onScreen(n.box)) secondFinger_ = centre(n.box);
    }
    rec_.touch("down", secondFinger_, 1);
    secondFingerDown_ = true;
}

void Child::secondFingerUp() {
    // Harmless when no second finger is down, so play() can call it after each turn and clear up
    // behind actions that returned early.
    if (!secondFingerDown_) return;
    rec_.touch("up", secondFinger_, 1);
    secondFingerDown_ = false;
}

// Tries the pictures in the order given and taps one of the copies of the first that offers a
// painted point. True says only that a tap was made, not that the game answered it.
bool Child::tapFirstShown(const std::vector<const char*>& images, bool faded) {
    for (const char* image : images) {
        auto found = shown(image, faded);
        if (found.empty()) continue;
        const NodeView& n = found[static_cast<size_t>(uniform(0, 0.999f) * found.size())];
        if (auto p = paintedPoint(n)) {
            tap(*p);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ screens

void Child::onTitle() {
    if (!tapFirstShown({kPlayButton})) idle(0.3);
}

void Child::onMap() {
    const char* wanted = kHouses[houseToPlay_ - 1];
    // Takes the house's box even when it is off the screen, which shown() would refuse, because
    // its place is needed to know which way to slide.
    auto where = [&]() -> std::optional<Rect> {
        for (const NodeView& n : look())
            if (sameImage(n, wanted)) return n.box;
        return std::nullopt;
    };
    // A child waits for the sliding map to come to rest before tapping its house.
    const auto before = where();
    idle(0.15);
    const auto after = where();
    // A shift of more than 2 points during the wait means the map is still gliding. Returning is
    // enough: play() calls again next turn and measures afresh.
    if (!before || !after || std::fabs(before->origin.y - after->origin.y) > 2) return;
    for (const NodeView& n : look()) {
        if (!sameImage(n, wanted)) continue;
        const Vec2 c = centre(n.box);
        if (c.y < 150 || c.y > 600) {
            // Slide the map until the house is in the middle.
            Vec2 finger{uniform(300, 700), c.y < 150 ? uniform(80, 200) : uniform(560, 680)};
            // The slide wanted to bring the house to mid-screen: from y = 700 it is -316, a drag
            // downwards. At most 520 fits on the glass from where the finger starts (80 to 200
            // going up, 560 to 680 going down); a farther house takes another turn.
            const float by = std::clamp(384 - c.y, -520.0f, 520.0f);
            rec_.touch("down", finger, 0);
            rec_.frame();
            const bool same = stroke(finger, {finger.x + uniform(-30, 30), finger.y + by}, 0,
                                     uniform(k_.slowestSpeed * 2, k_.fastestSpeed));
            if (same) {
                rec_.touch("up", finger, 0);
                rec_.frame();
            }
            idle(0.5);
            return;
        }
        if (auto p = paintedPoint(n)) tap(*p);
        idle(uniform(k_.pauseSeconds[0], k_.pauseSeconds[1]) + 0.5);
        return;
    }
    idle(0.3);
}

void Child::onHub(int hubLevel) {
    std::vector<const char*> untidy;
    for (const TaskReading& r : readings()) {
        // When one task is to be played, the other untidy things in the room are ignored, so the
        // room counts as tidy once that task's picture has gone.
        if (o_.play != "game" && o_.play != r.task) continue;
        if (!shown(r.hubPicture).empty()) untidy.push_back(r.hubPicture);
    }
    if (!untidy.empty()) {
        tidyRoomSince_ = -1;
        std::shuffle(untidy.begin(), untidy.end(), rng_);
        tapFirstShown(untidy);
        idle(uniform(k_.pauseSeconds[0], k_.pauseSeconds[1]) + 0.4);
        return;
    }
    // Nothing (wanted) untidy left: once the room has cheered, home to the map.
    // A child playing the game goes on to the next house; one that came for a
    // task in another house and landed here goes back for it.
    if (tidyRoomSince_ < 0) tidyRoomSince_ = h_.time();
    // In the wrong house there is nothing to wait for, so the child skips the patience below and
    // leaves at once.
    const bool wrongHouse = hubLevel != houseToPlay_;
    if (!wrongHouse && h_.time() - tidyRoomSince_ < kTidyRoomPatience) {
        idle(0.5);
        return;
    }
    if (tapFirstShown({kHomeButton})) {
        // Moves on only when the home button was really tapped, and stays at 3 after the last
        // house, which keeps the index into kHouses valid.
        if (o_.play == "game" && !wrongHouse) houseToPlay_ = std::min(3, houseToPlay_ + 1);
        tidyRoomSince_ = -1;
    } else {
        // No home button on show: tap the menu button and look for home again on a later turn. The
        // tidy-room clock keeps running, so the patience is not waited out twice.
        tapFirstShown({kMenuButton});
    }
    idle(1.0);
}

void Child::onTask(const TaskReading& reading) {
    // Each kind of action is tried only if the one before found nothing to do. For dvd_view that
    // means tv_off.png is tapped once carryOne() can pick up no disc.
    bool acted = false;
    if (!reading.carries.empty()) acted = carryOne(reading);
    if (!acted && !reading.tools.empty()) acted = scrubOnce(reading);
    if (!acted && !reading.tapWhenTidy.empty()) acted = tapFirstShown(reading.tapWhenTidy);
    idle(acted ? uniform(k_.pauseSeconds[0], k_.pauseSeconds[1]) : 0.3);
}

// Picks one thing still lying about and carries it somewhere: mostly its place.
bool Child::carryOne(const TaskReading& reading) {
    struct Candidate {
        const Carry* carry;
        NodeView node;
    };
    // Each drawn copy of a piece is an entry of its own. Slivers of 8 points or less are left out,
    // a stricter limit than the one in onScreen().
    std::vector<Candidate> lying;
    for (const Carry& c : reading.carries)
        for (const NodeView& n : shown(c.piece))
            if (n.box.size.width > 8 && n.box.size.height > 8) lying.push_back({&c, n});
    if (lying.empty()) return false;
    const Candidate pick = lying[static_cast<size_t>(uniform(0, 0.999f) * lying.size())];
    auto grab = paintedPoint(pick.node);
    if (!grab) return false;
    // After a miss the drag goes on all the same, as if the child had hold of the thing.
    Vec2 finger = miss(*grab);
    secondFingerDown();
    rec_.touch("down", finger, 0);
    rec_.frame();
    idle(uniform(0.05f, 0.3f));  // the picked thing and its place light up
    if (screenChanged()) return true;

    // Where it goes, read now: a lit frame, a glowing spot, a matching picture.
    std::optional<Vec2> drop;
    // Called only after the finger is down, because some places light up just while a piece is
    // held, and faded ones count too. For BOOK1.png it looks for blue_book_indication.png first
    // and falls back to BOOKS_BLUE.png.
    auto placeOf = [&](const Carry& c) -> std::optional<Vec2> {
        for (const char* place : c.places) {
            auto found = shown(place, true);
            if (found.empty()) continue;
            const NodeView& n = found[static_cast<size_t>(uniform(0, 0.999f) * found.size())];
            if (auto p = paintedPoint(n)) return p;
        }
        return std::nullopt;
    };
    // The "other" piece is drawn from all of them, the held one included, so with five pieces one
    // wrong drag in five still heads for the right place.
    if (chance(k_.wrongDragRate)) {
        // Another thing's place, or just somewhere.
        const Carry& other =
            reading.carries[static_cast<size_t>(uniform(0, 0.999f) * reading.carries.size())];
        drop = placeOf(other);
        if (!drop) drop = Vec2{uniform(100, 900), uniform(100, 600)};
    } else {
        drop = placeOf(*pick.carry);
    }
    if (!drop) drop = Vec2{uniform(200, 800), uniform(150, 600)};

    const float speed = uniform(k_.slowestSpeed, k_.fastestSpeed);
    bool same = true;
    if (chance(k_.midwayHoldRate) || chance(k_.earlyLiftRate)) {
        const Vec2 midway{(finger.x + drop->x) / 2 + uniform(-40, 40),
                          (finger.y + drop->y) / 2 + uniform(-40, 40)};
        same = stroke(finger, midway, 0, speed);
        // Splits the stops midway by the two rates. With holds at 0.3 and lifts at 0.1, a stop
        // happens in 0.3 + 0.7 * 0.1 = 37 % of drags, and a quarter of those end in a lift. The
        // sum cannot be zero here, as one of the two chances has just passed.
        if (same && chance(k_.earlyLiftRate / (k_.midwayHoldRate + k_.earlyLiftRate))) {
            rec_.touch("up", finger, 0);
            rec_.frame();
            secondFingerUp();
            return true;
        }
        if (same) idle(uniform(k_.holdSeconds[0], k_.holdSeconds[1]));
        same = same && !screenChanged();
    }
    if (same) same = stroke(finger, *drop, 0, speed);
    if (same) idle(uniform(0, 0.2f));
    // Sent even when the screen changed on the way, so the drag does not leave finger 0 down.
    rec_.touch(chance(k_.cancelRate) ? "cancel" : "up", finger, 0);
    secondFingerUp();
    rec_.frame();
    // True means a drag was tried, wherever it ended; onTask() then pauses instead of trying
    // another kind of action.
    return true;
}

// Takes the tool drawn ready and rubs it over the dirt for a while.
bool Child::scrubOnce(const TaskReading& reading) {
    std::optional<NodeView> tool;
    const Tool* toolReading = nullptr;
    // No break on a match, so the last tool on show wins.
    for (const Tool& t : reading.tools) {
        auto found = shown(t.image);
        if (!found.empty()) {
            tool = found.front();
            toolReading = &t;
        }
    }
    // The dirt: every drawn piece of the first dirty picture on show (drawn
    // plainly first; a canvas may show what a faded picture holds).
    std::vector<Rect> dirt;
    // Faded dirt is considered only if no dirt picture is plainly drawn. Within a pass the first
    // picture with any box on show is used alone: for the mirror, Bubbles.png before
    // dust_on_mirror.png.
    for (bool faded : {false, true}) {
        for (const char* d : reading.dirt) {
            for (const NodeView& n : shown(d, faded))
                dirt.push_back(n.box);
            if (!dirt.empty()) break;
        }
        if (!dirt.empty()) break;
    }
    if (!tool || dirt.empty()) return false;
    auto grab = paintedPoint(*tool);
    if (!grab) return false;
    Vec2 finger = miss(*grab);
    secondFingerDown();
    rec_.touch("down", finger, 0);
    rec_.frame();
    // The tool follows the finger; where is its working part from the finger?
    Vec2 toward{finger.x + uniform(-20, 20), finger.y + uniform(-20, 20)};
    // This short stroke lets the tool come to the finger before its box is read below; measured
    // earlier, the offset would be from where the tool lay at rest.
    if (!stroke(finger, toward, 0, k_.slowestSpeed)) return true;
    // Stays zero if the tool is no longer drawn, and the finger itself is then steered over the
    // dirt.
    Vec2 work{0, 0};
    for (const NodeView& n : shown(toolReading->image, true)) {
        // For a box at (300, 100) of 200 by 400 and a working part at 0.42, 0.97, that part is at
        // (384, 488). With the finger at (400, 250), `work` is (-16, 238), and fingerFor() reaches
        // the spot (500, 600) by moving the finger to (516, 362).
        work = {n.box.origin.x + toolReading->workX * n.box.size.width - finger.x,
                n.box.origin.y + toolReading->workY * n.box.size.height - finger.y};
        break;
    }
    auto fingerFor = [&](Vec2 spot) { return Vec2{spot.x - work.x, spot.y - work.y}; };
    const float speed = uniform(k_.slowestSpeed * 1.5f, k_.fastestSpeed);
    // Checked only between passes, so a pass that has begun is finished and the rubbing may run
    // over this time.
    const double until = h_.time() + uniform(k_.scrubSeconds[0], k_.scrubSeconds[1]);
    // Grows to the smallest box around all the dirt. Boxes at (100, 100) of 50 by 50 and at (200,
    // 300) of 100 by 50 give one at (100, 100) of 200 by 250. Rows sweep this box, while circles
    // pick a single piece.
    Rect r = dirt.front();
    for (const Rect& d : dirt) {
        const float x0 = std::min(r.origin.x, d.origin.x), y0 = std::min(r.origin.y, d.origin.y);
        const float x1 = std::max(r.origin.x + r.size.width, d.origin.x + d.size.width);
        const float y1 = std::max(r.origin.y + r.size.height, d.origin.y + d.size.height);
        r = {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    bool same = true;
    while (same && h_.time() < until) {
        if (chance(k_.circleRate)) {
            const Rect& spot = dirt[static_cast<size_t>(uniform(0, 0.999f) * dirt.size())];
            const Vec2 c{spot.origin.x + uniform(0.1f, 0.9f) * spot.size.width,
                         spot.origin.y + uniform(0.1f, 0.9f) * spot.size.height};
            const float radius = uniform(k_.circleRadius[0], k_.circleRadius[1]);
            const int turns = 1 + static_cast<int>(uniform(0, 3));
            // Ten steps of 0.6283 make a full turn. Step 0 brings the finger to the rim and the
            // last step closes the circle, so two turns are 21 strokes.
            for (int step = 0; same && step <= turns * 10; ++step) {
                const float a = step * 0.6283f;
                same = stroke(finger,
                              fingerFor({c.x + radius * std::cos(a), c.y + radius * std::sin(a)}),
                              0, speed);
            }
        } else {
            // A pass: rows across the dirt, to and fro, top to bottom or back.
            const float gap = uniform(k_.scrubRowGap[0], k_.scrubRowGap[1]);
            const bool down = chance(0.5f);
            const int rows = std::max(1, static_cast<int>(r.size.height / gap));
            // Both ends count: a height of 250 with a gap of 60 gives rows = 4 and five passes, at
            // 0, 60, 120, 180 and 240 from the starting edge.
            for (int row = 0; same && row <= rows; ++row) {
                const float y =
                    down ? r.origin.y + r.size.height - row * gap : r.origin.y + row * gap;
                // Odd rows run back from the right, so the finger drops to the next row near where
                // it is instead of crossing the dirt in between.
                const bool left = (row % 2 == 0);
                const float x0 = r.origin.x + uniform(-10, 30),
                            x1 = r.origin.x + r.size.width - uniform(-10, 30);
                same = stroke(finger, fingerFor({left ? x0 : x1, y}), 0, speed) &&
                       stroke(finger, fingerFor({left ? x1 : x0, y}), 0, speed);
            }
        }
        if (same && chance(0.1f)) {
            idle(uniform(k_.holdSeconds[0], k_.holdSeconds[1]));
            same = !screenChanged();
        }
    }
    rec_.touch(chance(k_.cancelRate) ? "cancel" : "up", finger, 0);
    secondFingerUp();
    rec_.frame();
    return true;
}

// ------------------------------------------------------------------ scoring

void Child::observe() {
    // Runs after every frame through the recorder's callback, so a finish is caught even in the
    // middle of a drag. Entering a task starts its clock, and leaving and entering again starts it
    // anew.
    const std::string now = h_.screen();
    if (now != taskRunning_ && readingOf(now)) {
        taskRunning_ = now;
        taskStarted_ = h_.time();
    } else if (now != taskRunning_) {
        taskRunning_.clear();
    }
    if (taskRunning_.empty() || scored_.count(taskRunning_)) return;
    // Walks the tasks by number up to mirror_cleanview; one placed after it in the enumeration
    // would not be scored until this bound, and the one in play(), moved with it.
    for (int t = 0; t <= static_cast<int>(tidytot::Task::mirror_cleanview); ++t) {
        const auto task = static_cast<tidytot::Task>(t);
        if (taskRunning_ != tidytot::taskSpot(task).name || !tidytot::taskFinished(task)) continue;
        scored_.insert(taskRunning_);
        result_.tasks.push_back({taskRunning_, h_.time() - taskStarted_});
    }
}

bool Child::goalReached() const {
    if (o_.play == "game") {
        // Every house stored as complete.
        engine::SettingsStore& stored = h_.settings();
        // The goal is read from the stored settings, with a different final value for each house;
        // all three must match exactly.
        return stored.getInt(tidytot::keys::kCompletlevel) == 5 &&
               stored.getInt(tidytot::keys::kCompletlevel_2) == 6 &&
               stored.getInt(tidytot::keys::kCompletlevel_3) == 7;
    }
    return scored_.count(o_.play) > 0;
}

void Child::play() {
    // Set before the launch so that no frame goes unobserved.
    rec_.onFrame = [this] { observe(); };
    // For a single task, sets out for the house that holds it. "game" matches no reading and
    // leaves the child starting at house 1.
    for (const TaskReading& r : readings())
        if (o_.play == r.task)
            houseToPlay_ = static_cast<int>(tidytot::levelOfTask([&] {
                for (int t = 0; t <= static_cast<int>(tidytot::Task::mirror_cleanview); ++t)
                    if (o_.play == tidytot::taskSpot(static_cast<tidytot::Task>(t)).name)
                        return static_cast<tidytot::Task>(t);
                return tidytot::Task::Book_area;
            }()));
    rec_.line("# a child (seed " + std::to_string(o_.seed) + ") plays " + o_.play);
    rec_.line("seed " + std::to_string(o_.seed));
    // The harness is seeded before it launches, in the same order as the script's lines, so that a
    // replay starts the game with the same random numbers.
    h_.seed(o_.seed);
    rec_.line("launch");
    h_.launch();
    // One round is one action on the screen as it stands. The time limit is looked at only between
    // rounds, so the last action may end a little after it.
    while (!goalReached() && h_.time() < o_.limitSeconds) {
        screen_ = h_.screen();
        const TaskReading* reading = readingOf(screen_);
        // Screens that are neither tasks nor found among the registered ones keep this role and
        // are simply waited out.
        tidytot::ScreenRole role = tidytot::ScreenRole::Splash;
        int level = 0;
        for (const tidytot::ScreenEntry& e : tidytot::registeredScreens()) {
            if (e.name != screen_) continue;
            role = e.role;
            level = static_cast<int>(e.level);
        }
        if (reading) {
            onTask(*reading);
        } else if (role == tidytot::ScreenRole::Title) {
            onTitle();
        } else if (role == tidytot::ScreenRole::Map) {
            onMap();
        } else if (role == tidytot::ScreenRole::Hub) {
            onHub(level);
        } else {
            idle(0.3);
        }
        secondFingerUp();
    }
    // Writes the frames run since the last touch; without it the script would end earlier than the
    // play did.
    rec_.flush();
    result_.finished = goalReached();
    result_.seconds = h_.time();
}

}  // namespace

const std::vector<std::string>& playableTasks() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const TaskReading& r : readings())
            out.push_back(r.task);
        return out;
    }();
    return names;
}

Result play(headless::Harness& harness, const Options& options) {
    Result result;
    // The result exists before the child and outlives it, since the child writes into it by
    // reference throughout.
    Child(harness, options, result).play();
    return result;
}

// Returns 0 when the goal was reached, 1 when time ran out first, and 2 for an unknown task name,
// which is refused before the game is installed.
int run(const Options& options, const std::string& scriptPath, std::ostream& out) {
    if (options.play != "game" && std::find(playableTasks().begin(), playableTasks().end(),
                                            options.play) == playableTasks().end()) {
        out << "{\"ev\":\"error\",\"line\":0,\"msg\":"
            << headless::jsonString("--child needs game or a task: " + options.play) << "}\n";
        return 2;
    }
    tidytot::installGame();
    headless::Harness harness;
    const Result result = play(harness, options);
    if (!scriptPath.empty()) {
        // The script is saved whether or not the goal was reached, so a run that got stuck can be
        // replayed. Binary mode keeps the line ends as they are in the string.
        std::ofstream file(scriptPath, std::ios::binary);
        file << result.script;
    }
    headless::JsonObject o;
    o.str("ev", "child")
        .str("play", options.play)
        .num("seed", static_cast<double>(options.seed))
        .boolean("finished", result.finished)
        .num("seconds", std::round(result.seconds * 1000) / 1000);
    std::string tasks = "{";
    for (const TaskTime& t : result.tasks) {
        // A size above 1 means something already follows the opening brace, so a comma is due;
        // with no tasks the result is plain {}.
        if (tasks.size() > 1) tasks += ",";
        tasks += headless::jsonString(t.task) + ":" +
                 headless::jsonNumber(std::round(t.seconds * 1000) / 1000);
    }
    tasks += "}";
    o.add("tasks", tasks);
    out << o.finish() << '\n';
    return result.finished ? 0 : 1;
}

}  // namespace child
