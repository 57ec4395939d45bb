#pragma once
// Raxos (NPC 26), the First Citizen of Lakemere: he means to restore the shrine of sacrifice by
// sacrificing unbelievers, turns to fight when defied, and once the shrine is cleansed repents,
// leaves Lakemere and hands over the key to the prisoner's cell.

#include "talk/dialogues/RerovDialogue.h"

class RaxosConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 26;
    static constexpr int CellKey = 5492;
    static constexpr int CellKeyTag = 45;
    // The type keys are based on: a key of any type with the cell's tag opens the cell.
    static constexpr int KeyBase = 573;
    static constexpr int PrisonerFreed = 83;

    RaxosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void firstOptions();
    // The cell key while the prisoner still needs it and the avatar carries none with its tag.
    void handOverKey();
};
