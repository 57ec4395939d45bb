#include "motion/SelectionManager.h"

SelectionManager* selectionManager = nullptr;

SelectionManager::SelectionManager()
{
    selectionManager = this;
}

SelectionManager::~SelectionManager()
{
    if (selectionManager == this)
        selectionManager = nullptr;
}
