#pragma once
// Laszlo (NPC 7), the Rom Baro of the gypsy camp near Rerov: he names the Duskstone crystal ball as
// his price for the lens and the sigil, and once it is brought the ball's vision makes him give his
// life for his people and the key to his wagon's chest to the avatar.

#include "talk/dialogues/RerovDialogue.h"

class LaszloConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 7;
    static constexpr int CrystalBall = 5464;
    static constexpr int WagonKey = 5489;
    static constexpr int WagonKeyTag = 12;

    LaszloConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The closing options most of his menus share.
    void noBargain();
    void respectfully();
    void fate();
    void noBusiness();
};
