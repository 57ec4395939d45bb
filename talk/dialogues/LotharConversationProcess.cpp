/*
 * Runs the talk with the guard of the lift as numbered states. Each call of step() plays one: it
 * speaks, then names a follow-up with then(), offers replies whose first number is the state they
 * lead to, starts the fight, or ends. State 2 sorts the visit by quest flags and by whether the
 * avatar carries Gringolet. Without the sword the talk leads to the errand, a fight or a retreat;
 * with it, to news of Khelereth and then the fight.
 */
#include "talk/dialogues/LotharConversationProcess.h"

namespace lothartalk {

constexpr int KnowsAboutTamsin = 142;
constexpr int SwordQuest = 143;
// States 14 and 21 both call fightAvatar() but leave different flags: 14 sets this one, 21 sets
// 744. State 2 leads back to whichever state set the flag.
constexpr int FoughtAfterEntry = 484;
constexpr int FoughtAfterTalk = 744;

constexpr const char* Challenge = "I will challenge thee.";
constexpr const char* SwordWraith = "Thou art the Sword Wraith.";
constexpr const char* WillGo = "Very well, I will go.";
constexpr const char* IAmAvatar = "I am the Avatar.";
constexpr const char* Leave = "I think I'll leave.";
constexpr const char* LetPass = "I am on an important quest. Let me pass.";

} // namespace lothartalk

LotharConversationProcess::LotharConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LotharConversationProcess");
    init({Npc});
}

bool LotharConversationProcess::step(std::int32_t current)
{
    // Looked up on every call, so states 2 and 4 judge what the avatar carries at that moment, not
    // when the talk began.
    const bool hasSword = hasItem(avatarRecord(), Gringolet, 0);
    switch (current) {
    case 1:
        end();
        return true;
    case 2:
        // The order of the tests matters, because the quest flag stays set after a fight. With 143
        // and 744 both set the result is 21; with 143 alone it is 4.
        if (getFlag(lothartalk::FoughtAfterEntry)) {
            then(14);
        } else if (getFlag(lothartalk::FoughtAfterTalk)) {
            then(21);
        } else if (getFlag(lothartalk::SwordQuest)) {
            then(4);
        } else if (hasSword) {
            // Bringing the sword unasked counts as having the quest, so the introduction from
            // state 5 is skipped.
            setFlag(lothartalk::SwordQuest);
            then(15);
        } else {
            then(5);
        }
        return true;
    case 4:
        says("Thou hast returned.");
        // The quest flag alone does not open the way: without the sword, 16 turns him away and
        // leaves the flag set for another try.
        then(hasSword ? 15 : 16);
        return true;
    case 5:
        says("Halt! None may enter the lower depths.", 0);
        addReply(20, -1, "Who art thou?");
        addReply(18, -1, "Step aside or draw steel.");
        // Leaving is still free here, since 9 ends the talk with no flag and no fight. From state
        // 8 on, the leaving reply goes to 10 instead.
        addReply(9, -1, "I seem to be lost. I'll be going.");
        offerChoices();
        return true;
    case 6:
        says("I guard this lift. To pass, thou must challenge me.");
        says("Otherwise, leave this place.");
        addReply(8, -1, lothartalk::Challenge);
        addReply(7, -1, lothartalk::SwordWraith);
        addReply(9, -1, lothartalk::WillGo);
        offerChoices();
        return true;
    case 7:
        says("I was a swordsman, made undead by a lich: neither alive nor dead.");
        addReply(8, -1, lothartalk::Challenge);
        addReply(6, -1, lothartalk::LetPass);
        addReply(9, -1, lothartalk::WillGo);
        offerChoices();
        return true;
    case 8:
        says("Challenge me at thy peril. Only the Avatar could defeat me.");
        says("And only wielding Gringolet, the Ghost Sword.");
        addReply(12, -1, lothartalk::IAmAvatar);
        addReply(11, -1, "What is this sword?");
        addReply(10, -1, lothartalk::Leave);
        offerChoices();
        return true;
    case 9:
        says("A wise decision.");
        end();
        return true;
    // Reached from 8, 11 and 13. The only other way out of those three is the errand in 12, so
    // backing out there means a fight.
    case 10:
        says("A challenge has been issued. Thou mayst not leave.");
        then(21);
        return true;
    case 11:
        says("Gringolet is dreaded by spirits.");
        says("In the Avatar's hand it will be my doom.");
        addReply(12, -1, lothartalk::IAmAvatar);
        addReply(13, -1, "Thou must be confident, to tell me of this blade.");
        addReply(10, -1, lothartalk::Leave);
        offerChoices();
        return true;
    case 12:
        says("Then prove thy boast.");
        says("Go out of the dungeon to the south-western reach of the isle and find Gringolet.");
        says("Only the Avatar can wield it against me.");
        setFlag(lothartalk::SwordQuest);
        journal("The Sword Wraith bars the lift in Mawdeep. He wants the rest that only the Avatar can give, "
                "with Gringolet, found in the south-west of the island.");
        end();
        return true;
    case 13:
        says("Not confident, but hopeful.");
        says("I am a restless spirit bound by Khelereth to guard the lift; only final death from Gringolet "
             "releases me.");
        addReply(12, -1, lothartalk::IAmAvatar);
        addReply(10, -1, lothartalk::Leave);
        offerChoices();
        return true;
    case 14:
        setFlag(lothartalk::FoughtAfterEntry);
        fightAvatar();
        return true;
    case 15:
        says("I see thou carriest Gringolet.");
        says("Below lies the lich Khelereth, whom I once served.");
        says("He serves the Usurper without knowing it, and his companion will aid him.");
        // Written before the replies are offered, so the warning is recorded even if the avatar
        // chooses to fight at once.
        journal("Lothar warned me of the lich Khelereth below, and of his companion.");
        addReply(19, -1, "Who is his new companion?");
        addReply(17, -1, "Enough talk. Let us fight.");
        offerChoices();
        return true;
    case 16:
        says("Without the Ghost Sword the depths stay closed to thee.");
        end();
        return true;
    // Skips the news in 19, so flag 142 stays as it was. Because 21 sets 744, state 2 will not
    // lead back to 15 for a second chance.
    case 17:
        says("Rash.");
        says("I wished to help thee with knowledge; now we fight.");
        then(21);
        return true;
    case 18:
        then(8);
        return true;
    case 19:
        says("His companion is Tamsin, turned Scaleguard.");
        says("She serves the Usurper through Khelereth. She will seek thy life, but she can be turned back.");
        avatarSays("Thank thee, noble spirit.");
        says("It is revenge on Khelereth, not kindness.");
        says("The challenge still stands.");
        says("Guard thyself.");
        setFlag(lothartalk::KnowsAboutTamsin);
        journal("Tamsin is Khelereth's new companion, and she can be spared.");
        then(21);
        return true;
    case 20:
        says("I am Lothar, the Sword Wraith.");
        says("Whoever wishes may challenge me. None have passed.");
        addReply(8, -1, lothartalk::Challenge);
        addReply(7, -1, lothartalk::SwordWraith);
        addReply(6, -1, lothartalk::LetPass);
        offerChoices();
        return true;
    // States 10, 17 and 19 meet here, so a fight that grows out of the talk leaves flag 744
    // whichever way it came.
    case 21:
        setFlag(lothartalk::FoughtAfterTalk);
        fightAvatar();
        return true;
    case 100:
        says("None shall pass! Defend thyself!", 0);
        then(14);
        return true;
    default:
        return false;
    }
}
