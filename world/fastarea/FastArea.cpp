#include "world/fastarea/FastArea.h"

#include "world/GameMap.h"

FastArea* fastArea = nullptr;

FastArea::FastArea()
{
    fastArea = this;
}

FastArea::~FastArea()
{
    if (fastArea == this)
        fastArea = nullptr;
}

void FastArea::update(WorldView* view, GameMap* map, bool /*force*/, bool /*run*/)
{
    if (view == view_)
        return;
    finishAllRequests();
    view_ = view;
    map_ = view ? map : nullptr;
}

void FastArea::finishAllRequests()
{
}

void FastArea::releaseIfBoundTo(int mapNumber)
{
    if (view_ && map_ && map_->number == mapNumber)
        update(nullptr, nullptr, false, true);
}
