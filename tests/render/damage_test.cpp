// damage_test.cpp - damage-tracked frames against whole redraws, over the whole
// demo playthrough: every frame is drawn damage-tracked onto a framebuffer kept
// from frame to frame, and at every marked moment of the demo and at the last
// frame of every second of play the same frame is also drawn whole onto another
// framebuffer; the two must match pixel for pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/game.h"
#include "egl/headless_context.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/platform.h"
#include "gles2/renderer.h"
#include "headless/harness.h"
#include "scenario.h"

namespace {

// A colour buffer of the renderer's size that keeps its pixels between frames.
struct Framebuffer {
    GLuint texture = 0, framebuffer = 0;
    Framebuffer(int w, int h) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~Framebuffer() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
};

// Draws every frame damage-tracked; compare() draws the same frame whole.
class BothWays : public engine::Renderer {
  public:
    BothWays(gles2::Renderer& renderer, GLuint kept, GLuint whole)
        : renderer_(renderer), kept_(kept), whole_(whole) {}

    void drawFrame(engine::Director& director) override {
        renderer_.setDamageTracking(true);
        renderer_.setTargetKeepsContents(true);
        renderer_.setTargetFramebuffer(kept_);
        renderer_.drawFrame(director);
        ++frames;
        if (!renderer_.drewLastFrame()) {
            ++framesUnchanged;
            if (renderer_.drawCallsLastFrame() != 0) ++unchangedWithDrawCalls;
        }
        int64_t area = 0;
        for (const auto& rect : renderer_.damageLastFrame())
            area += rect.area();
        redrawnPixels += area;
        if (frames % 60 == 0) compare(director, "second " + std::to_string(frames / 60));
    }

    void compare(engine::Director& director, const std::string& moment) {
        engine::Image tracked, whole;
        std::string why;
        ASSERT_TRUE(renderer_.readFrame(tracked, &why)) << why;
        renderer_.setDamageTracking(false);
        renderer_.setTargetFramebuffer(whole_);
        renderer_.drawFrame(director);
        ASSERT_TRUE(renderer_.readFrame(whole, &why)) << why;
        renderer_.setDamageTracking(true);
        renderer_.setTargetFramebuffer(kept_);
        ++compared;
        ASSERT_EQ(tracked.rgba.size(), whole.rgba.size());
        size_t differing = 0, first = tracked.rgba.size();
        for (size_t i = 0; i < tracked.rgba.size(); i += 4) {
            if (std::equal(&tracked.rgba[i], &tracked.rgba[i] + 4, &whole.rgba[i])) continue;
            ++differing;
            first = std::min(first, i / 4);
        }
        if (differing)
            ADD_FAILURE() << moment << " (" << director.runningScreenName() << "): " << differing
                          << " pixels differ, the first at x " << first % tracked.width << ", y "
                          << first / tracked.width;
    }

    int frames = 0, framesUnchanged = 0, unchangedWithDrawCalls = 0, compared = 0;
    int64_t redrawnPixels = 0;

  private:
    gles2::Renderer& renderer_;
    GLuint kept_, whole_;
};

TEST(DamageTracking, WholePlaythroughMatchesWholeRedrawsPixelForPixel) {
    std::string why;
    auto context = egl::HeadlessContext::create(1024, 768, &why);
    ASSERT_TRUE(context) << why;
    auto renderer = gles2::Renderer::create(&why);
    ASSERT_TRUE(renderer) << why;
    Framebuffer kept(1024, 768), whole(1024, 768);
    BothWays both(*renderer, kept.framebuffer, whole.framebuffer);

    std::ifstream file(std::string(TIDYTOT_SOURCE_DIR) + "/demo/full_playthrough.txt");
    std::stringstream text;
    text << file.rdbuf();
    // Each marked moment of the demo is compared too.
    const std::string script = std::regex_replace(
        text.str(), std::regex("^# screen: ([A-Za-z0-9-]+)", std::regex::multiline),
        "screenshot $1");
    tidytot::installGame();
    scenario::Options options;
    options.hostMethods = engine::incomingCallNames();
    options.canScreenshot = true;
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    ASSERT_TRUE(scenario::parse(script, options, commands, error)) << error.message;

    headless::Harness harness;
    engine::Director::instance().setRenderer(&both);
    std::ostringstream out;
    int marked = 0;
    const int status =
        scenario::run(commands, harness, out, [&](const std::string& name, std::string*) {
            ++marked;
            both.compare(engine::Director::instance(), name);
            return true;
        });
    engine::nativeShutdown();
    engine::Director::instance().setRenderer(nullptr);
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_GT(marked, 20);
    EXPECT_GT(both.compared, both.frames / 60);
    // Tracking did its work: some frames changed nothing and cost no draw call,
    // and the frames redrew well under the whole screen on average.
    EXPECT_GT(both.framesUnchanged, 0);
    EXPECT_EQ(both.unchangedWithDrawCalls, 0);
    EXPECT_LT(both.redrawnPixels, int64_t{1024} * 768 * both.frames / 2);
}

}  // namespace
