// frame_bench.cpp - the cost of one logic-only frame.
//
// A scene of 200 animated sprites and 3 particle systems, stepped headless
// (null renderer) at 1/60 s. Prints the microseconds per frame and how many
// times faster than real time the headless simulation runs; with the game
// built in, the same for the busiest game screens.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/sprite.h"
#include "headless/harness.h"
#ifdef TIDYTOT_BENCH_GAME
#include "app/game.h"
#endif

namespace {

constexpr double kFrame = 1.0 / 60;

std::string writeEmitter() {
    std::string dir = (std::filesystem::temp_directory_path() / "tidytot-bench").string();
    std::filesystem::create_directories(dir);
    std::ofstream f(dir + "/bench_sparkle.plist");
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>200</real><key>particleLifespan</key><real>1.5</real>
<key>particleLifespanVariance</key><real>0.5</real><key>duration</key><real>-1</real>
<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>
<key>speed</key><real>120</real><key>speedVariance</key><real>40</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-80</real>
<key>radialAcceleration</key><real>10</real><key>tangentialAcceleration</key><real>5</real>
<key>startParticleSize</key><real>24</real><key>finishParticleSize</key><real>4</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.9</real>
<key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>
<key>finishColorAlpha</key><real>0</real><key>emitterType</key><real>0</real>
<key>textureFileName</key><string>bench_dot.png</string>
</dict></plist>)";
    return dir;
}

void buildScene() {
    auto* layer = engine::Layer::create();
    for (int i = 0; i < 200; ++i) {
        auto* s = engine::Sprite::create("bench_sprite.png");
        s->setPosition(static_cast<float>(i * 5 % 1024), static_cast<float>(i * 37 % 768));
        layer->addChild(s, i % 3);
        s->runAction(engine::repeatForever(engine::sequence(
            engine::moveBy(0.5f, {20, 0}), engine::scaleTo(0.3f, 1.1f), engine::rotateBy(0.4f, 90),
            engine::jumpBy(0.5f, {-20, 0}, 30, 1), engine::scaleTo(0.3f, 1.0f))));
    }
    for (int i = 0; i < 3; ++i) {
        auto* p = engine::ParticleSystem::create("bench_sparkle.plist");
        p->setPosition(200.0f + 300 * i, 400);
        layer->addChild(p, 10);
    }
    auto* scene = engine::Scene::create();
    scene->addChild(layer);
    engine::Director::instance().runWithScene(scene);
}

// Steps frames for the benchmark and prints the cost of one frame and how
// much faster than real time the simulation runs.
template <class Step>
void measureFrames(benchmark::State& state, Step step) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (auto _ : state)
        step();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double perFrame = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["x_real_time"] = kFrame / perFrame;
}

void BM_LogicFrame_200Sprites_3Emitters(benchmark::State& state) {
    headless::Harness harness;
    engine::assetFolders().addFolderInFront(writeEmitter());
    engine::ParticleSystem::clearConfigCache();
    buildScene();
    for (int i = 0; i < 120; ++i)
        engine::nativeFrame(kFrame);  // emitters reach steady state
    measureFrames(state, [] { engine::nativeFrame(kFrame); });
}
BENCHMARK(BM_LogicFrame_200Sprites_3Emitters)->Unit(benchmark::kMicrosecond);

// Touch dispatch: three fingers dragging over a screen of two touch-taking
// layers and a menu, every frame a move, every 30 frames a lift and a new begin.
void BM_TouchFrame_ThreeFingers(benchmark::State& state) {
    headless::Harness harness;
    auto* lower = engine::Layer::create();
    lower->setTouchEnabled(true);
    auto* upper = engine::Layer::create();
    upper->setTouchEnabled(true);
    lower->addChild(upper, 1);
    for (int i = 0; i < 40; ++i) {
        auto* s = engine::Sprite::create("bench_sprite.png");
        s->setPosition(static_cast<float>(i * 25 % 1024), static_cast<float>(i * 37 % 768));
        upper->addChild(s);
    }
    auto* item = engine::MenuItemImage::create("bench_button.png", "", [](auto*) {});
    item->setPosition({400, 300});
    lower->addChild(engine::Menu::create({item}), 2);
    auto* scene = engine::Scene::create();
    scene->addChild(lower);
    engine::Director::instance().runWithScene(scene);
    for (int id = 0; id < 3; ++id)
        harness.down(100.0f + 200 * id, 200, id);
    harness.frame();
    int step = 0;
    measureFrames(state, [&] {
        ++step;
        for (int id = 0; id < 3; ++id) {
            const float x = 100.0f + 200 * id + float(step % 60), y = 200.0f + float(step % 40);
            if (step % 30 == id) {
                harness.up(x, y, id);
                harness.down(x, y, id);
            } else {
                harness.move(x, y, id);
            }
        }
        harness.frame();
    });
}
BENCHMARK(BM_TouchFrame_ThreeFingers)->Unit(benchmark::kMicrosecond);

#ifdef TIDYTOT_BENCH_GAME
// The game itself, headless, from launch into a screen.
void gameFrames(benchmark::State& state, double warmup, void (*steer)(headless::Harness&)) {
    headless::Harness harness;
    tidytot::installGame();
    harness.launch();
    harness.advance(warmup);
    if (steer) steer(harness);
    measureFrames(state, [&] { harness.frame(); });
}
void BM_Game_TitleScreen(benchmark::State& state) {
    gameFrames(state, 6.0, nullptr);
}
void BM_Game_LevelMapIntro(benchmark::State& state) {
    gameFrames(state, 6.0, [](headless::Harness& h) {
        h.tap(697, 281);  // the play button
        h.advance(3.0);
    });
}
BENCHMARK(BM_Game_TitleScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game_LevelMapIntro)->Unit(benchmark::kMicrosecond);
#endif

// Parsing a property list of N keys: linear, however many keys a file holds.
void BM_PlistDictOfKeys(benchmark::State& state) {
    std::string xml = "<plist><dict>";
    for (int64_t i = 0; i < state.range(0); ++i)
        xml += "<key>k" + std::to_string(i) + "</key><integer>1</integer>";
    xml += "</dict></plist>";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::parsePlist(xml, nullptr));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlistDictOfKeys)
    ->RangeMultiplier(5)
    ->Range(2000, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
