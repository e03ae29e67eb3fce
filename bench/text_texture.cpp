// Cost of rendering a page of Japanese message text (120 full-width
// characters in four lines of 30) into a text texture with a warm glyph cache,
// beside SDL_ttf used as its users draw text that repeats: each glyph rendered
// once with the same font file at the same size, and the page made by blitting
// those glyphs onto an 800 x 600 surface; and the ratio (ours / SDL_ttf: below
// 1.0 is faster).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/text_texture.h"
#include "host/font/font.h"
#include "host/sys/backend.h"
#include "host/sys/sjis.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

#ifdef ORVANTO_HAVE_SDL_TTF
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Odd, so that the median is a real sample with 150 others on either side.
constexpr int kRuns = 301;
constexpr int kLines = 4;
constexpr int kFontSize = 24;
constexpr int kLineHeight = 32;

// Shift-JIS bytes, two to a character. The text texture draws them as they are, while the SDL_ttf
// side converts them to UTF-8 and then to code points.
const char* const kPage[kLines] = {
    // 春の終わりの夕暮れ、駅前の古い喫茶店で、彼女は窓際の席に座っ
    "\x8f\x74\x82\xcc\x8f\x49\x82\xed\x82\xe8\x82\xcc\x97\x5b\x95\xe9\x82\xea\x81\x41\x89\x77\x91\x4f\x82\xcc\x8c\xc3"
    "\x82\xa2\x8b\x69\x92\x83\x93\x58\x82\xc5\x81\x41\x94\xde\x8f\x97\x82\xcd\x91\x8b\x8d\xdb\x82\xcc\x90\xc8\x82\xc9"
    "\x8d\xc0\x82\xc1",
    // て静かに本を読んでいた。店の奥では時計が規則正しく時を刻み、
    "\x82\xc4\x90\xc3\x82\xa9\x82\xc9\x96\x7b\x82\xf0\x93\xc7\x82\xf1\x82\xc5\x82\xa2\x82\xbd\x81\x42\x93\x58\x82\xcc"
    "\x89\x9c\x82\xc5\x82\xcd\x8e\x9e\x8c\x76\x82\xaa\x8b\x4b\x91\xa5\x90\xb3\x82\xb5\x82\xad\x8e\x9e\x82\xf0\x8d\x8f"
    "\x82\xdd\x81\x41",
    // 珈琲の香りがゆっくりと漂っている。私は声をかけるべきか迷いな
    "\xe0\xdb\xe0\xe8\x82\xcc\x8d\x81\x82\xe8\x82\xaa\x82\xe4\x82\xc1\x82\xad\x82\xe8\x82\xc6\x95\x59\x82\xc1\x82\xc4"
    "\x82\xa2\x82\xe9\x81\x42\x8e\x84\x82\xcd\x90\xba\x82\xf0\x82\xa9\x82\xaf\x82\xe9\x82\xd7\x82\xab\x82\xa9\x96\xc0"
    "\x82\xa2\x82\xc8",
    // がら、入口の扉の前で立ち止まり、冷えた手を外套に入れて待つ。
    "\x82\xaa\x82\xe7\x81\x41\x93\xfc\x8c\xfb\x82\xcc\x94\xe0\x82\xcc\x91\x4f\x82\xc5\x97\xa7\x82\xbf\x8e\x7e\x82\xdc"
    "\x82\xe8\x81\x41\x97\xe2\x82\xa6\x82\xbd\x8e\xe8\x82\xf0\x8a\x4f\x93\x85\x82\xc9\x93\xfc\x82\xea\x82\xc4\x91\xd2"
    "\x82\xc2\x81\x42",
};

