#pragma once
// Gives an item a new appearance where its model stands, as a step of the talk's chain; ends at once.

#include "world/ItemProcess.h"

class ChangeAppearanceProcess : public ItemProcess {
public:
    ChangeAppearanceProcess(Item* item, int appearance);

    void run() override;

    int getAppearance() const { return appearance; }

private:
    ItemHandle item;
    int appearance = 0;
};
