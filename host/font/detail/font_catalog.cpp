#include "host/font/detail/font_catalog.h"

#include "host/sys/sjis.h"

#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host::font {
namespace {

// The engine's default face and its relatives, in Shift-JIS and in the
// spellings configuration files use, with the family that serves each.
struct Alias {
    const char* face;
    const char* family;
    bool listed;  // offered in the family list (under its Japanese name)
};
const Alias kAliases[] = {
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic", true},           // ＭＳ ゴシック
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic", true},  // ＭＳ Ｐゴシック
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "IPAMincho", true},                           // ＭＳ 明朝
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "IPAPMincho", true},                  // ＭＳ Ｐ明朝
    {"MS Gothic", "IPAGothic", false},
    {"MS PGothic", "IPAPGothic", false},
    {"MS Mincho", "IPAMincho", false},
    {"MS PMincho", "IPAPMincho", false},
};
constexpr size_t kDefaultAlias = 0;

bool SameAscii(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Fontconfig keeps part of its start-up state where only its own shutdown
// finds it again, so the shutdown runs at exit.
bool StartFontconfig() {
    static const bool started = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return started;
}

const FcChar8* Fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// True when fontconfig has an outline face whose family is exactly `family`.
bool HasFamily(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, Fc(family));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Shift-JIS form of a UTF-8 name, or empty when a character has none.
std::string ToSjis(const char* utf8) {
    std::string s = host::sys::Utf8ToSjis(utf8);
    if (host::sys::SjisToUtf8(s.c_str()) != utf8) return std::string();
    return s;
}

}  // namespace

const char* FaceAlias(const char* face) {
    if (!face || !*face) return kAliases[kDefaultAlias].family;
    // Names in plain letters compare ignoring case; Shift-JIS ones byte for byte,
    // since their trail bytes may look like letters.
    for (const Alias& a : kAliases)
        if (static_cast<unsigned char>(a.face[0]) < 0x80 ? SameAscii(a.face, face) : std::strcmp(a.face, face) == 0)
            return a.family;
    return nullptr;
}

bool FindFontFile(const char* face, bool bold, bool fixedPitch, FontFile* out) {
    if (!StartFontconfig()) return false;
    const char* alias = FaceAlias(face);
    std::string family = alias ? std::string(alias) : host::sys::SjisToUtf8(face);

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, Fc(family.c_str()));
    // The engine always asks for the Japanese character set: when the name is
    // unknown, a Japanese font is a better stand-in than any other.
    FcPatternAddString(pattern, FC_LANG, Fc("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    if (fixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
        FcPattern* f = sorted->fonts[i];
        FcBool outline = FcFalse;
        FcChar8* file = nullptr;
        if (FcPatternGetBool(f, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
        if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        int index = 0, weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(f, FC_INDEX, 0, &index);
        FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
        out->path = reinterpret_cast<const char*>(file);
        out->index = index;
        out->weight = FcWeightToOpenType(weight);
        found = true;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return found;
}

std::vector<FontFamily> ListJapaneseFamilies() {
    std::vector<FontFamily> families;
    if (!StartFontconfig()) return families;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, Fc("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_OUTLINE, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        // A Japanese name where the font has one, as a Japanese system lists it.
        FcChar8* name = nullptr;
        FcChar8* chosen = nullptr;
        for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
            FcChar8* lang = nullptr;
            if (!chosen) chosen = name;
            if (FcPatternGetString(f, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(lang), "ja") == 0) {
                chosen = name;
                break;
            }
        }
        if (!chosen) continue;
        std::string sjis = ToSjis(reinterpret_cast<const char*>(chosen));
        if (sjis.empty() || sjis[0] == '@') continue;
        FcBool outline = FcFalse;
        FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
        FcChar8* format = nullptr;
        bool sfnt = FcPatternGetString(f, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                    (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
                     std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0);
        families.push_back(FontFamily{sjis, !outline ? kRasterFontType : sfnt ? kTrueTypeFontType : 0});
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);

    for (const Alias& a : kAliases)
        if (a.listed && HasFamily(a.family)) families.push_back(FontFamily{a.face, kTrueTypeFontType});
    std::sort(families.begin(), families.end(),
              [](const FontFamily& x, const FontFamily& y) { return x.fullName < y.fullName; });
    families.erase(std::unique(families.begin(), families.end(),
                               [](const FontFamily& x, const FontFamily& y) { return x.fullName == y.fullName; }),
                   families.end());
    return families;
}

}  // namespace host::font
