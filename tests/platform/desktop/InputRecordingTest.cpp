/*
 * Records the input of one engine into a file, replays that file into a second engine and compares
 * what each applied, frame by frame. Applied() drives both sides: it queues input for the coming
 * frame, runs the frame and logs what reaches the input's onApply observer. The recorder has to be
 * attached before Applied() wraps that observer, and finished before the file is loaded. Other
 * cases cover the parser's error texts, focus changes replayed between events and a recording
 * without an end line.
 */
#include "platform/desktop/InputRecording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/loop/Engine.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

// What an engine applied, frame by frame, as text; an observer already there (the
// recorder) still sees every event.
std::string Applied(engine::Engine& e, const std::function<void(int64_t)>& beforeFrame,
                    int frames) {
    std::ostringstream seen;
    auto previous = e.input().onApply;
    // Wraps the observer already set instead of replacing it: previous is copied in, while seen
    // and e are held by reference. Coordinates go through the stream's default six significant
    // digits, so 1919.99 is logged in full but a finer difference would not show.
    e.input().onApply = [&, previous](const std::vector<engine::KeyEvent>& keys,
                                      const std::vector<engine::PointerEvent>& pointers) {
        if (previous) {
            previous(keys, pointers);
        }
        for (const auto& k : keys) {
            seen << e.time().frameCount << " key " << engine::KeyCodeName(k.key) << k.down << "\n";
        }
        for (const auto& p : pointers) {
            seen << e.time().frameCount << " pointer " << p.pointerId << " "
                 << static_cast<int>(p.phase) << " " << p.position.x << "," << p.position.y << "\n";
        }
    };
    for (int i = 0; i < frames; ++i) {
        // The count is read before Frame() advances it, so the +1 names the frame about to run: a
        // new engine asked for eight frames gets 1 to 8.
        beforeFrame(e.time().frameCount + 1);
        e.Frame();
    }
    // The wrapper refers to the local stream, so it must be taken off before returning; a later
    // Frame() would otherwise write to a dead object.
    e.input().onApply = previous;
    return seen.str();
}

TEST(InputRecordingTest, ARecordedRunReplaysTheSameEventsInTheSameFrames) {
    testsupport::TempDir dir;
    const std::string file = dir.File("run.rec");
    engine::Engine recorded;
    InputRecorder recorder(file, 4242);
    ASSERT_TRUE(recorder.ok());
    // Attached before Applied() runs, so that the recorder is the previous observer which the
    // wrapper passes events on to.
    recorder.Attach(recorded.input(), recorded.time().frameCount);
    // Input queued between frames and from inside a frame (as autoplay taps are).
    recorded.AddHook(engine::FramePhase::Tweens, [&] {
        // Queues a pointer move in the middle of frame 5. The log carries frame numbers, so the
        // replay must apply it in the same frame as the original did, and 1e7 checks that a very
        // large coordinate survives the file.
        if (recorded.time().frameCount == 5) {
            recorded.input().QueuePointer({1, engine::PointerEvent::Phase::Move, {0.1f, 1e7f}});
        }
    });
    auto feed = [&](int64_t frame) {
        engine::Input& in = recorded.input();
        if (frame == 2) {
            in.QueueKey(engine::KeyCode::A, true);
            in.QueuePointer({0, engine::PointerEvent::Phase::Down, {270.25f, 960.5f}});
        } else if (frame == 4) {
            in.QueueKey(engine::KeyCode::A, false);
            in.QueueKey(engine::KeyCode::Escape, true);
            in.QueuePointer({0, engine::PointerEvent::Phase::Up, {-3.75f, 1919.99f}});
        }
    };
    std::string original = Applied(recorded, feed, 8);
    recorder.Finish(recorded.time().frameCount);
    // Two empty logs would compare equal, so the run must have applied something.
    ASSERT_NE(original, "");

    std::string error;
    std::optional<InputRecording> recording = InputRecording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->seed, 4242u);
    EXPECT_EQ(recording->endFrame, 8);
    // Two events from frame 2, three from frame 4 and the one queued by the hook.
    EXPECT_EQ(recording->events.size(), 6u);

    // This engine has no Tweens hook, so the move queued inside frame 5 can come only from the
    // recording.
    engine::Engine replayed;
    InputReplayer replayer(*recording);
    std::string again = Applied(
        replayed, [&](int64_t frame) { replayer.QueueFor(frame, replayed.input()); }, 8);
    EXPECT_EQ(again, original);
}

