/*
 * Leads a grieving ghost from a first meeting to her release, with the quest flag and the baby in
 * the avatar's pack deciding where the talk starts. Entries 5 to 14 are a web of questions that
 * can end in a promise to search; Reunion moves the baby to her, and its three replies all run on
 * to Ascends. In step, entries that add replies leave by break and share one offerChoices at the
 * bottom, while those that name a next entry or end the talk return at once.
 */
#include "talk/dialogues/ElizabethConversationProcess.h"

namespace elizabethtalk {

constexpr int BabyQuestReceived = 264;
constexpr int HearsBaby = 265;
constexpr int SentToMercyAbbey = 275;

// These two entries have names because several places jump to them: Reunion from 2 and 23, Ascends
// from 21, 22 and 24.
constexpr std::int32_t Reunion = 19;
constexpr std::int32_t Ascends = 25;

constexpr const char* HerName = "What is thy name?";
constexpr const char* WhyGrieve = "Why dost thou grieve?";
constexpr const char* MustGo = "I must be going.";
constexpr const char* WhatTorments = "What torments thee?";
constexpr const char* OnAQuest = "No, I am the Avatar, on a quest.";
constexpr const char* LoveIsWonderful = "Love is wonderful.";
constexpr const char* LikeARose = "Love is like a rose.";
constexpr const char* BabyCouldTell = "I cannot tell thee. Perhaps thy baby could.";
constexpr const char* NoSense = "A flower? That makes no sense.";
constexpr const char* NotBelieve = "I do not believe it.";

} // namespace elizabethtalk

ElizabethConversationProcess::ElizabethConversationProcess(Item* item, Item* other, std::int32_t a,
                                                           std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ElizabethConversationProcess");
    init({Npc});
}

// Speaks as participant 0, the ghost; the avatar's own line in Reunion calls sayLine directly
// instead. Without a gesture, -1 is passed on.
void ElizabethConversationProcess::says(const char* text, std::int32_t gesture)
{
    sayLine(getParticipant(0), text, gesture);
}

// The search uses Baby with 0 as its last argument, and Reunion takes and gives with the same
// pair. Keep the three calls alike, or the talk could find one item and try to move another.
bool ElizabethConversationProcess::carriesBaby()
{
    return hasItem(avatarRecord(), Baby, 0);
}

