// Every number that scripts and the player's settings keep: seven byte banks by
// bank number and index, a save's time stamp and captions, the read-text bits
// that stop skipping at new text, and the HCG/HSC name lists behind the seen
// flags. The banks are saved in two ranges (game and system) whose byte layout is
// part of the save files.
#pragma once
#include <cstddef>

#include "engine/resources/section_list.h"
#include "game/script/read_text_bank.h"
#include "host/sys/types.h"

enum VariableBank : i32 {
    VAR_LITERAL = 0,  // not a bank: the index is the value
    VAR_TMP = 1,
    VAR_GLO = 2,
    VAR_MAP = 3,
    VAR_STA = 4,
    VAR_SYS = 5,
    VAR_HSC = 6,
    VAR_CGV = 7,
};
constexpr i32 kVariableBankCount = 8;

enum CompareOp : i32 { CMP_EQ = 0, CMP_NE = 1, CMP_GT = 2, CMP_LT = 3, CMP_GE = 4, CMP_LE = 5 };
enum CalcOp : i32 { CALC_ASSIGN = 0, CALC_ADD = 1, CALC_SUB = 2, CALC_MUL = 3, CALC_DIV = 4, CALC_MOD = 5 };

// The "$sys" bytes the engine itself reads or writes.
enum SysIndex : i32 {
    SYS_SCREEN = 0,
    SYS_WINDOW_ASPECT = 1,  // 0 the 4:3 size list, 1 the wide one
    SYS_WINDOW_SIZE = 2,
    SYS_DISPLAY_TYPES = 5,
    SYS_FULLSCREEN_TYPE = 6,
    SYS_TEST_GRAPHIC = 7,
    SYS_GRAPHIC = 10,
    SYS_FINISH_EFFECT = 11,
    SYS_ECSTACY_NAVI = 12,
    SYS_ECSTACY_NAVI_COUNT = 13,
    SYS_CLOTHES = 14,
    SYS_FACE_WINDOW = 15,
    SYS_TEXTSPEED = 20,
    SYS_VULGAR_WORD = 28,
    SYS_READ_TEXT_COLOR = 29,
    SYS_AUTOSPEED = 30,
    SYS_AUTO_VOICE_CUT = 33,
    SYS_SKIP = 40,
    SYS_SKIP_S_STOP = 41,
    SYS_SKIP_E_STOP = 42,
    SYS_SKIP_H_STOP = 43,
    SYS_SKIP_V_STOP = 44,
    SYS_WINDOW_STAT = 50,  // four bytes, highest first
    SYS_WINDOW_SLIDER = 54,
    SYS_WINDOW_BASE_DRAW = 55,
    SYS_RCLICK = 60,
    SYS_BWHEEL = 61,
    SYS_SELECT_EFFECT = 70,
    SYS_PHOTOFRAME = 71,
    SYS_SAVE_ALLOWED = 104,
    SYS_SAVE_AUTO_POS = 105,
    SYS_E_SPOT_I = 110,
    SYS_E_SPOT_F = 111,
    SYS_E_SPOT_P = 112,
    SYS_E_SPOT_E = 113,
    SYS_MES_CONFIRM = 120,  // four switches
    SYS_SOUND_ON = 150,     // four sound groups
    SYS_VOLUME_MUSIC = 155,
    SYS_VOLUME_VOICE = 156,
    SYS_VOLUME_SE = 157,
    SYS_VOLUME_SE2 = 158,
    SYS_VOICE_CUT = 164,
    SYS_SOUND_HSE = 170,  // six category switches, 170..175
    SYS_SOUND_HSE02 = 173,
    SYS_MG_SET01 = 200,
};

constexpr size_t kBankSize = 256;
constexpr size_t kMapBankSize = 100;
constexpr size_t kSeenBankSize = 2000;
constexpr size_t kCaptionSize = 64;
constexpr u32 kReadTextScripts = 2000;
constexpr u32 kReadTextRecords = 4096;
constexpr size_t kReadTextBytesPerScript = kReadTextRecords / 8;
constexpr size_t kReadTextBytes = kReadTextScripts * kReadTextBytesPerScript;
static_assert(kReadTextBytes == ReadTextBank::kBytes, "the bank holds every script's bits");
constexpr size_t kSaveTimeSize = 16;
// Save time through "$map", and "$sta" through the read-text bits.
constexpr size_t kGameRangeSize = kSaveTimeSize + 2 * kCaptionSize + 2 * kBankSize + kMapBankSize;
constexpr size_t kSystemRangeSize = 2 * kBankSize + 2 * kSeenBankSize + kReadTextBytes;
static_assert(kGameRangeSize == 756 && kSystemRangeSize == 1028512, "save ranges keep their sizes");

