/*
 * Runs the mayor's talk as a state machine: step takes a state number, speaks, then moves on with
 * then(), offers choices that carry the next state numbers, or calls end(). State 1 reads the
 * story flags to pick an opening state, while 100 to 103 are separate entries for the speech and
 * the raid. Numbers that step doesn't route itself go to four helpers, one per stage of the story,
 * and each answers false for a number it doesn't own. Progress between talks is kept in flags, so
 * the order in which they are tested and set decides which talk comes next.
 */
#include "talk/dialogues/AidonConversationProcess.h"

#include "npc/NPCRecord.h"

namespace aidontalk {

// Flag numbers for getFlag and setFlag. This conversation sets only DaughterQuestReceived,
// FirstAidonConvo and HeartGiven; the others it just reads.
constexpr int CompassionCleansed = 2;
constexpr int GlyphAcquired = 3;
constexpr int DaughterQuestReceived = 6;
constexpr int MoneyQuestReceived = 7;
constexpr int KnowsAboutSigil = 63;
constexpr int HasSeenTapestry = 64;
constexpr int DaughterSaved = 114;
constexpr int FirstAidonConvo = 361;
constexpr int MetMeribeth = 401;
constexpr int MoneyQuestCompleted = 402;
constexpr int MetKilligan = 403;
constexpr int HeartGiven = 757;

// Journal entry numbers, each requested from a single state: MoneyJournal from 42, PolicyJournal
// from 20, SigilJournal from 25 and KidnapJournal from 34.
constexpr int MoneyJournal = 543;
constexpr int PolicyJournal = 544;
constexpr int SigilJournal = 545;
constexpr int KidnapJournal = 546;

constexpr int AidonGesture = 124;

// Reply texts used by the menus below. The state number passed beside a text decides the answer,
// not the text: AskWretches and AskWho both lead to 4, while AskMeribeth leads to 39 or 41
// depending on the menu.
constexpr const char* AskHelp = "May I ask for your help?";
constexpr const char* AskWretches = "What do you mean by poor wretches?";
constexpr const char* AskWho = "Who are the poor wretches?";
constexpr const char* CityOfCompassion = "But this is the city of compassion!";
constexpr const char* AskMillbrook = "Why send them to Millbrook?";
constexpr const char* AskRuler = "Does the ruler condone this?";
constexpr const char* AskSupplies = "Where may I find supplies?";
constexpr const char* AskSigil = "Where is the Sigil of Compassion?";
constexpr const char* AskColumns = "What do you know of the columns?";
constexpr const char* AskTapestry = "What is the Tapestry?";
constexpr const char* Farewell = "Farewell.";
constexpr const char* AskWhere = "Where did the goblins take her?";
constexpr const char* AskHeart = "I need to ask you about the Heart of Compassion.";
constexpr const char* AskHow = "How did goblins get her in the city?";
constexpr const char* WillRescue = "I will do my best to rescue her.";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* AskMeribeth = "How is Meribeth?";
constexpr const char* AskResistance = "Are you getting resistance?";
constexpr const char* AskMoney = "The nuns' money was never returned.";
constexpr const char* AskKilligan = "So Killigan was put in charge of it?";
constexpr const char* AskCollected = "You collected the money?";

} // namespace aidontalk

AidonConversationProcess::AidonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AidonConversationProcess");
    // Aidon is the only entry in this list, and the state methods rely on that by taking
    // participant 0 as him. Other speakers are fetched by NPC number instead.
    init({Npc});
}

// A missing record or a townsman standing elsewhere just drops his line; the speech goes on
// without it, because nothing here changes the state.
void AidonConversationProcess::cheer(int npc, const char* text)
{
    NPCRecord* townsman = getNpcRecord(npc);
    if (townsman && isNpcInArea(townsman, SpeechSquare))
        sayLineUnstaged(townsman, text);
}

// Looks the speaker up by NPC number rather than by participant index, which lets Peg Leg Joe
// speak in the raid scenes although he isn't in the init list.
void AidonConversationProcess::unvoiced(int npc, const char* text)
{
    sayUnstaged(makeLine(getNpcRecord(npc), text, -1, 0), -1, 0, 0, 100);
}

