/*
 * Runs the ruler's conversation as a state machine whose progress from one talk to the next is
 * kept in quest flags. The step method turns entry state 1 into the scene for the current phase
 * and hands most other states to four handlers, which return false for a number they do not know.
 * A case speaks and then ends the talk, names the next state, or lists choices whose numbers are
 * themselves states. The scenes set flags as they play, so the order of the flag tests decides
 * what a returning player hears.
 */
#include "talk/dialogues/LordHarrowmereConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/TalkHooks.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace lordharrowmeretalk {

// The eight flags from here to ZurivVoyage are read by this dialogue but not set by it. The
// cleansed flags and BackFromAbyss choose the phase in step, LexiconRead picks between variants of
// the late scenes, and ZurivVoyage hides the question about the road in state 15.
constexpr int CompassionCleansed = 2;
constexpr int HonestyCleansed = 49;
constexpr int HonorCleansed = 117;
constexpr int ValorCleansed = 123;
constexpr int SpiritualityCleansed = 222;
constexpr int BackFromAbyss = 269;
constexpr int LexiconRead = 221;
constexpr int ZurivVoyage = 750;
// The flags from here to SentToGorvath are set by the scenes themselves. SentForGlyph is the only
// one that is also cleared again, in state 47.
constexpr int FirstGreeting = 79;
constexpr int QuestReceived = 78;
constexpr int QuestRefused = 92;
constexpr int CompassionReported = 253;
constexpr int HonestyTalk = 316;
constexpr int ToldAboutMoons = 254;
constexpr int ThornwickRevealed = 353;
constexpr int SentForGlyph = 341;
constexpr int SentToGorvath = 255;

// Each number is handed to addJournalEntryOnce together with one text, so a new entry needs a
// number of its own.
constexpr int ScornholdJournal = 576;
constexpr int RoadJournal = 577;
constexpr int SuppliesJournal = 578;
constexpr int ColumnsJournal = 579;
constexpr int MoonsJournal = 580;
constexpr int ThornwickJournal = 581;
constexpr int OrbitsJournal = 582;
constexpr int VoidJournal = 583;
constexpr int MapJournal = 584;

constexpr int AvatarGesture = 126;
// A single bit, 65536, that stands for this fault in logOnce.
constexpr unsigned NoReadableFault = 1u << 16;

// Each text in this group is offered from more than one state, so an edit here changes the wording
// everywhere it appears.
constexpr const char* AskEvil = "What evil has been unleashed?";
constexpr const char* AskEscape = "Escape with me to my world.";
constexpr const char* Pledge = "On my word, I will help you.";
constexpr const char* Unsure = "I'm not sure I'm up to this.";
constexpr const char* Resist = "I must resist this hardship. Farewell.";
constexpr const char* TakeLeave = "I'll take my leave.";
constexpr const char* AllWell = "All is well, thank you.";
constexpr const char* AskThornwick = "I need to get to Thornwick, but I don't know how.";
constexpr const char* Weary = "I'm weary, but well enough.";
constexpr const char* AskNewsOfUse = "Have you any news of use?";
constexpr const char* Goodbye = "Goodbye, my lord.";

} // namespace lordharrowmeretalk

LordHarrowmereConversationProcess::LordHarrowmereConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                     std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("LordHarrowmereConversationProcess");
    // The order matters: the handlers take participant 0 as the ruler and participant 1 as his
    // rival.
    init({Npc, Dureviriri});
}

void LordHarrowmereConversationProcess::offerToAvatar()
{
    // The present state is saved before ChoiceState overwrites it; the other way round,
    // returnState would hold ChoiceState and the state that asked would be lost. The choices must
    // already have been added when this method is called.
    returnState = state;
    state = ChoiceState;
    NPCRecord* avatar = avatarRecord();
    // Without an avatar record the handle is built from a null pointer, and the choices are still
    // shown through it.
    const ItemHandle chooser(avatar ? avatar->getItem() : nullptr);
    showChoices(chooser);
}

