// What a book does to the running game around it (the game's book host): opening one while a spell
// waits for its target cancels the spell and ends the camera's targeting; while it is open the
// avatar control is off and the movement-speed command, given or keyed in the book, flips walking
// and running; closing a book read from an item runs that item's trigger 1, unless the item went
// while the book was open.

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "magic/MagicManager.h"
#include "magic/SpellInfo.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/BookHost.h"
#include "ui/JournalBook.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using BookHostGame = SampleGame;

constexpr int MarkerFlag = 494;
constexpr int Almanac = 826;
constexpr int Scroll = 2165;

// The first spell that is aimed at a target (not at the caster), 0 when none.
int targetedSpell()
{
    for (int spell = 1; spell <= AvatarCombatant::spellCount && magicManager; ++spell)
        if (const SpellInfo* info = magicManager->getSpellInfo(spell);
            info && info->targetMode != AvatarCombatant::selfTargetMode)
            return spell;
    return 0;
}

} // namespace

TEST_F(BookHostGame, OpeningABookCancelsTheReadiedSpellAndTheBookHoldsTheAvatarControl)
{
    enum { Start, Readied, Opened, Toggled, Done } phase = Start;
    int spell = 0, walking = -1;
    bool scriptedBefore = false, scriptedAfter = true, controlWhileOpen = true, controlAfter = false;
    int spellAfter = 0;
    testsupport::runGameFrames(
        [&](int frame) {
            AvatarCombatant* combatant = avatarCombatant();
            CameraController* camera = gameApp ? gameApp->camera : nullptr;
            if (!ScriptTargets::playerInWorld() || !combatant || !camera || !avatarControl || !usecodeWorld())
                return true;
            switch (phase) {
            case Start:
                spell = targetedSpell();
                if (!spell)
                    return false;
                // The body may still be busy landing: ask again until the spell is taken.
                usecodeWorld()->readyAvatarSpell(spell, 0);
                if (combatant->spellId != spell)
                    return frame < 600;
                scriptedBefore = camera->isScripted();
                phase = Readied;
                return true;
            case Readied:
                if (!openJournal())
                    return false;
                spellAfter = combatant->spellId;
                scriptedAfter = camera->isScripted();
                controlWhileOpen = ViewState::pointerModeFlag;
                // The book's movement-speed command, as its key gives it.
                walking = avatarControl->walkToggle;
                BookHost::current().toggleMovementSpeed();
                phase = avatarControl->walkToggle != walking ? Toggled : Opened;
                closeJournal();
                return true;
            case Toggled:
                controlAfter = ViewState::pointerModeFlag;
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    ASSERT_NE(spell, 0) << "no spell aimed at a target";
    ASSERT_NE(phase, Start) << "the avatar never took the spell";
    EXPECT_TRUE(scriptedBefore) << "a targeted spell's camera targeting did not start";
    EXPECT_EQ(spellAfter, -1) << "the book left the spell readied";
    EXPECT_FALSE(scriptedAfter) << "the book left the camera in its targeting";
    EXPECT_FALSE(controlWhileOpen) << "the avatar control stayed on while the book was open";
    EXPECT_NE(phase, Opened) << "the movement-speed command did not flip walking while the book was open";
    EXPECT_TRUE(controlAfter) << "closing the book did not give the avatar control back";
    EXPECT_EQ(phase, Done);
}

// The movement-speed key (Tab in the sample key map), pressed while the journal is open, goes
// through the gump dispatcher to the book and from it to the book host: walking and running flip
// once and the book stays open.
TEST_F(BookHostGame, TheMovementSpeedKeyInAnOpenBookFlipsWalking)
{
    int walking = -1, after = -1;
    bool openAfter = false;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!ScriptTargets::playerInWorld() || !avatarControl || !gumpDispatcher)
                return frame < 3000;
            if (!openJournal())
                return false;
            walking = avatarControl->walkToggle;
            GumpEvent tab(GumpEvent::Key, 0, 0, 0, nullptr, nullptr, 0);
            tab.key = 0x09;
            tab.modifiers = GumpEvent::Press;
            gumpDispatcher->postNotify(tab);
            gumpDispatcher->run();
            after = avatarControl->walkToggle;
            openAfter = currentBook != nullptr;
            closeJournal();
            return false;
        },
        3000);
    ASSERT_NE(walking, -1) << "the journal did not open";
    EXPECT_TRUE(openAfter) << "the key closed the book";
    EXPECT_EQ(after, walking ^ 1) << "the key in the open book did not flip walking once";
}

TEST_F(BookHostGame, ClosingABookRunsItsItemsTrigger1UnlessTheItemWent)
{
    enum { Start, AlmanacOpen, AlmanacGone, ScrollOpen, Done } phase = Start;
    int phaseFrame = 0;
    int flagAfterGone = -1, flagAfterScroll = -1;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!ScriptTargets::playerInWorld())
                return true;
            switch (phase) {
            case Start: {
                Item* almanac = ScriptTargets::nearestShown(Almanac);
                if (!almanac)
                    return frame < 600;
                gameViewWorld().useItem(almanac);
                phase = AlmanacOpen;
                phaseFrame = frame;
                return true;
            }
            case AlmanacOpen: {
                if (!currentBook)
                    return frame < phaseFrame + 600;
                // The almanac goes while its book is open: closing must not touch it.
                ItemHandle bound = currentBook->boundItem;
                EXPECT_EQ(bound.destroy(), 1);
                closeJournal();
                phase = AlmanacGone;
                return true;
            }
            case AlmanacGone: {
                flagAfterGone = GlobalFlags::get(MarkerFlag);
                Item* scroll = ScriptTargets::nearestShown(Scroll);
                if (!scroll)
                    return false;
                gameViewWorld().useItem(scroll);
                phase = ScrollOpen;
                phaseFrame = frame;
                return true;
            }
            case ScrollOpen:
                if (!currentBook)
                    return frame < phaseFrame + 600;
                closeJournal();
                flagAfterScroll = GlobalFlags::get(MarkerFlag);
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    EXPECT_EQ(flagAfterGone, 0) << "the trigger of an item that went ran when its book closed";
    EXPECT_EQ(flagAfterScroll, 2) << "closing the scroll did not run its trigger 1";
    EXPECT_EQ(phase, Done);
}
