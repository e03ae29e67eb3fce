/*
 * Holds script and settings bytes in fixed banks, reached by bank number and index, by "$tmp000"
 * style name or, for seen flags, by a name whose line in a loaded list is the flag's index.
 * Compare and Calc fetch both operands through Get, which lets a literal stand in for a bank, and
 * Calc stores through Set, so the two share one set of bounds checks. LoadNameLists has to run
 * before the calls that take a picture or scene name can find a flag. Saving and loading walk the
 * same field lists, so the order of fields there is the byte layout.
 */
#include "game/script/variable_store.h"

#include <cstring>
#include <initializer_list>

#include "engine/platform/text_utils.h"
#include "host/sys/byte_codec.h"

namespace {

// Indexed by VariableBank, so the order must follow that enum. Slot 0 is null because a literal
// has no name, and a search has to start at VAR_TMP.
constexpr const char* kBankNames[kVariableBankCount] = {nullptr, "$tmp", "$glo", "$map",
                                                        "$sta",  "$sys", "$hsc", "$cgv"};
constexpr size_t kBankNameLength = 4;
constexpr size_t kVariableNameLength = 7;  // bank name and three digits

// A listed name's flag, or null: lines past the flag bank have no flag.
template <class Flags>
Flags* FlagOf(const SectionList& list, Flags* flags, const char* name) {
    if (!name) return nullptr;
    const int line = list.Find(name);
    // The list line is the flag index, and flags are saved without their names: reordering a list
    // would hand old flags to other names.
    if (line < 0 || static_cast<size_t>(line) >= kSeenBankSize) return nullptr;
    return &flags[line];
}

i32 Clamp255(i64 v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<i32>(v); }

}  // namespace

VariableStore::VariableStore() { Clear(); }

VariableStore::~VariableStore() {
    FreeNameLists();
    Clear();
}

// The name lists are not touched, so a cleared store can still find its seen flags by name.
void VariableStore::Clear() {
    std::memset(&saveTime, 0, sizeof saveTime);
    std::memset(caption1, 0, sizeof caption1);
    std::memset(caption2, 0, sizeof caption2);
    std::memset(tmp, 0, sizeof tmp);
    std::memset(glo, 0, sizeof glo);
    std::memset(map, 0, sizeof map);
    std::memset(sta, 0, sizeof sta);
    std::memset(sys, 0, sizeof sys);
    std::memset(hsc, 0, sizeof hsc);
    std::memset(cgv, 0, sizeof cgv);
    readText.Clear();
    // This has to follow the memset of sys, which would wipe it.
    sys[SYS_TEST_GRAPHIC] = 1;
}

// An unknown mode changes nothing. The memset with 1 works as a fill value only because each
// variable is a single byte.
void VariableStore::ResetBanks(int mode) {
    switch (mode) {
        case 0: std::memset(tmp, 0, sizeof tmp); break;
        case 1: std::memset(map, 1, sizeof map); break;
        case 2:
            std::memset(tmp, 0, sizeof tmp);
            std::memset(glo, 0, sizeof glo);
            std::memset(map, 0, sizeof map);
            break;
        default: break;
    }
}

u8* VariableStore::Bank(i32 bank) {
    switch (bank) {
        case VAR_TMP: return tmp;
        case VAR_GLO: return glo;
        case VAR_MAP: return map;
        case VAR_STA: return sta;
        case VAR_SYS: return sys;
        case VAR_HSC: return hsc;
        case VAR_CGV: return cgv;
        default: return nullptr;
    }
}

// Shares the switch of the other overload; the pointer becomes const again on return, so a const
// store stays read-only to callers.
const u8* VariableStore::Bank(i32 bank) const { return const_cast<VariableStore*>(this)->Bank(bank); }

// These sizes must match the arrays that Bank returns, since Get, Set and GetVariableByName rely
// on them as their only upper bound.
size_t VariableStore::BankSize(i32 bank) {
    switch (bank) {
        case VAR_TMP:
        case VAR_GLO:
        case VAR_STA:
        case VAR_SYS: return kBankSize;
        case VAR_MAP: return kMapBankSize;
        case VAR_HSC:
        case VAR_CGV: return kSeenBankSize;
        default: return 0;
    }
}

i32 VariableStore::Get(i32 bank, i32 index) const {
    // Literals are handled before the bank lookup because Bank(0) is null and would give -1.
    if (bank == VAR_LITERAL) return index;
    const u8* bytes = Bank(bank);
    // A stored byte is 0..255, so -1 cannot be mistaken for a bank's content.
    if (!bytes || index < 0 || static_cast<size_t>(index) >= BankSize(bank)) return -1;
    return bytes[index];
}

int VariableStore::Set(i32 bank, i32 index, i32 value) {
    u8* bytes = Bank(bank);
    if (!bytes || index < 0 || static_cast<size_t>(index) >= BankSize(bank)) return 0;
    // Clamping comes before the narrowing cast, so 300 is stored as 255 and not wrapped to 44.
    bytes[index] = static_cast<u8>(Clamp255(value));
    return 1;
}

