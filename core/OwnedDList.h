#pragma once

#include "core/DList.h"

// A DList that owns its nodes: destroying it deletes every node.
class OwnedDList : public DList {
public:
    OwnedDList() = default;
    ~OwnedDList() override { deleteAll(); }
};
