/*
 * Runs a statue's talk as a ring of questions, with the blessing as a separate scene. State 2
 * opens the ring at 4 until BlessingDone is set, and afterwards gives one line and ends. States 6,
 * 7 and 8 lead back to one another until the avatar gives thanks, which goes to 5. State 100, to
 * which no other state leads, gives the blessing and sets the flag.
 */
#include "talk/dialogues/SentinelConversationProcess.h"

namespace {

constexpr const char* AskDuzaruz = "Dost thou know anything of Duzaruz?";
constexpr const char* AskVorlasse = "What has happened to Vorlasse?";
constexpr const char* AskTemple = "What is the Temple of Souls?";
constexpr const char* Thanks = "My thanks. I must leave.";

} // namespace

SentinelConversationProcess::SentinelConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("SentinelConversationProcess");
    init({Npc});
}

void SentinelConversationProcess::says(const char* text)
{
    speak(getParticipant(0), text);
}

bool SentinelConversationProcess::step(std::int32_t current)
{
    // Set ahead of the switch because a talk can open in state 2 or in state 100, and the distance
    // must hold from the first line of either.
    minCameraDistance = 1200.0f;
    switch (current) {
    case 2:
        if (getFlag(BlessingDone)) {
            says("Go with my blessing, Avatar.");
            end();
        } else {
            then(4);
        }
        return true;
    case 4:
        says("I watched over Vorlasse until the columns destroyed it.");
        says("I know thee to be worthy. How may I serve thee?");
        addReply(7, -1, AskDuzaruz);
        addReply(6, -1, AskVorlasse);
        addReply(5, -1, Thanks);
        offerChoices();
        return true;
    case 5:
        says("Before thou goest on, stand in the palm of my hand and receive my blessing.");
        end();
        return true;
    case 6:
        says("The Usurper laid Vorlasse to waste.");
        // Each answer leaves out the question just asked. The Temple is offered from 6 and 7 but
        // not in the greeting at 4.
        addReply(8, -1, AskTemple);
        addReply(7, -1, AskDuzaruz);
        addReply(5, -1, Thanks);
        offerChoices();
        return true;
    case 7:
        says("Duzaruz, champion of spirituality, entered the Temple of Souls years ago and never came out.");
        says("He is in danger. Hurry.");
        // The ring can bring the avatar here again from 4, 6 or 8; the guard keeps the journal to
        // one entry.
        addJournalEntryOnce(DuzaruzGuard,
                            makeUiLine("The Sentinel told me Duzaruz entered the Temple of Souls and never returned."),
                            false);
        addReply(8, -1, AskTemple);
        addReply(6, -1, AskVorlasse);
        addReply(5, -1, Thanks);
        offerChoices();
        return true;
    case 8:
        says("The Temple is a gate to the nether world, where spirits seek what they have lost.");
        addReply(7, -1, AskDuzaruz);
        addReply(6, -1, AskVorlasse);
        addReply(5, -1, Thanks);
        offerChoices();
        return true;
    case 100:
        // This state does not test the flag, so starting it again repeats the spoken lines, while
        // the journal entry stays single through its own guard, 377.
        setFlag(BlessingDone);
        says("Receive my blessing: the Mantra of Spirituality is ae.");
        says("Use it well.");
        // The journal gives the same mantra as the spoken line, so a change to one needs the
        // other.
        addJournalEntryOnce(KnowsSpiritualityMantra,
                            makeUiLine("The Sentinel blessed me with the Mantra of Spirituality: ae."), false);
        end();
        return true;
    default:
        return false;
    }
}