// Only speaks. States 26 and 49 share these lines but offer different replies afterwards, so the
// caller has to add its own choices and offer them.
void AidonConversationProcess::merchants()
{
    NPCRecord* aidon = getParticipant(0);
    sayVoiced(aidon, "Our city has smiths, outfitters, a magic shop, healers and a fine tavern.");
    sayVoiced(aidon, "Explore it; you will find what you need.");
}

// Shared by states 39 and 41. Like merchants(), it leaves the menu to the caller, since one state
// leads back to the talk of resistance and the other to the money.
void AidonConversationProcess::meribethWell()
{
    NPCRecord* aidon = getParticipant(0);
    sayVoiced(aidon, "Meribeth is well, thanks to you.");
    sayVoiced(aidon, "She devotes her life to the sick and the poor now.");
}

// Returns true when the state was handled and false when neither the switch nor a helper knows the
// number.
bool AidonConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The glyph is tested first, so while it is missing the other story flags have no say in
        // the opening. With GlyphAcquired set, CompassionCleansed clear, DaughterSaved clear and
        // DaughterQuestReceived set, for example, the player hears only the plea to hurry.
        if (!getFlag(aidontalk::GlyphAcquired)) {
            then(32);
        } else if (!getFlag(aidontalk::CompassionCleansed)) {
            // DaughterSaved must be tested before DaughterQuestReceived. The quest flag is not
            // cleared here after the rescue, so in the reverse order he would go on begging for
            // help with his daughter already home.
            if (getFlag(aidontalk::DaughterSaved)) {
                then(30);
            } else if (getFlag(aidontalk::DaughterQuestReceived)) {
                sayVoiced(getParticipant(0), "Please hurry and save my daughter!");
                end();
            } else {
                then(34);
            }
        } else {
            then(getFlag(aidontalk::MoneyQuestReceived) ? 38 : 37);
        }
        return true;
    // First meeting or return visit: state 35 sets the flag read here, so its long introduction
    // gives way to the short greeting of 46 from the next talk on.
    case 32:
        then(getFlag(aidontalk::FirstAidonConvo) ? 46 : 35);
        return true;
    // The speech belongs to the time before the glyph is acquired. Once that flag is set, this
    // entry ends without a word.
    case 100:
        if (getFlag(aidontalk::GlyphAcquired))
            end();
        else
            then(29);
        return true;
    default:
        // The helpers own separate state numbers, so their order here doesn't affect the result. A
        // new state must use a number that is free in all four, or the earlier helper would take
        // it. The || stops at the first helper that returns true.
        return beforeRaid(current) || speechAndRaid(current) || afterRaid(current) || afterRestoration(current);
    }
}

