/*
 * Holds the one installed host and hands it to whoever asks for it.
 */
#include "ui/HudHost.h"

#include "core/InstalledHost.h"

namespace hudhost {

InstalledHost<HudHost> installed("HudHost");

} // namespace hudhost

HudHost& HudHost::current()
{
    return hudhost::installed.get();
}

HudHost* HudHost::install(HudHost* host)
{
    return hudhost::installed.install(host);
}