int VariableStore::Compare(i32 op, i32 bank1, i32 index1, i32 bank2, i32 index2) const {
    if (bank1 == VAR_LITERAL) return 0;
    const i32 left = Get(bank1, index1);
    const i32 right = Get(bank2, index2);
    // Get's -1 means failure here, so a literal -1 on the right also ends with 0. A result of 0
    // therefore covers both "false" and "could not compare".
    if (left == -1 || right == -1) return 0;
    switch (op) {
        case CMP_EQ: return left == right;
        case CMP_NE: return left != right;
        case CMP_GT: return left > right;
        case CMP_LT: return left < right;
        case CMP_GE: return left >= right;
        case CMP_LE: return left <= right;
        default: return 0;
    }
}

int VariableStore::Calc(i32 op, i32 bank1, i32 index1, i32 bank2, i32 index2) {
    if (bank1 == VAR_LITERAL) return 0;
    const i32 left = Get(bank1, index1);
    const i32 right = Get(bank2, index2);
    if (left == -1 || right == -1) return 0;
    // A literal right side may be any i32, so compute wide before clamping.
    const i64 l = left, r = right;
    // With 5 on the left, subtracting 9 gives -4 and stores 0; with 200, multiplying by 2 gives
    // 400 and stores 255. Division truncates, so 7 / 2 stores 3.
    i64 result;
    switch (op) {
        case CALC_ASSIGN: result = r; break;
        case CALC_ADD: result = l + r; break;
        case CALC_SUB: result = l - r; break;
        case CALC_MUL: result = l * r; break;
        case CALC_DIV: result = r == 0 ? 0 : l / r; break;
        case CALC_MOD: result = r == 0 ? 0 : l % r; break;
        default: result = l; break;
    }
    // Clamped while still 64 bits wide: 255 times a large literal does not fit an i32, and casting
    // first could turn it into an unrelated value.
    return Set(bank1, index1, static_cast<i32>(Clamp255(result)));
}

int VariableStore::SetCaption(int which, const char* text) {
    char* caption = which == 0 ? caption1 : which == 1 ? caption2 : nullptr;
    if (!caption) return 0;
    // Null text empties the caption rather than failing; only a caption number other than 0 or 1
    // returns 0.
    CopyText(caption, kCaptionSize, text ? text : "");
    return 1;
}

const char* VariableStore::Caption(int which) const { return which == 0 ? caption1 : which == 1 ? caption2 : nullptr; }

int VariableStore::IsTextRead(u32 scriptId, u32 record) const {
    if (scriptId >= kReadTextScripts || record >= kReadTextRecords) return 0;
    // Each script owns 512 bytes, one bit per record, lowest bit first. Script 2, record 13 is
    // byte 2 * 512 + 1 = 1025, bit 5.
    return (readText.Byte(scriptId * kReadTextBytesPerScript + record / 8) >> (record % 8)) & 1;
}

int VariableStore::SetTextRead(u32 scriptId, u32 record) {
    if (scriptId >= kReadTextScripts || record >= kReadTextRecords) return 0;
    // Uses the same byte and bit as IsTextRead; the two formulas must change together, and the
    // saved bits depend on them as well.
    readText.SetBits(scriptId * kReadTextBytesPerScript + record / 8, static_cast<u8>(1u << (record % 8)));
    return 1;
}

int VariableStore::LoadNameLists() {
    hcgList.Load("_var", "HCG");
    hscList.Load("_var", "HSC");
    return 1;
}

// Only the names go. The flag bytes stay, and match again once the same lists are loaded.
void VariableStore::FreeNameLists() {
    hcgList.Clear();
    hscList.Clear();
}

int VariableStore::SetSeen(const SectionList& list, u8* flags, const char* name, u8 value) {
    u8* flag = FlagOf(list, flags, name);
    if (!flag) return 0;
    *flag = value;
    return 1;
}

int VariableStore::IsSeen(const SectionList& list, const u8* flags, const char* name) {
    const u8* flag = FlagOf(list, flags, name);
    // A name without a flag reads as not seen, so callers cannot tell it from a listed one whose
    // flag is 0.
    return flag && *flag != 0;
}

int VariableStore::SetCgSeen(const char* name) { return SetSeen(hcgList, cgv, name, 1); }
int VariableStore::ClearCgSeen(const char* name) { return SetSeen(hcgList, cgv, name, 0); }
int VariableStore::SetSceneSeen(const char* name) { return SetSeen(hscList, hsc, name, 1); }
int VariableStore::ClearSceneSeen(const char* name) { return SetSeen(hscList, hsc, name, 0); }
int VariableStore::IsCgSeen(const char* name) const { return IsSeen(hcgList, cgv, name); }
int VariableStore::IsSceneSeen(const char* name) const { return IsSeen(hscList, hsc, name); }

