// Infernal Armor in the game on the sample world: the armour model (appearance 2567) has a node on
// each of the armour's 19 bones; grafted on the player character's model, the bones that model has
// fade in to the armour's full alpha.

#include "magic/MagicManager.h"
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

#include <memory>
#include <string>
#include <vector>

namespace {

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
                    notInModel.push_back(bone.name);
            npcTable[0].learnSpell(SpellInfernalArmor::SpellNumber);
            armour = dynamic_cast<SpellInfernalArmor*>(
                magicManager->castSpell(avatar, SpellInfernalArmor::SpellNumber, avatar, Spell::InstantCast, -1, 0));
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
        for (const char* name : {"LEFT_SHIN", "RIGHT_SHIN", "LEFT_THIGH", "RIGHT_THIGH", "PELVIS", "WAIST", "TORSO",
                                 "NECK", "HEAD", "LEFT_BICEP", "RIGHT_BICEP", "LEFT_FOREARM", "RIGHT_FOREARM"}) {
            const int alpha = wearer.boneAlpha(avatar, armour->getArmourInstance(), ArmourWearer::boneNumber(name));
            if (alpha < 0)
                missing.push_back(name);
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

} // namespace
