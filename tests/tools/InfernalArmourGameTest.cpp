// Infernal Armor in the game on the sample world: the armour model (appearance 2567) has a node on
// each of the armour's 19 bones; grafted on the player character's model, the bones that model has
// fade in to the armour's full alpha. A game saved while the armour fades in or out and loaded
// again goes on with the fade, and the armour's end leaves the player character without armour
// nodes, light or fire walking.

#include "core/ProcessTable.h"
#include "core/RegistryName.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/Movesys.h"
#include "magic/MagicManager.h"
#include "magic/spells/FadeArmorProcess.h"
#include "scene/LightSource.h"
#include "shell/SaveGameManager.h"
#include "usecode/ItemLights.h"
#include "usecode/UsecodeWorld.h"
#include "scene/Element.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The player character learns and casts Infernal Armor on itself: the spell, or null when none ran.
SpellInfernalArmor* castArmour(Item* avatar)
{
    npcTable[0].learnSpell(SpellInfernalArmor::SpellNumber);
    return dynamic_cast<SpellInfernalArmor*>(
        magicManager->castSpell(avatar, SpellInfernalArmor::SpellNumber, avatar, Spell::InstantCast, -1, 0));
}

class InfernalArmourGame : public SampleGame {};

TEST_F(InfernalArmourGame, TheArmourModelHasItsNineteenBonesAndThoseOfTheHumanoidFadeIn)
{
    // The bone names come from the registry the sample texts write.
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;
    SpellInfernalArmor* armour = nullptr;
    int pid = -1;
    std::vector<std::string> missing, unfaded, notInModel;
    bool worn = false, modelChecked = false;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (!avatar || !magicManager || frame < 10)
            return frame < 3000;
        if (pid < 0) {
            std::unique_ptr<Element> model(getAppearanceElement(ArmourWearer::ArmourAppearance));
            modelChecked = model != nullptr;
            for (const ArmourWearer::Bone& bone : ArmourWearer::bones)
                if (model && !model->findNode(ArmourWearer::boneNumber(bone.name), nullptr, 0))
                    notInModel.push_back(bone.name.text());
            armour = castArmour(avatar);
            if (!armour)
                return false;
            pid = armour->getPid();
            return true;
        }
        if (getProcess(pid) != armour || !armour->getArmourInstance())
            return frame < 3000;
        // The humanoid's bones take the armour; the fade ends with all of them at its full alpha.
        missing.clear();
        unfaded.clear();
        ArmourWearer& wearer = ArmourWearer::get();
        for (const RegistryName name :
             std::initializer_list<RegistryName>{"LEFT_SHIN", "RIGHT_SHIN", "LEFT_THIGH", "RIGHT_THIGH", "PELVIS",
                                                 "WAIST", "TORSO", "NECK", "HEAD", "LEFT_BICEP", "RIGHT_BICEP",
                                                 "LEFT_FOREARM", "RIGHT_FOREARM"}) {
            const int alpha = wearer.boneAlpha(avatar, armour->getArmourInstance(), ArmourWearer::boneNumber(name));
            if (alpha < 0)
                missing.push_back(name.text());
            else if (alpha != ArmourWearer::FullAlpha)
                unfaded.push_back(std::string(name) + " " + std::to_string(alpha));
        }
        worn = missing.empty() && unfaded.empty();
        return !worn && frame < 3000;
    }, 3000);
    ASSERT_GE(pid, 0) << "the armour was not cast";
    EXPECT_TRUE(modelChecked) << "no armour model";
    EXPECT_TRUE(notInModel.empty()) << "the armour model has no node on " << ::testing::PrintToString(notInModel);
    EXPECT_TRUE(missing.empty()) << "no armour node on " << ::testing::PrintToString(missing);
    EXPECT_TRUE(unfaded.empty()) << "not faded in: " << ::testing::PrintToString(unfaded);
    EXPECT_TRUE(worn);
}

// The nodes grafted onto the item's model under an instance number (the armour's).
int graftedNodes(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = world ? world->element(item) : nullptr;
    int count = 0;
    for (ElementInstance* node = model ? model->root() : nullptr; node; node = node->flatNext)
        count += node->instance != 0 ? 1 : 0;
    return count;
}

