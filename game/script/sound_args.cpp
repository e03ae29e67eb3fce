/*
 * Decodes one sound-group record into the SoundCommand that ExecSoundCommand acts on. The
 * sub-command is first reduced to a form and a channel, then the form decides which arguments are
 * read and in what order. The result is built in a local and copied out only at the end, so a
 * refused record leaves the caller's struct as it was.
 */
#include "game/script/sound_args.h"

#include <cstring>

#include "game/script/graphics_args.h"
#include "game/sound/sound_channel.h"
#include "host/sys/byte_codec.h"

namespace {

using host::sys::ByteReader;

// Fade-in and volume come first in every play form, then the name.
constexpr size_t kPlayNameAt = 4;
constexpr u16 kEffectSubsPerChannel = 100;
constexpr u16 kFirstEffectSub = SE1_PLAY;
constexpr int kEffectChannels = 3;

// The text from `at` to its terminator or the end of the arguments; false
// when it would not fit out whole.
bool ReadText(ByteReader& in, const ScriptCommand& command, size_t at, char* out, size_t outSize) {
    in.Seek(at);
    const size_t left = in.remaining();
    // Needs a byte for the terminator: a text of outSize - 1 bytes fits, one of outSize bytes is
    // refused.
    if (!in.ok() || strnlen(reinterpret_cast<const char*>(command.args + at), left) >= outSize) return false;
    in.Text(out, outSize, left);
    return in.ok();
}

}  // namespace

int ReadSoundCommand(const ScriptCommand& command, SoundCommand* out) {
    if (command.group != SCRIPT_SOUND || !out) return 0;
    SoundCommand s;
    // Fields a form doesn't read stay 0, which is also the channel of music and voice.
    std::memset(&s, 0, sizeof s);
    ByteReader in(command.args, ScriptArgumentSize(command));
    const u16 sub = command.sub;

    // The effect forms of channels 3 and 4 are read as channel 2's.
    u16 form = sub;
    // Sub-command 304 is 104 past SE1_PLAY: remainder 4 gives form SE1_PLAY_OPTIONAL, quotient 1
    // gives channel 3. Unused numbers such as 250 pass through here and are refused by the default
    // case.
    if (sub >= kFirstEffectSub && sub < kFirstEffectSub + kEffectChannels * kEffectSubsPerChannel) {
        form = u16(kFirstEffectSub + (sub - kFirstEffectSub) % kEffectSubsPerChannel);
        s.channel = u8(kFirstDuckedChannel + (sub - kFirstEffectSub) / kEffectSubsPerChannel);
    }
    switch (form) {
        case BGM_PLAY:
            s.action = SOUND_ACTION_PLAY_BGM;
            s.fadeMs = in.U16();
            s.volume = in.U16();
            if (!in.ok() || !ReadText(in, command, kPlayNameAt, s.name, sizeof s.name)) return 0;
            break;
        case BGM_STOP: s.action = SOUND_ACTION_STOP_BGM; break;
        case BGM_FADE:
            s.action = SOUND_ACTION_FADE_BGM;
            s.fadeMs = in.U16();
            if (!in.ok()) return 0;
            break;
        case VOICE_PLAY:
            s.action = SOUND_ACTION_PLAY_VOICE;
            if (!ReadText(in, command, 0, s.name, sizeof s.name)) return 0;
            break;
        case VOICE_STOP: s.action = SOUND_ACTION_STOP_VOICE; break;
        case SE1_PLAY:
        case SE1_LOOP:
        case SE1_PLAY_OPTIONAL:
            s.action = SOUND_ACTION_PLAY_EFFECT;
            s.mode = form == SE1_LOOP ? SOUND_PLAY_LOOP : SOUND_PLAY_ONCE;
            s.optional = form == SE1_PLAY_OPTIONAL;
            s.fadeMs = in.U16();
            s.volume = in.U16();
            if (!in.ok() || !ReadText(in, command, kPlayNameAt, s.name, sizeof s.name)) return 0;
            break;
        case SE1_STOP: s.action = SOUND_ACTION_STOP_EFFECT; break;
        case SE1_SET:
            s.action = SOUND_ACTION_SET_RANDOM;
            // This form has no fade or volume, so its text starts at 0; the comma list is passed
            // on unsplit.
            if (!ReadText(in, command, 0, s.name, sizeof s.name)) return 0;
            break;
        default: return 0;
    }
    *out = s;
    return 1;
}
