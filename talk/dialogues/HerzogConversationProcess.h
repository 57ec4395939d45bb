#pragma once
// Herzog (NPC 339), the shopkeeper: his buy page (list 175), his sell page (list 425) while the
// avatar carries goods for it, and Katie taken on as his help.

#include "talk/dialogues/RidDialogue.h"

class HerzogConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 339;

    HerzogConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // His wares, the sell page while the avatar carries goods for it, and the farewell, offered.
    void offerTrade(std::int32_t farewell, const char* text);
};
