// Material selection, buckets, depth bins and the flushes of the rasterizer base.
#include <algorithm>
#include <cmath>

#include "render/BitmapInfo.h"
#include "render/FrameCounters.h"
#include "render/Material.h"
#include "render/Rasterizer.h"

namespace {

// Stands in for a bitmap that has no record, so that a bucket is still filled.
const BitmapInfo emptyInfo;

// Bucket flags copied from material flags.
std::uint32_t copiedFlags(std::uint32_t materialFlags)
{
    // Bits are mapped one by one because material and bucket flags have separate definitions.
    // Clamping is set per axis: 0x100 alone gives ClampU without ClampV.
    std::uint32_t flags = 0;
    flags |= (materialFlags & 0x40) ? MaterialBucket::Flag40Copy : 0;
    flags |= (materialFlags & 0x20) ? MaterialBucket::Flag20Copy : 0;
    flags |= (materialFlags & 0x80) ? MaterialBucket::SharpFilter : 0;
    flags |= (materialFlags & 0x100) ? MaterialBucket::ClampU : 0;
    flags |= (materialFlags & 0x200) ? MaterialBucket::ClampV : 0;
    return flags;
}

// Negative when (id, frame) orders before the bucket, positive after it, 0 when equal.
int compareKey(int bitmapId, int frame, const MaterialBucket& bucket)
{
    if (bitmapId != bucket.bitmapId)
        return bitmapId < bucket.bitmapId ? -1 : 1;
    if (frame != bucket.frame)
        return frame < bucket.frame ? -1 : 1;
    return 0;
}

void setFlag(MaterialBucket& bucket, std::uint32_t flag, bool on)
{
    bucket.flags = on ? (bucket.flags | flag) : (bucket.flags & ~flag);
}

} // namespace

FrameCounters frameCounters;

// Null when no bitmap source has been set as well as when the source gives none. Callers then try
// id 0 and finally fall back to emptyInfo.
const BitmapInfo* Rasterizer::findInfo(int bitmapId) const
{
    return bitmapSource_ ? bitmapSource_->getInfo(bitmapId) : nullptr;
}

// Does no bounds check: callers make sure that opaqueCount_ is below OpaqueBucketCount first. The
// reset matters because flushOpaque only zeroes the count, so a reused entry still holds the tree
// links and batches of its earlier use.
MaterialBucket* Rasterizer::newOpaqueBucket()
{
    MaterialBucket& bucket = opaque_[opaqueCount_++];
    bucket = MaterialBucket{};
    return &bucket;
}

// Follows the lower links alone, so it relies on Material::Untextured ordering before the ids it
// passes. Appends a bucket at the end of that chain when none is found; null when the table is
// full.
MaterialBucket* Rasterizer::untexturedBucket()
{
    if (opaqueCount_ == 0) {
        MaterialBucket* bucket = newOpaqueBucket();
        bucket->bitmapId = Material::Untextured;
        return bucket;
    }
    for (MaterialBucket* bucket = &opaque_[0];; bucket = bucket->lower) {
        if (bucket->bitmapId == Material::Untextured)
            return bucket;
        if (!bucket->lower) {
            if (opaqueCount_ >= OpaqueBucketCount)
                return nullptr;
            bucket->lower = newOpaqueBucket();
            bucket->lower->bitmapId = Material::Untextured;
            return bucket->lower;
        }
    }
}

// Blended takes precedence over a constant alpha, which is then not copied. Without Blended, alpha
// 128 gives StateConstantAlpha and a bucket alpha of 128, while 255 leaves both untouched. Bits
// are only added, so the caller must have started state_ afresh.
void Rasterizer::applyBlend(MaterialBucket& bucket, const Material& material)
{
    if (material.flags & Material::Blended) {
        state_ |= StateBlended;
        bucket.flags |= MaterialBucket::Translucent;
    } else if (material.alpha != 255) {
        state_ |= StateConstantAlpha;
        bucket.flags |= MaterialBucket::Translucent;
        bucket.alpha = material.alpha;
    }
    if (material.flags & Material::FlagTranslucent)
        state_ |= StateFlag8;
}

