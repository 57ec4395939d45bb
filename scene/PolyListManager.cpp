/*
 * Shows canvases on screen as textured quads, cut into tiles of at most TileSize pixels a side.
 * getPolyList copies the canvas pixels into tile bitmaps handed to the bitmap manager,
 * movePolyList shifts the finished quads without reading pixels again, and drawPolyLists draws one
 * of two layers in list order. Quads are stored in 640 x 480 coordinates and scaled only while
 * drawing. Lists are found by canvas pointer, and the shadow code reads the canvas size at draw
 * time, so a canvas must stay alive as long as its list.
 */
#include "scene/PolyListManager.h"

#include <algorithm>
#include <utility>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/detail/LittleEndian.h"
#include "render/Material.h"
#include "render/Rasterizer.h"
#include "scene/BitmapManager.h"

PolyListManager* polyListManager = nullptr;

namespace {

// These two values fill the unused part of a tile and are searched for in the canvas pixels to
// decide whether the tile is opaque.
constexpr std::uint8_t Transparent8 = 254;
constexpr std::uint16_t Transparent16 = 0x7C1F;
constexpr std::uint32_t TexelFormatMask = 0x300;
constexpr float TexelInset = 0.0009f;

// The smallest power of two from 32 up that holds the pixels, with doubling stopped at TileSize:
// 20 gives 32. For tile sizes up to TileSize the result is never smaller than pixels.
int textureSide(int pixels)
{
    int side = 32;
    while (side < pixels && side < PolyListManager::TileSize)
        side *= 2;
    return side;
}

int ceilLog2(int value)
{
    int log = 0;
    while ((1 << log) < value)
        ++log;
    return log;
}

RasterVertex screenVertex(float x, float y, float alpha)
{
    RasterVertex v;
    v.x = x;
    v.y = y;
    v.depth = PolyListManager::TileDepth;
    v.alpha = alpha;
    return v;
}

} // namespace

PolyListManager::PolyListManager()
{
    polyListManager = this;
}

PolyListManager::~PolyListManager()
{
    clearPolyLists();
    // A manager constructed later may have taken the global over; it then stays registered.
    if (polyListManager == this)
        polyListManager = nullptr;
}

void PolyListManager::clearPolyLists()
{
    for (std::vector<CanvasList>& layer : layers_) {
        // Dropping the lists alone would lose the texture ids without giving them back to the
        // bitmap manager.
        for (CanvasList& list : layer)
            clearTiles(list);
        layer.clear();
    }
}

// Layer 1 is searched before layer 0. getPolyList looks in one layer only, so a canvas can have a
// list in both, and calls that name just the canvas then reach the one in layer 1. The pointer
// goes into a vector and does not survive adding, erasing or reordering lists.
PolyListManager::CanvasList* PolyListManager::findMutable(const Canvas* canvas, int* layer)
{
    for (int n = 1; n >= 0; --n) {
        for (CanvasList& list : layers_[n]) {
            if (list.canvas == canvas) {
                if (layer)
                    *layer = n;
                return &list;
            }
        }
    }
    return nullptr;
}

const PolyListManager::CanvasList* PolyListManager::findPolyList(const Canvas* canvas, int* layer) const
{
    return const_cast<PolyListManager*>(this)->findMutable(canvas, layer);
}

void PolyListManager::getPolyList(const Canvas* canvas, float x, float y, int layer, bool opaque)
{
    if (!canvas)
        return;
    std::vector<CanvasList>& lists = layers_[layer ? 1 : 0];
    // A list already in this layer is rebuilt in place, keeping its drawing order and flags, so
    // opaque matters only on creation. A new list goes to the end and is drawn last.
    auto found = std::find_if(lists.begin(), lists.end(), [canvas](const CanvasList& l) { return l.canvas == canvas; });
    if (found == lists.end()) {
        CanvasList list;
        list.canvas = canvas;
        list.flags = opaque ? std::uint32_t{OpaqueTiles} : 0u;
        lists.push_back(std::move(list));
        found = lists.end() - 1;
    }
    build(*found, x, y);
}

