#pragma once

#include "core/SList.h"

// An SList that owns its nodes: destroying it deletes every node.
class OwnedSList : public SList {
public:
    OwnedSList() = default;
    ~OwnedSList() override { deleteAll(); }
};
