/*
 * Exercises the keyframe queue of a sprite without a device or a real clock, since times are
 * passed in as numbers. Setters change the current, start and target states at once, while
 * BeginKey, the Key calls and CommitKey build queued entries. StartAt sets the clock, and NextKey,
 * or Update as time passes, moves the head of the queue into the target and works out the deltas
 * from the start state. The tests pin down which modes survive each copy, where indexes stop and
 * what each reset leaves behind.
 */
#include <gtest/gtest.h>

#include "engine/graphics/sprite.h"

namespace {

// Commits one keyframe moving x linearly to the given value.
void QueueX(Sprite* s, float x, u32 ms) {
    // BeginKey has to come first because it refills the open entry from the previous key, which
    // would overwrite values set earlier.
    s->BeginKey();
    s->KeyPosition(TWEEN_LERP, x, TWEEN_NONE, 0.0f, TWEEN_NONE, 0.0f);
    s->KeyDuration(ms);
    ASSERT_EQ(s->CommitKey(), 1);
}

TEST(SpriteState, ResetGivesDefaultsAndKeepsRectangleUnlessAsked) {
    SpriteState s;
    s.Reset(1);
    s.x = 5.0f;
    s.alpha = 0.25f;
    s.posModeX = TWEEN_LERP;
    s.rectX = 3;
    s.rectWidth = 40;
    s.duration = 99;
    // With 0 the rectangle's position and size survive while the rest returns to defaults; with 1
    // they are zeroed as well.
    s.Reset(0);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.scaleX, 1.0f);
    EXPECT_EQ(s.factors[3], 1.0f);
    EXPECT_EQ(s.posModeX, 0);
    EXPECT_EQ(s.duration, 0u);
    EXPECT_EQ(s.rectX, 3);
    EXPECT_EQ(s.rectWidth, 40);
    s.Reset(1);
    EXPECT_EQ(s.rectX, 0);
    EXPECT_EQ(s.rectWidth, 0);
}

TEST(Sprite, ConstructedSpriteIsIdleWithCentreInTheMiddle) {
    Sprite s;
    EXPECT_EQ(s.centreX, kSpriteCentreMiddle);
    EXPECT_EQ(s.centreY, kSpriteCentreMiddle);
    EXPECT_EQ(s.keyCount, 0);
    EXPECT_EQ(s.current.alpha, 1.0f);
    // With nothing queued, even a late time changes nothing: both calls report 0.
    EXPECT_EQ(s.Update(5000, 0), 0u);
    EXPECT_EQ(s.NextKey(1), 0);
}

TEST(Sprite, ImmediateSettersWriteAllThreeStatesButNoKeyframe) {
    Sprite s;
    s.SetPosition(10.0f, 20.0f, 30.0f);
    s.SetAlphaAndMode(0.5f, TWEEN_ALPHA_HOLD);
    s.SetRect(1, 2, 3, 4);
    s.SetDuration(250);
    for (const SpriteState* st : {&s.current, &s.start, &s.target}) {
        EXPECT_EQ(st->x, 10.0f);
        EXPECT_EQ(st->z, 30.0f);
        EXPECT_EQ(st->alpha, 0.5f);
        EXPECT_EQ(st->alphaMode, TWEEN_ALPHA_HOLD);
        EXPECT_EQ(st->rectHeight, 4);
        EXPECT_EQ(st->duration, 250u);
    }
    // The open entry is untouched by the setters; it takes over their values only at the next
    // BeginKey.
    EXPECT_EQ(s.keys[0].x, 0.0f);
}

TEST(Sprite, TwentiethCommitIsRefusedAndTheLastEntryStaysEditable) {
    Sprite s;
    // Commits x values 0 to 18 into entries 0 to 18. Entry 19 is the last slot in the table and
    // serves as the open entry, so it can be edited but not committed.
    for (int i = 0; i < kSpriteMaxCommittedKeys; i++) QueueX(&s, static_cast<float>(i), 10);
    EXPECT_EQ(s.keyCount, 19);
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, 777.0f, 0, 0.0f, 0, 0.0f);
    EXPECT_EQ(s.CommitKey(), 0);
    EXPECT_EQ(s.keyCount, 19);
    EXPECT_EQ(s.keys[19].x, 777.0f);
    // The refused entry never plays: the final state is the 19th committed key.
    SpriteState last;
    s.GetFinalState(&last);
    EXPECT_EQ(last.x, 18.0f);
}

