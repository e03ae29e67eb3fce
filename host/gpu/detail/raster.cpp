#include "host/gpu/detail/raster.h"
#include "host/gpu/detail/raster_workers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "host/gpu/detail/raster_shade.h"
#include "host/gpu/pixel_format.h"

namespace host::gpu::raster {
namespace {

Options g_options;
thread_local PathTaken t_lastPath = PathTaken::None;

// Clipping keeps w away from 0 and coordinates inside a guard band, so that
// everything after the divide stays in a range where doubles and the row
// arithmetic are exact enough.
constexpr float kMinW = 1e-5f;
constexpr float kPixelGuard = 32768.0f;
constexpr float kClipGuard = 64.0f;
constexpr int kMaxClipped = kMaxPolygonVertices + 8;

struct ClipVertex {
    float p[4];  // x, y, z, w
    float u, v;
    float c[4];  // diffuse B, G, R, A as 0..255
};

// a x + b y + c z + d w + e >= 0
struct Plane {
    float a, b, c, d, e;
};

float Distance(const Plane& pl, const ClipVertex& v) {
    return pl.a * v.p[0] + pl.b * v.p[1] + pl.c * v.p[2] + pl.d * v.p[3] + pl.e;
}

ClipVertex Between(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex r;
    for (int i = 0; i < 4; ++i) r.p[i] = a.p[i] + (b.p[i] - a.p[i]) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    for (int i = 0; i < 4; ++i) r.c[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
    return r;
}

int ClipAgainst(const Plane& pl, const ClipVertex* in, int n, ClipVertex* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        float da = Distance(pl, a), db = Distance(pl, b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0) && m < kMaxClipped) out[m++] = Between(a, b, da / (da - db));
        if (m >= kMaxClipped) break;
    }
    return m;
}

// Raster-space vertex: position and the attributes as planes interpolate them
// (divided by w on the perspective path).
struct RasterVertex {
    double x, y;
    double a[7];  // u, v, q, then diffuse B, G, R, A
};

struct Gradient {
    double dx[7], dy[7];
    double x0, y0;
    double a0[7];
};

void UnpackDiffuse(u32 c, float out[4]) {
    out[0] = float(c & 0xFF);
    out[1] = float((c >> 8) & 0xFF);
    out[2] = float((c >> 16) & 0xFF);
    out[3] = float(c >> 24);
}

void BlendConstants(Blend b, float* k0, float* k1) {
    switch (b) {
        case Blend::Zero:
            *k0 = 0;
            *k1 = 0;
            return;
        case Blend::One:
            *k0 = 1;
            *k1 = 0;
            return;
        case Blend::SrcAlpha:
            *k0 = 0;
            *k1 = 1;
            return;
        case Blend::InvSrcAlpha:
            *k0 = 1;
            *k1 = -1;
            return;
    }
    *k0 = 1;
    *k1 = 0;
}

ShadeConsts MakeConsts(const DrawState& st, const float diffuse[4], Format targetFormat) {
    ShadeConsts c;
    for (int ch = 0; ch < 4; ++ch) {
        Operand op = ch == 3 ? st.alpha : st.colour;
        bool useTex = op != Operand::Diffuse;
        bool useDiff = op != Operand::Texture;
        c.texMul[ch] = useTex ? 1.0f : 0.0f;
        c.texAdd[ch] = useTex ? 0.0f : 255.0f;
        c.diffuse[ch] = useDiff ? diffuse[ch] * kInv255 : 1.0f;
    }
    c.texIdentity = st.colour != Operand::Diffuse && st.alpha != Operand::Diffuse;
    BlendConstants(st.srcBlend, &c.srcK0, &c.srcK1);
    BlendConstants(st.dstBlend, &c.dstK0, &c.dstK1);
    c.dstAlphaOr = targetFormat == Format::X8R8G8B8 ? 0xFF000000u : 0u;
    bool normal = st.srcBlend == Blend::SrcAlpha && st.dstBlend == Blend::InvSrcAlpha;
    c.clearKeepsTarget = st.blend && normal && st.alpha != Operand::Diffuse;
    c.whiteColour = c.texIdentity && c.diffuse[0] == 1.0f && c.diffuse[1] == 1.0f && c.diffuse[2] == 1.0f;
    c.normalBlend = normal;
    // Texel x diffuse stays within 0..255 (diffuse at most 1.0), and so does a
    // convex mix of it with the target.
    c.bounded = !st.blend || normal;
    return c;
}

// The texture as 32-bit texels: in place for the 32-bit formats, converted
// into a per-thread buffer for the 16-bit ones.
TexelSource PrepareTexels(const TextureInput& in) {
    static const u32 kBlack = 0xFF000000u;
    TexelSource t;
    if (!in.bits || in.width <= 0 || in.height <= 0) {
        t.texels = &kBlack;
        t.pitch = 1;
        t.width = t.height = 1;
        return t;
    }
    t.width = in.width;
    t.height = in.height;
    if (in.format == Format::A8R8G8B8 || in.format == Format::X8R8G8B8) {
        t.texels = reinterpret_cast<const u32*>(in.bits);
        t.pitch = in.pitch / 4;
        t.alphaOr = in.format == Format::X8R8G8B8 ? 0xFF000000u : 0u;
        return t;
    }
    thread_local std::vector<u32> converted;
    converted.resize(size_t(in.width) * size_t(in.height));
    for (i32 y = 0; y < in.height; ++y)
        ReadPixels(in.format, in.bits + size_t(y) * size_t(in.pitch), &converted[size_t(y) * size_t(in.width)],
                   in.width);
    t.texels = converted.data();
    t.pitch = in.width;
    return t;
}

// Row access for the target: 32-bit rows in place, 16-bit rows through a
// per-thread buffer.
class RowWriter {
public:
    explicit RowWriter(const TargetView& t) : t_(t), wide_(BytesPerPixel(t.format) == 4) {}
    u32* Begin(i32 y, i32 x0, i32 count) {
        y_ = y;
        x0_ = x0;
        count_ = count;
        u8* row = t_.bits + size_t(y) * size_t(t_.pitch);
        if (wide_) return reinterpret_cast<u32*>(row) + x0;
        buffer_.resize(size_t(count));
        ReadPixels(t_.format, row + size_t(x0) * 2, buffer_.data(), count);
        return buffer_.data();
    }
    void End() {
        if (wide_) return;
        u8* row = t_.bits + size_t(y_) * size_t(t_.pitch);
        WritePixels(t_.format, buffer_.data(), row + size_t(x0_) * 2, count_);
    }

private:
    const TargetView& t_;
    bool wide_;
    i32 y_ = 0, x0_ = 0, count_ = 0;
    std::vector<u32> buffer_;
};

i32 CeilHalf(double v) { return static_cast<i32>(std::ceil(v - 0.5)); }

bool ChooseLinear(const DrawState& st, double det) {
    TextureFilter f = std::fabs(det) > 1.0 ? st.minFilter : st.magFilter;
    return f == TextureFilter::Linear;
}

bool MakeGradient(const RasterVertex* v, int n, int attrs, Gradient* g);
double At(const Gradient& g, int k, double x, double y);

// ---------------------------------------------------------------- fast paths

// An axis-aligned rectangle whose texel coordinates depend on x alone (u) and
// y alone (v): sprites drawn without rotation.
struct AxisRect {
    double xa, xb, ua, ub;  // two x positions and their u
    double ya, yb, va, vb;  // two y positions and their v
};

bool FindAxisRect(const RasterVertex* v, int n, AxisRect* r) {
    if (n != 4) return false;
    int s = v[0].y == v[1].y ? 0 : 1;
    const RasterVertex& a = v[s];
    const RasterVertex& b = v[(s + 1) % 4];
    const RasterVertex& c = v[(s + 2) % 4];
    const RasterVertex& d = v[(s + 3) % 4];
    if (!(a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x)) return false;
    if (!(a.a[0] == d.a[0] && b.a[0] == c.a[0] && a.a[1] == b.a[1] && c.a[1] == d.a[1])) return false;
    if (a.x == b.x || a.y == d.y) return false;
    *r = {a.x, b.x, a.a[0], b.a[0], a.y, d.y, a.a[1], d.a[1]};
    return true;
}

bool IsWhole(double v) { return v == std::floor(v); }

u32* Row(const TargetView& t, i32 y, i32 x) { return reinterpret_cast<u32*>(t.bits + size_t(y) * size_t(t.pitch)) + x; }

// Writes a held-back fill of the target outside [x0, x1) x [y0, y1) (not a
// zero fill of a target still zero) and hands it over for the rows inside:
// true (and its value) when the draw must treat those as holding the fill,
// not yet written.
bool FillOutside(const TargetView& t, i32 x0, i32 x1, i32 y0, i32 y1, u32* value) {
    if (!t.pending || !t.pending->active) return false;
    t.pending->active = false;
    const u32 v = t.pending->value;
    *value = v;
    if (v == 0 && t.pending->fresh) return true;
    for (i32 y = 0; y < y0; ++y) Fill32(Row(t, y, 0), size_t(t.width), v);
    // A draw over whole rows (a scene's background) leaves no sides.
    if (x0 > 0 || x1 < t.width)
        for (i32 y = y0; y < y1; ++y) {
            Fill32(Row(t, y, 0), size_t(x0), v);
            Fill32(Row(t, y, x1), size_t(t.width - x1), v);
        }
    for (i32 y = y1; y < t.height; ++y) Fill32(Row(t, y, 0), size_t(t.width), v);
    return true;
}

void PrefetchSpan(const u32* row, i32 first, i32 last) {
    for (i32 i = first; i <= last; i += kLinePixels) PrefetchLine(row + i);
}

// FillCopy's rows apart, with the next row's lines asked for in spans of a few
// (on a crossfade's cold frames faster than the copy row's line by line).
[[gnu::noinline]] void FillCopyAhead(const TargetView& t, const TexelSource& tex, i32 x0, i32 x1, i32 y0, i32 y1,
                                     i32 ox, i32 oy, u32 orMask) {
    constexpr i32 kSpan = 4 * kLinePixels;
    const i32 count = x1 - x0;
    for (i32 y = y0; y < y1; ++y) {
        u32* d = reinterpret_cast<u32*>(t.bits + size_t(y) * size_t(t.pitch)) + x0;
        const u32* s = tex.texels + iptr_t(y + oy) * tex.pitch + (x0 + ox);
        const u32* next = s + tex.pitch;
        i32 i = 0;
        for (; i + kSpan <= count; i += kSpan) {
            if (y + 1 < y1)
                for (i32 j = i; j < i + kSpan; j += kLinePixels) PrefetchLine(next + j);
            for (i32 j = i; j < i + kSpan; ++j) d[j] = s[j] | orMask;
        }
        for (; i < count; ++i) d[i] = s[i] | orMask;
    }
}

// Rows back to back stream by themselves; a mask-free copy of them is the
// library's.
void FillCopy(const TargetView& t, const TexelSource& tex, const Kernels& k, i32 x0, i32 x1, i32 y0, i32 y1, i32 ox,
              i32 oy, u32 orMask) {
    if (RowsApart(tex.pitch, x1 - x0)) {
        FillCopyAhead(t, tex, x0, x1, y0, y1, ox, oy, orMask);
        return;
    }
    for (i32 y = y0; y < y1; ++y) {
        u32* d = reinterpret_cast<u32*>(t.bits + size_t(y) * size_t(t.pitch)) + x0;
        const u32* s = tex.texels + iptr_t(y + oy) * tex.pitch + (x0 + ox);
        if (!orMask)
            std::memcpy(d, s, size_t(x1 - x0) * 4);
        else
            k.copyRow(s, d, x1 - x0, orMask, nullptr, nullptr);
    }
}

bool TryAxisAligned(const TargetView& t, const DrawState& st, const TexelSource& texels, const ShadeConsts& c,
                    const Kernels& k, const RasterVertex* v, int n, u32 diffuse) {
    TexelSource tex = texels;
    AxisRect r;
    if (!FindAxisRect(v, n, &r)) return false;
    double xl = r.xa < r.xb ? r.xa : r.xb, xr = r.xa < r.xb ? r.xb : r.xa;
    double yt = r.ya < r.yb ? r.ya : r.yb, yb = r.ya < r.yb ? r.yb : r.ya;
    i32 x0 = CeilHalf(xl), x1 = CeilHalf(xr), y0 = CeilHalf(yt), y1 = CeilHalf(yb);
    if (x0 < st.clip.left) x0 = st.clip.left;
    if (y0 < st.clip.top) y0 = st.clip.top;
    if (x1 > st.clip.right) x1 = st.clip.right;
    if (y1 > st.clip.bottom) y1 = st.clip.bottom;
    if (x0 >= x1 || y0 >= y1) {
        t_lastPath = PathTaken::None;
        return true;
    }
    const i64 area = i64(x1 - x0) * (y1 - y0);
    double dudx = (r.ub - r.ua) / (r.xb - r.xa);
    double dvdy = (r.vb - r.va) / (r.yb - r.ya);
    bool blend = st.blend;
    double ox = r.ua - r.xa, oy = r.va - r.ya;
    bool unscaled = dudx == 1.0 && dvdy == 1.0 && IsWhole(ox) && IsWhole(oy) && x0 + ox >= 0 && x1 + ox <= tex.width &&
                    y0 + oy >= 0 && y1 + oy <= tex.height;
    if (unscaled) {
        ShadeConsts cf = c;
        cf.fill = FillOutside(t, x0, x1, y0, y1, &cf.fillValue);
        i32 ix = i32(ox), iy = i32(oy);
        bool product = st.colour == Operand::Product && st.alpha == Operand::Product;
        bool white = (diffuse & 0xFFFFFFu) == 0xFFFFFFu && product;
        u32 alpha = diffuse >> 24;
        bool normal = st.srcBlend == Blend::SrcAlpha && st.dstBlend == Blend::InvSrcAlpha;
        const Rect& known = st.texture.opaque;
        if (x0 + ix >= known.left && x1 + ix <= known.right && y0 + iy >= known.top && y1 + iy <= known.bottom) {
            // Every texel read is opaque: drawn as a texture without alpha, which
            // takes the copying paths and gives the same pixels.
            tex.alphaOr = 0xFF000000u;
            if (white && alpha == 255 && (!blend || normal) && st.texture.same && ix == 0 && iy == 0) {
                // Copied onto the very bytes they equal.
                t_lastPath = PathTaken::Kept;
                return true;
            }
        }
        if (white && alpha == 255 && (!blend || (normal && tex.alphaOr))) {
            // Every pixel inside is overwritten: the fill there is not needed.
            t_lastPath = PathTaken::Copy;
            ForRows(y0, y1, area,
                    [&](i32 ya, i32 yb) { FillCopy(t, tex, k, x0, x1, ya, yb, ix, iy, tex.alphaOr | c.dstAlphaOr); });
            return true;
        }
        if (white && blend && normal) {
            t_lastPath = PathTaken::BlendRow;
            ForRows(y0, y1, area, [&](i32 ya, i32 yb) {
                k.blendRow(tex.texels + iptr_t(ya + iy) * tex.pitch + (x0 + ix), tex.pitch, tex.alphaOr, alpha,
                           Row(t, ya, x0), iptr_t(t.pitch / 4), x1 - x0, yb - ya, c.dstAlphaOr,
                           cf.fill ? &cf.fillValue : nullptr);
            });
            return true;
        }
        t_lastPath = PathTaken::Unscaled;
        ForRows(y0, y1, area, [&](i32 ya, i32 yb) {
            for (i32 y = ya; y < yb; ++y) {
                k.unscaled[blend](tex.texels + iptr_t(y + iy) * tex.pitch + (x0 + ix), tex.alphaOr, cf, Row(t, y, x0),
                                  x1 - x0);
            }
        });
        return true;
    }

    // Scaled, mirrored or reaching past the texture: per-column and per-row
    // samples computed once. The texel coordinates are those of the general
    // path, from the same planes and with the same float steps along a row, so
    // that a pixel whose centre maps onto a texel boundary takes the same texel
    // in both.
    Gradient g;
    if (!MakeGradient(v, n, 3, &g) || g.dy[0] != 0.0 || g.dx[1] != 0.0) return false;
    bool linear = ChooseLinear(st, g.dx[0] * g.dy[1]);
    const float u0 = static_cast<float>(At(g, 0, x0 + 0.5, y0 + 0.5)), du = static_cast<float>(g.dx[0]);
    thread_local std::vector<i32> col0, col1;
    thread_local std::vector<float> colF;
    col0.resize(size_t(x1 - x0));
    col1.resize(size_t(x1 - x0));
    colF.resize(size_t(x1 - x0));
    for (i32 i = x0; i < x1; ++i) {
        size_t j = size_t(i - x0);
        float u = u0 + static_cast<float>(j) * du;
        if (linear) {
            AxisIndex a = LinearAxis(u, tex.width);
            col0[j] = a.i0;
            col1[j] = a.i1;
            colF[j] = a.f;
        } else {
            col0[j] = col1[j] = PointAxis(u, tex.width);
            colF[j] = 0.0f;
        }
    }
    ColumnTable cols{col0.data(), col1.data(), colF.data()};
    ShadeConsts cf = c;
    cf.fill = FillOutside(t, x0, x1, y0, y1, &cf.fillValue);
    t_lastPath = PathTaken::Separable;
    // The texel columns a row reads lie between these (either way round).
    const i32 colA = col0.front(), colB = col1.back();
    const i32 colLeft = colA < colB ? colA : colB, colRight = colA < colB ? colB : colA;
    auto sampleRow = [&](i32 y) {
        float vv = static_cast<float>(At(g, 1, x0 + 0.5, y + 0.5));
        if (linear) {
            AxisIndex a = LinearAxis(vv, tex.height);
            return AxisSample{a.i0, a.i1, a.f};
        }
        i32 p = PointAxis(vv, tex.height);
        return AxisSample{p, p, 0.0f};
    };
    ForRows(y0, y1, area, [&](i32 ya, i32 yb) {
        AxisSample next = sampleRow(ya);
        for (i32 y = ya; y < yb; ++y) {
            const AxisSample row = next;
            if (y + 1 < yb) {
                // A scaled target's rows come apart and cold: the next row's
                // texels asked for ahead where this row has not brought them.
                next = sampleRow(y + 1);
                for (i32 r : {next.i0, next.i1})
                    if (r != row.i0 && r != row.i1 && (r == next.i0 || next.i1 != next.i0))
                        PrefetchSpan(tex.texels + iptr_t(r) * tex.pitch, colLeft, colRight);
            }
            k.separable[blend](tex, cf, cols, row, Row(t, y, x0), x1 - x0);
        }
    });
    return true;
}

// ---------------------------------------------------------------- general path

bool MakeGradient(const RasterVertex* v, int n, int attrs, Gradient* g) {
    // The fan triangle with the largest area gives the most exact planes.
    int best = 1;
    double bestArea = 0;
    for (int i = 1; i + 1 < n; ++i) {
        double area = (v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i + 1].x - v[0].x) * (v[i].y - v[0].y);
        if (std::fabs(area) > std::fabs(bestArea)) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea == 0) return false;
    const RasterVertex& p0 = v[0];
    const RasterVertex& p1 = v[best];
    const RasterVertex& p2 = v[best + 1];
    double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p2.x - p0.x, dy2 = p2.y - p0.y;
    g->x0 = p0.x;
    g->y0 = p0.y;
    for (int k = 0; k < attrs; ++k) {
        double d1 = p1.a[k] - p0.a[k], d2 = p2.a[k] - p0.a[k];
        g->dx[k] = (d1 * dy2 - d2 * dy1) / bestArea;
        g->dy[k] = (d2 * dx1 - d1 * dx2) / bestArea;
        g->a0[k] = p0.a[k];
    }
    return true;
}

