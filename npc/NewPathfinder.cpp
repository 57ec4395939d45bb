#include "npc/NewPathfinder.h"

namespace {

NewPathfinder* activePathfinder = nullptr;

} // namespace

NewPathfinder::NewPathfinder()
{
    setName("NewPathfinder");
}

NewPathfinder::NewPathfinder(int walker, std::int32_t forwardArgument, const PathRequest& walk)
    : NewPathfinder()
{
    npc = walker;
    forward = forwardArgument;
    request = walk;
}

NewPathfinder::~NewPathfinder()
{
    if (activePathfinder == this)
        activePathfinder = nullptr;
}

void NewPathfinder::makeActive()
{
    if (activePathfinder != this)
        cancelActive();
    activePathfinder = this;
}

NewPathfinder* NewPathfinder::active()
{
    return activePathfinder;
}

void NewPathfinder::cancelActive()
{
    NewPathfinder* pathfinder = activePathfinder;
    if (!pathfinder)
        return;
    activePathfinder = nullptr;
    pathfinder->pendingResult = 0;
    pathfinder->fail();
}
