/*
 * Leads a confrontation to a fight, with two ways in. State 2 adds a greeting and falls through to
 * the opening in state 1, whose replies reach 4 or 5, directly or by way of 6. Those two record
 * the challenge and pass through 7 to the fight in 8. When the challenge is already recorded, both
 * entries can skip the talk and go to 8.
 */
#include "talk/dialogues/ColandoConversationProcess.h"

#include "npc/NPCRecord.h"

ColandoConversationProcess::ColandoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ColandoConversationProcess");
    init({Npc});
}

bool ColandoConversationProcess::step(std::int32_t current)
{
    NPCRecord* colando = getParticipant(0);
    // Read from his record at every step, so a death between two states is noticed.
    const bool dead = colando->flags & NPCRecord::flagDead;
    constexpr const char* WhoIsMaster = "Who is thy master?";
    constexpr const char* OutOfTheWay = "Out of my way while thou still livest.";
    switch (current) {
    case 1:
        if (dead || getFlag(EncounterOver)) {
            end();
        } else if (getFlag(Declared)) {
            then(8);
        } else {
            speak(getParticipant(0), "Thou art too late, Avatar. The land is ours, and my master will be pleased.", 0, 0);
            addGesture(colando, 32, 3000);
            addReply(6, 100, "Who art thou?");
            addReply(5, 70, WhoIsMaster);
            addReply(4, 4, OutOfTheWay);
            offerChoices();
        }
        return true;
    case 2:
        if (getFlag(EncounterOver) || (dead && !getFlag(Declared))) {
            end();
        } else if (getFlag(Declared)) {
            then(8);
        } else {
            say(makeLine(colando, "So, thou hast come at last.", -1, 0), 9, 0, 1, 0, 100);
            // State 1 tests the flags again and then plays the full opening, so the greeting comes
            // on top of it.
            then(1);
        }
        return true;
    case 4:
        speak(getParticipant(0), "So it is a fight thou wantest.", 3);
        addGesture(colando, 0, 0);
        // Set before the fight starts, so a later talk goes to 8 without the threats. State 6 does
        // not set it; a talk that stops there begins with the opening again.
        setFlag(Declared);
        then(7);
        return true;
    case 5:
        speak(getParticipant(0), "My master is Lord Dureviriri, whom thou wilt meet soon enough.", 93, 1000);
        setFlag(Declared);
        then(7);
        return true;
    case 6:
        speak(getParticipant(0), "I am Colando of the Scaleguard, and thy capture will raise my rank.", 45, 3000);
        addReply(5, 70, WhoIsMaster);
        addReply(4, 4, OutOfTheWay);
        offerChoices();
        return true;
    case 7:
        // Only 4 and 5 lead here. A talk that begins with Declared set goes straight to 8 and does
        // not repeat this trigger.
        triggerItem(colando, 1);
        then(8);
        return true;
    case 8:
        fightAvatar();
        return true;
    default:
        return false;
    }
}
