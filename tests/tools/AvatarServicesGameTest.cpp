// The player character's services in the game on the sample world: a spell finds the item the
// camera's target pick chose, a spell readied from the belt key pokes the top gump, an attack's
// dispel ends its own lasting spell, the ship mode's world-pointer switch drives the picks (and a
// game starts with them on whatever the game before left), and coins given to it go into its
// inventory as picked-up coins do, joining its gold.

#include "Gumps/GumpDispatcher.h"
#include "magic/MagicManager.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "npc/NPCRecord.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/InterfaceBar.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <gtest/gtest.h>

namespace {

class AvatarServicesGame : public SampleGame {};

constexpr int StoneSpell = 1;
constexpr int InvisibilitySpell = 26;
constexpr int KeyType = 573;
constexpr int CoinPileType = 908;

bool standing()
{
    return ScriptTargets::playerInWorld() && avatarControl && avatarCombatant() && magicManager;
}

// The outermost container of the item, or the item itself.
Item* outermost(Item* item)
{
    while (item && item->getContainer())
        item = item->getContainer();
    return item;
}

} // namespace

TEST_F(AvatarServicesGame, ASpellFindsTheChosenTargetAndTheBeltKeyPokesTheTopGump)
{
    Item* chosen = nullptr;
    Item* found = nullptr;
    bool aimed = false;
    GumpEvent poked;
    const Gump* top = nullptr;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing() || !gumpDispatcher)
                return true;
            if (!chosen) {
                chosen = createItemOfType(KeyType, gameApp->getAvatar()->getWorldPosition(), 0).get();
                gameViewWorld().followItem(chosen);
                found = avatarCombatant()->findSpellTarget(StoneSpell);
            }
            // Readied as the belt key readies it (flags 2); the body may still be busy landing.
            const int before = gumpDispatcher->pendingCount();
            avatarCombatant()->beginSpellAim(StoneSpell, 2);
            if (avatarCombatant()->spellId != StoneSpell)
                return frame < 600;
            aimed = true;
            top = gumpDispatcher->getTopGump();
            if (gumpDispatcher->pendingCount() > before)
                poked = gumpDispatcher->pending(gumpDispatcher->pendingCount() - 1);
            return false;
        },
        2000);
    ASSERT_NE(chosen, nullptr) << "the player character never stood in the world";
    EXPECT_EQ(found, chosen) << "the spell did not take the target the camera's pick chose";
    ASSERT_TRUE(aimed) << "the player character never took the spell";
    EXPECT_EQ(poked.type, GumpEvent::LeftUp) << "no button release was sent to the top gump";
    EXPECT_EQ(poked.target, top);
}

// A pick made before an aim (the last spell's target) is not the new aim's: the aim waits for a
// pick of its own and casts at that one.
TEST_F(AvatarServicesGame, AnAimedSpellWaitsForAPickOfItsOwn)
{
    enum { Start, Aiming, Chosen, Done } phase = Start;
    Item* earlier = nullptr;
    int aimFrames = 0;
    Item* foundWhileAiming = nullptr;
    bool castAtOnce = false;
    Process* cast = nullptr;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return true;
            switch (phase) {
            case Start:
                if (!earlier) {
                    earlier = createItemOfType(KeyType, gameApp->getAvatar()->getWorldPosition(), 0).get();
                    gameViewWorld().followItem(earlier);
                }
                getNpcRecord(0)->learnSpell(StoneSpell);
                getNpcRecord(0)->mana = getNpcRecord(0)->maxMana;
                avatarCombatant()->beginSpellAim(StoneSpell, 0);
                if (avatarCombatant()->spellId == StoneSpell)
                    phase = Aiming;
                return frame < 600;
            case Aiming:
                // The combat steps of these frames find no target and keep aiming.
                foundWhileAiming = avatarCombatant()->findSpellTarget(StoneSpell);
                if (!avatarCombatant()->isAimingSpell() && aimFrames > 0) {
                    castAtOnce = true;
                    return false;
                }
                if (++aimFrames < 30)
                    return true;
                gameViewWorld().targetChosen(earlier);
                phase = Chosen;
                return true;
            case Chosen:
                cast = avatarCombatant()->activeSpell();
                if (!cast)
                    return frame < 1200;
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        2000);
    ASSERT_NE(earlier, nullptr) << "the player character never stood in the world";
    ASSERT_GT(aimFrames, 0) << "the player character never took the spell";
    EXPECT_FALSE(castAtOnce) << "the aim cast at the pick made before it";
    EXPECT_EQ(foundWhileAiming, nullptr);
    EXPECT_EQ(phase, Done) << "the aim did not cast at its own pick";
}