// Expects a bucket that was just reset. Flags are merged rather than assigned, so the Translucent
// and Additive bits that selectTranslucent sets beforehand survive.
void Rasterizer::fillNewBucket(MaterialBucket& bucket, const Material& material, const BitmapInfo* info)
{
    bucket.bitmapId = material.bitmapId;
    bucket.flags |= copiedFlags(material.flags);
    if (!material.isTextured()) {
        bucket.flags &= ~(MaterialBucket::ColourKeyed | MaterialBucket::TexelFormat);
        return;
    }
    if (!info)
        info = &emptyInfo;
    // The two low layout bits move to bits 2 and 3 of the flags, so layout 2 becomes 0x8. The old
    // format is masked out first, or two layouts would mix.
    bucket.flags = (bucket.flags & ~MaterialBucket::TexelFormat) | ((info->texelLayout & 3u) << 2);
    setFlag(bucket, MaterialBucket::Texels16, info->texels16 != 0);
    bucket.widthCode = info->log2Width;
    bucket.heightCode = info->log2Height;
    bucket.frame = material.frame;
    state_ |= StateTextured;
    // Either side can switch keying off: the material by its flag or the bitmap by its record.
    const bool keyed = !(material.flags & Material::NoColourKey) && !info->noColourKey;
    setFlag(bucket, MaterialBucket::ColourKeyed, keyed);
    bucket.colourKey = info->colourKeyRgb();
}

Rasterizer::Selection Rasterizer::selectOpaque(const Material& material, const BitmapInfo* info)
{
    if (opaqueCount_ == 0) {
        currentBucket_ = newOpaqueBucket();
        fillNewBucket(*currentBucket_, material, info);
        return Selection::Selected;
    }
    // The table doubles as a binary search tree: entry 0 is the root, and lower and higher link to
    // other entries. The tree serves lookup alone; drawing follows table order.
    MaterialBucket* node = &opaque_[0];
    for (;;) {
        const int order = compareKey(material.bitmapId, material.frame, *node);
        if (order == 0) {
            currentBucket_ = node;
            // A bucket found again takes this one flag from the latest material and keeps its
            // other flags from the material that created it.
            setFlag(*node, MaterialBucket::Flag20Copy, (material.flags & 0x20) != 0);
            if (material.isTextured())
                state_ |= StateTextured;
            return Selection::Selected;
        }
        // A reference to the link inside the node, so that assigning the new bucket below also
        // hangs it into the tree.
        MaterialBucket*& link = order < 0 ? node->lower : node->higher;
        if (!link) {
            // Overflow, which makes setMaterial draw the table and try again, is answered only for
            // an id below that of the last node. A higher id, or the same id with another frame,
            // answers TableFull.
            if (opaqueCount_ >= OpaqueBucketCount)
                return order < 0 && material.bitmapId < node->bitmapId ? Selection::Overflow : Selection::TableFull;
            link = newOpaqueBucket();
            currentBucket_ = link;
            fillNewBucket(*link, material, info);
            return Selection::Selected;
        }
        node = link;
    }
}

