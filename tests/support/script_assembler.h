// Compiled scripts from a small text form, for tests and the demo build.
//
// One record per line; "#" or "//" outside a string starts a comment.
//   label NAME                 LABEL record (flow 0); NAME bare or "quoted"
//   GROUP SUB ARG...           any record
// GROUP is a number (0x10) or text, flow, graphics, sound, screen, system; SUB a
// number. Arguments, in order:
//   u8:N u16:N u32:N i8:N i16:N i32:N   little-endian integers (decimal or 0x hex),
//                                       range-checked
//   f32:X                               float
//   "text"  s:"text"                    bytes and a terminating zero
//   b:"text"                            bytes without a terminator
//   cN:"text"                           a fixed N-byte field, zero-padded
//   x:0a1b2c                            raw bytes in hex
//   z:N                                 N zero bytes
// Strings take \" \\ \n \r \t \0 and \xNN; other bytes (Shift-JIS) pass as they are.
//
//   flow 1 u8:1 u8:1 "target"          # GOTO target
//   label target
//   system 20 u32:7                    # SCRIPT_ID 7
//
// The output is the engine's file: u32 count, then per record u16 length, u16
// group, u16 sub-command and the arguments with their 4-bit halves exchanged.
#pragma once
#include <string>
#include <vector>

#include "host/sys/types.h"

namespace testsupport {

// False with "line N: ..." in error (when given) on the first fault; out is then
// left as it was.
bool AssembleScript(const std::string& text, std::vector<u8>* out, std::string* error);

// One record as bytes, for files the text form cannot say (malformed ones).
struct ScriptRecordBytes {
    u16 group = 0;
    u16 sub = 0;
    std::vector<u8> args;  // plain; encoded on writing
    // Written instead of 4 + args.size() when set.
    bool overrideLength = false;
    u16 length = 0;
};

// count: written instead of records.size() when not negative.
std::vector<u8> EncodeScript(const std::vector<ScriptRecordBytes>& records, i64 count = -1);

// The assembled bytes as a std::string (handy for GameFolder files); empty on
// error, with the message in error when given.
std::string AssembleScriptOrEmpty(const std::string& text, std::string* error = nullptr);

}  // namespace testsupport