TEST(Sprite, BeginKeyCopiesThePreviousKeyAndKeepsOnlySpinsAndRectangleModes) {
    Sprite s;
    s.SetPosition(7.0f, 8.0f, 0.0f);
    s.SetDuration(40);
    // The queue is empty here, so there is no previous key to copy and the target state stands in
    // for it.
    s.BeginKey();  // from the target state
    EXPECT_EQ(s.keys[0].x, 7.0f);
    EXPECT_EQ(s.keys[0].duration, 40u);
    s.KeyPosition(TWEEN_SINE, 1.0f, TWEEN_VELOCITY, 2.0f, TWEEN_LERP, 3.0f);
    s.KeyRotation(TWEEN_SPIN_FORWARD, 5.0f, TWEEN_LERP, 90.0f, TWEEN_SPIN_BACKWARD, 2.0f);
    s.KeyScale(TWEEN_LERP, 2.0f, TWEEN_LERP, 2.0f, TWEEN_LERP, 2.0f);
    s.KeyAlpha(TWEEN_HOLD, 0.1f);
    s.KeyRectModes(TWEEN_LERP, 1, TWEEN_VELOCITY, 2, TWEEN_LERP, -3, TWEEN_LERP, 4);
    s.CommitKey();

    s.BeginKey();
    const SpriteState& k = s.keys[1];
    // Values are carried over even where the mode that went with them is cleared, as with rotY: 90
    // stays, its TWEEN_LERP does not.
    EXPECT_EQ(k.x, 1.0f);
    EXPECT_EQ(k.rotY, 90.0f);
    EXPECT_EQ(k.rectWidth, -3);
    EXPECT_EQ(k.posModeX, 0);
    EXPECT_EQ(k.posModeY, 0);
    EXPECT_EQ(k.posModeZ, 0);
    EXPECT_EQ(k.rotModeX, TWEEN_SPIN_FORWARD);
    EXPECT_EQ(k.rotModeY, 0);
    EXPECT_EQ(k.rotModeZ, TWEEN_SPIN_BACKWARD);
    EXPECT_EQ(k.scaleModeX, 0);
    EXPECT_EQ(k.alphaMode, 0);
    EXPECT_EQ(k.rectModeX, TWEEN_LERP);
    EXPECT_EQ(k.rectModeY, TWEEN_VELOCITY);
    // KeyDuration was never called, so the 40 set on the sprite has passed through key 0 into key
    // 1.
    EXPECT_EQ(k.duration, 40u);
}

TEST(Sprite, KeyRectGivesItsModeToAllFourValues) {
    Sprite s;
    s.BeginKey();
    // The negative values, down to the lowest 16-bit number, must keep their sign in the rectangle
    // fields.
    s.KeyRect(TWEEN_VELOCITY, -1, 2, 300, -32768);
    const SpriteState& k = s.keys[0];
    EXPECT_EQ(k.rectX, -1);
    EXPECT_EQ(k.rectHeight, -32768);
    for (u16 m : {k.rectModeX, k.rectModeY, k.rectModeWidth, k.rectModeHeight}) EXPECT_EQ(m, TWEEN_VELOCITY);
}

TEST(Sprite, StoreAndCopyKeyCheckIndexesAndApplyTheClearModesRule) {
    Sprite s;
    s.SetPosition(4.0f, 0.0f, 0.0f);
    s.SetPositionModes(TWEEN_LERP, 0, 0);
    s.SetRotationModes(TWEEN_SPIN_BACKWARD, TWEEN_HOLD, 0);
    s.SetAlphaMode(TWEEN_LERP);

    // The second argument chooses whether modes are cleared. With 0 the copy is exact; with 1 the
    // modes go, except for spins, so TWEEN_SPIN_BACKWARD stays and TWEEN_HOLD does not.
    EXPECT_EQ(s.StoreKey(3, 0), 1);
    EXPECT_EQ(s.keys[3].posModeX, TWEEN_LERP);
    EXPECT_EQ(s.StoreKey(4, 1), 1);
    EXPECT_EQ(s.keys[4].x, 4.0f);
    EXPECT_EQ(s.keys[4].posModeX, 0);
    EXPECT_EQ(s.keys[4].rotModeX, TWEEN_SPIN_BACKWARD);
    EXPECT_EQ(s.keys[4].rotModeY, 0);
    EXPECT_EQ(s.keys[4].alphaMode, 0);

    // Index 19 can be written by a direct copy even though no commit reaches it.
    EXPECT_EQ(s.CopyKey(19, 3, 1), 1);
    EXPECT_EQ(s.keys[19].x, 4.0f);
    EXPECT_EQ(s.keys[19].posModeX, 0);

    SpriteState before = s.keys[0];
    // Refused are a copy of an entry onto itself and an index of -1 or 20 on either side.
    for (auto [dest, src] : {std::pair{0, 0}, {-1, 3}, {20, 3}, {0, 20}, {0, -1}})
        EXPECT_EQ(s.CopyKey(dest, src, 0), 0) << dest << "," << src;
    EXPECT_EQ(s.StoreKey(20, 0), 0);
    EXPECT_EQ(s.StoreKey(-1, 0), 0);
    EXPECT_EQ(s.keys[0].x, before.x);
}