Rasterizer::Selection Rasterizer::selectTranslucent(const Material& material, const BitmapInfo* info)
{
    const bool additive = (material.flags & 0x800) != 0;
    // Stays null while the table is empty; the first bucket then becomes the root and needs no
    // linking.
    MaterialBucket** link = nullptr;
    if (translucentCount_ > 0) {
        MaterialBucket* node = &translucent_[0];
        for (;;) {
            int order = compareKey(material.bitmapId, material.frame, *node);
            // Additive and normal materials of the same bitmap and frame need separate buckets. A
            // mismatch always goes to the lower side, so a later search takes the same path and
            // finds the bucket again.
            if (order == 0 && ((node->flags & MaterialBucket::Additive) != 0) != additive)
                order = -1;
            if (order == 0) {
                currentBucket_ = node;
                setFlag(*node, MaterialBucket::Flag20Copy, (material.flags & 0x20) != 0);
                if (material.isTextured())
                    state_ |= StateTextured;
                applyBlend(*node, material);
                return Selection::Selected;
            }
            link = order < 0 ? &node->lower : &node->higher;
            if (!*link)
                break;
            node = *link;
        }
    }
    // Tested after the search, so buckets that already exist can still be selected when the table
    // is full. Overflow is not an answer here: binned records point into this table, so it cannot
    // be emptied before they are drawn.
    if (translucentCount_ >= TranslucentBucketCount)
        return Selection::TableFull;
    MaterialBucket& bucket = translucent_[translucentCount_++];
    bucket = MaterialBucket{};
    if (link)
        *link = &bucket;
    currentBucket_ = &bucket;
    applyBlend(bucket, material);
    setFlag(bucket, MaterialBucket::Additive, additive);
    fillNewBucket(bucket, material, info);
    return Selection::Selected;
}

void Rasterizer::setMaterial(Material& material)
{
    bucketStateApplied_ = false;
    // Every material shares the untextured bucket in the fill modes, and state_ keeps its value.
    // When no bucket can be had, the earlier selection stays.
    if (fillMode_ != 0) {
        if (MaterialBucket* bucket = untexturedBucket())
            currentBucket_ = bucket;
        return;
    }
    const std::uint32_t previousState = state_;
    MaterialBucket* const previousBucket = currentBucket_;
    state_ = StateColour;
    const BitmapInfo* info = nullptr;
    if (material.isTextured()) {
        // Looked up before the tree walk so that a replaced id is filed under its new key.
        info = findInfo(material.bitmapId);
        // The change is written to the caller's material, so its next selection starts directly
        // from bitmap 0.
        if (!info) {
            material.bitmapId = 0;
            material.frame = 0;
            info = findInfo(0);
        }
    }
    Selection selection = material.isTranslucent() ? selectTranslucent(material, info) : selectOpaque(material, info);
    if (selection == Selection::Overflow) {
        // The opaque table is drawn at once and starts again with this material.
        ++frameCounters.bucketOverflows;
        // The base flush leaves the bucket count at 0, so the retry below takes the empty-table
        // branch and cannot overflow again.
        flushOpaque();
        flushOverbright();
        state_ = StateColour;
        selection = selectOpaque(material, info);
    }
    // State and bucket are restored as a pair, so that primitives which follow are filed under the
    // previous material with the state that belongs to it.
    if (selection != Selection::Selected) {
        state_ = previousState;
        currentBucket_ = previousBucket;
    }
}

void Rasterizer::setMaterial2D(const Material& material)
{
    bucketStateApplied_ = false;
    state_ = StateColour | State2D;
    if (count2D_ >= Bucket2DCount)
        return;
    MaterialBucket& bucket = buckets2D_[count2D_++];
    bucket = MaterialBucket{};
    currentBucket_ = &bucket;
    bucket.bitmapId = material.bitmapId;
    // Unlike a 3D bucket, a 2D one takes its texel format bits from the material's flags and not
    // from the bitmap's layout.
    bucket.flags = copiedFlags(material.flags) | (material.flags & MaterialBucket::TexelFormat);
    applyBlend(bucket, material);
    if (!material.isTextured()) {
        bucket.flags &= ~MaterialBucket::ColourKeyed;
        return;
    }
    state_ |= StateTextured;
    const BitmapInfo* info = findInfo(material.bitmapId);
    int frame = material.frame;
    // The material is const here, so the replacement by bitmap 0 goes into the bucket alone.
    if (!info) {
        bucket.bitmapId = 0;
        frame = 0;
        info = findInfo(0);
    }
    if (!info)
        info = &emptyInfo;
    setFlag(bucket, MaterialBucket::Texels16, info->texels16 != 0);
    const bool keyed = !(material.flags & Material::NoColourKey) && !info->noColourKey;
    setFlag(bucket, MaterialBucket::ColourKeyed, keyed);
    bucket.colourKey = info->colourKeyRgb();
    bucket.widthCode = info->log2Width;
    bucket.heightCode = info->log2Height;
    bucket.frame = static_cast<std::int16_t>(frame);
}

