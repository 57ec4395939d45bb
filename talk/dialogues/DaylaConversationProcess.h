#pragma once
// Dayla (NPC 41), the ghost of a little girl of Lakemere killed in the riots: she asks the avatar to
// find her doll and runs off to her mother once it is brought.

#include "talk/dialogues/RerovDialogue.h"

class DaylaConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 41;
    static constexpr int Doll = 5432;

    DaylaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void name();
    void seeThrough();
    void badNight();
    void gotToGo();
    void dollOrHelp();
};
