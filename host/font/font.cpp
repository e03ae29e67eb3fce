#include "host/font/font.h"

#include "host/font/detail/font_catalog.h"
#include "host/font/detail/font_face.h"
#include "host/sys/file_reader.h"
#include "host/sys/sjis.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace host::font {
namespace {

// Sized faces kept after their last handle is gone, so that the next font
// made with the same description finds its glyphs still rendered.
constexpr size_t kMaxIdleFonts = 32;
// Glyphs kept per sized face; past this the face's cache starts over.
constexpr size_t kMaxCachedGlyphs = 8192;

struct SizedFont {
    std::unique_ptr<FontFace> face;
    std::unordered_map<u32, Glyph> glyphs;  // by Shift-JIS code
    u32 handles = 0;
    u64 lastUse = 0;
};

struct Module {
    std::mutex lock;
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> files;      // path + "\n" + face index
    std::map<std::string, FontFile> resolved;  // face name + flags
    std::map<std::string, std::unique_ptr<SizedFont>> fonts;
    u64 clock = 0;
};

// Lives for the whole process: FreeType faces are shared by every font.
Module& TheModule() {
    static Module* module = new Module;
    return *module;
}

std::string Key(const char* face, char bold, char fixed) {
    std::string k = face ? face : "";
    k += '\n';
    k += bold;
    k += fixed;
    return k;
}

// The Unicode character of a Shift-JIS code, or 0 when the code is none.
u32 CodeToUnicode(u32 code) {
    char bytes[3] = {0, 0, 0};
    if (code == 0 || code > 0xFFFF) return 0;
    if (code < 0x100) {
        if (host::sys::IsSjisLead(static_cast<unsigned char>(code))) return 0;
        bytes[0] = static_cast<char>(code);
    } else {
        const u32 lead = code >> 8, trail = code & 0xFF;
        if (!host::sys::IsSjisLead(static_cast<unsigned char>(lead)) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
            return 0;
        bytes[0] = static_cast<char>(lead);
        bytes[1] = static_cast<char>(trail);
    }
    const std::string utf8 = host::sys::SjisToUtf8(bytes);
    if (utf8 == "?" && code != '?') return 0;  // no character of the code page
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.c_str());
    size_t n = utf8.size();
    if (n == 1 && u[0] < 0x80) return u[0];
    if (n == 2 && (u[0] & 0xE0) == 0xC0) return (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
    if (n == 3 && (u[0] & 0xF0) == 0xE0) return (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
    return 0;
}

// A face reads its file through the bounded reader rather than a mapping of
// it: mapped, several megabytes of a font became resident through fault-around
// and readahead although FreeType touches far less, which it now keeps in
// buffers of its own.
struct FontStream {
    FT_StreamRec stream{};
    host::sys::FileReader reader;
};

unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* reader = static_cast<host::sys::FileReader*>(stream->descriptor.pointer);
    // With no count FreeType asks for a seek alone, answered 0 when it worked.
    if (reader->Tell() != offset && !reader->Seek(offset)) return count ? 0 : 1;
    return count ? reader->Read(buffer, count) : 0;
}

void CloseFontStream(FT_Stream stream) { delete static_cast<FontStream*>(stream->pathname.pointer); }

int OpenFaceOnStream(FT_Library library, const FontFile& file, FT_Face* face) {
    // The file layer takes Shift-JIS paths; one it cannot spell is left to FreeType.
    const std::string sjis = host::sys::Utf8ToSjis(file.path.c_str());
    if (host::sys::SjisToUtf8(sjis.c_str()) != file.path)
        return FT_New_Face(library, file.path.c_str(), file.index, face);
    auto* holder = new FontStream;
    if (!holder->reader.Open(sjis.c_str()) || holder->reader.Size() > 0xFFFFFFFFu) {
        delete holder;
        return FT_Err_Cannot_Open_Resource;
    }
    holder->stream.size = static_cast<unsigned long>(holder->reader.Size());
    holder->stream.descriptor.pointer = &holder->reader;
    holder->stream.pathname.pointer = holder;
    holder->stream.read = ReadFontStream;
    holder->stream.close = CloseFontStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &holder->stream;
    // FreeType closes the stream itself, also when the face does not open.
    return FT_Open_Face(library, &args, file.index, face);
}

FT_Face OpenFile(Module& m, const FontFile& file) {
    std::string key = file.path + "\n" + std::to_string(file.index);
    auto it = m.files.find(key);
    if (it != m.files.end()) return it->second;
    FT_Face face = nullptr;
    if (OpenFaceOnStream(m.library, file, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    m.files[key] = face;  // a failure is remembered too
    return face;
}

void DropIdleFonts(Module& m) {
    size_t idle = 0;
    for (const auto& f : m.fonts) idle += f.second->handles == 0;
    while (idle > kMaxIdleFonts) {
        auto oldest = m.fonts.end();
        for (auto it = m.fonts.begin(); it != m.fonts.end(); ++it)
            if (it->second->handles == 0 && (oldest == m.fonts.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        m.fonts.erase(oldest);
        --idle;
    }
}

}  // namespace

struct Font {
    SizedFont* sized;
};

FontHandle CreateFont(const FontDesc& desc) {
    Module& m = TheModule();
    std::lock_guard<std::mutex> hold(m.lock);
    if (!m.library && FT_Init_FreeType(&m.library) != 0) {
        m.library = nullptr;
        return nullptr;
    }
    const char* face = desc.face ? desc.face : "";
    const i32 weight = desc.weight == kWeightDefault ? kWeightNormal : desc.weight;
    const bool bold = weight > 550;

    std::string fontKey = Key(face, bold, desc.fixedPitch) + "\n" + std::to_string(desc.height) + "," +
                          std::to_string(desc.width) + "," + std::to_string(weight);
    auto found = m.fonts.find(fontKey);
    if (found == m.fonts.end()) {
        std::string nameKey = Key(face, bold, desc.fixedPitch);
        auto r = m.resolved.find(nameKey);
        if (r == m.resolved.end()) {
            FontFile file;
            if (!FindFontFile(face, bold, desc.fixedPitch, &file)) return nullptr;
            r = m.resolved.emplace(nameKey, file).first;
        }
        FT_Face ft = OpenFile(m, r->second);
        if (!ft) return nullptr;
        auto sized = std::make_unique<SizedFont>();
        sized->face = std::make_unique<FontFace>(ft, desc, r->second.weight);
        if (!sized->face->ok()) return nullptr;
        found = m.fonts.emplace(fontKey, std::move(sized)).first;
    }
    SizedFont* sized = found->second.get();
    ++sized->handles;
    sized->lastUse = ++m.clock;
    DropIdleFonts(m);
    return new Font{sized};
}

void DestroyFont(FontHandle font) {
    if (!font) return;
    Module& m = TheModule();
    std::lock_guard<std::mutex> hold(m.lock);
    --font->sized->handles;
    font->sized->lastUse = ++m.clock;
    delete font;
    DropIdleFonts(m);
}

u32 GetGlyph(FontHandle font, u32 code, GlyphMetrics* metrics, u32 bufferSize, u8* buffer) {
    if (metrics) *metrics = GlyphMetrics();
    if (!font) return kGlyphError;
    Module& m = TheModule();
    std::lock_guard<std::mutex> hold(m.lock);
    SizedFont& sized = *font->sized;
    auto it = sized.glyphs.find(code);
    if (it == sized.glyphs.end()) {
        if (sized.glyphs.size() >= kMaxCachedGlyphs) sized.glyphs.clear();
        Glyph glyph;
        u32 codepoint = CodeToUnicode(code);
        if (codepoint)
            sized.face->Render(codepoint, &glyph);
        else
            glyph.missing = true;
        it = sized.glyphs.emplace(code, std::move(glyph)).first;
    }
    const Glyph& g = it->second;
    if (g.missing) return kGlyphError;
    if (metrics) *metrics = g.metrics;
    const u32 size = static_cast<u32>(g.bits.size());
    if (buffer && bufferSize > 0) {
        if (bufferSize < size) return kGlyphError;
        if (size) std::memcpy(buffer, g.bits.data(), size);
    }
    return size;
}

bool GetTextMetrics(FontHandle font, TextMetrics* out) {
    if (!font || !out) return false;
    Module& m = TheModule();
    std::lock_guard<std::mutex> hold(m.lock);
    *out = font->sized->face->metrics();
    return true;
}

std::vector<FontFamily> ListFontFamilies() {
    Module& m = TheModule();
    std::lock_guard<std::mutex> hold(m.lock);
    return ListJapaneseFamilies();
}

}  // namespace host::font