int Rasterizer::setFillMode(int mode, const std::uint32_t* colour)
{
    const int previous = fillMode_;
    fillMode_ = mode;
    // Mode 1 forces opaque black whatever colour is passed; a colour counts in mode 2 alone. Going
    // from mode 1 to mode 2 without a colour therefore keeps the black.
    if (mode == 1) {
        fillColour_ = 0xFF000000;
        MaterialBucket* found = nullptr;
        for (int i = 0; i < opaqueCount_ && !found; ++i) {
            if (opaque_[i].bitmapId == Material::Untextured)
                found = &opaque_[i];
        }
        if (!found && opaqueCount_ < OpaqueBucketCount) {
            found = newOpaqueBucket();
            found->bitmapId = Material::Untextured;
        }
        if (found)
            currentBucket_ = found;
    } else if (mode == 2 && colour) {
        fillColour_ = *colour;
    }
    return previous;
}

void Rasterizer::insertDepthSorted(TranslucentRecord** binRoot, TranslucentRecord* record)
{
    // Walking a pointer to the link treats an empty bin and a leaf alike. Equal keys go to the
    // higher side, which sortTranslucent visits first. The record's own links must be null on
    // entry.
    TranslucentRecord** link = binRoot;
    while (*link)
        link = record->depthKey >= (*link)->depthKey ? &(*link)->higher : &(*link)->lower;
    *link = record;
}

// Keeps the vertices pointer without copying, so the vertices must stay valid until the
// translucent flush has drawn them.
TranslucentRecord* Rasterizer::fileTranslucent(int vertexCount, const void* vertices, float nearestDepth,
                                               BinRounding rounding)
{
    if (recordCount_ >= TranslucentRecordCount || !currentBucket_)
        return nullptr;
    TranslucentRecord& record = records_[recordCount_++];
    // Clears the links left from the record's previous use; insertion would otherwise attach old
    // records along with this one.
    record = TranslucentRecord{};
    record.depthKey = nearestDepth;
    record.bucket = currentBucket_;
    record.vertexCount = vertexCount;
    record.vertices = vertices;
    // With a scale of 0.1, depth 157 gives 15.7: bin 16 when rounding, bin 15 when truncating.
    // Until the first translucent flush sets the scale it is 0, so everything lands in bin 0 and
    // is ordered by its key alone.
    float position = nearestDepth * binScale_;
    position = rounding == BinRounding::Nearest ? std::floor(position + 0.5f) : std::trunc(position);
    int bin = 0;
    // Clamped before the conversion, since casting a float outside the range of int is undefined.
    // Negative depths end in bin 0.
    if (position >= static_cast<float>(DepthBinCount - 1))
        bin = DepthBinCount - 1;
    else if (position > 0.0f)
        bin = static_cast<int>(position);
    insertDepthSorted(&bins_[bin], &record);
    return &record;
}

int Rasterizer::flush(int flags)
{
    if (flags & FlushOpaqueList)
        flushOpaque();
    if (flags & FlushLineList)
        flushLines();
    if (flags & FlushTranslucentList)
        flushTranslucent();
    if (flags & Flush2DList)
        flush2D();
    flushOverbright();
    // The buckets just drawn will be reused, so a material must be selected before more primitives
    // are filed; fileTranslucent drops them until then.
    currentBucket_ = nullptr;
    vertexStoreCount_ = 0;
    secondStoreCount_ = 0;
    return 0;
}

void Rasterizer::drawBuckets(MaterialBucket* table, int count)
{
    for (int i = 0; i < count; ++i) {
        MaterialBucket& bucket = table[i];
        // A bucket that was selected but received no primitives costs no state change.
        if (!bucket.batches)
            continue;
        // Must come before applyBucketState, which works on the current bucket. Table order is the
        // order of creation, which for 2D buckets is the submission order.
        currentBucket_ = &bucket;
        applyBucketState(0);
        for (const RasterBatch* batch = bucket.batches; batch; batch = batch->next)
            drawTriangleFan(batch->vertexCount, batch->vertices);
    }
}

