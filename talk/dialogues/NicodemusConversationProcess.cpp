/*
 * Runs the talk with a jailed reagent seller as a set of numbered steps: each call to step plays
 * one of them, which then offers choices, jumps on with then or closes with end. While he is
 * locked up the steps circle around the cell key and the First Citizen. Once he is freed they lead
 * to the Return ritual or, when he stands in his shop area, to buying and selling. Game flags
 * carry what was learned into later talks and decide both the opening and the wording of the
 * farewells. Steps 1, 100 and 101 are entry points that no choice or jump here leads to.
 */
#include "talk/dialogues/NicodemusConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

// Game flag numbers, read with getFlag and set with setFlag. The three Journal values further down
// are different in use: they go to journalOnce as the guard for one entry each.
constexpr int NicodemusFreed = 83;
constexpr int KnowsAboutKey = 84;
constexpr int KnowsName = 86;
constexpr int FirstCitizenDead = 87;
constexpr int KnowsReturnRitual = 326;
constexpr int GuildAccepted = 338;
constexpr int SacrificeJournal = 585;
constexpr int RitualJournal = 586;
constexpr int ReagentsJournal = 587;
constexpr int OrbGesture = 125;

// Step numbers that serve both as the target of a choice and as a case label in step. The
// remaining steps use bare numbers such as 8, 19 or 31, so check those too before adding a
// constant; a value used twice as a label does not compile.
constexpr std::int32_t Lakemere = 4;
constexpr std::int32_t Skygates = 5;
constexpr std::int32_t Goods = 6;
constexpr std::int32_t Sell = 7;
constexpr std::int32_t Goodbye = 11;
constexpr std::int32_t Quest = 12;
constexpr std::int32_t Who = 13;
constexpr std::int32_t Help = 15;
constexpr std::int32_t VeryWell = 16;
constexpr std::int32_t FirstCitizen = 17;
constexpr std::int32_t LifeDepends = 18;
constexpr std::int32_t Brother = 20;
constexpr std::int32_t NoWorry = 24;
constexpr std::int32_t Ritual = 28;
constexpr std::int32_t Sacrifices = 29;
// Questions offered from several menus share one text, so that the same choice reads alike
// wherever it appears.
constexpr const char* AskHelp = "How may I help you, friend?";
constexpr const char* AskWho = "Who are you, and why are you in this jail?";
constexpr const char* SaySorry = "I am sorry, I am on a quest to save the land.";
constexpr const char* AskFirstCitizen = "Can you tell me anything about the First Citizen?";
constexpr const char* AskLifeDepends = "Your life depends on me?";
constexpr const char* AskBrother = "Who is your brother?";
constexpr const char* AskRitual = "What ritual are you talking about?";
constexpr const char* AskGoods = "May I see a list of your goods?";
constexpr const char* AskSell = "I would like to sell some items.";
constexpr const char* AskLakemere = "How are things in Lakemere?";
constexpr const char* AskSkygates = "Are the skygates acting oddly?";

} // namespace

NicodemusConversationProcess::NicodemusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("NicodemusConversationProcess");
    // With Npc as the single participant, getParticipant(0) in step 1 is the seller himself.
    init({Npc});
}

// The flag is read on each call, so the farewell starts using his name as soon as step Who has set
// KnowsName, even within the same talk.
const char* NicodemusConversationProcess::goodbye() const
{
    return getFlag(KnowsName) ? "Goodbye, Nico." : "Goodbye.";
}

const char* NicodemusConversationProcess::veryWellGoodbye() const
{
    return getFlag(KnowsName) ? "Very well. Goodbye, Nico." : "Very well. Goodbye.";
}

