/*
 * Holds the installed hook set and logs each missing-hook name it is given once; installing a set
 * makes names reportable again.
 */
#include "talk/TalkHooks.h"

#include "core/CrashBox.h"

#include <set>
#include <string>

namespace {

TalkHooks installed;
std::set<std::string> reported;

} // namespace

const TalkHooks& talkHooks()
{
    return installed;
}

void setTalkHooks(const TalkHooks& hooks)
{
    installed = hooks;
    reported.clear();
}

void reportMissingTalkHook(const char* name)
{
    if (reported.insert(name).second)
        logMessage("talk: no %s hook", name);
}
