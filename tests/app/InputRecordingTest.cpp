/*
 * Checks that input recorded from one engine can be played back into another with the same events
 * in the same frames. A recorder attached to an engine's input writes a text file as frames run,
 * and Finish() closes it with an end line; Load() or Parse() turns that text into a recording, and
 * a replayer queues its events again. The replayer has to be asked for a frame's events before
 * that frame runs. The remaining tests cover malformed and cut-off files, focus changes, what is
 * on disk between frames, and failing writes.
 */
#include "app/InputRecording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

// What an engine applied, frame by frame, as text; an observer already there (the
// recorder) still sees every event.
std::string Applied(engine::Engine& e, const std::function<void(int64_t)>& beforeFrame,
                    int frames) {
    // Puts its own observer on the engine's input for the given number of frames. `previous` is
    // captured by value and called first, and it is put back at the end because the observer
    // refers to the local `seen`.
    std::ostringstream seen;
    auto previous = e.input().onApply;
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
        // Passes the number of the frame about to run: on a new engine frameCount is 0, so the
        // first call gets 1.
        beforeFrame(e.time().frameCount + 1);
        e.Frame();
    }
    e.input().onApply = previous;
    return seen.str();
}

TEST(InputRecordingTest, ARecordedRunReplaysTheSameEventsInTheSameFrames) {
    testsupport::TempDir dir;
    const std::string file = dir.File("run.rec");
    engine::Engine recorded;
    InputRecorder recorder(file, 4242);
    ASSERT_TRUE(recorder.ok());
    // Attached before Applied() runs, so that its observer is the `previous` that Applied() passes
    // events on to.
    recorder.Attach(recorded.input(), recorded.time().frameCount);
    // Input queued between frames and from inside a frame (as autoplay taps are).
    recorded.AddHook(engine::FramePhase::Tweens, [&] {
        // Comes from inside frame 5 rather than from `feed`. 0.1 has no exact float and 1e7 is
        // large, so both try how coordinates pass through the text.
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
    EXPECT_TRUE(recorder.Finish(recorded.time().frameCount));
    // Two runs without any events would also compare equal.
    ASSERT_NE(original, "");

    std::string error;
    std::optional<InputRecording> recording = InputRecording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->seed, 4242u);
    EXPECT_EQ(recording->content, "");
    // The number given to Finish(), later than the last event queued; LastFrame() follows it when
    // there is one.
    EXPECT_EQ(recording->endFrame, 8);
    EXPECT_EQ(recording->LastFrame(), 8);
    // Two events from frame 2, three from frame 4 and one from the hook.
    EXPECT_EQ(recording->events.size(), 6u);
    EXPECT_FALSE(recording->cutLine);

    // A new engine without the hook, so the pointer move too has to come from the recording.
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
             {"luagame-input", "the file ends inside its first line"},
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
             {head + "pointer 5 0 down nan 2\n",
              "line 3: a pointer line is 'pointer FRAME ID down|move|up X Y'"},
             {head + "pointer 5 0 down 1 -inf\n",
              "line 3: a pointer line is 'pointer FRAME ID down|move|up X Y'"},
             {head + "focus 5 away\n", "line 3: a focus line is 'focus FRAME lost|gained'"},
             {head + "content\n", "line 3: a content line is 'content FINGERPRINT'"},
             {head + "content ab cd\n", "line 3: a content line is 'content FINGERPRINT'"},
             {head + "content ab\ncontent ab\n", "line 4: a second content line"},
             {head + "wheel 5\n", "line 3: unknown line 'wheel'"},
             {head + std::string(5000, 'w') + " 5\n",
              "line 3: unknown line '" + std::string(40, 'w') + "...'"},
             {head + "end 9\nkey 9 a down\n", "line 4: nothing may follow the end line"},
         }) {
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, error)) << c.text;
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
        // Written between frames with the number of the next one, so it belongs before that
        // frame's events.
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
        // The callback notes focus changes as they are replayed, and the key state is added after
        // the frame. Frame 1 gives "d ", frame 2 "2 lost d " and frame 3 "3 gained - ": losing
        // focus does not release the key here, its own up event does.
        replayer.QueueFor(frame, e.input(), [&](bool focused) {
            seen += std::to_string(frame) + (focused ? " gained " : " lost ");
        });
        e.Frame();
        seen += e.input().GetKey(engine::KeyCode::D) ? "d " : "- ";
    }
    EXPECT_EQ(seen, "d 2 lost d 3 gained - ");
}