// The moment of a save, in the order of the platform's time record.
struct SaveTime {
    u16 year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

class VariableStore;

// Byte layouts (host/sys/byte_codec.h): the time stamp, and the two save ranges
// of a store, each one list for writing and reading. Reading a game range
// leaves both captions terminated.
template <class Io>
void Fields(Io& io, SaveTime& time);
template <class Io>
void GameRangeFields(Io& io, VariableStore& store);
template <class Io>
void SystemRangeFields(Io& io, VariableStore& store);

class VariableStore {
public:
    VariableStore();
    virtual ~VariableStore();
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    // Both ranges to zero, then "$sys" S_TEST_GRAPHIC to 1.
    void Clear();
    // 0: "$tmp" to 0; 1: "$map" to 1; 2: "$tmp", "$glo" and "$map" to 0.
    void ResetBanks(int mode);

    // Bank 0 gives the index itself; a bank or index out of range gives -1.
    i32 Get(i32 bank, i32 index) const;
    // Banks 1..7 only; the value is clamped to 0..255.
    int Set(i32 bank, i32 index, i32 value);
    // 0 when either side is out of range, the left side is a literal, or op > 5.
    int Compare(i32 op, i32 bank1, i32 index1, i32 bank2, i32 index2) const;
    // Stores (left op right) clamped into the left side; division and remainder
    // by zero give 0, an op above 5 keeps left. 0 with nothing written as Compare.
    int Calc(i32 op, i32 bank1, i32 index1, i32 bank2, i32 index2);

    // Cut to 63 bytes, never inside a two-byte character.
    int SetCaption(int which, const char* text);
    const char* Caption(int which) const;

    // Bits exist for script ids 0..1999 and records 0..4095 only; others read 0
    // and are not set (0).
    int IsTextRead(u32 scriptId, u32 record) const;
    int SetTextRead(u32 scriptId, u32 record);

    // Sections "HCG" and "HSC" of "_var"; a missing one leaves its list empty.
    int LoadNameLists();
    void FreeNameLists();
    // A listed name's flag; names not listed, or listed beyond the 2000 flags, give 0.
    int SetCgSeen(const char* name);
    int ClearCgSeen(const char* name);
    int SetSceneSeen(const char* name);
    int ClearSceneSeen(const char* name);
    int IsCgSeen(const char* name) const;
    int IsSceneSeen(const char* name) const;
    // Percentage of the listed pictures seen, truncated; 0 for an empty list.
    int GetCgPercent() const;
    void SetAllSeen();
    void ClearAllSeen();

    // "$tmp000" style: a bank name and three digits; -1 when it does not qualify.
    i32 GetVariableByName(const char* name) const;

    // The save files' two ranges. Reading needs at least the range's size and
    // terminates the captions. 0 when the buffer is short.
    int WriteGameRange(u8* out, size_t size) const;
    int ReadGameRange(const u8* in, size_t size);
    int WriteSystemRange(u8* out, size_t size) const;
    int ReadSystemRange(const u8* in, size_t size);

    // Start of a bank's bytes and its size, or null / 0 for a bank outside 1..7.
    u8* Bank(i32 bank);
    const u8* Bank(i32 bank) const;
    static size_t BankSize(i32 bank);

    SaveTime saveTime;
    char caption1[kCaptionSize];
    char caption2[kCaptionSize];
    u8 tmp[kBankSize];
    u8 glo[kBankSize];
    u8 map[kMapBankSize];
    u8 sta[kBankSize];
    u8 sys[kBankSize];
    u8 hsc[kSeenBankSize];
    u8 cgv[kSeenBankSize];
    ReadTextBank readText;

    SectionList hcgList;
    SectionList hscList;

private:
    static int SetSeen(const SectionList& list, u8* flags, const char* name, u8 value);
    static int IsSeen(const SectionList& list, const u8* flags, const char* name);
};
