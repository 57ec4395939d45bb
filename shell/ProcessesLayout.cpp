/*
 * Collects named stream offsets in one shared list, which keeps growing until begin empties it.
 */
#include "shell/ProcessesLayout.h"

#include <cstdio>

#include "core/SaveStream.h"

namespace {

std::vector<ProcessesLayout::Part> parts;

} // namespace

void ProcessesLayout::begin()
{
    parts.clear();
}

void ProcessesLayout::note(const std::string& name)
{
    std::FILE* file = SaveStream::current;
    const long at = file ? std::ftell(file) : -1;
    // With no open stream, or when ftell fails, at is -1 and the part is left out.
    if (at >= 0)
        parts.push_back({name, static_cast<std::uint64_t>(at)});
}

std::vector<ProcessesLayout::Part> ProcessesLayout::last()
{
    return parts;
}
