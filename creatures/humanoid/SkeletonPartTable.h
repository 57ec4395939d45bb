#pragma once
// The eleven loose bones a skeleton warrior falls into and gathers again: each row the bone's item
// type and the body-model node it comes from, in the order the fall and the re-forming use.

#include "core/RegistryName.h"

#include <array>

struct SkeletonPart {
    int itemType;
    RegistryName node;
};

class SkeletonPartTable {
public:
    static constexpr int count = 11;
    static constexpr int waistRow = 0;
    static constexpr int torsoRow = 1;
    static constexpr int neckRow = 2;

    static const SkeletonPart& row(int index) { return rows[static_cast<std::size_t>(index)]; }
    // The node-name number of the row's node: looked up in the name registry on first use
    // (0, no node, while there is no registry).
    static int nameId(int index);
    // Sets every row's number through the lookup (tests name their own nodes).
    static void resolveNames(int (*lookup)(const char* node));

private:
    static constexpr std::array<SkeletonPart, count> rows = {{
        {1828, "WAIST"},
        {1827, "TORSO"},
        {1822, "NECK"},
        {1826, "RIGHT_THIGH"},
        {1821, "LEFT_THIGH"},
        {1825, "RIGHT_SHIN"},
        {1820, "LEFT_SHIN"},
        {1824, "RIGHT_BICEP"},
        {1819, "LEFT_BICEP"},
        {1823, "RIGHT_FOREARM"},
        {1818, "LEFT_FOREARM"},
    }};
};
