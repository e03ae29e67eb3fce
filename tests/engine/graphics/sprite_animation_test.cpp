/*
 * Checks the keyframe and frame-cell animation of Sprite without drawing anything. A key is built
 * between BeginKey and CommitKey and waits in a queue; StartAt fixes the clock, and Update takes
 * keys off the queue and moves the fields of current by their tween modes. Update returns 1 while
 * a movement or segment is under way, 0 when there is none and 100 when a frame cell stepped. The
 * cells are a second track, set by SetFrames and started by StartFrames. The last tests cover
 * FormatCellName, which makes names from a pattern and a number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/sprite.h"

namespace {

constexpr u32 kStart = 1000;
constexpr u32 kLength = 1000;

// One keyframe of kLength ms, started at kStart and pulled by a first update.
void PlayOneKey(Sprite* s, const std::function<void(Sprite*)>& key) {
    // The Key calls fill the key that BeginKey opened, and CommitKey queues it. Nothing moves yet:
    // the first Update after StartAt takes the key off the queue.
    s->BeginKey();
    key(s);
    s->KeyDuration(kLength);
    s->CommitKey();
    s->StartAt(kStart);
}

TEST(SpriteAnimation, EachTweenModeAtTheStartMiddleEndAndPastTheEnd) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setup;  // the look before the key
        std::function<void(Sprite*)> key;
        std::function<float(const Sprite&)> value;
        float at0, atHalf, atEnd, pastEnd;
    };
    // For the cases that start from a fresh sprite, where positions and angles are 0 and scale and
    // alpha are 1.
    auto none = [](Sprite*) {};
    // A sine or cosine key names the wave's crest: from 100 to a crest of 150 the value is 100 +
    // 50 * sin(phase). Over 180 degrees the sine reaches 150 halfway and stays there at the end,
    // where the formula would give 100 again. The cosine starts on the crest and is down to 100
    // halfway.
    const Case cases[] = {
        {"position lerp", [](Sprite* s) { s->SetPosition(100.0f, 0.0f, 0.0f); },
         [](Sprite* s) { s->KeyPosition(TWEEN_LERP, 200.0f, 0, 0.0f, 0, 0.0f); },
         [](const Sprite& s) { return s.current.x; }, 100.0f, 150.0f, 200.0f, 200.0f},
        {"position y lerp", none, [](Sprite* s) { s->KeyPosition(0, 0.0f, TWEEN_LERP, -40.0f, 0, 0.0f); },
         [](const Sprite& s) { return s.current.y; }, 0.0f, -20.0f, -40.0f, -40.0f},
        {"position sine", [](Sprite* s) { s->SetPosition(100.0f, 0.0f, 0.0f); },
         [](Sprite* s) { s->KeyPositionPhase(TWEEN_SINE, 150.0f, 180.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f); },
         // The wave stops where the last frame before the end left it.
         [](const Sprite& s) { return s.current.x; }, 100.0f, 150.0f, 150.0f, 150.0f},
        {"position cosine", [](Sprite* s) { s->SetPosition(100.0f, 0.0f, 0.0f); },
         [](Sprite* s) { s->KeyPositionPhase(TWEEN_COSINE, 150.0f, 180.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f); },
         [](const Sprite& s) { return s.current.x; }, 150.0f, 100.0f, 100.0f, 100.0f},
        {"rotation lerp", none, [](Sprite* s) { s->KeyRotation(TWEEN_LERP, 90.0f, 0, 0.0f, 0, 0.0f); },
         [](const Sprite& s) { return s.current.rotX; }, 0.0f, 45.0f, 90.0f, 90.0f},
        {"rotation lerp past a turn", [](Sprite* s) { s->SetRotation(0.0f, 0.0f, 350.0f); },
         [](Sprite* s) { s->KeyRotation(0, 0.0f, 0, 0.0f, TWEEN_LERP, 370.0f); },
         [](const Sprite& s) { return s.current.rotZ; }, 350.0f, 360.0f, 10.0f, 10.0f},
        {"rotation forward", [](Sprite* s) { s->SetRotation(350.0f, 0.0f, 0.0f); },
         [](Sprite* s) { s->KeyRotation(TWEEN_HOLD, 10.0f, 0, 0.0f, 0, 0.0f); },
         // Not wrapped while moving, wrapped on arrival.
         [](const Sprite& s) { return s.current.rotX; }, 350.0f, 360.0f, 10.0f, 10.0f},
        {"rotation backward", [](Sprite* s) { s->SetRotation(0.0f, 10.0f, 0.0f); },
         [](Sprite* s) { s->KeyRotation(0, 0.0f, TWEEN_SINE, 350.0f, 0, 0.0f); },
         [](const Sprite& s) { return s.current.rotY; }, 10.0f, 0.0f, 350.0f, 350.0f},
        {"scale lerp", none, [](Sprite* s) { s->KeyScale(0, 1.0f, TWEEN_LERP, 3.0f, 0, 1.0f); },
         [](const Sprite& s) { return s.current.scaleY; }, 1.0f, 2.0f, 3.0f, 3.0f},
        {"alpha lerp", none, [](Sprite* s) { s->KeyAlpha(TWEEN_LERP, 0.0f); },
         [](const Sprite& s) { return s.current.alpha; }, 1.0f, 0.5f, 0.0f, 0.0f},
        {"rect width lerp", [](Sprite* s) { s->SetRect(0, 0, 10, 10); },
         [](Sprite* s) { s->KeyRectModes(0, 0, 0, 0, TWEEN_LERP, 50, 0, 10); },
         [](const Sprite& s) { return static_cast<float>(s.current.rectWidth); }, 10.0f, 30.0f, 50.0f, 50.0f},
        {"rect edge lerp", [](Sprite* s) { s->SetRect(100, 0, 10, 10); },
         [](Sprite* s) { s->KeyRectModes(0, 100, TWEEN_LERP, -100, 0, 10, 0, 10); },
         [](const Sprite& s) { return static_cast<float>(s.current.rectY); }, 0.0f, -50.0f, -100.0f, -100.0f},
    };
    // For rotation, TWEEN_HOLD turns upward to its target, so 350 to 10 covers 20 degrees and
    // passes 360 halfway, and TWEEN_SINE turns downward, 10 to 350 by way of 0. The lerp takes the
    // numbers as given, so 350 to 370 also climbs 20 and is wrapped to 10 on arrival.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s;
        c.setup(&s);
        PlayOneKey(&s, c.key);
        EXPECT_EQ(s.Update(kStart, 0), 1u);
        EXPECT_NEAR(c.value(s), c.at0, 1e-3f);
        EXPECT_EQ(s.Update(kStart + kLength / 2, 0), 1u);
        EXPECT_NEAR(c.value(s), c.atHalf, 1e-3f);
        // The update that reaches the end already sets the final value and returns 0, with no
        // extra frame in between.
        EXPECT_EQ(s.Update(kStart + kLength, 0), 0u);
        EXPECT_NEAR(c.value(s), c.atEnd, 1e-3f);
        EXPECT_EQ(s.Update(kStart + 3 * kLength, 0), 0u);
        EXPECT_NEAR(c.value(s), c.pastEnd, 1e-3f);
    }
}

TEST(SpriteAnimation, SineKeepsTheLastFrameAndEndsOnTheTargetPhase) {
    Sprite s;
    s.SetPosition(0.0f, 0.0f, 0.0f);
    PlayOneKey(&s, [](Sprite* k) { k->KeyPositionPhase(TWEEN_SINE, 100.0f, 360.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f); });
    s.Update(kStart, 0);
    s.Update(kStart + 250, 0);
    // A quarter of the way through 360 degrees the phase is 90 and x is on the crest. At 750 ms
    // the phase is 270 and x is in the trough.
    EXPECT_NEAR(s.current.phaseX, 90.0f, 1e-3f);
    EXPECT_NEAR(s.current.x, 100.0f, 1e-3f);
    s.Update(kStart + 750, 0);
    EXPECT_NEAR(s.current.x, -100.0f, 1e-3f);
    EXPECT_EQ(s.Update(kStart + kLength, 0), 0u);
    EXPECT_EQ(s.current.phaseX, 360.0f);
    // The last update moves the phase to its target but leaves x alone, so x keeps -100 and does
    // not go to 100 * sin(360) = 0.
    EXPECT_NEAR(s.current.x, -100.0f, 1e-3f);
    EXPECT_EQ(s.current.posModeX, TWEEN_NONE);
}

TEST(SpriteAnimation, VelocityAddsEveryFrameAndStopsExactlyAtItsBound) {
    for (float step : {10.0f, -10.0f}) {
        SCOPED_TRACE(step);
        Sprite s;
        s.SetPosition(100.0f, 0.0f, 0.0f);
        PlayOneKey(&s, [step](Sprite* k) { k->KeyPosition(TWEEN_VELOCITY, step, 0, 0.0f, 0, 0.0f); });
        u32 now = kStart;
        s.Update(now, 0);
        // The key's value is a step per update, not per millisecond, and the update that takes the
        // key already adds it once.
        EXPECT_EQ(s.current.x, 100.0f + step);
        s.Update(now += 16, 0);
        EXPECT_EQ(s.current.x, 100.0f + 2 * step);
        while (s.current.posModeX == TWEEN_VELOCITY && now < kStart + 100000) s.Update(now += 16, 0);
        // The way from 100 to 2848 is 2748, no multiple of 10, so the last step has to be cut
        // short; the same holds downward. Upward it takes 275 updates 16 ms apart, well beyond the
        // key's 1000 ms, so a velocity runs on after its segment.
        EXPECT_EQ(s.current.x, step > 0 ? 2848.0f : -2048.0f);
        EXPECT_EQ(s.current.posModeX, TWEEN_NONE);
        // Long past the segment's end the sprite is still.
        EXPECT_EQ(s.Update(now + 5000, 0), 0u);
        EXPECT_EQ(s.current.x, step > 0 ? 2848.0f : -2048.0f);
    }
}

TEST(SpriteAnimation, HoldModesKeepReportingMovement) {
    Sprite s;
    s.SetPositionModes(TWEEN_HOLD, 0, 0);
    // No key is queued. The mode alone makes Update return 1, until it is cleared.
    EXPECT_EQ(s.Update(5000, 0), 1u);
    s.SetPositionModes(0, 0, 0);
    s.SetAlphaMode(TWEEN_ALPHA_HOLD);
    EXPECT_EQ(s.Update(6000, 0), 1u);
    EXPECT_EQ(s.current.alpha, 1.0f);
    s.SetAlphaMode(0);
    EXPECT_EQ(s.Update(7000, 0), 0u);
}

// A sprite said to be still must come out of the next update unchanged, and
// one with anything left to do must not be said to be still.
TEST(SpriteAnimation, StillOnlyWhenTheNextUpdateChangesNothing) {
    const struct Case {
        const char* what;
        std::function<void(Sprite*)> setUp;
        u32 at;
        bool still;
    } cases[] = {
        {"a fresh sprite", [](Sprite*) {}, kStart, true},
        {"halfway through a move",
         [](Sprite* s) { PlayOneKey(s, [](Sprite* k) { k->KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0); }); },
         kStart + kLength / 2, false},
        {"a key committed, not yet pulled",
         [](Sprite* s) { PlayOneKey(s, [](Sprite* k) { k->KeyAlpha(TWEEN_LERP, 0.5f); }); }, kStart, false},
        {"a move that has arrived",
         [](Sprite* s) {
             PlayOneKey(s, [](Sprite* k) { k->KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0); });
             s->Update(kStart, 0);
             s->Update(kStart + kLength, 0);
         },
         kStart + kLength + 1, true},
        {"a segment still running to its end time",
         [](Sprite* s) {
             // A key with no Key call in it changes nothing, yet its segment lasts kLength, so the
             // sprite does not count as still before that is over.
             PlayOneKey(s, [](Sprite*) {});
             s->Update(kStart, 0);
         },
         kStart + 10, false},
        {"a hold mode", [](Sprite* s) { s->SetPositionModes(TWEEN_HOLD, 0, 0); }, kStart, false},
        {"a velocity mode", [](Sprite* s) { s->SetPositionModes(TWEEN_VELOCITY, 0, 0); }, kStart, false},
        {"frame cells",
         [](Sprite* s) {
             // Asked without a place for the step time, IsStill treats running cells as not still.
             // The next test passes one and gets another answer.
             ASSERT_EQ(1, s->SetFrames("cell%02d", 1, 3, 3, 1, 3, 50));
             s->StartFrames(kStart);
         },
         kStart + 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite s;
        c.setUp(&s);
        EXPECT_EQ(s.IsStill(c.at), c.still);
        // Only a sprite called still is put to the proof: an update must leave its whole state as
        // it was, and the answer must hold 100 seconds later too.
        if (!c.still) continue;
        const SpriteState before = s.current;
        EXPECT_EQ(s.Update(c.at, 0), 0u);
        EXPECT_EQ(std::memcmp(&before, &s.current, sizeof before), 0);
        EXPECT_TRUE(s.IsStill(c.at + 100000));
    }
}

TEST(SpriteAnimation, AStillSpriteWithFrameCellsTellsWhenTheNextOneSteps) {
    Sprite s;
    ASSERT_EQ(1, s.SetFrames("cell%02d", 1, 3, 3, 1, 3, 50));
    s.StartFrames(kStart);
    // Set later than the next cell is due, so that IsStill has something to lower.
    u32 step = kStart + 1000;
    ASSERT_TRUE(s.IsStill(kStart, &step));
    // The cell is due at 1050 and steps only once the time is past that, so step comes back as
    // 1051.
    EXPECT_EQ(s.Update(step - 1, 0), 0u) << "not before";
    EXPECT_EQ(s.Update(step, 0), 100u);
    // An earlier time already asked for stays.
    u32 earlier = kStart + 10;
    // IsStill lowers the time it is given but does not raise it, so one variable can gather the
    // earliest step over several sprites.
    ASSERT_TRUE(s.IsStill(kStart + 60, &earlier));
    EXPECT_EQ(earlier, kStart + 10);
    // Keys still count against it.
    PlayOneKey(&s, [](Sprite* k) { k->KeyAlpha(TWEEN_LERP, 0.5f); });
    EXPECT_FALSE(s.IsStill(kStart + 60, &step));
}

TEST(SpriteAnimation, SpinsWrapAndDoNotCountAsMoving) {
    Sprite s;
    s.SetRotation(350.0f, 5.0f, 0.0f);
    PlayOneKey(&s, [](Sprite* k) { k->KeyRotation(TWEEN_SPIN_FORWARD, 15.0f, TWEEN_SPIN_BACKWARD, 10.0f, 0, 0.0f); });
    s.Update(kStart, 0);
    // 350 + 15 = 365 wraps to 5, and 5 - 10 = -5 wraps to 355.
    EXPECT_EQ(s.current.rotX, 5.0f);
    EXPECT_EQ(s.current.rotY, 355.0f);
    // Two seconds later a spin has moved by one more step, since it goes by updates and not by
    // time. Update returns 0 although the mode stays on, so a caller cannot take 0 to mean that
    // nothing turns.
    EXPECT_EQ(s.Update(kStart + 2 * kLength, 0), 0u);
    EXPECT_EQ(s.current.rotX, 20.0f);
    EXPECT_EQ(s.current.rotModeX, TWEEN_SPIN_FORWARD);
}

TEST(SpriteAnimation, SpinsWithRestoredHugeAnglesStillEnd) {
    Sprite s;
    SpriteState saved;
    saved.Reset(1);
    // At this size a float less 360 is the same float again, so wrapping by repeated subtraction
    // would not finish.
    saved.rotZ = 1e30f;
    saved.rotModeZ = TWEEN_SPIN_FORWARD;
    s.SetAllStates(saved);
    s.target.rotZ = 1.0f;  // the spin's step
    s.Update(10, 0);
    EXPECT_GE(s.current.rotZ, 0.0f);
    EXPECT_LE(s.current.rotZ, 360.0f);
    s.current.rotZ = -1e30f;
    s.Update(20, 0);
    EXPECT_GE(s.current.rotZ, 0.0f);
    EXPECT_LE(s.current.rotZ, 360.0f);
}

TEST(SpriteAnimation, AlphaPulsesTurnAtTheirEdgesThenStop) {
    struct Case {
        u16 mode;
        float from, step;
        std::vector<float> seen;
    };
    // Alpha moves by the step on each update, turns at the first edge and stops at the second: 0.5
    // climbs to 1, then falls to 0. Each edge flips the sign of the step, which is kept in
    // target.alpha. Quarters are exact in a float, so the values are compared without tolerance.
    const Case cases[] = {
        {TWEEN_HOLD, 0.5f, 0.25f, {0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {TWEEN_SINE, 0.5f, -0.25f, {0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Sprite s;
        s.SetAlpha(c.from);
        PlayOneKey(&s, [&c](Sprite* k) { k->KeyAlpha(c.mode, c.step); });
        u32 now = kStart;
        for (std::size_t i = 0; i < c.seen.size(); i++) {
            // Updates are two segment lengths apart, so from the second one on the pulse runs past
            // the end of its key.
            u32 r = s.Update(now + static_cast<u32>(i) * 2 * kLength, 0);
            EXPECT_EQ(s.current.alpha, c.seen[i]) << "frame " << i;
            bool last = i + 1 == c.seen.size();
            // The edge value comes twice at the end: the update that reaches the second edge still
            // reports movement, and the one after it reports 0.
            EXPECT_EQ(r, last ? 0u : 1u) << "frame " << i;
        }
        EXPECT_EQ(s.current.alphaMode, TWEEN_NONE);
        EXPECT_EQ(s.target.alpha, c.step);  // turned twice: back to its first sign
    }
}

TEST(SpriteAnimation, AStartAheadOfNowCountsAsArrived) {
    Sprite s;
    s.SetPosition(0.0f, 0.0f, 0.0f);
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, 80.0f, 0, 0.0f, 0, 0.0f);
    s.KeyDuration(500);
    s.CommitKey();
    // The start lies 4000 ms after the first update. The time since the start is then negative and
    // is taken as finished, so x jumps to 80 instead of waiting at 0.
    s.StartAt(5000);
    EXPECT_EQ(s.Update(1000, 0), 1u);  // the segment's end still lies ahead
    EXPECT_EQ(s.current.x, 80.0f);
    EXPECT_EQ(s.current.posModeX, TWEEN_NONE);
    EXPECT_EQ(s.Update(5500, 0), 0u);
}

TEST(SpriteAnimation, TimesAcrossTheClockWrapGiveTheRightProgress) {
    Sprite s;
    s.SetPosition(0.0f, 0.0f, 0.0f);
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, 100.0f, 0, 0.0f, 0, 0.0f);
    s.KeyDuration(200);
    s.CommitKey();
    s.StartAt(0xFFFFFF9Cu);  // 100 ms before the wrap
    s.Update(0xFFFFFF9Cu, 0);
    // This is 90 ms after the start, so progress is 90 / 200 and x is 45.
    s.Update(0xFFFFFFF6u, 0);
    EXPECT_NEAR(s.current.x, 45.0f, 1e-3f);
    s.Update(50, 0);  // 150 ms in, after the counter wrapped
    EXPECT_NEAR(s.current.x, 75.0f, 1e-3f);
    // 100 on the wrapped clock is 200 ms after the start, the end of the key.
    EXPECT_EQ(s.Update(100, 0), 0u);
    EXPECT_EQ(s.current.x, 100.0f);
}

TEST(SpriteAnimation, KeyframesAndCellsKeepTheirPaceAcrossTheClockWrap) {
    constexpr u32 kBeforeWrap = 0xFFFFFF00u;  // 256 ms before the wrap
    Sprite s;
    s.SetPosition(0.0f, 0.0f, 0.0f);
    for (float x : {100.0f, 200.0f}) {
        s.BeginKey();
        s.KeyPosition(TWEEN_LERP, x, 0, 0.0f, 0, 0.0f);
        s.KeyDuration(200);
        s.CommitKey();
    }
    // The first segment covers the 200 ms from here. The second runs from 56 ms before the wrap to
    // 144 ms after it.
    s.StartAt(kBeforeWrap);
    s.Update(kBeforeWrap, 0);
    // The first segment ends after the wrap; it must not be cut off before it.
    EXPECT_EQ(s.Update(kBeforeWrap + 100, 0), 1u);
    EXPECT_NEAR(s.current.x, 50.0f, 1e-3f);
    // One key is being played and the other still waits in the queue.
    EXPECT_EQ(s.keyCount, 1);
    s.Update(kBeforeWrap + 200, 0);
    s.Update(kBeforeWrap + 300, 0);
    // 300 ms in is 44 ms past the wrap and halfway through the second segment, between 100 and
    // 200.
    EXPECT_NEAR(s.current.x, 150.0f, 1e-3f);
    EXPECT_EQ(s.Update(kBeforeWrap + 400, 0), 0u);
    EXPECT_EQ(s.current.x, 200.0f);

    Sprite cells;
    ASSERT_EQ(cells.SetFrames("cell%02d", 1, 4, 4, 1, 4, 100), 1);
    cells.StartFrames(0xFFFFFFC0u);  // the first cell is due after the wrap
    // The cell is due at 0xFFFFFFC0 + 100, which wraps to 0x24. Compared as plain numbers,
    // 0xFFFFFFD0 would look later than that and step the cell too early.
    EXPECT_NE(cells.Update(0xFFFFFFD0u, 0), 100u);
    EXPECT_NE(cells.Update(0xFFFFFFF0u, 0), 100u);
    EXPECT_EQ(cells.currentCell, 0);
    EXPECT_EQ(cells.Update(0x30u, 0), 100u);
    EXPECT_EQ(cells.currentCell, 1);
    EXPECT_NE(cells.Update(0x40u, 0), 100u);
    EXPECT_EQ(cells.currentCell, 1);
}

TEST(SpriteAnimation, FinishConsumesTheQueueAndEndsOnTheLastKey) {
    Sprite s;
    s.SetPosition(0.0f, 0.0f, 0.0f);
    const float xs[] = {10.0f, 20.0f, 30.0f};
    for (float x : xs) {
        s.BeginKey();
        s.KeyPosition(TWEEN_LERP, x, 0, 0.0f, 0, 0.0f);
        s.KeyScale(TWEEN_LERP, x, 0, 1.0f, 0, 1.0f);
        s.KeyAlpha(TWEEN_LERP, x / 100.0f);
        s.KeyDuration(100);
        s.CommitKey();
    }
    s.StartAt(kStart);
    EXPECT_EQ(s.Update(kStart, 0), 1u);
    // Finishing early: the last segment would only begin at kStart + 200.
    EXPECT_EQ(s.Update(kStart + 50, 1), 0u);
    // Finishing runs through the waiting keys in a single update, and the sprite takes the last
    // key's targets exactly, not values on the way there.
    EXPECT_EQ(s.keyCount, 0);
    EXPECT_EQ(s.current.x, 30.0f);
    EXPECT_EQ(s.current.scaleX, 30.0f);
    EXPECT_EQ(s.current.alpha, 0.3f);
    EXPECT_EQ(s.Update(kStart + 60, 0), 0u);

    // An endless mode still runs after finishing.
    s.SetAlphaMode(TWEEN_ALPHA_HOLD);
    EXPECT_EQ(s.Update(kStart + 70, 1), 1u);
}

TEST(SpriteAnimation, RectangleScrollMovesThePositionAndEdgeWithTheSize) {
    Sprite s;
    s.SetPosition(500.0f, 300.0f, 0.0f);
    s.SetRect(200, 0, 0, 64);
    PlayOneKey(
        &s, [](Sprite* k) { k->KeyRectModes(TWEEN_VELOCITY, 0, TWEEN_NONE, 0, TWEEN_VELOCITY, 100, TWEEN_NONE, 64); });
    s.Update(kStart, 0);
    s.Update(kStart + kLength / 2, 0);
    // The width drives the rest: as it grows by 50, the position and the rectangle's left edge
    // both go back by 50, from 500 to 450 and from 200 to 150. The key's own value for that edge,
    // 0, is not where it ends up.
    EXPECT_EQ(s.current.rectWidth, 50);
    EXPECT_EQ(s.current.x, 450.0f);
    EXPECT_EQ(s.current.rectX, 150);
    EXPECT_EQ(s.current.rectModeX, TWEEN_VELOCITY);
    EXPECT_EQ(s.Update(kStart + kLength, 0), 0u);
    EXPECT_EQ(s.current.rectWidth, 100);
    EXPECT_EQ(s.current.x, 400.0f);
    EXPECT_EQ(s.current.rectX, 100);
    EXPECT_EQ(s.current.rectModeWidth, TWEEN_NONE);
    EXPECT_EQ(s.current.rectModeX, TWEEN_NONE);  // ended with the width
}

TEST(SpriteAnimation, LerpHelpers) {
    float f = -1.0f;
    EXPECT_EQ(LerpFloat(0.25f, &f, 10.0f, 8.0f, 18.0f), 0);
    EXPECT_EQ(f, 12.0f);
    // On arrival the result is the target argument itself, 99, and not start + delta, 18, so
    // rounding cannot leave a value just short of its target.
    EXPECT_EQ(LerpFloat(1.0f, &f, 10.0f, 8.0f, 99.0f), 1);
    EXPECT_EQ(f, 99.0f);

    struct Case {
        float t;
        i32 start, delta, target, want, arrived;
    };
    // In the third row half of 100000 is 50000, which becomes -15536 in 16 bits. In the last row a
    // progress far above 1 still gives the target.
    const Case cases[] = {
        {0.5f, 10, -7, 3, 7, 0},               // -3.5 is cut toward zero
        {0.5f, 10, 7, 17, 13, 0},              // 3.5 likewise
        {0.5f, 0, 100000, 100000, -15536, 0},  // the step is held in 16 bits
        {1.0f, 0, 5, 5, 5, 1},
        {7.0f, 0, 5, -9, -9, 1},
    };
    for (const Case& c : cases) {
        i32 v = 0;
        EXPECT_EQ(LerpInt(c.t, &v, c.start, c.delta, c.target), c.arrived);
        EXPECT_EQ(v, c.want) << c.t << " " << c.delta;
    }
}

TEST(SpriteFrames, CellsRunToTheLastAndWrapToTheLoopStart) {
    Sprite s;
    // After the pattern come the first and last number, the cell count, the loop's start and end
    // counted from 1, and the time per cell. The stored loop cells count from 0.
    ASSERT_EQ(s.SetFrames("bg%02d", 1, 20, 20, 1, 20, 100), 1);
    EXPECT_EQ(s.lastCell, 19);
    EXPECT_EQ(s.loopStartCell, 0);
    EXPECT_EQ(s.loopEndCell, 19);
    EXPECT_STREQ(s.cells[0].name, "bg01");
    EXPECT_STREQ(s.cells[19].name, "bg20");
    s.StartFrames(1000);
    EXPECT_EQ(s.nextCellTime, 1100u);
    EXPECT_STREQ(s.GetCellName(), "bg01");

    EXPECT_EQ(s.Update(1100, 0), 0u);  // due only once past the time
    u32 now = 1100;
    // Step 20 wraps to cell 0, and step 22 ends on cell 2, bg03. Updates exactly 100 ms apart each
    // step a cell, so a due time counts on from the last due time and not from the update: a cell
    // due at 1300 would not yet step at 1300.
    for (int step = 1; step <= 22; step++) {
        now += 100;
        EXPECT_EQ(s.Update(now, 0), 100u);
        EXPECT_EQ(s.currentCell, step % 20) << step;
        EXPECT_EQ(s.Update(now, 0), 0u) << "one cell per step";
    }
    EXPECT_STREQ(s.GetCellName(), "bg03");
}

TEST(SpriteFrames, UncheckedCountsKeepEveryCellIndexInTheTable) {
    struct Case {
        i32 cellCount, loopStart, wantLast, wantLoop;
    };
    // Both results are held within 0 to 19: a count of 25 gives last cell 19, and a loop start of
    // 200 gives 19 as well. The loop start may so lie beyond the last cell, as in the row with 3
    // cells.
    const Case cases[] = {
        {0, 0, 0, 0}, {25, 1, 19, 0}, {20, 21, 19, 19}, {-5, -3, 0, 0}, {3, 200, 2, 19},
    };
    for (const Case& c : cases) {
        Sprite s;
        ASSERT_EQ(s.SetFrames("f%d", 1, 20, c.cellCount, c.loopStart, c.loopStart, 10), 1);
        EXPECT_EQ(s.lastCell, c.wantLast) << c.cellCount;
        EXPECT_EQ(s.loopStartCell, c.wantLoop) << c.loopStart;
        s.StartFrames(0);
        // Updates 11 ms apart outrun the 10 ms cells, so each one finds a cell due and the index
        // goes through its wrap again and again.
        for (u32 now = 11; now < 2000; now += 11) {
            s.Update(now, 0);
            ASSERT_GE(s.currentCell, 0);
            ASSERT_LT(s.currentCell, kSpriteFrameCellCount);
            // Numbers 1 to 20 fill the whole table with names, so a loop start beyond lastCell
            // still lands on a named cell.
            ASSERT_EQ(s.GetCellName()[0], 'f');
        }
    }
}

TEST(SpriteFrames, FrameAnimationRunsOnlyWhileTheLastNumberIsAboveZero) {
    Sprite s;
    // The names are made as usual; only the stepping stays off, because the last number is -1.
    ASSERT_EQ(s.SetFrames("f%d", -3, -1, 3, 1, 3, 10), 1);
    EXPECT_EQ(s.frameLastNumber, -1);
    EXPECT_STREQ(s.cells[0].name, "f-3");
    s.StartFrames(100);
    EXPECT_EQ(s.Update(5000, 0), 0u);
    EXPECT_EQ(s.currentCell, 0);
}

TEST(SpriteFrames, ARefusedPatternChangesNothing) {
    Sprite s;
    ASSERT_EQ(s.SetFrames("ok%d", 1, 2, 2, 1, 2, 10), 1);
    // The first call was accepted, and after both refusals its names, durations and last cell must
    // still be in place.
    EXPECT_EQ(s.SetFrames("%s%d", 1, 5, 5, 1, 5, 99), 0);
    EXPECT_EQ(s.SetFrames(nullptr, 1, 5, 5, 1, 5, 99), 0);
    EXPECT_STREQ(s.cells[0].name, "ok1");
    EXPECT_EQ(s.cells[0].duration, 10u);
    EXPECT_EQ(s.lastCell, 1);
}

TEST(CellName, OneIntegerConversionIsFilledInAndAnythingElseRefused) {
    struct Case {
        const char* pattern;
        i32 n;
        const char* want;  // nullptr: refused
    };
    // One int is filled in, so a pattern may hold at most one integer conversion. A second one, or
    // %*d, would ask for a further argument, and %s, %f or %ld for one of another type. %% is
    // plain text, and a pattern without a conversion is copied as it is.
    const Case cases[] = {
        {"bg%02d", 7, "bg07"},     {"ev_%03d_b", 12, "ev_012_b"},
        {"%d", -5, "-5"},          {"%-3d|", 4, "4  |"},
        {"%x", 255, "ff"},         {"%.3i", 9, "009"},
        {"100%%_%d", 1, "100%_1"}, {"still", 3, "still"},
        {"%s", 1, nullptr},        {"%n", 1, nullptr},
        {"%d%d", 1, nullptr},      {"%d_%x", 1, nullptr},
        {"%ld", 1, nullptr},       {"%*d", 1, nullptr},
        {"%f", 1, nullptr},        {"%p", 1, nullptr},
        {"%c", 65, nullptr},       {"%999d", 1, nullptr},
        {"end%", 1, nullptr},      {"%", 1, nullptr},
    };
    for (const Case& c : cases) {
        char out[kFrameCellNameSize];
        // Filled with non-zero bytes, so the empty string expected after a refusal has to be
        // written by the call.
        std::memset(out, 'Z', sizeof(out));
        int ok = FormatCellName(out, sizeof(out), c.pattern, c.n);
        EXPECT_EQ(ok, c.want ? 1 : 0) << c.pattern;
        EXPECT_STREQ(out, c.want ? c.want : "") << c.pattern;
    }
}

TEST(CellName, LongNamesAreCutToFitWithoutSplittingACharacter) {
    char out[kFrameCellNameSize];
    ASSERT_EQ(FormatCellName(out, sizeof(out), "abcdefghijklmnopqrstuvwxyz_%08d", 42), 1);
    // 27 characters and 8 digits make 35. The buffer keeps 31 and the terminator, which leaves 4
    // of the digits.
    EXPECT_EQ(std::strlen(out), 31u);
    EXPECT_EQ(std::string(out), "abcdefghijklmnopqrstuvwxyz_0000");

    // 30 plain bytes, then a two-byte character ("ア") that no longer fits whole.
    std::string pattern(30, 'a');
    pattern += "\x83\x41%d";
    ASSERT_EQ(FormatCellName(out, sizeof(out), pattern.c_str(), 1), 1);
    // Byte 31 would be the first half of the character, so it is dropped and 30 bytes remain. The
    // second byte, 0x41, is also the code of a plain letter, so a cut cannot be judged by that
    // byte alone.
    EXPECT_EQ(std::string(out), std::string(30, 'a'));

    ASSERT_EQ(FormatCellName(out, sizeof(out), "\x83\x41%d", 5), 1);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the 5
    // would become part of it.
    EXPECT_EQ(std::string(out),
              "\x83\x41"
              "5");
}

}  // namespace