void LordHarrowmereConversationProcess::giveReadable(int type, int tag, int text)
{
    NPCRecord* avatar = avatarRecord();
    Item* made = avatar ? avatar->giveNewItem(type) : nullptr;
    // This covers a missing avatar record as well as a failed creation, since made is null in the
    // first case. It has to come before setTag, which goes through the pointer. The early return
    // leaves the state alone, so the calling scene carries on to its own next step.
    if (!Item::isLive(made)) {
        logOnce(lordharrowmeretalk::NoReadableFault, "made no readable item; the talk goes on without it");
        return;
    }
    ItemHandle handle(made);
    // The Lexicon is passed tag 10 and receives it; the note is passed 0 and skips the call. The
    // cast keeps 16 bits, so a tag has to lie between 1 and 65535 to arrive unchanged.
    if (tag != 0)
        made->setTag(static_cast<std::uint16_t>(tag));
    handle.setProperty(BookTextProperty, text);
}

void LordHarrowmereConversationProcess::offerReportTopics(int without)
{
    // The argument is the state number of the topic to leave out, so that an answer does not offer
    // its own question again. After state 25 the list is 12, 24 and 23; with 0, which is no
    // topic's number, it is 12, 25, 24 and 23.
    if (without != 12)
        addChoice(12, nullptr, lordharrowmeretalk::Weary);
    if (without != 25)
        addChoice(25, nullptr, "Have you any news that may help me?");
    if (without != 24)
        addChoice(24, nullptr, "The shrines' corruption is linked to the columns.");
    // Leaving is added without a test, so the list always has a way out whatever number is passed.
    addChoice(23, nullptr, lordharrowmeretalk::TakeLeave);
    offerToAvatar();
}

// Gives the directions and the journal entry but neither ends the talk nor sets a next state,
// because its callers go different ways: state 56 may continue with the map, while state 59 ends.
// A new caller has to do one or the other itself.
void LordHarrowmereConversationProcess::roadToScornhold()
{
    NPCRecord* ruler = getParticipant(0);
    sayVoiced(ruler, "Leave by the east gate and turn north at the crossing.");
    sayVoiced(ruler, "Follow that road to the column; the entrance lies beside it.");
    addJournalEntryOnce(lordharrowmeretalk::RoadJournal,
                        makeUiLine("To reach Scornhold: out by the east gate, north at the crossing, on to the "
                                   "column."),
                        false);
}

// Shared by the two answers to the ruler's view after the duel. The argument changes only the
// opening lines: state 35 passes false for agreement, state 36 true for disagreement. The charge,
// the Lexicon, the flag and the move to state 54 are the same for both.
void LordHarrowmereConversationProcess::voidCharge(bool rebuke)
{
    NPCRecord* ruler = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    if (rebuke) {
        sayVoiced(ruler, "You may disagree, but you will hear me out.");
        sayVoiced(ruler, "I am right in this, and I have a charge for you all the same.");
    } else {
        sayVoiced(ruler, "I am glad you see it. I am right in this, and I have a charge for you.");
    }
    sayVoiced(ruler, "Go into the Ethereal Void and cleanse the Shrine of Spirituality there.");
    sayVoiced(ruler, "The skygates cannot reach the Void; I will send you there once you have consulted the "
                     "Lexicon.");
    addGesture(avatar, lordharrowmeretalk::AvatarGesture, 0);
    sayVoiced(ruler, "Take the Lexicon to the altar on the Isle of Vigil and place the red and blue lenses on "
                     "the right pillars.");
    sayVoiced(ruler, "Then come back to the castle.");
    sayVoiced(ruler, "And get the Glyph of Spirituality first, for from the Void there is no return without it.");
    // No check is made for a Lexicon already carried, so every run of this charge makes another
    // one.
    giveReadable(Lexicon, ReadableTag, LexiconText);
    // From now on a talk that starts in state 1, with BackFromAbyss set and the Spirituality
    // shrine not yet cleansed, goes to the glyph question in state 47 instead of the Lexicon
    // question in state 37.
    setFlag(lordharrowmeretalk::SentForGlyph);
    then(54);
}

