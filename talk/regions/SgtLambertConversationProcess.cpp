/*
 * Drives the gate guard's story from the head of the dragon to his vow to fight. Step 1 reads the
 * story flags and picks the scene for the moment; the scenes then pass from one to another by
 * number, through then() or the replies. Flags set in one talk decide where the next one opens, so
 * progress lives in them and not in this object. Steps 100, 101 and 102 are further entries that
 * no step here leads to, and they join the same chains.
 */
#include "talk/regions/SgtLambertConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

// Other talks use the same flag numbers: Sir Artos's has 93, 98, 103, 104, 107 and 123, Sir
// Reynald's 100 and 478, Sir Robin's 106 and 123. A number changed in one place only would split
// the shared state.
constexpr int DemonsSlain = 93;
constexpr int LambertWillFight = 98;
constexpr int KnowsHaysFate = 99;
constexpr int AskedAfterBrother = 100;
constexpr int HeadDelivered = 101;
constexpr int TomeRead = 103;
constexpr int BetrayerSceneDone = 104;
constexpr int GaveShield = 105;
constexpr int QuestReceived = 106;
constexpr int ArtosWillFight = 107;
constexpr int QuestRefused = 110;
constexpr int ValorCleansed = 123;
constexpr int ReynaldSpoke = 478;
constexpr int JournalMustBringHead = 705;
constexpr int JournalOtherWay = 706;
constexpr int JournalWhereDragon = 707;
constexpr int JournalBrother = 708;
constexpr int JournalShield = 709;
constexpr int JournalGhost = 710;

constexpr const char* MustBeGoing = "I must be going.";
constexpr const char* AnotherWay = "Is there another way in?";

} // namespace

SgtLambertConversationProcess::SgtLambertConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SgtLambertConversationProcess");
    init({Npc, Eris});
}

