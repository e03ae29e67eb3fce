/*
 * Checks how a question is answered on a terminal instead of in a message box. ParseTerminalAnswer
 * turns one typed line into the id of a choice, by number, keyword, keyword prefix or label, and
 * an empty line gives the default. AskOnTerminal is only tried without a terminal, where it has to
 * report that nobody was asked.
 */
#include "host/window/detail/terminal_question.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/window/constants.h"

namespace hw = host::window;

namespace {

// Numbers typed by the user follow this order, starting at 1. The columns are the id returned, the
// label shown and the keyword.
const hw::TerminalChoice kYesNoCancel[] = {
    {hw::IDYES, "\xe3\x81\xaf\xe3\x81\x84", "yes"},  // はい
    {hw::IDNO, "\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88", "no"},
    {hw::IDCANCEL, "Cancel", "cancel"},
};

TEST(TerminalQuestionTest, ReadsNumbersWordsPrefixesAndLabels) {
    const struct {
        const char* line;
        bool ok;
        int answer;
    } cases[] = {
        {"1", true, hw::IDYES},
        {" 2 \r", true, hw::IDNO},
        {"3\n", true, hw::IDCANCEL},
        {"YES", true, hw::IDYES},
        {"y", true, hw::IDYES},
        {"n", true, hw::IDNO},
        {"ca", true, hw::IDCANCEL},
        {"\xe3\x81\xaf\xe3\x81\x84", true, hw::IDYES},
        {"cancel", true, hw::IDCANCEL},
        {"", true, hw::IDNO},  // the default
        {"   ", true, hw::IDNO},
        {"0", false, 0},
        {"4", false, 0},
        {"99999999999", false, 0},
        {"yess", false, 0},
        {"maybe", false, 0},
        {"-1", false, 0},
    };
    for (const auto& c : cases) {
        int answer = 0;
        EXPECT_EQ(hw::ParseTerminalAnswer(c.line, kYesNoCancel, 3, hw::IDNO, &answer), c.ok) << '"' << c.line << '"';
        // The answer is compared only where parsing succeeded; a refused line is judged by the
        // return value alone.
        if (c.ok) {
            EXPECT_EQ(answer, c.answer) << '"' << c.line << '"';
        }
    }
}

TEST(TerminalQuestionTest, AmbiguousPrefixesAndMissingDefaultsAreRefused) {
    // "re" begins both keywords and is refused, while "retu" fits only the second. The third
    // choice has no keyword, so only its number or its whole label picks it.
    const hw::TerminalChoice choices[] = {{1, "Retry", "retry"}, {2, "Return", "return"}, {1008, "Update", nullptr}};
    int answer = 0;
    EXPECT_FALSE(hw::ParseTerminalAnswer("re", choices, 3, 0, &answer));
    EXPECT_TRUE(hw::ParseTerminalAnswer("retu", choices, 3, 0, &answer));
    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(hw::ParseTerminalAnswer("", choices, 3, 77, &answer)) << "default is none of the choices";
    EXPECT_TRUE(hw::ParseTerminalAnswer("update", choices, 3, 0, &answer)) << "label without keyword";
    EXPECT_EQ(answer, 1008);
    EXPECT_FALSE(hw::ParseTerminalAnswer("up", choices, 3, 0, &answer)) << "labels match whole";
    EXPECT_FALSE(hw::ParseTerminalAnswer("1", nullptr, 0, 0, &answer));
}

TEST(TerminalQuestionTest, NoTerminalIsNoAnswer) {
    // Losing the controlling terminal cannot be undone here, so a child does it. A forked child
    // does not lead a process group, which setsid requires.
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal from here on
        // -5 is the id of no choice, so the check below shows that the variable was left alone.
        int answer = -5;
        const bool asked = hw::AskOnTerminal("caption", "text", kYesNoCancel, 3, hw::IDYES, &answer);
        _exit(!asked && answer == -5 ? 0 : 1);
    }
    // If waitpid failed, this value would not read as a normal exit and the test would fail.
    int status = 1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
