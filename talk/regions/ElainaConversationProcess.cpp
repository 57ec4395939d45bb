/*
 * Plays the gossip of two women whose mood follows two story flags. Entry 1 chooses between the
 * talk before the trial, the gloating after it and the apology, while entry 2 is chatter that
 * needs no answer. Most lines pass through byTurns, which hands them out alternately. The question
 * steps offer one another as replies, so the avatar can go round them until he excuses himself.
 */
#include "talk/regions/ElainaConversationProcess.h"

namespace elainatalk {

constexpr int TrialComplete = 195;
constexpr int JusticeCleansed = 249;
constexpr int WhenGuard = 717;
constexpr int AfterGuard = 718;

// The shared way out: every later question step offers this reply. Being constexpr, the name can
// also serve as a case label.
constexpr std::int32_t Excuse = 10;
constexpr const char* ExcuseMe = "Excuse me, ladies.";
constexpr const char* WhatTrial = "What trial?";
constexpr const char* WhenIsIt = "When is it?";
constexpr const char* IAm = "I am the Avatar.";
constexpr const char* WhatEvidence = "What evidence had the court against Zuriv?";
constexpr const char* Bowyer = "What about the bowyer?";

} // namespace elainatalk

ElainaConversationProcess::ElainaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ElainaConversationProcess");
    init({Npc, Teresa});
}

// The speaker follows from the position in the list alone, so adding or dropping one line in the
// middle swaps the speakers of all lines after it. Two lines running by the same woman need a
// separate call.
void ElainaConversationProcess::byTurns(std::initializer_list<const char*> lines, bool elainaFirst, bool staged)
{
    bool elaina = elainaFirst;
    for (const char* line : lines) {
        if (staged)
            says(elaina ? Npc : Teresa, line);
        else
            sayLineUnstaged(getParticipant(elaina ? 0 : 1), line);
        elaina = !elaina;
    }
}

bool ElainaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Flag 249 counts only once the trial is over: with 195 unset the talk goes to 13 whatever
        // 249 holds. With 195 alone it goes to 4, with both to 5.
        if (getFlag(elainatalk::TrialComplete))
            then(getFlag(elainatalk::JusticeCleansed) ? 5 : 4);
        else
            then(13);
        return true;
    case 2:
        // The chatter speaks of a verdict still to come, so it falls silent once the trial is
        // complete.
        if (getFlag(elainatalk::TrialComplete))
            end();
        else
            then(6);
        return true;
    case 6:
        // The last argument makes these lines unstaged. With five lines and Elaina first, she has
        // the first, third and fifth.
        byTurns({"The pirate woman was arrested for murder.", "What evidence is there?",
                 "If she is accused, she is guilty.", "Hanging, or the stake?", "She should burn."},
                true, false);
        end();
        return true;
    case 13:
        says(Teresa, "Hast thou come to see the trial?");
        // Steps 7, 8 and 9 each offer the other two and the excuse, but not themselves.
        reply(7, elainatalk::WhatTrial);
        reply(8, elainatalk::WhenIsIt);
        reply(9, elainatalk::IAm);
        offerChoices();
        return true;
    case 7:
        byTurns({"The pirate Zara is to be tried.", "Zora, not Zara.", "Zura, thou meanest.", "Or was it Zira?"});
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        reply(8, elainatalk::WhenIsIt);
        reply(9, elainatalk::IAm);
        offerChoices();
        return true;
    case 8:
        byTurns({"Later today. I hope for a burning.", "I would rather see a hanging.",
                 "A burning makes the convict suffer."});
        journalOnce(elainatalk::WhenGuard, "The pirate woman's trial is to be held in Thornwick later today.");
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        reply(9, elainatalk::IAm);
        reply(7, elainatalk::WhatTrial);
        offerChoices();
        return true;
    case 9:
        // Teresa must start, since the first line gives her own name. Of seven lines she has the
        // first, third, fifth and seventh, and Elaina the rest.
        byTurns({"I am Teresa, and this is Elaina.", "Greetings, Avatar.", "The Avatar? I doubt it.",
                 "A false one could join the pirate girl at the stake.", "Or was her name Zera?",
                 "He had better be telling the truth.", "Indeed."},
                false);
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        reply(7, elainatalk::WhatTrial);
        reply(8, elainatalk::WhenIsIt);
        offerChoices();
        return true;
    case 4:
        byTurns({"Greetings again.", "I am glad the pirate got what she deserved.", "Hanging would have been better.",
                 "Burning is better.", "Guilty anyhow.", "Wonderful.", "Next comes the nasty old bowyer."});
        journalOnce(elainatalk::AfterGuard, "Elaina and Teresa rejoice that Zuriv was condemned; the bowyer is next.");
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        // After the trial the same pattern holds with two questions: 11 and 12 lead to each other
        // or to the excuse.
        reply(11, elainatalk::WhatEvidence);
        reply(12, elainatalk::Bowyer);
        offerChoices();
        return true;
    case 11:
        byTurns({"Who?", "The pirate girl.", "She was very guilty.", "Very."});
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        reply(12, elainatalk::Bowyer);
        offerChoices();
        return true;
    case 12:
        // Teresa starts, so Elaina has only the middle line about the lawsuit.
        byTurns({"The bowyer sells faulty goods.", "He is being sued.", "How dangerous."}, false);
        reply(elainatalk::Excuse, elainatalk::ExcuseMe);
        reply(11, elainatalk::WhatEvidence);
        offerChoices();
        return true;
    case 5:
        byTurns({"We apologise for our behaviour.", "So do I.", "The town had become vicious.",
                 "We wanted witch hunts.", "We hope Zuriv is well, and thou too.",
                 "Thank thee for restoring the shrine,", "and justice."});
        end();
        return true;
    case elainatalk::Excuse:
        byTurns({"Goodbye.", "Goodbye."});
        end();
        return true;
    default:
        return false;
    }
}