bool LordHarrowmereConversationProcess::step(std::int32_t current)
{
    if (current == 1) {
        // The tests run from the earliest phase to the latest, and the first unmet condition wins.
        // With Compassion and Honesty cleansed but Honor not, for example, the talk goes to state
        // 27, even if later flags are set. With all four cleansed but BackFromAbyss unset the
        // ruler says nothing and the talk ends. After that, a cleansed Spirituality shrine leads
        // to state 43, and otherwise SentForGlyph decides between 47 and 37.
        if (!getFlag(lordharrowmeretalk::CompassionCleansed))
            then(getFlag(lordharrowmeretalk::FirstGreeting) ? 44 : 14);
        else if (!getFlag(lordharrowmeretalk::HonestyCleansed))
            then(45);
        else if (!getFlag(lordharrowmeretalk::ValorCleansed) || !getFlag(lordharrowmeretalk::HonorCleansed))
            then(27);
        else if (!getFlag(lordharrowmeretalk::BackFromAbyss))
            end();
        else if (getFlag(lordharrowmeretalk::SpiritualityCleansed))
            then(43);
        else
            then(getFlag(lordharrowmeretalk::SentForGlyph) ? 47 : 37);
        return true;
    }
    // Reached after the first greeting while Compassion is still uncleansed. Someone who heard the
    // greeting but never took the quest to its end is asked for the pledge in state 16; otherwise
    // the ruler asks about progress in state 15.
    if (current == 44) {
        then(getFlag(lordharrowmeretalk::QuestReceived) ? 15 : 16);
        return true;
    }
    // A single greeting outside the staged scenes. It reads FirstGreeting but does not set it, so
    // hearing this line does not replace the audience in state 14.
    if (current == 100) {
        sayLineUnstaged(getParticipant(0), getFlag(lordharrowmeretalk::FirstGreeting) ? "Well met, my friend!" : "Avatar!");
        end();
        return true;
    }
    // The handlers share no state number, so at most one of them acts and their order has no
    // effect. Keep it that way when adding a case: a number used twice would be answered by the
    // first handler alone. If none knows the state, the result is false.
    return firstAudience(current) || reports(current) || duel(current) || lastCharges(current);
}

