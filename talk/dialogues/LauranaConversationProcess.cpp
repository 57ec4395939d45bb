/*
 * Runs a mage's conversation as numbered steps: each call of step() plays one step, which then
 * names the next with then(), offers choices that carry the number of the step they lead to, or
 * closes with end(). Step 1 is a router that reads the quest flags and sends the talk either to
 * the question menu in step 9 or to a short remark with no choices. The menu steps lead into each
 * other and down to the advice on mana and binding. The one flag written here is NameTold, which
 * keeps the question about her name from being offered again.
 */
#include "talk/dialogues/LauranaConversationProcess.h"

#include "core/Random.h"

#include <cstdio>

namespace lauranatalk {

// Apart from NameTold, which step 13 sets, these flags are only read here, and step 1 depends on
// them to choose its remark.
constexpr int CompassionCleansed = 2;
constexpr int ThornwickQuest = 16;
constexpr int HonestyCleansed = 49;
constexpr int HonorCleansed = 117;
constexpr int ValorCleansed = 123;
constexpr int HumilityCleansed = 164;
constexpr int SpiritualityCleansed = 222;
constexpr int SacrificeCleansed = 236;
constexpr int JusticeCleansed = 249;
constexpr int NameTold = 759;

// These numbers serve both as targets of then() and addChoice() and as case labels in step(). They
// share one range with the steps written as plain numbers, so a new constant must avoid 1, 2, 4, 6
// to 10, 15 and 16.
constexpr std::int32_t Potion = 5;
constexpr std::int32_t Farewell = 11;
constexpr std::int32_t Offer = 12;
constexpr std::int32_t Name = 13;
constexpr std::int32_t Advice = 14;
constexpr std::int32_t Binding = 17;
constexpr std::int32_t OnHisOwn = 18;
constexpr const char* AskName = "Tell me your name.";
constexpr const char* AskOffer = "What have you got to offer?";
constexpr const char* AskAdvice = "Have you any advice on magic?";
constexpr const char* GetGoing = "I've got to get going.";
// Step 5 picks from this table with an index drawn below 5, so adding or removing a colour means
// changing that bound as well.
constexpr const char* Colours[] = {"red", "blue", "green", "black", "yellow"};

} // namespace lauranatalk

LauranaConversationProcess::LauranaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("LauranaConversationProcess");
    init({Npc});
}