int VariableStore::GetCgPercent() const {
    // Lines beyond the flag bank have no flag, so they are not counted either.
    size_t n = hcgList.Count() > 0 ? static_cast<size_t>(hcgList.Count()) : 0;
    if (n > kSeenBankSize) n = kSeenBankSize;
    if (n == 0) return 0;
    size_t seen = 0;
    for (size_t i = 0; i < n; ++i)
        if (cgv[i]) ++seen;
    // With 199 of 200 seen the quotient is 99.5 percent and the result 99, so 100 is not reported
    // while a picture is still missing.
    return static_cast<int>(static_cast<double>(seen) / static_cast<double>(n) * 100.0);
}

// Fills the full banks, not just the listed lines, so it works without loaded lists.
void VariableStore::SetAllSeen() {
    std::memset(cgv, 1, sizeof cgv);
    std::memset(hsc, 1, sizeof hsc);
}

void VariableStore::ClearAllSeen() {
    std::memset(cgv, 0, sizeof cgv);
    std::memset(hsc, 0, sizeof hsc);
}

i32 VariableStore::GetVariableByName(const char* name) const {
    // The exact length keeps the index to three characters, so "$hsc" and "$cgv" can be reached by
    // name only up to 999 of their 2000 entries.
    if (!name || std::strlen(name) != kVariableNameLength || name[0] != '$') return -1;
    for (i32 bank = VAR_TMP; bank < kVariableBankCount; ++bank) {
        if (std::strncmp(name, kBankNames[bank], kBankNameLength) != 0) continue;
        const i32 index = TextToInt(name + kBankNameLength);
        // The bank's own size decides: "$tmp255" is read, while "$map100" gives -1 because that
        // bank ends at 99.
        if (index < 0 || static_cast<size_t>(index) >= BankSize(bank)) return -1;
        return Bank(bank)[index];
    }
    return -1;
}

template <class Io>
void Fields(Io& io, SaveTime& t) {
    for (u16* v : {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds}) io.U16(*v);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, SaveTime);

template <class Io>
void GameRangeFields(Io& io, VariableStore& store) {
    // Offsets follow from this order: time stamp at 0, captions at 16 and 80, tmp at 144, glo at
    // 400, map at 656, end at 756. Moving a field breaks existing saves even though the total size
    // still passes the static_assert.
    Fields(io, store.saveTime);
    io.Text(store.caption1, sizeof store.caption1);
    io.Text(store.caption2, sizeof store.caption2);
    io.Bytes(store.tmp, sizeof store.tmp);
    io.Bytes(store.glo, sizeof store.glo);
    io.Bytes(store.map, sizeof store.map);
}
HOST_SYS_FIELD_LIST_WALKERS(GameRangeFields, VariableStore);

template <class Io>
void SystemRangeFields(Io& io, VariableStore& store) {
    io.Bytes(store.sta, sizeof store.sta);
    io.Bytes(store.sys, sizeof store.sys);
    io.Bytes(store.hsc, sizeof store.hsc);
    io.Bytes(store.cgv, sizeof store.cgv);
    for (size_t c = 0; c < ReadTextBank::kChunks; ++c) {
        u8 chunk[kReadTextChunkBytes];
        // One body serves both directions. A writer takes the bytes just copied out, and storing
        // them back changes nothing; a reader overwrites the chunk before it is stored. Dropping
        // the copy would write uninitialized bytes, dropping the store would lose what was read.
        store.readText.CopyChunk(c, chunk);
        io.Bytes(chunk, sizeof chunk);
        store.readText.StoreChunk(c, chunk);
    }
}
HOST_SYS_FIELD_LIST_WALKERS(SystemRangeFields, VariableStore);

// The size is checked before anything is read, so a range is taken whole or not at all.
int VariableStore::WriteGameRange(u8* out, size_t size) const {
    if (!out || size < kGameRangeSize) return 0;
    host::sys::ByteWriter writer(out, kGameRangeSize);
    // The field list takes a mutable store because reading shares it; the cast is needed only to
    // pass this const one to the writer.
    GameRangeFields(writer, const_cast<VariableStore&>(*this));
    return writer.ok() ? 1 : 0;
}

int VariableStore::ReadGameRange(const u8* in, size_t size) {
    if (!in || size < kGameRangeSize) return 0;
    // The reader gets the range's exact size, so extra bytes in a longer buffer are ignored.
    host::sys::ByteReader reader(in, kGameRangeSize);
    GameRangeFields(reader, *this);
    return reader.ok() ? 1 : 0;
}

int VariableStore::WriteSystemRange(u8* out, size_t size) const {
    if (!out || size < kSystemRangeSize) return 0;
    host::sys::ByteWriter writer(out, kSystemRangeSize);
    SystemRangeFields(writer, const_cast<VariableStore&>(*this));
    return writer.ok() ? 1 : 0;
}

int VariableStore::ReadSystemRange(const u8* in, size_t size) {
    if (!in || size < kSystemRangeSize) return 0;
    host::sys::ByteReader reader(in, kSystemRangeSize);
    SystemRangeFields(reader, *this);
    return reader.ok() ? 1 : 0;
}