bool LordHarrowmereConversationProcess::firstAudience(std::int32_t current)
{
    NPCRecord* ruler = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 14:
        // Set before the first line and whatever the player then chooses, so the long welcome is
        // not repeated when the talk breaks off without a pledge.
        setFlag(lordharrowmeretalk::FirstGreeting);
        sayVoiced(ruler, "Avatar! At long last you have come.");
        sayVoiced(ruler, "Welcome back to Esterwold, my friend.");
        sayVoiced(ruler, "What little I have is yours.");
        sayVoiced(ruler, "But I fear that very serious trouble is afoot.");
        addChoice(7, nullptr, lordharrowmeretalk::AskEvil);
        addChoice(5, nullptr, "Why have you not rooted out the disease yourself?");
        addChoice(4, nullptr, lordharrowmeretalk::AskEscape);
        offerToAvatar();
        return true;
    case 4:
        sayVoiced(ruler, "I cannot leave the world I have sworn to protect.");
        addChoice(7, nullptr, lordharrowmeretalk::AskEvil);
        addChoice(6, nullptr, "Then you are a fool. Goodbye.");
        offerToAvatar();
        return true;
    // Choice 5 is not offered again here, which leaves only the ways forward to the evil in state
    // 7 or the escape in state 4.
    case 5:
        sayVoiced(ruler, "This is beyond anything I have seen; I crave only peace for my people.");
        addChoice(7, nullptr, lordharrowmeretalk::AskEvil);
        addChoice(4, nullptr, lordharrowmeretalk::AskEscape);
        offerToAvatar();
        return true;
    case 7:
        sayVoiced(ruler, "Giant columns have sprung from the ground across the land.");
        sayVoiced(ruler, "Sickness, poverty and strife follow them, and the people grow discontent with my "
                         "rule.");
        sayVoiced(ruler, "Only you can solve this mystery.");
        sayVoiced(ruler, "Will you dedicate yourself to our survival?");
        addJournalEntryOnce(lordharrowmeretalk::ColumnsJournal,
                            makeUiLine("Giant columns have sprung from the ground, and the people are discontent "
                                       "with Lord Harrowmere's rule."),
                            false);
        addChoice(8, nullptr, lordharrowmeretalk::Pledge);
        addChoice(18, nullptr, lordharrowmeretalk::Unsure);
        addChoice(17, nullptr, lordharrowmeretalk::Resist);
        offerToAvatar();
        return true;
    // The doubt itself is missing from this list, so the player has to pledge or refuse and cannot
    // circle in this state.
    case 18:
        sayVoiced(ruler, "You are the hero of this land! Whom else could I turn to?");
        sayVoiced(ruler, "Shall I beg you on my knees?");
        sayVoiced(ruler, "I must have an answer.");
        addChoice(8, nullptr, lordharrowmeretalk::Pledge);
        addChoice(17, nullptr, lordharrowmeretalk::Resist);
        offerToAvatar();
        return true;
    // Refusing is not final. QuestReceived stays unset, so the next talk runs from state 1 through
    // 44 to 16, where the pledge is offered again.
    case 17:
        setFlag(lordharrowmeretalk::QuestRefused);
        end();
        return true;
    case 16:
        sayVoiced(ruler, "I have no time for you unless you are here to help.");
        sayVoiced(ruler, "Have you changed your mind?");
        addChoice(8, nullptr, lordharrowmeretalk::Pledge);
        addChoice(18, nullptr, lordharrowmeretalk::Unsure);
        addChoice(17, nullptr, lordharrowmeretalk::Resist);
        offerToAvatar();
        return true;
    // The pledge alone does not set QuestReceived; that waits for state 58. Both answers below
    // lead there, through 56 with directions or 57 without.
    case 8:
        sayVoiced(ruler, "Thank you, Avatar. You give me hope.");
        sayVoiced(ruler, "Go first to the dungeon Scornhold, northeast of the capital, by the great column.");
        sayVoiced(ruler, "Do you need detailed instructions?");
        addJournalEntryOnce(lordharrowmeretalk::ScornholdJournal,
                            makeUiLine("I am to go first to Scornhold, northeast of the capital; its entrance lies "
                                       "next to a column."),
                            false);
        addChoice(56, nullptr, "Yes, detailed instructions, please.");
        addChoice(57, nullptr, "No thank you, I'll find it.");
        offerToAvatar();
        return true;
    case 56:
        roadToScornhold();
        // When the quest was already received only the directions are given. Without this early
        // end, the map speech and all of state 58 would play a second time.
        if (getFlag(lordharrowmeretalk::QuestReceived)) {
            end();
            return true;
        }
        sayVoiced(ruler, "And take this map of the land with you.");
        addGesture(avatar, lordharrowmeretalk::AvatarGesture, 0);
        then(58);
        return true;
    case 57:
        sayVoiced(ruler, "Take this map of the land all the same.");
        addGesture(avatar, lordharrowmeretalk::AvatarGesture, 0);
        then(58);
        return true;
    case 58:
        // A missing hook is reported and then passed over, so the speech, the journal entries and
        // QuestReceived below still follow. Stopping here instead would leave the quest unreceived
        // and send each later talk back to the pledge in state 16.
        if (const auto enable = talkHooks().enableMap)
            enable(true);
        else
            reportMissingTalkHook("enableMap");
        sayVoiced(ruler, "Scornhold holds one of the columns, and perhaps answers.");
        sayVoiced(ruler, "Take any supplies you find in the castle; a room is prepared for you upstairs.");
        sayVoiced(ruler, "There is money there as well.");
        sayVoiced(ruler, "I will aid your quest however I can.");
        addJournalEntryOnce(lordharrowmeretalk::MapJournal, makeUiLine("Lord Harrowmere has given me a map."), false);
        addJournalEntryOnce(lordharrowmeretalk::SuppliesJournal,
                            makeUiLine("The castle's supplies and the bedroom upstairs are mine to use."), false);
        // This ends the pledge phase: from the next talk on, state 44 chooses 15 instead of 16.
        setFlag(lordharrowmeretalk::QuestReceived);
        end();
        return true;
    case 15:
        sayVoiced(ruler, "How fares your quest?");
        addChoice(22, nullptr, "I've had little success.");
        addChoice(20, nullptr, "Things progress well, but I'll need more time.");
        addChoice(19, nullptr, "Not well. I can't grasp the problems.");
        if (!getFlag(lordharrowmeretalk::ZurivVoyage))
            addChoice(59, nullptr, "How do I get to Scornhold?");
        offerToAvatar();
        return true;
    // Little success and no success get the same answer, so this state only forwards to 19.
    case 22:
        then(19);
        return true;
    case 19:
        sayVoiced(ruler, "The road is long, but you will prevail.");
        sayVoiced(ruler, "Go, and do not be discouraged.");
        end();
        return true;
    case 20:
        sayVoiced(ruler, "I am glad things progress.");
        sayVoiced(ruler, "Come back when you have more to report.");
        end();
        return true;
    case 59:
        roadToScornhold();
        end();
        return true;
    default:
        return false;
    }
}

