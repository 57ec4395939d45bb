/*
 * Answers lookups by animation id from constant tables and holds two sets of bone numbers. The
 * channel and extra-flag getters share one row search, the lock-flag getter scans a table of its
 * own, and the blend getter tests a single id. Each getter writes its defaults first and
 * overwrites them on a match, so the outputs are set whatever the id. Both bone sets are built
 * together on first use, and later calls return the same objects.
 */
#include "motion/animation/AnimationAttributes.h"

#include "core/RegistryManager.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct ChannelGroup {
    std::uint8_t x, y, z, extra;
    // The list only points at its elements. They live as long as the row here because the tables
    // are namespace-scope constants; a row filled from a list that has already ended would dangle.
    std::initializer_list<std::int32_t> ids;
};

// Rows are tried from the top and the first one listing the id wins. Id 781 gives x 1, y 0, z 1
// and extra 1, while 184 gives x alone.
const ChannelGroup channelGroups[] = {
    {1, 0, 1, 0, {173, 174, 179, 188, 705, 236, 342, 353, 504, 505, 590, 366, 770, 771, 772, 774, 784,
                  788, 1119, 790, 872, 881, 888, 934, 356, 357, 358, 359, 952, 971, 972, 973, 970, 967,
                  975, 976, 977, 974, 939, 996, 997, 1001, 1000, 235, 998, 1045, 1040, 1046, 1077, 1098}},
    {0, 0, 1, 0, {175, 176, 180, 181, 172, 237, 585, 586, 589, 491, 782, 783, 818, 819, 762, 763, 764,
                  765, 841, 842, 844, 845, 854, 855, 919, 920, 915, 916, 917, 940, 1004, 1007, 1029,
                  1030, 1032, 1031, 1047, 990, 989, 991, 992, 993, 994, 995, 1094, 1092}},
    {1, 0, 0, 0, {184, 185, 186, 187}},
    {0, 0, 0, 0, {189, 190, 191, 193, 194, 195, 198, 197, 199, 200, 196, 192, 814, 815, 587, 588, 489,
                  754, 760, 768, 755, 751, 753, 756, 757, 821, 761, 759, 859, 860, 861, 862, 863, 944,
                  945, 946, 938, 1100}},
    {1, 1, 0, 0, {592, 594, 595}},
    {1, 1, 1, 0, {360, 912, 914, 913, 941, 1024, 1025, 1026, 1027}},
    {1, 1, 1, 1, {723, 726, 720, 717, 392, 407, 377, 347, 393, 408, 378, 348, 395, 410, 380, 350, 391,
                  406, 376, 346, 208, 422, 773, 956, 955, 777, 778, 779, 780, 394, 409}},
    {1, 0, 1, 1, {781}},
    {0, 0, 1, 1, {853}},
    {0, 1, 1, 0, {968, 979, 980, 981, 978, 969, 983, 984, 985, 982, 1002, 1003, 1041, 1042}},
};

struct LockGroup {
    std::uint32_t flags;
    std::initializer_list<std::int32_t> ids;
};

// Id 174 yields 2, 196 yields 3 (both channels) and 226 yields 1. An id added to two rows would
// take the flags of the upper one.
const LockGroup lockGroups[] = {
    {2, {174, 179, 180, 181, 177, 178, 186, 173, 175, 176, 952, 971, 972, 973, 970, 967, 975, 976, 977,
         974, 968, 979, 980, 981, 978, 969, 983, 984, 985, 982}},
    {3, {196, 193, 189, 194, 195, 192, 197, 198, 199, 200, 489, 487, 486, 599, 600, 601, 603, 604, 662,
         660, 661, 663, 658, 644, 642, 643, 645, 640, 682, 680, 681, 683, 677, 700, 698, 699, 701, 696,
         609, 961, 962, 225, 230, 206, 208, 212, 213, 214, 215, 216, 217, 218, 219, 201, 202, 991, 990,
         864, 858, 874, 875, 873, 877, 878, 876, 883, 884, 882}},
    {1, {226, 227, 228, 229, 231, 232, 233, 234, 205, 207, 209, 210, 211, 220}},
};

bool listed(std::initializer_list<std::int32_t> ids, std::int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const ChannelGroup* channelGroup(std::int32_t id)
{
    for (const ChannelGroup& group : channelGroups) {
        if (listed(group.ids, id))
            return &group;
    }
    return nullptr;
}

constexpr RegistryName upperBoneNames[] = {"TORSO",          "NECK",       "HEAD",          "LEFT_SHOULDER",
                                      "LEFT_BICEP",     "LEFT_FOREARM", "LEFT_HAND",   "RIGHT_SHOULDER",
                                      "RIGHT_BICEP",    "RIGHT_FOREARM", "RIGHT_HAND"};
constexpr RegistryName lowerBoneNames[] = {"BIP01",      "PELVIS",      "LEFT_THIGH", "LEFT_SHIN", "LEFT_FOOT",
                                      "RIGHT_THIGH", "RIGHT_SHIN", "RIGHT_FOOT", "WAIST"};

struct BoneSets {
    BoneSet upper;
    BoneSet lower;
};

// Appends without a bounds check, so a name list must stay within BoneSet::capacity; the present
// ones hold 11 and 9 names against 32. Without a registry manager each entry becomes 0.
void fill(BoneSet& set, const RegistryName* names, int count)
{
    for (int n = 0; n < count; ++n)
        set.ids[set.count++] = registryManager ? registryManager->getNumber(names[n]) : 0;
}

const BoneSets& boneSets()
{
    // The lambda runs once, at the first call, and the numbers are not looked up again. The
    // registry must be ready by then, or the zeros stay for the rest of the run.
    static const BoneSets sets = [] {
        BoneSets built;
        fill(built.upper, upperBoneNames, static_cast<int>(std::size(upperBoneNames)));
        fill(built.lower, lowerBoneNames, static_cast<int>(std::size(lowerBoneNames)));
        return built;
    }();
    return sets;
}

} // namespace

void getAnimationChannels(std::int32_t id, std::uint8_t& x, std::uint8_t& y, std::uint8_t& z)
{
    x = y = z = 1;
    if (const ChannelGroup* group = channelGroup(id)) {
        x = group->x;
        y = group->y;
        z = group->z;
    }
}

void getAnimationExtraFlag(std::int32_t id, std::uint8_t& extra)
{
    extra = 0;
    if (const ChannelGroup* group = channelGroup(id))
        extra = group->extra;
}

void getAnimationFlags(std::int32_t id, std::uint32_t& flags)
{
    flags = 0;
    for (const LockGroup& group : lockGroups) {
        if (listed(group.ids, id)) {
            flags = group.flags;
            return;
        }
    }
}

void getAnimationBlend(std::int32_t id, std::int32_t& rotationMs, std::int32_t& translationMs)
{
    rotationMs = 250;
    translationMs = -1;
    if (id == 215) {
        rotationMs = 50;
        translationMs = -1;
    }
}

bool BoneSet::contains(std::int32_t id) const
{
    // count is a public field, so it is clamped to keep the search inside ids. A count of 0 or
    // below gives an empty range and the answer false.
    const int n = std::clamp(count, 0, capacity);
    return std::find(ids, ids + n, id) != ids + n;
}

const BoneSet& getUpperBoneSet()
{
    return boneSets().upper;
}

const BoneSet& getLowerBoneSet()
{
    return boneSets().lower;
}
