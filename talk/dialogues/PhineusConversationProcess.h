#pragma once
// Phineus (NPC 344), keeper of the fighting ring: three bare-hand bouts for 300, 2000 and 5000
// gold, gated by dexterity; the avatar's gear is kept during a bout (trigger effects 12 and 13)
// and each win, reported by the world as entry 101 to 103, raises the fist level.

#include "talk/dialogues/RidDialogue.h"

class PhineusConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 344;

    PhineusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The next bout by the wins so far: its price, the dexterity level it asks and the state its
    // price leads to.
    struct Bout {
        int price;
        int dexterity;
        std::int32_t offerState;
    };
    static Bout nextBout();
    // The bout paid: the gear into keeping and the announcement.
    void startBout(int price);
    // A win: the bout settled, the gear back and the fist level raised.
    void settleWin();
};
