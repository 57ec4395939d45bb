/*
 * Connects the animation system to the running game through callbacks that reach it by the global
 * gameApp. They look it up again at each call, so they find nothing, rather than fail, when there
 * is no game, map or view state.
 */
#include "shell/GameAnimationHooks.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/animation/ElementModel.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// Null when the item has no entry in the current map's store, or its entry has no element.
AnimatedModel* modelOfItem(Item* item)
{
    MapItemStore* store = gameApp && gameApp->currentMap ? gameApp->currentMap->itemStore() : nullptr;
    const FastAreaEntry* entry = store ? store->getFastAreaEntry(item) : nullptr;
    return entry && entry->element ? &ElementModel::of(*entry->element) : nullptr;
}

void forgetElement(const Element* element)
{
    if (gameApp && gameApp->viewState)
        gameApp->viewState->forgetElement(element);
}

} // namespace

void installGameAnimationHooks(WorldView& view, int monoType)
{
    QOAnimCon::setMonoType(monoType);
    QOMovementCon::setMonoType(monoType);
    installElementAnimation();
    QOAnimCon::setModelSource(modelOfItem);
    Element::setDestroyObserver(forgetElement);
    view.setAnimationSwitch(switchElementAnimation);
}
