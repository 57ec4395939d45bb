#include "ui/WorldMapHost.h"

namespace worldmaphost {

WorldMapHost defaultHost;
WorldMapHost* installed = nullptr;

} // namespace worldmaphost

WorldMapHost& WorldMapHost::current()
{
    return worldmaphost::installed ? *worldmaphost::installed : worldmaphost::defaultHost;
}

WorldMapHost* WorldMapHost::install(WorldMapHost* host)
{
    WorldMapHost* previous = worldmaphost::installed;
    worldmaphost::installed = host;
    return previous;
}