double Millis(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Calls once 302 times, the first untimed, and gives the median in milliseconds. Anything once
// builds on its first call, such as cached glyphs, is therefore left out of the figure.
template <typename F>
double Median(F&& once) {
    once();  // warm the glyph caches
    std::vector<double> t(kRuns);
    for (double& v : t) {
        auto a = std::chrono::steady_clock::now();
        once();
        v = Millis(a, std::chrono::steady_clock::now());
    }
    // Only the middle element has to be in its sorted place, so a full sort is not needed.
    std::nth_element(t.begin(), t.begin() + kRuns / 2, t.end());
    return t[kRuns / 2];
}

#ifdef ORVANTO_HAVE_SDL_TTF
// The file fontconfig gives for the family the engine's default face maps to.
std::string GothicFile() {
    // Stays empty when the pattern, the match or its file name cannot be had; main then skips
    // opening a font.
    std::string path;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
    if (!p) return path;
    // Both substitutions have to come before FcFontMatch, which expects a pattern already
    // completed by the configuration and the defaults.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    FcChar8* file = nullptr;
    // The string belongs to m, so it is copied into path before m is destroyed.
    if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(p);
    return path;
}

// Code points of a UTF-8 line (the page is well formed).
std::vector<u32> CodePoints(const std::string& s) {
    std::vector<u32> out;
    for (size_t i = 0; i < s.size();) {
        const u8 c = u8(s[i]);
        // The lead byte tells the length of the sequence: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four.
        const int n = c < 0x80 ? 1 : (c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4));
        // The mask keeps the payload bits of the lead byte. For E6 98 A5, n is 3 and the mask
        // 0x0F, leaving 6; the two following bytes add six bits each, giving 0x198 and then
        // 0x6625.
        u32 cp = n == 1 ? c : (c & (0x7F >> n));
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (u8(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// Each glyph rendered once, with its advance.
struct GlyphCache {
    struct Glyph {
        SDL_Surface* surface = nullptr;
        int advance = 0;
    };
    // Borrowed: it must be set before the first Get, and whoever opened it closes it.
    TTF_Font* font = nullptr;
    // Owns the surfaces, which the destructor frees.
    std::map<u32, Glyph> glyphs;

    // Renders a glyph on its first request and returns the stored one afterwards. The reference
    // stays valid while more glyphs are added, because std::map does not move its elements. A
    // glyph that failed to render is stored too, with a null surface, so it is not tried again and
    // callers must check for null.
    const Glyph& Get(u32 cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        const SDL_Color white = {255, 255, 255, 255};
        g.surface = TTF_RenderGlyph32_Blended(font, cp, white);
        int minx = 0, maxx = 0, miny = 0, maxy = 0;
        TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &g.advance);
        return glyphs[cp] = g;
    }
    ~GlyphCache() {
        for (auto& [cp, g] : glyphs) SDL_FreeSurface(g.surface);
    }
};
#endif

}  // namespace

int main() {
    host::UseHeadless();
    host::window::WindowDesc wd;
    wd.className = "bench";
    wd.title = "text texture";
    wd.outerWidth = 800;
    wd.outerHeight = 600;
    host::window::WindowHandle window = host::window::CreateWindow(wd);
    host::gpu::DevicePtr device = testsupport::MakeGpuDevice(800, 600);
    if (!window || !device) {
        std::printf("no device\n");
        return 1;
    }
    TextTexture text;
    // The font is set before the texture is created, and a failure of the first skips the second.
    if (!text.SetFont(window, TEXT_DEFAULT_FACE, kFontSize, 0, 0) ||
        !text.Create(device.get(), 800, 600, static_cast<u32>(host::gpu::Format::A8R8G8B8), 1)) {
        std::printf("no text texture\n");
        return 1;
    }
    // Sums the results of the drawing calls on both sides; the exit status at the end depends on
    // it.
    int drawn = 0;
    const double ours = Median([&] {
        // The four lines start at y = 16, 48, 80 and 112.
        for (int i = 0; i < kLines; i++) drawn += text.DrawText(16, 16 + i * kLineHeight, kPage[i]);
    });

#ifdef ORVANTO_HAVE_SDL_TTF
    // The em size our font was made at, so both draw the same glyph size.
    int em = kFontSize;
    {
        host::font::FontDesc d;
        d.face = TEXT_DEFAULT_FACE;
        d.height = kFontSize;
        d.width = kFontSize >> 1;
        d.fixedPitch = true;
        host::font::FontHandle f = host::font::CreateFont(d);
        host::font::TextMetrics tm;
        // SDL_ttf takes an em size, whereas the height of a font cell also includes the internal
        // leading. A cell of 24 with a leading of 3, for example, would give an em of 21. Without
        // metrics, em keeps the value of kFontSize.
        if (f && host::font::GetTextMetrics(f, &tm)) em = tm.height - tm.internalLeading;
        host::font::DestroyFont(f);
    }
    const std::string file = GothicFile();
    TTF_Font* font = nullptr;
    if (TTF_Init() == 0 && !file.empty()) font = TTF_OpenFont(file.c_str(), em);
    if (font) {
        std::vector<std::vector<u32>> lines;
        // Decoded ahead of the timing, so that the SDL_ttf figure covers glyph lookup and blitting
        // but no text conversion.
        for (const char* line : kPage) lines.push_back(CodePoints(host::sys::SjisToUtf8(line)));
        GlyphCache cache;
        cache.font = font;
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        // The untimed first call in Median fills the cache, so the timed ones find their glyphs
        // already rendered.
        const double theirs = Median([&] {
            for (size_t i = 0; i < lines.size(); ++i) {
                int pen = 16;
                for (u32 cp : lines[i]) {
                    const GlyphCache::Glyph& g = cache.Get(cp);
                    // A blit reads only x and y of this rectangle and writes the clipped result
                    // back into it, so it is made anew for each glyph and the position is kept in
                    // pen.
                    SDL_Rect at = {pen, 16 + int(i) * kLineHeight, 0, 0};
                    // SDL_BlitSurface returns 0 on success, so this adds one for each glyph
                    // blitted.
                    if (g.surface) drawn += SDL_BlitSurface(g.surface, nullptr, page, &at) == 0;
                    pen += g.advance;
                }
            }
        });
        SDL_FreeSurface(page);
        std::printf("text page        text texture %8.3f ms   SDL_ttf %8.3f ms   ratio %.2f\n", ours, theirs,
                    ours / theirs);
        // The cache is destroyed later, at the end of this block. That order works because its
        // glyphs are plain SDL surfaces that no longer need the font.
        TTF_CloseFont(font);
        TTF_Quit();
    } else {
        std::printf("text page        text texture %8.3f ms   (SDL_ttf could not open the font)\n", ours);
    }
#else
    std::printf("text page        text texture %8.3f ms\n", ours);
#endif
    std::printf("median of %d runs, %d lines of 30 characters at %d pixels, warm glyph cache, single thread\n", kRuns,
                kLines, kFontSize);
    // Released explicitly while the device it was created on still exists.
    text.Release();
    host::window::DestroyWindow(window);
    // A run in which nothing was counted as drawn ends with status 1, even though its times were
    // printed.
    return drawn > 0 ? 0 : 1;
}