// The talk before the glyph is acquired, entered at 35 or 46. Its menus lead into one another, and
// the player leaves through state 9.
bool AidonConversationProcess::beforeRaid(std::int32_t current)
{
    NPCRecord* aidon = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Read anew on every call, so a menu reflects the flag as it stands when that state runs. Each
    // menu that offers the sigil question checks it first.
    const bool knowsSigil = getFlag(aidontalk::KnowsAboutSigil);
    switch (current) {
    case 35:
        // Set before any choice is offered, so a player who says farewell at once still counts as
        // having met him.
        setFlag(aidontalk::FirstAidonConvo);
        sayVoiced(aidon, "Greetings, stranger. You look familiar... Why, you are the Avatar of the Tapestry! I am "
                         "Aidon, mayor of this city. How do you like our town, now that the poor wretches are "
                         "gone?");
        // Both replies lead to the same follow-up menu; only Aidon's answer differs, since state 8
        // has to explain what the Tapestry is and 6 doesn't.
        if (getFlag(aidontalk::HasSeenTapestry))
            addChoice(6, nullptr, "The Tapestry is impressive.");
        else
            addChoice(8, nullptr, "What tapestry?");
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(4, nullptr, aidontalk::AskWretches);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 4:
        sayVoiced(aidon, "The weak and the sick. I had them sent to Millbrook.");
        addChoice(21, nullptr, aidontalk::AskRuler);
        addChoice(20, nullptr, aidontalk::CityOfCompassion);
        addChoice(11, nullptr, aidontalk::AskMillbrook);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 11:
        sayVoiced(aidon, "Millbrook is close enough that we can send food and medicine there.");
        addChoice(21, nullptr, aidontalk::AskRuler);
        addChoice(20, nullptr, aidontalk::CityOfCompassion);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 20:
        sayVoiced(aidon, "It is compassionate! The healthy must be kept healthy.");
        sayVoiced(aidon, "The sick are cared for in Millbrook, away from the crowds.");
        sayVoiced(aidon, "Everyone is better off this way.");
        addGesture(aidon, aidontalk::AidonGesture, 5500);
        sayVoiced(aidon, "One must think of the children.");
        // State 20 can be reached again through 11 or 21 within the same talk, hence the call that
        // adds the entry once.
        addJournalEntryOnce(aidontalk::PolicyJournal,
                            makeUiLine("I met Aidon, the mayor, whose policy exiles the sick and the poor to "
                                       "Millbrook."),
                            false);
        addChoice(21, nullptr, aidontalk::AskRuler);
        addChoice(11, nullptr, aidontalk::AskMillbrook);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 21:
    case 22:
        if (current == 21)
            sayVoiced(aidon, "The castle disapproves, but Lord Harrowmere does not govern this city.");
        else
            sayVoiced(aidon, "The sick would infect the children. My own daughter too.");
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(20, nullptr, aidontalk::CityOfCompassion);
        addChoice(11, nullptr, aidontalk::AskMillbrook);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // One menu for two entries. State 48 is used by the return greeting in 46, state 5 by the
    // other menus, and the difference lies in where the supplies question leads.
    case 5:
    case 48:
        sayVoiced(aidon, "What may I help you with?");
        // From 5 the supplies answer is 26, whose menu also asks about the poor wretches; from 48
        // it is 49, which speaks the same lines but leaves that question out.
        addChoice(current == 5 ? 26 : 49, nullptr, aidontalk::AskSupplies);
        if (knowsSigil)
            addChoice(25, nullptr, aidontalk::AskSigil);
        addChoice(24, nullptr, aidontalk::AskColumns);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 24:
        sayVoiced(aidon, "The columns sprang from the ground and leave scarring wherever they stand.");
        addChoice(26, nullptr, aidontalk::AskSupplies);
        if (knowsSigil)
            addChoice(25, nullptr, aidontalk::AskSigil);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Reached only through menus that have checked knowsSigil, so this state doesn't test the flag
    // itself.
    case 25:
        sayVoiced(aidon, "I have no idea where it is. It was stolen from the museum.");
        addJournalEntryOnce(aidontalk::SigilJournal,
                            makeUiLine("Aidon seemed uneasy when I asked about the Sigil of Compassion."), false);
        addChoice(26, nullptr, aidontalk::AskSupplies);
        addChoice(24, nullptr, aidontalk::AskColumns);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 26:
        merchants();
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(4, nullptr, aidontalk::AskWho);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 6:
    case 8:
        if (current == 6)
            sayVoiced(aidon, "We are proud of the Tapestry, and of our museum.");
        else
            sayVoiced(aidon, "The Tapestry of Ages records your deeds, Avatar. It hangs in our museum.");
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(4, nullptr, aidontalk::AskWho);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Also the exit for the menus in afterRestoration. A farewell chosen in state 37 comes back to
    // step as 9 and is handled here, so a change to this line or its ending affects those later
    // talks too.
    case 9:
        sayVoiced(aidon, "Go bravely, Avatar.");
        end();
        return true;
    // The return greeting. Its menu grows with what the player has learned: Killigan, the sigil
    // and the daughter each appear only when their flag is set.
    case 46:
        sayVoiced(aidon, "Welcome back, Avatar.");
        addChoice(24, nullptr, aidontalk::AskColumns);
        addChoice(8, nullptr, aidontalk::AskTapestry);
        addChoice(48, nullptr, aidontalk::AskHelp);
        if (getFlag(aidontalk::MetKilligan))
            addChoice(47, nullptr, "Killigan does not care for the poor.");
        if (knowsSigil)
            addChoice(25, nullptr, aidontalk::AskSigil);
        if (getFlag(aidontalk::MetMeribeth))
            addChoice(45, nullptr, "I met your daughter.");
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Repeats the menu of 46 without the remark about Killigan, and sends the request for help to
    // 5 instead of 48.
    case 47:
        sayVoiced(aidon, "Killigan is a passionate man.");
        sayVoiced(aidon, "His heart is in the right place.");
        addChoice(24, nullptr, aidontalk::AskColumns);
        addChoice(8, nullptr, aidontalk::AskTapestry);
        addChoice(5, nullptr, aidontalk::AskHelp);
        if (knowsSigil)
            addChoice(25, nullptr, aidontalk::AskSigil);
        if (getFlag(aidontalk::MetMeribeth))
            addChoice(45, nullptr, "I met your daughter.");
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 49:
        merchants();
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Offered only by 46 and 47, and there only after MetMeribeth is set. The avatar has a spoken
    // line between Aidon's two, so the order of these calls is the order of the exchange.
    case 45:
        sayVoiced(aidon, "Meribeth is the light of my life.");
        sayVoiced(avatar, "She seemed to have a cough.");
        sayVoiced(aidon, "A scratchy throat, nothing more.");
        addChoice(5, nullptr, aidontalk::AskHelp);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    default:
        return false;
    }
}

