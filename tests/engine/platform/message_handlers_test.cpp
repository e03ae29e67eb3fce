#include "engine/platform/message_handlers.h"

#include <gtest/gtest.h>

#include "host/sys/backend.h"

using namespace host::window;

namespace {

int gCallsA = 0, gCallsB = 0;
iptr_t HandlerA(WindowHandle, uptr_t, iptr_t) {
    ++gCallsA;
    return 11;
}
iptr_t HandlerB(WindowHandle, uptr_t wparam, iptr_t lparam) {
    ++gCallsB;
    return static_cast<iptr_t>(wparam) + lparam;
}

class MessageHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        FreeMessageHandlers();
        gWindowActive = 1;
        gCallsA = gCallsB = 0;
    }
    void TearDown() override { FreeMessageHandlers(); }
};

TEST_F(MessageHandlersTest, RegisteringAgainReplacesTheHandler) {
    SetMessageHandler(WM_KEYDOWN, HandlerA);
    SetMessageHandler(WM_CLOSE, HandlerA);
    ASSERT_EQ(MessageHandlerCount(), 2);
    EXPECT_EQ(SetMessageHandler(WM_KEYDOWN, HandlerB), 1);
    EXPECT_EQ(MessageHandlerCount(), 2);
    EXPECT_EQ(FindMessageHandler(WM_KEYDOWN), &HandlerB);
    EXPECT_EQ(FindMessageHandler(WM_CLOSE), &HandlerA);

    EXPECT_EQ(GameWindowProc(nullptr, WM_KEYDOWN, 3, 4), 7);
    EXPECT_EQ(GameWindowProc(nullptr, WM_CLOSE, 0, 0), 11);
    EXPECT_EQ(gCallsA, 1);
    EXPECT_EQ(gCallsB, 1);
}

TEST_F(MessageHandlersTest, UnhandledMessagesGoToTheDefault) {
    SetMessageHandler(WM_KEYDOWN, HandlerA);
    EXPECT_EQ(GameWindowProc(nullptr, WM_CHAR, 'a', 0), DefWindowProc(nullptr, WM_CHAR, 'a', 0));
    EXPECT_EQ(gCallsA, 0);
}

TEST_F(MessageHandlersTest, ActivationSetsTheFlagAndStillReachesTheHandler) {
    SetMessageHandler(WM_ACTIVATE, HandlerA);
    struct Case {
        uptr_t wparam;
        u32 active;
    };
    // Only the low word counts.
    const Case cases[] = {{WA_INACTIVE, 0}, {1, 1}, {0x10000, 0}, {2, 1}, {0x20000 | 1, 1}};
    for (const Case& c : cases) {
        GameWindowProc(nullptr, WM_ACTIVATE, c.wparam, 0);
        EXPECT_EQ(gWindowActive, c.active) << c.wparam;
    }
    EXPECT_EQ(gCallsA, 5);
}

TEST_F(MessageHandlersTest, DestroyPostsQuit) {
    GameWindowProc(nullptr, WM_DESTROY, 0, 0);
    Message msg;
    bool sawQuit = false;
    while (PeekMessage(&msg)) sawQuit = sawQuit || msg.message == WM_QUIT;
    EXPECT_TRUE(sawQuit);
}

}  // namespace