double At(const Gradient& g, int k, double x, double y) {
    return g.a0[k] + g.dx[k] * (x - g.x0) + g.dy[k] * (y - g.y0);
}

// Left and right x of the polygon on the row through y (pixel centres), or
// false when the row misses it.
bool RowExtent(const RasterVertex* v, int n, double y, double* left, double* right) {
    bool any = false;
    double l = 0, r = 0;
    for (int i = 0; i < n; ++i) {
        const RasterVertex* a = &v[i];
        const RasterVertex* b = &v[(i + 1) % n];
        if (a->y == b->y) continue;
        // The same edge of two polygons is computed from the same end, so a
        // shared edge divides its pixels exactly.
        if (a->y > b->y) {
            const RasterVertex* t = a;
            a = b;
            b = t;
        }
        if (!(a->y <= y && y < b->y)) continue;
        double x = a->x + (y - a->y) * (b->x - a->x) / (b->y - a->y);
        if (!any) {
            l = r = x;
            any = true;
        } else {
            if (x < l) l = x;
            if (x > r) r = x;
        }
    }
    *left = l;
    *right = r;
    return any;
}

void FillGeneral(const TargetView& t, const DrawState& st, const TexelSource& tex, const ShadeConsts& c,
                 const Kernels& k, const RasterVertex* v, int n, bool perspective, bool gouraud) {
    int attrs = gouraud ? 7 : 3;
    Gradient g;
    if (!MakeGradient(v, n, attrs, &g)) return;

    // Filter by the texel footprint of a pixel, at the polygon's centre.
    double cx = 0, cy = 0;
    for (int i = 0; i < n; ++i) {
        cx += v[i].x;
        cy += v[i].y;
    }
    cx /= n;
    cy /= n;
    double dudx = g.dx[0], dudy = g.dy[0], dvdx = g.dx[1], dvdy = g.dy[1];
    if (perspective) {
        double q = At(g, 2, cx, cy), u = At(g, 0, cx, cy) / q, vv = At(g, 1, cx, cy) / q;
        dudx = (g.dx[0] - u * g.dx[2]) / q;
        dudy = (g.dy[0] - u * g.dy[2]) / q;
        dvdx = (g.dx[1] - vv * g.dx[2]) / q;
        dvdy = (g.dy[1] - vv * g.dy[2]) / q;
    }
    bool linear = ChooseLinear(st, dudx * dvdy - dudy * dvdx);

    double top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < n; ++i) {
        if (v[i].y < top) top = v[i].y;
        if (v[i].y > bottom) bottom = v[i].y;
    }
    i32 y0 = CeilHalf(top), y1 = CeilHalf(bottom);
    if (y0 < st.clip.top) y0 = st.clip.top;
    if (y1 > st.clip.bottom) y1 = st.clip.bottom;

    SpanFn span = k.span[perspective][linear][st.blend];
    // A held-back fill: rows outside the polygon's written at once; on its
    // rows the parts beside the span just before it, the span itself taken
    // by the kernel as holding the fill (written first where pixels are
    // shaded one at a time).
    ShadeConsts cf = c;
    const bool fill = y0 < y1 && FillOutside(t, 0, t.width, y0, y1, &cf.fillValue);
    const bool beside = fill && !(cf.fillValue == 0 && t.pending->fresh);
    cf.fill = fill && !gouraud;
    t_lastPath = gouraud ? PathTaken::Gouraud : PathTaken::General;
    RowWriter rows(t);
    for (i32 y = y0; y < y1; ++y) {
        double yc = y + 0.5, xl = 0, xr = 0;
        const bool any = RowExtent(v, n, yc, &xl, &xr);
        i32 x0 = CeilHalf(xl), x1 = CeilHalf(xr);
        if (x0 < st.clip.left) x0 = st.clip.left;
        if (x1 > st.clip.right) x1 = st.clip.right;
        if (beside) {
            if (!any || x0 >= x1 || gouraud) {
                Fill32(Row(t, y, 0), size_t(t.width), cf.fillValue);
            } else {
                Fill32(Row(t, y, 0), size_t(x0), cf.fillValue);
                Fill32(Row(t, y, x1), size_t(t.width - x1), cf.fillValue);
            }
        }
        if (!any || x0 >= x1) continue;
        double xc = x0 + 0.5;
        u32* d = rows.Begin(y, x0, x1 - x0);
        if (!gouraud) {
            SpanCoords s;
            s.u0 = static_cast<float>(At(g, 0, xc, yc));
            s.v0 = static_cast<float>(At(g, 1, xc, yc));
            s.q0 = perspective ? static_cast<float>(At(g, 2, xc, yc)) : 1.0f;
            s.du = static_cast<float>(g.dx[0]);
            s.dv = static_cast<float>(g.dx[1]);
            s.dq = perspective ? static_cast<float>(g.dx[2]) : 0.0f;
            span(tex, cf, s, d, x1 - x0);
        } else {
            // Diffuse colours that differ between vertices: one pixel at a time.
            for (i32 i = 0; i < x1 - x0; ++i) {
                double x = xc + i;
                double q = perspective ? At(g, 2, x, yc) : 1.0;
                float u = static_cast<float>(At(g, 0, x, yc) / q), vv = static_cast<float>(At(g, 1, x, yc) / q);
                float diff[4];
                for (int ch = 0; ch < 4; ++ch) {
                    double cv = At(g, 3 + ch, x, yc) / q;
                    cv = cv < 0 ? 0 : (cv > 255 ? 255 : cv);
                    diff[ch] = (st.colour == Operand::Texture && ch < 3) || (st.alpha == Operand::Texture && ch == 3)
                                   ? 1.0f
                                   : static_cast<float>(cv) * kInv255;
                }
                float tx[4];
                if (linear) {
                    AxisIndex ax = LinearAxis(u, tex.width), ay = LinearAxis(vv, tex.height);
                    const u32* r0 = tex.texels + iptr_t(ay.i0) * tex.pitch;
                    const u32* r1 = tex.texels + iptr_t(ay.i1) * tex.pitch;
                    LerpTexels(r0[ax.i0] | tex.alphaOr, r0[ax.i1] | tex.alphaOr, r1[ax.i0] | tex.alphaOr,
                               r1[ax.i1] | tex.alphaOr, ax.f, ay.f, tx);
                } else {
                    UnpackScalar(tex.texels[iptr_t(PointAxis(vv, tex.height)) * tex.pitch + PointAxis(u, tex.width)] |
                                     tex.alphaOr,
                                 tx);
                }
                d[i] = st.blend ? FinishScalar<true>(tx, diff, c, d[i]) : FinishScalar<false>(tx, diff, c, d[i]);
            }
        }
        rows.End();
    }
}

}  // namespace

