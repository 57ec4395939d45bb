#pragma once
// A card sound of the reading as a step of the talk's chain: mode 0 the card appearing, 1 the card
// going; it plays and ends at once. playCardSound plays any category of the card template.

#include "world/ItemProcess.h"

class PlaySoundProcess : public ItemProcess {
public:
    static constexpr const char* Template = "Gypsy";

    PlaySoundProcess(Item* item, int mode);

    void run() override;

    // A keyed 2D sound of the category of the card template; nothing when either is missing.
    static void playCardSound(const char* category);

private:
    ItemHandle item;
    int mode = 0;
};
