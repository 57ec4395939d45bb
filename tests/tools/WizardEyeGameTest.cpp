// The Wizard Eye in the game on the sample world: cast through the script's cast word, the player
// steers NPC 234 from above the player character, the camera following it in its mode 1 with the
// view scripted, the bar and the mouse pointer out of the way and no save written; when the spell
// is ended, control, camera, view, pointer and bar come back and the eye goes home.

#include "magic/MagicManager.h"
#include "magic/spells/SpellWizardEye.h"
#include "npc/AvatarControl.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/MessageQueue.h"
#include "scene/MousePointer.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class WizardEyeGame : public SampleGame {};

Vector3 positionOf(const Item* item)
{
    const WorldPoint p = item->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

float flatDistance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

void forwardKey(bool down)
{
    win::postMessage(gameApp->getWindow(), down ? win::WM_KEYDOWN : win::WM_KEYUP, 0x57,
                     down ? 0x00110001 : static_cast<win::LPARAM>(0xC0110001u));
}

TEST_F(WizardEyeGame, ThePlayerSteersTheEyeAndGetsEverythingBackWhenItEnds)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    testsupport::writeWholeFile(game_.file("default.kmp"), texts.keymapText());
    SaveGameManager::setMessageSink([](const char*) {});

    struct Before {
        int barMode = -1;
        int cursorMode = -1;
        Vector3 eyeHome;
    } before;
    bool sentOut = false, steered = false, refused = false, ended = false;
    Vector3 eyeStart, avatarAt;
    int phase = 0, phaseFrame = 0;
    Vector3 lastEyeAt{};
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        GameViewGump* view = gameViewGump();
        if (!avatar || !view || !view->interfaceBar || !gameApp->pointer)
            return frame < 3000;
        Item* eye = npcData->liveItem(SpellWizardEye::EyeNpc);
        switch (phase) {
        case 0:  // the player character stands in the world: the cast
            if (frame < 10)
                break;
            before.barMode = view->interfaceBar->getMode();
            before.cursorMode = gameApp->pointer->cursorMode;
            before.eyeHome = Vector3(static_cast<float>(npcTable[SpellWizardEye::EyeNpc].positionX),
                                     static_cast<float>(npcTable[SpellWizardEye::EyeNpc].positionY), 0.0f);
            // Cast instantly: the eye stays out for 30 seconds of game time unless ended sooner.
            npcTable[0].learnSpell(SpellWizardEye::SpellNumber);
            magicManager->castSpell(avatar, SpellWizardEye::SpellNumber, avatar, 1, -1, 0);
            phase = 1;
            break;
        case 1:  // the eye goes out
            if (!GlobalFlags::get(SpellWizardEye::EyeOutFlag) || !eye || avatarControl->controlledObject() != eye)
                break;
            sentOut = true;
            eyeStart = positionOf(eye);
            avatarAt = positionOf(avatar);
            // Placed on the caster, the eye's body is pushed out of the caster's.
            EXPECT_LT(flatDistance(eyeStart, avatarAt), 128.0f) << "the eye did not start at the caster";
            EXPECT_EQ(gameApp->worldView->cameraMode(), 1);
            EXPECT_TRUE(gameApp->viewState->isScripted());
            EXPECT_EQ(gameApp->pointer->cursorMode, 0);
            EXPECT_EQ(view->interfaceBar->getMode(), 2) << "the bar is still shown";
            EXPECT_EQ(gameApp->cameraSubject(), eye);
            // A save while the eye is out is refused and writes nothing.
            SaveGameManager::save(3, "eye", "eye");
            refused = !std::filesystem::exists(game_.file("savegame/q7game3.sav"));
            forwardKey(true);
            phase = 2;
            phaseFrame = frame;
            break;
        case 2:  // the forward key moves the eye, and the camera follows it
            if (frame - phaseFrame < 600 && (!eye || flatDistance(positionOf(eye), eyeStart) < 40.0f))
                break;
            forwardKey(false);
            phase = 21;
            phaseFrame = frame;
            break;
        case 21:  // the key is up: once the eye stands still the camera has caught up with it
            if (eye && frame - phaseFrame < 120 && flatDistance(positionOf(eye), lastEyeAt) > 0.5f) {
                lastEyeAt = positionOf(eye);
                break;
            }
            if (frame - phaseFrame < 3)
                break;
            if (eye) {
                const Vector3 at = positionOf(eye);
                steered = flatDistance(at, eyeStart) >= 40.0f;
                EXPECT_LT(flatDistance(positionOf(avatar), avatarAt), 2.0f) << "the player character moved too";
                // The first-person camera looks from the eye's head.
                EXPECT_LT(flatDistance(gameApp->worldView->eye(), at), flatDistance(gameApp->worldView->eye(), avatarAt))
                    << "the camera does not follow the eye";
            }
            magicManager->endAvatarSpells();
            phase = 3;
            phaseFrame = frame;
            break;
        case 3:  // ended, then destroyed in the scheduler's next pass
            if (GlobalFlags::get(SpellWizardEye::EyeOutFlag)) {
                if (frame - phaseFrame > 600)
                    return false;
                break;
            }
            phase = 4;
            break;
        case 4:  // a camera update later
            ended = true;
            EXPECT_EQ(avatarControl->controlledObject(), avatar);
            EXPECT_EQ(gameApp->cameraSubject(), avatar);
            EXPECT_EQ(gameApp->worldView->cameraMode(), 2);
            EXPECT_FALSE(gameApp->viewState->isScripted());
            EXPECT_EQ(gameApp->pointer->cursorMode, before.cursorMode);
            EXPECT_EQ(view->interfaceBar->getMode(), before.barMode);
            EXPECT_EQ(SaveGameManager::saveLockCount, 0);
            EXPECT_FALSE(avatar->flags() & 0x2) << "the caster's solid flag came back";
            EXPECT_EQ(npcTable[SpellWizardEye::EyeNpc].positionX, static_cast<int>(before.eyeHome.x));
            EXPECT_EQ(npcTable[SpellWizardEye::EyeNpc].positionY, static_cast<int>(before.eyeHome.y));
            return false;
        }
        return frame < 4000;
    }, 4000);
    SaveGameManager::setMessageSink(nullptr);
    EXPECT_TRUE(sentOut) << "the eye never went out";
    EXPECT_TRUE(refused) << "the game was saved while the eye was out";
    EXPECT_TRUE(steered) << "the forward key did not move the eye";
    EXPECT_TRUE(ended) << "the eye's end did not give everything back";
}

} // namespace
