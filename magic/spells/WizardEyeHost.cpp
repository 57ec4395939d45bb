/*
 * Keeps the two process-wide settings behind the wizard eye's host: an installed override, which
 * get() prefers over the game's own host, and a copy of the bound hooks.
 */
#include "magic/spells/WizardEyeHost.h"

#include "magic/spells/GameWizardEyeHost.h"

namespace {

WizardEyeHost::Hooks hooks;
// A test's host; null for the game's.
WizardEyeHost* installed = nullptr;

} // namespace

WizardEyeHost& WizardEyeHost::get()
{
    return installed ? *installed : GameWizardEyeHost::instance();
}

void WizardEyeHost::install(WizardEyeHost* host)
{
    installed = host;
}

void WizardEyeHost::setHooks(const Hooks& bound)
{
    hooks = bound;
}

const WizardEyeHost::Hooks& WizardEyeHost::boundHooks()
{
    return hooks;
}
