#include "host/sys/sjis.h"

#include <iconv.h>
#include <cerrno>
#include <cstring>

namespace host::sys {
namespace {

// One converter per direction and thread: iconv_t keeps shift state and is not
// safe to share, and opening one per call is slow on the path lookups.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // skipInvalid: how many input bytes one unconvertible character spans.
    std::string Run(const char* text, size_t (*skipInvalid)(const unsigned char*, size_t)) {
        std::string out;
        if (!text) return out;
        size_t len = std::strlen(text);
        bool ascii = true;
        for (size_t i = 0; i < len; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii || cd_ == reinterpret_cast<iconv_t>(-1)) {
            out.assign(text, len);
            if (!ascii)
                for (char& c : out)
                    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text);
        size_t inLeft = len;
        char chunk[512];
        while (inLeft > 0) {
            char* dst = chunk;
            size_t dstLeft = sizeof chunk;
            size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(chunk, sizeof chunk - dstLeft);
            if (r != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or an incomplete character at the end: one '?' for it.
            out.push_back('?');
            size_t skip = skipInvalid(reinterpret_cast<const unsigned char*>(in), inLeft);
            if (errno == EINVAL || skip > inLeft) skip = inLeft;
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t SkipSjis(const unsigned char*, size_t) { return 1; }

// A character that has no CP932 form is dropped whole, not byte by byte.
size_t SkipUtf8(const unsigned char* p, size_t left) {
    size_t n = 1;
    if (p[0] >= 0xF0 && p[0] <= 0xF4)
        n = 4;
    else if (p[0] >= 0xE0)
        n = 3;
    else if (p[0] >= 0xC2 && p[0] <= 0xDF)
        n = 2;
    if (n > left) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::string SjisToUtf8(const char* sjis) {
    thread_local Converter conv("UTF-8", "CP932");
    return conv.Run(sjis, SkipSjis);
}

std::string Utf8ToSjis(const char* utf8) {
    thread_local Converter conv("CP932", "UTF-8");
    return conv.Run(utf8, SkipUtf8);
}

}  // namespace host::sys