void PolyListManager::destroyPolyList(const Canvas* canvas)
{
    int layer = 0;
    CanvasList* list = findMutable(canvas, &layer);
    if (!list)
        return;
    clearTiles(*list);
    // The pointer's distance from the vector's data gives the index to erase.
    layers_[layer].erase(layers_[layer].begin() + (list - layers_[layer].data()));
}

void PolyListManager::movePolyList(const Canvas* canvas, float x, float y)
{
    CanvasList* list = findMutable(canvas, nullptr);
    if (!list)
        return;
    // Shifting by the difference keeps the tile layout and texture coordinates; changed canvas
    // pixels need another getPolyList.
    const float dx = x - list->x;
    const float dy = y - list->y;
    for (Tile& tile : list->tiles) {
        for (RasterVertex& v : tile.quad) {
            v.x += dx;
            v.y += dy;
        }
    }
    list->x = x;
    list->y = y;
}

void PolyListManager::setVisible(const Canvas* canvas, bool visible)
{
    if (CanvasList* list = findMutable(canvas, nullptr))
        list->flags = visible ? list->flags & ~Hidden : list->flags | Hidden;
}

void PolyListManager::setShadow(const Canvas* canvas, bool on)
{
    if (CanvasList* list = findMutable(canvas, nullptr))
        list->flags = on ? list->flags | Shadowed : list->flags & ~Shadowed;
}

void PolyListManager::reorder(const Canvas* canvas, bool toFront)
{
    int layer = 0;
    CanvasList* list = findMutable(canvas, &layer);
    if (!list)
        return;
    std::vector<CanvasList>& lists = layers_[layer];
    const auto at = lists.begin() + (list - lists.data());
    // The end of the list is drawn last and so is the front. Rotating moves one entry and keeps
    // the order of the others: A B C with A to the front becomes B C A, and with C to the back C A
    // B.
    if (toFront)
        std::rotate(at, at + 1, lists.end());
    else
        std::rotate(lists.begin(), at, at + 1);
}

void PolyListManager::clearTiles(CanvasList& list)
{
    // Stays set until the list is next drawn, so the new textures are announced to the rasterizer
    // once.
    list.flags |= Rebuilt;
    for (const Tile& tile : list.tiles)
        if (tile.textureId >= 0 && currentBitmapManager)
            currentBitmapManager->releaseTextureId(tile.textureId, tile.word);
    list.tiles.clear();
}

