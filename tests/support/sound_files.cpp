#include "tests/support/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testsupport {
namespace {

void Put16(std::string* s, u16 v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, u32 v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
constexpr double kPi = 3.14159265358979323846;

std::string Tag(const char* standard, WavTagCase tagCase) {
    std::string s(standard, 4);
    for (char& c : s) {
        if (tagCase == WavTagCase::Lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tagCase == WavTagCase::Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

}  // namespace

std::string WavBytes(const WavSpec& spec, const std::string& data) {
    const u32 dataBytes =
        spec.declaredDataBytes == 0xFFFFFFFFu ? static_cast<u32>(data.size()) : spec.declaredDataBytes;
    std::string s;
    s += Tag("RIFF", spec.tagCase);
    Put32(&s, 36 + dataBytes);
    s += Tag("WAVE", spec.tagCase);
    s += Tag("fmt ", spec.tagCase);
    Put32(&s, 16);
    Put16(&s, spec.formatTag);
    Put16(&s, spec.channels);
    Put32(&s, spec.rate);
    Put32(&s, spec.declaredBytesPerSecond);
    Put16(&s, spec.declaredBlockAlign);
    Put16(&s, spec.bits);
    s += Tag("data", spec.tagCase);
    Put32(&s, dataBytes);
    return s + data;
}

std::string WavWithListChunk(const std::string& data) {
    WavSpec spec;
    std::string plain = WavBytes(spec, data);
    std::string list = "LIST";
    Put32(&list, 4);
    list += "INFO";
    return plain.substr(0, 36) + list + plain.substr(36);
}

std::string PcmMusicBytes(u32 loopStart, u32 declaredDataBytes, const std::string& data) {
    std::string s(1, '\0');
    Put32(&s, loopStart);
    Put32(&s, declaredDataBytes);
    return s + data;
}

std::string PositionFrames(u32 firstFrame, u32 count) {
    std::string s;
    s.reserve(static_cast<size_t>(count) * 4);
    for (u32 i = 0; i < count; ++i) {
        const u32 v = firstFrame + i + 1;
        Put16(&s, static_cast<u16>(v & 0xFFFF));
        Put16(&s, static_cast<u16>(v >> 16));
    }
    return s;
}

u32 PositionOf(i16 left, i16 right) {
    return static_cast<u32>(static_cast<u16>(left)) | (static_cast<u32>(static_cast<u16>(right)) << 16);
}

std::string ToneSamples(u16 channels, u32 rate, double seconds, double hertz, double amplitude) {
    const u64 frames = static_cast<u64>(seconds * rate);
    std::string s;
    for (u64 i = 0; i < frames; ++i) {
        const i16 v = static_cast<i16>(std::lround(amplitude * std::sin(2 * kPi * hertz * i / rate)));
        for (u16 c = 0; c < channels; ++c) Put16(&s, static_cast<u16>(v));
    }
    return s;
}

std::string OggBytes(u16 channels, u32 rate, u64 frames) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    std::string out;
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto take = [&](ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    while (ogg_stream_flush(&os, &og) != 0) take(og);

    const u64 chunk = 1024;
    u64 done = 0;
    bool eos = false;
    bool ended = false;
    while (!eos) {
        if (done < frames) {
            const u64 n = std::min(chunk, frames - done);
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (u64 i = 0; i < n; ++i) {
                const double t = static_cast<double>(done + i) / rate;
                for (u16 c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(0.25 * std::sin(2 * kPi * (440.0 + 110.0 * c) * t));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else if (!ended) {
            vorbis_analysis_wrote(&vd, 0);
            ended = true;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    take(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace testsupport