bool NicodemusConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    // Read afresh on each call of step, so a key picked up between two talks counts at the next
    // one.
    const bool hasKey = hasItem(avatar, CellKey, 0);
    switch (current) {
    case 1:
        // The tests run from the strongest condition down. Being in the shop area outranks the
        // ritual, so a freed Nico met there opens with step 8 even if he has not taught it yet;
        // elsewhere he offers it through step 31 until KnowsReturnRitual is set.
        if (!getFlag(NicodemusFreed)) {
            says(Npc, "Please, help me!");
            end();
        } else if (isNpcInArea(getParticipant(0), Shop)) {
            then(8);
        } else if (!getFlag(KnowsReturnRitual)) {
            then(31);
        } else {
            saysUnstaged(Npc, "I must get back to my shop.", true);
            end();
        }
        return true;
    // Entry for the locked cell. The key decides first: with it, step 22 plays whatever was said
    // before. Without it, KnowsAboutKey picks between the first meeting in step 9 and the reminder
    // reached through step 10.
    case 100:
        if (hasKey)
            then(22);
        else
            then(getFlag(KnowsAboutKey) ? 10 : 9);
        return true;
    case 10:
        then(hasKey ? 22 : 23);
        return true;
    case 22:
        // The avatar can hold the key without having heard of it from Nico, so only the flag tells
        // whether he may speak as if the errand had been agreed.
        if (getFlag(KnowsAboutKey))
            saysUnstaged(Npc, "Have you come to free me?", true);
        else
            saysUnstaged(Npc, "My friend, you have returned!", true);
        saysUnstaged(Npc, "Hurry, before the First Citizen's men come!", true);
        end();
        return true;
    case 23:
        says(Npc, "Please find the key before they come for me!");
        end();
        return true;
    case 9:
        says(Npc, "Stranger! Please, you must help me!");
        addChoice(Help, nullptr, AskHelp);
        addChoice(Who, nullptr, AskWho);
        addChoice(Quest, nullptr, SaySorry);
        offerChoices();
        return true;
    case Quest:
        says(Npc, "How can one who will not help a single man save a whole land?");
        addChoice(Help, nullptr, AskHelp);
        // Who sets KnowsName, so coming here from that step drops the question already answered,
        // while coming straight from step 9 still offers it.
        if (!getFlag(KnowsName))
            addChoice(Who, nullptr, AskWho);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case Who:
        says(Npc, "I am Nico, the reagent seller of the capital. I came to free my brother and was arrested in "
                  "the riot.");
        // This must come before the menu is built: veryWellGoodbye below reads the flag, and so
        // the choice in this very menu already says "Very well. Goodbye, Nico."
        setFlag(KnowsName);
        if (!getFlag(KnowsAboutKey))
            addChoice(Help, nullptr, AskHelp);
        addChoice(Quest, nullptr, SaySorry);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case Help:
        says(Npc, "Only the key of the cells can free me. My life depends on you.");
        // From now on a visit without the key goes 100, 10, 23 and gets the short plea, instead of
        // the full introduction in step 9.
        setFlag(KnowsAboutKey);
        journal("I must find the key to release Nico from his cell in Lakemere.");
        addChoice(19, nullptr, "Where is the key?");
        addChoice(LifeDepends, nullptr, AskLifeDepends);
        addChoice(FirstCitizen, nullptr, AskFirstCitizen);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case VeryWell:
        says(Npc, "I will await your return.");
        end();
        return true;
    case FirstCitizen:
        says(Npc, "The First Citizen is a maniac who kills whoever opposes him.");
        says(Npc, "I only tried to help my brother.");
        addChoice(Brother, nullptr, AskBrother);
        addChoice(LifeDepends, nullptr, AskLifeDepends);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case LifeDepends:
        says(Npc, "The First Citizen performs human sacrifices, and I am next.");
        // LifeDepends can be reached again from FirstCitizen, Brother and others, so the entry is
        // written through a guard to appear only once.
        journalOnce(SacrificeJournal, "I must rescue Nico before the First Citizen of Lakemere sacrifices him.");
        addChoice(Sacrifices, nullptr, "He performs human sacrifices?");
        addChoice(Brother, nullptr, AskBrother);
        addChoice(FirstCitizen, nullptr, AskFirstCitizen);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case 19:
        says(Npc, "I do not know. I know almost nothing of this town.");
        addChoice(LifeDepends, nullptr, AskLifeDepends);
        addChoice(FirstCitizen, nullptr, AskFirstCitizen);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case Brother:
        says(Npc, "My brother Malcolm stood up to the First Citizen.");
        says(Npc, "I came to take him home.");
        says(Npc, "He was last seen being led to the shrine to be sacrificed.");
        addChoice(LifeDepends, nullptr, AskLifeDepends);
        addChoice(FirstCitizen, nullptr, AskFirstCitizen);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    case Sacrifices:
        says(Npc, "He believes a sacrifice will repair the shrine.");
        addChoice(Brother, nullptr, AskBrother);
        addChoice(FirstCitizen, nullptr, AskFirstCitizen);
        addChoice(VeryWell, nullptr, veryWellGoodbye());
        offerChoices();
        return true;
    // Entry for the thanks after his release. It leads through NoWorry to the same Ritual step
    // that step 31 offers directly.
    case 101:
        says(Npc, "Thank you for freeing me!");
        addChoice(NoWorry, nullptr,
                  getFlag(KnowsName) ? "The First Citizen is no longer a worry, Nico."
                                     : "The First Citizen is no longer a worry.");
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case NoWorry:
        says(Npc, "What do you mean?");
        // Both outcomes of the First Citizen's story join again at the offer of the ritual; the
        // flag changes only the two lines spoken here.
        if (getFlag(FirstCitizenDead)) {
            avatarSays("I had to kill him for the keys.");
            says(Npc, "Then it was justice.");
        } else {
            avatarSays("He has renounced power and violence.");
            says(Npc, "I doubt that very much.");
        }
        says(Npc, "In gratitude, let me teach you a ritual.");
        addChoice(Ritual, nullptr, AskRitual);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case 31:
        says(Npc, "In gratitude for my freedom, let me teach you a ritual.");
        addChoice(Ritual, nullptr, AskRitual);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case Ritual:
        says(Npc, "The Return ritual calls the skygates.");
        says(Npc, "In a circle of stones near a shrine, place the Orb of the Moons on the ground.");
        addGesture(avatar, OrbGesture, 0);
        says(Npc, "Then speak the mantra of the shrine nearest your goal. For the Shrine of Compassion, speak "
                  "Ia.");
        says(Npc, "Only restored shrines can be reached.");
        says(Npc, "The orb returns to your pack when you arrive.");
        says(Npc, "But tell me, stranger, what is your name?");
        // The lesson hands over what the ritual needs: the orb goes to the avatar and the spell is
        // learned. Both happen while this step runs, before the question about the name is
        // answered, so neither answer can miss them.
        giveItem(avatar, Orb, 0, 1);
        // Step 1 tests this flag, so later talks outside the shop get the line about returning
        // there instead of step 31 and another lesson.
        setFlag(KnowsReturnRitual);
        avatar->learnSpell(ReturnSpell);
        journalOnce(RitualJournal, "Nico taught me the Return ritual: in a circle of stones near a shrine, place "
                                   "the Orb of the Moons and speak the mantra of the shrine nearest my goal.");
        addChoice(27, nullptr, "I am no one of importance.");
        addChoice(26, nullptr, "I am the Avatar.");
        offerChoices();
        return true;
    case 26:
        says(Npc, "The Avatar! I am overwhelmed.");
        says(Npc, "You saved my life.");
        says(Npc, "My reagents are yours whenever you come to my shop in the city.");
        end();
        return true;
    case 27:
        says(Npc, "A humble hero.");
        says(Npc, "You saved my life.");
        says(Npc, "Visit my shop in the city for reagents.");
        journalOnce(ReagentsJournal, "Nico offers his reagents at his shop in the capital.");
        end();
        return true;
    // The shop greeting offers no trade yet. Goods appears after either topic, and Sell first
    // shows up under Skygates or in step 30.
    case 8:
        says(Npc, "My rescuer! I am glad to see you.");
        addChoice(Lakemere, nullptr, AskLakemere);
        addChoice(Skygates, nullptr, AskSkygates);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case Lakemere:
        says(Npc, "I left Lakemere at once. I hear things are better there now.");
        addChoice(Goods, nullptr, AskGoods);
        addChoice(Skygates, nullptr, AskSkygates);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case Skygates:
        says(Npc, "The skygates work only through the Return ritual now.");
        addChoice(Goods, nullptr, AskGoods);
        // Selling is offered only when the avatar carries something from this list. It is the same
        // list the Sell step opens, and the two must stay matched or the choice could lead to a
        // page with nothing to sell.
        if (hasGoodsForMerchant(SellList))
            addChoice(Sell, nullptr, AskSell);
        addChoice(Lakemere, nullptr, AskLakemere);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    case Goods:
        says(Npc, "My prices are excellent.");
        // Guild membership adds a spoken line only; step 14 opens the same BuyList either way.
        if (getFlag(GuildAccepted))
            says(Npc, "And a member of the Guild who saved my life gets the lowest prices of all.");
        then(14);
        return true;
    case 14:
        openMerchantBuyPage(BuyList);
        then(30);
        return true;
    case Sell:
        openMerchantSellPage(SellList);
        then(30);
        return true;
    // Both trade pages come back here, and the menu leads to them again, so trading loops until
    // the player chooses goodbye.
    case 30:
        says(Npc, "Anything else?");
        addChoice(Goods, nullptr, AskGoods);
        if (hasGoodsForMerchant(SellList))
            addChoice(Sell, nullptr, AskSell);
        addChoice(Goodbye, nullptr, goodbye());
        offerChoices();
        return true;
    // Goodbye has no case of its own, so choosing it lands here and returns false, which tells the
    // caller that no step was played.
    default:
        return false;
    }
}
