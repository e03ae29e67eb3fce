#include "host/window/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/window/headless.h"

namespace hw = host::window;

namespace {

std::vector<std::string> g_unanswered;

void RecordUnanswered(const char* text, const char* caption) {
    g_unanswered.push_back(std::string(caption) + "|" + text);
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        g_unanswered.clear();
    }
};

TEST_F(MessageBoxTest, AnswersComeFromTheQueueAndEachBoxIsRecorded) {
    hw::headless::QueueAnswer(hw::IDNO);
    hw::headless::QueueAnswer(hw::IDOK);
    EXPECT_EQ(hw::headless::QueuedAnswers(), 2);

    // "[ title ]を終了してもよろしいですか？" / "確認"
    const char* quit =
        "[ t ]\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5"
        "\x82\xb7\x82\xa9\x81\x48";
    EXPECT_EQ(hw::MessageBox(nullptr, quit, "\x8a\x6d\x94\x46", hw::MB_YESNO | hw::MB_ICONQUESTION), hw::IDNO);
    EXPECT_EQ(hw::MessageBox(nullptr, "second", "ERROR", hw::MB_OK), hw::IDOK);
    EXPECT_EQ(hw::headless::QueuedAnswers(), 0);

    ASSERT_EQ(hw::headless::BoxCount(), 2);
    hw::headless::ShownBox first = hw::headless::Box(0);
    EXPECT_STREQ(first.text, quit);
    EXPECT_STREQ(first.caption, "\x8a\x6d\x94\x46");
    EXPECT_EQ(first.style, hw::MB_YESNO | hw::MB_ICONQUESTION);
    EXPECT_EQ(first.answer, hw::IDNO);
    EXPECT_STREQ(hw::headless::Box(1).caption, "ERROR");
    EXPECT_STREQ(hw::headless::Box(2).text, "") << "past the end: an empty record";
    EXPECT_TRUE(g_unanswered.empty());
}

TEST_F(MessageBoxTest, RecordedTextsStayValidWhileMoreBoxesAreShown) {
    hw::headless::QueueAnswer(hw::IDOK);
    hw::MessageBox(nullptr, "first", "c", hw::MB_OK);
    const char* text = hw::headless::Box(0).text;
    for (int i = 0; i < 64; ++i) {
        hw::headless::QueueAnswer(hw::IDOK);
        hw::MessageBox(nullptr, "later", "c", hw::MB_OK);
    }
    EXPECT_STREQ(text, "first");
}

TEST_F(MessageBoxTest, AnUnansweredBoxCallsTheHookAndTakesItsEscapeAnswer) {
    hw::headless::SetUnansweredHook(&RecordUnanswered);
    const struct {
        u32 style;
        int answer;
    } cases[] = {
        {hw::MB_OK, hw::IDOK},
        {hw::MB_OKCANCEL, hw::IDCANCEL},
        {hw::MB_YESNO, hw::IDNO},
        {hw::MB_YESNOCANCEL, hw::IDCANCEL},
        {hw::MB_RETRYCANCEL, hw::IDCANCEL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hw::MessageBox(nullptr, "text", "caption", c.style | hw::MB_DEFBUTTON2), c.answer) << c.style;
    }
    ASSERT_EQ(g_unanswered.size(), std::size(cases));
    EXPECT_EQ(g_unanswered[0], "caption|text");
    EXPECT_EQ(hw::headless::Box(2).answer, hw::IDNO);
}

TEST_F(MessageBoxTest, CustomButtonsAnswerTheirIdsAndEscapeWithoutAnAnswer) {
    const hw::BoxButton buttons[] = {{1008, "\x8d\x58\x90\x56"}, {hw::IDCANCEL, "Cancel"}};  // 更新
    hw::headless::QueueAnswer(1008);
    EXPECT_EQ(hw::MessageBoxButtons(nullptr, "update?", "caption", buttons, 2, 1008, hw::IDCANCEL), 1008);
    hw::headless::SetUnansweredHook(&RecordUnanswered);
    EXPECT_EQ(hw::MessageBoxButtons(nullptr, "update?", "caption", buttons, 2, 1008, hw::IDCANCEL), hw::IDCANCEL);
    EXPECT_EQ(g_unanswered.size(), 1u);
    ASSERT_EQ(hw::headless::BoxCount(), 2);
    EXPECT_STREQ(hw::headless::Box(0).text, "update?");
    EXPECT_EQ(hw::headless::Box(1).answer, hw::IDCANCEL);
}

TEST_F(MessageBoxTest, NullTextsAreShownEmpty) {
    hw::headless::QueueAnswer(hw::IDOK);
    EXPECT_EQ(hw::MessageBox(nullptr, nullptr, nullptr, hw::MB_OK), hw::IDOK);
    EXPECT_STREQ(hw::headless::Box(0).text, "");
    EXPECT_STREQ(hw::headless::Box(0).caption, "");
}

TEST_F(MessageBoxTest, UseHeadlessClearsAnswersRecordsAndHook) {
    hw::headless::QueueAnswer(hw::IDYES);
    hw::headless::SetUnansweredHook(&RecordUnanswered);
    hw::MessageBox(nullptr, "x", "y", hw::MB_YESNO);
    host::UseHeadless();
    EXPECT_EQ(hw::headless::BoxCount(), 0);
    hw::headless::QueueAnswer(hw::IDOK);
    host::UseHeadless();
    EXPECT_EQ(hw::headless::QueuedAnswers(), 0);
    // The default hook is back: a forgotten answer ends the test run loudly.
    EXPECT_DEATH(hw::MessageBox(nullptr, "forgotten", "caption", hw::MB_OK), "forgotten");
}

}  // namespace
