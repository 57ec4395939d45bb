#include "ui/HudHost.h"

namespace {

HudHost defaultHost;
HudHost* installed = nullptr;

} // namespace

HudHost& HudHost::current()
{
    return installed ? *installed : defaultHost;
}

HudHost* HudHost::install(HudHost* host)
{
    HudHost* previous = installed;
    installed = host;
    return previous;
}
