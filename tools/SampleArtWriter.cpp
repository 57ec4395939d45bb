/*
 * Generates the sample world's pictures in memory, builds one palette and writes the palette,
 * bitmap, info, appearance and terrain files. Pictures come first: each bitmap gets its frames and
 * smaller levels, and each map cell gets a picture blended from those bitmaps. Only then can the
 * palette be built, because the 8-bit files store indices into it while the 16-bit files are
 * packed straight from the same pictures. Texels pass through texelsOf and every archive through
 * writeEntries. The info archives are derived by reading the finished bitmap archives back, so
 * they must follow them. The first file that fails stops the run and leaves earlier files in
 * place.
 */
#include "tools/SampleArtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "core/FlexFile.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "render/BitmapInfo.h"
#include "scene/MeshBuffer.h"
#include "scene/StoredBitmap.h"
#include "tools/AppearanceWriter.h"
#include "tools/BitmapWriter.h"
#include "tools/MeshShapes.h"
#include "tools/SampleArt.h"
#include "tools/SampleWorld.h"

namespace {

// Shared by the bitmap, info and appearance archives, so an id must stay below it. The terrain
// archives are sized by their map's cells instead.
constexpr int archiveEntries = 8000;
constexpr const char* bitmapArchives[] = {"bitmapsh.flx", "bitmap16.flx", "bitmapC.flx"};
constexpr const char* infoArchives[] = {"sdInfo.flx", "sdInfo16.flx", "sdInfoC.flx"};
// Marks a hole in 16-bit pictures: red and blue at their full 5 bits, green at 0.
constexpr std::uint16_t key565 = 0xF81F;

// Drops the low bits of each channel without rounding: (255, 128, 0) becomes 31, 32 and 0, packed
// as 0xFC00.
std::uint16_t to565(const Rgb& c)
{
    return static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// A bitmap's pictures: frame by frame, level by level.
using Pictures = std::vector<std::vector<Image>>;

// Returns mipLevels + 1 images, the full picture first, each further one made from the one before
// it. With mipLevels 0 the picture stands alone.
std::vector<Image> withMips(Image full, int mipLevels)
{
    std::vector<Image> levels{std::move(full)};
    for (int k = 0; k < mipLevels; ++k)
        levels.push_back(TextureGenerator::halve(levels.back()));
    return levels;
}

// Converts pictures to stored texels, keeping the frame and level order. A palette selects 8-bit
// indices and must already be built; a null palette selects 5-6-5 colours. Holes count only when
// keyed is set; otherwise they are stored as ordinary colours.
std::vector<TextureFrame> texelsOf(const Pictures& pictures, const PaletteBuilder* palette, bool keyed)
{
    std::vector<TextureFrame> frames;
    for (const std::vector<Image>& levels : pictures) {
        TextureFrame frame;
        for (const Image& image : levels) {
            std::vector<std::uint16_t> texels(image.pixels.size());
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    // Texels lie row by row. The cast comes first so that the product is formed in
                    // size_t.
                    const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
                    if (keyed && !image.isOpaque(x, y))
                        texels[i] = palette ? PaletteBuilder::KeyIndex : key565;
                    else if (palette)
                        texels[i] = palette->index(image.pixels[i]);
                    else // an opaque texel never takes the key's value
                        texels[i] = to565(image.pixels[i]) == key565 ? key565 - 1 : to565(image.pixels[i]);
                }
            }
            frame.levels.push_back(std::move(texels));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Writes the given entries into an archive of at least entryCount entries and leaves the other
// entries untouched by its own loop. A caller that needs a file free of old entries removes it
// beforehand, as writeInfos does.
bool writeEntries(const std::string& path, int entryCount, const std::map<int, std::vector<std::uint8_t>>& entries,
                  std::string& error)
{
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, entryCount, 1);
    if (!archive.isOpen() || archive.getEntryCount() < entryCount) {
        error = "cannot open " + path;
        return false;
    }
    for (const auto& [entry, bytes] : entries) {
        const auto size = static_cast<std::int32_t>(bytes.size());
        // A short write counts as a failure, so anything but the full size ends the run with the
        // entry named.
        if (archive.writeEntry(entry, bytes.data(), size, AllocBestFit) != size) {
            error = "cannot write entry " + std::to_string(entry) + " of " + path;
            return false;
        }
    }
    archive.close();
    return true;
}

// The info of every bitmap the archive holds.
bool writeInfos(const std::string& bitmapPath, const std::string& infoPath, std::string& error)
{
    // Collected in memory so that the bitmap archive is closed, at the end of the block below,
    // before the info archive is written.
    std::map<int, std::vector<std::uint8_t>> infos;
    {
        FlexFile bitmaps(bitmapPath.c_str(), win::GENERIC_READ, 0, 1);
        if (!bitmaps.isOpen()) {
            error = "cannot open " + bitmapPath;
            return false;
        }
        // Capped because the info archive has only this many entries, even if the bitmap archive
        // has more.
        for (int id = 0; id < std::min(bitmaps.getEntryCount(), archiveEntries); ++id) {
            const FlexEntry entry = bitmaps.getEntry(id);
            // An unused entry gets no info.
            if (entry.offset < 0 || entry.size <= 0)
                continue;
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
            // An entry that cannot be read in full, or that StoredBitmap cannot describe, is
            // passed over and does not fail the run.
            if (bitmaps.readEntry(id, bytes.data(), entry.size, 0) != entry.size)
                continue;
            BitmapInfo info;
            if (!StoredBitmap::describe(bytes, info))
                continue;
            std::vector<std::uint8_t> record(BitmapInfo::StoredSize);
            info.write(std::span<std::uint8_t, BitmapInfo::StoredSize>(record.data(), BitmapInfo::StoredSize));
            infos[id] = std::move(record);
        }
    }
    // Starts afresh, so no info survives for a bitmap that is gone. The result is ignored because
    // the file may not exist yet.
    std::remove(infoPath.c_str());
    return writeEntries(infoPath, archiveEntries, infos, error);
}

// Builds each frame at full size from its frame number, then its smaller levels, so every frame
// has b.mipLevels + 1 images.
Pictures picturesOf(const SampleArt::Bitmap& b)
{
    Pictures pictures;
    for (int f = 0; f < b.frames; ++f)
        pictures.push_back(withMips(TextureGenerator::generate(b.texture, b.width, b.height, f), b.mipLevels));
    return pictures;
}

// Each point is the right-angled corner of a small attachment triangle lying flat, its kind in
// the triangle's kind byte.
void addAttachPoints(MeshBuffer& buffer, const std::vector<SampleArt::AttachPoint>& points)
{
    constexpr std::size_t kindByte = 122;
    // A point at (0, 0, 10) gives the corners (0, 0, 10), (8, 0, 10) and (0, 8, 10). A point for
    // which the buffer returns no face is passed over.
    for (const SampleArt::AttachPoint& point : points)
        if (std::uint8_t* face = buffer.addAttachTriangle(point.at, point.at + Vector3(8, 0, 0), point.at + Vector3(0, 8, 0)))
            face[kindByte] = static_cast<std::uint8_t>(point.kind);
}

} // namespace

namespace {

// Material flag of a model drawn at its own colours.
constexpr std::uint32_t unlitMaterial = 0x100;

} // namespace

// Builds the stored record in one of two ways: jointed nodes with one mesh each, or a single root
// node with a mesh for each level of detail. Both leave the model's box in low and high, from
// which the bounds, cylinder and centre of mass follow. The index is a position in
// art.appearances, not an appearance id, and must be in range.
std::vector<std::uint8_t> SampleArtWriter::appearanceRecord(const SampleArt& art, int index)
{
    const SampleArt::Appearance& a = art.appearances[static_cast<std::size_t>(index)];
    // The mesh builder is given the ids of all keyed bitmaps, whether or not this appearance uses
    // them.
    std::vector<int> keyed;
    for (const SampleArt::Bitmap& b : art.bitmaps)
        if (b.keyed)
            keyed.push_back(b.id);
    // Handed to every mesh built below; a model that is not a billboard keeps 0.
    std::uint32_t flags = 0;
    if (a.billboard == "full")
        flags = 0x20;
    else if (a.billboard == "upright")
        flags = 0x80;
    AppearanceWriter w;
    // Starts inside out, so the first corner compared replaces both ends.
    Vector3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    if (!a.nodes.empty()) {
        // Jointed: one level; the bounds are those of every node's solids where the node stands,
        // turned as the node and its parents are.
        struct Placed {
            Vector3 at;
            Quaternion turn;
        };
        // Where each node stands in the model, by its number. A parent must come before its
        // children in the list: looking up a number not yet placed creates a default entry, and
        // the child would be placed relative to that.
        std::map<int, Placed> placed;
        for (const SampleArt::Node& n : a.nodes) {
            const Placed& parent = placed[n.parentNameId];
            const Quaternion own = Quaternion::fromAxisLetter(n.turnAxis, n.turnDegrees * 3.14159265f / 180.0f);
            // The parent's turn swings the offset, while the node's own turn affects only its
            // solids and its children. Under an unturned parent at (0, 0, 10), an offset of (0, 0,
            // 5) gives (0, 0, 15). Inserting into the map leaves the parent reference valid.
            const Placed here{parent.at + parent.turn.toMatrix() * n.offset, Quaternion::product(parent.turn, own)};
            placed[n.nameId] = here;
            AppearanceWriter::Node node;
            node.nameId = n.nameId;
            node.parentNameId = n.parentNameId;
            // The record keeps the offset and turn relative to the parent; the accumulated
            // placement serves only the bounds.
            node.position = n.offset;
            node.orientation = own;
            if (n.shapes.empty()) {
                // A node without solids still needs an entry for the one level of detail.
                node.meshes.emplace_back();
            } else {
                const auto buffer = MeshShapes::build(n.shapes, flags, keyed, a.unlit ? unlitMaterial : 0);
                const Matrix34 turn = here.turn.toMatrix();
                // Each bit of corner picks the maximum on one axis: corner 5, binary 101, is
                // maximum x, minimum y, maximum z. Turning all eight corners gives a box that
                // encloses the solids, though it may be larger than they are.
                for (int corner = 0; corner < 8; ++corner) {
                    const Vector3 local((corner & 1) ? buffer->maximum.x : buffer->minimum.x,
                                        (corner & 2) ? buffer->maximum.y : buffer->minimum.y,
                                        (corner & 4) ? buffer->maximum.z : buffer->minimum.z);
                    const Vector3 p = here.at + turn * local;
                    low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                    high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
                }
                node.meshes.push_back(buffer->pack());
            }
            w.nodes.push_back(std::move(node));
        }
        w.lodCount = 1;
    } else {
        AppearanceWriter::Node root;
        for (std::size_t level = 0; level < a.levels.size(); ++level) {
            const auto buffer = MeshShapes::build(a.levels[level], flags, keyed, a.unlit ? unlitMaterial : 0);
            // The finest level alone sets the bounds. They are copied before the attachment
            // triangles go in, so those cannot widen them, and the triangles must be in before the
            // buffer is packed.
            if (level == 0) {
                low = buffer->minimum;
                high = buffer->maximum;
                addAttachPoints(*buffer, a.attachPoints);
            }
            root.meshes.push_back(buffer->pack());
        }
        w.nodes.push_back(std::move(root));
        w.lodCount = static_cast<int>(a.levels.size());
    }
    // Thresholds are squared distances: 100 units is stored as 10000. The product is formed in
    // int, so a distance must not exceed 46340.
    for (std::size_t i = 0; i < a.lodDistances.size(); ++i)
        w.lodThresholds[i] = a.lodDistances[i] * a.lodDistances[i];
    // Half the box's size; low + half is its centre. With z from 0 to 40, half is 20, the centre
    // lies at 20 and the cylinder is 40 high.
    const Vector3 half = (high - low) * 0.5f;
    w.setBounds(low + half, half);
    w.cylinderHeight = high.z - low.z;
    // The larger half side, not the diagonal: halves of 30 and 10 give 30.
    w.cylinderRadius = std::max(half.x, half.y);
    // Any other word, "mesh" included, gives 0.
    w.collisionShape = a.collision == "cylinder" ? 2 : a.collision == "sphere" ? 1 : 0;
    w.centreOfMass = low + half;
    w.mass = a.mass;
    return w.bytes();
}

// Paints one cell of 8 by 8 tiles, texel by texel: blends the four nearest tiles' textures at the
// same spot within the tile, then scales the colour by the slope of the ground there.
Image SampleArtWriter::cellTexture(const SampleArt& art, const SampleWorld& world, int mapIndex, int x0, int y0,
                                   std::map<int, Image>& tiles)
{
    const SampleWorld::Map& map = world.maps[static_cast<std::size_t>(mapIndex)];
    const int size = art.cellTextureSize;
    // The first frame of every tile bitmap the map uses, at full size, made once.
    auto tileImage = [&](int id) -> const Image& {
        auto found = tiles.find(id);
        if (found == tiles.end()) {
            // An id without a bitmap gets a plain grey tile, so the cell can still be painted.
            Image image;
            if (const SampleArt::Bitmap* b = art.findBitmap(id))
                image = TextureGenerator::generate(b->texture, b->width, b->height, 0);
            else
                image = TextureGenerator::generate(TextureSpec{"solid", {{128, 128, 128}}}, 8, 8, 0);
            // Adding to the map does not move images already in it, so the pointers collected in
            // textures stay valid as more tiles are made.
            found = tiles.emplace(id, std::move(image)).first;
        }
        return found->second;
    };
    // The tile textures and corner heights around the cell, each read once.
    constexpr int margin = 1;
    // One tile more on each side, because blending near the cell's edge reaches half a tile beyond
    // it.
    constexpr int span = 8 + 2 * margin;
    const Image* textures[span][span];
    for (int j = 0; j < span; ++j) {
        for (int i = 0; i < span; ++i) {
            // Wraps round the map's edge. C++ keeps the sign in a remainder, hence the added
            // width: on a map 64 wide, -1 stays -1, becomes 63 and remains 63.
            const int tx = ((x0 + i - margin) % map.width + map.width) % map.width;
            const int ty = ((y0 + j - margin) % map.height + map.height) % map.height;
            textures[j][i] = &tileImage(map.textureOf(tx, ty, map.heightAt(tx, ty)));
        }
    }
    // Heights belong to texel corners, so there is one more per side than there are texels: 65 by
    // 65 for a size of 64.
    std::vector<double> heights(static_cast<std::size_t>(size + 1) * (size + 1));
    for (int j = 0; j <= size; ++j)
        for (int i = 0; i <= size; ++i)
            heights[static_cast<std::size_t>(j) * (size + 1) + i] = map.heightAt(x0 + 8.0 * i / size, y0 + 8.0 * j / size);
    auto heightAt = [&](int i, int j) { return heights[static_cast<std::size_t>(j) * (size + 1) + i]; };
    // The distance between neighbouring corners in height units, 16 for a size of 64, so that the
    // slopes below are plain ratios.
    const double texelUnits = 128.0 * 8.0 / size;
    Image out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<std::size_t>(size) * size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Row 0 is the north edge of the cell.
            const int j = size - 1 - row;
            // Half a texel is added to sample at its centre: at size 64 the first column of cell 0
            // lies at 0.0625.
            const double xc = x0 + 8.0 * (column + 0.5) / size;
            const double yc = y0 + 8.0 * (j + 0.5) / size;
            // Blend the textures of the four tiles around the point by their distance.
            const double fx = xc - 0.5, fy = yc - 0.5;
            // Floor, not a cast, since the value can be negative: 0.0625 gives -0.4375, which must
            // become tile -1. Then wx is 0.5625, the share of tile 0, and tile -1 gets 0.4375.
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            const double wx = fx - ix, wy = fy - iy;
            // Measured down from the tile's north edge, as picture rows run. When yc is a whole
            // number v is exactly 1, which is why the texel row is limited below.
            const double u = xc - std::floor(xc), v = 1.0 - (yc - std::floor(yc));
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k steps east and bit 1 steps north; the margin shifts tile -1 to index
                // 0.
                const int tx = ix + (k & 1) - x0 + margin, ty = iy + (k >> 1) - y0 + margin;
                // The four weights add up to 1, so blending keeps the overall brightness.
                const double weight = ((k & 1) ? wx : 1 - wx) * ((k >> 1) ? wy : 1 - wy);
                const Image& tile = *textures[ty][tx];
                const Rgb& p = tile.at(std::min(tile.width - 1, static_cast<int>(u * tile.width)),
                                       std::min(tile.height - 1, static_cast<int>(v * tile.height)));
                r += weight * p.r;
                g += weight * p.g;
                b += weight * p.b;
            }
            // Slopes facing the afternoon sun (west) a little lighter, those away from it darker.
            const double dx = (heightAt(column + 1, j) + heightAt(column + 1, j + 1) - heightAt(column, j) -
                               heightAt(column, j + 1)) / (2.0 * texelUnits);
            const double dy = (heightAt(column, j + 1) + heightAt(column + 1, j + 1) - heightAt(column, j) -
                               heightAt(column + 1, j)) / (2.0 * texelUnits);
            const double light = std::clamp(1.0 + dx * 0.6 - dy * 0.2, 0.8, 1.15);
            // Limited because light can exceed 1: 240 * 1.15 is 276, which would not fit a byte.
            out.at(column, row) = {static_cast<std::uint8_t>(std::clamp(r * light, 0.0, 255.0)),
                                   static_cast<std::uint8_t>(std::clamp(g * light, 0.0, 255.0)),
                                   static_cast<std::uint8_t>(std::clamp(b * light, 0.0, 255.0))};
        }
    }
    return out;
}

