// scale_to_end_test.cpp - a scale-to ends exactly at its target, however far
// away it starts (a view scale reported as 2147483647 %, then back to 100 %).
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine_fixture.h"

namespace {

class ScaleToEnd : public enginetest::EngineTest {};

TEST_F(ScaleToEnd, EndsAtTheTargetFromAHugeScale) {
    auto* layer = new enginetest::ProbeLayer();
    director.runWithScene(enginetest::sceneWith(layer));
    engine::Node* node = engine::Node::create();
    layer->addChild(node);
    node->setScale(1.0f, 21474836.47f);
    node->runAction(engine::scaleTo(0.5f, 1.0f, 1.0f));
    frames(31);
    EXPECT_EQ(node->scaleX(), 1.0f);
    EXPECT_EQ(node->scaleY(), 1.0f);
}

}  // namespace
