/*
 * Drives InputManager through frames on the headless host, with no real window loop. Mouse
 * messages are played by calling the handlers directly with the manager as their context, while
 * keys and the physical mouse button are set in the host, where Update finds them. Messages come
 * first, then Update and UpdateMouse advance the frame, and only then is the state read through
 * Variables, Key or AllUp. The cases in a table each get a fresh manager where leftovers would
 * matter, because states, wheel sum and position carry over from frame to frame.
 */
#include "engine/platform/input_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/sys/backend.h"
#include "host/window/headless.h"
#include "host/window/window.h"

using namespace host::window;

namespace {

// Packs a position the way mouse messages carry it, y in the high 16 bits and x in the low 16. The
// casts to u16 come first so that the sign bits of a negative x do not spill into y: (-10, -20)
// becomes 0xFFECFFF6.
iptr_t Point(int x, int y) {
    return static_cast<iptr_t>((static_cast<u32>(static_cast<u16>(y)) << 16) | static_cast<u16>(x));
}
// Puts the signed turn in the high word and leaves the low word zero: -120 is 0xFF88, so the
// result is 0xFF880000.
uptr_t WheelParam(int delta) { return static_cast<uptr_t>(static_cast<u16>(static_cast<i16>(delta))) << 16; }

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

// One step of a mouse-button script: the messages that arrive before a frame,
// then the state the frame shows.
struct ButtonStep {
    bool down, up;
    u8 expected;
};

// The steps run in order on one manager, so each expected state depends on the steps before it.
struct ButtonScript {
    const char* name;
    std::vector<ButtonStep> steps;
};

TEST_F(InputManagerTest, MouseButtonsFollowTheirStateMachine) {
    using Handler = iptr_t (*)(void*, WindowHandle, uptr_t, iptr_t);
    struct Button {
        int index;
        Handler down, up;
    };
    // Pairs each index into the buttons array with its own handlers, so the same scripts hold all
    // three buttons to the same behaviour.
    const Button buttons[] = {{MOUSE_LEFT, OnLButtonDown, OnLButtonUp},
                              {MOUSE_RIGHT, OnRButtonDown, OnRButtonUp},
                              {MOUSE_MIDDLE, OnMButtonDown, OnMButtonUp}};
    const ButtonScript scripts[] = {
        {"hold and release",
         {{true, false, INPUT_PRESSED},
          {false, false, INPUT_HELD},
          {false, false, INPUT_HELD},
          {false, true, INPUT_RELEASED},
          {false, false, INPUT_UP}}},
        {"click within one frame is never pressed",
         {{true, true, INPUT_RELEASED}, {false, false, INPUT_UP}, {false, false, INPUT_UP}}},
        {"second press of a double click is a press",
         {{true, true, INPUT_RELEASED}, {true, false, INPUT_PRESSED}, {false, true, INPUT_RELEASED}}},
        {"press while held starts over",
         {{true, false, INPUT_PRESSED}, {false, false, INPUT_HELD}, {true, false, INPUT_PRESSED}}},
    };
    for (const Button& b : buttons) {
        for (const ButtonScript& script : scripts) {
            // A new manager for each script, since a script may end with its button still down.
            InputManager input;
            int frame = 0;
            for (const ButtonStep& step : script.steps) {
                if (step.down) b.down(&input, nullptr, 0, Point(0, 0));
                // The release goes last when a step has both, as in a real click; the last message
                // before the frame decides what the frame shows.
                if (step.up) b.up(&input, nullptr, 0, Point(0, 0));
                input.Update(1);
                EXPECT_EQ(input.Variables().buttons[b.index].state, step.expected)
                    << script.name << ", button " << b.index << ", frame " << frame;
                ++frame;
            }
        }
    }
}

// Update returns 1 when a state moved during the frame and 0 when none did. Holding a button is
// therefore reported twice, on the press and on the step to held, and then no more.
TEST_F(InputManagerTest, UpdateReportsChangesOnly) {
    InputManager input;
    EXPECT_EQ(input.Update(1), 0);
    OnRButtonDown(&input, nullptr, 0, Point(0, 0));
    EXPECT_EQ(input.Update(1), 1);  // up -> pressed
    EXPECT_EQ(input.Update(1), 1);  // pressed -> held
    EXPECT_EQ(input.Update(1), 0);
}

TEST_F(InputManagerTest, ButtonEventFlagLastsOneFrameAfterTheMessage) {
    InputManager input;
    OnLButtonDown(&input, nullptr, 0, Point(0, 0));
    // The handler sets the flag at once, before a frame has run. The first Update must leave it
    // standing so that the frame handling the message can still see it; the second one clears it.
    EXPECT_EQ(input.Variables().buttonEvent, 1u);
    input.Update(1);
    EXPECT_EQ(input.Variables().buttonEvent, 1u);
    input.Update(1);
    EXPECT_EQ(input.Variables().buttonEvent, 0u);
}

TEST_F(InputManagerTest, PhysicalLeftPressWithoutMessageStillCounts) {
    InputManager input;
    // The host knows the button is down, but the message was never dispatched.
    headless::MouseButton(WM_LBUTTONDOWN, 10, 10);
    // The inactive frame comes first on purpose: it must neither show the press nor use it up,
    // because the active frame after it still has to find it.
    input.Update(0);
    EXPECT_EQ(input.Variables().buttons[MOUSE_LEFT].state, INPUT_UP);  // not while inactive
    input.Update(1);
    EXPECT_EQ(input.Variables().buttons[MOUSE_LEFT].state, INPUT_PRESSED);
    // No handler ran, so Update itself has to record the down event along with the state.
    EXPECT_EQ(input.Variables().buttons[MOUSE_LEFT].event, BUTTON_EVENT_DOWN);
}

TEST_F(InputManagerTest, KeysFollowTheirStateMachine) {
    InputManager input;
    // Tapped for one frame: released shows.
    headless::KeyDown(VK_SPACE);
    input.Update(1);
    EXPECT_EQ(input.Key(VK_SPACE), INPUT_PRESSED);
    headless::KeyUp(VK_SPACE);
    input.Update(1);
    EXPECT_EQ(input.Key(VK_SPACE), INPUT_RELEASED);
    input.Update(1);
    EXPECT_EQ(input.Key(VK_SPACE), INPUT_UP);

    // Held longer: straight back to up.
    headless::KeyDown(VK_RETURN);
    input.Update(1);
    input.Update(1);
    EXPECT_EQ(input.Key(VK_RETURN), INPUT_HELD);
    // From held, a key goes up without passing through INPUT_RELEASED. Mouse buttons differ: their
    // script goes from held to released and then up.
    headless::KeyUp(VK_RETURN);
    input.Update(1);
    EXPECT_EQ(input.Key(VK_RETURN), INPUT_UP);
}

// A waiting loop may sleep through frames only when the next one would see
// nothing new: every press, release, turn or move is seen by a frame first.
TEST_F(InputManagerTest, AllUpOnlyOnceEveryChangeHasBeenSeen) {
    // A whole frame needs both calls: Update advances buttons and keys, UpdateMouse takes in the
    // movement and lets the wheel step expire.
    auto frame = [](InputManager& in) {
        in.Update(1);
        in.UpdateMouse();
    };
    const struct Case {
        const char* what;
        // A null up marks a change that has no release, such as a wheel turn; the held and
        // released checks are then skipped.
        std::function<void(InputManager&)> down, up;
        // Keys are read each frame; their message wakes the loop all the same.
        bool polled = false;
    } cases[] = {
        {"the left button", [](InputManager& in) { OnLButtonDown(&in, nullptr, 0, Point(5, 5)); },
         [](InputManager& in) { OnLButtonUp(&in, nullptr, 0, Point(5, 5)); }},
        {"the right button", [](InputManager& in) { OnRButtonDown(&in, nullptr, 0, Point(5, 5)); },
         [](InputManager& in) { OnRButtonUp(&in, nullptr, 0, Point(5, 5)); }},
        {"a key", [](InputManager&) { headless::KeyDown(VK_CONTROL); },
         [](InputManager&) { headless::KeyUp(VK_CONTROL); }, true},
        {"the wheel", [](InputManager& in) { OnMouseWheel(&in, nullptr, WheelParam(-120), 0); }, nullptr},
        {"a mouse move", [](InputManager& in) { OnMouseMove(&in, nullptr, 0, Point(40, 30)); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case asks for the headless host again.
        host::UseHeadless();
        InputManager input;
        // Gives the manager a known position equal to the one the button messages carry, so that
        // the button cases involve no movement of their own.
        OnMouseMove(&input, nullptr, 0, Point(5, 5));
        for (int i = 0; i < 3; ++i) frame(input);
        ASSERT_TRUE(input.AllUp());
        c.down(input);
        // A key changes only in the host, and the manager cannot know of it until Update reads it,
        // so nothing is claimed before the frame.
        if (!c.polled) {
            EXPECT_FALSE(input.AllUp()) << "before the frame that sees it";
        }
        frame(input);
        // The frame that takes in the change must still count as busy, or a loop could go to sleep
        // before anyone has reacted to it.
        EXPECT_FALSE(input.AllUp());
        if (c.up) {
            // Three frames take the press on to held, which must keep AllUp false although nothing
            // changes any more.
            for (int i = 0; i < 3; ++i) frame(input);
            EXPECT_FALSE(input.AllUp()) << "held";
            c.up(input);
            if (!c.polled) {
                EXPECT_FALSE(input.AllUp()) << "released, not yet seen";
            }
        }
        // Enough frames for a released button to go through released to up and for its event flag,
        // the wheel step and the movement to expire.
        for (int i = 0; i < 4; ++i) frame(input);
        EXPECT_TRUE(input.AllUp());
    }
}

TEST_F(InputManagerTest, InactiveWindowReadsKeysUpButKeepsMouseButtons) {
    InputManager input;
    headless::KeyDown(VK_CONTROL);
    OnLButtonDown(&input, nullptr, 0, Point(0, 0));
    input.Update(1);
    input.Update(1);
    ASSERT_EQ(input.Key(VK_CONTROL), INPUT_HELD);
    ASSERT_EQ(input.Variables().buttons[MOUSE_LEFT].state, INPUT_HELD);
    // CONTROL is still down in the host, yet an inactive frame reads it as up. The button keeps
    // its state, since no release message has come.
    input.Update(0);
    EXPECT_EQ(input.Key(VK_CONTROL), INPUT_UP);
    EXPECT_EQ(input.Variables().buttons[MOUSE_LEFT].state, INPUT_HELD);
}

// The wheel messages of one case and the values expected after the last of them. The step comes
// from the last message alone, while the sum adds up the step after each message.
struct WheelCase {
    const char* name;
    u16 mode;
    std::vector<int> deltas;  // one frame
    i32 step, sum;
    u16 modeAfter;
    i32 divisorAfter;
};

// In one-step mode only the sign of the delta counts, so 360 gives 1. A zero delta keeps the
// earlier step, and the sum adds it again: 1 + 1 = 2. Standard mode divides by 120 and truncates
// toward zero, so -119 gives 0; 240, 120 and -360 give 2, 1 and -3, which leaves a sum of 0.
TEST_F(InputManagerTest, WheelModes) {
    // In calibrate mode the first message only picks the divisor and adds no step. A delta of 40
    // makes the divisor 40, and the next message gives 80 / 40 = 2, so step and sum are both 2.
    // The sign is dropped for the divisor: -30 gives 30, then -90 / 30 = -3. A first delta of 240
    // or 0 leaves the divisor at 120 and ends in standard mode.
    const WheelCase cases[] = {
        {"one step per message", WHEEL_MODE_ONE_STEP, {360}, 1, 1, WHEEL_MODE_ONE_STEP, 120},
        {"one step backward", WHEEL_MODE_ONE_STEP, {-40}, -1, -1, WHEEL_MODE_ONE_STEP, 120},
        {"zero delta leaves the step", WHEEL_MODE_ONE_STEP, {120, 0}, 1, 2, WHEEL_MODE_ONE_STEP, 120},
        {"standard", WHEEL_MODE_STANDARD, {240}, 2, 2, WHEEL_MODE_STANDARD, 120},
        {"standard truncates", WHEEL_MODE_STANDARD, {-119}, 0, 0, WHEEL_MODE_STANDARD, 120},
        {"last message gives the step", WHEEL_MODE_STANDARD, {240, 120, -360}, -3, 0, WHEEL_MODE_STANDARD, 120},
        {"calibrate small", WHEEL_MODE_CALIBRATE, {40, 80}, 2, 2, WHEEL_MODE_DIVISOR, 40},
        {"calibrate negative", WHEEL_MODE_CALIBRATE, {-30, -90}, -3, -3, WHEEL_MODE_DIVISOR, 30},
        {"calibrate large", WHEEL_MODE_CALIBRATE, {240, 240}, 2, 2, WHEEL_MODE_STANDARD, 120},
        {"calibrate on a zero delta keeps the divisor", WHEEL_MODE_CALIBRATE, {0}, 0, 0, WHEEL_MODE_STANDARD, 120},
    };
    for (const WheelCase& c : cases) {
        InputManager input;
        input.SetWheelMode(c.mode);
        // The handler computes step and sum straight away, so no frame is needed before the
        // checks, and one would end the step.
        for (int delta : c.deltas) OnMouseWheel(&input, nullptr, WheelParam(delta), 0);
        EXPECT_EQ(input.Variables().wheelStep, c.step) << c.name;
        EXPECT_EQ(input.Variables().wheelSum, c.sum) << c.name;
        EXPECT_EQ(input.Variables().wheelMode, c.modeAfter) << c.name;
        EXPECT_EQ(input.Variables().wheelDivisor, c.divisorAfter) << c.name;
    }
}

TEST_F(InputManagerTest, SetWheelModeIgnoresUnknownModes) {
    InputManager input;
    // Calibrating on 60 leaves a mode and a divisor that both differ from a new manager's, so any
    // reset by the unknown mode would show.
    input.SetWheelMode(WHEEL_MODE_CALIBRATE);
    OnMouseWheel(&input, nullptr, WheelParam(60), 0);
    ASSERT_EQ(input.Variables().wheelDivisor, 60);
    input.SetWheelMode(7);
    EXPECT_EQ(input.Variables().wheelMode, WHEEL_MODE_DIVISOR);
    EXPECT_EQ(input.Variables().wheelDivisor, 60);
    input.SetWheelMode(WHEEL_MODE_DIVISOR);  // a known mode resets the divisor
    EXPECT_EQ(input.Variables().wheelDivisor, 120);
}

TEST_F(InputManagerTest, WheelStepLastsOneFrame) {
    InputManager input;
    OnMouseWheel(&input, nullptr, WheelParam(-120), 0);
    input.UpdateMouse();
    // WheelTurned(1) asks about a backward turn, which is a negative step, so WheelTurned(0) must
    // not report it.
    EXPECT_EQ(input.WheelTurned(1), 1);
    EXPECT_EQ(input.WheelTurned(0), 0);
    input.UpdateMouse();
    EXPECT_EQ(input.Variables().wheelStep, 0);
    EXPECT_EQ(input.WheelTurned(1), 0);
    // Only the step expires with the frame; the sum keeps the turn.
    EXPECT_EQ(input.Variables().wheelSum, -1);
}

TEST_F(InputManagerTest, MousePositionInDesignCoordinates) {
    struct Case {
        const char* name;
        i16 offsetX, offsetY;
        float scaleX, scaleY;
        int x, y;
        i32 designX, designY;
    };
    // The offset is added before scaling, and the product is truncated toward zero. The last row
    // tells the order apart: (-8 - 40) * 1.25 = -60, while scaling first would give -50. In the
    // scaled row 101 * 0.5 = 50.5 becomes 50. Negative positions also need each 16-bit half read
    // as signed, or -10 would arrive as 65526.
    const Case cases[] = {
        {"identity", 0, 0, 1.0f, 1.0f, 100, 200, 100, 200},
        {"offset", 5, -3, 1.0f, 1.0f, 100, 200, 105, 197},
        {"scaled", 0, 0, 0.5f, 2.0f, 101, 50, 50, 100},
        {"left of the window, scaled", 0, 0, 1.5f, 1.5f, -10, -20, -15, -30},
        {"above the window with offset", 0, -40, 1.25f, 1.25f, 0, -8, 0, -60},
    };
    for (const Case& c : cases) {
        InputManager input;
        // Offset and scale must be set before the message, because the handler stores the
        // converted position at once.
        input.Variables().mouseOffsetX = c.offsetX;
        input.Variables().mouseOffsetY = c.offsetY;
        input.Variables().mouseScaleX = c.scaleX;
        input.Variables().mouseScaleY = c.scaleY;
        OnMouseMove(&input, nullptr, 0, Point(c.x, c.y));
        EXPECT_EQ(input.Variables().mouseX, c.designX) << c.name;
        EXPECT_EQ(input.Variables().mouseY, c.designY) << c.name;
    }
}

TEST_F(InputManagerTest, MovementStartsAtTheFirstKnownPosition) {
    InputManager input;
    // -1 stands for a position not yet known. The first real position must not be measured against
    // it, or a move to 10 would count as a jump of 11.
    EXPECT_EQ(input.Variables().mouseX, -1);
    EXPECT_EQ(input.Variables().mouseY, -1);
    input.UpdateMouse();
    EXPECT_EQ(input.MouseDx(), 0);
    OnMouseMove(&input, nullptr, 0, Point(10, 10));
    input.UpdateMouse();
    EXPECT_EQ(input.MouseDx(), 0);
    EXPECT_EQ(input.MouseDy(), 0);
    OnMouseMove(&input, nullptr, 0, Point(15, 7));
    input.UpdateMouse();
    // Movement is the difference between the positions of two frames: 15 - 10 = 5 and 7 - 10 = -3.
    EXPECT_EQ(input.MouseDx(), 5);
    EXPECT_EQ(input.MouseDy(), -3);
}

TEST_F(InputManagerTest, PressInsideTheClientAreaCapturesTheMouse) {
    WindowDesc desc;
    desc.className = "input test";
    desc.title = "input test";
    desc.outerWidth = 800;
    desc.outerHeight = 600;
    WindowHandle window = CreateWindow(desc);
    ASSERT_NE(window, nullptr);
    InputManager input;
    // The manager is not attached to the window, so it has to be told the client size that a press
    // is compared with.
    input.SetClientSize(800, 600);

    struct Case {
        int x, y;
        bool captures;
    };
    // The far edge counts as inside, so (800, 600) captures, but x = 0 does not.
    const Case cases[] = {{1, 1, true}, {800, 600, true}, {0, 300, false}, {400, 601, false}, {-5, 10, false}};
    for (const Case& c : cases) {
        OnLButtonDown(&input, window, 0, Point(c.x, c.y));
        EXPECT_EQ(headless::CaptureWindow(), c.captures ? window : nullptr) << c.x << "," << c.y;
        // The release has to leave no capture behind, also when the press outside took none.
        OnLButtonUp(&input, window, 0, Point(c.x, c.y));
        EXPECT_EQ(headless::CaptureWindow(), nullptr);
    }
    DestroyWindow(window);
}

TEST_F(InputManagerTest, EachManagerHasItsOwnVariablesFromTheStart) {
    // Moves many values away from their defaults, so that state shared between managers would show
    // up in the fresh one.
    InputManager used;
    used.SetClientSize(800, 600);
    used.SetWheelMode(WHEEL_MODE_CALIBRATE);
    used.Variables().mouseOffsetX = 7;
    used.Variables().mouseScaleX = 2.0f;
    OnMouseMove(&used, nullptr, 0, Point(10, 10));
    OnRButtonDown(&used, nullptr, 0, Point(10, 10));
    OnMouseWheel(&used, nullptr, WheelParam(60), 0);

    // One made afterwards starts as if no window had existed.
    InputManager fresh;
    const InputVariables& v = fresh.Variables();
    EXPECT_EQ(v.mouseX, -1);
    EXPECT_EQ(v.mouseY, -1);
    EXPECT_EQ(v.buttons[MOUSE_RIGHT].event, BUTTON_EVENT_NONE);
    EXPECT_EQ(v.buttonEvent, 0u);
    EXPECT_EQ(v.wheelSum, 0);
    EXPECT_EQ(v.clientWidth, 0);
    EXPECT_EQ(v.clientHeight, 0);
    EXPECT_EQ(v.mouseOffsetX, 0);
    EXPECT_EQ(v.mouseScaleX, 1.0f);
    EXPECT_EQ(v.wheelMode, WHEEL_MODE_ONE_STEP);
    EXPECT_EQ(v.wheelDivisor, kWheelDefaultDivisor);

    // And the messages of one never reach the other.
    OnMouseMove(&fresh, nullptr, 0, Point(50, 60));
    // Still the position from its own message, (10 + 7) * 2 = 34, after the other manager has
    // moved to 50.
    EXPECT_EQ(used.Variables().mouseX, 34);
    EXPECT_EQ(fresh.Variables().mouseX, 50);
    fresh.Update(1);
    // The right press is still waiting in the first manager; a frame of the second must not pick
    // it up.
    EXPECT_EQ(fresh.Variables().buttons[MOUSE_RIGHT].state, INPUT_UP);
    used.Update(1);
    EXPECT_EQ(used.Variables().buttons[MOUSE_RIGHT].state, INPUT_PRESSED);
}

}  // namespace