bool LordHarrowmereConversationProcess::reports(std::int32_t current)
{
    NPCRecord* ruler = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Read on every call, before the switch, so the cases below see the value from before their
    // own changes. State 50 sets the flag while this copy is still false; the states after it read
    // it afresh in a later call.
    const bool toldThornwick = getFlag(lordharrowmeretalk::ThornwickRevealed);
    switch (current) {
    // Plays while Compassion is cleansed and Honesty is not. Choice 11 is offered even when the
    // shrine was already reported in an earlier talk, because this list does not look at
    // CompassionReported.
    case 45:
        sayVoiced(ruler, "What news do you bring?");
        addChoice(12, nullptr, lordharrowmeretalk::Weary);
        addChoice(11, nullptr, "The Shrine of Compassion has been cleansed.");
        addChoice(23, nullptr, lordharrowmeretalk::TakeLeave);
        offerToAvatar();
        return true;
    case 11:
        sayVoiced(ruler, "A welcome respite! Yet seven more shrines remain.");
        sayVoiced(ruler, "The others may be corrupted as well.");
        setFlag(lordharrowmeretalk::CompassionReported);
        offerReportTopics(0);
        return true;
    case 25:
        sayVoiced(ruler, "An astronomer reports that the moons behave strangely; I will look into it.");
        addJournalEntryOnce(lordharrowmeretalk::MoonsJournal,
                            makeUiLine("Lord Harrowmere's astronomers report that the moons behave strangely."),
                            false);
        offerReportTopics(25);
        return true;
    case 24:
        sayVoiced(ruler, "Then cleansing the shrines should weaken the columns' influence.");
        offerReportTopics(24);
        return true;
    case 12:
        sayVoiced(ruler, "Draw your strength from the virtues.");
        offerReportTopics(12);
        return true;
    case 23:
        // The player cannot leave this phase before the Compassion shrine has been reported.
        // Choosing 12 and then 23 from state 45, for example, leads to 26, where the avatar
        // reports it unasked.
        if (getFlag(lordharrowmeretalk::CompassionReported)) {
            sayVoiced(ruler, "Go then, and continue your quest.");
            end();
        } else {
            then(26);
        }
        return true;
    case 26:
        sayVoiced(ruler, "Is there nothing else you would tell me?");
        sayVoiced(avatar, "Forgive me, I am tired. The Shrine of Compassion is cleansed and restored.");
        // Needed to let the player out: the list that follows offers 23 again, and without this
        // flag that choice would come straight back to state 26.
        setFlag(lordharrowmeretalk::CompassionReported);
        offerReportTopics(0);
        return true;
    // Covers the time when Compassion and Honesty are cleansed but Valor or Honor is not. The
    // question about Thornwick disappears once ThornwickRevealed is set, while the question about
    // news stays in the list.
    case 27:
        setFlag(lordharrowmeretalk::HonestyTalk);
        sayVoiced(ruler, "How do things fare?");
        addChoice(21, nullptr, lordharrowmeretalk::AllWell);
        if (!toldThornwick)
            addChoice(30, nullptr, lordharrowmeretalk::AskThornwick);
        addChoice(29, nullptr, lordharrowmeretalk::AskNewsOfUse);
        addChoice(28, nullptr, lordharrowmeretalk::Goodbye);
        offerToAvatar();
        return true;
    case 21:
        sayVoiced(ruler, "Then why have you come? Do you need something, or have you news to report?");
        addChoice(29, nullptr, lordharrowmeretalk::AskNewsOfUse);
        if (!toldThornwick)
            addChoice(30, nullptr, lordharrowmeretalk::AskThornwick);
        addChoice(28, nullptr, lordharrowmeretalk::Goodbye);
        offerToAvatar();
        return true;
    case 30:
        sayVoiced(ruler, "Thornwick keeps the Shrine of Justice. Leave town to the west.");
        sayVoiced(ruler, "Take the unmarked path at the first fork.");
        sayVoiced(ruler, "It runs north through a valley to a goblin cave.");
        sayVoiced(ruler, "I set a magical barrier there to keep the goblins in; I will remove it for you.");
        sayVoiced(ruler, "Beyond the cave go west to the road, then north to Thornwick.");
        // The directions continue in two further states: 50 writes them down and sets the flag,
        // and 51 shows what can be asked next.
        then(50);
        return true;
    case 50:
        addJournalEntryOnce(lordharrowmeretalk::ThornwickJournal,
                            makeUiLine("To Thornwick: west out of town, the unmarked path at the first fork, north "
                                       "through the goblin cave, then west to the road and north."),
                            false);
        setFlag(lordharrowmeretalk::ThornwickRevealed);
        then(51);
        return true;
    // No test of ThornwickRevealed is needed here, since state 50 has just set it; the question
    // about the way is simply left out.
    case 51:
        addChoice(21, nullptr, lordharrowmeretalk::AllWell);
        addChoice(29, nullptr, lordharrowmeretalk::AskNewsOfUse);
        addChoice(28, nullptr, lordharrowmeretalk::Goodbye);
        offerToAvatar();
        return true;
    case 29:
        sayVoiced(ruler, "You recall the strange behaviour of the moons.");
        sayVoiced(ruler, "My astronomers now find that the columns drag the moons out of their orbits, toward "
                         "our world.");
        sayVoiced(avatar, "Toward the world?");
        sayVoiced(ruler, "If nothing changes, the moons will collide with it.");
        sayVoiced(avatar, "All life would be destroyed!");
        sayVoiced(ruler, "Indeed.");
        sayVoiced(avatar, "Then there is no time to lose.");
        sayVoiced(ruler, "Make haste, Avatar.");
        // Set during the talk about the moons, which can be asked for by choice or forced by
        // saying goodbye. It is what allows state 28 to end the conversation afterwards.
        setFlag(lordharrowmeretalk::ToldAboutMoons);
        then(52);
        return true;
    case 52:
        addJournalEntryOnce(lordharrowmeretalk::OrbitsJournal,
                            makeUiLine("The columns pull the moons out of alignment; the world will be destroyed "
                                       "if this goes on."),
                            false);
        then(53);
        return true;
    // The news just heard is dropped from this list, but it can be asked for again by way of state
    // 21.
    case 53:
        addChoice(21, nullptr, lordharrowmeretalk::AllWell);
        if (!toldThornwick)
            addChoice(30, nullptr, lordharrowmeretalk::AskThornwick);
        addChoice(28, nullptr, lordharrowmeretalk::Goodbye);
        offerToAvatar();
        return true;
    case 28:
        // The first goodbye is held back until the moons have been discussed. The path is then 28,
        // 29, 52, 53 and, once goodbye is chosen again, 28 with the flag set, which ends the talk.
        // The flag is what keeps this from going round for ever.
        if (getFlag(lordharrowmeretalk::ToldAboutMoons)) {
            sayVoiced(ruler, "Farewell, Avatar.");
            end();
        } else {
            sayVoiced(ruler, "Wait, before you go: there is something I must tell you.");
            then(29);
        }
        return true;
    default:
        return false;
    }
}

