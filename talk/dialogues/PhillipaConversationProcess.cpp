/*
 * Runs a healer's and shopkeeper's talk: state 1 offers healing, the merchant page or a farewell,
 * and each answer ends after its own state. State 100 is a separate one-line welcome without
 * answers.
 */
#include "talk/dialogues/PhillipaConversationProcess.h"

PhillipaConversationProcess::PhillipaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("PhillipaConversationProcess");
    init({Npc});
}

bool PhillipaConversationProcess::step(std::int32_t current)
{
    NPCRecord* phillipa = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 100:
        sayLineUnstaged(phillipa, "Welcome to my shop!");
        end();
        return true;
    case 1:
        sayVoiced(phillipa, "Do you need healing, or some of my wares?");
        addChoice(5, nullptr, "I need healing.");
        addChoice(4, nullptr, "I would like to purchase something.");
        addChoice(6, nullptr, "I need nothing now.");
        offerChoices();
        return true;
    case 4:
        // The talk closes right after opening the page and offers no way back to the healing
        // question.
        openMerchantBuyPage(MerchantList);
        end();
        return true;
    case 5:
        sayVoiced(phillipa, "Let me see your wounds.");
        // Only a wounded avatar is healed and says thanks; an unhurt one is told so. No gold is
        // taken on either path.
        if (isAvatarWounded()) {
            healNpc(avatar, Healing);
            sayVoiced(avatar, "Thank you, Phillipa.");
        } else {
            sayVoiced(phillipa, "You need no healing.");
        }
        end();
        return true;
    case 6:
        sayVoiced(phillipa, "Farewell, then.");
        end();
        return true;
    default:
        return false;
    }
}
