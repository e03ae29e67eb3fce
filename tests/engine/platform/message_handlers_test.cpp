/*
 * Checks the table that maps a message number to a handler and its context. Two small handlers are
 * registered, found again and called through their entries; their return values tell which one
 * ran, and the counters tell with which context.
 */
#include "engine/platform/message_handlers.h"

#include <gtest/gtest.h>

using namespace host::window;

namespace {

// Each call adds to the counter its context points at.
iptr_t CountA(void* context, WindowHandle, uptr_t, iptr_t) {
    ++*static_cast<int*>(context);
    return 11;
}
// Returns the sum of both parameters to show that they arrive: 3 and 4 give 7, which cannot be
// taken for CountA's 11.
iptr_t SumB(void* context, WindowHandle, uptr_t wparam, iptr_t lparam) {
    ++*static_cast<int*>(context);
    return static_cast<iptr_t>(wparam) + lparam;
}

// Calls the entry with its own stored context; -1 stands for a message without a handler.
iptr_t Call(const MessageHandlerTable& table, u32 message, uptr_t wparam, iptr_t lparam) {
    const MessageHandlerEntry* entry = table.Find(message);
    return entry ? entry->handler(entry->context, nullptr, wparam, lparam) : -1;
}

TEST(MessageHandlerTable, RegisteringAgainReplacesHandlerAndContext) {
    MessageHandlerTable table;
    int first = 0, second = 0;
    EXPECT_EQ(table.Set(WM_KEYDOWN, CountA, &first), 1);
    EXPECT_EQ(table.Set(WM_CLOSE, CountA, &first), 1);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Set(WM_KEYDOWN, SumB, &second), 1);
    EXPECT_EQ(table.Count(), 2);
    ASSERT_NE(table.Find(WM_KEYDOWN), nullptr);
    EXPECT_EQ(table.Find(WM_KEYDOWN)->handler, &SumB);
    EXPECT_EQ(table.Find(WM_CLOSE)->handler, &CountA);

    EXPECT_EQ(Call(table, WM_KEYDOWN, 3, 4), 7);
    EXPECT_EQ(Call(table, WM_CLOSE, 0, 0), 11);
    // Only the WM_CLOSE call reached this counter, so the replaced entry took over the new context
    // too.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(table.Find(WM_CHAR), nullptr);
}

TEST(MessageHandlerTable, ClearEmptiesAndTheTableGrowsAgain) {
    MessageHandlerTable table;
    int calls = 0;
    // Forty different messages make the table grow well past a few entries.
    for (u32 m = WM_USER; m < WM_USER + 40; ++m) ASSERT_EQ(table.Set(m, CountA, &calls), 1);
    EXPECT_EQ(table.Count(), 40);
    EXPECT_NE(table.Find(WM_USER + 39), nullptr);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Find(WM_USER), nullptr);
    EXPECT_EQ(table.Set(WM_PAINT, CountA, &calls), 1);
    EXPECT_EQ(table.Count(), 1);
}

TEST(MessageHandlerTable, TwoTablesShareNothing) {
    MessageHandlerTable a, b;
    int calls = 0;
    a.Set(WM_KEYDOWN, CountA, &calls);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Find(WM_KEYDOWN), nullptr);
    b.Set(WM_KEYDOWN, SumB, &calls);
    EXPECT_EQ(a.Find(WM_KEYDOWN)->handler, &CountA);
    b.Clear();
    EXPECT_EQ(a.Count(), 1);
}

}  // namespace
