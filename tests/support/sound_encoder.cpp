/*
 * Turns interleaved 16-bit samples into complete sound files held in strings. SineTone makes
 * samples; SampleBytes lays them out as little-endian bytes, which EncodeWav and EncodePcmMusic
 * pass to the header writers in sound_files. EncodeOgg works differently: it feeds float samples
 * to libvorbis in chunks, moves the finished packets into an Ogg stream and appends each completed
 * page to the output.
 */
#include "tests/support/sound_encoder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>

#include "tests/support/sound_files.h"

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeSeconds = 0.005;

void AppendOggPage(std::string* out, const ogg_page& page) {
    out->append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out->append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

}  // namespace

// The fades are linear over 5 ms at each end. At 44100 Hz that is 220.5 frames, so frame 0 is
// silent and frame 22 has about a tenth of the gain. In a tone shorter than 10 ms the fades
// overlap and full amplitude is not reached. An amplitude above 1 can leave the i16 range.
std::vector<i16> SineTone(double hertz, double seconds, u32 rate, u16 channels, double amplitude) {
    const size_t frames = size_t(seconds * rate);
    const double edge = kEdgeSeconds * rate;
    std::vector<i16> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        double gain = amplitude;
        if (double(i) < edge) gain *= double(i) / edge;
        if (double(frames - i) < edge) gain *= double(frames - i) / edge;
        const i16 v = i16(std::lround(32767.0 * gain * std::sin(2.0 * kPi * hertz * double(i) / rate)));
        for (u16 c = 0; c < channels; ++c) samples[i * channels + c] = v;
    }
    return samples;
}

std::string SampleBytes(const std::vector<i16>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (i16 v : samples) {
        // Going through u16 keeps the sign out of the shift: -2 becomes 0xFFFE and is stored as FE
        // FF.
        bytes.push_back(char(u16(v) & 0xFF));
        bytes.push_back(char(u16(v) >> 8));
    }
    return bytes;
}

std::string EncodeWav(const std::vector<i16>& samples, u16 channels, u32 rate) {
    WavSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    // A frame is one 16-bit sample per channel: stereo at 44100 Hz gives 4 bytes a frame and
    // 176400 bytes a second.
    spec.declaredBlockAlign = u16(channels * 2);
    spec.declaredBytesPerSecond = rate * spec.declaredBlockAlign;
    return WavBytes(spec, SampleBytes(samples));
}

std::string EncodePcmMusic(const std::vector<i16>& stereo, u32 loopStartBytes) {
    return PcmMusicBytes(loopStartBytes, u32(stereo.size() * 2), SampleBytes(stereo));
}

std::string EncodeOgg(const std::vector<i16>& samples, u16 channels, u32 rate, float quality) {
    if (channels == 0) return {};
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number: the same samples give the same file.
    ogg_stream_init(&stream, 0x4f72766e);

    std::string out;
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    // A decoder needs these three packets, in this order, before any audio. The flush after them
    // makes the audio start on a fresh page, as Vorbis in Ogg requires.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) AppendOggPage(&out, page);

    const size_t frames = samples.size() / channels;
    constexpr size_t kChunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452. The next round has n == 0, which tells
        // libvorbis that the input is over; empty input gets there in the first round.
        const size_t n = frames - done < kChunk ? frames - done : kChunk;
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (u16 c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // A chunk may complete no block or several, so each stage is drained before more samples
        // go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    AppendOggPage(&out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Pages still held back after the end of input are forced out here, and the loop ends even
        // if no end-of-stream page was seen.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page)) AppendOggPage(&out, page);
            ended = true;
        }
    }

    // Cleared in reverse order of setup: the DSP state refers to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace testsupport
