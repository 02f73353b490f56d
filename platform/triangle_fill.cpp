/*
 * Draws a batch of coloured triangles into an ARGB8888 surface with the rounding and edge rules of
 * SDL's software renderer. FillTrianglesAsSdl checks the batch and the clip, then FillAll walks
 * the triangles, holding each back to see whether the next completes an upright rectangle of one
 * colour. Such pairs go to FillRect, the rest to FillTriangle, and the two round differently, so
 * the pairing shows in the pixels. How SDL blends is probed once, on first use, and passed down as
 * a template parameter.
 */
#include "platform/triangle_fill.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// ---- the blend of a pixel of some alpha over what is there ----

// SDL blends a triangle's pixels onto the surface with the blitter its processor gets: the
// plain one, or the MMX one on x86, which rounds differently.
enum class Blend { kUnknown, kPlain, kMmx };

// Moves each channel from d towards s by alpha/256: 200 over 100 at alpha 128 gives 100 + (100 *
// 128 >> 8) = 150. Red and blue share one word, with a free byte between them, and green is done
// alone.
uint32_t BlendPlain(uint32_t s, uint32_t d) {
    const uint32_t alpha = s >> 24;
    uint32_t dalpha = d >> 24;
    const uint32_t s1 = s & 0xff00ff;
    uint32_t d1 = d & 0xff00ff;
    // When s is darker than d the difference wraps around as unsigned; the mask cuts off what
    // spills out of each channel, which leaves the right low byte.
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
    const uint32_t s2 = s & 0xff00;
    uint32_t d2 = d & 0xff00;
    d2 = (d2 + ((s2 - d2) * alpha >> 8)) & 0xff00;
    // An opaque pixel doesn't stay fully opaque: alpha 128 over 255 gives 128 + (255 * 127 >> 8) =
    // 254.
    dalpha = alpha + (dalpha * (alpha ^ 0xff) >> 8);
    return d1 | d2 | (dalpha << 24);
}

// Rounds the two products down separately, so 200 over 100 at alpha 128 gives 100 + 49 = 149,
// where BlendPlain gives 150. That difference is what ProbeBlend looks for.
uint32_t BlendMmx(uint32_t s, uint32_t d) {
    const uint32_t alpha = s >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The alpha channel is weighted by 255, the colours by the alpha; saturated to a byte.
        const uint32_t weight = shift == 24 ? 0xff : alpha;
        const uint32_t v = ((((s >> shift) & 0xff) * weight) >> 8) +
                           ((((d >> shift) & 0xff) * (0xff - alpha)) >> 8);
        out |= std::min<uint32_t>(v, 0xff) << shift;
    }
    return out;
}

// Blends a row of pixels through SDL's own blitter and sees which of the two it matches.
Blend ProbeBlend() {
    constexpr int kPixels = 256;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kPixels, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kPixels, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    Blend found = Blend::kUnknown;
    if (src != nullptr && dst != nullptr) {
        auto* s = static_cast<uint32_t*>(src->pixels);
        auto* d = static_cast<uint32_t*>(dst->pixels);
        // The index is the source alpha, so each of the 256 values is tried once, against varied
        // colours.
        for (uint32_t i = 0; i < kPixels; ++i) {
            s[i] = (i << 24) | (((i * 37) & 0xff) << 16) | (((i * 91 + 3) & 0xff) << 8) |
                   ((i * 53 + 7) & 0xff);
            d[i] = (((i * 13 + 200) & 0xff) << 24) | (((i * 71 + 5) & 0xff) << 16) |
                   (((255 - i) & 0xff) << 8) | ((i * 29 + 100) & 0xff);
        }
        uint32_t before[kPixels];
        // The blit overwrites dst, and the formulas need the pixels as they were.
        std::copy(d, d + kPixels, before);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        if (SDL_BlitSurface(src, nullptr, dst, nullptr) == 0) {
            bool plain = true, mmx = true;
            for (int i = 0; i < kPixels; ++i) {
                const uint32_t a = s[i] >> 24;
                // Fully clear and fully opaque pixels are expected to be kept or copied, as Plot
                // does, and not to follow either formula.
                const uint32_t want = a == 0 ? before[i] : a == 0xff ? s[i] : 0;
                const bool special = a == 0 || a == 0xff;
                plain = plain && d[i] == (special ? want : BlendPlain(s[i], before[i]));
                mmx = mmx && d[i] == (special ? want : BlendMmx(s[i], before[i]));
            }
            // One differing pixel rules a formula out. If neither fits, or a surface or the blit
            // failed, the answer is kUnknown and FillTrianglesAsSdl declines to draw.
            found = plain ? Blend::kPlain : mmx ? Blend::kMmx : Blend::kUnknown;
        }
    }
    // SDL_FreeSurface accepts null, so this also covers a surface that could not be made.
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return found;
}

