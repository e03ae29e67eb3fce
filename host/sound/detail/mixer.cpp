/*
 * Turns the playing voices into one block of output. Mix holds the lock for the whole block and
 * calls MixVoice for each playing voice; that picks the MixFrames variant for the sample format,
 * which adds into the shared accumulator and moves the cursor. How far the cursor moved then
 * decides which notifications fire. Events are set with the mixer's lock still held.
 */
#include "host/sound/detail/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::sound::detail {
namespace {

// One whole frame in 32.32 fixed point, and so also the step of a voice running at the mix rate.
constexpr u64 kOne = 1ull << 32;

// Both widths come out in the 16-bit range: 8-bit samples are unsigned around 128, so 0 becomes
// -32768 and 255 becomes 32512. For mono, Channels - 1 is 0 and both sides get the same sample.
template <int Bits, int Channels>
inline void ReadFrame(const u8* data, u64 i, i32* left, i32* right) {
    if constexpr (Bits == 16) {
        i16 s[Channels];
        std::memcpy(s, data + i * 2 * Channels, sizeof s);
        *left = s[0];
        *right = s[Channels - 1];
    } else {
        const u8* p = data + i * Channels;
        *left = (static_cast<i32>(p[0]) - 128) << 8;
        *right = (static_cast<i32>(p[Channels - 1]) - 128) << 8;
    }
}

struct Span {
    u64 advanced = 0;  // whole frames the cursor moved, wraps included
    bool ended = false;
};

template <int Bits, int Channels>
Span MixFrames(Voice* v, i32* acc, u32 n, u64 step) {
    Span span;
    const u8* data = v->data.data();
    const u64 frames = v->frames;
    // Must not be 0, as positions are divided by it; MixVoice turns away voices without frames.
    const u64 end = frames << 32;
    const i32 gl = v->gainLeft;
    const i32 gr = v->gainRight;
    u64 pos = v->position;
    const u64 startFrame = pos >> 32;
    u64 wraps = 0;
    u32 k = 0;
    while (k < n) {
        if (pos >= end) {
            if (!v->looping) break;
            wraps += pos / end;
            pos %= end;
        }
        i32 l, r;
        // The fraction has to be zero too: a voice set back to the mix rate in mid-frame keeps its
        // fraction and goes on interpolating.
        if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
            // Played at the mix rate: no interpolation.
            u64 i = pos >> 32;
            u32 count = static_cast<u32>(std::min<u64>(n - k, frames - i));
            i32* out = acc + 2 * k;
            for (u32 c = 0; c < count; ++c, ++i) {
                ReadFrame<Bits, Channels>(data, i, &l, &r);
                // The gains never exceed 1 << 16, so even -32768 at full gain still fits in 32
                // bits.
                out[2 * c] += (l * gl) >> 16;
                out[2 * c + 1] += (r * gr) >> 16;
            }
            pos += static_cast<u64>(count) << 32;
            k += count;
            continue;
        }
        const u64 lastStart = end - kOne;  // below it the next frame is in the data
        if (pos < lastStart) {
            // Rounds up to count every output frame that starts below lastStart. With 4 frames,
            // pos 0 and a step of half a frame, lastStart is 3 and count is 6, for positions 0 to
            // 2.5.
            u64 count = (lastStart - pos + step - 1) / step;
            count = std::min<u64>(count, n - k);
            i32* out = acc + 2 * k;
            for (u64 c = 0; c < count; ++c) {
                const u64 i = pos >> 32;
                // Only 15 bits of the fraction are kept, so that the largest difference of two
                // samples, 65535, times f still fits in an i32.
                const i32 f = static_cast<i32>((pos >> 17) & 0x7FFF);
                i32 l1, r1;
                ReadFrame<Bits, Channels>(data, i, &l, &r);
                ReadFrame<Bits, Channels>(data, i + 1, &l1, &r1);
                l += ((l1 - l) * f) >> 15;
                r += ((r1 - r) * f) >> 15;
                out[2 * c] += (l * gl) >> 16;
                out[2 * c + 1] += (r * gr) >> 16;
                pos += step;
            }
            k += static_cast<u32>(count);
            continue;
        }
        // The last frame leans on the first when looping, else holds.
        const i32 f = static_cast<i32>((pos >> 17) & 0x7FFF);
        i32 l1, r1;
        ReadFrame<Bits, Channels>(data, pos >> 32, &l, &r);
        if (v->looping) {
            ReadFrame<Bits, Channels>(data, 0, &l1, &r1);
        } else {
            l1 = l;
            r1 = r;
        }
        l += ((l1 - l) * f) >> 15;
        r += ((r1 - r) * f) >> 15;
        acc[2 * k] += (l * gl) >> 16;
        acc[2 * k + 1] += (r * gr) >> 16;
        pos += step;
        ++k;
    }
    // The last step may land on or past the end after the loop is done. Wrapping or ending here
    // keeps the stored position inside the data and reports the end in the same block as the last
    // frame.
    if (pos >= end) {
        if (v->looping) {
            wraps += pos / end;
            pos %= end;
        } else {
            pos = end;
            span.ended = true;
        }
    }
    // With 100 frames, a start at 90 and one wrap to frame 10, this is 100 + 10 - 90 = 20.
    span.advanced = wraps * frames + (pos >> 32) - startFrame;
    // A voice that ran out is rewound, so the next Play starts from the beginning.
    v->position = span.ended ? 0 : pos;
    return span;
}

