/*
 * Turns a template entry image into a header and a list of category groups, then answers queries
 * from that memory. Lookups by category go through findGroup, and a missing group makes them
 * return false without writing to the output. Choosing a variant first filters by hour of day,
 * then draws by weight; the id it yields can be passed to getVariant for the full record.
 */
#include "audio/archives/SoundTemplate.h"

#include "core/Random.h"

#include <algorithm>

namespace {

constexpr std::uint32_t UnitsPerHour = 540000;

// Hour of day in [first, end), over midnight when first is above end; equal bounds always hold.
bool hourInWindow(std::uint32_t timeOfDay, std::uint32_t first, std::uint32_t end)
{
    if (first == end)
        return true;
    // Time wraps each day: 12420000 / 540000 is hour 23, which a window from 22 to 6 holds because
    // 23 >= 22. Hour 6 itself is outside, as the end is exclusive.
    const std::uint32_t hour = (timeOfDay / UnitsPerHour) % 24;
    return first < end ? hour >= first && hour < end : hour >= first || hour < end;
}

} // namespace

bool SoundTemplate::parse(const std::uint8_t* image, std::size_t size)
{
    // Cleared first, so a failed parse leaves no groups and getHeader refuses.
    loaded_ = false;
    groups_.clear();
    if (!image || size < static_cast<std::size_t>(SoundTemplateHeader::Size))
        return false;
    header_ = SoundTemplateHeader::parse(image);
    std::size_t at = SoundTemplateHeader::Size;
    for (std::uint32_t g = 0; g < header_.groupCount; ++g) {
        // The subtraction cannot wrap, because at only advances past data already found to fit.
        if (size - at < static_cast<std::size_t>(SfxCategoryRecord::Size))
            break;
        SoundCategoryGroup group;
        group.record = SfxCategoryRecord::parse(image + at);
        const std::size_t variantBytes = static_cast<std::size_t>(group.record.variantCount) * SoundVariant::Size;
        // Dividing the remaining space avoids trusting a product of the stored count. With 100
        // bytes left, 60 follow the category record and hold 3 variants, so a count of 4 stops
        // here. Later groups are dropped too, since their start depends on this one's length.
        if (group.record.variantCount > (size - at - SfxCategoryRecord::Size) / SoundVariant::Size)
            break;
        at += SfxCategoryRecord::Size;
        for (std::uint32_t v = 0; v < group.record.variantCount; ++v) {
            group.variants.push_back(SoundVariant::parse(image + at + v * SoundVariant::Size));
            group.highestVariantId = std::max<int>(group.highestVariantId, group.variants.back().id);
        }
        at += variantBytes;
        groups_.push_back(std::move(group));
    }
    loaded_ = true;
    return true;
}

bool SoundTemplate::getHeader(SoundTemplateHeader* out) const
{
    if (!loaded_)
        return false;
    *out = header_;
    return true;
}

const SoundCategoryGroup* SoundTemplate::findGroup(int categoryId) const
{
    // With duplicate category ids the first group in image order wins.
    for (const SoundCategoryGroup& group : groups_)
        if (group.record.id == categoryId)
            return &group;
    return nullptr;
}

bool SoundTemplate::getCategoryHeader(int categoryId, SfxCategoryRecord* out) const
{
    const SoundCategoryGroup* group = findGroup(categoryId);
    if (!group)
        return false;
    *out = group->record;
    return true;
}

bool SoundTemplate::pickVariant(int categoryId, int* variantId, std::uint32_t timeOfDay) const
{
    const SoundCategoryGroup* group = findGroup(categoryId);
    if (!group || group->variants.empty())
        return false;
    std::vector<const SoundVariant*> kept;
    for (const SoundVariant& v : group->variants)
        if (hourInWindow(timeOfDay, v.firstHour, v.endHour))
            kept.push_back(&v);
    if (kept.empty())
        return false;
    // A lone candidate is taken whatever its weight, and no random number is drawn.
    if (kept.size() == 1) {
        *variantId = kept.front()->id;
        return true;
    }
    // Sorted by rising weight, with equal weights left in list order, so a given draw maps to a
    // definite variant.
    std::stable_sort(kept.begin(), kept.end(), [](const SoundVariant* a, const SoundVariant* b) { return a->weight < b->weight; });
    int sum = 0;
    for (const SoundVariant* v : kept)
        sum += v->weight;
    const int g = randomBelow(sum);
    const SoundVariant* chosen = kept.back();
    int running = 0;
    // The first running sum above g wins. Weights 5, 1, 4 sort to 1, 4, 5 with sum 10: g 0 picks
    // weight 1, g 1 to 4 picks weight 4, and g 5 to 9 picks weight 5. If no sum exceeds g, the
    // last and heaviest stands.
    for (const SoundVariant* v : kept) {
        running += v->weight;
        if (running > g) {
            chosen = v;
            break;
        }
    }
    *variantId = chosen->id;
    return true;
}

bool SoundTemplate::getVariant(int categoryId, int variantId, SoundVariant* out) const
{
    const SoundCategoryGroup* group = findGroup(categoryId);
    if (!group)
        return false;
    for (const SoundVariant& v : group->variants)
        if (v.id == variantId) {
            *out = v;
            return true;
        }
    return false;
}

bool SoundTemplate::getVariants(int categoryId, std::vector<SoundVariant>* out) const
{
    const SoundCategoryGroup* group = findGroup(categoryId);
    if (!group)
        return false;
    *out = group->variants;
    return true;
}
