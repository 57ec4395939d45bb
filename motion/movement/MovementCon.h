#pragma once
// The holder of a character's movement controller: a process that keeps the body item and the
// controller so that both are found from the item's fast-area entry. It is never saved (procType
// 0); its run does nothing. Terminating it terminates the controller first.

#include "core/Process.h"
#include "world/ItemHandle.h"

class Item;
class QOMovementCon;

// Movement types 0 to 37 have a controller; -1 is "none".
constexpr int movesysTypeCount = 38;

class MovementCon : public Process {
public:
    MovementCon();

    void run() override {}
    void terminate() override;
    // False (after terminating) once the body item is gone.
    bool isValid() override;

    // The controller while it is registered and not terminated; null otherwise (a controller
    // ended from outside is forgotten).
    QOMovementCon* controller();
    void setController(QOMovementCon* controller);

    // The body item.
    ItemHandle item;
    // Number of the map the body was bound on, -1 for none.
    int map = -1;

private:
    QOMovementCon* controller_ = nullptr;
    int controllerPid_ = -1;
};

// The holder in the item's fast-area entry, or null.
MovementCon* movementConOf(Item* item);
// The movement controller the item's holder keeps, or null.
QOMovementCon* movementControllerOf(Item* item);
