// Script command arguments through the interpreter: the input chooses records of
// the six command groups and their sub-commands (now and then an unknown one)
// with fuzzed argument bytes, or with jump targets among a few scripts and
// labels that exist; they are assembled into a compiled script "fz", loaded in
// a started headless game and run for two batches and one whole frame.
//
// Each record: u8 choice, u8 sub-command pick, u8 length, then the arguments
// (length bytes, times 16 when choice bit 7 is set). Choice bits 0-2 pick the
// group (6 and 7: a group of none of the six, or a sub-command of no table);
// with bit 6 set a flow jump, call, label or conditional jump takes a known
// target from the pick's high bits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "tests/fuzz/game_fuzz.h"
#include "tests/support/headless_game.h"
#include "tests/support/script_assembler.h"

namespace {

const u16 kTextSubs[] = {0, 1, 2, 3, 4, 5, 6, 7, 20, 40, 60, 61};
const u16 kFlowSubs[] = {0, 1, 2, 3, 4, 5, 20, 22, 40, 41, 42, 50, 51, 91, 92};
const u16 kGraphicsSubs[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                             15,  50,  100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 150, 200, 202,
                             203, 250, 300, 310, 311, 400, 401, 410, 500, 501, 510, 900, 990, 991};
const u16 kSoundSubs[] = {0, 1, 2, 100, 101, 200, 201, 202, 203, 204, 300, 301, 302, 303, 304, 400, 401, 402, 403, 404};
const u16 kScreenSubs[] = {0, 20, 21, 22, 40, 41, 42, 43, 44, 60, 62, 63, 70, 100, 101, 102, 900};
const u16 kSystemSubs[] = {0, 1, 2, 3, 4, 20, 21, 22, 30, 40, 41, 42, 55, 60, 61, 100};

struct Group {
    u16 group;
    const u16* subs;
    size_t count;
};
const Group kGroups[] = {
    {SCRIPT_TEXT, kTextSubs, std::size(kTextSubs)},
    {SCRIPT_FLOW, kFlowSubs, std::size(kFlowSubs)},
    {SCRIPT_GRAPHICS, kGraphicsSubs, std::size(kGraphicsSubs)},
    {SCRIPT_SOUND, kSoundSubs, std::size(kSoundSubs)},
    {SCRIPT_SCREEN, kScreenSubs, std::size(kScreenSubs)},
    {SCRIPT_SYSTEM, kSystemSubs, std::size(kSystemSubs)},
};

const char* const kTargets[] = {"fz", "other", "start", "absent", "other,b", "fz,a", "a", "b"};
constexpr int kMaxRecords = 64;

testsupport::HeadlessGame* gGame = nullptr;

// A jump target in place of the fuzzed text, after the sub-command's fixed fields.
void SetTarget(testsupport::ScriptRecordBytes* r, const char* target) {
    size_t fixed = 0;
    switch (r->sub) {
        case 0: fixed = 0; break;  // label
        case 1:
        case 2: fixed = 2; break;  // field count and kind
        case 4: fixed = 8; break;  // condition block and kind
        default: return;
    }
    r->args.resize(fixed, 1);
    for (const char* c = target; *c; ++c) r->args.push_back(static_cast<u8>(*c));
    r->args.push_back(0);
}

}  // namespace

// One started game for every input: the start-up's own allocations (the font
// library keeps some of its own for good) are not an input's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gGame = new testsupport::HeadlessGame();
    if (!gGame->AddIdleStartScript() ||
        !gGame->AddScript("other", "label b\nflow 1 u8:1 u8:2 \"fz\"\nlabel a\nflow 3\ntext 0 \"o\"\n") ||
        gGame->Start() != 1)
        __builtin_trap();
    // The end-of-script report and whatever else opens a box goes unanswered.
    gamefuzz::AnswerNoBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::HeadlessGame& h = *gGame;
    std::vector<testsupport::ScriptRecordBytes> records;
    size_t at = 0;
    while (at + 3 <= size && records.size() < kMaxRecords) {
        const u8 choice = data[at], pick = data[at + 1];
        size_t length = data[at + 2];
        at += 3;
        if (choice & 0x80) length *= 16;
        if (length > kScriptArgsSize) length = kScriptArgsSize;
        if (length > size - at) length = size - at;
        testsupport::ScriptRecordBytes r;
        const int g = choice & 7;
        if (g < 6) {
            r.group = kGroups[g].group;
            r.sub = kGroups[g].subs[pick % kGroups[g].count];
        } else {
            r.group = g == 6 ? static_cast<u16>(0x60 + pick) : kGroups[pick % 6].group;
            r.sub = static_cast<u16>(1000 + pick);
        }
        r.args.assign(data + at, data + at + length);
        at += length;
        if ((choice & 0x40) && r.group == SCRIPT_FLOW) SetTarget(&r, kTargets[(pick >> 5) % std::size(kTargets)]);
        records.push_back(r);
    }
    const std::vector<u8> bytes = testsupport::EncodeScript(records);
    if (!h.Folder().AddFile("script/fz.sct", std::string(bytes.begin(), bytes.end()))) __builtin_trap();

    GameSystem& game = h.Game();
    // The diagnostics of cut batches would pile up over a long run.
    host::sys::headless::ClearDebugLog();
    game.script.Reset();
    game.scriptBatch = ScriptBatch{};
    game.variables.Clear();
    game.messageText.skipMode = game.messageText.autoMode = 0;
    game.gameMode = MODE_MESSAGE;
    // Reset dropped the last script, so the new file is read; the file changed
    // since the last frame looked.
    game.locator.RecheckFiles();
    if (!game.LoadScript("fz")) __builtin_trap();
    for (int batch = 0; batch < 2; ++batch) {
        game.script.runFlag = 1;
        game.RunScript();
        if (game.scriptBatch.steps > kBatchWorkLimit) __builtin_trap();
    }
    game.script.runFlag = 1;
    h.NextFrame();
    return 0;
}
