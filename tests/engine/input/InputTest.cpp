/*
 * Drives Input by hand: events are queued first, and BeginFrame then turns them into the state
 * that the getters report for that frame. The time passed to BeginFrame moves the smoothed axes,
 * so the expected values depend on it.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(InputTest, KeyDownHoldsForOneFrame) {
    Input input;
    input.QueueKey(KeyCode::A, true);
    input.BeginFrame(1.0f / 60);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(input.GetKey(KeyCode::A));
    input.BeginFrame(1.0f / 60);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(input.GetKey(KeyCode::A));
    input.QueueKey(KeyCode::A, false);
    input.BeginFrame(1.0f / 60);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::A));
    EXPECT_FALSE(input.GetKey(KeyCode::A));
}

TEST(InputTest, AxesFromKeys) {
    Input input;
    input.QueueKey(KeyCode::D, true);
    input.BeginFrame(0.1f);
    EXPECT_EQ(*input.GetAxisRaw("Horizontal"), 1.0f);
    // The smoothed axis moves 3 units a second, so 0.1 s gives 0.3, while the raw axis jumps
    // straight to 1. A full second more would add 3 but is held at 1.
    EXPECT_NEAR(*input.GetAxis("Horizontal"), 0.3f, 1e-6);
    input.BeginFrame(1.0f);
    EXPECT_EQ(*input.GetAxis("Horizontal"), 1.0f);
    input.QueueKey(KeyCode::D, false);
    input.QueueKey(KeyCode::A, true);
    input.BeginFrame(0.1f);
    // Without the snap, the reversal would start from 1 and give 0.7.
    EXPECT_NEAR(*input.GetAxis("Horizontal"), -0.3f, 1e-6);  // snaps through zero
    EXPECT_EQ(*input.GetAxisRaw("Vertical"), 0.0f);
    // An unknown axis gives an empty optional, unlike a known axis at rest, which gives 0.
    EXPECT_FALSE(input.GetAxis("Jump").has_value());
}

TEST(InputTest, PointerEventsAndMultiTouch) {
    Input input;
    input.multiTouchEnabled = false;
    input.QueuePointer({0, PointerEvent::Phase::Down, {10, 20}});
    // With multi-touch off, this second pointer is dropped and doesn't move the mouse position
    // either.
    input.QueuePointer({1, PointerEvent::Phase::Down, {30, 40}});
    input.BeginFrame(0.0f);
    ASSERT_EQ(input.pointerEvents().size(), 1u);
    EXPECT_EQ(input.mousePosition(), (Vector2{10, 20}));
    input.BeginFrame(0.0f);
    EXPECT_TRUE(input.pointerEvents().empty());
}

}  // namespace
}  // namespace engine
