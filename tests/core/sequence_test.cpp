// Timed sequences: how many frames a wait takes on the scaled clock, and who owns a sequence.

#include "core/sequence.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/engine.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

// Supplies one coroutine that ends and leaves a mark, and one that runs until its owner stops it.
class Waiter : public Behaviour {
  public:
    Sequence WaitThenMark(double seconds) {
        co_await Wait(seconds);
        done = true;
    }
    // The coroutine keeps the reference, not a copy, so the caller's counter must outlive the
    // sequence. It counts one step as soon as it is started and one more on each frame that
    // resumes it.
    Sequence Forever(int& steps) {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    bool done = false;
};

class SequenceTest : public testing_support::SceneTest {
  protected:
    // Fills owner and other, which are null until then, so a test calls this before it touches
    // either.
    void Make() {
        Build([&](Engine& e) {
            owner = &e.CreateObject("owner").Add<Waiter>();
            other = &e.CreateObject("other").Add<Waiter>();
        });
    }
    // Frames until `w` is done, at most `limit`.
    int FramesUntilDone(Waiter& w, int limit = 10000) {
        int n = 0;
        // The limit turns a wait that never ends into a wrong count instead of a hang.
        while (!w.done && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    Waiter* owner = nullptr;
    Waiter* other = nullptr;
};

struct WaitCase {
    const char* name;
    double seconds;
    float timeScale;
    // Each frame adds timeScale / 60 seconds to the scaled clock, and the wait takes the frames
    // needed to fill it, at least one. For example, 0.1 seconds at scale 1.2 gains 0.02 a frame
    // and takes 5 frames.
    int frames;
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes only the parameter interface, since SequenceTest already brings in ::testing::Test and
// TestWithParam would add it a second time.
class SequenceWaits : public SequenceTest, public ::testing::WithParamInterface<WaitCase> {};

// The clock's sum of float frame times drifts from the exact product; a wait that ends on a frame
// boundary must end on that frame, not one later.
TEST_P(SequenceWaits, TakeTheFramesTheirScaledTimeFills) {
    const WaitCase& c = GetParam();
    Make();
    engine.clock().timeScale = c.timeScale;
    owner->StartSequence(owner->WaitThenMark(c.seconds));
    EXPECT_EQ(FramesUntilDone(*owner), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, SequenceWaits,
    ::testing::Values(WaitCase{"OneSecond", 1.0, 1.0f, 60},
                      WaitCase{"OnePointThreeAtOnePointThree", 1.3, 1.3f, 60},
                      WaitCase{"TwoPointTwoAtOnePointOne", 2.2, 1.1f, 120},
                      WaitCase{"HalfASecondAtDouble", 0.5, 2.0f, 15},
                      WaitCase{"ATenthAtTheRunsStartPace", 0.1, 1.2f, 5},
                      WaitCase{"ZeroIsTheNextFrame", 0, 1.0f, 1},
                      WaitCase{"LessThanAFrameIsOneFrame", 0.001, 1.0f, 1},
                      WaitCase{"JustOverAFrameIsTwo", 1.0 / 60 + 0.001, 1.0f, 2}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, ASequenceStartedOnAnotherBehaviourOutlivesItsCallersStop) {
    Make();
    int steps = 0;
    other->StartSequence(owner->Forever(steps));
    Frames(2);
    owner->StopAllSequences();
    Frames(2);
    // One step at the start and one for each of the four frames make 5. The sequence belongs to
    // other, which started it, although the coroutine is a method of owner.
    EXPECT_EQ(steps, 5) << "stopping the caller ended a sequence it does not own";
    other->StopAllSequences();
    Frames(2);
    EXPECT_EQ(steps, 5);
}

TEST_F(SequenceTest, SwitchingTheOwnerOffEndsItsSequencesForGood) {
    Make();
    int steps = 0;
    owner->StartSequence(owner->Forever(steps));
    Frames(1);
    owner->gameObject().SetActive(false);
    Frames(3);
    owner->gameObject().SetActive(true);
    Frames(3);
    // One step at the start and one in the first frame; switching the object on again resumes
    // nothing.
    EXPECT_EQ(steps, 2);
}

TEST_F(SequenceTest, AWaitHoldsWhileTheClockIsStoppedAndGoesOnAfter) {
    Make();
    owner->StartSequence(owner->WaitThenMark(0.5));
    Frames(10);
    engine.clock().timeScale = 0;
    Frames(100);
    EXPECT_FALSE(owner->done);
    engine.clock().timeScale = 1;
    // Half a second is 30 frames. Ten passed before the stop and the 100 at scale 0 add nothing,
    // so 20 remain.
    EXPECT_EQ(FramesUntilDone(*owner), 20);
}

}  // namespace
}  // namespace core