bool LordHarrowmereConversationProcess::duel(std::int32_t current)
{
    NPCRecord* ruler = getParticipant(0);
    NPCRecord* rival = getParticipant(1);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    // States 104 and 105 are two openings of the same fight, one with the avatar speaking and one
    // between the two rivals alone. Both go on to state 48, which starts it.
    case 104:
        sayVoiced(avatar, "My lord, what are you doing?");
        sayVoiced(rival, "The old man has accepted my challenge.");
        sayVoiced(rival, "It will be his death.");
        sayVoiced(ruler, "I should have had you executed long ago.");
        sayVoiced(avatar, "Let me fight him in your place.");
        sayVoiced(ruler, "No. I have let you fight my battles too long.");
        sayVoiced(ruler, "This is my own unfinished duty, since the Shadow Lords fell.");
        sayVoiced(avatar, "Wait!");
        sayVoiced(ruler, "I will not have you interfere.");
        then(48);
        return true;
    case 105:
        sayVoiced(rival, "It is just the two of us now.");
        sayVoiced(ruler, "Agreed.");
        then(48);
        return true;
    case 48:
        // The number passed tells the triggers on the ruler apart: 3 here, 2 in state 49 and 1 in
        // state 46. A new trigger on him should not reuse one of these.
        triggerItem(ruler, 3);
        end();
        return true;
    // This exchange and the two after it go through say with explicit arguments instead of
    // sayVoiced. Each holds one line from either man and ends without touching a flag, so it can
    // be played at any time and more than once.
    case 101:
        say(makeLine(rival, "You are weak, old man.", -1, 0), -1, 0, 1, 0, 100);
        say(makeLine(ruler, "I may yet surprise you.", -1, 0), -1, 0, 1, 0, 100);
        end();
        return true;
    case 102:
        say(makeLine(rival, "Your luck will not hold; I will kill you.", -1, 0), -1, 0, 1, 0, 100);
        say(makeLine(ruler, "Do not confuse luck with skill.", -1, 0), -1, 0, 1, 0, 100);
        end();
        return true;
    case 103:
        say(makeLine(ruler, "On my worst day I could best ten of you.", -1, 0), -1, 0, 1, 0, 100);
        say(makeLine(rival, "Why will you not die?", -1, 0), -1, 0, 1, 0, 100);
        end();
        return true;
    case 106:
        sayVoiced(ruler, "It is finally done.");
        addChoice(34, nullptr, "Dureviriri got what he deserved.");
        addChoice(32, nullptr, "Quite a display. I am impressed.");
        addChoice(33, nullptr, "You should have let me fight him.");
        offerToAvatar();
        return true;
    // The two replies differ only in what the player says; both continue with the ruler's
    // explanation in 32, which can also be chosen directly.
    case 33:
    case 34:
        then(32);
        return true;
    case 32:
        sayVoiced(ruler, "I was never in danger.");
        sayVoiced(ruler, "But there was a reason I had to fight him myself.");
        sayVoiced(ruler, "The people came to depend on you instead of following your example.");
        sayVoiced(ruler, "And I was the worst of them.");
        sayVoiced(ruler, "They must learn to act for themselves.");
        sayVoiced(ruler, "As must I.");
        addChoice(36, nullptr, "I disagree, my lord.");
        addChoice(35, nullptr, "Perhaps you are right.");
        offerToAvatar();
        return true;
    case 35:
        voidCharge(false);
        return true;
    case 36:
        voidCharge(true);
        return true;
    // Last step of the charge for both answers. It writes the task down after voidCharge has
    // handed over the Lexicon and set SentForGlyph.
    case 54:
        addJournalEntryOnce(lordharrowmeretalk::VoidJournal,
                            makeUiLine("I must go into the Ethereal Void: consult the Lexicon, take it to the altar "
                                       "on the Isle of Vigil, place the red and blue lenses, and take the Glyph of "
                                       "Spirituality along."),
                            false);
        end();
        return true;
    default:
        return false;
    }
}

