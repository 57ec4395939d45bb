#pragma once
// Rupert (NPC 308), Ravuvor's smith: his goods (lists 201 and 202) and the Duskstone sword. He
// counts three chunks of Duskstone, takes 7000 gold and either forges the sword or, while the town
// lacks honor, cheats the avatar out of it and makes amends (and refunds 2000) once the shrine of
// honor is restored. Chunks are counted and taken one at a time; a stack of chunks counts and
// gives up its quantity.

#include "talk/dialogues/ScriptedDialogue.h"

class RupertConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 308;
    static constexpr int Goods = 201;
    static constexpr int Buys = 202;
    static constexpr int Chunk = 5765;
    static constexpr int Sword = 4732;
    static constexpr int ChunksNeeded = 3;
    static constexpr int SwordPrice = 7000;
    static constexpr int Refund = 2000;

    RupertConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

    // Counts up to ChunksNeeded of the avatar's chunks (any tag) by taking them and gives as many
    // back (tag 0; a stack's part back into its stack, or as a new stack). The number counted.
    int countChunks();

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void avatar(const char* text) { ScriptedDialogue::says(0, text); }
    // Selling, offered only while the avatar has goods for it.
    void sellOption();
    // The shop's choices: leave, selling, then the rest.
    void leaveAndSell();
    // Takes up to n chunks, a stack by quantity; answers the number taken and notes what was taken.
    struct Taken {
        int count = 0;
        int singles = 0;
        int keptStack = 0;         // taken from a stack that is still there
        int wholeStacks[ChunksNeeded] = {};
        int wholeStackCount = 0;
    };
    Taken takeChunks(int n);
    void handOverSword();
};
