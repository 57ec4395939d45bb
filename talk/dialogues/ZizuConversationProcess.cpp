/*
 * Leads the avatar from a rescued friend's thanks to a taught bow skill, with flags carrying the
 * progress from one talk to the next. Entry 1 picks the stage, the thanks lead to the offer, and
 * the teaching entry tests dexterity and bow level before the demonstration. The demonstration
 * only triggers Zizu; the reward itself is in entry 100, which no reply or jump here reaches, so
 * it must be started from outside.
 */
#include "talk/dialogues/ZizuConversationProcess.h"

namespace zizutalk {

constexpr int ZizuSaved = 17;
constexpr int BowSkillTaught = 18;
constexpr int Thanked = 62;
constexpr int SpiritualityCleansed = 222;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

// These are entry numbers, used both as case labels and as choice targets. The literals 1, 2, 7,
// 8, 9, 11 and 100 are taken as well, so a new entry needs a number outside both sets.
constexpr std::int32_t Thanks = 4;
constexpr std::int32_t Farewell = 5;
constexpr std::int32_t Teach = 6;
constexpr std::int32_t Offer = 10;
constexpr std::int32_t Secret = 12;
constexpr std::int32_t Demonstration = 13;
constexpr const char* MoreBowSkill = "You need more skill with the bow first.";

} // namespace zizutalk

ZizuConversationProcess::ZizuConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ZizuConversationProcess");
    init({Npc});
}

bool ZizuConversationProcess::step(std::int32_t current)
{
    NPCRecord* zizu = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The farewell comes first and so replaces every other stage, even for an avatar who was
        // never taught the skill.
        if (getFlag(zizutalk::SpiritualityCleansed)) {
            then(zizutalk::Farewell);
        } else if (!getFlag(zizutalk::ZizuSaved)) {
            // Without the rescue flag he says nothing, and the talk closes at once.
            end();
        } else {
            sayVoiced(zizu, "My old friend!");
            // Tested before Thanked, because both flags can be set by now and a taught avatar must
            // not be offered the lesson again.
            if (getFlag(zizutalk::BowSkillTaught)) {
                end();
            } else if (getFlag(zizutalk::Thanked)) {
                sayVoiced(zizu, "Are you ready for the last archery secret?");
                then(zizutalk::Teach);
            } else {
                // Set before the thanks are spoken, so breaking off that talk still counts: the
                // next one goes directly to the lesson.
                setFlag(zizutalk::Thanked);
                then(zizutalk::Thanks);
            }
        }
        return true;
    case 2:
        if (getFlag(zizutalk::ZizuSaved))
            sayLineUnstaged(zizu, "Oh, the arrow flies and the bowstring sings...");
        end();
        return true;
    case zizutalk::Thanks:
        sayVoiced(zizu, "How can I thank you for saving my life?");
        addChoice(9, nullptr, "How were you turned into a Scaleguard?");
        addChoice(7, nullptr, "You owe me nothing.");
        addChoice(8, nullptr, "You owe me now, pal.");
        offerChoices();
        return true;
    case 7:
        sayVoiced(zizu, "No, I insist on doing something for you.");
        then(zizutalk::Offer);
        return true;
    // Asking for a reward gets no line of its own; all three answers to the thanks arrive at the
    // same offer.
    case 8:
        then(zizutalk::Offer);
        return true;
    case 9:
        sayVoiced(zizu, "I followed the column down into Scornhold.");
        sayVoiced(zizu, "Something pulled at my soul.");
        sayVoiced(zizu, "I heard laughter.");
        sayVoiced(zizu, "And then I woke a Scaleguard.");
        sayVoiced(zizu, "I am glad you recognised me.");
        sayVoiced(avatar, "So am I, my friend.");
        then(zizutalk::Offer);
        return true;
    case zizutalk::Offer:
        sayVoiced(zizu, "I know an advanced archery skill.");
        sayVoiced(zizu, "I will teach it to you when you are ready.");
        addJournalEntry(makeUiLine("Zizu will teach me the bow skill of the Cloud of Death when I am skilled "
                                   "enough."),
                        false);
        addChoice(zizutalk::Teach, nullptr, "Teach me the skill.");
        addChoice(11, nullptr, "Another time.");
        offerChoices();
        return true;
    // Declining loses nothing, since Thanked is already set and the next talk asks again about the
    // lesson.
    case 11:
        end();
        return true;
    // Dexterity must be at least 3 and the bow level exactly 2. Dexterity 2 with bow 1 hears both
    // complaints; 3 with 1 hears the bow one; 3 with 2 goes on to the secret; 3 with 3 is told
    // there is nothing left. A failed test changes no flag, so the avatar can train and return.
    case zizutalk::Teach: {
        const int ranged = getRangedLevel();
        if (getDexterityLevel(avatar) < 3) {
            sayVoiced(zizu, "You are not dexterous enough yet.");
            if (ranged < 2)
                sayVoiced(zizu, zizutalk::MoreBowSkill);
            end();
        } else if (ranged == 2) {
            then(zizutalk::Secret);
        } else if (ranged < 2) {
            sayVoiced(zizu, zizutalk::MoreBowSkill);
            end();
        } else {
            sayVoiced(zizu, "I have nothing left to teach you.");
            end();
        }
        return true;
    }
    case zizutalk::Secret:
        sayVoiced(zizu, "The masters' secret is the Cloud of Death. Watch me.");
        then(zizutalk::Demonstration);
        return true;
    // Kept apart from the spoken entry, and neither the level nor the flag changes here.
    case zizutalk::Demonstration:
        triggerItem(zizu, 1);
        end();
        return true;
    case zizutalk::Farewell:
        sayVoiced(zizu, "You go to confront the Usurper.");
        sayVoiced(zizu, "Remember how my bow once saved you from that Gargoyle priest?");
        sayVoiced(avatar, "I remember it well.");
        sayVoiced(zizu, "May it go as well this time.");
        sayVoiced(zizu, "Farewell, my friend.");
        end();
        return true;
    // Gives the whole reward in one step: level, bow and flag. The skill tests are not repeated,
    // so whoever starts this entry must have passed them. BowSkillTaught then closes the lesson to
    // later talks.
    case 100:
        sayVoiced(zizu, "You are prepared.");
        sayVoiced(zizu, "Take my bow. It will serve you better now.");
        addGesture(zizu, zizutalk::GiverGesture, 0);
        addGesture(avatar, zizutalk::TakerGesture, 0);
        raiseRangedLevel();
        giveItem(avatar, Bow, 0, 1);
        sayVoiced(zizu, "Good luck, my friend.");
        setFlag(zizutalk::BowSkillTaught);
        end();
        return true;
    default:
        return false;
    }
}
