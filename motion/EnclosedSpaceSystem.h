#pragma once
// The enclosed-space system: the space tree of the current map and its portals. For now it loads no
// space tree.

class EnclosedSpaceSystem {
public:
    EnclosedSpaceSystem();
    ~EnclosedSpaceSystem();
    EnclosedSpaceSystem(const EnclosedSpaceSystem&) = delete;
    EnclosedSpaceSystem& operator=(const EnclosedSpaceSystem&) = delete;
};

// Published by the constructor; null while none exists.
extern EnclosedSpaceSystem* enclosedSpaceSystem;