void PolyListManager::build(CanvasList& list, float x, float y)
{
    clearTiles(list);
    list.x = x;
    list.y = y;
    const Canvas& canvas = *list.canvas;
    // The last column and row of the canvas get no tile: a width of 100 is shown as 99 columns,
    // and a canvas one pixel wide or high produces none.
    const int columns = canvas.width - 1;
    const int rows = canvas.height - 1;
    if (columns <= 0 || rows <= 0)
        return;
    // The tile store holds every tile the canvas needs, however large.
    for (int top = 0; top < rows; top += TileSize) {
        const int height = std::min(TileSize, rows - top);
        for (int left = 0; left < columns; left += TileSize) {
            const int width = std::min(TileSize, columns - left);
            Tile tile;
            std::vector<std::uint8_t> bitmap = makeTileBitmap(canvas, left, top, width, height);
            if (!bitmap.empty() && (list.flags & OpaqueTiles)) {
                // The header is followed by the frame table, whose first entry is the frame's
                // offset. The format bits have to be cleared before the next block reads them into
                // the tile.
                const std::size_t frame = detail::loadU32(bitmap, BitmapHeader::Size);
                detail::storeU32(bitmap, frame, detail::loadU32(bitmap, frame) & ~TexelFormatMask);
            }
            if (!bitmap.empty()) {
                const std::size_t frame = detail::loadU32(bitmap, BitmapHeader::Size);
                tile.texelFormat = static_cast<std::uint8_t>((detail::loadU32(bitmap, frame) & TexelFormatMask) >> 8);
            }
            const int texW = textureSide(width);
            const int texH = textureSide(height);
            if (!bitmap.empty() && currentBitmapManager) {
                // With a negative id the tile is still stored: drawPolyLists then skips its
                // texture but still draws its part of the shadow.
                tile.textureId = currentBitmapManager->allocTextureId(tile.word);
                if (tile.textureId >= 0)
                    currentBitmapManager->setMemoryBitmap(tile.textureId, tile.word, std::move(bitmap));
            }
            const float x0 = x + static_cast<float>(left);
            const float y0 = y + static_cast<float>(top);
            const float x1 = x0 + static_cast<float>(width);
            const float y1 = y0 + static_cast<float>(height);
            // The texture can be larger than the tile, so the coordinate ends where the canvas
            // pixels end: 20 pixels in a 32 texel side give 0.625 plus the inset.
            const float u1 = static_cast<float>(width) / static_cast<float>(texW) + TexelInset;
            const float v1 = static_cast<float>(height) / static_cast<float>(texH) + TexelInset;
            // Clockwise from the top left, the order in which drawQuad splits the quad.
            const float corners[4][4] = {{x0, y0, TexelInset, TexelInset}, {x1, y0, u1, TexelInset}, {x1, y1, u1, v1}, {x0, y1, TexelInset, v1}};
            for (int i = 0; i < 4; ++i) {
                RasterVertex& v = tile.quad[i];
                v = screenVertex(corners[i][0], corners[i][1], 255.0f);
                v.red = v.green = v.blue = 255.0f;
                v.u = corners[i][2];
                v.v = corners[i][3];
            }
            list.tiles.push_back(tile);
        }
    }
}

// Builds a one-frame bitmap: header, one table entry, frame header, a 4-byte offset for each row,
// then the texels. The result is empty when pixels are not one or two bytes wide, the canvas has
// no pixels, or the rectangle is empty, exceeds TileSize or leaves the canvas. Callers treat empty
// as a tile without a texture.
std::vector<std::uint8_t> PolyListManager::makeTileBitmap(const Canvas& canvas, int x, int y, int width, int height)
{
    const int bytes = canvas.bitsPerPixel / 8;
    if ((bytes != 1 && bytes != 2) || !canvas.pixels || width <= 0 || height <= 0 || width > TileSize ||
        height > TileSize || x < 0 || y < 0 || x + width > canvas.width || y + height > canvas.height)
        return {};
    const int texW = textureSide(width);
    const int texH = textureSide(height);
    const std::size_t frameStart = BitmapHeader::Size + BitmapHeader::FrameEntrySize;
    const std::size_t rowsStart = BitmapFrameHeader::Size + 4 * static_cast<std::size_t>(texH);
    const std::size_t rowBytes = static_cast<std::size_t>(texW) * static_cast<std::size_t>(bytes);
    const std::size_t frameSize = rowsStart + rowBytes * static_cast<std::size_t>(texH);
    std::vector<std::uint8_t> out(frameStart + frameSize, 0);
    detail::storeU16(out, 0, static_cast<std::uint16_t>(texW));
    detail::storeU16(out, 4, static_cast<std::uint16_t>(texH));
    detail::storeU16(out, 8, 1);
    // The base-two logarithms of both sides are packed at bits 12 and 16; 32 x 32 gives 5 and 5,
    // or 0x55000.
    detail::storeU32(out, 12, static_cast<std::uint32_t>(ceilLog2(texW)) << 12 | static_cast<std::uint32_t>(ceilLog2(texH)) << 16);
    detail::storeU32(out, BitmapHeader::Size, static_cast<std::uint32_t>(frameStart));
    detail::storeU32(out, BitmapHeader::Size + 4, static_cast<std::uint32_t>(frameSize));

    std::uint8_t* frame = out.data() + frameStart;
    std::uint8_t* texels = frame + rowsStart;
    // Row offsets count from the start of the frame, not of the whole bitmap.
    for (int row = 0; row < texH; ++row)
        detail::storeU32(std::span<std::uint8_t>(frame, frameSize), BitmapFrameHeader::Size + 4 * static_cast<std::size_t>(row),
                         static_cast<std::uint32_t>(rowsStart + rowBytes * static_cast<std::size_t>(row)));
    // The whole texture is filled first, so texels beyond the canvas part hold the transparent
    // value; 16-bit values are written low byte first.
    if (bytes == 1) {
        std::fill(texels, texels + rowBytes * static_cast<std::size_t>(texH), Transparent8);
    } else {
        for (std::size_t i = 0; i < static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH); ++i) {
            texels[2 * i] = static_cast<std::uint8_t>(Transparent16);
            texels[2 * i + 1] = static_cast<std::uint8_t>(Transparent16 >> 8);
        }
    }
    // Only copied canvas pixels are examined, so filler does not stop a tile from counting as
    // opaque. The search ends at the first match while the copying goes on.
    bool transparent = false;
    // The pitch is in pixels, hence the multiplication by the pixel size.
    const std::size_t canvasRow = static_cast<std::size_t>(canvas.pitch) * static_cast<std::size_t>(bytes);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = canvas.pixels + static_cast<std::size_t>(y + row) * canvasRow + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
        std::uint8_t* target = texels + rowBytes * static_cast<std::size_t>(row);
        std::copy(source, source + static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes), target);
        for (int i = 0; !transparent && i < width; ++i)
            transparent = bytes == 1 ? source[i] == Transparent8
                                     : (source[2 * i] | source[2 * i + 1] << 8) == Transparent16;
    }
    std::uint32_t flags = BitmapFrameHeader::RawRows;
    if (!transparent)
        flags |= BitmapFrameHeader::Opaque;
    // The 0x100 bit lies within TexelFormatMask, so build reads it back as format 1.
    if (bytes == 2)
        flags |= BitmapFrameHeader::Pixels16 | 0x100u | static_cast<std::uint32_t>(Transparent16) << BitmapFrameHeader::ColourKeyShift;
    const std::span<std::uint8_t> frameBytes(frame, frameSize);
    detail::storeU32(frameBytes, 0, flags);
    // These are the padded texture sides, not the size of the canvas part.
    detail::storeU32(frameBytes, 4, static_cast<std::uint32_t>(texW));
    detail::storeU32(frameBytes, 8, static_cast<std::uint32_t>(texH));
    return out;
}

