// renderer_lifetime_test.cpp - what one renderer's end leaves to the others.
#include "engine/render_texture.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

TEST_F(RenderTest, ASecondRendererGoingAwayLeavesCanvasesRecordingForTheFirst) {
    std::string why;
    auto second = gles2::Renderer::create(&why);
    ASSERT_TRUE(second) << why;
    second.reset();
    std::unique_ptr<engine::RenderTexture> canvas(engine::RenderTexture::create(8, 8));
    canvas->begin();
    canvas->clear({1, 0, 0, 1});
    canvas->end();
    // Before, the second renderer's destructor turned recording off for all.
    EXPECT_EQ(canvas->pendingDraws().size(), 1u);
}

}  // namespace
}  // namespace rendertest
