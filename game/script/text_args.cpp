/*
 * Decodes the text group's records, one reader per kind of command, for ExecTextCommand to pass to
 * the message display. Texts are first copied into a terminated ArgumentText and then split at
 * commas, while fixed bytes go through ReadBytes. Unlike a reader that fills a local first, these
 * write straight into the caller's struct, so the result decides whether its contents count.
 */
#include "game/script/text_args.h"

#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/script/graphics_args.h"
#include "host/sys/byte_codec.h"

namespace {

using host::sys::ByteReader;

// "「」", "『』", "（）", by (sub-command - 2) / 2.
const char* const kBrackets[][2] = {
    {"\x81\x75", "\x81\x76"},
    {"\x81\x77", "\x81\x78"},
    {"\x81\x69", "\x81\x6a"},
};
constexpr size_t kBracketBytes = 2;

// The record's text from offset 0, as far as its own arguments reach.
struct ArgumentText {
    // GetToken works on a terminated string, which the arguments need not be; the extra byte in
    // the buffer leaves room for the terminator when the text fills them all.
    explicit ArgumentText(const ScriptCommand& c) {
        const size_t size = ScriptArgumentSize(c);
        const size_t length = strnlen(reinterpret_cast<const char*>(c.args), size);
        std::memcpy(text, c.args, length);
        text[length] = '\0';
    }
    char text[kScriptArgsSize + 1];
};

// The fixed bytes at the start of the arguments; false when the record is shorter.
bool ReadBytes(const ScriptCommand& c, u8* out, size_t count) {
    ByteReader in(c.args, ScriptArgumentSize(c));
    for (size_t i = 0; i < count; ++i) out[i] = in.U8();
    return in.ok();
}

}  // namespace

int ReadTextLineCommand(const ScriptCommand& command, TextLineCommand* out) {
    // Cleared before the check, so a refused command still leaves three empty strings.
    std::memset(out, 0, sizeof *out);
    if (command.sub > TEXT_PAREN2) return 0;
    const ArgumentText args(command);
    switch (command.sub) {
        case TEXT: GetToken(args.text, 0, ',', out->text, sizeof out->text); break;
        case TEXT_VOICE:
            GetToken(args.text, 0, ',', out->text, sizeof out->text);
            GetToken(args.text, 1, ',', out->voice, sizeof out->voice);
            break;
        default: {
            // Both brackets stay inside the 255 bytes: the line gives way.
            char line[kShownLineSize - 2 * kBracketBytes];
            // The bracket forms put the speaker first, so the line is field 1 and the voice field
            // 2, whereas TEXT_VOICE starts with the line.
            GetToken(args.text, 0, ',', out->name, sizeof out->name);
            GetToken(args.text, 1, ',', line, sizeof line);
            GetToken(args.text, 2, ',', out->voice, sizeof out->voice);
            // Sub-commands pair up: 4 and 5 both give index 1, 6 and 7 give 2.
            const char* const* pair = kBrackets[(command.sub - TEXT_BRACKET) / 2];
            const size_t length = std::strlen(line);
            std::memcpy(out->text, pair[0], kBracketBytes);
            std::memcpy(out->text + kBracketBytes, line, length);
            std::memcpy(out->text + kBracketBytes + length, pair[1], kBracketBytes);
            // With a 10-byte line the closing bracket fills bytes 12 and 13 and the terminator
            // lands at 14. The longest line, 251 bytes, puts it at 255, the last byte of the
            // buffer.
            out->text[2 * kBracketBytes + length] = '\0';
            break;
        }
    }
    return 1;
}

int ReadNameInputCommand(const ScriptCommand& command, NameInputCommand* out) {
    out->last = 0;
    if (command.sub != NAME_INPUT || !ReadBytes(command, &out->last, 1)) return 0;
    // Accepts 0 and 1; a larger number is refused but remains in out->last.
    return out->last <= kNameInputMax;
}

int ReadTextColourCommand(const ScriptCommand& command, TextColourCommand* out) {
    u8 bytes[3] = {};
    // For another sub-command nothing is read and the colour comes out as 0, 0, 0.
    const int ok = command.sub == SET_TEXT_COLOR && ReadBytes(command, bytes, 3);
    out->red = bytes[0];
    out->green = bytes[1];
    out->blue = bytes[2];
    return ok;
}

int ReadFaceKeyCommand(const ScriptCommand& command, FaceKeyCommand* out) {
    out->key[0] = '\0';
    if (command.sub != TEXT_FACE) return 0;
    const ArgumentText args(command);
    char key[kTokenBufferSize];
    GetToken(args.text, 0, ',', key, sizeof key);
    // The key is read into the token buffer first so its length can be tested before copying;
    // reading straight into out->key would cut it unnoticed.
    if (std::strlen(key) >= sizeof out->key) return 0;
    CopyText(out->key, sizeof out->key, key);
    return 1;
}

int ReadFaceWindowCommand(const ScriptCommand& command, FaceWindowCommand* out) {
    out->on = 0;
    // The byte is kept as read; the executor turns nonzero into 1.
    return command.sub == FACE_WINDOW_SWITCH && ReadBytes(command, &out->on, 1);
}
