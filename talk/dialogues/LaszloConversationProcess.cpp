/*
 * Leads the talk from a first audience, through a bargain for the crystal ball, to the leader's
 * death. Flags 237 and 238 choose the opening on each visit: the introduction, a cool second
 * chance, or the question whether the ball has been brought. The bargaining menus are put together
 * from small helpers and loop until the player accepts or leaves. Once the ball is handed over,
 * the replies differ but all paths meet at step 29, and from there the steps run in a fixed line
 * to the end.
 */
#include "talk/dialogues/LaszloConversationProcess.h"

namespace {

constexpr int PriceNamed = 237;
constexpr int NoBusiness = 238;
constexpr int KnowsWhereBallIs = 458;
constexpr int BallJournal = 606;
constexpr int FateJournal = 607;
constexpr int BargainJournal = 608;
constexpr int Gold = 908;
constexpr int Reward = 10;

constexpr const char* WhoAreYou = "Who are you?";
constexpr const char* BroughtNothing = "I have brought nothing.";
constexpr const char* WhoIsMorganna = "Who is Morganna?";
constexpr const char* WhatFate = "What is this fate?";
constexpr const char* Respectfully = "With all due respect, I seek very important items.";

} // namespace

LaszloConversationProcess::LaszloConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("LaszloConversationProcess");
    init({Npc});
}

void LaszloConversationProcess::noBargain()
{
    // The reply leads to step 24, which still offers the way back into the bargain. Like the next
    // two helpers, this one only adds a choice and does not show the menu.
    addChoice(24, nullptr, "I'll not bargain with you.");
}

void LaszloConversationProcess::respectfully()
{
    addChoice(6, nullptr, Respectfully);
}

void LaszloConversationProcess::fate()
{
    addChoice(23, nullptr, WhatFate);
}

void LaszloConversationProcess::noBusiness()
{
    // Adds the way out and shows the menu, so it has to be the last helper a step calls. Choosing
    // it sets flag 238 in step 22.
    addChoice(22, nullptr, "I have no business here. Goodbye.");
    offerChoices();
}