void PolyListManager::drawQuad(Rasterizer& rasterizer, const RasterVertex (&quad)[4]) const
{
    // Scaling works on a copy, so the stored quad keeps its 640 x 480 coordinates. The factors are
    // those set by drawPolyLists at the start of its pass.
    RasterVertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = quad[i];
        if (scaled_) {
            v[i].x *= scaleX_;
            v[i].y *= scaleY_;
        }
    }
    // The two triangles share the diagonal from corner 0 to corner 2, so corners must run around
    // the quad.
    rasterizer.clipPolygon(v[0], v[1], v[2], 0);
    rasterizer.clipPolygon(v[0], v[2], v[3], 0);
}

void PolyListManager::drawPolyLists(Rasterizer& rasterizer, int layer)
{
    const int width = rasterizer.screenWidth();
    const int height = rasterizer.screenHeight();
    scaled_ = width != 640 || height != 480;
    // A 1280 x 960 screen gives a factor of 2 on both axes.
    scaleX_ = scaled_ ? static_cast<float>(width) / 640.0f : 1.0f;
    scaleY_ = scaled_ ? static_cast<float>(height) / 480.0f : 1.0f;
    const std::uint32_t tileFlags = scaled_ ? 0x300 : 0x380;
    for (CanvasList& list : layers_[layer ? 1 : 0]) {
        // A hidden list keeps its Rebuilt flag for the first draw after it is shown again.
        if (list.flags & Hidden)
            continue;
        const bool shadowed = (list.flags & Shadowed) != 0;
        if (shadowed)
            drawShadowFringe(rasterizer, list);
        // Tiles were stored row by row from the top. A shadow body reaches 4 pixels into the row
        // below, and that row's own tiles, drawn later, cover it.
        for (const Tile& tile : list.tiles) {
            if (shadowed)
                drawShadowBody(rasterizer, list, tile);
            if (tile.textureId < 0)
                continue;
            Material material;
            material.bitmapId = static_cast<std::uint16_t>(tile.textureId);
            material.flags = tileFlags | ((list.flags & Rebuilt) ? 0x20u : 0u) |
                             (static_cast<std::uint32_t>(tile.texelFormat) << 2 & Material::TexelFormatBits);
            rasterizer.setMaterial2D(material);
            drawQuad(rasterizer, tile.quad);
        }
        list.flags &= ~Rebuilt;
    }
}

