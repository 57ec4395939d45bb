/*
 * Plays a branching parley that ends in a fight or an alliance, and the short scenes that follow
 * the alliance. Entry 100 leads into the menus from entry 11; refusals and insults end at
 * fightAvatar, while accepting twice sets a flag and closes the talk. Entries 101 to 106 stand
 * apart from the menus and are started from outside, the last two finishing with a trigger on her.
 */
#include "talk/dialogues/ZeroririConversationProcess.h"

#include "talk/TalkWorld.h"

namespace {

constexpr int HelpingZeroriri = 442;

constexpr const char* Refuse = "I refuse thee, serpent.";
constexpr const char* Maybe = "Maybe thou art right.";

} // namespace

ZeroririConversationProcess::ZeroririConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ZeroririConversationProcess");
    init({Npc});
}

// Shared by entries 15 and 7, so both routes hear the same terms. It stages lines only: the caller
// must add the replies and call offerChoices.
void ZeroririConversationProcess::offer()
{
    says("The Scaleguard obey me.");
    says("My dragons and thy strength could defeat even the Usurper.");
    says("Lord Harrowmere is as good as dead.");
    says("Join me and rule Esterwold.");
}

bool ZeroririConversationProcess::step(std::int32_t current)
{
    // Set before the switch so that it holds whichever entry the process is started or resumed at.
    minCameraDistance = MinDistance;
    switch (current) {
    case 100:
        saysUnstaged(Npc, "I expected thee, Avatar.", false);
        then(11);
        return true;
    case 11: {
        TalkWorld& world = TalkWorld::get();
        // Either hook may be unset, so each is tested before use. The state is restored only if a
        // scripted camera is running, and before her first menu is staged.
        if (world.scriptedCameraRunning && world.scriptedCameraRunning() && world.restoreScriptedCameraState)
            world.restoreScriptedCameraState();
        says("The Usurper warned me that thou wouldst come.");
        says("Dost thou hope to defeat me without an army?");
        says("Admirable, or amusing. An error thou wilt pay for.");
        reply(4, "I am not the Avatar. Sorry. Goodbye.");
        reply(14, "Dost thou work for the Usurper?");
        reply(6, "I expect to kill thee.");
        offerChoices();
        return true;
    }
    case 4:
        says("A coward. I must kill thee.");
        then(12);
        return true;
    case 14:
        says("Not for him. With him, as it suits me.");
        says("I have a proposition for thee.");
        reply(4, "I only want to leave.");
        reply(15, "What proposition?");
        reply(16, "I have heard enough. Prepare to die.");
        offerChoices();
        return true;
    case 15:
        offer();
        // Only this route writes the journal line, because here she has already spoken of working
        // with the Usurper; entry 7 reaches the offer without that answer.
        journal("Zeroriri works with the Usurper, and offered me an alliance against him.");
        reply(8, Refuse);
        // Maybe commits to nothing: it leads to entry 9, where the avatar can still refuse and
        // fight.
        reply(9, Maybe);
        offerChoices();
        return true;
    case 16:
        says("Confidence is not enough.");
        says("I had hoped for an ally.");
        then(12);
        return true;
    case 6:
        says("I find thee amusing.");
        says("Perhaps we can come to terms.");
        reply(7, "No. For Esterwold I will kill thee.");
        reply(5, "Talk, or fight?");
        offerChoices();
        return true;
    case 5:
        says("Such impudence from a human. Thou diest now.");
        then(12);
        return true;
    case 7:
        offer();
        reply(8, Refuse);
        reply(9, Maybe);
        offerChoices();
        return true;
    case 9:
        says("I offer thee salvation and power.");
        says("Lay down thy sword and join me.");
        reply(8, Refuse);
        reply(10, "Yes, I will.");
        offerChoices();
        return true;
    case 10:
        // The flag is the one lasting record of the alliance, and no fight starts on this path.
        setFlag(HelpingZeroriri);
        end();
        return true;
    // Entry 8 is a refusal of the offer and goes straight to the fight; entries 4, 5 and 16 speak
    // their last words first and come here as 12. Neither calls end() itself, leaving the close to
    // fightAvatar.
    case 8:
    case 12:
        fightAvatar();
        return true;
    case 101:
        saysUnstaged(Npc, "I knew thou wouldst see the wisdom of my offer.", false);
        end();
        return true;
    case 102:
        saysUnstaged(Npc, "Come closer.", false);
        end();
        return true;
    case 103:
        saysUnstaged(Npc, "The virtuous Avatar was as easy to seduce as any human.", false);
        end();
        return true;
    case 104:
        saysUnstaged(Npc, "Humans are weak of mind and body. Too late thou seest thine error.", false);
        end();
        return true;
    // Entries 105 and 106 share their last line and both continue to 13, unlike 101 to 104, which
    // end without a trigger.
    case 105:
        saysUnstaged(Npc, "Thou hast an eternity to regret it.", false);
        saysUnstaged(Npc, "Farewell, great Avatar.", false);
        then(13);
        return true;
    case 106:
        saysUnstaged(Npc, "Farewell, great Avatar.", false);
        then(13);
        return true;
    case 13:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
}
