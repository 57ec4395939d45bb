#pragma once
// A sound design loaded from one template entry: for each category it serves, a group of
// variants naming samples with their volume, pitch spread, hour window and weight.

#include "audio/archives/SoundRecords.h"

#include <cstdint>
#include <vector>

struct SoundCategoryGroup {
    SfxCategoryRecord record;  // its count kept equal to the number of variants
    std::vector<SoundVariant> variants;
    int highestVariantId = -1;
};

class SoundTemplate {
public:
    // From an entry image: the header, then each group's category record and variants. Groups
    // that do not fit in the image whole are dropped; false when not even the header fits.
    bool parse(const std::uint8_t* image, std::size_t size);

    bool isLoaded() const { return loaded_; }
    bool getHeader(SoundTemplateHeader* out) const;
    bool getCategoryHeader(int categoryId, SfxCategoryRecord* out) const;
    // Chooses among the category's variants whose hour window holds timeOfDay (clock units,
    // 540000 an hour) by weight; true with the chosen variant's id.
    bool pickVariant(int categoryId, int* variantId, std::uint32_t timeOfDay) const;
    bool getVariant(int categoryId, int variantId, SoundVariant* out) const;
    // The group's variants in list order; false without the group.
    bool getVariants(int categoryId, std::vector<SoundVariant>* out) const;

    const std::vector<SoundCategoryGroup>& groups() const { return groups_; }

private:
    const SoundCategoryGroup* findGroup(int categoryId) const;

    bool loaded_ = false;
    SoundTemplateHeader header_;
    std::vector<SoundCategoryGroup> groups_;
};