bool ElizabethConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The quest flag is tested before the baby. An avatar who already carries her but has not
        // taken on the quest still gets the first meeting in 5, not the reunion.
        if (!getFlag(elizabethtalk::BabyQuestReceived)) {
            then(5);
        } else if (carriesBaby()) {
            then(2);
        } else {
            says("Please, find my baby.");
            end();
        }
        return true;
    case 2:
        // Tested again because the talk can also start here, without passing through entry 1; the
        // quest flag plays no part on this path.
        if (carriesBaby()) {
            says("Thou hast my baby!");
            then(elizabethtalk::Reunion);
        } else {
            sayLineUnstaged(getParticipant(0), "What living spirit comes here?");
            end();
        }
        return true;
    case 23:
        then(carriesBaby() ? elizabethtalk::Reunion : 20);
        return true;
    case 5:
        says("Art thou filled with grief? Is that why thou roamest among lost souls?", 93);
        addReply(8, -1, elizabethtalk::HerName);
        addReply(7, 100, elizabethtalk::WhyGrieve);
        addReply(6, 54, elizabethtalk::OnAQuest);
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 6:
        says("I wish thee luck in this place of desolation.", 101);
        says("A place that torments me.");
        addReply(8, -1, elizabethtalk::HerName);
        addReply(10, -1, elizabethtalk::WhatTorments);
        addReply(7, 100, elizabethtalk::WhyGrieve);
        addReply(9, -1, "Why canst thou not leave?");
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 7:
        says("I lost my baby girl through neglect.", 99);
        says("My grief has no end.");
        says("I took my own life.", 101);
        says("And I cannot leave this place.", 54);
        addReply(8, -1, elizabethtalk::HerName);
        addReply(10, 60, "Art thou tormented by thy loss?");
        addReply(11, 45, "Perhaps thou grievest because thou lovedst thy daughter.");
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 8:
        says("My name is Elizabeth.");
        addReply(7, -1, elizabethtalk::WhyGrieve);
        addReply(15, 11, "Goodbye.");
        break;
    case 9:
        says("I cannot ascend until I know myself.", 100);
        addReply(8, -1, elizabethtalk::HerName);
        addReply(10, -1, elizabethtalk::WhatTorments);
        addReply(6, 54, elizabethtalk::OnAQuest);
        addReply(7, 100, elizabethtalk::WhyGrieve);
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 10:
        says("My baby's cries torment me.");
        // Set as soon as she speaks of the cries, whatever the player answers next.
        setFlag(elizabethtalk::HearsBaby);
        addReply(8, -1, elizabethtalk::HerName);
        addReply(7, 100, elizabethtalk::WhyGrieve);
        addReply(11, 45, "Perhaps thou lovedst thy daughter.");
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 11:
        says("What is love?", 112);
        addReply(14, 38, elizabethtalk::LoveIsWonderful);
        addReply(13, 59, elizabethtalk::LikeARose);
        addReply(12, 54, elizabethtalk::BabyCouldTell);
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 12:
        says("How could a baby show me love?", 100);
        addReply(16, 38, "I will bring thy baby to thee.");
        addReply(15, 5, "I am getting depressed. I must leave.");
        break;
    case 13:
    // Entries 13 and 26 share her answer to the rose, and 14 and 27 her answer to love being
    // wonderful. The lower number is the first try and still offers the other answer, under its
    // higher number; the higher one drops it. So 11, 13, 27 or 11, 14, 26 uses up both answers,
    // and the talk cannot circle between them.
    case 26:
        says(elizabethtalk::NoSense);
        if (current == 13)
            addReply(27, 38, elizabethtalk::LoveIsWonderful);
        addReply(12, 54, elizabethtalk::BabyCouldTell);
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 14:
    case 27:
        says(elizabethtalk::NotBelieve, 54);
        if (current == 14)
            addReply(26, 59, elizabethtalk::LikeARose);
        addReply(12, 100, elizabethtalk::BabyCouldTell);
        addReply(17, 11, elizabethtalk::MustGo);
        break;
    case 15:
        says("Shouldst thou find my baby, bring her back to me.", 57);
        then(4);
        return true;
    // Speaks no line of its own: it only puts the promise or the refusal to the player after the
    // plea in 15.
    case 4:
        addReply(18, 57, "I will search for thy baby.");
        addReply(17, 54, "Sorry, I have more important things to do.");
        break;
    case 16:
        says("Yes! Bring me my baby.", 57);
        // This promise sets the quest flag directly and writes no journal entry, whereas the one
        // in 18 hands the same flag number to the journal call.
        setFlag(elizabethtalk::BabyQuestReceived);
        end();
        return true;
    case 18:
        says("Thank thee.");
        addJournalEntryOnce(elizabethtalk::BabyQuestReceived, makeUiLine("Elizabeth asked me to find her lost baby."), false);
        end();
        return true;
    case elizabethtalk::Reunion:
        // The baby leaves the avatar before she receives it, so there is never a moment with two.
        // Both ways into this entry have just tested carriesBaby, which the exchange relies on.
        takeItem(avatarRecord(), Baby, 0);
        giveItem(getParticipant(0), Baby, 0, 1);
        says("My baby! I am holding my baby!");
        says("What is this feeling?");
        sayLine(avatarRecord(), "What thou feelest is love.");
        says("I never felt this alive.");
        says("Now I understand the reverence for the Candle of Love.");
        // Set before the replies are offered, so the flag stands whichever farewell is picked,
        // though only 22 adds the journal note on the Candle.
        setFlag(elizabethtalk::SentToMercyAbbey);
        addReply(22, 60, "Thou knowest of the Candle?");
        addReply(21, 57, "I am happy for thee. Goodbye.");
        addReply(24, -1, "It is sad that thou never felt love before. Goodbye.");
        break;
    case 21:
        says("Now I can leave this place.");
        then(elizabethtalk::Ascends);
        return true;
    case 22:
        says("The monks in the Cathedral guard the Candle's secret.", 45);
        says("They can help thee.", 100);
        says("Thank thee, and goodbye.");
        addJournalEntry(makeUiLine("Elizabeth says the Candle of Love is to be found through Mercy Abbey."), false);
        then(elizabethtalk::Ascends);
        return true;
    case 24:
        says("Thou art right. But now I love, and I can leave.", 57);
        then(elizabethtalk::Ascends);
        return true;
    case elizabethtalk::Ascends:
        // All three farewells end here, so her departure is triggered in one place, after her last
        // words.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
    // Reached only by entries that broke out of the switch, each with replies added. A new entry
    // that uses then or end must return true before this point, or it would offer choices as well.
    offerChoices();
    return true;
}