void PolyListManager::drawShadowBody(Rasterizer& rasterizer, const CanvasList& list, const Tile& tile) const
{
    Material material;
    material.alpha = material.baseAlpha = ShadowAlpha;
    rasterizer.setMaterial2D(material);
    // Sits one pixel left of the outermost tile corners, so the comparison below picks those
    // alone. With x 100 and width 50 the corners at 100 and 149 move to 92 and 157, while corners
    // between tiles stay and leave no gaps.
    const float right = list.x + static_cast<float>(list.canvas->width) - 2.0f;
    RasterVertex body[4];
    for (int i = 0; i < 4; ++i) {
        body[i] = screenVertex(tile.quad[i].x, tile.quad[i].y + 4.0f, ShadowAlpha);
        if (body[i].x < list.x + 1.0f)
            body[i].x -= 8.0f;
        else if (body[i].x > right)
            body[i].x += 8.0f;
    }
    drawQuad(rasterizer, body);
}

// Draws the soft edge around the shadow bodies: each band has ShadowAlpha on the side touching the
// body and 0 on the outer side. The inner edges match drawShadowBody, whose outline runs from x -
// 8 to x + width + 7 and from y + 4 to y + height + 3.
void PolyListManager::drawShadowFringe(Rasterizer& rasterizer, const CanvasList& list) const
{
    Material material;
    material.flags = Material::Blended;
    material.alpha = material.baseAlpha = ShadowAlpha;
    rasterizer.setMaterial2D(material);
    const float x0 = list.x;
    const float y0 = list.y;
    const float w = static_cast<float>(list.canvas->width);
    const float h = static_cast<float>(list.canvas->height);
    const float a = ShadowAlpha;
    // Each band: left, top, right, bottom, then the alpha of its corners in quad order.
    const float bands[8][8] = {
        {x0 - 8, y0 - 4, x0 + w + 7, y0 + 4, 0, 0, a, a},              // top
        {x0 - 8, y0 + h + 3, x0 + w + 7, y0 + h + 12, a, a, 0, 0},     // bottom
        {x0 - 16, y0 + 4, x0 - 8, y0 + h + 4, 0, a, a, 0},             // left
        {x0 + w + 7, y0 + 4, x0 + w + 15, y0 + h + 4, a, 0, 0, a},     // right
        {x0 - 16, y0 - 4, x0 - 8, y0 + 4, 0, 0, a, 0},                 // top-left corner
        {x0 + w + 7, y0 - 4, x0 + w + 15, y0 + 4, 0, 0, 0, a},         // top-right corner
        {x0 + w + 7, y0 + h + 4, x0 + w + 15, y0 + h + 12, a, 0, 0, 0}, // bottom-right corner
        {x0 - 16, y0 + h + 4, x0 - 8, y0 + h + 12, 0, a, 0, 0},        // bottom-left corner
    };
    for (const auto& b : bands) {
        // Values 4 to 7 go to the corners clockwise from the top left; the left band's 0, a, a, 0
        // is therefore dark along its right side.
        const RasterVertex quad[4] = {screenVertex(b[0], b[1], b[4]), screenVertex(b[2], b[1], b[5]),
                                      screenVertex(b[2], b[3], b[6]), screenVertex(b[0], b[3], b[7])};
        drawQuad(rasterizer, quad);
    }
}