void Rasterizer::flushOpaque()
{
    drawBuckets(opaque_.data(), opaqueCount_);
    opaqueCount_ = 0;
}

void Rasterizer::flush2D()
{
    drawBuckets(buckets2D_.data(), count2D_);
    count2D_ = 0;
}

// Resets the entries themselves, where flushOpaque only zeroes the count and leaves the old
// contents to newOpaqueBucket.
void Rasterizer::clearOpaqueBuckets()
{
    opaque_.fill(MaterialBucket{});
    opaqueCount_ = 0;
}

void Rasterizer::clear2DBuckets()
{
    buckets2D_.fill(MaterialBucket{});
    count2D_ = 0;
}

int Rasterizer::sortTranslucent()
{
    // Far bins first; within a bin the greatest key first, so among equal keys the later one.
    int count = 0;
    for (int bin = DepthBinCount - 1; bin >= 0; --bin) {
        int depth = 0;
        TranslucentRecord* node = bins_[bin];
        // A reversed in-order walk: higher subtree, node, lower subtree. Keys 5, 9, 3 filed in
        // that order come out as 9, 5, 3. The explicit stack replaces recursion because records
        // filed in depth order form one long chain, up to 10000 deep.
        while (node || depth > 0) {
            while (node && depth < TranslucentRecordCount) {
                stack_[depth++] = node;
                node = node->higher;
            }
            node = stack_[--depth];
            drawOrder_[count++] = node;
            node = node->lower;
        }
    }
    return count;
}

bool Rasterizer::recordTiles(const TranslucentRecord& record, int columns, int rows, int& left, int& top, int& right,
                             int& bottom) const
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool finite = true;
    for (int i = 0; i < record.vertexCount; ++i) {
        float x = 0.0f, y = 0.0f;
        if (!screenPosition(record.vertices, i, x, y))
            return false;
        finite = finite && std::isfinite(x) && std::isfinite(y);
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    // Whole numbers name pixel centres; a pixel more on every side covers any rounding.
    const auto tile = [](float v, int limit) {
        // Limits the value while it is still a float, so a huge coordinate cannot overflow the
        // cast. Positions off the screen fall into the border tiles. An x range of 20 to 40 is
        // widened to 19 to 41 and covers tiles 1 to 2.
        const float t = std::floor(v / float(TileSize));
        return t <= 0.0f ? 0 : t >= float(limit - 1) ? limit - 1 : int(t);
    };
    // A position that is not finite cannot be bounded, so the record counts as covering the whole
    // screen. It then overlaps everything and is not moved past another record.
    if (!finite || record.vertexCount <= 0) {
        left = top = 0;
        right = columns - 1;
        bottom = rows - 1;
        return true;
    }
    left = tile(minX - 1.0f, columns);
    right = tile(maxX + 1.0f, columns);
    top = tile(minY - 1.0f, rows);
    bottom = tile(maxY + 1.0f, rows);
    return true;
}

