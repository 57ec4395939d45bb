/*
 * Fills the shared table by expanding one lookup block per row of the entry point list, and
 * empties it again on unload.
 */
#include "render/GlideEntryPoints.h"

GlideEntryPoints glideEntryPoints;

bool GlideEntryPoints::load()
{
    if (loaded)
        return complete();
    // Set before the search, so a failed load is not repeated: later calls answer complete() until
    // unload clears the flag.
    loaded = true;
    found = 0;
// The return leaves load itself, so found is the count of rows before the missing one.
#define Q7_GLIDE_LOOKUP(name, exportName)                                                                           \
    {                                                                                                                \
        const gfx::glide::GrProc proc = gfx::glide::procAddress(exportName);                                        \
        if (!proc)                                                                                                   \
            return false;                                                                                            \
        name = reinterpret_cast<decltype(name)>(proc);                                                              \
        ++found;                                                                                                     \
    }
    Q7_GLIDE_ENTRY_POINTS(Q7_GLIDE_LOOKUP)
#undef Q7_GLIDE_LOOKUP
    return true;
}

void GlideEntryPoints::unload()
{
    *this = GlideEntryPoints{};
}