// Scenes played without any choices. Apart from 29, which moves on to 7, each state speaks or
// triggers and then ends.
bool AidonConversationProcess::speechAndRaid(std::int32_t current)
{
    NPCRecord* aidon = getParticipant(0);
    switch (current) {
    case 29:
        sayLineUnstaged(aidon, "Citizens! Hear me!");
        sayLineUnstaged(aidon, "Our city is cleaner and safer than it has been in years.");
        sayLineUnstaged(aidon, "The sick are cared for in Millbrook, and our children are spared their ills.");
        sayLineUnstaged(aidon, "Our streets are free of beggars and thieves.");
        sayLineUnstaged(aidon, "This is compassion at work!");
        // Each cheer depends on where that townsman is at this moment, so the speech may run with
        // some or none of the three listeners answering.
        cheer(Bailey, "Hear, hear!");
        sayLineUnstaged(aidon, "I promise you more of the same.");
        sayLineUnstaged(aidon, "Together we build a better city!");
        cheer(Leon, "A fine speech, mayor!");
        cheer(Bailey, "Well spoken!");
        cheer(Margery, "What a wonderful speech.");
        then(7);
        return true;
    // Kept apart from 29, so that the trigger is issued in a step of its own after the one that
    // speaks the lines. The talk ends right after it.
    case 7:
        triggerItem(aidon, 1);
        end();
        return true;
    // Unlike 100, the entries 101 to 103 test no flag: whoever starts them decides whether the
    // scene fits the moment.
    case 101:
        sayLineUnstaged(aidon, "Help! Goblins!");
        end();
        return true;
    case 102:
        unvoiced(Npc, "Meribeth! My daughter!");
        unvoiced(PegLegJoe, "Stay back, mayor!");
        end();
        return true;
    case 103:
        unvoiced(PegLegJoe, "I have slain the beast.");
        unvoiced(Npc, "Thank you, good man.");
        unvoiced(Npc, "A cripple from Millbrook saved my life.");
        unvoiced(Npc, "I am astonished.");
        end();
        return true;
    default:
        return false;
    }
}

