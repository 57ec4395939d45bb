/*
 * Fills one 16 x 16 tile of depth-and-shade words from a list of set-up polygons. The tile driver
 * orders the polygons, turns the edges of each into a left and right pixel limit per row, and
 * calls the routine stored in the polygon. That routine was picked beforehand through textured()
 * or flat(), which hand out instances of two templates. Every routine walks its rows through the
 * same helper and steps its fixed-point values from pixel to pixel. The only state shared between
 * polygons is the tile buffer, where the smaller word wins.
 */
#include "render/SpanRoutines.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace spans {
namespace spanroutines {

// Calls draw(out row, left, right, dx, dy) for every row with pixels, dx and dy being the first
// pixel's distance from the polygon's anchor.
template <class Draw>
void forEachRow(const TilePolygon& p, const SpanRows& rows, std::uint32_t* tile, int tileX, int tileY, Draw&& draw)
{
    // Rows and columns here count within the tile, 0 to 15, while the anchor is in screen pixels,
    // so the tile origin is added back. With tileX 32, left 8 and anchorX 35, dx is 5.
    for (int i = 0; i < rows.count; ++i) {
        const int row = rows.firstRow + i;
        const int left = rows.left[static_cast<std::size_t>(i)];
        const int right = rows.right[static_cast<std::size_t>(i)];
        // A polygon that misses the tile on this row has both limits clamped to the same side,
        // which leaves nothing to draw.
        if (right > left)
            draw(tile + row * 16, left, right, tileX + left - p.anchorX, tileY + row - p.anchorY);
    }
}

template <bool Large>
void flatSpan(const TilePolygon& p, const SpanRows& rows, std::uint32_t* tile, int tileX, int tileY)
{
    const std::uint32_t colour = p.colourIndex;
    forEachRow(p, rows, tile, tileX, tileY, [&](std::uint32_t* out, int left, int right, int dx, int dy) {
        // The word is worked out anew from the anchor for every row, so nothing has to be carried
        // from one row or tile to the next.
        std::int64_t w = p.word + p.wordStepX * dx + p.wordStepY * dy;
        for (int x = left; x < right; ++x, w += p.wordStepX) {
            const auto word = static_cast<std::uint32_t>(w >> TilePolygon::WordShift);
            // The low byte is replaced only after the comparison, so the tile keeps the colour
            // index there and the interpolated bits above it.
            if (word < out[x])
                out[x] = (word & ~0xFFu) | colour;
        }
    });
}

template <int LW, int LH, bool Key, bool Large>
void texturedSpan(const TilePolygon& p, const SpanRows& rows, std::uint32_t* tile, int tileX, int tileY)
{
    constexpr std::int64_t widthMask = (1 << LW) - 1;
    constexpr std::int64_t heightMask = (1 << LH) - 1;
    forEachRow(p, rows, tile, tileX, tileY, [&](std::uint32_t* out, int left, int right, int dx, int dy) {
        std::int64_t w = p.word + p.wordStepX * dx + p.wordStepY * dy;
        std::int64_t u = p.u + p.uStepX * dx + p.uStepY * dy;
        std::int64_t v = p.v + p.vStepX * dx + p.vStepY * dy;
        for (int x = left; x < right; ++x, w += p.wordStepX, u += p.uStepX, v += p.vStepX) {
            const auto word = static_cast<std::uint32_t>(w >> TilePolygon::WordShift);
            if (word >= out[x])
                continue;
            // The shift leaves LW bits below the whole repeats, and the mask drops the repeats.
            // With LW 5, a u of 1.25 repeats gives 40, masked to texel 8; a u of -0.25 gives -8,
            // masked to 24.
            const std::int64_t tx = (u >> (TilePolygon::TexelShift - LW)) & widthMask;
            const std::int64_t ty = (v >> (TilePolygon::TexelShift - LH)) & heightMask;
            const std::uint8_t texel = p.texels[(ty << LW) | tx];
            // Skipping before the write leaves the old word in place too, so a farther polygon
            // drawn later still shows through the hole.
            if (Key && texel == TransparentTexel)
                continue;
            out[x] = (word & ~0xFFu) | texel;
        }
    });
}

constexpr int SizeCount = (MaxLog2Size + 1) * (MaxLog2Size + 1);
using Table = std::array<SpanRoutine, SizeCount>;

template <bool Key, bool Large, std::size_t... I>
constexpr Table makeTable(std::index_sequence<I...>)
{
    return Table{&texturedSpan<static_cast<int>(I % 8), static_cast<int>(I / 8), Key, Large>...};
}

// Indexed by log2 width + 8 * log2 height: small, small keyed, large, large keyed.
const std::array<Table, 4> routines{
    makeTable<false, false>(std::make_index_sequence<SizeCount>{}),
    makeTable<true, false>(std::make_index_sequence<SizeCount>{}),
    makeTable<false, true>(std::make_index_sequence<SizeCount>{}),
    makeTable<true, true>(std::make_index_sequence<SizeCount>{}),
};

} // namespace spanroutines

