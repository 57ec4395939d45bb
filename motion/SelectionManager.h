#pragma once
// The selection manager: lists of selection nodes keyed on item records. For now it holds no nodes.

class SelectionManager {
public:
    SelectionManager();
    ~SelectionManager();
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;
};

// Published by the constructor; null while none exists.
extern SelectionManager* selectionManager;
