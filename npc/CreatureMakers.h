#pragma once
// The makers of the objects whose classes the creature layer defines: each creature type's
// combatant and each movement type's controller. The game installs them at start
// (installCreatureMakers).

class Combatant;
class Item;
class QOMovementCon;

struct CreatureMakers {
    // A new combatant of the creature type's class for the NPC (owned by the caller).
    static inline Combatant* (*combatant)(int creatureType, int npc) = nullptr;
    // Makes the holder and the controller of the movement type for the item's body; null when none
    // was made.
    static inline QOMovementCon* (*createMovesys)(int movementType, Item* item) = nullptr;
    // Binds the item's loaded controller to it again; null when there is none.
    static inline QOMovementCon* (*attachMovementCon)(Item* item) = nullptr;
    // Ends the item's holder and with it its controller.
    static inline void (*destroyMovementCon)(Item* item) = nullptr;

    // The calls; null, or nothing done, while no maker is installed.
    static QOMovementCon* makeMovesys(int movementType, Item* item)
    {
        return createMovesys ? createMovesys(movementType, item) : nullptr;
    }
    static QOMovementCon* attachLoaded(Item* item) { return attachMovementCon ? attachMovementCon(item) : nullptr; }
    static void destroyMovesys(Item* item)
    {
        if (destroyMovementCon)
            destroyMovementCon(item);
    }
};