bool fadeRunning()
{
    for (int i = 0; i < processTable().getRunListCount(); ++i) {
        const Process* process = getProcess(processTable().getRunListPid(i));
        if (process && !process->hasFlag(Process::FlagTerminated) && process->getProcType() == FadeArmorProcess::ProcType)
            return true;
    }
    return false;
}

bool fireFooted(Item* item)
{
    auto* feet = dynamic_cast<HumanoidMoveCon*>(movementControllerOf(item));
    return feet && feet->fireFooted();
}

// Saved while the armour fades in, the loaded game fades it in to its full light and, at the
// spell's end, out and off; saved while it fades out, the loaded game fades it out and off.
class InfernalArmourSavedInAFade : public SampleGame, public ::testing::WithParamInterface<bool> {};

TEST_P(InfernalArmourSavedInAFade, TheLoadedGameEndsWithoutTheArmour)
{
    std::filesystem::create_directories(game_.file("savegame"));
    const bool fadingIn = GetParam();
    enum Step { Cast, Wearing, Saved, Loaded, Ending, Done } step = Cast;
    int pid = -1;
    std::array<int, 3> loadedLight{};
    bool wornAfterLoad = false;
    int nodesAtTheEnd = -1;
    bool lightAtTheEnd = true, fireAtTheEnd = true;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (!avatar || !magicManager || frame < 10)
            return frame < 3000;
        auto* armour = dynamic_cast<SpellInfernalArmor*>(pid >= 0 ? getProcess(pid) : nullptr);
        switch (step) {
        case Cast:
            armour = castArmour(avatar);
            if (!armour)
                return false;
            pid = armour->getPid();
            step = Wearing;
            return true;
        case Wearing:
            // The fade-in runs from the step that grafts the armour on; once it is over, the
            // spell's end starts the fade-out.
            if (!armour || !armour->getArmourInstance() || (armour->getFadeProcessPid() != -1) != fadingIn)
                return frame < 3000;
            if (!fadingIn)
                armour->fail();
            if (!fadeRunning())
                return false;
            SaveGameManager::requestQuickSave(0, 0x20);
            step = Saved;
            return true;
        case Saved:
            SaveGameManager::requestQuickLoad(0, 0x20);
            step = Loaded;
            return true;
        case Loaded:
            if (fadeRunning())
                return frame < 3000;
            if (fadingIn) {
                if (const LightSource* light = ItemLights::find(avatar))
                    loadedLight = {light->getColour()[0], light->getColour()[1], light->getColour()[2]};
                wornAfterLoad = graftedNodes(avatar) > 0 && fireFooted(avatar);
                if (!armour)
                    return false;
                armour->fail();
                step = Ending;
                return true;
            }
            step = Done;
            break;
        case Ending:
            if (fadeRunning())
                return frame < 3000;
            step = Done;
            break;
        default:
            break;
        }
        nodesAtTheEnd = graftedNodes(avatar);
        lightAtTheEnd = ItemLights::find(avatar) != nullptr;
        fireAtTheEnd = fireFooted(avatar);
        return false;
    }, 3000);
    ASSERT_EQ(step, Done) << "stopped at step " << step;
    if (fadingIn) {
        EXPECT_TRUE(wornAfterLoad) << "the loaded armour was not worn";
        EXPECT_EQ(loadedLight, (std::array<int, 3>{ArmourWearer::LitRed, ArmourWearer::LitGreen, ArmourWearer::LitBlue}))
            << "the light did not come to its full colour";
    }
    EXPECT_EQ(nodesAtTheEnd, 0) << "armour nodes stay on the player character";
    EXPECT_FALSE(lightAtTheEnd) << "the armour's light stays on";
    EXPECT_FALSE(fireAtTheEnd) << "the player character still walks on fire";
}

INSTANTIATE_TEST_SUITE_P(Fades, InfernalArmourSavedInAFade, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SavedInTheFadeIn" : "SavedInTheFadeOut");
                         });

} // namespace
