// How a deferred picture change lands: animated, skipped, on an unseen scene,
// or with a zero duration.
#include "game/script/deferred_change.h"

#include <gtest/gtest.h>

namespace {

// One bit for each value a deferred command can name, so a case can state what it names and what
// should change as one mask: POS | ALPHA is 9, ALL is 15.
enum : u32 { POS = 1, ROT = 2, SCALE = 4, ALPHA = 8, ALL = POS | ROT | SCALE | ALPHA };

// Two decisions are checked. Skipping or an unseen scene rules out animation and changes all four
// values, whatever the command names. Otherwise the named values change, and a nonzero duration
// decides whether they are keyed.
TEST(DeferredChangeTest, ChoosesBetweenKeyingAndSettingAndWhatChanges) {
    struct Case {
        const char* name;
        u32 duration;
        int instant;
        int sceneShown;
        u32 flags;
        int animated;
        u32 changes;
    } cases[] = {
        {"animated: the named values are keyed", 500, 0, 1, POS | ALPHA, 1, POS | ALPHA},
        {"animated with nothing named keys only the time", 500, 0, 1, 0, 1, 0},
        {"skipped: the whole final state at once", 500, 1, 1, POS, 0, ALL},
        {"unseen scene: the whole final state at once", 500, 0, 0, 0, 0, ALL},
        {"zero duration on a shown scene: only the named values", 0, 0, 1, ROT | SCALE, 0, ROT | SCALE},
        {"zero duration, nothing named: nothing but the picture", 0, 0, 1, 0, 0, 0},
        {"zero duration on an unseen scene", 0, 0, 0, ALPHA, 0, ALL},
        {"zero duration, skipped", 0, 1, 1, 0, 0, ALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeferredCommand command;
        // Clears what the case does not set, so the plan depends on the duration and the four
        // switches below.
        command.Reset();
        command.duration = c.duration;
        command.positionOn = (c.flags & POS) != 0;
        command.rotationOn = (c.flags & ROT) != 0;
        command.scaleOn = (c.flags & SCALE) != 0;
        command.alphaOn = (c.flags & ALPHA) != 0;
        const DeferredChangePlan plan = PlanDeferredChange(command, c.instant, c.sceneShown);
        EXPECT_EQ(plan.animated, c.animated);
        // The plan's fields are compared with exactly 1 or 0, so the masked bit is first reduced
        // to that: SCALE alone would give 4.
        EXPECT_EQ(plan.position, (c.changes & POS) ? 1 : 0);
        EXPECT_EQ(plan.rotation, (c.changes & ROT) ? 1 : 0);
        EXPECT_EQ(plan.scale, (c.changes & SCALE) ? 1 : 0);
        EXPECT_EQ(plan.alpha, (c.changes & ALPHA) ? 1 : 0);
    }
}

}  // namespace
