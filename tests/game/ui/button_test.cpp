// Buttons: the mouse reaction of each kind, the hit tests, the image cells,
// slider dragging and the setters that copy outside text.
#include "game/ui/button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/texture.h"
#include "engine/platform/input_manager.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

namespace {

// A 40 x 20 button at (100, 50), first cell at the image's origin.
constexpr i32 kX = 100, kY = 50, kW = 40, kH = 20;
// The first point lies 10 inside the button's left and top edges, which is where the grab offsets
// of 10 come from. The second lies outside on both axes.
constexpr i32 kOverX = 110, kOverY = 60;
constexpr i32 kAwayX = 400, kAwayY = 400;

// Reset comes first because it sets the kind back to inert, so a later Reset would undo Setup.
// With the default vertical layout and a source at 0, 0, the cell's row is simply state times
// height.
void SetUpButton(Button& b, u16 kind, u8 hitMode = HIT_RECT, u8 layout = kCellVertical) {
    b.Reset(1);
    b.Setup(kX, kY, 0, 0, kW, kH, kind, layout, hitMode, 2053, 0, 0x200101, 1);
}

// One mouse sample and what the button must show after it. States are 0 for normal, 1 for hover
// and 2 for pressed.
struct Step {
    bool over;
    u32 mouse;  // InputState
    u32 state;
    u8 checked;
    int result;
};

// The steps of a case run on one button, so each starts from what the last one left. The result is
// 1 only while the mouse is over a reacting button and the mouse state is pressed, held or
// released. A slider held away from its knob therefore keeps state 2 but returns 0.
TEST(ButtonTest, EachKindReactsToTheMouseAsItsKindSays) {
    const struct {
        const char* name;
        u16 kind;
        std::vector<Step> steps;
    } cases[] = {
        {"push: hover, press, hold, release, back to hover, away",
         SW_ONE,
         {{true, INPUT_UP, 1, 0, 0},
          {true, INPUT_PRESSED, 2, 0, 1},
          {true, INPUT_HELD, 2, 0, 1},
          {true, INPUT_RELEASED, 2, 0, 1},
          {true, INPUT_UP, 1, 0, 0},
          {false, INPUT_UP, 0, 0, 0}}},
        {"unknown kinds push", 0x777, {{true, INPUT_PRESSED, 2, 0, 1}, {false, INPUT_UP, 0, 0, 0}}},
        {"switch toggles once per press and shows pressed while on",
         SW_PUSH,
         {{true, INPUT_PRESSED, 2, 1, 1},
          {true, INPUT_HELD, 2, 1, 1},
          {true, INPUT_HELD, 2, 1, 1},
          {true, INPUT_RELEASED, 2, 1, 1},
          {false, INPUT_UP, 2, 1, 0},
          {true, INPUT_PRESSED, 2, 0, 1},
          {false, INPUT_UP, 0, 0, 0}}},
        {"flat switch shows normal while away, even when on",
         KIND_SWITCH_FLAT,
         {{true, INPUT_PRESSED, 2, 1, 1}, {false, INPUT_UP, 0, 1, 0}, {true, INPUT_UP, 1, 1, 0}}},
        {"radio stays checked when pressed again",
         SW_GROUP,
         {{true, INPUT_PRESSED, 2, 1, 1},
          {true, INPUT_RELEASED, 2, 1, 1},
          {true, INPUT_PRESSED, 2, 1, 1},
          {false, INPUT_UP, 2, 1, 0}}},
        {"the other radio kind as well",
         KIND_GROUP_ALT,
         {{true, INPUT_PRESSED, 2, 1, 1}, {true, INPUT_PRESSED, 2, 1, 1}}},
        {"slider keeps its press while held away, drops it on release",
         SW_SLIDE,
         {{true, INPUT_PRESSED, 2, 0, 1}, {false, INPUT_HELD, 2, 0, 0}, {false, INPUT_RELEASED, 0, 0, 0}}},
        {"inert", KIND_NONE, {{true, INPUT_UP, 0, 0, 0}, {true, INPUT_PRESSED, 0, 0, 0}}},
        {"image", KIND_IMAGE, {{true, INPUT_PRESSED, 0, 0, 0}}},
        {"a mouse state out of range does nothing", SW_ONE, {{true, 7, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, so no state or check mark passes from one kind to the next.
        Button b;
        SetUpButton(b, c.kind);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(b.UpdateMouse(s.over ? kOverX : kAwayX, s.over ? kOverY : kAwayY, s.mouse, nullptr), s.result);
            EXPECT_EQ(b.state, s.state);
            EXPECT_EQ(b.checked, s.checked);
            // The strip cell follows the state (inert kinds keep their first cell).
            EXPECT_EQ(b.sprite.current.rectY, i32(s.state) * kH);
        }
    }
}

// A faded button or parent ignores the mouse and keeps its state; the parent
// also moves the hit area.
TEST(ButtonTest, AParentOffsetsTheButtonAndGatesItByItsAlpha) {
    Sprite parent;
    parent.Reset(1);
    parent.SetPosition(200, 100, 0);
    Button b;
    SetUpButton(b, SW_ONE);
    b.SetParentSprite(&parent);
    const i32 mx = kOverX + 200, my = kOverY + 100;
    // With the parent at (200, 100) the button covers the screen from (300, 150), so its old spot
    // no longer hits.
    EXPECT_EQ(b.UpdateMouse(kOverX, kOverY, INPUT_PRESSED, nullptr), 0);
    parent.SetAlpha(0.5f);
    EXPECT_EQ(b.UpdateMouse(mx, my, INPUT_PRESSED, nullptr), 0);
    EXPECT_EQ(b.state, 0u);
    parent.SetAlpha(1.0f);
    // Even 0.99 shuts the mouse out: the button and its parent must both be fully opaque to react.
    b.sprite.SetAlpha(0.99f);
    EXPECT_EQ(b.UpdateMouse(mx, my, INPUT_PRESSED, nullptr), 0);
    b.sprite.SetAlpha(1.0f);
    EXPECT_EQ(b.UpdateMouse(mx, my, INPUT_PRESSED, nullptr), 1);
    EXPECT_EQ(b.state, 2u);
    // The grab is measured from the button's corner on the screen, parent included: 310 - 300 and
    // 160 - 150.
    EXPECT_EQ(b.grabX, 10);
    EXPECT_EQ(b.grabY, 10);
}

// Both edges of a rectangle count, so x 100 to 140 hits for a width of 40. The distance mode
// measures from the button's position: (108, 56) is 8 and 6 away, and 64 + 36 is exactly 10
// squared. On the default screen the centred area starts at 400 - 20 + 100 = 480 and 300 - 10 + 50
// = 340.
TEST(ButtonTest, HitTestModes) {
    const struct {
        const char* name;
        u8 mode;
        i32 hitRect[4];  // all zero: the button's own area
        i32 screenW, screenH;
        i32 mx, my;
        int hit;
    } cases[] = {
        {"rect left edge", HIT_RECT, {}, 800, 600, 100, 50, 1},
        {"rect right and bottom edges", HIT_RECT, {}, 800, 600, 140, 70, 1},
        {"rect past the right edge", HIT_RECT, {}, 800, 600, 141, 60, 0},
        {"rect before the left edge", HIT_RECT, {}, 800, 600, 99, 60, 0},
        {"rect below", HIT_RECT, {}, 800, 600, 120, 71, 0},
        {"none", HIT_NONE, {}, 800, 600, kOverX, kOverY, 0},
        {"distance on the circle", HIT_DISTANCE, {10, 0, 0, 0}, 800, 600, 108, 56, 1},
        {"distance just outside", HIT_DISTANCE, {10, 0, 0, 0}, 800, 600, 111, 50, 0},
        {"absolute rect far corner", HIT_RECT_ABS, {5, 5, 10, 10}, 800, 600, 15, 15, 1},
        {"absolute rect ignores the position", HIT_RECT_ABS, {5, 5, 10, 10}, 800, 600, kOverX, kOverY, 0},
        // 1024 x 768: the area starts at (512 - 20 + 100, 384 - 10 + 50).
        {"centred first pixel", HIT_RECT_CENTRED, {0, 0, 40, 20}, 1024, 768, 592, 424, 1},
        {"centred last pixel", HIT_RECT_CENTRED, {0, 0, 40, 20}, 1024, 768, 632, 444, 1},
        {"centred before", HIT_RECT_CENTRED, {0, 0, 40, 20}, 1024, 768, 591, 424, 0},
        {"centred on the default screen", HIT_RECT_CENTRED, {0, 0, 40, 20}, 800, 600, 480, 340, 1},
        {"centred default misses the large screen's area", HIT_RECT_CENTRED, {0, 0, 40, 20}, 800, 600, 592, 424, 0},
        {"mask without a texture", HIT_MASK, {}, 800, 600, kOverX, kOverY, 0},
        {"an unknown mode always hits", 0x33, {}, 800, 600, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Button b;
        SetUpButton(b, SW_ONE, c.mode);
        // All-zero rows keep the hit rectangle that Setup left. Testing elements 0 and 2 is enough
        // to spot the others: a distance row has its radius in element 0, and the centred rows
        // have a width in element 2.
        if (c.hitRect[0] || c.hitRect[2]) std::copy(c.hitRect, c.hitRect + 4, b.hitRect);
        // Rows on the default screen skip this call, so they also check the screen size that a
        // button has without being told one.
        if (c.screenW != kButtonDefaultScreenWidth) b.SetScreenSize(c.screenW, c.screenH);
        EXPECT_EQ(b.HitTest(c.mx, c.my, nullptr), c.hit);
        if (c.hit) {
            // The grab is taken from the button's position in every mode that hits, not from the
            // hit area. A centred hit at x 592 gives 492, and the unknown mode at (0, 0) gives
            // -100 and -50, so the offsets must be signed.
            EXPECT_EQ(b.grabX, i16(c.mx - kX));
            EXPECT_EQ(b.grabY, i16(c.my - kY));
        }
    }
}

// The mask is looked up at the button's cell in the image, and only inside
// the button's rectangle.
TEST(ButtonTest, HitMaskIsReadAtTheButtonsCell) {
    host::UseHeadless();
    host::gpu::DevicePtr device = testsupport::MakeGpuDevice(64, 64);
    ASSERT_TRUE(device);
    Texture mask;
    ASSERT_EQ(mask.Create(device.get(), 64, 32, 21, 1), 1);
    // Rows are as long as the texture, which may be larger than the 64 x 32 image, so both the
    // buffer's size and the indices below use the texture's own width.
    std::vector<u32> px(size_t(mask.textureWidth) * mask.textureHeight, 0);
    const i32 sx = 8, sy = 4;
    // This is the cell's corner (8, 4) plus (5, 3), so the mouse 5 right and 3 down from the
    // button's corner finds it.
    px[size_t(sy + 3) * mask.textureWidth + sx + 5] = 0xFF000000u;
    px[size_t(sy + 3) * mask.textureWidth + sx + 21] = 0xFF000000u;  // beside the 20-wide cell
    testsupport::WriteSurfacePixels(*mask.texture->Level0(), px);
    // The mask is built from the surface, so the pixels have to be written first.
    ASSERT_EQ(mask.BuildHitMask(1), 1);

    Button b;
    b.Reset(1);
    b.Setup(kX, kY, sx, sy, 20, 10, SW_ONE, kCellVertical, HIT_MASK, 2053, 0, 0, 1);
    EXPECT_EQ(b.HitTest(kX + 5, kY + 3, &mask), 1);
    EXPECT_EQ(b.HitTest(kX + 6, kY + 3, &mask), 0);
    // The pixel there is opaque, but 21 lies past the button's width of 20. Without the rectangle
    // check a neighbouring cell's picture would take the click.
    EXPECT_EQ(b.HitTest(kX + 21, kY + 3, &mask), 0);
    EXPECT_EQ(b.HitTest(kX + 5, kY + 3, nullptr), 0);
    EXPECT_EQ(b.UpdateMouse(kX + 5, kY + 3, INPUT_PRESSED, &mask), 1);
}

// The cell starts at (10, 20) and is 40 x 30. Vertical state 1 gives 20 + 30 = 50, and horizontal
// state 2 gives 10 + 2 x 40 = 90. A checked lit button skips three cells, so state 2 reads 20 + 5
// x 30 = 170. One image per state moves the slot instead, 2198 + 2.
TEST(ButtonTest, CellLayoutsPickTheCellOfTheState) {
    const struct {
        const char* name;
        u8 layout;
        u8 checked;
        u32 state;
        i32 rectX, rectY;
        u32 imageSlot;
    } cases[] = {
        {"one image per state", kCellPerImage, 0, 2, 10, 20, 2200},
        {"vertical", kCellVertical, 0, 1, 10, 50, 2198},
        {"vertical lit, unchecked", kCellVerticalLit, 0, 2, 10, 80, 2198},
        {"vertical lit, checked normal", kCellVerticalLit, 1, 0, 10, 110, 2198},
        {"vertical lit, checked pressed", kCellVerticalLit, 1, 2, 10, 170, 2198},
        {"horizontal", kCellHorizontal, 0, 2, 90, 20, 2198},
        {"free steps", kCellFreeSteps, 0, 2, 20, 34, 2198},
        {"unknown layouts keep the cell", 5, 0, 2, 10, 20, 2198},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Button b;
        b.Reset(1);
        b.Setup(0, 0, 10, 20, 40, 30, SW_ONE, c.layout, HIT_RECT, 2198, 0, 0, 1);
        // The steps and the check mark are set before SetState because that call picks the cell
        // from them. Only the free-step layout uses the steps: 10 + 2 x 5 and 20 + 2 x 7.
        b.cellStepX = 5;
        b.cellStepY = 7;
        b.checked = c.checked;
        EXPECT_EQ(b.SetState(c.state), 1);
        EXPECT_EQ(b.sprite.current.rectX, c.rectX);
        EXPECT_EQ(b.sprite.current.rectY, c.rectY);
        EXPECT_EQ(b.sprite.current.rectWidth, 40);
        EXPECT_EQ(b.imageSlot, c.imageSlot);
        EXPECT_EQ(b.SelectCell(), 0);  // already applied
    }
}

// The knob keeps its distance from the mouse. Grabbed at 105 on a knob at 100, it sits 5 behind,
// so the mouse at 205 puts it at 200, and (200 - 100) / (300 - 100) gives 0.5. An axis with an
// empty range neither moves nor reports a fraction, however far the mouse strays along it.
TEST(ButtonTest, SliderKnobFollowsTheMouseWithinItsRange) {
    const struct {
        const char* name;
        i32 range[4];  // as given: x min, y min, x max, y max
        i32 mx, my;
        float x, y, fx, fy;  // -1: fraction untouched
    } cases[] = {
        {"horizontal", {100, 200, 300, 200}, 205, 999, 200, 200, 0.5f, -1},
        {"horizontal clamped", {100, 200, 300, 200}, 905, 205, 300, 200, 1.0f, -1},
        {"vertical: an empty x range keeps x", {100, 200, 100, 400}, 999, 305, 100, 300, -1, 0.5f},
        {"limits given the wrong way round", {300, 200, 100, 200}, 205, 999, 200, 200, 0.5f, -1},
        {"both ways round on y", {100, 400, 100, 200}, 105, 0, 100, 200, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Button b;
        b.Reset(1);
        b.Setup(100, 200, 0, 0, 10, 10, SW_ONE, kCellVertical, HIT_RECT, 2138, 0, 0x300201, 10);
        // Giving a range also turns the plain button into a slider, through the last argument.
        // Limits in the wrong order are swapped, so a fraction of 0 means the smaller coordinate
        // either way.
        EXPECT_EQ(b.SetDragRange(c.range[0], c.range[1], c.range[2], c.range[3], SW_SLIDE), 1);
        EXPECT_EQ(b.kind, SW_SLIDE);
        float fx = -1, fy = -1;
        EXPECT_EQ(b.DragKnob(c.mx, c.my, &fx, &fy), 0);  // not pressed yet
        // The hover before the press arms the grab.
        b.UpdateMouse(105, 205, INPUT_UP, nullptr);
        ASSERT_EQ(b.UpdateMouse(105, 205, INPUT_PRESSED, nullptr), 1);
        EXPECT_EQ(b.dragStartX, 5);
        EXPECT_EQ(b.DragKnob(c.mx, c.my, &fx, &fy), 1);
        EXPECT_FLOAT_EQ(b.sprite.current.x, c.x);
        EXPECT_FLOAT_EQ(b.sprite.current.y, c.y);
        EXPECT_FLOAT_EQ(fx, c.fx);
        EXPECT_FLOAT_EQ(fy, c.fy);
    }
    Button push;
    SetUpButton(push, SW_ONE);
    ASSERT_EQ(push.UpdateMouse(kOverX, kOverY, INPUT_PRESSED, nullptr), 1);
    // A pressed button that is no slider is left alone, and null is accepted for both fractions.
    EXPECT_EQ(push.DragKnob(0, 0, nullptr, nullptr), 0);
}

TEST(ButtonTest, SoundsComeFromASetOrAreCopiedBounded) {
    Button b;
    EXPECT_EQ(b.SetSoundSet(6), 1);
    EXPECT_STREQ(b.hoverSound, "sse_061");
    EXPECT_STREQ(b.clickSound, "sse_062");
    // Sets run from 0 to 6. A number outside them is refused and leaves the earlier names in
    // place.
    for (int set : {7, -1, 99}) {
        EXPECT_EQ(b.SetSoundSet(set), 0) << set;
        EXPECT_STREQ(b.hoverSound, "sse_061") << set;
    }
    EXPECT_EQ(b.SetSoundSet(0), 1);
    EXPECT_STREQ(b.clickSound, "sse_002");

    // 30 single bytes, then a two-byte character that would straddle the end.
    const std::string longName = std::string(30, 'a') + "\x82\xa0" + "tail";
    // The field takes 31 bytes and a terminator. After 30 letters the two-byte character would
    // need bytes 31 and 32, so it is dropped whole instead of leaving half a character. A null
    // name gives an empty one.
    b.SetSoundNames(longName.c_str(), nullptr);
    EXPECT_EQ(std::string(b.hoverSound), std::string(30, 'a'));
    EXPECT_STREQ(b.clickSound, "");
    // With single-byte characters all 31 places are used.
    b.SetSoundNames(std::string(40, 'b').c_str(), "");
    EXPECT_EQ(std::string(b.hoverSound), std::string(31, 'b'));
    EXPECT_STREQ(b.clickSound, "");
}

TEST(ButtonTest, NameIsAPlainBoundedCopy) {
    Button b;
    // Percent signs and commas must come through untouched: the name is copied as text and never
    // used as a format string.
    b.SetName("label,%s%n%d 100%");
    EXPECT_STREQ(b.name, "label,%s%n%d 100%");
    b.SetName(std::string(1500, 'x').c_str());
    EXPECT_EQ(std::string(b.name), std::string(kButtonNameSize - 1, 'x'));
    b.SetName(nullptr);
    EXPECT_STREQ(b.name, "");
}

// The hover sound is due once each time the mouse enters an unchecked button.
TEST(ButtonTest, HoverSoundIsDueOncePerEntry) {
    Button b;
    SetUpButton(b, SW_PUSH);
    b.UpdateMouse(kOverX, kOverY, INPUT_UP, nullptr);
    // Taking the sound also uses it up, and staying over the button does not make it due again;
    // the mouse has to leave and come back.
    EXPECT_EQ(b.TakeHoverSound(), 1);
    b.UpdateMouse(kOverX, kOverY, INPUT_UP, nullptr);
    EXPECT_EQ(b.TakeHoverSound(), 0);
    b.UpdateMouse(kAwayX, kAwayY, INPUT_UP, nullptr);
    b.UpdateMouse(kOverX, kOverY, INPUT_UP, nullptr);
    EXPECT_EQ(b.TakeHoverSound(), 1);
    b.UpdateMouse(kOverX, kOverY, INPUT_PRESSED, nullptr);  // now on
    b.UpdateMouse(kAwayX, kAwayY, INPUT_UP, nullptr);
    b.UpdateMouse(kOverX, kOverY, INPUT_UP, nullptr);
    // The press above switched the button on, so this entry makes no sound due.
    EXPECT_EQ(b.TakeHoverSound(), 0);
}

// A reused button starts over: nothing of its last use reacts or shows.
TEST(ButtonTest, ResetClearsTheLastUseButKeepsTheCaptionRectangle) {
    Button b;
    SetUpButton(b, SW_PUSH);
    const i32 rect[4] = {1, 2, 3, 4};
    b.SetCaption(1, rect);
    b.SetName("old");
    b.SetSoundSet(3);
    b.SetDragRange(0, 0, 10, 10, 0);
    // The press leaves the switch checked and in state 2, so that the reset has something to
    // clear.
    b.UpdateMouse(kOverX, kOverY, INPUT_PRESSED, nullptr);
    b.Reset(1);
    EXPECT_EQ(b.kind, KIND_NONE);
    EXPECT_EQ(b.checked, 0);
    EXPECT_EQ(b.state, 0u);
    // -1 is no valid state, so it cannot be confused with a state that the button was really in.
    EXPECT_EQ(b.previousState, -1);
    EXPECT_STREQ(b.name, "");
    EXPECT_STREQ(b.hoverSound, "");
    EXPECT_EQ(b.dragRange[2], 0);
    EXPECT_EQ(b.captionId, 0);
    // Only the rectangle outlives the reset; the caption's id is already back to 0.
    EXPECT_EQ(b.captionRect[3], 4);
    EXPECT_EQ(b.ownerSlot, -1);
    EXPECT_EQ(b.parent, nullptr);
    // The same press that worked before now does nothing, because the kind is inert until the next
    // Setup.
    EXPECT_EQ(b.UpdateMouse(kOverX, kOverY, INPUT_PRESSED, nullptr), 0);
}

}  // namespace
