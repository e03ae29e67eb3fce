// The interpreter on scripts assembled for each test: batches, the call stack
// across scripts, the flow commands and the deferred picture queues.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// "スクリプトの最終端に到達しました。\n先頭から開始します。"
const char kEndOfScript[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x8d\xc5\x8f\x49\x92\x5b\x82\xc9\x93\x9e\x92\x42\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x42\n\x90\xe6\x93\xaa\x82\xa9\x82\xe7\x8a\x4a\x8e\x6e\x82\xb5\x82\xdc\x82\xb7"
    "\x81\x42";

class ScriptInterpreterTest : public ::testing::Test {
protected:
    // A fresh host, folder and game object.
    void Fresh() {
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
    }

    void Script(const std::string& name, const std::string& text) {
        std::string error;
        ASSERT_TRUE(h->AddScript(name, text, &error)) << name << ": " << error;
    }

    // The game object with "start" loaded.
    void Start(const std::string& start) {
        Script("start", start);
        ASSERT_EQ(Game().StartScript(), 1);
    }

    // One batch, as the frame runs it once something lets the script go on.
    void Batch() {
        Game().script.runFlag = 1;
        ASSERT_EQ(Game().RunScript(), 1);
        EXPECT_EQ(Game().script.runFlag, 0u);
    }

    GameSystem& Game() { return h->Game(); }
    const char* Name() { return Game().script.frame.name; }
    u32 Position() { return Game().script.frame.position; }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

// A script whose records stop at a text: "zero" at 0, label L at 1, "at L" at 2.
const char kOther[] =
    "text 0 \"zero\"\n"
    "label L\n"
    "text 0 \"at L\"\n";

TEST_F(ScriptInterpreterTest, ABatchEndsAtEachLineOfText) {
    Start("text 0 \"a\"\ntext 0 \"b\"\ntext 0 \"c\"\n");
    for (u32 i = 1; i <= 3; ++i) {
        Batch();
        EXPECT_EQ(Position(), i);
        // A batch sets its resume position to where it began.
        EXPECT_EQ(Game().script.frame.resumePosition, i - 1);
    }
    // Without anything to let it go on, the script stays where it stopped.
    EXPECT_EQ(Game().RunScript(), 0);
    EXPECT_EQ(Position(), 3u);
}

TEST_F(ScriptInterpreterTest, RunningOffTheEndIsReportedOnceAndHaltsUntilAScriptIsLoaded) {
    struct Case {
        const char* name;
        const char* script;
        int batchesBefore;  // batches that stop before the end
    } cases[] = {
        {"after its last record", "text 0 \"only\"\n", 1},
        {"without any stopping command", "system 99\nflow 40\n", 0},
        {"without records", "# nothing but a comment\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Start(c.script);
        for (int i = 0; i < c.batchesBefore; ++i) Batch();
        headless::QueueAnswer(IDOK);
        Batch();
        ASSERT_EQ(headless::BoxCount(), 1);
        EXPECT_STREQ(headless::Box(0).text, kEndOfScript);
        EXPECT_STREQ(headless::Box(0).caption, "Script Error");
        EXPECT_EQ(headless::Box(0).style, MB_OK);
        EXPECT_EQ(Position(), 0u);
        EXPECT_EQ(Game().script.frame.resumePosition, 0u);

        // Whatever would let the script go on, it stays stopped and silent.
        for (int i = 0; i < 5; ++i) {
            Game().script.runFlag = 1;
            EXPECT_EQ(Game().RunScript(), 0);
            EXPECT_EQ(Game().script.runFlag, 0u);
        }
        EXPECT_EQ(headless::BoxCount(), 1);
    }

    // A load starts it again, and so does the way back to the title.
    Fresh();
    Script("other", kOther);
    Start("text 0 \"a\"\n");
    Batch();
    headless::QueueAnswer(IDOK);
    Batch();
    ASSERT_EQ(Game().LoadScript("other"), 1);
    Batch();
    EXPECT_STREQ(Name(), "other");
    EXPECT_EQ(Position(), 1u);
    Batch();
    headless::QueueAnswer(IDOK);
    Batch();
    ASSERT_EQ(headless::BoxCount(), 2);
    Game().ReturnToTitle();
    Batch();
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 1u);
}

// Loops that never reach a stopping command, each run from the start of "start".
TEST_F(ScriptInterpreterTest, ALoopThatNeverStopsIsCutByItsWorkAndGoesOnInTheNextBatch) {
    std::string padding;
    for (int i = 0; i < 2000; ++i) padding += "system 99\n";
    const u32 loadsPerBatch = kBatchWorkLimit / kScriptLoadWork;
    struct Case {
        const char* name;
        std::string start;
        std::string other;  // script "b", when there is one
        u32 maxLoads;
        u32 maxSteps;
    } cases[] = {
        {"a label loop", "label a\nsystem 99\nflow 1 u8:1 u8:1 \"a\"\n", "", 0, kBatchWorkLimit},
        // The script loaded already is not read again.
        {"a jump to itself by name", "system 99\nflow 1 u8:1 u8:2 \"start\"\n", "", 0, kBatchWorkLimit},
        {"a call of itself by name", "system 99\nflow 2 u8:1 u8:2 \"start\"\n", "", 0, kBatchWorkLimit},
        {"two scripts jumping to each other", "flow 1 u8:1 u8:2 \"b\"\n", "flow 1 u8:1 u8:2 \"start\"\n", loadsPerBatch,
         loadsPerBatch},
        {"two scripts calling each other", "flow 2 u8:1 u8:2 \"b\"\n", "flow 2 u8:1 u8:2 \"start\"\n", loadsPerBatch,
         loadsPerBatch},
        {"a jump to a missing script", "label a\nflow 1 u8:1 u8:2 \"absent\"\nflow 1 u8:1 u8:1 \"a\"\n", "",
         loadsPerBatch, 3 * loadsPerBatch},
        // Each search passes the whole long script.
        {"a jump to a missing label", "label a\nflow 1 u8:1 u8:1 \"nowhere\"\nflow 1 u8:1 u8:1 \"a\"\n" + padding, "",
         0, kBatchWorkLimit / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (!c.other.empty()) Script("b", c.other);
        Start(c.start);
        for (int batch = 0; batch < 3; ++batch) {
            host::sys::headless::ClearDebugLog();
            Game().script.runFlag = 1;
            ASSERT_EQ(Game().RunScript(), 1);
            const ScriptBatch& b = Game().scriptBatch;
            EXPECT_EQ(b.cut, 1u);
            EXPECT_LE(b.loads, c.maxLoads);
            EXPECT_LE(b.steps, c.maxSteps);
            EXPECT_GT(b.steps, 1u);
            // The script is not done: it goes on in the next frame.
            EXPECT_EQ(Game().script.runFlag, 1u);
            EXPECT_NE(std::string(host::sys::headless::DebugLog()).find("batch cut after"), std::string::npos);
        }
        EXPECT_EQ(headless::BoxCount(), 0);
    }
}

TEST_F(ScriptInterpreterTest, ACutBatchKeepsItsResumePositionAndItsQueuedChanges) {
    Start("text 0 \"a\"\nlabel loop\nflow 1 u8:1 u8:1 \"loop\"\n");
    Batch();
    Game().script.runFlag = 1;
    ASSERT_EQ(Game().RunScript(), 1);
    ASSERT_EQ(Game().scriptBatch.cut, 1u);
    EXPECT_EQ(Game().script.frame.resumePosition, 1u);
    DeferredCommand change;
    change.Reset();
    change.delay = 1000;
    ASSERT_EQ(Game().script.QueueDeferredA(change), 1);
    ASSERT_EQ(Game().RunScript(), 1);
    EXPECT_EQ(Game().scriptBatch.cut, 1u);
    EXPECT_EQ(Game().script.frame.resumePosition, 1u);
    EXPECT_EQ(Game().script.queueACount, 1);
    // Queue A starts only when the batch has really ended.
    EXPECT_EQ(Game().script.queueAStarted, 0u);
}

TEST_F(ScriptInterpreterTest, ABatchIsCutByTheClock) {
    // Scripts of few but long records jumping to each other: each load takes
    // real time but far less work than the bound allows.
    std::string padding;
    for (int i = 0; i < 2000; ++i) padding += "system 99 z:4000\n";
    const u32 loadsByWork = kBatchWorkLimit / (kScriptLoadWork + 2001);
    Script("b", "flow 1 u8:1 u8:2 \"start\"\n" + padding);
    Start("flow 1 u8:1 u8:2 \"b\"\n" + padding);
    host::sys::headless::UseClock(host::Backend::Real);
    const u32 before = host::sys::TimeMs();
    Game().script.runFlag = 1;
    ASSERT_EQ(Game().RunScript(), 1);
    const u32 took = host::sys::TimeMs() - before;
    host::sys::headless::UseClock(host::Backend::Headless);
    EXPECT_EQ(Game().scriptBatch.cut, 1u);
    EXPECT_LT(Game().scriptBatch.loads, loadsByWork / 2);
    // The clock is read between records, so one load may run over the bound.
    EXPECT_LT(took, 1000u);
}

// Pictures that take long to load between a transition's preparation and the
// end of its batch: the clock may not cut there, the work bound still does.
TEST_F(ScriptInterpreterTest, APreparedTransitionIsNotCutFromItsStartByTheClock) {
    std::string padding;
    for (int i = 0; i < 2000; ++i) padding += "system 99 z:4000\n";
    Script("b", "flow 1 u8:1 u8:2 \"start\"\n" + padding);
    Start("flow 1 u8:1 u8:2 \"b\"\n" + padding);
    ASSERT_EQ(Game().transition.Prepare(TRANSITION_FADE, 0, 1), 1);
    host::sys::headless::UseClock(host::Backend::Real);
    Game().script.runFlag = 1;
    ASSERT_EQ(Game().RunScript(), 1);
    host::sys::headless::UseClock(host::Backend::Headless);
    EXPECT_EQ(Game().scriptBatch.cut, 1u);
    EXPECT_GE(Game().scriptBatch.work, kBatchWorkLimit) << "cut by its work, not by the clock";
    EXPECT_EQ(Game().transition.running, 0u) << "still waiting for its batch to end";
}

TEST_F(ScriptInterpreterTest, TheScriptLoadedAlreadyIsNotReadAgain) {
    h->Folder().AddFile("script/_var.txt", "[HSC]\r\nstart\r\n[END]\r\n");
    Start("text 0 \"a\"\ntext 0 \"b\"\n");
    ASSERT_TRUE(h->Folder().Remove("script/start.sct"));
    Game().variables.ClearSceneSeen("start");
    Game().script.frame.position = 2;
    Game().scriptBatch.loads = 0;
    EXPECT_EQ(Game().LoadScript("start"), 1);
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(Game().script.RecordCount(), 2);
    EXPECT_EQ(Game().scriptBatch.loads, 0u);
    // What a load does besides reading stays.
    EXPECT_EQ(Game().variables.IsSceneSeen("start"), 1);
}

TEST_F(ScriptInterpreterTest, GotoWithinAndBetweenScripts) {
    struct Case {
        const char* name;
        const char* gotoLine;
        const char* script;
        u32 position;
    } cases[] = {
        {"label here", "flow 1 u8:1 u8:1 \"here\"", "start", 4},
        {"script from its first record", "flow 1 u8:1 u8:2 \"other\"", "other", 1},
        {"script at a label", "flow 1 u8:2 u8:2 \"other,L\"", "other", 3},
        {"label ignored with one field", "flow 1 u8:1 u8:2 \"other,L\"", "other", 1},
        {"missing label: first record", "flow 1 u8:2 u8:2 \"other,nowhere\"", "other", 1},
        {"missing label here: next record", "flow 1 u8:1 u8:1 \"nowhere\"", "start", 2},
        {"missing script: next record", "flow 1 u8:1 u8:2 \"absent\"", "start", 2},
        {"unknown kind: next record", "flow 1 u8:1 u8:3 \"other\"", "start", 2},
        {"a name reaching outside the game", "flow 1 u8:1 u8:2 \"../outside\"", "start", 2},
        {"a rooted name", "flow 1 u8:1 u8:2 \"\\\\outside\"", "start", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Script("other", kOther);
        Script("outside", kOther);
        h->Folder().AddFile("outside.sct", h->Folder().ReadFile("script/outside.sct"));
        Start(std::string(c.gotoLine) + "\ntext 0 \"next\"\nlabel here\ntext 0 \"at here\"\n");
        Batch();
        EXPECT_STREQ(Name(), c.script);
        EXPECT_EQ(Position(), c.position);
        EXPECT_EQ(Game().script.Depth(), 0);
    }
}

TEST_F(ScriptInterpreterTest, CallsReturnAcrossScripts) {
    Script("sub", "text 0 \"in sub\"\nflow 3\n");
    Start("flow 2 u8:1 u8:2 \"sub\"\ntext 0 \"back\"\n");
    Batch();
    EXPECT_STREQ(Name(), "sub");
    EXPECT_EQ(Position(), 1u);
    ASSERT_EQ(Game().script.Depth(), 1);
    EXPECT_STREQ(Game().script.CallStackEntry(0)->name, "start");
    EXPECT_EQ(Game().script.CallStackEntry(0)->position, 1u);  // the record after the call

    Batch();
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 2u);
    EXPECT_EQ(Game().script.Depth(), 0);

    // A return with nothing to return to does nothing.
    EXPECT_EQ(Game().ReturnFromCall(), 0);
    EXPECT_STREQ(Name(), "start");
}

TEST_F(ScriptInterpreterTest, ACallIntoAMissingScriptStillPushes) {
    Start("flow 2 u8:1 u8:2 \"absent\"\ntext 0 \"next\"\n");
    Batch();
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 2u);
    EXPECT_EQ(Game().script.Depth(), 1);
}

TEST_F(ScriptInterpreterTest, ACallAtFullDepthJumpsWithoutPushing) {
    Script("sub", "flow 3\n");
    Start("flow 2 u8:1 u8:2 \"sub\"\ntext 0 \"after the call\"\nlabel back\ntext 0 \"at back\"\n");
    ScriptProgram& s = Game().script;
    for (int i = 0; i < kCallStackDepth - 1; ++i) ASSERT_EQ(s.PushCall(), 1);
    s.frame.position = 2;  // the frame pushed last returns to "back"
    ASSERT_EQ(s.PushCall(), 1);
    s.frame.position = 0;

    Batch();
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 4u);
    EXPECT_EQ(s.Depth(), kCallStackDepth - 1);
}

TEST_F(ScriptInterpreterTest, AReturnWhoseCallerIsGoneKeepsTheStack) {
    Start("text 0 \"a\"\n");
    ScriptProgram& s = Game().script;
    std::snprintf(s.frame.name, sizeof s.frame.name, "%s", "gone");
    s.PushCall();
    std::snprintf(s.frame.name, sizeof s.frame.name, "%s", "start");
    EXPECT_EQ(Game().ReturnFromCall(), 0);
    EXPECT_EQ(s.Depth(), 1);
    EXPECT_STREQ(Name(), "start");
}

TEST_F(ScriptInterpreterTest, ConditionalJumpsAndReturns) {
    // $glo[3] is 5 in every case.
    struct Case {
        const char* name;
        const char* line;
        const char* script;
        u32 position;
    } cases[] = {
        {"== holds", "flow 4 u8:0 u8:2 u8:0 u16:3 u16:5 u8:1 \"here\"", "start", 4},
        {"== fails", "flow 4 u8:0 u8:2 u8:0 u16:3 u16:4 u8:1 \"here\"", "start", 2},
        {"> against a variable", "flow 4 u8:2 u8:2 u8:2 u16:3 u16:4 u8:1 \"here\"", "start", 4},
        {"<= fails", "flow 4 u8:5 u8:2 u8:0 u16:3 u16:4 u8:1 \"here\"", "start", 2},
        {"a literal left side never holds", "flow 4 u8:0 u8:0 u8:0 u16:5 u16:5 u8:1 \"here\"", "start", 2},
        {"the whole text names the script", "flow 4 u8:0 u8:2 u8:0 u16:3 u16:5 u8:2 \"a,b\"", "a,b", 1},
        {"a script that does not load", "flow 4 u8:0 u8:2 u8:0 u16:3 u16:5 u8:2 \"a\"", "start", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Script("a,b", kOther);
        Start(std::string(c.line) + "\ntext 0 \"next\"\nlabel here\ntext 0 \"at here\"\n");
        Game().variables.Set(VAR_GLO, 3, 5);
        Game().variables.Set(VAR_GLO, 4, 4);
        Batch();
        EXPECT_STREQ(Name(), c.script);
        EXPECT_EQ(Position(), c.position);
    }

    Fresh();
    Script("sub", "flow 5 u8:1 u8:2 u8:0 u16:3 u16:5\ntext 0 \"stayed\"\nflow 5 u8:0 u8:2 u8:0 u16:3 u16:5\n");
    Start("flow 2 u8:1 u8:2 \"sub\"\ntext 0 \"back\"\n");
    Game().variables.Set(VAR_GLO, 3, 5);
    Batch();
    EXPECT_STREQ(Name(), "sub");  // != 5 did not return
    Batch();
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 2u);
}

TEST_F(ScriptInterpreterTest, UnseenRecordsEndSkipModeUnlessEverythingIsSkipped) {
    struct Case {
        u8 skipAll;
        bool seenBefore;
        u32 skipAfter;
    } cases[] = {{0, false, 0}, {1, false, 1}, {0, true, 1}};
    for (const Case& c : cases) {
        Fresh();
        // Not text: any record stepped for the first time counts.
        Start("system 20 u32:7\nflow 0 \"mark\"\ntext 0 \"a\"\n");
        if (c.seenBefore) {
            Batch();
            Game().script.frame.position = 0;
        }
        Game().variables.sys[SYS_SKIP] = c.skipAll;
        Game().messageText.skipMode = 1;
        Batch();
        EXPECT_EQ(Game().messageText.skipMode, c.skipAfter) << int(c.skipAll) << c.seenBefore;
        EXPECT_EQ(Game().script.lineRead, c.seenBefore ? 1u : 0u);
    }
    for (u32 r = 0; r < 3; ++r) EXPECT_EQ(Game().variables.IsTextRead(7, r), 1) << r;
    EXPECT_EQ(Game().variables.IsTextRead(7, 3), 0);
}

TEST_F(ScriptInterpreterTest, LoadingAScriptMarksItsSceneSeen) {
    h->Folder().AddFile("script/_var.txt", "[HSC]\r\nsub\r\n[END]\r\n");
    Script("sub", kOther);
    Start("text 0 \"a\"\n");
    EXPECT_EQ(Game().variables.IsSceneSeen("sub"), 0);
    EXPECT_EQ(Game().LoadScript("sub"), 1);
    EXPECT_EQ(Game().variables.IsSceneSeen("sub"), 1);
    EXPECT_EQ(Game().LoadScript("absent"), 0);
    EXPECT_STREQ(Name(), "sub");
}

TEST_F(ScriptInterpreterTest, ChoicesAndMenusResumeAtThemselves) {
    // No "$map" item is enabled and there is no ring-select configuration, so
    // neither the choice nor the ring opens; map and entry menus leave the
    // batch to their buttons.
    Start(
        "text 0 \"a\"\n"
        "flow 22 u16:0 u8:2 \"yes,no\"\n"
        "flow 41 u16:0 u16:2 \"bg,btn\"\n"
        "flow 91 u16:65535 u16:2 \"bg,btn#mask\"\n"
        "flow 42 u16:0 u16:3 \"-,sheet,over\"\n"
        "flow 92 u16:0 u16:0 \"RING\"\n");
    Game().variables.sys[SYS_SKIP] = 1;  // only a choice may end skipping here
    for (u32 index = 1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        Game().script.frame.position = index;
        Game().script.frame.resumePosition = 0;
        EXPECT_EQ(Game().StepScript(), 1);
        EXPECT_EQ(Game().script.frame.resumePosition, index);
        EXPECT_EQ(Position(), index + 1);
    }

    for (u8 stop : {0, 1}) {
        Game().variables.sys[SYS_SKIP_S_STOP] = stop;
        Game().messageText.skipMode = 1;
        Game().script.frame.position = 1;
        Game().StepScript();
        EXPECT_EQ(Game().messageText.skipMode, stop ? 0u : 1u) << int(stop);
    }
}

TEST_F(ScriptInterpreterTest, MapEnableAllSetsEveryMapFlag) {
    Start("flow 40\ntext 0 \"a\"\n");
    Game().variables.Set(VAR_MAP, 10, 0);
    Batch();
    for (size_t i = 0; i < kMapBankSize; ++i) ASSERT_EQ(Game().variables.map[i], 1) << i;
}

TEST_F(ScriptInterpreterTest, DeferredCommandsRunAfterTheirDelayOrAtOnceOnAClick) {
    Start("text 0 \"a\"\n");
    Batch();
    ScriptProgram& s = Game().script;
    const u32 started = s.queueAStartTime;
    EXPECT_EQ(s.queueAStarted, 1u);

    DeferredCommand late, skippable, voice;
    late.Reset();
    late.delay = 100;
    skippable.Reset();
    skippable.delay = 1000;
    skippable.skippable = 1;
    voice.Reset();
    voice.skippable = 1;
    ASSERT_EQ(s.QueueDeferredA(late), 1);
    ASSERT_EQ(s.QueueDeferredA(skippable), 1);
    ASSERT_EQ(s.QueueDeferredB(voice), 1);

    Game().RunDeferredCommands(started + 100, 0);  // not yet beyond the delay
    EXPECT_EQ(s.queueA[0].pending, 1u);
    Game().RunDeferredCommands(started + 101, 0);
    EXPECT_EQ(s.queueA[0].pending, 0u);
    EXPECT_EQ(s.queueA[1].pending, 1u);
    // Queue B has not started: by time nothing of it runs.
    EXPECT_EQ(s.queueB[0].pending, 1u);

    Game().RunDeferredCommands(started + 102, 1);
    EXPECT_EQ(s.queueA[1].pending, 0u);
    EXPECT_EQ(s.queueB[0].pending, 0u);

    // The next batch drops whatever is still queued.
    ASSERT_EQ(s.QueueDeferredA(late), 1);
    Game().script.frame.position = 0;
    Batch();
    EXPECT_EQ(s.queueACount, 0);
}

TEST_F(ScriptInterpreterTest, BackToTheTitleReloadsStartAndFreesTheScreens) {
    Script("sub", kOther);
    Start("flow 2 u8:1 u8:2 \"sub\"\n");
    Batch();
    ASSERT_EQ(Game().script.Depth(), 1);
    Game().gameMode = MODE_SAVE;
    Game().screenSlotId = SCREEN_SLOT_SAVE;
    Game().screenSlots[SCREEN_SLOT_SELECT].state = 0;
    Game().screenSlots[SCREEN_SLOT_SAVE].state = 0;
    Game().messageText.windowButtonCount = 12;
    Game().widgetCount = 40;

    EXPECT_EQ(Game().ReturnToTitle(), 1);
    EXPECT_STREQ(Name(), "start");
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(Game().script.Depth(), 0);
    EXPECT_EQ(Game().gameMode, MODE_NONE);
    // The screen-slot word goes with the mode; the companion words never change.
    EXPECT_EQ(Game().screenSlotId, 0);
    EXPECT_EQ(Game().gameModeCompanion, 0xFFFF);
    for (int slot = 2; slot < kScreenSlotCount; ++slot) EXPECT_EQ(Game().screenSlots[slot].state, SCR_FREE) << slot;
    EXPECT_EQ(Game().transition.resumeScript, 1u);
    EXPECT_EQ(Game().widgetCount, 12);
}

}  // namespace
