/*
 * Keeps the name numbers of the bone nodes, filled for all rows at once on first use. While there
 * is no registry, nameId returns what the table holds and tries again at the next call.
 */
#include "creatures/humanoid/SkeletonPartTable.h"

#include "core/RegistryManager.h"

namespace {

std::array<int, SkeletonPartTable::count> nameIds{};
bool resolved = false;

} // namespace

int SkeletonPartTable::nameId(int index)
{
    if (!resolved && registryManager)
    {
        for (int n = 0; n < count; ++n)
            nameIds[static_cast<std::size_t>(n)] = registryManager->getNumber(rows[static_cast<std::size_t>(n)].node);
        resolved = true;
    }
    return nameIds[static_cast<std::size_t>(index)];
}

void SkeletonPartTable::resolveNames(int (*lookup)(const char* node))
{
    for (int n = 0; n < count; ++n)
        nameIds[static_cast<std::size_t>(n)] = lookup ? lookup(rows[static_cast<std::size_t>(n)].node) : 0;
    // A null lookup zeroes the rows and lets nameId ask the registry again.
    resolved = lookup != nullptr;
}
