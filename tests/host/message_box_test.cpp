#include "host/window/message_box.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/sjis.h"
#include "host/window/headless.h"

namespace hw = host::window;

namespace {

// Filled by RecordUnanswered, a plain function that needs a global to write to, and emptied before
// each test.
std::vector<std::string> g_unanswered;

void RecordUnanswered(const char* text, const char* caption) {
    g_unanswered.push_back(std::string(caption) + "|" + text);
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the queue, the records and the hook, so nothing a test leaves behind reaches the
        // next one.
        host::UseHeadless();
        g_unanswered.clear();
    }
};

TEST_F(MessageBoxTest, AnswersComeFromTheQueueAndEachBoxIsRecorded) {
    // Answers are used in the order they were queued: the first box gets IDNO and the second IDOK.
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
    // Keeps the bare pointer while 64 more boxes are recorded, so storage that moved its texts
    // when growing would leave it dangling.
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
        // The extra default-button bits must not disturb the button set. They also tell the two
        // rules apart: in a Yes, No, Cancel box the second button is No, yet the answer must be
        // Cancel.
        EXPECT_EQ(hw::MessageBox(nullptr, "text", "caption", c.style | hw::MB_DEFBUTTON2), c.answer) << c.style;
    }
    // The hook must run exactly once for each box.
    ASSERT_EQ(g_unanswered.size(), std::size(cases));
    EXPECT_EQ(g_unanswered[0], "caption|text");
    // The third case is the Yes and No box; its record holds the answer that stood in.
    EXPECT_EQ(hw::headless::Box(2).answer, hw::IDNO);
}

TEST_F(MessageBoxTest, CustomButtonsAnswerTheirIdsAndEscapeWithoutAnAnswer) {
    const hw::BoxButton buttons[] = {{1008, "\x8d\x58\x90\x56"}, {hw::IDCANCEL, "Cancel"}};  // 更新
    hw::headless::QueueAnswer(1008);
    // After the button count come two ids, 1008 and IDCANCEL. The queued answer wins here; the
    // same call without one returns the last id, not the first.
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
    // Null texts are accepted, and the records hold empty strings instead of null pointers.
    EXPECT_EQ(hw::MessageBox(nullptr, nullptr, nullptr, hw::MB_OK), hw::IDOK);
    EXPECT_STREQ(hw::headless::Box(0).text, "");
    EXPECT_STREQ(hw::headless::Box(0).caption, "");
}

// A box counts as an error by its icon or by a caption with the word for error in English, in
// either of the spellings shown, or in Japanese. The icon has to be compared as a whole value,
// since warning is 0x30 and error is 0x10. The caption has to be searched by characters: in 88 83
// 47 the bytes 83 47 look like the first letter of the word, but 83 is the second half of another
// character.
TEST_F(MessageBoxTest, ErrorBoxesAlsoGoToStderrInUtf8) {
    const struct {
        u32 style;
        const char* caption;
        bool error;
    } cases[] = {
        {hw::MB_OK | hw::MB_ICONERROR, "Notice", true},
        {hw::MB_YESNO | hw::MB_ICONERROR, "", true},
        {hw::MB_OK | hw::MB_ICONWARNING, "Notice", false},  // shares a bit with the error icon
        {hw::MB_OK | hw::MB_ICONINFORMATION, "Notice", false},
        {hw::MB_OK, "\x83\x47\x83\x89\x81\x5b", true},                          // エラー
        {hw::MB_OK, "\x8f\x89\x8a\xfa\x89\xbb\x83\x47\x83\x89\x81\x5b", true},  // 初期化エラー
        {hw::MB_OK, "ERROR", true},
        {hw::MB_OK, "Script Error", true},
        {hw::MB_OK, "Display Change Error!!", true},
        {hw::MB_OK, "\x8a\x6d\x94\x46", false},  // 確認
        // The bytes of エラー across character boundaries, and "rror" after テ,
        // whose trail byte is an 'e': neither is the word.
        {hw::MB_OK, "\x88\x83\x47\x83\x89\x81\x5b", false},
        {hw::MB_OK, "\x83\x65rror", false},
    };
    for (const auto& c : cases) {
        // Each box needs its own answer, because the default hook for an unanswered one ends the
        // process.
        hw::headless::QueueAnswer(hw::IDOK);
        testing::internal::CaptureStderr();
        hw::MessageBox(nullptr, "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67 failed", c.caption, c.style);  // スクリプト
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.error) {
            // The line is caption, colon, text and one newline, both parts converted to UTF-8.
            EXPECT_EQ(err, host::sys::SjisToUtf8(c.caption) +
                               ": \xe3\x82\xb9\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x97\xe3\x83\x88 failed\n")
                << c.caption;
        } else {
            EXPECT_EQ(err, "") << c.caption;
        }
    }
    // Boxes with buttons of their own too, by their caption.
    const hw::BoxButton ok[] = {{hw::IDOK, "OK"}};
    hw::headless::QueueAnswer(hw::IDOK);
    testing::internal::CaptureStderr();
    hw::MessageBoxButtons(nullptr, "two\nlines", "ERROR", ok, 1, hw::IDOK, hw::IDOK);
    // Line breaks inside the text are kept as they are.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: two\nlines\n");
}