// Keeps all pictures in memory until the palette exists, then writes the files one after another.
// The sources are taken as already checked.
bool SampleArtWriter::write(const SampleArt& art, const SampleWorld& world, const std::string& gameFolder,
                            std::string& error)
{
    const std::string folder = gameFolder + "/static/";
    std::error_code made;
    // The result is not examined here; a missing folder shows when the palette file fails to open.
    std::filesystem::create_directories(folder, made);
    // Every picture first: the palette is made from all of them.
    std::vector<Pictures> bitmapPictures;
    PaletteBuilder palette;
    for (const SampleArt::Bitmap& b : art.bitmaps) {
        bitmapPictures.push_back(picturesOf(b));
        // Only the full-size level of each frame is added. Smaller levels and cell pictures are
        // matched to the resulting palette later.
        for (const auto& levels : bitmapPictures.back())
            palette.add(levels[0]);
    }
    struct CellSet {
        int map = 0;
        int entries = 0;
        std::vector<Pictures> cells;
    };
    std::vector<CellSet> cellSets;
    // Shared by all cells and maps, so each tile bitmap is generated once for the whole run.
    std::map<int, Image> tiles;
    for (std::size_t m = 0; m < world.maps.size(); ++m) {
        const SampleWorld::Map& map = world.maps[m];
        CellSet set;
        set.map = map.number;
        // Whole cells only: a map 64 by 64 tiles has 64 entries.
        set.entries = (map.width / 8) * (map.height / 8);
        for (int cy = 0; cy < map.height / 8; ++cy) {
            for (int cx = 0; cx < map.width / 8; ++cx) {
                Image picture = cellTexture(art, world, static_cast<int>(m), cx * 8, cy * 8, tiles);
                // Cells are added west to east, row after row, so cell (cx, cy) gets entry cy *
                // (width / 8) + cx. Each has a single frame.
                set.cells.push_back({withMips(std::move(picture), art.cellTextureMipLevels)});
            }
        }
        cellSets.push_back(std::move(set));
    }
    // Must follow the last add and precede the first texelsOf call that uses the palette.
    palette.build();

    const std::vector<std::uint8_t> paletteBytes = palette.fileBytes();
    const std::string palettePath = folder + "sorn.pal";
    if (std::FILE* f = std::fopen(palettePath.c_str(), "wb")) {
        const bool ok = std::fwrite(paletteBytes.data(), 1, paletteBytes.size(), f) == paletteBytes.size();
        // fclose is called first, so the file is closed even after a short write, and an error
        // while flushing is noticed too.
        if (std::fclose(f) != 0 || !ok) {
            error = "cannot write " + palettePath;
            return false;
        }
    } else {
        error = "cannot write " + palettePath;
        return false;
    }

    // Set 0 is the 8-bit one; sets 1 and 2 receive the same 16-bit bitmaps.
    for (int set = 0; set < 3; ++set) {
        const bool sixteen = set > 0;
        std::map<int, std::vector<std::uint8_t>> entries;
        for (std::size_t i = 0; i < art.bitmaps.size(); ++i) {
            const SampleArt::Bitmap& b = art.bitmaps[i];
            // The flags move down to a single byte: 0x100 becomes 1. If two bitmaps share an id,
            // the later one replaces the earlier.
            entries[b.id] = BitmapWriter::writeTexture(texelsOf(bitmapPictures[i], sixteen ? nullptr : &palette, b.keyed),
                                                       b.width, b.height, b.mipLevels, sixteen, b.keyed, key565,
                                                       static_cast<std::uint8_t>(b.surfaceFlags >> 8));
        }
        // Unlike the other archives, this one is not removed first, because it may hold bitmaps
        // that do not come from this source.
        const std::string path = folder + bitmapArchives[set];
        if (!writeEntries(path, archiveEntries, entries, error) ||
            !writeInfos(path, folder + infoArchives[set], error))
            return false;
    }

    std::map<int, std::vector<std::uint8_t>> appearances;
    for (std::size_t i = 0; i < art.appearances.size(); ++i)
        appearances[art.appearances[i].id] = appearanceRecord(art, static_cast<int>(i));
    const std::string appearancePath = folder + "sappear.flx";
    // Removed so that appearances dropped from the source do not linger.
    std::remove(appearancePath.c_str());
    if (!writeEntries(appearancePath, archiveEntries, appearances, error))
        return false;

    for (const CellSet& set : cellSets) {
        // Cell pictures have no holes, so both depths are written without a key.
        for (const bool sixteen : {false, true}) {
            std::map<int, std::vector<std::uint8_t>> entries;
            for (std::size_t c = 0; c < set.cells.size(); ++c)
                entries[static_cast<int>(c)] =
                    BitmapWriter::writeTexture(texelsOf(set.cells[c], sixteen ? nullptr : &palette, false),
                                               art.cellTextureSize, art.cellTextureSize, art.cellTextureMipLevels,
                                               sixteen, false);
            const std::string path = folder + (sixteen ? "texture16." : "texture8.") + std::to_string(set.map);
            std::remove(path.c_str());
            if (!writeEntries(path, set.entries, entries, error))
                return false;
        }
    }
    return true;
}
