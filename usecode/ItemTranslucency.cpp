/*
 * Keeps an item's translucency in two places, a level property and a flag, where the flag decides
 * whether the level counts at all. Reading tries the property, then the type table, then a fixed
 * level. Writing derives the flag from the level, while restoring sets the two independently, so a
 * set flag with level 0 survives.
 */
#include "usecode/ItemTranslucency.h"

#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr int translucencyProperty = 32;
constexpr std::uint32_t translucentFlag = 0x1000;
constexpr int fallbackLevel = 181;

} // namespace

int defaultTypeTranslucency(int type)
{
    struct Range {
        int first;
        int last;
        int level;
    };
    static constexpr Range ranges[] = {
        {118, 119, 128},   {182, 182, 128},   {731, 731, 80},    {798, 798, 80},    {833, 840, 80},
        {905, 905, 80},    {2536, 2537, 80},  {3456, 3456, 80},  {3458, 3460, 80},  {1322, 1322, 100},
        {1324, 1326, 100}, {1328, 1328, 100}, {2749, 2749, 120}, {2759, 2759, 120}, {4107, 4107, 170},
        {4108, 4108, 70},  {4134, 4134, 70},
    };
    // Both ends are inclusive and the table is unsorted, hence the full scan: type 835 lies in 833
    // to 840 and gets 80.
    for (const Range& range : ranges) {
        if (type >= range.first && type <= range.last)
            return range.level;
    }
    return 0;
}

int getItemTranslucency(const UsecodeWorld& world, const Item* item)
{
    if (!(item->flags() & translucentFlag))
        return 0;
    // With the flag set, a property of 0 means no level of its own: type 118 then gets 128, type
    // 900 gets 181.
    if (const int level = world.getProperty(item, translucencyProperty))
        return level;
    if (const int level = defaultTypeTranslucency(item->type()))
        return level;
    return fallbackLevel;
}

void writeTranslucency(UsecodeWorld& world, Item* item, int level)
{
    world.setProperty(item, translucencyProperty, level);
    if (level != 0)
        item->setFlags(item->flags() | translucentFlag);
    else
        item->setFlags(item->flags() & ~translucentFlag);
}

void restoreTranslucency(UsecodeWorld& world, Item* item, int level, bool translucent)
{
    world.setProperty(item, translucencyProperty, level);
    item->setFlags(translucent ? item->flags() | translucentFlag : item->flags() & ~translucentFlag);
}