TEST_F(AvatarServicesGame, AnAttacksDispelEndsTheCastersOwnLastingSpell)
{
    enum { Start, Casting, Done } phase = Start;
    bool ended = false;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return true;
            Item* avatar = gameApp->getAvatar();
            switch (phase) {
            case Start:
                getNpcRecord(0)->learnSpell(InvisibilitySpell);
                getNpcRecord(0)->mana = getNpcRecord(0)->maxMana;
                magicManager->castSpell(avatar, InvisibilitySpell, avatar, 1, -1, 0);
                phase = Casting;
                return true;
            case Casting:
                if (!magicManager->findActiveSpellByCaster(InvisibilitySpell, avatar))
                    return frame < 600;
                avatarCombatant()->dispelOwnSpell();
                ended = !magicManager->findActiveSpellByCaster(InvisibilitySpell, avatar);
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        2000);
    ASSERT_EQ(phase, Done) << "the spell never became active";
    EXPECT_TRUE(ended) << "the dispel left the caster's own spell running";
}

TEST_F(AvatarServicesGame, ShipModeSwitchesThePicksOffAndANewGameStartsWithThemOn)
{
    // As a game run before in this process could have left it.
    ViewState::pointerModeFlag = false;
    enum { Start, Sailing, Ashore } phase = Start;
    bool onAtStart = false, suppressedSailing = false, suppressedAshore = true;
    testsupport::runGameFrames(
        [&](int) {
            if (!standing() || !gameApp->viewState)
                return true;
            switch (phase) {
            case Start:
                onAtStart = ViewState::pointerModeFlag;
                avatarControl->enterShipMode();
                phase = Sailing;
                return true;
            case Sailing:
                // The camera hands the flag to the view state on its step.
                suppressedSailing = gameApp->viewState->isScripted();
                avatarControl->leaveShipMode();
                phase = Ashore;
                return true;
            default:
                suppressedAshore = gameApp->viewState->isScripted();
                return false;
            }
        },
        2000);
    ASSERT_EQ(phase, Ashore) << "the player character never stood in the world";
    EXPECT_TRUE(onAtStart) << "the game started with the pointer-mode flag another game left clear";
    EXPECT_TRUE(suppressedSailing) << "ship mode left the picks on";
    EXPECT_FALSE(suppressedAshore) << "leaving ship mode left the picks off";
}

TEST_F(AvatarServicesGame, GivenCoinsGoIntoTheInventoryAndJoinTheGold)
{
    // Read while the game runs: the items are gone with it.
    bool stood = false, sameGold = false, goldCarried = false;
    std::int32_t goldBefore = 0, goldAfter = 0;
    testsupport::runGameFrames(
        [&](int) {
            if (!standing())
                return true;
            stood = true;
            Item* avatar = gameApp->getAvatar();
            NPCRecord* record = getNpcRecord(0);
            // As picking one up gives it.
            gameViewWorld().setBarElementAvailable(InterfaceBar::Backpack);
            goldBefore = getAvatarGold(avatar);
            Item* firstPile = record->giveNewItem(CoinPileType);
            Item* secondPile = record->giveNewItem(CoinPileType);
            goldAfter = getAvatarGold(avatar);
            sameGold = firstPile && secondPile == firstPile;
            goldCarried = firstPile && outermost(firstPile) == avatar;
            return false;
        },
        2000);
    ASSERT_TRUE(stood) << "the player character never stood in the world";
    EXPECT_TRUE(sameGold) << "the second pile did not answer the gold it joined";
    EXPECT_TRUE(goldCarried) << "the coins are not in the inventory";
    // A pile of type 908 without a quantity holds its nominal 100 coins.
    EXPECT_EQ(goldAfter, goldBefore + 200);
}