// From the kidnapping to the handing over of the Heart. State 1 enters at 34 before the quest is
// taken and at 30 after the rescue; both branches share state 10 as their farewell.
bool AidonConversationProcess::afterRaid(std::int32_t current)
{
    NPCRecord* aidon = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Taken afresh on each call, so once state 50 has set HeartGiven, the menus of 28 and 18 no
    // longer offer the Heart.
    const bool heartAvailable = !getFlag(aidontalk::HeartGiven);
    switch (current) {
    // Runs again on each new talk until DaughterQuestReceived is set, which makes the once-only
    // journal call necessary.
    case 34:
        sayVoiced(aidon, "Avatar, thank goodness! I need your help!");
        sayVoiced(avatar, "A gentleman already saved you.");
        sayVoiced(aidon, "My daughter has been taken by goblins!");
        addJournalEntryOnce(aidontalk::KidnapJournal,
                            makeUiLine("Goblins kidnapped Meribeth, the mayor's daughter. Rescuing her may win me "
                                       "the sigil."),
                            false);
        addChoice(19, nullptr, aidontalk::AskWhere);
        addChoice(15, nullptr, aidontalk::AskHeart);
        addChoice(14, nullptr, aidontalk::AskHow);
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    // The only state that offers the question about his policy, so 17 can be reached only from
    // here.
    case 14:
        sayVoiced(aidon, "She was not in the city. She was in Millbrook, exiled under my own law because she fell "
                         "sick.");
        sayVoiced(aidon, "What have I done?");
        addChoice(19, nullptr, aidontalk::AskWhere);
        addChoice(15, nullptr, aidontalk::AskHeart);
        addChoice(17, nullptr, "Are you changing your mind about the policy?");
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    // Refuses the Heart for now without recording anything; it becomes available through state 28
    // after the rescue.
    case 15:
        sayVoiced(aidon, "I have no time for that now.");
        sayVoiced(aidon, "Not until my daughter is back.");
        addChoice(19, nullptr, aidontalk::AskWhere);
        addChoice(14, nullptr, aidontalk::AskHow);
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    case 17:
        sayVoiced(aidon, "I came to bring her home, law or no law.");
        sayVoiced(aidon, "Please, rescue her!");
        addChoice(19, nullptr, aidontalk::AskWhere);
        addChoice(15, nullptr, aidontalk::AskHeart);
        addChoice(14, nullptr, aidontalk::AskHow);
        addChoice(36, nullptr, aidontalk::WillRescue);
        offerChoices();
        return true;
    case 19:
        sayVoiced(aidon, "I saw them heading south out of town.");
        sayVoiced(aidon, "Please, bring her back to me!");
        // The quest counts as taken only here, when the player asks where she was brought. Going
        // from 34 through 14 and 17 to 36 leaves the flag clear, and the next talk opens at 34
        // again.
        setFlag(aidontalk::DaughterQuestReceived);
        addChoice(15, nullptr, aidontalk::AskHeart);
        addChoice(14, nullptr, aidontalk::AskHow);
        addChoice(36, nullptr, aidontalk::WillRescue);
        offerChoices();
        return true;
    case 36:
        sayVoiced(aidon, "Thank you, Avatar.");
        end();
        return true;
    case 10:
        sayVoiced(aidon, "Farewell, Avatar.");
        end();
        return true;
    case 30:
        // The place decides the talk. Inside the house he makes small talk that loops between 12
        // and 13; anywhere else he gives his thanks and goes on to 28, the way to the Heart.
        if (isNpcInArea(avatar, House)) {
            sayVoiced(aidon, "Welcome to my home, Avatar.");
            sayVoiced(aidon, "I work every day at righting my wrongs.");
            addChoice(13, nullptr, "I'm just looking about.");
            addChoice(12, nullptr, "Nice house.");
            addChoice(10, nullptr, aidontalk::Goodbye);
            offerChoices();
        } else {
            sayVoiced(aidon, "My daughter is saved! Bless you!");
            then(28);
        }
        return true;
    case 12:
        sayVoiced(aidon, "It keeps the rain off. The pay of a mayor is modest.");
        addChoice(13, nullptr, "I'm just looking about.");
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    case 13:
        sayVoiced(aidon, "I doubt you will find anything of use, but look as you please.");
        addChoice(12, nullptr, "Nice house.");
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    // Offers the new law and the Heart as separate requests. The law can come first, because 18
    // offers the Heart again; asking for the Heart first runs through 16 and 50 to the farewell.
    case 28:
        sayVoiced(aidon, "Bless you, Avatar. What can I do in return?");
        addChoice(18, nullptr, "Repeal the laws that exile the poor and the sick.");
        if (heartAvailable)
            addChoice(16, nullptr, aidontalk::AskHeart);
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    case 18:
        sayVoiced(aidon, "I will change the law.");
        if (heartAvailable)
            addChoice(16, nullptr, aidontalk::AskHeart);
        addChoice(10, nullptr, aidontalk::Goodbye);
        offerChoices();
        return true;
    case 16:
        sayVoiced(aidon, "The Heart is one of my most prized treasures.");
        sayVoiced(avatar, "It is needed to repair the shrine.");
        sayVoiced(aidon, "Then take it, gladly.");
        sayVoiced(avatar, "Thank you. I must be going.");
        then(50);
        return true;
    // Moves the Heart from Aidon to the avatar and sets the flag in the same step. Without the
    // flag, a later talk would offer the Heart a second time. It then borrows the farewell of
    // state 10.
    case 50:
        takeItem(aidon, Heart, 0);
        giveItem(avatar, Heart, 0, 1);
        setFlag(aidontalk::HeartGiven);
        then(10);
        return true;
    default:
        return false;
    }
}