TEST(Sprite, StartAtZeroStoresOne) {
    Sprite s;
    // ClearKeys leaves 0 in startTime, so a start at 0 is stored as 1 and stays distinct from that
    // cleared value.
    s.StartAt(0);
    EXPECT_EQ(s.startTime, 1u);
    EXPECT_EQ(s.endTime, 1u);
    s.StartAt(500);
    EXPECT_EQ(s.startTime, 500u);
    EXPECT_EQ(s.endTime, 500u);
}

TEST(Sprite, FinalStateIsTheLastCommittedKeyUntilTheQueueBegins) {
    Sprite s;
    s.SetPosition(1.0f, 0.0f, 0.0f);
    SpriteState out;
    s.GetFinalState(&out);
    EXPECT_EQ(out.x, 1.0f);

    QueueX(&s, 10.0f, 100);
    QueueX(&s, 20.0f, 100);
    s.GetFinalState(&out);
    EXPECT_EQ(out.x, 20.0f);

    s.StartAt(1000);
    s.Update(1000, 0);
    // The key to 20 is still queued, yet keysPending is already 0: it drops once the first key is
    // taken, and from then on GetFinalState reports the running target.
    EXPECT_EQ(s.keysPending, 0u);
    s.GetFinalState(&out);
    EXPECT_EQ(out.x, 10.0f);  // the running segment's target
}

TEST(Sprite, NextKeyPullsTheQueueAndSetsTimesAndDeltas) {
    Sprite s;
    s.SetPosition(100.0f, 0.0f, 0.0f);
    s.SetRotation(350.0f, 0.0f, 0.0f);
    s.SetRect(0, 0, 10, 10);
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, 160.0f, TWEEN_NONE, 0.0f, TWEEN_NONE, 0.0f);
    s.KeyRotation(TWEEN_HOLD, 10.0f, TWEEN_NONE, 0.0f, TWEEN_NONE, 0.0f);
    s.KeyRect(TWEEN_LERP, 0, 0, 50, -10);
    s.KeyDuration(300);
    s.CommitKey();
    QueueX(&s, 0.0f, 200);
    s.StartAt(1000);

    // The sprite has not run yet, so its target is still the position set above and snapping
    // leaves the start at 100.
    ASSERT_EQ(s.NextKey(1), 1);
    EXPECT_EQ(s.keyCount, 1);
    EXPECT_EQ(s.keysPending, 0u);
    EXPECT_EQ(s.startTime, 1000u);
    // The end is the start plus the key's duration: 1000 + 300 = 1300.
    EXPECT_EQ(s.endTime, 1300u);
    EXPECT_EQ(s.start.x, 100.0f);
    EXPECT_EQ(s.target.x, 160.0f);
    EXPECT_EQ(s.delta.x, 60.0f);
    // TWEEN_HOLD turns upwards through 360, so 350 to 10 is 20 degrees. The other deltas are plain
    // differences: 160 - 100 = 60, 50 - 10 = 40 and -10 - 10 = -20.
    EXPECT_EQ(s.delta.rotX, 20.0f);
    EXPECT_EQ(s.delta.rectWidth, 40);
    EXPECT_EQ(s.delta.rectHeight, -20);
    EXPECT_EQ(s.current.posModeX, TWEEN_LERP);
    EXPECT_EQ(s.current.rotModeX, TWEEN_HOLD);
    EXPECT_EQ(s.current.rectModeWidth, TWEEN_LERP);
    EXPECT_EQ(s.keys[0].x, 0.0f);  // the second key moved down

    ASSERT_EQ(s.NextKey(1), 1);
    // A segment begins at the previous one's end and not at the time of the call, so late updates
    // add no drift: 1300 + 200 = 1500.
    EXPECT_EQ(s.startTime, 1300u);
    EXPECT_EQ(s.endTime, 1500u);
    EXPECT_EQ(s.current.x, 160.0f);  // snapped to the old target
    EXPECT_EQ(s.NextKey(1), 0);
    // A refused pull leaves the times of the last segment in place.
    EXPECT_EQ(s.startTime, 1300u);
}

TEST(Sprite, NextKeyWithoutSnapStartsFromWhereTheSpriteIs) {
    Sprite s;
    QueueX(&s, 50.0f, 100);
    s.current.x = 33.0f;  // moved by hand mid-segment
    // Without the snap the delta is taken from the current position, 50 - 33 = 17. Snapping would
    // first put x back to the old target of 0 and give 50.
    ASSERT_EQ(s.NextKey(0), 1);
    EXPECT_EQ(s.start.x, 33.0f);
    EXPECT_EQ(s.delta.x, 17.0f);
}