TEST_F(MessageBoxTest, AnAnswerNobodyChoseIsReportedSo) {
    bool chosen = false;
    hw::headless::QueueAnswer(hw::IDYES);
    EXPECT_EQ(hw::MessageBox(nullptr, "q", "c", hw::MB_YESNO, &chosen), hw::IDYES);
    EXPECT_TRUE(chosen);
    hw::headless::SetUnansweredHook(&RecordUnanswered);
    // The flag is still true from the call before, so reading false shows that it was written.
    EXPECT_EQ(hw::MessageBox(nullptr, "q", "c", hw::MB_YESNO, &chosen), hw::IDNO);
    EXPECT_FALSE(chosen);
    const hw::BoxButton buttons[] = {{1008, "Update"}, {hw::IDCANCEL, "Cancel"}};
    // Set to true again, for the same reason, before the call with custom buttons.
    chosen = true;
    EXPECT_EQ(hw::MessageBoxButtons(nullptr, "u", "c", buttons, 2, 1008, hw::IDCANCEL, &chosen), hw::IDCANCEL);
    EXPECT_FALSE(chosen);
}

// The real backend on a machine with neither display nor terminal: the text
// goes to stderr (once, for an error box) and the escape answer stands in.
TEST_F(MessageBoxTest, WithoutDisplayOrTerminalTheTextGoesToStderr) {
    const struct {
        u32 style;
        const char* caption;
        int answer;
    } cases[] = {
        {hw::MB_YESNO | hw::MB_ICONQUESTION, "\x8a\x6d\x94\x46", hw::IDNO},
        {hw::MB_OKCANCEL, "Setup", hw::IDCANCEL},
        {hw::MB_OK | hw::MB_ICONERROR, "Broken", hw::IDOK},
    };
    for (const auto& c : cases) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // The child gives up its terminal and its stderr, which the test process itself must keep.
        pid_t pid = fork();
        if (pid == 0) {
            setsid();  // no controlling terminal from here on
            dup2(out[1], STDERR_FILENO);
            // With a video driver name that SDL doesn't know, no display can be opened.
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            hw::headless::Use(host::Backend::Real);
            bool chosen = true;
            const int answer = hw::MessageBox(nullptr, "text", c.caption, c.style, &chosen);
            // Both checks travel back in the exit code, since a failed EXPECT in the child would
            // not reach the parent. _exit skips the exit handlers and stream buffers copied from
            // the parent.
            _exit(answer == c.answer && !chosen ? 0 : 1);
        }
        // The parent must close its own write end, or the read loop would never see the end of the
        // pipe.
        close(out[1]);
        std::string err;
        char buf[256];
        // Reading comes before waitpid, because a child blocked on a full pipe would never exit.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
        close(out[0]);
        // Starts as a value that is not a normal exit, so a failing waitpid can't pass the check.
        int status = 1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.caption;
        EXPECT_EQ(err, host::sys::SjisToUtf8(c.caption) + ": text\n");
    }
}

TEST_F(MessageBoxTest, UseHeadlessClearsAnswersRecordsAndHook) {
    hw::headless::QueueAnswer(hw::IDYES);
    hw::headless::SetUnansweredHook(&RecordUnanswered);
    // Leaves one record behind and uses the hook, so the reset below has both to clear.
    hw::MessageBox(nullptr, "x", "y", hw::MB_YESNO);
    host::UseHeadless();
    EXPECT_EQ(hw::headless::BoxCount(), 0);
    hw::headless::QueueAnswer(hw::IDOK);
    // Drops an answer that was not used, which would otherwise answer the box below and keep it
    // from ending the process.
    host::UseHeadless();
    EXPECT_EQ(hw::headless::QueuedAnswers(), 0);
    // The default hook is back: a forgotten answer ends the test run loudly.
    EXPECT_DEATH(hw::MessageBox(nullptr, "forgotten", "caption", hw::MB_OK), "forgotten");
}

}  // namespace