// The talk once CompassionCleansed is set. State 1 enters at 37 without the money quest and at 38
// with it, and each entry has its own state for the question about Meribeth.
bool AidonConversationProcess::afterRestoration(std::int32_t current)
{
    NPCRecord* aidon = getParticipant(0);
    switch (current) {
    case 37:
        sayVoiced(aidon, "Thank you for repairing the shrine. Compassion is returning; almost everyone has come "
                         "back to it.");
        addChoice(40, nullptr, aidontalk::AskResistance);
        addChoice(39, nullptr, aidontalk::AskMeribeth);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 39:
        meribethWell();
        addChoice(40, nullptr, aidontalk::AskResistance);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Leaves out its own question, as 39 does, so these two states lead back and forth until the
    // player says farewell.
    case 40:
        sayVoiced(aidon, "Killigan fights me at every step.");
        addGesture(aidon, aidontalk::AidonGesture, 5000);
        addChoice(39, nullptr, aidontalk::AskMeribeth);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Reached only with MoneyQuestReceived set. This menu offers the money question while
    // MoneyQuestCompleted is clear.
    case 38:
        sayVoiced(aidon, "What can I do for you?");
        if (!getFlag(aidontalk::MoneyQuestCompleted))
            addChoice(42, nullptr, aidontalk::AskMoney);
        addChoice(41, nullptr, aidontalk::AskMeribeth);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 41:
        meribethWell();
        addChoice(42, nullptr, aidontalk::AskMoney);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    // Opens the questions about Killigan and the collection. States 43 and 44 then lead only to
    // each other or to the farewell, so the way back to Meribeth is offered here and not there.
    case 42:
        sayVoiced(aidon, "That money was collected for the charities. Killigan was in charge of it.");
        addJournalEntryOnce(aidontalk::MoneyJournal,
                            makeUiLine("Aidon says his assistant Killigan handled the money taken from Kimberly."),
                            false);
        addChoice(44, nullptr, aidontalk::AskKilligan);
        addChoice(43, nullptr, aidontalk::AskCollected);
        addChoice(41, nullptr, aidontalk::AskMeribeth);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 43:
        sayVoiced(aidon, "We thought we could distribute the nuns' money better than they could.");
        sayVoiced(aidon, "I admit it sounds suspicious.");
        addGesture(aidon, aidontalk::AidonGesture, 4000);
        addChoice(44, nullptr, aidontalk::AskKilligan);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 44:
        sayVoiced(aidon, "I am sure Killigan simply forgot to return it.");
        addChoice(43, nullptr, aidontalk::AskCollected);
        addChoice(9, nullptr, aidontalk::Farewell);
        offerChoices();
        return true;
    case 33:
        sayVoiced(aidon, "Thank you again for saving my daughter.");
        end();
        return true;
    default:
        return false;
    }
}
