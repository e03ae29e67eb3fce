/*
 * Owns a GPU texture together with the size of the picture inside it, and does the pixel work on
 * it: loading, filling, colour effects, outlines, copies, blits and hit tests. Most operations
 * lock the texture, walk its rows through LockedRow and unlock before returning, so they fail
 * while a lock is already held. The picture can be smaller than its texture, hence the separate
 * image and texture sizes. An ink box and an outline box, tied to a version of the pixels, let
 * SetAlpha and OutlineFrom skip texels known to be unaffected. Create and the loaders release the
 * previous content first.
 */
#include "engine/graphics/texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/random.h"
#include "engine/resources/grp_decoder.h"
#include "engine/resources/grp_file.h"
#include "engine/resources/grp_header.h"
#include "engine/resources/grp_tiles.h"
#include "host/gpu/image_file.h"
#include "host/sys/file_reader.h"

namespace {

// A resized copy larger than this on a side is a caller's mistake, not a picture.
constexpr double kMaxScaledSide = 32768.0;

// 600 gives 1024, 1024 stays, and 0 gives 1. The loop stops at 0x80000000, since one more shift
// would make p zero and never end.
u32 PowerOfTwoAtLeast(u32 v) {
    u32 p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Only the path is upper-cased, so the suffix must be passed in capitals: ".grp" in a path matches
// ".GRP".
bool HasSuffix(const char* path, const char* suffix) {
    const size_t n = std::strlen(path), k = std::strlen(suffix);
    if (n < k) return false;
    for (size_t i = 0; i < k; ++i) {
        char c = path[n - k + i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool IsImageFileName(const char* path) {
    for (const char* s : {".BMP", ".TGA", ".DDS", ".DIB", ".JPG", ".PNG"})
        if (HasSuffix(path, s)) return true;
    return false;
}

// The bytes of one picture: its header, its stored planes and, for type 2, the
// tile trailer.
u64 GrpPictureBytes(const GrpHeader& h) {
    // Summed in 64 bits, since the sizes come from the file and could wrap a 32-bit total to a
    // small number.
    u64 n = kGrpHeaderSize + u64(h.alphaSize);
    for (u32 s : h.planeSize) n += s;
    if (h.compression == GRP_RLE_2) n += kGrpTileTrailerSize;
    return n;
}

// malloc may return null for zero bytes. Asking for at least one keeps null as the sign of failure
// for the callers.
void* AllocBytes(size_t n) { return std::malloc(n ? n : 1); }

// The pixel work walks 32-bit rows; a texture made in another format is refused
// rather than read past its rows.
int LockPixels(Texture& t, host::gpu::LockedRect* rect) {
    host::gpu::SurfaceDesc desc;
    if (!t.texture || host::gpu::Failed(t.texture->GetDesc(&desc))) return 0;
    if (desc.format != host::gpu::Format::A8R8G8B8 && desc.format != host::gpu::Format::X8R8G8B8) return 0;
    return t.Lock(rect);
}

TexelBox GrowBox(const TexelBox& b, i32 by) {
    // An empty box has to stay empty, or growing it would invent ink. A negative amount shrinks:
    // 0,0,100,50 by -3 becomes 3,3,97,47.
    if (b.Empty()) return {};
    return {b.left - by, b.top - by, b.right + by, b.bottom + by};
}

// The largest alpha of each texel's (2r + 1)-wide run along the row, for the
// columns [left, right) of a row whose runs stay inside it. Byte passes, so
// that they vectorise; alphas holds right - left + 2r bytes.
void RowMaxima(const u32* row, i32 left, i32 right, i32 r, u8* alphas, u8* out) {
    // The alphas start r texels before left, so out[x] collects alphas[x] to alphas[x + 2r], the
    // run centred on texel left + x. With r = 1 and the alphas 0, 9, 0, 0, both outputs are 9. The
    // memcpy covers the first step of the run and the loop the other 2r.
    const i32 n = right - left;
    const u32* from = row + left - r;
    for (i32 x = 0; x < n + 2 * r; ++x) alphas[x] = u8(from[x] >> 24);
    std::memcpy(out, alphas, size_t(n));
    for (i32 k = 1; k <= 2 * r; ++k)
        for (i32 x = 0; x < n; ++x) out[x] = std::max(out[x], alphas[x + k]);
}

}  // namespace

TexelBox UniteBoxes(const TexelBox& a, const TexelBox& b) {
    // The coordinates of an empty box must not count, or they would stretch the result towards a
    // place without texels.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

TexelBox IntersectBoxes(const TexelBox& a, const TexelBox& b) {
    const TexelBox c{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    // Boxes that do not meet would give crossed edges; they are turned into the plain empty box.
    return c.Empty() ? TexelBox{} : c;
}

Texture::Texture() = default;

Texture::~Texture() { Release(); }

// Only forgets the hit mask pointer. Whoever calls this with a mask in place has to free it first,
// as Release does.
void Texture::ClearFields() {
    texture.reset();
    imageWidth = imageHeight = 0;
    textureWidth = textureHeight = 0;
    locked = 0;
    colourEffect = COLOUR_NONE;
    hitMask = nullptr;
    hitThreshold = 0;
    hitRowBytes = 0;
    lockPitch = 0;
    inkBox = outlineBox = {};
    inkVersion = outlineVersion = 0;
    outlineRadius = 0;
}

void Texture::Release() {
    // The unlock needs the texture and the free needs the mask pointer, so both happen before
    // ClearFields drops them.
    if (locked && texture) texture->Unlock();
    std::free(hitMask);
    ClearFields();
}

int Texture::Create(host::gpu::Device* device, u32 width, u32 height, u32 format, u32 pool) {
    // The old content goes even if creation then fails, so a failed call leaves an empty texture
    // rather than the previous picture.
    Release();
    if (!device) return 0;
    host::gpu::TexturePtr t;
    // The sides are rounded up while the image keeps the size asked for: 800 x 600 becomes a 1024
    // x 1024 texture.
    const u32 tw = PowerOfTwoAtLeast(width), th = PowerOfTwoAtLeast(height);
    if (host::gpu::Failed(device->CreateTexture(tw, th, 0, static_cast<host::gpu::Format>(format),
                                                static_cast<host::gpu::Pool>(pool), &t)))
        return 0;
    host::gpu::SurfaceDesc desc;
    if (host::gpu::Failed(t->GetDesc(&desc))) return 0;
    texture = t;
    // Taken from the finished texture instead of tw and th, since the loops below rely on its real
    // size.
    textureWidth = desc.width;
    textureHeight = desc.height;
    imageWidth = width;
    imageHeight = height;
    // All zero as made: the first clear of a text texture has nothing to write.
    NoteInk();
    return 1;
}

int Texture::LoadGrp(host::gpu::Device* device, const ResourceRef& ref) {
    // Tested before Release, so a direct call with another kind of name leaves the present texture
    // alone.
    if (!(HasSuffix(ref.path, ".GRP") || HasSuffix(ref.path, ".PAC"))) return 0;
    Release();
    host::sys::FileReader reader;
    if (!OpenResource(ref, &reader)) return 0;
    std::vector<u8> bytes;
    GrpHeader header;
    if (!ReadGrpBytes(&reader, kGrpHeaderSize, &bytes)) return 0;
    if (!ReadGrpHeader(bytes.data(), bytes.size(), &header)) return 0;
    // A header is outside input: a picture larger than any the decoder takes is
    // refused before its texture is made.
    if (u64(header.width) * header.height > kGrpMaxImagePixels) return 0;
    // The byte count includes the header already read, and DecodeGrp below is given the buffer
    // from the header on.
    if (!ReadGrpBytes(&reader, GrpPictureBytes(header), &bytes)) return 0;

    if (!Create(device, header.width, header.height, u32(host::gpu::Format::A8R8G8B8), u32(host::gpu::Pool::Managed)))
        return 0;
    host::gpu::LockedRect rect;
    if (!Lock(&rect)) {
        Release();
        return 0;
    }
    // A new texture is all zero: a zero fill would only make its padding's
    // pages resident.
    const u32 fill = header.bits == 32 ? 0x00000000u : 0xFFFFFFFFu;
    // Pictures of other depths than 32 bits start out opaque white over the whole texture, padding
    // included.
    if (fill != 0)
        for (u32 row = 0; row < textureHeight; ++row) std::fill_n(LockedRow(rect.bits, row), textureWidth, fill);
    const GrpPixels area{static_cast<u32*>(rect.bits), int(textureWidth), int(textureHeight), rect.pitch};
    const int decoded = DecodeGrp(bytes.data(), bytes.size(), area);
    Unlock();
    // A picture that does not decode is not loaded: the caller falls back.
    if (!decoded) {
        Release();
        return 0;
    }
    return 1;
}

int Texture::LoadFile(host::gpu::Device* device, const ResourceRef& ref, u32 pool) {
    Release();
    // Any name without a known image suffix goes to LoadGrp, which makes its own suffix test and
    // can still refuse it.
    if (!IsImageFileName(ref.path)) return LoadGrp(device, ref);
    if (!device) return 0;
    // Decoded to A8R8G8B8 at the file's exact size, so the pixel work, the hit
    // mask and the reset backup all see 32-bit rows of the size they expect.
    host::gpu::TexturePtr t;
    host::gpu::ImageInfo info;
    if (host::gpu::Failed(
            host::gpu::CreateTextureFromFile(device, ref.path, static_cast<host::gpu::Pool>(pool), &t, &info)))
        return 0;
    host::gpu::SurfaceDesc desc;
    if (host::gpu::Failed(t->GetDesc(&desc))) return 0;
    texture = t;
    // The image size comes from the file's information and the texture size from the texture
    // itself; nothing here assumes that they agree.
    imageWidth = info.width;
    imageHeight = info.height;
    textureWidth = desc.width;
    textureHeight = desc.height;
    return 1;
}

int Texture::Lock(host::gpu::LockedRect* out) {
    // One lock at a time: a second call fails until Unlock. A method that locks must therefore not
    // call another one that does while it still holds the lock.
    if (!texture || locked || !out) return 0;
    host::gpu::LockedRect rect;
    if (host::gpu::Failed(texture->Lock(&rect, nullptr, 0))) return 0;
    *out = rect;
    // Kept for LockedRow, which is why that function is valid only between Lock and Unlock.
    lockPitch = rect.pitch;
    locked = 1;
    return 1;
}

int Texture::Unlock() {
    if (!locked || !texture) return 0;
    // A failed unlock keeps the locked flag, so Release will try once more.
    if (host::gpu::Failed(texture->Unlock())) return 0;
    locked = 0;
    lockPitch = 0;
    return 1;
}

// 0 stands for no texture. OutlineFrom also treats a stored version of 0 as no outline known.
u64 Texture::PixelVersion() const { return texture ? texture->Level0()->Version() : 0; }

u32* Texture::LockedRow(void* bits, u32 row) const {
    // The pitch counts bytes and may be larger than the width times four, so rows are stepped as
    // bytes and cast afterwards.
    return reinterpret_cast<u32*>(static_cast<u8*>(bits) + size_t(row) * size_t(lockPitch));
}

int Texture::Fill(u8 r, u8 g, u8 b, u8 a) {
    host::gpu::SurfaceDesc desc;
    // Goes through the texture's own fill without a lock here, and is refused while one is held.
    // It covers the padding as well as the image.
    if (!texture || locked || host::gpu::Failed(texture->GetDesc(&desc))) return 0;
    if (desc.format != host::gpu::Format::A8R8G8B8 && desc.format != host::gpu::Format::X8R8G8B8) return 0;
    const u32 v = u32(a) << 24 | u32(r) << 16 | u32(g) << 8 | b;
    return host::gpu::Failed(texture->Fill(v)) ? 0 : 1;
}

int Texture::FillRectRgb(u8 r, u8 g, u8 b, int x, int y, int width, int height) {
    // Asked before the lock. As the alpha bytes are kept, a box that was valid now is still valid
    // afterwards and is noted again.
    const bool inkKnown = InkKnown();
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    // Clipped to the image on every side; a rectangle outside it fills nothing.
    const i64 x0 = std::max<i64>(x, 0), y0 = std::max<i64>(y, 0);
    // The sums are 64-bit, so a huge width cannot wrap. With x = -10 and width 30, columns 0 to 19
    // are filled.
    const i64 x1 = std::min<i64>(i64(x) + width, imageWidth), y1 = std::min<i64>(i64(y) + height, imageHeight);
    const u32 colour = u32(r) << 16 | u32(g) << 8 | b;
    for (i64 row = y0; row < y1; ++row) {
        u32* px = LockedRow(rect.bits, u32(row));
        for (i64 col = x0; col < x1; ++col) px[col] = (px[col] & 0xFF000000u) | colour;
    }
    Unlock();
    if (inkKnown) NoteInk();  // alpha untouched
    return 1;
}

int Texture::SetAlpha(u8 alpha) {
    const TexelBox whole{0, 0, i32(textureWidth), i32(textureHeight)};
    // Outside the ink alpha is 0 already; the colour is kept either way.
    const TexelBox box = alpha == 0 && InkKnown() ? IntersectBoxes(inkBox, whole) : whole;
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    const u32 a = u32(alpha) << 24;
    for (i32 row = box.top; row < box.bottom; ++row) {
        u32* px = LockedRow(rect.bits, u32(row));
        for (i32 col = box.left; col < box.right; ++col) px[col] = (px[col] & 0x00FFFFFFu) | a;
    }
    Unlock();
    // After alpha 0 no ink is left; after any other value every texel counts as ink, padding
    // included. Noted after Unlock, so that it belongs to the finished pixels.
    inkBox = alpha == 0 ? TexelBox{} : whole;
    NoteInk();
    return 1;
}

int Texture::ApplyColourEffect(u32 effect) {
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    // The loops stay inside both sizes, since the image can be declared larger than the texture
    // really is.
    const u32 w = std::min(imageWidth, textureWidth), h = std::min(imageHeight, textureHeight);
    switch (effect) {
        case COLOUR_GREY:
        case COLOUR_SEPIA:
        case COLOUR_NEGATIVE:
            for (u32 row = 0; row < h; ++row) {
                u32* px = LockedRow(rect.bits, row);
                for (u32 col = 0; col < w; ++col) {
                    const u32 p = px[col];
                    u32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    if (effect == COLOUR_NEGATIVE) {
                        r = 255 - r;
                        g = 255 - g;
                        b = 255 - b;
                    } else {
                        // A plain mean: 90, 120, 30 gives 80. For sepia that 80 becomes red 110,
                        // green 100 and blue 80, with Random() % 20 added to red and green and
                        // both capped at 255.
                        const u32 v = (r + g + b) / 3;
                        if (effect == COLOUR_GREY) {
                            r = g = b = v;
                        } else {
                            // Red's noise is drawn before green's.
                            r = std::min<u32>(v + 30 + u32(Random() % 20), 255);
                            // Two statements keep the order of the random draws fixed; inside a
                            // single expression the compiler could choose either order.
                            g = std::min<u32>(v + 20 + u32(Random() % 20), 255);
                            b = v;
                        }
                    }
                    px[col] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
                }
            }
            break;
        case COLOUR_SCANLINE_CLEAR:
        case COLOUR_SCANLINE_HALF:
            // Touches rows 0, 2, 4 and so on; the odd rows keep their alpha.
            for (u32 row = 0; row < h; row += 2) {
                u32* px = LockedRow(rect.bits, row);
                for (u32 col = 0; col < w; ++col) {
                    // Shifting by 25 instead of 24 yields half the alpha: 255 becomes 127.
                    // Applying the effect again halves it again.
                    const u32 a = effect == COLOUR_SCANLINE_CLEAR ? 0 : (px[col] >> 25);
                    px[col] = (px[col] & 0x00FFFFFFu) | a << 24;
                }
            }
            break;
        // An unknown effect counts as success, changes no pixel and leaves colourEffect as it was,
        // but the lock still has to be given back.
        default: Unlock(); return 1;
    }
    colourEffect = effect;
    Unlock();
    return 1;
}

int Texture::DilateAlpha(int mode, int radius) {
    if (radius < 1) return 1;
    u32* copy = nullptr;
    // The maxima are read from a copy, because alphas already widened in place would feed their
    // neighbours and spread past the radius. The copy is made before the lock below, as CopyPixels
    // takes a lock of its own.
    if (!CopyPixels(&copy)) return 0;
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) {
        std::free(copy);
        return 0;
    }
    const int w = int(std::min(imageWidth, textureWidth)), h = int(std::min(imageHeight, textureHeight));
    // Every mode makes this one corner pixel opaque; layouts were tuned with it.
    if (w > 0 && h > 0) {
        // The bottom left pixel of the image. The copy was taken earlier, so this opaque pixel
        // does not enter the maxima.
        u32* corner = LockedRow(rect.bits, u32(h - 1));
        corner[0] |= 0xFF000000u;
    }
    if (mode == kDilateOutline) {
        // The copy has rows of exactly imageWidth pixels, without the texture's pitch.
        const int rowPixels = int(imageWidth);
        // A band as wide as the radius stays unwidened on all four sides, so the search square
        // cannot leave the image. With radius 2 each texel looks at 5 x 5 neighbours.
        for (int i = radius; i < h - radius; ++i) {
            u32* px = LockedRow(rect.bits, u32(i));
            for (int j = radius; j < w - radius; ++j) {
                u32 best = 0;
                for (int a = i - radius; a <= i + radius; ++a)
                    for (int b = j - radius; b <= j + radius; ++b)
                        best = std::max(best, copy[size_t(a) * rowPixels + b] >> 24);
                // The colour becomes white whatever it was, leaving the shape in the alpha alone.
                px[j] = best << 24 | 0x00FFFFFFu;
            }
        }
    }
    std::free(copy);
    Unlock();
    return 1;
}

int Texture::OutlineFrom(Texture& source, int radius) {
    // The direct path needs two different textures of equal sizes, because both are locked at once
    // and walked with the same coordinates. Anything else takes the slower way through a copy,
    // Blit and DilateAlpha.
    const bool alike = &source != this && radius >= 1 && source.imageWidth == imageWidth &&
                       source.imageHeight == imageHeight && source.textureWidth == textureWidth &&
                       source.textureHeight == textureHeight && imageWidth <= textureWidth &&
                       imageHeight <= textureHeight;
    if (!alike) {
        u32* pixels = nullptr;
        if (!source.CopyPixels(&pixels)) return 0;
        Blit(0, 0, int(source.imageWidth), int(source.imageHeight), pixels, BLIT_ARGB32);
        std::free(pixels);
        return DilateAlpha(kDilateOutline, radius);
    }
    const i32 w = i32(imageWidth), h = i32(imageHeight), r = radius;
    const TexelBox image{0, 0, w, h};
    // The part whose full search square lies inside the image: for 100 x 50 and a radius of 3,
    // columns 3 to 96 and rows 3 to 46.
    const TexelBox inner = IntersectBoxes(image, GrowBox(image, -r));
    const bool inkKnown = source.InkKnown();
    const TexelBox ink = inkKnown ? IntersectBoxes(source.inkBox, image) : image;
    // Past the ink's reach the inner part is 0x00FFFFFF, which it already is
    // outside the last outline's box.
    const bool outlineKnown = outlineVersion != 0 && outlineVersion == PixelVersion() && outlineRadius == r;
    // Reach is where the new outline can have alpha; region adds the last outline's box, whose old
    // alpha must be wiped. With ink in columns 40 to 59, a radius of 3 and an old box over 20 to
    // 79, reach spans 37 to 62 and region 20 to 79.
    const TexelBox reach = IntersectBoxes(GrowBox(ink, r), inner);
    const TexelBox region = outlineKnown ? IntersectBoxes(UniteBoxes(reach, outlineBox), inner) : inner;

    host::gpu::LockedRect from, to;
    if (!LockPixels(source, &from)) return 0;
    if (!LockPixels(*this, &to)) {
        // The source is already locked here and would stay so if this path simply returned.
        source.Unlock();
        return 0;
    }
    // The rows and columns within the radius of a side are copies of the source.
    for (i32 y = 0; y < h; ++y) {
        const u32* s = source.LockedRow(from.bits, u32(y));
        u32* d = LockedRow(to.bits, u32(y));
        if (y < inner.top || y >= inner.bottom) {
            std::memcpy(d, s, size_t(w) * 4);
        } else {
            std::memcpy(d, s, size_t(inner.left) * 4);
            std::memcpy(d + inner.right, s + inner.right, size_t(w - inner.right) * 4);
        }
    }
    // Every mode makes this one corner pixel opaque; layouts were tuned with it.
    if (w > 0 && h > 0) LockedRow(to.bits, u32(h - 1))[0] |= 0xFF000000u;

    if (!region.Empty()) {
        // The maxima along the rows, kept for the 2r + 1 rows around the one
        // written, then across them.
        const i32 span = region.right - region.left, window = 2 * r + 1;
        // One block holds three parts: window rows of row maxima, one row for the column maxima,
        // and the scratch alphas of span + 2r bytes. A span of 26 with radius 3 takes 182 + 26 +
        // 32 = 240 bytes.
        std::vector<u8> work(size_t(span) * size_t(window + 1) + size_t(span + 2 * r));
        u8* column = work.data() + size_t(span) * size_t(window);
        u8* alphas = column + span;
        // Any 2r + 1 consecutive rows get different slots. The row numbers cannot be negative,
        // since region lies in inner, at least r rows below the top.
        auto ring = [&](i32 y) { return work.data() + size_t(y % window) * size_t(span); };
        // Fills the first 2r rows; the main loop adds the last one of each window itself.
        for (i32 y = region.top - r; y < region.top + r; ++y)
            RowMaxima(source.LockedRow(from.bits, u32(y)), region.left, region.right, r, alphas, ring(y));
        for (i32 y = region.top; y < region.bottom; ++y) {
            // The new row y + r lands in the slot of row y - r - 1, which has just left the
            // window.
            RowMaxima(source.LockedRow(from.bits, u32(y + r)), region.left, region.right, r, alphas, ring(y + r));
            // Starts from the top row of the window and takes the maximum with the other 2r. Two
            // one-way passes give the same result as searching the whole square for each texel.
            std::memcpy(column, ring(y - r), size_t(span));
            for (i32 k = y - r + 1; k <= y + r; ++k) {
                const u8* band = ring(k);
                for (i32 x = 0; x < span; ++x) column[x] = std::max(column[x], band[x]);
            }
            u32* d = LockedRow(to.bits, u32(y)) + region.left;
            for (i32 x = 0; x < span; ++x) d[x] = u32(column[x]) << 24 | 0x00FFFFFFu;
        }
    }
    Unlock();
    source.Unlock();
    // The source was only read.
    if (inkKnown) source.NoteInk();
    // Reach and not region: the wiped remainder is already 0x00FFFFFF and need not be visited next
    // time.
    outlineBox = reach;
    outlineRadius = r;
    // Read after Unlock, so that this call's own writes are included. Any later change to the
    // pixels makes the versions differ and forces a full pass over inner.
    outlineVersion = PixelVersion();
    return 1;
}

int Texture::CopyPixels(u32** out) {
    if (!out) return 0;
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    const u32 w = std::min(imageWidth, textureWidth), h = std::min(imageHeight, textureHeight);
    // Sized by the image with tightly packed rows. On success the buffer belongs to the caller,
    // who returns it with std::free.
    u32* buffer = static_cast<u32*>(AllocBytes(size_t(imageWidth) * imageHeight * 4));
    if (!buffer) {
        Unlock();
        return 0;
    }
    // If the texture is smaller than the image, the uncovered part would otherwise hold whatever
    // malloc returned.
    if (w < imageWidth || h < imageHeight) std::memset(buffer, 0, size_t(imageWidth) * imageHeight * 4);
    for (u32 row = 0; row < h; ++row)
        std::memcpy(buffer + size_t(row) * imageWidth, LockedRow(rect.bits, row), size_t(w) * 4);
    Unlock();
    *out = buffer;
    return 1;
}

int Texture::SampleGrid(u8* out, int columns, int rows) {
    if (!out || columns <= 0 || rows <= 0) return 0;
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    const u32 w = std::min(imageWidth, textureWidth), h = std::min(imageHeight, textureHeight);
    // Takes the top left texel of each cell without averaging: 800 x 600 in an 8 x 6 grid reads
    // every 100th column and row. An image narrower than the grid gives a step of 0, which repeats
    // the first column.
    const u32 stepX = w / u32(columns), stepY = h / u32(rows);
    for (int r = 0; r < rows; ++r) {
        const u32* px = LockedRow(rect.bits, u32(r) * stepY);
        for (int k = 0; k < columns; ++k) {
            const u32 p = px[u32(k) * stepX];
            u8* cell = out + (size_t(r) * columns + k) * 3;
            // Three bytes per cell in the order blue, green, red, so out must hold columns x rows
            // x 3 bytes.
            cell[0] = u8(p);
            cell[1] = u8(p >> 8);
            cell[2] = u8(p >> 16);
        }
    }
    Unlock();
    return 1;
}

int Texture::CopyScaled(u32** out, float scaleX, float scaleY) {
    if (!out) return 0;
    if (scaleX == 1.0f && scaleY == 1.0f) return CopyPixels(out);
    const double wd = double(imageWidth) * scaleX, hd = double(imageHeight) * scaleY;
    // An empty or absurd output has nothing to step through.
    if (!(wd >= 1.0 && hd >= 1.0 && wd <= kMaxScaledSide && hd <= kMaxScaledSide)) return 0;
    // Fractions are dropped: a width of 101 at scale 1.5 gives 151. The size is not returned, so a
    // caller has to work it out in the same way.
    const u32 ow = u32(wd), oh = u32(hd);
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    u32* buffer = static_cast<u32*>(AllocBytes(size_t(ow) * oh * 4));
    if (!buffer) {
        Unlock();
        return 0;
    }
    const u32 w = std::min(imageWidth, textureWidth), h = std::min(imageHeight, textureHeight);
    // Nearest texel stepping: doubling a width of 100 gives a step of 0.5 and reads columns 0, 0,
    // 1, 1 and so on.
    const float stepX = float(imageWidth) / float(ow), stepY = float(imageHeight) / float(oh);
    double sumY = 0.0;
    for (u32 k = 0; k < oh; ++k, sumY += stepY) {
        // Rounding in the summed steps could reach one past the last row, and the texture may also
        // have fewer rows than the image.
        const u32 sy = std::min<u32>(u32(sumY), h - 1);
        const u32* src = LockedRow(rect.bits, sy);
        u32* dst = buffer + size_t(k) * ow;
        double sumX = 0.0;
        for (u32 m = 0; m < ow; ++m, sumX += stepX) dst[m] = src[std::min<u32>(u32(sumX), w - 1)];
    }
    Unlock();
    *out = buffer;
    return 1;
}

int Texture::Blit(int x, int y, int width, int height, const void* pixels, u32 format) {
    // The source is taken as packed rows exactly as wide as the area drawn.
    return BlitRegion(x, y, 0, 0, width, height, pixels, width, format);
}

int Texture::BlitRegion(int x, int y, int sourceX, int sourceY, int width, int height, const void* pixels,
                        int sourceRowWidth, u32 format) {
    const bool known =
        format == 3 || format == BLIT_RGB24 || format == BLIT_RAW || format == BLIT_BLEND32 || format == BLIT_ARGB32;
    if (!known || !pixels) return 0;
    // Only negative offsets are refused. The size of the source buffer is not known here, so the
    // caller must make sure that it covers the requested region.
    if (sourceX < 0 || sourceY < 0 || sourceRowWidth < 0) return 0;
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    const u8* src = static_cast<const u8*>(pixels);
    // The raw copy takes whole source rows from the start of the buffer.
    if (format == BLIT_RAW) {
        width = sourceRowWidth;
        sourceX = sourceY = 0;
    }
    // Clipped to the texture: a part outside it is skipped in the source too.
    i64 x0 = x, y0 = y, x1 = i64(x) + width, y1 = i64(y) + height;
    // With x = -5 and width 20, five source columns are skipped and texture columns 0 to 14 are
    // written. Without the skip the picture would slide right instead of being cut.
    const i64 skipX = x0 < 0 ? -x0 : 0, skipY = y0 < 0 ? -y0 : 0;
    x0 += skipX;
    y0 += skipY;
    x1 = std::min<i64>(x1, textureWidth);
    y1 = std::min<i64>(y1, textureHeight);
    const size_t bytesPerPixel = (format == 3 || format == BLIT_RGB24) ? 3 : 4;
    for (i64 row = y0; row < y1; ++row) {
        u32* dst = LockedRow(rect.bits, u32(row));
        const i64 sRow = sourceY + skipY + (row - y0);
        const u8* s = src + (size_t(sRow) * size_t(sourceRowWidth) + size_t(sourceX + skipX)) * bytesPerPixel;
        for (i64 col = x0; col < x1; ++col, s += bytesPerPixel) {
            u32& d = dst[col];
            switch (format) {
                case 3:
                case BLIT_RGB24: d = 0xFF000000u | u32(s[2]) << 16 | u32(s[1]) << 8 | s[0]; break;
                case BLIT_BLEND32: {
                    // Alpha 0 leaves the target pixel untouched, and any other value makes it
                    // opaque. 255 is handled apart because the shift divides by 256: 0 blended
                    // towards 255 would stop at 254.
                    const int a = s[3];
                    if (a == 0) break;
                    if (a == 255) {
                        d = 0xFF000000u | u32(s[2]) << 16 | u32(s[1]) << 8 | s[0];
                        break;
                    }
                    u32 v = 0xFF000000u;
                    // Blends blue, green and red in turn: from 100 to 200 with alpha 128 the step
                    // is 12800 >> 8 = 50, giving 150.
                    for (int c = 0; c < 3; ++c) {
                        const int dc = int((d >> (8 * c)) & 0xFF);
                        const int sc = s[c];
                        // Arithmetic shift floors the negative differences too.
                        v |= u32(dc + (((sc - dc) * a) >> 8)) << (8 * c);
                    }
                    d = v;
                    break;
                }
                default:  // BLIT_RAW, BLIT_ARGB32
                    // Copied bytewise because the source pointer need not be aligned for a 32-bit
                    // read.
                    std::memcpy(&d, s, 4);
                    break;
            }
        }
    }
    Unlock();
    return 1;
}

int Texture::BuildHitMask(int threshold) {
    if (!texture) return 0;
    // One bit per texel, with rows rounded up to whole bytes: a width of 801 takes 101.
    hitRowBytes = (imageWidth + 7) / 8;
    const size_t bytes = size_t(hitRowBytes) * imageHeight;
    std::free(hitMask);
    hitMask = static_cast<u8*>(AllocBytes(bytes));
    if (!hitMask) return 0;
    // The loop below only sets bits, so texels under the threshold or outside the texture rely on
    // starting at zero.
    std::memset(hitMask, 0, bytes);
    host::gpu::LockedRect rect;
    if (!LockPixels(*this, &rect)) return 0;
    const u32 w = std::min(imageWidth, textureWidth), h = std::min(imageHeight, textureHeight);
    for (u32 i = 0; i < h; ++i) {
        const u32* px = LockedRow(rect.bits, i);
        u8* maskRow = hitMask + size_t(i) * hitRowBytes;
        // Texel 10 goes to byte 1, bit 2. HitTest must read with the same bit order.
        for (u32 j = 0; j < w; ++j)
            if (int(px[j] >> 24) >= threshold) maskRow[j >> 3] |= u8(1u << (j & 7));
    }
    Unlock();
    hitThreshold = u32(threshold);
    return 1;
}

int Texture::FreeHitMask() {
    std::free(hitMask);
    hitMask = nullptr;
    hitThreshold &= ~0xFFu;
    return 1;
}

int Texture::HitTest(int x, int y, int dx, int dy) const {
    // Without a mask nothing is hit. The mask is a snapshot: this test needs no lock, but later
    // pixel changes do not show until BuildHitMask runs again.
    if (!hitMask) return 0;
    // Added in 64 bits, so a large offset cannot wrap round into the image.
    const i64 px = i64(x) + dx, py = i64(y) + dy;
    if (px < 0 || py < 0 || px >= i64(imageWidth) || py >= i64(imageHeight)) return 0;
    return (hitMask[size_t(py) * hitRowBytes + size_t(px >> 3)] >> (px & 7)) & 1;
}
