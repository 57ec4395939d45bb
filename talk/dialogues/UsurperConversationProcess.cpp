/*
 * Plays one short scene for each entry number from 100 up. A scene either breaks out of the switch
 * to the shared end() at the bottom, or queues Attack or Lesson and returns before reaching it.
 * Those two steps both start the fight. Lines go through says(), which finds the speaker by NPC
 * number rather than by place in the participant list, and scenes 103 and 114 also write to the
 * journal.
 */
#include "talk/dialogues/UsurperConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr std::int32_t Attack = 4;
constexpr std::int32_t Lesson = 5;

} // namespace

UsurperConversationProcess::UsurperConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("UsurperConversationProcess");
    // Dureviriri is not in this list; his lines get their record by number in says().
    init({Npc, Dodozevi});
}

void UsurperConversationProcess::says(int npc, const char* text, std::int32_t textValue)
{
    sayUnstaged(makeLine(getNpcRecord(npc), text, -1, 0), -1, 0, 0, 100);
    // The value goes onto the camera that is current after the line has been submitted, so this
    // must follow sayUnstaged(). With no camera the line is still spoken and the value is dropped.
    if (textValue && currentCamera)
        currentCamera->textValue = textValue;
}

bool UsurperConversationProcess::step(std::int32_t current)
{
    constexpr int Usurper = Npc;
    // Passing 0 to says() makes the avatar the speaker.
    constexpr int Avatar = 0;
    switch (current) {
    case Attack:
    case Lesson:
        fightAvatar();
        return true;
    case 100:
        says(Usurper, "Thou and thy friend will learn what it costs to meddle with me.");
        break;
    case 101:
        says(Usurper, "Thou canst not hurt me, Avatar.");
        says(Usurper, "Every blow thou strikest falls back upon thee.");
        says(Usurper, "It is futile.");
        break;
    case 102:
        says(Usurper, "Resistance is pointless.");
        says(Usurper, "None can stand against me.");
        break;
    case 103:
        says(Usurper, "Ponder thy pointless quest. We shall meet again.");
        addJournalEntry(makeUiLine("The Usurper's mirror showed me Vorlasse being destroyed."), false);
        break;
    case 105:
        says(Usurper, "All thy good work can be undone.");
        break;
    case 107:
        says(Usurper, "What is happening here?");
        says(Avatar, "I brought thee here to finish thee.");
        break;
    case 108:
        says(Avatar, "The columns are being cleansed.");
        says(Usurper, "Too late, Avatar.");
        // Returns instead of breaking, since a break would run end() right after the attack was
        // queued. Scenes 109, 116 and 118 do the same.
        then(Attack);
        return true;
    case 109:
        says(Avatar, "The moons did not collide. Everything is reversed.");
        says(Usurper, "Impossible! It is only put off.");
        says(Usurper, "Once thou art mine, I shall destroy this world.");
        then(Attack);
        return true;
    case 110:
        says(Avatar, "How wrong thou art.");
        says(Usurper, "Stop! I beg thee, stop!");
        break;
    case 111:
        says(Usurper, "Do not fear him, Dureviriri.");
        says(Usurper, "The lenses can wait. He cannot go on without the chalice he has just destroyed.");
        break;
    case 113:
        says(Dodozevi, "Tell my daughter that I love her.", 6);
        break;
    case 114:
        says(Usurper, "How touching. Now, to my business with thee.");
        addJournalEntry(makeUiLine("The Usurper killed Dodozevi, Zuriv's father."), false);
        break;
    case 115:
        says(Usurper, "Leave us, Dureviriri.");
        says(Dureviriri, "But my lord...", 6);
        break;
    case 116:
        says(Usurper, "Dureviriri is a worm, but I still need him.");
        says(Usurper, "Come here. I will teach thee something.");
        then(Lesson);
        return true;
    case 117:
        says(Usurper, "Thy friends in Vorlasse escaped my columns. No matter.");
        says(Usurper, "What I cannot turn, I destroy.");
        break;
    case 118:
        says(Usurper, "Thou hast not learned that we are one, bound together.");
        says(Usurper, "The only difference between us is that thou carest.");
        says(Usurper, "The whole land will be mine.");
        then(Attack);
        return true;
    case 119:
        says(Avatar, "Thy daughter?", 4);
        break;
    case 120:
        says(Dodozevi, "Zuriv.", 4);
        break;
    case 121:
        says(Usurper, "I said leave us!", 6);
        break;
    case 122:
        says(Dureviriri, "Yes, my lord.", 4);
        break;
    // Returns before the shared end(), so an unknown number is reported as unhandled without
    // closing anything.
    default:
        return false;
    }
    end();
    return true;
}