bool SgtLambertConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The tests follow the story, and the first of 106, 105, 104 and 103 that is still clear
        // decides. With 106, 105 and 104 set and 103 clear the talk goes to step 5, whatever 93
        // and 98 hold.
        if (!getFlag(QuestReceived)) {
            then(getFlag(QuestRefused) ? 13 : 7);
        } else if (!getFlag(GaveShield)) {
            then(6);
        } else if (!getFlag(BetrayerSceneDone)) {
            says("Thank thee for bringing my brother's shield.");
            end();
        } else if (!getFlag(TomeRead)) {
            then(5);
        } else if (getFlag(DemonsSlain)) {
            then(getFlag(ValorCleansed) ? 4 : 27);
        } else if (getFlag(LambertWillFight)) {
            if (getFlag(ArtosWillFight))
                says("I shall fight my demon while thou dost face the one at the shrine.");
            else
                says("I shall fight the demon of the southwest while thou dost face the one at the shrine.");
            end();
        } else {
            then(10);
        }
        return true;
    case 4:
        says("Thank thee, Avatar.");
        avatarSays("Thou art welcome.");
        says("I shall train to become a Knight of Valor.");
        avatarSays("Thou wilt make a fine one.");
        // The avatar can tell of the Commander's death only when flag 99 is set; otherwise he asks
        // about him.
        if (getFlag(KnowsHaysFate)) {
            avatarSays("The Commander was killed trying to steal my companion's ship.");
            says("So he is gone.");
            says("He was a proud man once.");
            says("I shall mourn him all the same.");
        } else {
            avatarSays("What of the Commander?");
            says("No one has seen him since.");
            avatarSays("Go in valor.");
        }
        end();
        return true;
    case 5:
        says("The demons took my brother, perhaps my Commander, and now my comrade Eris.");
        end();
        return true;
    case 6:
        // Two errands share this step: he asks for the head until 101 is set, and for the brother
        // from then on. With 101 set and the shield carried the path is 6, 11; without the shield
        // it is 6, 12, and 105 stays clear, so the next talk asks again.
        if (getFlag(HeadDelivered)) {
            says("Didst thou find my brother?");
            // Sir Reynald's talk reads this flag to choose whether the journal connects the dying
            // knight with Lambert.
            setFlag(AskedAfterBrother);
            then(hasItem(avatar, Shield, 0) ? 11 : 12);
        } else {
            says("Thou art back alive. Didst thou bring the head?");
            then(hasItem(avatar, DragonHead, 0) ? 8 : 9);
        }
        return true;
    case 7:
        says("Who art thou?");
        avatarSays("I am the Avatar.");
        // The qualified call is needed for other speakers, because this class's own says() hides
        // the base one and speaks as Npc.
        ScriptedDialogue::says(Eris, "A liar!");
        ScriptedDialogue::says(Eris, "He is a spy of the demons.");
        says("Let us give him a chance to prove himself.");
        then(31);
        return true;
    case 8:
        // Later visits to step 6 now ask for the brother. The scene goes on through 21, 22 and 14:
        // trigger 3 on Eris, the word of welcome, then trigger 3 on Lambert.
        setFlag(HeadDelivered);
        avatarSays("Yes, here it is.", 125);
        addGesture(getParticipant(0), 126, 0);
        takeItem(avatar, DragonHead, 0);
        says("Then thou must be the true Avatar.");
        ScriptedDialogue::says(Eris, "A trick! No one kills a red dragon.");
        ScriptedDialogue::says(Eris, "I want no part of this.");
        then(21);
        return true;
    // No flag changes here, so the quest stays open and the next talk comes back through step 6 to
    // ask for the head again.
    case 9:
        avatarSays("No.");
        ScriptedDialogue::says(Eris, "No hero, then. Go, and do not come back without the head.");
        reply(20, MustBeGoing);
        reply(28, "Where can I find a red dragon?");
        offerChoices();
        return true;
    case 10:
        avatarSays("Wilt thou fight the Demon Triumvirate with me?");
        says("I am no soldier.");
        avatarSays("Every knight is a soldier.");
        says("I lack the skill.");
        avatarSays("Then learn it.");
        then(23);
        return true;
    case 11:
        avatarSays("Thy brother died on the beach. He bade me bring thee his shield.", 125);
        addGesture(getParticipant(0), 126, 0);
        // With 105 set, step 1 no longer leads to step 6, which would ask for the shield again.
        setFlag(GaveShield);
        // Handing over takes both calls: one removes the shield from the avatar, the other gives
        // one to Lambert.
        takeItem(avatar, Shield, 0);
        giveItem(getParticipant(0), Shield, 0, 1);
        says("My brother... I shall carry his shield with honor.");
        adjustMaxMana(avatar, 1);
        journalOnce(JournalShield, "I gave Sgt. Lambert his brother's shield.");
        end();
        return true;
    case 12:
        avatarSays("I have not seen him, but I shall watch for him.");
        end();
        return true;
    // Opens the talk while 110 is set and 106 is clear. Reply 17 changes neither flag, so the next
    // talk starts here again; reply 15 sets 106 and moves later talks on to step 6.
    case 13:
        says("Back again? Hast thou changed thy mind?");
        reply(17, "No. Let me in.");
        reply(15, "Yes. I will bring a dragon's head.");
        offerChoices();
        return true;
    case 14:
        triggerItem(getParticipant(0), 3);
        end();
        return true;
    case 15:
        says("Bring the head of a red dragon and thou mayst enter.");
        setFlag(QuestReceived);
        reply(20, MustBeGoing);
        reply(28, "Where can I find a red dragon?");
        offerChoices();
        return true;
    case 16:
        says("No one is that brave. Leave.");
        // Makes the next talk open at step 13 instead of repeating the introduction in step 7.
        setFlag(QuestRefused);
        end();
        return true;
    case 17:
        says("Eris was right. Get out.");
        end();
        return true;
    case 18:
        says("The only other entrance is frozen over. Melt it, or better, go home.");
        journalOnce(JournalOtherWay, "Drakhollow's other entrance is frozen over and must be melted.");
        end();
        return true;
    case 19:
        says("Yes, by the word of power. Sir Drake sealed the dungeon with it and was trapped inside.");
        reply(20, MustBeGoing);
        reply(18, AnotherWay);
        offerChoices();
        return true;
    case 20:
        end();
        return true;
    case 21:
        // Eris is looked up by his NPC number, while participant 0 is Lambert, the first number
        // given to init().
        triggerItem(getNpcRecord(Eris), 3);
        then(22);
        return true;
    case 22:
        says("He has proven himself a hero. Enter.");
        then(14);
        return true;
    // Ends the plea without a vow. Flag 98 is set only in step 26, after the ghost's scene, so
    // until then step 1 can lead back to step 10.
    case 23:
        triggerItem(getParticipant(0), 0);
        end();
        return true;
    case 25:
        triggerItem(getNpcRecord(Ghost), 1);
        then(26);
        return true;
    case 26:
        // The three demons are matched by the avatar, Lambert and Sir Artos, so he asks for one
        // more man only while 107 is clear.
        if (!getFlag(ArtosWillFight))
            says("One more man is needed. There are three demons.");
        setFlag(LambertWillFight);
        end();
        return true;
    case 27:
        says("Thank thee. The demons are beaten.");
        end();
        return true;
    // Reply 18 writes the journal and ends the talk; reply 19 offers only 20 and 18 in turn, so
    // these questions cannot go round in circles.
    case 28:
        says("A red dragon lives deep in Drakhollow, north by ship. A boulder blocks its entrance.");
        journalOnce(JournalWhereDragon, "A red dragon lives deep in Drakhollow, north by ship.");
        reply(20, MustBeGoing);
        reply(18, AnotherWay);
        reply(19, "Can the boulder be moved?");
        offerChoices();
        return true;
    case 30:
        says("Thou must bring the head of a red dragon.");
        journalOnce(JournalMustBringHead, "Sgt. Lambert wants the head of a red dragon before he lets me in.");
        reply(16, "I need not prove myself.");
        reply(15, "Very well, I will do it.");
        offerChoices();
        return true;
    // The trigger has a step of its own, so it comes after the accusation in step 7 and before the
    // demand in step 30.
    case 31:
        triggerItem(getParticipant(0), 1);
        then(30);
        return true;
    // Speaks a greeting and leaves the choice of scene to step 1. Flag 93 is tested before 98, so
    // with both set he hails the avatar.
    case 100:
        if (getFlag(DemonsSlain))
            saysUnstaged(Npc, "Hail, Avatar!", true);
        else if (getFlag(LambertWillFight))
            saysUnstaged(Npc, "Thou shouldst not be here.", true);
        else
            saysUnstaged(Npc, "Halt! Who is there?", true);
        then(1);
        return true;
    // Asks after the brother without looking at the head errand, then joins the same steps 11 and
    // 12 that step 6 uses.
    case 101:
        says("My brother Reynald is missing, and the Commander too.");
        says("My brother would not have left.");
        says("Hast thou seen him?");
        // Flag 478 is set by the dying knight's own talk, so only then can the journal point to
        // him. Both wordings go under entry 708.
        if (getFlag(ReynaldSpoke))
            journalOnce(JournalBrother, "Sgt. Lambert's brother is missing. Was he the dying knight on the beach?");
        else
            journalOnce(JournalBrother, "Sgt. Lambert's brother Reynald is missing.");
        then(hasItem(avatar, Shield, 0) ? 11 : 12);
        return true;
    // The vow is spoken here but counts only in step 26, by way of 25, where 98 is set; breaking
    // that chain would leave him unsworn.
    case 102:
        ScriptedDialogue::says(Ghost, "Brother, find the hero's heart.");
        says("Reynald? Is it thee?");
        ScriptedDialogue::says(Ghost, "The demons slew me.");
        ScriptedDialogue::says(Ghost, "Avenge me.");
        says("I swear it.");
        ScriptedDialogue::says(Ghost, "Then fight.");
        says("I shall fight, brother.");
        says("I shall meet the demon of the southwest.");
        if (getFlag(ArtosWillFight))
            journalOnce(JournalGhost, "Sgt. Lambert will fight a demon, and so will Sir Artos.");
        else
            journalOnce(JournalGhost, "Sgt. Lambert will fight a demon; one more fighter is needed.");
        then(25);
        return true;
    default:
        return false;
    }
}
