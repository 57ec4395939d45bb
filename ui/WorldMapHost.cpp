/*
 * Keeps the installed host in one slot, which install() swaps and current() reads; install() has
 * to come first.
 */
#include "ui/WorldMapHost.h"

#include "core/InstalledHost.h"

namespace worldmaphost {

InstalledHost<WorldMapHost> installed("WorldMapHost");

} // namespace worldmaphost

WorldMapHost& WorldMapHost::current()
{
    return worldmaphost::installed.get();
}

WorldMapHost* WorldMapHost::install(WorldMapHost* host)
{
    return worldmaphost::installed.install(host);
}
