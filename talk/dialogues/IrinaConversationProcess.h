#pragma once
// Irina (NPC 11), the Rom Baro's daughter: in her shop she flirts and tells fortunes by the
// avatar's karma, grieves for her father after his death and apologises once the shrine of
// sacrifice is cleansed.

#include "talk/dialogues/RerovDialogue.h"

class IrinaConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 11;
    static constexpr int ShopArea = 48;
    // The karma bands of her reading: above High a great magic user, below Low very low karma.
    static constexpr int HighKarma = 40;
    static constexpr int LowKarma = 20;

    IrinaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void reading();
    void fortune();
};