bool LaszloConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    NPCRecord* laszlo = getParticipant(0);
    switch (current) {
    case 1:
        // Flag 238 matters only once the price is named. With 237 clear the result is 17, even if
        // the avatar walked out before. With 237 set and 238 clear he is asked for the ball in
        // step 18; with both set he starts over at 16, where the ball is not asked for.
        if (getFlag(PriceNamed))
            then(getFlag(NoBusiness) ? 16 : 18);
        else
            then(17);
        return true;
    case 100:
        // The remarks follow the same three states as step 1 but lead to no menu.
        if (!getFlag(PriceNamed))
            saysUnstaged(Npc, "Who is this pale fellow in chainmail?", true);
        else if (getFlag(NoBusiness))
            saysUnstaged(Npc, "So you come back to me after all.", true);
        else
            saysUnstaged(Npc, "You again, stranger.", true);
        end();
        return true;
    case 17:
        says(Npc, "Morganna foretold your coming. What have you brought me?");
        addChoice(4, nullptr, WhoAreYou);
        addChoice(5, nullptr, BroughtNothing);
        addChoice(32, nullptr, WhoIsMorganna);
        noBusiness();
        return true;
    case 4:
        says(Npc, "I am the Rom Baro, leader of the gypsies, a man of destiny whose fate was foretold.");
        says(Npc, "And what do you bring me?");
        addChoice(5, nullptr, BroughtNothing);
        fate();
        respectfully();
        addChoice(33, nullptr, WhoIsMorganna);
        noBusiness();
        return true;
    case 5:
        says(Npc, "One brings gifts to the Rom Baro.");
        addChoice(4, nullptr, WhoAreYou);
        respectfully();
        addChoice(34, nullptr, WhoIsMorganna);
        noBusiness();
        return true;
    case 32:
    case 33:
    case 34:
        says(Npc, "Morganna is our oldest and wisest fortune teller. Her sight has dimmed, but she was right about you.");
        // One answer serves three steps, and the number tells which menu the question came from:
        // 32 from the opening, 33 from step 4, 34 from step 5. The tests leave out what that
        // menu's own step has just answered. From 33, for example, the choices are nothing
        // brought, the fate, the respectful request and leaving; from 32 they are who he is,
        // nothing brought and leaving.
        if (current != 33)
            addChoice(4, nullptr, WhoAreYou);
        if (current != 34)
            addChoice(5, nullptr, BroughtNothing);
        if (current == 33)
            fate();
        if (current != 32)
            respectfully();
        noBusiness();
        return true;
    case 6:
        says(Npc, "You ask much and bring nothing. That is a show of disrespect.");
        says(Npc, "Tell me what you seek, and I will name what you must bring.");
        noBargain();
        // The respectful request comes here, and naming the lens leads on to step 13, the only
        // step that offers to ask for his price.
        addChoice(13, nullptr, "I need the blue lexicon lens.");
        noBusiness();
        return true;
    case 13:
        says(Npc, "And what else?");
        says(0, "The mantra and the sigil of sacrifice.");
        says(Npc, "Not without something my people need.");
        says(Npc, "The column near our camp has brought us nothing but suffering.");
        says(Npc, "Bring me what we need,");
        says(Npc, "and then we will talk of the lens.");
        addChoice(25, nullptr, "What is it that you need?");
        noBargain();
        fate();
        noBusiness();
        return true;
    case 24:
        says(Npc, "You respect nothing but yourself.");
        says(Npc, "Morganna says you need something from the Rom Baro. Will you change your mind?");
        fate();
        addChoice(13, nullptr, "I need the blue lens of the lexicon.");
        noBusiness();
        return true;
    case 23:
        says(Npc, "At my birth Morganna foretold that I would save my people.");
        journalOnce(FateJournal, "The Rom Baro claims that he was born to save his people.");
        noBargain();
        respectfully();
        noBusiness();
        return true;
    case 25:
        // Set before he speaks, so the introduction is over for good even if the player leaves at
        // this menu. Leaving then sets flag 238 as well, and the next visit opens at 16.
        setFlag(PriceNamed);
        says(Npc, "I need the Duskstone crystal ball. It sees the future and is never wrong. Bring it, then we talk about the lens.");
        addChoice(7, nullptr, "Where is this crystal ball?");
        noBargain();
        fate();
        noBusiness();
        return true;
    case 7:
        says(Npc, "A lich has taken it to the Duskstone mines.");
        setFlag(KnowsWhereBallIs);
        journalOnce(BallJournal, "A lich has taken the Duskstone crystal ball to the Duskstone mines.");
        addChoice(26, nullptr, "Very well, I'll bring you the crystal ball.");
        noBargain();
        fate();
        noBusiness();
        return true;
    case 26:
        says(Npc, "Then we have a bargain. Go well.");
        // Accepting wipes out an earlier walkout. Without this, a player who once left with no
        // business would be sent to step 16 on each return and never be asked for the ball.
        clearFlag(NoBusiness);
        setFlag(PriceNamed);
        journalOnce(BargainJournal, "The Rom Baro holds the blue lexicon lens and the sigil of sacrifice. First he wants "
                                    "the Duskstone crystal ball from the mines of Mawdeep.");
        end();
        return true;
    case 22:
        says(Npc, "You only think you have no business here. Come back with more respect.");
        setFlag(NoBusiness);
        end();
        return true;
    case 16:
        says(Npc, "So maybe you have more respect now.");
        noBargain();
        respectfully();
        noBusiness();
        return true;
    case 18:
        says(Npc, "Have you brought me the crystal ball?");
        // The ball is taken before the reward is discussed, so none of the later steps need to
        // check for it.
        if (hasItem(avatar, CrystalBall, 0)) {
            says(0, "Yes, I have it here.");
            addGesture(laszlo, NpcTakes, 1000);
            takeItem(avatar, CrystalBall, 0);
            then(9);
        } else {
            says(0, "No, not yet.");
            then(10);
        }
        return true;
    case 10:
        says(Npc, "I will not help you for nothing.");
        says(Npc, "Bring me the crystal ball, and I will help you.");
        end();
        return true;
    case 9:
        says(Npc, "How can I reward you? With gold?");
        addChoice(11, nullptr, "Gold, yes!");
        addChoice(12, nullptr, "No gold. Only the blue lens and the sigil.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "Thank you for the business.");
        addGesture(avatar, AvatarHandsOver, 1000);
        says(0, "One last favour.");
        says(Npc, "What is it?");
        says(0, "Let me put one question to the crystal ball.");
        // The 10 gold are an extra: this path goes on to the same question at step 29 as the
        // refusal of gold does.
        giveItemQuantity(avatar, Gold, Reward);
        then(29);
        return true;
    case 12:
        says(Npc, "I cannot give you these things. It is foretold that I die if I give away the sigil. What else can I offer?");
        // The reproach here and the threat below share step 28, so they get the same answer, and
        // that too ends in the question to the ball.
        addChoice(28, nullptr, "You gave me your word.");
        addChoice(29, nullptr, "Let me ask your crystal ball a single question.");
        addChoice(28, nullptr, "I should kill you, you lying cheat.");
        offerChoices();
        return true;
    case 28:
        says(Npc, "There must be something else.");
        says(0, "Then let me ask the ball a single question.");
        then(29);
        return true;
    case 29:
        says(Npc, "Very well. Ask.");
        says(0, "What will become of the gypsies if they refuse to help me find the lens and the sigil?");
        then(19);
        return true;
    case 19:
        // The event gets its own step between the question and his cry in step 20, so it is raised
        // before he reacts to what the ball shows.
        triggerItem(laszlo, 1);
        then(20);
        return true;
    case 20:
        says(Npc, "Lies! The ball shows lies!");
        says(0, "The ball never errs. You said so yourself.");
        says(Npc, "Then to save my people I must die.");
        says(Npc, "Just as Morganna foretold.");
        says(Npc, "What would you do, stranger?");
        says(0, "That is for your heart to decide.");
        says(0, "Is this not the city of sacrifice?");
        says(Npc, "It is. And I am its Rom Baro.");
        says(Npc, "I give my life for my people.");
        says(Npc, "My belongings I give to you.");
        says(Npc, "The chest in my wagon holds them.");
        says(Npc, "Here is the key to it.");
        addGesture(avatar, AvatarHandsOver, 1000);
        then(30);
        return true;
    case 30:
        says(Npc, "Restore virtue to Rerov, stranger.");
        // The key carries a tag besides its item number, and it is handed over before his last
        // words, while the talk is still sure to be running.
        giveItem(avatar, WagonKey, WagonKeyTag, 1);
        says(Npc, "Farewell, my people.");
        says(Npc, "May you live in better days.");
        journal("The crystal ball's vision made the Rom Baro give me the key to the chest in his wagon.");
        journal("The Rom Baro died, and Dureviriri's curse was fulfilled.");
        then(21);
        return true;
    case 21:
        saysUnstaged(Npc, "Aaaargh!", true);
        then(31);
        return true;
    case 31:
        // A second event, number 2, is raised after the death cry of step 21 and just before the
        // talk closes.
        triggerItem(laszlo, 2);
        end();
        return true;
    default:
        return false;
    }
}
