/*
 * Keeps one shared pick: begin takes over the camera's scripted control, choose holds the clicked
 * item through a handle, and take passes it on and empties the handle.
 */
#include "shell/GameItemPick.h"

#include "world/Item.h"

GameItemPick& GameItemPick::instance()
{
    static GameItemPick pick;
    return pick;
}

bool GameItemPick::begin(CameraController* camera)
{
    // A pick that already holds this camera may begin again.
    if (!camera || (camera->isScripted() && !holds(camera)))
        return false;
    camera->beginScriptedControl(this, Mode, 0);
    return true;
}

bool GameItemPick::holds(const CameraController* camera) const
{
    return camera && camera->isScripted() && camera->scriptedController == this && camera->scriptedMode == Mode;
}

void GameItemPick::choose(Item* item)
{
    if (Item::isLive(item) && !(item->flags() & Item::flagCompact))
        selected_ = item;
}

Item* GameItemPick::take()
{
    Item* item = selected_.get();
    selected_.release();
    return item;
}

void GameItemPick::attach(std::int32_t)
{
    selected_.release();
}