TEST(InputRecordingTest, ABadFileIsRefusedWithTheLineAndWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string head = "luagame-input 1\nseed 7\n";
    for (const Case& c : std::vector<Case>{
             {"", "empty file"},
             {"hello\n", "line 1: not an input recording (expected 'luagame-input 1')"},
             {"luagame-input 1\nkey 1 a down\n", "no seed line"},
             {"luagame-input 1\nseed -4\n", "line 2: bad seed '-4'"},
             {head + "key 0 a down\n", "line 3: bad frame number '0'"},
             {head + "key x a down\n", "line 3: bad frame number 'x'"},
             {head + "key 5 a down\nkey 4 a up\n", "line 4: frame 4 comes after frame 5"},
             {head + "key 5 q down\n", "line 3: a key line is 'key FRAME NAME down|up'"},
             {head + "key 5 a sideways\n", "line 3: a key line is 'key FRAME NAME down|up'"},
             {head + "pointer 5 0 tap 1 2\n",
              "line 3: a pointer line is 'pointer FRAME ID down|move|up X Y'"},
             {head + "pointer 5 0 down 1\n",
              "line 3: a pointer line is 'pointer FRAME ID down|move|up X Y'"},
             {head + "pointer 5 0 down 1 2 3\n",
              "line 3: a pointer line is 'pointer FRAME ID down|move|up X Y'"},
             {head + "focus 5 away\n", "line 3: a focus line is 'focus FRAME lost|gained'"},
             {head + "wheel 5\n", "line 3: unknown line 'wheel'"},
             {head + "end 9\nkey 9 a down\n", "line 4: nothing may follow the end line"},
         }) {
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, error)) << c.text;
        // The whole message is compared, so rewording an error or shifting its line number fails
        // here.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(InputRecordingTest, FocusChangesReplayInTheirPlaceAmongTheEvents) {
    testsupport::TempDir dir;
    const std::string file = dir.File("focus.rec");
    {
        InputRecorder recorder(file, 1);
        engine::Engine e;
        recorder.Attach(e.input(), e.time().frameCount);
        e.input().QueueKey(engine::KeyCode::D, true);
        e.Frame();
        // The frame is given explicitly and is the one about to run: the loss is written after
        // frame 1 and belongs to frame 2.
        recorder.WriteFocus(2, false);
        e.Frame();
        recorder.WriteFocus(3, true);
        e.input().QueueKey(engine::KeyCode::D, false);
        e.Frame();
        recorder.Finish(3);
    }
    std::string error;
    std::optional<InputRecording> recording = InputRecording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    engine::Engine e;
    InputReplayer replayer(*recording);
    std::string seen;
    for (int frame = 1; frame <= 3; ++frame) {
        // The callback runs inside QueueFor, before the frame, so a focus change is noted ahead of
        // that frame's key state. Frame 2 gives "2 lost " and then "d ", since D is still held;
        // frame 3 gives "3 gained " and then "- ", since D is released there.
        replayer.QueueFor(frame, e.input(), [&](bool focused) {
            seen += std::to_string(frame) + (focused ? " gained " : " lost ");
        });
        e.Frame();
        seen += e.input().GetKey(engine::KeyCode::D) ? "d " : "- ";
    }
    EXPECT_EQ(seen, "d 2 lost d 3 gained - ");
}

TEST(InputRecordingTest, ARecordingCutShortHasNoEndButReplays) {
    std::string error;
    auto recording = InputRecording::Parse("luagame-input 1\nseed 1\nkey 3 d down\n", error);
    ASSERT_TRUE(recording) << error;
    EXPECT_FALSE(recording->endFrame);
    engine::Engine e;
    InputReplayer replayer(*recording);
    for (int frame = 1; frame <= 3; ++frame) {
        replayer.QueueFor(frame, e.input());
        e.Frame();
        // Frames 1 and 2 must stay quiet: an event is held back until its own frame, not queued as
        // soon as the replay starts.
        EXPECT_EQ(e.input().GetKeyDown(engine::KeyCode::D), frame == 3);
    }
}

}  // namespace
}  // namespace desktop