// The probe runs on the first call only; later calls reuse its answer.
Blend TheBlend() {
    static const Blend blend = ProbeBlend();
    return blend;
}

// ---- one triangle, as SDL_SW_FillTriangle ----

constexpr int kFpBits = 1;  // SDL's fixed point: half pixels

// A corner in half pixels. FillAll makes only even values, while pixel centres are odd, so a
// corner never falls on a centre, though an edge can pass through one.
struct FixedPoint {
    int x, y;
};

// AB x AC
int Cross(const FixedPoint& a, const FixedPoint& b, int cx, int cy) {
    // Twice the signed area of the triangle a, b, c. With y pointing down, positive means
    // clockwise on screen: (0,0), (2,0), (0,2) gives 4. It is zero when the three lie on one line.
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Decides who owns a pixel centre lying exactly on an edge, so that two triangles sharing the edge
// don't both draw it. Clockwise, a top edge runs to the right and a left edge runs up; the other
// way round both are reversed.
bool TopLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// SDL_IntersectRect: false (and nothing to draw) for an empty result.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
    const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    // Written only after both inputs have been read, because FillTriangle and FillRect pass the
    // same rectangle as input and result.
    out = {x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

uint32_t Pack(int r, int g, int b, int a) {
    return (uint32_t{static_cast<uint8_t>(a)} << 24) | (uint32_t{static_cast<uint8_t>(r)} << 16) |
           (uint32_t{static_cast<uint8_t>(g)} << 8) | uint32_t{static_cast<uint8_t>(b)};
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

template <Blend kBlend>
void Plot(uint32_t* pixel, uint32_t color) {
    // The two ends must bypass the formulas, which would alter them: BlendPlain at alpha 0 turns a
    // stored alpha of 255 into 254, and at alpha 255 it draws a 255 over 0 as 254.
    const uint32_t a = color >> 24;
    if (a == 0) return;
    if (a == 0xff) {
        *pixel = color;
        return;
    }
    *pixel = kBlend == Blend::kMmx ? BlendMmx(color, *pixel) : BlendPlain(color, *pixel);
}

template <Blend kBlend>
void FillTriangle(SDL_Surface* surface, const SDL_Rect& clip, FixedPoint d0, FixedPoint d1,
                  FixedPoint d2, SDL_Color c0, SDL_Color c1, SDL_Color c2) {
    // The sign gives the winding, needed further down; zero means a triangle with no surface,
    // which would also be a division by zero in the colours.
    int area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const bool uniform = SameColor(c0, c1) && SameColor(c1, c2);

    const int minX = std::min(d0.x, std::min(d1.x, d2.x)),
              maxX = std::max(d0.x, std::max(d1.x, d2.x));
    const int minY = std::min(d0.y, std::min(d1.y, d2.y)),
              maxY = std::max(d0.y, std::max(d1.y, d2.y));
    // The bounding box in whole pixels, right and bottom edges excluded. The corners are even, so
    // the shift loses nothing.
    SDL_Rect rect{minX >> kFpBits, minY >> kFpBits, (maxX - minX) >> kFpBits,
                  (maxY - minY) >> kFpBits};
    if (!Intersect(rect, SDL_Rect{0, 0, surface->w, surface->h}, rect)) return;
    // Clipping comes before the start weights are worked out, since those are taken at the first
    // pixel of the clipped box.
    if (!Intersect(rect, clip, rect)) return;

    const bool clockwise = area > 0;
    area = std::abs(area);
    // How much each weight changes for one pixel to the right (the y differences) and one row down
    // (the x differences). A pixel is two half pixels, hence the factor.
    int d2d1y = (d1.y - d2.y) * (1 << kFpBits), d0d2y = (d2.y - d0.y) * (1 << kFpBits),
        d1d0y = (d0.y - d1.y) * (1 << kFpBits);
    int d1d2x = (d2.x - d1.x) * (1 << kFpBits), d2d0x = (d0.x - d2.x) * (1 << kFpBits),
        d0d1x = (d1.x - d0.x) * (1 << kFpBits);
    // From the middle of the first pixel.
    const int px = rect.x * (1 << kFpBits) + (1 << kFpBits) / 2;
    // Pixel 3, for example, has its middle at 3 * 2 + 1 = 7 half pixels.
    const int py = rect.y * (1 << kFpBits) + (1 << kFpBits) / 2;
    // Each weight belongs to the corner opposite its edge: w0 is zero along d1-d2 and equals the
    // area at d0. The three always add up to the area.
    int w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
    // Flips a counterclockwise triangle so that inside means weights of at least 0 for both
    // windings; area was made positive above to match.
    if (!clockwise) {
        d2d1y = -d2d1y, d0d2y = -d0d2y, d1d0y = -d1d0y;
        d1d2x = -d1d2x, d2d0x = -d2d0x, d0d1x = -d0d1x;
        w0Row = -w0Row, w1Row = -w1Row, w2Row = -w2Row;
    }
    // For an edge that doesn't own its pixels, -1 turns "at least 0" into "above 0". The bias is
    // used only in the inside test, never in the colours.
    const int bias0 = TopLeft(d1, d2, clockwise) ? 0 : -1;
    const int bias1 = TopLeft(d2, d0, clockwise) ? 0 : -1;
    const int bias2 = TopLeft(d0, d1, clockwise) ? 0 : -1;

    // The pitch counts bytes, so rows are stepped with a byte pointer and cast to pixels row by
    // row.
    auto* row = static_cast<uint8_t*>(surface->pixels) + rect.y * surface->pitch + rect.x * 4;
    // With equal corner colours the weighted mean is that colour exactly, so the interpolation can
    // be left out.
    if (uniform) {
        const uint32_t flat = Pack(c0.r, c0.g, c0.b, c0.a);
        for (int y = 0; y < rect.h; ++y, row += surface->pitch) {
            int w0 = w0Row, w1 = w1Row, w2 = w2Row;
            auto* pixel = reinterpret_cast<uint32_t*>(row);
            for (int x = 0; x < rect.w; ++x, w0 += d2d1y, w1 += d0d2y, w2 += d1d0y)
                if (w0 + bias0 >= 0 && w1 + bias1 >= 0 && w2 + bias2 >= 0)
                    Plot<kBlend>(pixel + x, flat);
            w0Row += d1d2x, w1Row += d2d0x, w2Row += d0d1x;
        }
        return;
    }
    // Each channel is (w0 c0 + w1 c1 + w2 c2) / area, rounded down where the pixel is inside
    // (all weights at least 0). Along a row the sum grows by a constant, so the quotient and
    // remainder are carried rather than divided anew: the same numbers, four divisions fewer.
    const SDL_Color colors[3] = {c0, c1, c2};
    struct Channel {
        int64_t quotient, remainder, stepQuotient, stepRemainder;
    };
    const int64_t span = area;
    // C++ division rounds towards zero, but sums outside the triangle and the steps can be
    // negative. Rounding down keeps the remainder from 0 to span - 1: -3 over 4 gives -1 with
    // remainder 1.
    const auto floorDiv = [span](int64_t n) {
        const int64_t q = n / span;
        return (n % span != 0 && n < 0) ? q - 1 : q;
    };
    const auto channel = [&colors](int i, int c) -> int64_t {
        const SDL_Color& k = colors[i];
        return c == 0 ? k.r : c == 1 ? k.g : c == 2 ? k.b : k.a;
    };
    Channel steps[4];
    for (int c = 0; c < 4; ++c) {
        const int64_t step = int64_t{d2d1y} * channel(0, c) + int64_t{d0d2y} * channel(1, c) +
                             int64_t{d1d0y} * channel(2, c);
        steps[c].stepQuotient = floorDiv(step);
        steps[c].stepRemainder = step - steps[c].stepQuotient * span;
    }
    for (int y = 0; y < rect.h; ++y, row += surface->pitch) {
        int w0 = w0Row, w1 = w1Row, w2 = w2Row;
        Channel ch[4];
        for (int c = 0; c < 4; ++c) {
            // The sum is divided afresh at the start of each row, from the exact weights there.
            const int64_t n = int64_t{w0} * channel(0, c) + int64_t{w1} * channel(1, c) +
                              int64_t{w2} * channel(2, c);
            ch[c] = steps[c];
            ch[c].quotient = floorDiv(n);
            ch[c].remainder = n - ch[c].quotient * span;
        }
        auto* pixel = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < rect.w; ++x, w0 += d2d1y, w1 += d0d2y, w2 += d1d0y) {
            if (w0 + bias0 >= 0 && w1 + bias1 >= 0 && w2 + bias2 >= 0)
                Plot<kBlend>(
                    pixel + x,
                    Pack(static_cast<int>(ch[0].quotient), static_cast<int>(ch[1].quotient),
                         static_cast<int>(ch[2].quotient), static_cast<int>(ch[3].quotient)));
            // Must also run for pixels that are not drawn, or the colours further along the row
            // would lag behind.
            for (Channel& k : ch) {
                k.quotient += k.stepQuotient;
                k.remainder += k.stepRemainder;
                // Both remainders are below span, so one carry is enough. With span 4, 10
                // remainder 3 plus a step of 1 remainder 2 becomes 11 remainder 5, that is 12
                // remainder 1.
                if (k.remainder >= span) {
                    k.remainder -= span;
                    ++k.quotient;
                }
            }
        }
        w0Row += d1d2x, w1Row += d2d0x, w2Row += d0d1x;
    }
}

// ---- a pair of triangles that make an upright one-coloured rectangle, as SDL_BlendFillRect ----

unsigned Mul(unsigned a, unsigned b) {
    // Divides by 255, rounding down, so a factor of 255 leaves the other value unchanged, unlike
    // the shift by 8 in the triangle blends.
    return a * b / 255;
}

void FillRect(SDL_Surface* surface, const SDL_Rect& clip, float x, float y, float w, float h,
              SDL_Color c) {
    // Position and size are cut to whole pixels separately, and the size is at least 1: a width of
    // 0.4 still draws one column.
    SDL_Rect rect{static_cast<int>(x), static_cast<int>(y), std::max(static_cast<int>(w), 1),
                  std::max(static_cast<int>(h), 1)};
    if (!Intersect(rect, clip, rect)) return;
    // The source colour is multiplied by its alpha once, outside the loops. Both shares are
    // rounded down, so their sum stays within 255 and can't spill into the next channel.
    const unsigned r = Mul(c.r, c.a), g = Mul(c.g, c.a), b = Mul(c.b, c.a), a = c.a;
    const unsigned inva = 0xff - a;
    auto* row = static_cast<uint8_t*>(surface->pixels) + rect.y * surface->pitch + rect.x * 4;
    for (int j = 0; j < rect.h; ++j, row += surface->pitch) {
        auto* pixel = reinterpret_cast<uint32_t*>(row);
        for (int i = 0; i < rect.w; ++i) {
            const uint32_t p = pixel[i];
            const unsigned sr = Mul(inva, (p >> 16) & 0xff) + r;
            const unsigned sg = Mul(inva, (p >> 8) & 0xff) + g;
            const unsigned sb = Mul(inva, p & 0xff) + b;
            const unsigned sa = Mul(inva, p >> 24) + a;
            pixel[i] = (sa << 24) | (sr << 16) | (sg << 8) | sb;
        }
    }
}

// ---- the batch, as SDL_SW_RenderGeometryRaw walks it ----

template <Blend kBlend>
void FillAll(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* v, const int* indices,
             int indexCount) {
    // Corners are cut to whole pixels before scaling: 3.7 becomes 3, which is 6 half pixels.
    const auto triangle = [&](const int k[3]) {
        const auto fixed = [&](int i) {
            return FixedPoint{static_cast<int>(v[i].position.x) * (1 << kFpBits),
                              static_cast<int>(v[i].position.y) * (1 << kFpBits)};
        };
        FillTriangle<kBlend>(surface, clip, fixed(k[0]), fixed(k[1]), fixed(k[2]), v[k[0]].color,
                             v[k[1]].color, v[k[2]].color);
    };
    // The triangle held back, with -1 for none. This relies on FillTrianglesAsSdl having turned
    // away negative indices.
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int k0 = indices[i], k1 = indices[i + 1], k2 = indices[i + 2];
        if (prev[0] == -1) {
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
            continue;
        }
        // Two triangles sharing exactly two corners may be one rectangle.
        int shared = 0;
        for (int p : prev)
            if (p == k0 || p == k1 || p == k2) ++shared;
        bool quad = shared == 2;
        int A = -1, B = -1, C = -1, C2 = -1;
        if (quad) {
            const float x0 = v[k0].position.x, y0 = v[k0].position.y;
            const float x1 = v[k1].position.x, y1 = v[k1].position.y;
            const float x2 = v[k2].position.x, y2 = v[k2].position.y;
            // A is to be the top left corner and B the bottom right one, both from the current
            // triangle. If it lacks one of them, as when the shared diagonal runs the other way,
            // the corners picked fail the rectangle test below.
            if (x0 <= x1 && y0 <= y1)
                A = (x0 <= x2 && y0 <= y2) ? k0 : k2;
            else
                A = (x1 <= x2 && y1 <= y2) ? k1 : k2;
            if (x0 >= x1 && y0 >= y1)
                B = (x0 >= x2 && y0 >= y2) ? k0 : k2;
            else
                B = (x1 >= x2 && y1 >= y2) ? k1 : k2;
            // The corner left over in each triangle: C in the current one, C2 in the one held
            // back.
            C = (k0 != A && k0 != B) ? k0 : (k1 != A && k1 != B) ? k1 : k2;
            C2 = (prev[0] != A && prev[0] != B)   ? prev[0]
                 : (prev[1] != A && prev[1] != B) ? prev[1]
                                                  : prev[2];
            const float ax = v[A].position.x, ay = v[A].position.y;
            const float bx = v[B].position.x, by = v[B].position.y;
            const auto rectangle = [&](int corner) {
                const float cx = v[corner].position.x, cy = v[corner].position.y;
                // The corner must lie straight below or straight beside A, in line with B. The
                // comparison is exact, so a slightly tilted pair is drawn as triangles.
                return (ax == cx && by == cy) || (ay == cy && bx == cx);
            };
            quad = rectangle(C) && rectangle(C2);
        }
        // FillRect takes a single colour, so all four corners have to agree.
        if (quad)
            quad = SameColor(v[A].color, v[B].color) && SameColor(v[A].color, v[C].color) &&
                   SameColor(v[A].color, v[C2].color);
        if (quad) {
            const float x = v[A].position.x, y = v[A].position.y;
            const float w = v[B].position.x - x, h = v[B].position.y - y;
            // A rectangle with no width or height is skipped here, because FillRect would widen it
            // to one pixel. The pair still counts as used.
            if (w != 0.0f && h != 0.0f) FillRect(surface, clip, x, y, w, h, v[k0].color);
            prev[0] = -1;
        } else {
            // Only the held triangle is drawn; the current one takes its place, as it may pair
            // with the next. This keeps the drawing in batch order.
            triangle(prev);
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
        }
    }
    // The last triangle has no successor to wait for.
    if (prev[0] != -1) triangle(prev);
}

}  // namespace

bool TriangleFillKnowsBlend() {
    return TheBlend() != Blend::kUnknown;
}

bool FillTrianglesAsSdl(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount) {
    // False means nothing was drawn and the caller has to draw the batch another way. True also
    // covers a batch that is refused or lies wholly outside the clip.
    const Blend blend = TheBlend();
    if (blend == Blend::kUnknown || surface == nullptr ||
        surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // SDL refuses the whole batch for one corner out of range.
    if (indexCount % 3 != 0) return true;
    // The whole batch is checked before the first pixel, since FillAll reads the vertices without
    // a check of its own.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return true;
    // The clip as SDL_SetClipRect keeps it: within the surface.
    SDL_Rect within;
    if (!Intersect(clip, SDL_Rect{0, 0, surface->w, surface->h}, within)) return true;
    // The formula is chosen once per batch, so the pixel loops don't test for it.
    if (blend == Blend::kMmx)
        FillAll<Blend::kMmx>(surface, within, vertices, indices, indexCount);
    else
        FillAll<Blend::kPlain>(surface, within, vertices, indices, indexCount);
    return true;
}

}  // namespace platform
