/*
 * Leads a dying girl's plea to one of two outcomes. The opening states 1, 4 and 5 explain what
 * happened and steer towards 6, 8 or 9; the last two share the plea and the three answers to it.
 * Agreeing passes through 11 to trigger 3 in state 15, refusing through 13 to trigger 1 in state
 * 16. States 2, 7 and 10 end the talk without firing either trigger.
 */
#include "talk/dialogues/MariaConversationProcess.h"

namespace {

constexpr int GirlGuard = 533;
constexpr int AgonyGesture = 64;
constexpr int AgonyGestureTime = 2000;

constexpr const char* ImTheAvatar = "It is alright. I am the Avatar, and I am here to help.";
constexpr const char* WhatNeed = "What dost thou need?";
constexpr const char* CantKill = "I cannot kill thee.";
constexpr const char* Prepare = "Alright. Prepare thyself.";
constexpr const char* AreYouSure = "Art thou sure thou wantest me to do this?";
constexpr const char* Never = "No, absolutely not.";
constexpr const char* Entry = "A young girl beaten and poisoned by the Usurper's gargoyles wants to die.";

} // namespace

MariaConversationProcess::MariaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MariaConversationProcess");
    init({Npc});
}

bool MariaConversationProcess::step(std::int32_t current)
{
    NPCRecord* maria = getParticipant(0);
    // Shared by states 8 and 9 so that both ways of offering help bring the same plea and the
    // journal entry. The captured pointer is used only within this call of step().
    const auto plead = [this, maria] {
        speak(maria, "Kill me. The poison will kill me anyway, and the pain makes me pass out.");
        speak(maria, "Then those gargoyle faces beat me again.");
        speak(maria, "Release me. I want to go home.");
        addJournalEntryOnce(GirlGuard, makeUiLine(Entry), false);
    };
    // Called after plead(), because it finishes by offering the replies. Only the wording of the
    // refusal varies: 9 follows a promise to do anything, so there the avatar sounds startled.
    const auto endOrAsk = [this](const char* cantKill) {
        addReply(12, -1, cantKill);
        addReply(11, -1, Prepare);
        addReply(10, -1, AreYouSure);
        offerChoices();
    };
    switch (current) {
    case 2:
        sayLineUnstaged(maria, "Who is there?");
        end();
        return true;
    case 1:
        speak(maria, "Art thou one of them?");
        addReply(6, -1, ImTheAvatar);
        addReply(5, -1, "One of who?");
        addReply(4, -1, "What is wrong?");
        offerChoices();
        return true;
    case 4:
        speak(maria, "They beat me and poisoned me.");
        addReply(6, -1, ImTheAvatar);
        addReply(5, -1, "Who beat thee?");
        offerChoices();
        return true;
    case 5:
        speak(maria, "Gargoyles devoted to the Usurper. They kill every human they find.");
        speak(maria, "They do the Usurper's work.");
        addReply(6, -1, ImTheAvatar);
        addReply(8, -1, WhatNeed);
        offerChoices();
        return true;
    case 6:
        speak(maria, "The hero! Please help me, and do as I ask.");
        addReply(9, -1, "I shall do anything thou wishest.");
        addReply(8, -1, WhatNeed);
        addReply(7, -1, "I have got to go.");
        offerChoices();
        return true;
    // Ends without a word and before the plea, so no journal entry comes from this path.
    case 7:
        end();
        return true;
    case 8:
        plead();
        endOrAsk(CantKill);
        return true;
    case 9:
        speak(maria, "Thank thee.");
        plead();
        endOrAsk("What? I cannot kill thee.");
        return true;
    // Asking whether she is sure settles nothing: the talk ends with neither trigger fired, and
    // the avatar must speak to her again to decide.
    case 10:
        speak(maria, "Yes. The pain and the nightmares are unbearable.");
        end();
        return true;
    case 11:
        speak(maria, "Thank thee.");
        then(15);
        return true;
    case 12:
        speak(maria, "The pain never stops. Release me.");
        // State 12 is reached only through 8 or 9, where plead() has already made this entry. Flag
        // 533 keeps it from being written twice, here and in 14.
        addJournalEntryOnce(GirlGuard, makeUiLine(Entry), false);
        addReply(14, -1, "We can find a cure.");
        addReply(11, -1, Prepare);
        addReply(13, -1, Never);
        offerChoices();
        return true;
    case 13:
        speak(maria, "A hero is supposed to help me!");
        speak(avatarRecord(), "I am sorry. I cannot do it.");
        then(16);
        return true;
    // The question of a cure is not offered again, which leaves two ways on: 11 to trigger 3, or
    // 13 to trigger 1.
    case 14:
        speak(maria, "There is no cure. I shall lie here in agony.");
        speak(maria, "It will take days to die.", AgonyGesture, AgonyGestureTime);
        addJournalEntryOnce(GirlGuard, makeUiLine(Entry), false);
        addReply(11, -1, Prepare);
        addReply(13, -1, Never);
        offerChoices();
        return true;
    // States 15 and 16 differ only in the trigger number. It alone carries the decision onward, as
    // this class keeps no flag for it.
    case 15:
        triggerItem(maria, 3);
        end();
        return true;
    case 16:
        triggerItem(maria, 1);
        end();
        return true;
    default:
        return false;
    }
}
