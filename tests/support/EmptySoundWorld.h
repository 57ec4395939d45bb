#pragma once
// A sound world with nothing in it, for tests whose world has no avatar, camera or items of its
// own: every item is gone. Tests derive theirs from it and answer what their test asks about.

#include "tests/support/NullSoundWorld.h"

class EmptySoundWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3*) override { return false; }
    bool camera(Vector3*, Vector3*, Quaternion*) override { return false; }
    bool itemHead(const ItemHandle&, Vector3*, Vector3*) override { return false; }
    int itemType(const ItemHandle&) override { return -1; }
    void markItemHasSounds(const ItemHandle&) override {}
};
