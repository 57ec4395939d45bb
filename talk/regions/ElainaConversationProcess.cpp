#include "talk/regions/ElainaConversationProcess.h"

namespace {

constexpr int TrialComplete = 195;
constexpr int JusticeCleansed = 249;
constexpr int WhenGuard = 717;
constexpr int AfterGuard = 718;

constexpr std::int32_t Excuse = 10;
constexpr const char* ExcuseMe = "Excuse me, ladies.";
constexpr const char* WhatTrial = "What trial?";
constexpr const char* WhenIsIt = "When is it?";
constexpr const char* IAm = "I am the Avatar.";
constexpr const char* WhatEvidence = "What evidence had the court against Zuriv?";
constexpr const char* Bowyer = "What about the bowyer?";

} // namespace

ElainaConversationProcess::ElainaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ElainaConversationProcess");
    init({Npc, Teresa});
}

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
        if (getFlag(TrialComplete))
            then(getFlag(JusticeCleansed) ? 5 : 4);
        else
            then(13);
        return true;
    case 2:
        if (getFlag(TrialComplete))
            end();
        else
            then(6);
        return true;
    case 6:
        byTurns({"The pirate woman was arrested for murder.", "What evidence is there?",
                 "If she is accused, she is guilty.", "Hanging, or the stake?", "She should burn."},
                true, false);
        end();
        return true;
    case 13:
        says(Teresa, "Hast thou come to see the trial?");
        reply(7, WhatTrial);
        reply(8, WhenIsIt);
        reply(9, IAm);
        offerChoices();
        return true;
    case 7:
        byTurns({"The pirate Zara is to be tried.", "Zora, not Zara.", "Zura, thou meanest.", "Or was it Zira?"});
        reply(Excuse, ExcuseMe);
        reply(8, WhenIsIt);
        reply(9, IAm);
        offerChoices();
        return true;
    case 8:
        byTurns({"Later today. I hope for a burning.", "I would rather see a hanging.",
                 "A burning makes the convict suffer."});
        journalOnce(WhenGuard, "The pirate woman's trial is to be held in Thornwick later today.");
        reply(Excuse, ExcuseMe);
        reply(9, IAm);
        reply(7, WhatTrial);
        offerChoices();
        return true;
    case 9:
        byTurns({"I am Teresa, and this is Elaina.", "Greetings, Avatar.", "The Avatar? I doubt it.",
                 "A false one could join the pirate girl at the stake.", "Or was her name Zera?",
                 "He had better be telling the truth.", "Indeed."},
                false);
        reply(Excuse, ExcuseMe);
        reply(7, WhatTrial);
        reply(8, WhenIsIt);
        offerChoices();
        return true;
    case 4:
        byTurns({"Greetings again.", "I am glad the pirate got what she deserved.", "Hanging would have been better.",
                 "Burning is better.", "Guilty anyhow.", "Wonderful.", "Next comes the nasty old bowyer."});
        journalOnce(AfterGuard, "Elaina and Teresa rejoice that Zuriv was condemned; the bowyer is next.");
        reply(Excuse, ExcuseMe);
        reply(11, WhatEvidence);
        reply(12, Bowyer);
        offerChoices();
        return true;
    case 11:
        byTurns({"Who?", "The pirate girl.", "She was very guilty.", "Very."});
        reply(Excuse, ExcuseMe);
        reply(12, Bowyer);
        offerChoices();
        return true;
    case 12:
        byTurns({"The bowyer sells faulty goods.", "He is being sued.", "How dangerous."}, false);
        reply(Excuse, ExcuseMe);
        reply(11, WhatEvidence);
        offerChoices();
        return true;
    case 5:
        byTurns({"We apologise for our behaviour.", "So do I.", "The town had become vicious.",
                 "We wanted witch hunts.", "We hope Zuriv is well, and thou too.",
                 "Thank thee for restoring the shrine,", "and justice."});
        end();
        return true;
    case Excuse:
        byTurns({"Goodbye.", "Goodbye."});
        end();
        return true;
    default:
        return false;
    }
}
