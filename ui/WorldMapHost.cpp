#include "ui/WorldMapHost.h"

namespace {

WorldMapHost defaultHost;
WorldMapHost* installed = nullptr;

} // namespace

WorldMapHost& WorldMapHost::current()
{
    return installed ? *installed : defaultHost;
}

WorldMapHost* WorldMapHost::install(WorldMapHost* host)
{
    WorldMapHost* previous = installed;
    installed = host;
    return previous;
}
