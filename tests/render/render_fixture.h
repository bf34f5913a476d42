// render_fixture.h - the GLES2 renderer on an EGL surfaceless context, with a
// test scene launched through the host's native-initialisation call and the
// pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "egl/headless_context.h"
#include "engine/director.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/texture.h"
#include "gles2/renderer.h"
#include "headless/harness.h"

namespace rendertest {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a)
               << ")";
}

inline Rgba pixelAt(const engine::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A picture of one colour, or painted per pixel (x, y from the top left).
inline engine::Image picture(int w, int h, const std::function<Rgba(int x, int y)>& paint) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = paint(x, y);
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

inline engine::Image solid(int w, int h, Rgba c) {
    return picture(w, h, [c](int, int) { return c; });
}

// Launches whatever scene `build` makes when the application starts.
class SceneApplication : public engine::Application {
  public:
    explicit SceneApplication(std::function<engine::Scene*()> build) : build_(std::move(build)) {}
    bool applicationDidFinishLaunching() override {
        engine::Director::instance().runWithScene(build_());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

  private:
    std::function<engine::Scene*()> build_;
};

class RenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!context()) context() = egl::HeadlessContext::create(1024, 768, &contextError());
    }
    static std::unique_ptr<egl::HeadlessContext>& context() {
        static std::unique_ptr<egl::HeadlessContext> c;
        return c;
    }
    static std::string& contextError() {
        static std::string e;
        return e;
    }

    void SetUp() override {
        ASSERT_TRUE(context()) << contextError();
        context()->makeCurrent();
        std::string why;
        renderer = gles2::Renderer::create(&why);
        ASSERT_TRUE(renderer) << why;
        renderer->setTargetFramebuffer(context()->framebuffer());
        director.setRenderer(renderer.get());
    }
    void TearDown() override {
        engine::nativeShutdown();
        director.setRenderer(nullptr);
        engine::setApplicationFactory(nullptr);
        renderer.reset();
    }

    // A texture made in memory under a file name sprites can use.
    void addPicture(const std::string& name, engine::Image image) {
        engine::textureCache().add(name, image);
        pictures_[name] = std::move(image);
    }

    // Launches `build`'s scene on a surface of w x h pixels and draws one frame.
    // A second launch starts the engine afresh, with the same pictures.
    void launch(std::function<engine::Scene*()> build, int w = 1024, int h = 768) {
        if (engine::hasApplication()) {
            engine::nativeShutdown();
            for (const auto& [name, image] : pictures_)
                engine::textureCache().add(name, image);
        }
        engine::setApplicationFactory(
            [build] { return std::make_unique<SceneApplication>(build); });
        ASSERT_TRUE(context()->resize(w, h));
        harness.launch(w, h);
        harness.frame();
    }

    engine::Image frame() {
        engine::Image image;
        std::string why;
        EXPECT_TRUE(renderer->readFrame(image, &why)) << why;
        return image;
    }

    // Design point (origin bottom left) to the surface pixel under it (top left).
    static void surfacePixel(const engine::Image& img, float x, float y, int& px, int& py) {
        px = static_cast<int>(x * img.width / 1024.0f);
        py = static_cast<int>((768.0f - y) * img.height / 768.0f);
        px = std::clamp(px, 0, img.width - 1);
        py = std::clamp(py, 0, img.height - 1);
    }
    Rgba designPixel(const engine::Image& img, float x, float y) {
        int px, py;
        surfacePixel(img, x, y, px, py);
        return pixelAt(img, px, py);
    }

    headless::Harness harness;  // first: it resets the engine
    engine::Director& director = engine::Director::instance();
    std::unique_ptr<gles2::Renderer> renderer;

  private:
    std::map<std::string, engine::Image> pictures_;
};

// A scene holding one full-window layer; `fill` adds the nodes.
inline engine::Scene* sceneOf(const std::function<void(engine::Layer*)>& fill) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    fill(layer);
    return scene;
}

}  // namespace rendertest