bool LordHarrowmereConversationProcess::lastCharges(std::int32_t current)
{
    NPCRecord* ruler = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 47:
        sayVoiced(ruler, "Do you have the glyph?");
        // The glyph is only looked for, not taken. Without it no flag changes, so the next talk
        // asks the same question again.
        if (hasItem(avatar, SpiritualityGlyph, 0)) {
            sayVoiced(avatar, "Yes, I have it.");
            sayVoiced(ruler, "Then I will teleport you out, and we shall meet at the castle.");
            // Clearing the flag is what moves the story on: with the shrine still uncleansed, the
            // next talk from state 1 chooses 37 instead of coming back here.
            clearFlag(lordharrowmeretalk::SentForGlyph);
            then(49);
        } else {
            sayVoiced(avatar, "No, not yet.");
            sayVoiced(ruler, "Then we cannot leave without it.");
            end();
        }
        return true;
    case 49:
        triggerItem(ruler, 2);
        end();
        return true;
    case 37:
        sayVoiced(ruler, "Have you consulted the Lexicon?");
        // An unread Lexicon does not stop the journey. State 39 adds a scolding and a promise to
        // read it later, and both variants meet in state 46. The reading is insisted on only in
        // state 43, after the shrine is cleansed.
        then(getFlag(lordharrowmeretalk::LexiconRead) ? 38 : 39);
        return true;
    case 38:
        sayVoiced(avatar, "I have.");
        sayVoiced(ruler, "I can cast a spell that re-aligns the moons for a time, so that you can travel to the "
                         "Void.");
        sayVoiced(ruler, "But it will hasten the doomsday the Usurper set in motion; come back as soon as the "
                         "shrine is cleansed, and we will move against him.");
        sayVoiced(ruler, "Are you ready?");
        sayVoiced(avatar, "I am.");
        sayVoiced(ruler, "Then let us be about it.");
        // Unlike the entries written with addJournalEntryOnce, this one passes no number that
        // could mark it as already written. Only the variant with the Lexicon read makes this
        // entry.
        addJournalEntry(makeUiLine("I must come back to the castle as soon as the Shrine of Spirituality is "
                                   "cleansed."),
                        false);
        then(46);
        return true;
    case 39:
        sayVoiced(avatar, "Not yet.");
        sayVoiced(ruler, "You try my patience! Still, we must proceed.");
        sayVoiced(ruler, "I will send you into the Void with a spell that re-aligns the moons for a time.");
        sayVoiced(ruler, "The spell hastens the doom the Usurper set in motion.");
        sayVoiced(ruler, "On your return you MUST consult the Lexicon.");
        sayVoiced(avatar, "I will.");
        sayVoiced(ruler, "Are you ready?");
        sayVoiced(avatar, "I am ready.");
        then(46);
        return true;
    case 46:
        triggerItem(ruler, 1);
        end();
        return true;
    case 43:
        // SentToGorvath has to be tested before LexiconRead, which is still set after the
        // farewell. In the other order each later talk would repeat state 40, taking the items
        // again and handing out another note.
        if (getFlag(lordharrowmeretalk::SentToGorvath)) {
            then(41);
        } else if (getFlag(lordharrowmeretalk::LexiconRead)) {
            then(40);
        } else {
            // Nothing is set here, so each talk ends with this warning until LexiconRead is set
            // elsewhere.
            sayVoiced(ruler, "You have not read the Lexicon; it tells how the Usurper must be defeated.");
            sayVoiced(ruler, "Consult it, or all is lost.");
            end();
        }
        return true;
    case 40:
        sayVoiced(ruler, "The last shrine is cleansed and the Lexicon consulted.");
        sayVoiced(ruler, "Are you ready to confront the Usurper?");
        sayVoiced(avatar, "I am more than ready.");
        sayVoiced(ruler, "Then go to Gorvath; the Usurper waits there.");
        sayVoiced(avatar, "And you, my lord?");
        sayVoiced(ruler, "I will not come. The companions and I have our own part to play.");
        sayVoiced(avatar, "Will we meet again?");
        sayVoiced(ruler, "No. You are made of something greater, and you must ascend.");
        sayVoiced(ruler, "Take this note; it will guide you.");
        sayVoiced(avatar, "Farewell, my lord.");
        // Both ends are included, so types 2940 to 2947 are taken, eight in all, one call for each
        // type. Whether the avatar carries them is not checked first.
        for (int type = FirstReturnedType; type <= LastReturnedType; ++type)
            takeItem(avatar, type, 0);
        // From here on state 43 leads to the short goodbye in 41, so the farewell and the note in
        // state 60 belong to a single talk.
        setFlag(lordharrowmeretalk::SentToGorvath);
        addJournalEntry(makeUiLine("I must go to Gorvath to confront the Usurper. Lord Harrowmere handed me a "
                                   "note."),
                        false);
        then(60);
        return true;
    case 60:
        // Tag 0 leaves the note with the tag it was created with; only its book text is set.
        giveReadable(RulersNote, 0, NoteText);
        end();
        return true;
    case 41:
        sayVoiced(ruler, "I have told you it is time to go. Goodbye, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}
