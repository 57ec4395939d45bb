#pragma once
// Algar (NPC 30), the informant of Lakemere: seven answers about Lakemere and the lands around it,
// 20 gold each, until he has told them all or the avatar's gold runs short.

#include "talk/dialogues/RerovDialogue.h"

class AlgarConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 30;
    static constexpr int Fee = 20;
    // The topics' flags, 242 to 248: the riots, the First Citizen, the sacrifice, the captive, the
    // gypsy camp, the Duskstone mines, the haunted house.
    static constexpr int FirstTopic = 242;
    static constexpr int LastTopic = 248;

    AlgarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    bool canPay();
    void noMoney();
    void payOrNot();
    // The close of a topic menu when the gold has run short.
    void outOfMoney();
    static bool anyUntold(int from, int to);
    void topic(int flag, const char* journalText);
};