// Fires the events whose frame lies in the half-open range from startFrame up to startFrame +
// advanced. A frame thus counts once the cursor leaves it, and the next block, starting where this
// one stopped, does not fire it again.
void SignalPassed(const Voice& v, u64 startFrame, u64 advanced) {
    if (advanced == 0) return;
    const u64 frames = v.frames;
    const u64 stop = startFrame + advanced;
    for (const Notification& n : v.notifications) {
        if (n.offset == kNotifyStop || !n.event) continue;
        const u64 f = n.offset / v.blockAlign;
        // An offset in the incomplete frame at the end of the data is never reached.
        if (f >= frames) continue;
        bool passed;
        if (advanced >= frames) {
            passed = true;
        } else if (stop <= frames) {
            passed = f >= startFrame && f < stop;
        } else {
            // The range wrapped: with 100 frames, a start at 90 and 20 advanced, stop is 110, so
            // frames 90 to 99 and 0 to 9 have passed.
            passed = f >= startFrame || f < stop - frames;
        }
        if (passed) n.event->Set();
    }
}

}  // namespace

i32 GainOf(i32 millibel) {
    if (millibel <= kVolumeMin) return 0;
    if (millibel >= 0) return 1 << 16;
    // Hundredths of a decibel to an amplitude factor: -600 gives 65536 * 10^-0.3, about 32846.
    return static_cast<i32>(std::lround(65536.0 * std::pow(10.0, millibel / 2000.0)));
}

// Pan only lowers the far side: a positive pan attenuates the left and leaves the right at full
// volume.
void UpdateGains(Voice* v) {
    const double volume = GainOf(v->volume) / 65536.0;
    const double left = v->pan > 0 ? GainOf(-v->pan) / 65536.0 : 1.0;
    const double right = v->pan < 0 ? GainOf(v->pan) / 65536.0 : 1.0;
    v->gainLeft = static_cast<i32>(std::lround(65536.0 * volume * left));
    v->gainRight = static_cast<i32>(std::lround(65536.0 * volume * right));
}

void SignalStop(Voice* v) {
    for (const Notification& n : v->notifications)
        if (n.offset == kNotifyStop && n.event) n.event->Set();
}

void Mixer::Attach(Voice* v) { voices_.push_back(v); }

void Mixer::Detach(Voice* v) { voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end()); }

int Mixer::PlayingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Voice* v : voices_) n += v->playing ? 1 : 0;
    return n;
}

void Mixer::MixVoice(Voice* v, i32* acc, u32 frames) {
    if (v->frames == 0) {
        v->playing = false;
        v->position = 0;
        SignalStop(v);
        return;
    }
    const u32 rate = v->frequency ? v->frequency : v->format.rate;
    const u64 step = (static_cast<u64>(rate) << 32) / kMixRate;
    // Read before mixing, because MixFrames overwrites the position.
    const u64 startFrame = v->position >> 32;
    Span span;
    const bool stereo = v->format.channels == 2;
    if (v->format.bits == 16) {
        span = stereo ? MixFrames<16, 2>(v, acc, frames, step) : MixFrames<16, 1>(v, acc, frames, step);
    } else {
        span = stereo ? MixFrames<8, 2>(v, acc, frames, step) : MixFrames<8, 1>(v, acc, frames, step);
    }
    SignalPassed(*v, startFrame, span.advanced);
    if (span.ended) {
        v->playing = false;
        SignalStop(v);
    }
}

void Mixer::Mix(i16* out, u32 frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    acc_.assign(static_cast<size_t>(frames) * 2, 0);
    for (Voice* v : voices_)
        if (v->playing) MixVoice(v, acc_.data(), frames);
    // Clipping waits until all voices are summed, so loud voices of opposite sign can cancel out
    // first.
    for (size_t i = 0; i < acc_.size(); ++i) out[i] = static_cast<i16>(std::clamp(acc_[i], -32768, 32767));
}

}  // namespace host::sound::detail
