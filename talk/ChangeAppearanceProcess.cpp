/*
 * Changes an item's appearance in one run and then ends through fail(), even when the item is no
 * longer live.
 */
#include "talk/ChangeAppearanceProcess.h"

#include "core/Quaternion.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

ChangeAppearanceProcess::ChangeAppearanceProcess(Item* changed, int newAppearance)
    : item(changed), appearance(newAppearance)
{
    setName("ChangeAppearanceProcess");
    setRunMask(63);
    procType = 0;
    addItem(changed);
}

void ChangeAppearanceProcess::run()
{
    if (Item* card = item.get(); Item::isLive(card)) {
        // Position and orientation are read before the change, then applied again so the new
        // appearance stands where the old one did.
        const Vector3 at = TalkWorld::get().position(card);
        const Quaternion pose = card->getOrientation();
        item.setAppearance(appearance);
        item.moveWithCollision(at, pose, false);
    }
    fail();
}
