#pragma once
// Duncan (NPC 240), a travelling swordsman whom Tydus sent after the avatar with the tale that the
// avatar stole his heirloom dagger: convinced otherwise he warns of Vezereve's lies, and once the
// dagger is back he teaches two two-handed shots (the second for 2500 gold).

#include "talk/ConversationProcess.h"

class DuncanConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 240;
    static constexpr int Dagger = 4935;
    static constexpr int LessonPrice = 2500;

    DuncanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void topics(std::int32_t first, std::int32_t second, std::int32_t third, std::int32_t fourth);
    void allTaught();
    void tooClumsy();
};