bool Rasterizer::groupTranslucent(int count)
{
    // Rounded up so that a partial tile at the edge counts: a height of 1080 gives 68 rows.
    const int columns = (screenWidth_ + TileSize - 1) / TileSize;
    const int rows = (screenHeight_ + TileSize - 1) / TileSize;
    if (count < 2 || columns <= 0 || rows <= 0)
        return false;
    tileGroup_.assign(std::size_t(columns) * std::size_t(rows), -1);
    lastGroup_.fill(-1);
    int groups = 0;
    for (int i = 0; i < count; ++i) {
        const TranslucentRecord& record = *drawOrder_[i];
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!recordTiles(record, columns, rows, left, top, right, bottom))
            return false;
        // A record filed while a bucket of another table was current has no slot in lastGroup_ and
        // gets a group of its own.
        const std::ptrdiff_t bucket = record.bucket - translucent_.data();
        const bool tableBucket = bucket >= 0 && bucket < TranslucentBucketCount;
        int group = tableBucket ? lastGroup_[std::size_t(bucket)] : -1;
        // A tile with a higher group number was touched by a record that would be drawn after this
        // one if it joined, which would swap the two on shared pixels. Say A and C share a bucket
        // and B lies between them: when C touches a tile of B, 1 > 0 opens group 2 and the order
        // stays A, B, C. Otherwise C joins group 0 and the order becomes A, C, B.
        for (int y = top; y <= bottom && group >= 0; ++y)
            for (int x = left; x <= right && group >= 0; ++x)
                if (tileGroup_[std::size_t(y * columns + x)] > group)
                    group = -1;
        if (group < 0) {
            group = groups++;
            if (tableBucket)
                lastGroup_[std::size_t(bucket)] = group;
        }
        groupOf_[std::size_t(i)] = group;
        // Every tile's last group is at most this one now.
        for (int y = top; y <= bottom; ++y)
            std::fill_n(tileGroup_.begin() + y * columns + left, right - left + 1, group);
    }
    // Every record opened its own group, so the order is already final.
    if (groups == count)
        return true;
    // Groups in the order they were opened, each record's order kept (a stable counting sort
    // through the traversal stack, which is free again).
    std::fill_n(groupStart_.begin(), groups + 1, 0);
    // Counts are stored one place up so that the running sum turns them into start positions.
    // Groups 0, 1, 0 give 0, 2, 1 and then 0, 2, 3, and the records go to positions 0, 2 and 1.
    // This is why groupStart_ has one entry more than there are records.
    for (int i = 0; i < count; ++i)
        ++groupStart_[std::size_t(groupOf_[std::size_t(i)] + 1)];
    for (int g = 0; g < groups; ++g)
        groupStart_[std::size_t(g + 1)] += groupStart_[std::size_t(g)];
    for (int i = 0; i < count; ++i)
        stack_[std::size_t(groupStart_[std::size_t(groupOf_[std::size_t(i)])]++)] = drawOrder_[std::size_t(i)];
    std::copy_n(stack_.begin(), count, drawOrder_.begin());
    return true;
}

void Rasterizer::flushTranslucent()
{
    // Saved first because back ends store the new value in depthWrite_ when setDepthWrite is
    // called.
    const bool depthWrite = depthWrite_;
    setDepthWrite(false);
    const int count = sortTranslucent();
    // The answer can be ignored: on false the strict back-to-front order is still in place.
    groupTranslucent(count);
    for (int first = 0; first < count;) {
        MaterialBucket* const bucket = drawOrder_[std::size_t(first)]->bucket;
        int end = first + 1;
        // Neighbours of the same bucket form one run even without grouping, so the state is
        // applied once per run.
        while (end < count && drawOrder_[std::size_t(end)]->bucket == bucket)
            ++end;
        currentBucket_ = bucket;
        applyBucketState(0);
        drawTranslucentRun(&drawOrder_[std::size_t(first)], end - first);
        first = end;
    }
    // The scale changes only here, after the bins were drawn and before new records come in;
    // records filed with two scales would not be in comparable bins. A far clip of 310 gives 31 /
    // 310 = 0.1. Without a view or a positive far clip the old scale stays.
    if (view_ && view_->farClip > 0.0f)
        binScale_ = static_cast<float>(DepthBinCount - 1) / view_->farClip;
    // The records are reused from the start of the array, so the roots must be dropped with the
    // count, or the next flush would walk old trees.
    bins_.fill(nullptr);
    translucentCount_ = 0;
    recordCount_ = 0;
    setDepthWrite(depthWrite);
}

// Only a back end knows its vertices' layout; without positions the bucket is drawn strictly back to front.
bool Rasterizer::screenPosition(const void*, int, float&, float&) const
{
    return false;
}

void Rasterizer::drawTranslucentRun(TranslucentRecord* const* records, int count)
{
    // The order must be kept, since records within one run may overlap on the screen.
    for (int i = 0; i < count; ++i)
        drawTriangleFan(records[i]->vertexCount, records[i]->vertices);
}