bool LauranaConversationProcess::step(std::int32_t current)
{
    NPCRecord* laurana = getParticipant(0);
    // Both answers to the mana question, steps 15 and 16, finish with this pair. It is the last
    // fork of the talk, since steps 17 and 18 each speak and end.
    auto bindingQuestion = [this] {
        addChoice(lauranatalk::OnHisOwn, nullptr, "Yes, I do.");
        addChoice(lauranatalk::Binding, nullptr, "No. Binding people?");
        offerChoices();
    };
    switch (current) {
    case 1:
        // The first test that holds decides, so later flags matter only once the earlier ones are
        // set. With flag 2 alone the talk goes to step 7; add flag 49 and it goes to step 5. With
        // 2 and 16 set but 123 or 117 missing, flag 249 chooses step 5 over step 6.
        if (!getFlag(lauranatalk::CompassionCleansed)) {
            then(9);
        } else if (!getFlag(lauranatalk::ThornwickQuest)) {
            // Any one of these three shrines is enough to replace the remark about Compassion with
            // the one about another shrine.
            then(getFlag(lauranatalk::HumilityCleansed) || getFlag(lauranatalk::HonestyCleansed) || getFlag(lauranatalk::SacrificeCleansed) ? lauranatalk::Potion : 7);
        } else if (!getFlag(lauranatalk::ValorCleansed) || !getFlag(lauranatalk::HonorCleansed)) {
            then(getFlag(lauranatalk::JusticeCleansed) ? lauranatalk::Potion : 6);
        } else {
            // Flags 2, 16, 117 and 123 are all set by this point, so only Spirituality is left to
            // choose the remark.
            then(getFlag(lauranatalk::SpiritualityCleansed) ? 8 : 4);
        }
        return true;
    case 2:
        if (!getFlag(lauranatalk::CompassionCleansed))
            sayLineUnstaged(laurana, "Ah, you are back.");
        else
            sayLineUnstaged(laurana, "Hello.");
        end();
        return true;
    case 4:
        sayVoiced(laurana, "I cannot find Lord Harrowmere anywhere.");
        sayVoiced(laurana, "He has gone away, they say.");
        sayVoiced(laurana, "Well, I have my own things to search through.");
        sayVoiced(laurana, "Now where did I put them?");
        end();
        return true;
    case lauranatalk::Potion: {
        const char* colour = lauranatalk::Colours[randomBelow(5)];
        char line[96];
        // The longest colour, yellow, makes 38 characters plus the terminator, well within the 96
        // bytes. A longer line would be cut short by snprintf, not written past the end.
        std::snprintf(line, sizeof line, "Do you see a %s potion over there?", colour);
        sayVoiced(laurana, line);
        then(10);
        return true;
    }
    case 10:
        sayVoiced(laurana, "I hear another shrine was cleansed and another circle of magic released.");
        sayVoiced(laurana, "You will be a first class mage yet.");
        end();
        return true;
    case 6:
        sayVoiced(laurana, "Lord Harrowmere and his astronomers have found something bad.");
        sayVoiced(laurana, "Something about the moons.");
        sayVoiced(laurana, "I do not understand it myself.");
        sayVoiced(laurana, "Go and see him.");
        end();
        return true;
    case 7:
        sayVoiced(laurana, "I hear you restored the Shrine of Compassion.");
        sayVoiced(laurana, "That freed a further level of magic.");
        sayVoiced(laurana, "But be warned.");
        sayVoiced(laurana, "The quest will only get harder.");
        end();
        return true;
    case 8:
        sayVoiced(laurana, "The moons are so close together!");
        sayVoiced(laurana, "It is alarming.");
        sayVoiced(laurana, "I have found no magic to set them right yet.");
        sayVoiced(laurana, "Perhaps with more nightshade.");
        sayVoiced(laurana, "Where is that nightshade?");
        end();
        return true;
    case 9:
        sayVoiced(laurana, "Lord Harrowmere told me you might need a few things.");
        sayVoiced(laurana, "What can I do for you?");
        // Within step() this menu is the only way to the name, the offer and the advice. As step 1
        // opens it only while Compassion is uncleansed, those topics are no longer reached from
        // there afterwards.
        if (!getFlag(lauranatalk::NameTold))
            addChoice(lauranatalk::Name, nullptr, lauranatalk::AskName);
        addChoice(lauranatalk::Offer, nullptr, lauranatalk::AskOffer);
        addChoice(lauranatalk::Farewell, nullptr, lauranatalk::GetGoing);
        offerChoices();
        return true;
    case lauranatalk::Farewell:
        sayVoiced(laurana, "Hmm? Oh, goodbye.");
        end();
        return true;
    case lauranatalk::Offer:
        sayVoiced(laurana, "Reagents, and whatever else I have on hand.");
        sayVoiced(laurana, "Rummage around and take what you need.");
        if (!getFlag(lauranatalk::NameTold))
            addChoice(lauranatalk::Name, nullptr, lauranatalk::AskName);
        // Advice is first offered here or in step 13, so the avatar must ask about her goods or
        // her name before magic comes up.
        addChoice(lauranatalk::Advice, nullptr, lauranatalk::AskAdvice);
        addChoice(lauranatalk::Farewell, nullptr, lauranatalk::GetGoing);
        offerChoices();
        return true;
    case lauranatalk::Name:
        // Setting the flag before the menu matters because step 12 can follow and checks it. A
        // talk may run 12, 13, 12, but the second visit no longer lists the name, so the two steps
        // cannot circle forever.
        setFlag(lauranatalk::NameTold);
        sayVoiced(laurana, "I am Laurana the Mage.");
        sayVoiced(laurana, "And I am very busy.");
        addChoice(lauranatalk::Offer, nullptr, lauranatalk::AskOffer);
        addChoice(lauranatalk::Advice, nullptr, lauranatalk::AskAdvice);
        addChoice(lauranatalk::Farewell, nullptr, lauranatalk::GetGoing);
        offerChoices();
        return true;
    case lauranatalk::Advice:
        sayVoiced(laurana, "Do you know about mana?");
        // Knowing about mana skips only the explanation; steps 15 and 16 meet again at the binding
        // question.
        addChoice(16, nullptr, "Yes, I'm familiar with mana.");
        addChoice(15, nullptr, "No, please tell me.");
        offerChoices();
        return true;
    case 15:
        sayVoiced(laurana, "Mana is your potential to cast spells.");
        sayVoiced(laurana, "Casting uses it up.");
        sayVoiced(laurana, "It recovers over time.");
        sayVoiced(laurana, "The more you know, the larger it grows.");
        sayVoiced(laurana, "And the faster it recovers.");
        sayVoiced(laurana, "Do you know about spell binding?");
        bindingQuestion();
        return true;
    case 16:
        sayVoiced(laurana, "You are well schooled. Do you know about spell binding?");
        bindingQuestion();
        return true;
    case lauranatalk::Binding:
        sayVoiced(laurana, "Not people! Binding ties spells to your spell book.");
        sayVoiced(laurana, "The details escape me.");
        sayVoiced(laurana, "Ask the mages of the town.");
        end();
        return true;
    case lauranatalk::OnHisOwn:
        sayVoiced(laurana, "Then you are ready to learn on your own.");
        sayVoiced(laurana, "Good luck.");
        end();
        return true;
    default:
        // False means the number is not a step of this talk. Handled steps return true, even those
        // that end it.
        return false;
    }
}