void SetOptions(const Options& options) { g_options = options; }
Options GetOptions() { return g_options; }
PathTaken LastPath() { return t_lastPath; }

void DrawPolygon(const TargetView& target, const DrawState& state, const ViewportMap& viewport, Space space, Cull cull,
                 const Vertex* vertices, int count) {
    t_lastPath = PathTaken::None;
    if (!target.bits || count < 3 || count > kMaxPolygonVertices) return;
    DrawState st = state;
    if (st.clip.left < 0) st.clip.left = 0;
    if (st.clip.top < 0) st.clip.top = 0;
    if (st.clip.right > target.width) st.clip.right = target.width;
    if (st.clip.bottom > target.height) st.clip.bottom = target.height;
    if (st.clip.left >= st.clip.right || st.clip.top >= st.clip.bottom) return;

    ClipVertex bufA[kMaxClipped], bufB[kMaxClipped];
    bool sameDiffuse = true;
    for (int i = 0; i < count; ++i) {
        const Vertex& s = vertices[i];
        ClipVertex& d = bufA[i];
        d.p[0] = s.x;
        d.p[1] = s.y;
        d.p[2] = s.z;
        d.p[3] = s.w;
        d.u = s.u;
        d.v = s.v;
        UnpackDiffuse(s.diffuse, d.c);
        if (s.diffuse != vertices[0].diffuse) sameDiffuse = false;
    }

    Plane planes[7];
    int planeCount = 0;
    float guard = space == Space::Pixels ? kPixelGuard : kClipGuard;
    planes[planeCount++] = {0, 0, 0, 1, -kMinW};
    planes[planeCount++] = {-1, 0, 0, guard, 0};
    planes[planeCount++] = {1, 0, 0, guard, 0};
    planes[planeCount++] = {0, -1, 0, guard, 0};
    planes[planeCount++] = {0, 1, 0, guard, 0};
    if (space == Space::Clip) {
        planes[planeCount++] = {0, 0, 1, 0, 0};
        planes[planeCount++] = {0, 0, -1, 1, 0};
    }
    ClipVertex* cur = bufA;
    ClipVertex* other = bufB;
    int n = count;
    for (int p = 0; p < planeCount && n >= 3; ++p) {
        bool inside = true;
        for (int i = 0; i < n && inside; ++i) inside = Distance(planes[p], cur[i]) >= 0;
        if (inside) continue;  // untouched vertices keep exact positions for the fast paths
        n = ClipAgainst(planes[p], cur, n, other);
        ClipVertex* t = cur;
        cur = other;
        other = t;
    }
    if (n < 3) return;

    bool perspective = false;
    for (int i = 1; i < n; ++i)
        if (cur[i].p[3] != cur[0].p[3]) perspective = true;

    RasterVertex rv[kMaxClipped];
    for (int i = 0; i < n; ++i) {
        const ClipVertex& s = cur[i];
        double iw = 1.0 / double(s.p[3]);
        RasterVertex& d = rv[i];
        if (space == Space::Pixels) {
            d.x = viewport.x + s.p[0] * iw;
            d.y = viewport.y + s.p[1] * iw;
        } else {
            d.x = viewport.x + (s.p[0] * iw + 1.0) * 0.5 * viewport.width + 0.5;
            d.y = viewport.y + (1.0 - s.p[1] * iw) * 0.5 * viewport.height + 0.5;
        }
        double m = perspective ? iw : 1.0;
        d.a[0] = s.u * m;
        d.a[1] = s.v * m;
        d.a[2] = m;
        for (int ch = 0; ch < 4; ++ch) d.a[3 + ch] = s.c[ch] * m;
    }

    double area = 0;
    for (int i = 0; i < n; ++i) {
        const RasterVertex& a = rv[i];
        const RasterVertex& b = rv[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0) return;
    if (cull == Cull::CCW && area < 0) return;
    if (cull == Cull::CW && area > 0) return;

    bool textured = st.colour != Operand::Diffuse || st.alpha != Operand::Diffuse;
    TexelSource tex = textured ? PrepareTexels(st.texture) : PrepareTexels(TextureInput{});
    float diffuse[4];
    UnpackDiffuse(vertices[0].diffuse, diffuse);
    ShadeConsts c = MakeConsts(st, diffuse, target.format);
    const Kernels& k = KernelsFor(g_options.simd);
    bool gouraud = !sameDiffuse && (st.colour != Operand::Texture || st.alpha != Operand::Texture);

    if (g_options.fastPaths && !perspective && !gouraud && BytesPerPixel(target.format) == 4 &&
        TryAxisAligned(target, st, tex, c, k, rv, n, vertices[0].diffuse))
        return;
    FillGeneral(target, st, tex, c, k, rv, n, perspective, gouraud);
}

}  // namespace host::gpu::raster
