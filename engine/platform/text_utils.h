// Free functions on NUL-terminated Shift-JIS byte strings: the comment trimmer of
// configuration lines, the token readers for comma lists, counting and searching,
// one-character handling, path splitting, file and folder tests, the drive query,
// and a few numeric helpers. None of them keeps state.
//
// Searches for single bytes and substrings are byte-wise unless a function says it
// is multibyte-aware. Every output buffer comes with its size and is always left
// terminated; a cut never splits a two-byte character.
#pragma once
#include "host/sys/types.h"

// Largest text the token readers build internally (one configuration line and more).
constexpr size_t kTokenBufferSize = 1024;
// A volume label as the drive query returns it.
constexpr size_t kVolumeLabelSize = 256;

// Cuts the line at the first ";", the first "//" and the first newline, then removes
// blanks and tabs around it, moving the rest to the start of the buffer.
void TrimLine(char* text);

// Field `index` (from 0) of a list split at `separator`, trimmed. 0 (buffer cleared)
// when the text has fewer than `index` separators.
int GetToken(const char* text, int index, char separator, char* out, size_t outSize);
// The same with a separator string; also 0 when the separator does not occur at all.
int GetTokenByString(const char* text, int index, const char* separator, char* out, size_t outSize);

// Typed readers: 0 with the out value unchanged when the field is missing, else 1.
int GetTokenHexOrInt(const char* text, int index, char separator, u32* out);
int GetTokenInt(const char* text, int index, char separator, i32* out);
int GetTokenU16(const char* text, int index, char separator, u16* out);
int GetTokenU8(const char* text, int index, char separator, u8* out);
int GetTokenFloat(const char* text, int index, char separator, float* out);
int GetTokenBool(const char* text, int index, char separator, u32* out);

// "0x"/"0X" followed by hexadecimal digits, else a decimal number (atoi).
// 0 for a null text or out pointer.
int ParseHexOrInt(const char* text, u32* out);

// Rebuilds the text (whose buffer holds textSize bytes) with every oldSep replaced by
// newSep, each field trimmed. 0 when oldSep does not occur, or when the result would
// not fit the buffer or kTokenBufferSize; the text is then left unchanged.
int ReplaceSeparator(char* text, size_t textSize, const char* oldSep, const char* newSep);

int CountChar(const char* text, char c);
// Non-overlapping occurrences, left to right; 0 for an empty string.
int CountSubstring(const char* text, const char* str);
// Byte offsets of the non-overlapping occurrences of pattern that begin before
// searchLength, at most `capacity` of them; returns how many were written.
int FindAll(const char* text, const char* pattern, u32 searchLength, u32* out, u32 capacity);

// Byte length (1 or 2) of the first character, multibyte-aware; 0 for an empty text.
// With a buffer of non-zero size, the buffer is cleared and the character copied
// (terminated when there is room). A character longer than the buffer is not
// copied and 0 is returned.
int CopyMbChar(const char* text, char* out, size_t outSize);

// Directory part of a path, up to and including its last "/" or "\" (multibyte-aware),
// or the whole path when it has none. With fullPath set, the path is first made
// absolute; the absolute path and its file-name part go to outFull / outFile when
// given. 0 (outputs cleared) for a null path or one that does not fit.
int SplitPath(const char* path, char* outDir, size_t dirSize, int fullPath, char* outFull, size_t fullSize,
              char* outFile, size_t fileSize);

// Special folder by its classic id; the buffer is cleared first. 1, or 0 for an unknown id.
int GetSpecialFolder(int id, char* out, size_t outSize);
// 1 when the path names a file that opens for reading.
int FileExists(const char* path);
int DirectoryExists(const char* path);
// Drive class of a root "x:\": fixed 1, CD-ROM 2, removable 3, RAM disk 4, remote 5,
// anything else 0. The volume label is copied into `label` when it can be read.
u32 GetDriveInfo(const char* root, char* label, size_t labelSize);

// Frees each block (malloc'ed) and the array itself; 0 for a null array.
int FreePointerArray(void** array, int count);
int FreePointerArray(char** array, int count);

i32 AbsInt(i32 v);
i32 Square(i32 v);
double DegToRad(float degrees);
// (now - start) / duration, the difference taken as u32 so the clock's wrap is harmless.
double ElapsedFraction(u32 start, u32 duration, u32 now);

// Helpers shared by the readers of names and numbers.
// atoi as the C runtime has it, values beyond the i32 range clamped.
i32 TextToInt(const char* s);
// Copies at most outSize-1 bytes of src (len bytes, or up to its terminator when len is
// negative) without splitting a two-byte character; always terminates.
void CopyText(char* out, size_t outSize, const char* src, i64 len = -1);
// ASCII letters compare ignoring case; trail bytes of two-byte characters compare exactly.
bool EqualsNoCase(const char* a, const char* b);
// The same against a fixed field of fieldSize bytes that may lack a terminator.
bool EqualsNoCaseField(const char* name, const char* field, size_t fieldSize);