TEST(InputRecordingTest, ARecordingCutShortPlaysToItsLastWholeEvent) {
    // A kill leaves no end line, perhaps half a line: that line is dropped, not misread
    // (the cut pointer line would read as y 9).
    std::string error;
    // The last line has no newline, which marks it as unfinished even though its fields would
    // parse.
    auto recording = InputRecording::Parse(
        "luagame-input 1\nseed 1\nkey 3 d down\nkey 5 d up\npointer 7 0 down 270 9", error);
    ASSERT_TRUE(recording) << error;
    EXPECT_FALSE(recording->endFrame);
    EXPECT_TRUE(recording->cutLine);
    EXPECT_EQ(recording->events.size(), 2u);
    // Without an end line the last event decides: the key release in frame 5, not the dropped
    // pointer line's 7.
    EXPECT_EQ(recording->LastFrame(), 5);
    engine::Engine e;
    InputReplayer replayer(*recording);
    std::string downs;
    for (int frame = 1; frame <= 5; ++frame) {
        replayer.QueueFor(frame, e.input());
        e.Frame();
        // GetKeyDown() is true only in the frame of the press, so the key held through frame 4
        // still gives a single 'd'.
        downs += e.input().GetKeyDown(engine::KeyCode::D) ? 'd' : '-';
    }
    EXPECT_EQ(downs, "--d--");

    auto headerOnly = InputRecording::Parse("luagame-input 1\nseed 1\ncontent ab\n", error);
    ASSERT_TRUE(headerOnly) << error;
    // With neither an end line nor events there is no frame to play.
    EXPECT_EQ(headerOnly->LastFrame(), 0);
    EXPECT_FALSE(headerOnly->cutLine);
}

TEST(InputRecordingTest, EachFrameIsOnDiskBeforeTheNextOneRuns) {
    testsupport::TempDir dir;
    const std::string file = dir.File("live.rec");
    // Reads through a stream of its own, so it sees only what the recorder has already handed to
    // the file, not what it may still buffer.
    auto onDisk = [&] {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    InputRecorder recorder(file, 9, "5d41402abc4b2a76b9719d911017c592");
    engine::Engine e;
    recorder.Attach(e.input(), e.time().frameCount);
    const std::string header =
        "luagame-input 1\nseed 9\ncontent 5d41402abc4b2a76b9719d911017c592\n";
    EXPECT_EQ(onDisk(), header);
    e.input().QueueKey(engine::KeyCode::A, true);
    e.Frame();
    EXPECT_EQ(onDisk(), header + "key 1 a down\n");
    e.Frame();
    // Frame 2 had no input and adds no line. The focus line is in the file as soon as the call
    // returns, before frame 3 runs.
    recorder.WriteFocus(3, false);
    EXPECT_EQ(onDisk(), header + "key 1 a down\nfocus 3 lost\n");
    e.input().QueuePointer({0, engine::PointerEvent::Phase::Down, {1.5f, 2}});
    e.Frame();
    const std::string unfinished = header + "key 1 a down\nfocus 3 lost\npointer 3 0 down 1.5 2\n";
    EXPECT_EQ(onDisk(), unfinished);
    EXPECT_TRUE(recorder.Finish(3));
    EXPECT_EQ(onDisk(), unfinished + "end 3\n");

    std::string error;
    auto recording = InputRecording::Parse(onDisk(), error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->content, "5d41402abc4b2a76b9719d911017c592");
    // Writing the parsed recording out again gives the same bytes, content and end lines included.
    EXPECT_EQ(recording->ToText(), onDisk());
}

TEST(InputRecordingTest, AFailedWriteOrCloseIsAnErrorAndFinishSaysSo) {
    const std::string header = "luagame-input 1\nseed 9\ncontent ab\n";
    const std::string frame = "key 1 a down\n";
    struct Case {
        const char* what;
        rlim_t limit;  // bytes the file may take
    };
    // The limits are exact sizes: 0 leaves no room for the header, header.size() none for a key
    // line, and the last none for anything after the first key line.
    for (const Case& c : {Case{"the header", 0}, Case{"a frame", header.size()},
                          Case{"the end line", header.size() + frame.size()}}) {
        testsupport::TempDir dir;
        const std::string file = dir.File("full.rec");
        engine::CapturedLog log;
        // Starts true, so a false can only have come from Finish().
        bool finished = true;
        {
            // The limit and the recorder both end with this block, before the results are checked.
            testsupport::FileSizeLimit full(c.limit);
            InputRecorder recorder(file, 9, "ab");
            engine::Engine e;
            recorder.Attach(e.input(), e.time().frameCount);
            e.input().QueueKey(engine::KeyCode::A, true);
            e.Frame();
            e.input().QueueKey(engine::KeyCode::A, false);
            e.Frame();
            finished = recorder.Finish(2);
        }
        EXPECT_FALSE(finished) << c.what;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                                 "cannot write the input recording " + file + ": File too large"))
            << c.what;
        // Input and Finish() go on after the first failed write, yet the error is logged only
        // once.
        EXPECT_EQ(log.Count("cannot write the input recording"), 1u) << c.what;
    }
}

}  // namespace
}  // namespace luagame