TEST(Sprite, SnapToTargetClearsModesUnlessKept) {
    Sprite s;
    s.target.posModeX = TWEEN_LERP;
    s.target.rotModeZ = TWEEN_SPIN_FORWARD;
    s.target.rectModeX = TWEEN_VELOCITY;
    s.target.x = 9.0f;
    // With 1 the modes come across with the values. With 0 they are cleared, apart from spins and
    // rectangle modes, the same rule BeginKey follows.
    s.SnapToTarget(1);
    EXPECT_EQ(s.current.posModeX, TWEEN_LERP);
    s.SnapToTarget(0);
    EXPECT_EQ(s.current.x, 9.0f);
    EXPECT_EQ(s.current.posModeX, 0);
    EXPECT_EQ(s.current.rotModeZ, TWEEN_SPIN_FORWARD);
    EXPECT_EQ(s.current.rectModeX, TWEEN_VELOCITY);
}

TEST(Sprite, ClearKeysKeepsTheLookButDropsQueueFramesAndTimes) {
    Sprite s;
    s.SetPosition(5.0f, 6.0f, 0.0f);
    s.SetAlpha(0.5f);
    s.SetDuration(80);
    QueueX(&s, 1.0f, 10);
    // Frames, a key and both clocks are set up beforehand so that the zeros checked below can come
    // only from ClearKeys.
    s.SetFrames("c%d", 1, 3, 3, 1, 3, 50);
    s.StartFrames(100);
    s.StartAt(100);
    s.ClearKeys();
    EXPECT_EQ(s.current.x, 5.0f);
    EXPECT_EQ(s.target.alpha, 0.5f);
    // The duration is dropped along with the queue, although the rest of the look stays.
    EXPECT_EQ(s.target.duration, 0u);
    EXPECT_EQ(s.keyCount, 0);
    EXPECT_EQ(s.keysPending, 0u);
    EXPECT_EQ(s.keys[0].x, 0.0f);
    EXPECT_EQ(s.frameLastNumber, 0);
    EXPECT_EQ(s.cells[0].name[0], '\0');
    EXPECT_EQ(s.startTime, 0u);
    EXPECT_EQ(s.nextCellTime, 0u);
}

TEST(Sprite, SetAllStatesRestoresASavedLook) {
    Sprite s;
    QueueX(&s, 1.0f, 10);
    s.centreX = 3.0f;
    SpriteState saved;
    saved.Reset(1);
    saved.x = 42.0f;
    saved.rectWidth = 64;
    s.SetAllStates(saved);
    EXPECT_EQ(s.keyCount, 0);
    // The centre is not part of SpriteState, so it returns to its default instead of being
    // restored.
    EXPECT_EQ(s.centreX, kSpriteCentreMiddle);
    for (const SpriteState* st : {&s.current, &s.start, &s.target}) {
        EXPECT_EQ(st->x, 42.0f);
        EXPECT_EQ(st->rectWidth, 64);
    }
}

TEST(RotationDelta, FollowsTheDirectionOfItsMode) {
    struct Case {
        u16 mode;
        float start, target, want;
    };
    // TWEEN_LERP subtracts plainly, TWEEN_HOLD goes up and TWEEN_SINE goes down, both wrapping at
    // 360: 10 to 350 is 340 going up but -20 going down. Equal angles give 0, not a full turn.
    const Case cases[] = {
        {TWEEN_LERP, 350.0f, 10.0f, -340.0f}, {TWEEN_HOLD, 350.0f, 10.0f, 20.0f}, {TWEEN_HOLD, 10.0f, 350.0f, 340.0f},
        {TWEEN_HOLD, 90.0f, 90.0f, 0.0f},     {TWEEN_SINE, 90.0f, 30.0f, -60.0f}, {TWEEN_SINE, 10.0f, 350.0f, -20.0f},
        {TWEEN_SINE, 30.0f, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float d = 123.0f;
        EXPECT_EQ(RotationDelta(c.mode, &d, c.start, c.target), 1);
        EXPECT_FLOAT_EQ(d, c.want) << c.mode << " " << c.start << "->" << c.target;
    }
    for (u16 mode : {TWEEN_NONE, TWEEN_SPIN_FORWARD, TWEEN_SPIN_BACKWARD, TWEEN_COSINE}) {
        // The marker value shows that an unsupported mode leaves the output alone as well as
        // returning 0.
        float d = 123.0f;
        EXPECT_EQ(RotationDelta(mode, &d, 0.0f, 90.0f), 0);
        EXPECT_EQ(d, 123.0f);
    }
}

}  // namespace