SpanRoutine textured(int log2Width, int log2Height, bool colourKey, bool large)
{
    // The bounds also guard the table index below. A log2 width of 8 would otherwise land on the
    // entry for width 0 of the next height.
    if (log2Width < 0 || log2Height < 0 || log2Width > MaxLog2Size || log2Height > MaxLog2Size)
        return nullptr;
    const int table = (large ? 2 : 0) + (colourKey ? 1 : 0);
    return spanroutines::routines[static_cast<std::size_t>(table)][static_cast<std::size_t>(log2Width + 8 * log2Height)];
}

SpanRoutine flat(bool large)
{
    return large ? &spanroutines::flatSpan<true> : &spanroutines::flatSpan<false>;
}

namespace spanroutines {

// The extent of the polygon's edges on a row: the edge of the list that covers it.
const TileEdge* edgeFor(const std::array<TileEdge, TilePolygon::MaxEdges>& edges, int count, int row)
{
    // Both ends of an edge's row range count as covered, and where two edges share a row the
    // earlier one in the list is used.
    for (int i = 0; i < count; ++i)
        if (edges[static_cast<std::size_t>(i)].firstRow <= row && row <= edges[static_cast<std::size_t>(i)].lastRow)
            return &edges[static_cast<std::size_t>(i)];
    return nullptr;
}

} // namespace spanroutines

void drawTile(std::span<const TilePolygon* const> polygons, std::uint32_t* tile, int tileX, int tileY)
{
    struct Keyed {
        std::uint32_t key;
        const TilePolygon* polygon;
    };
    // Kept per thread and only cleared, so its storage is reused from tile to tile.
    thread_local std::vector<Keyed> sorted;
    sorted.clear();
    for (const TilePolygon* p : polygons) {
        // The key is taken at the tile's left column on the first row the polygon has in this
        // tile, even if the polygon does not cover that pixel. It is only an estimate of nearness:
        // drawing near polygons first lets later ones fail the word comparison before a texel is
        // read, and that comparison still decides each pixel.
        const int row = std::max(p->firstRow, tileY);
        sorted.push_back({p->wordAt(tileX, row), p});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    for (const Keyed& k : sorted) {
        const TilePolygon& p = *k.polygon;
        const int first = std::max(p.firstRow, tileY);
        const int last = std::min(p.lastRow, tileY + 15);
        // textured() returns null for sizes it has no routine for, so such a polygon is passed
        // over here.
        if (last < first || p.routine == nullptr)
            continue;
        SpanRows rows;
        // Both limits were cut to the tile, so firstRow is 0 to 15 and count at most 16.
        rows.firstRow = first - tileY;
        rows.count = last - first + 1;
        for (int i = 0; i < rows.count; ++i) {
            const int y = first + i;
            const TileEdge* l = spanroutines::edgeFor(p.left, p.leftCount, y);
            const TileEdge* r = spanroutines::edgeFor(p.right, p.rightCount, y);
            // Limits are half open, from left up to but excluding right, and clamped to 0..16.
            // With tileX 32, an edge at x 40.0 gives pixel 40 and limit 8. A row without an edge
            // on one side runs to that side of the tile.
            const int left = l ? std::clamp(pixelAt(l->xAt(y)) - tileX, 0, 16) : 0;
            const int right = r ? std::clamp(pixelAt(r->xAt(y)) - tileX, 0, 16) : 16;
            rows.left[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(left);
            rows.right[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(right);
        }
        p.routine(p, rows, tile, tileX, tileY);
    }
}

} // namespace spans
