// Spells across the game's own save and load (slot 0) and across a map change, in the game on the
// sample world: the player character's lasting spells go on after a map change; one whose end
// callback already ran at its cast does not report its end again into a later cast; the Light's glow
// keeps its size; and Levitate's column and cushion stay as shown as they were.

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofParticleDesc.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "shell/GameApp.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameViewWorld.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace spellroundtrip {

constexpr int InvisibilitySpell = 26;
constexpr int LightSpell = 7;
constexpr int LevitateSpell = 22;
constexpr int LightGlowType = 4254;
constexpr int MarkerType = 1134;
constexpr int ShoreArrivalTag = 7001;

bool standing()
{
    return ScriptTargets::playerInWorld() && avatarControl && avatarCombatant() && magicManager;
}

// The lake shore's arrival point on map 1.
Vector3 shoreArrival()
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return {};
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (map.number == 1 && item.type == MarkerType && item.tag == ShoreArrivalTag)
                return Vector3::fromInts(item.x, item.y, item.z);
    return {};
}

enum class Way { Stay, SaveAndLoad, MapChange };

const char* nameOf(Way way)
{
    return way == Way::Stay ? "Stay" : way == Way::SaveAndLoad ? "SaveAndLoad" : "MapChange";
}

// One crossing made through the game's own steps, stepped once a frame: nothing, the quick save of
// slot 0 and its load, or a map change to the lake shore. Answers true once the game stands on the
// far side: nothing pending, no map change running, the player character in the world and a few
// frames run there (a carried spell comes back a frame after the change).
class Crossing {
public:
    Crossing(Way way, const Vector3& shore) : way_(way), shore_(shore) {}

    bool step()
    {
        const bool busy = SaveGameManager::quickSavePending || SaveGameManager::loadPending || gameApp->inMapChange ||
                          !standing();
        switch (phase_) {
        case 0:
            if (way_ == Way::SaveAndLoad)
                SaveGameManager::requestQuickSave(0, 0x20);
            else if (way_ == Way::MapChange)
                gameApp->changeMap(1, nullptr, false, &shore_, nullptr, false);
            phase_ = way_ == Way::SaveAndLoad ? 1 : 2;
            return false;
        case 1:
            if (busy)
                return false;
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase_ = 2;
            return false;
        default:
            settled_ = busy ? 0 : settled_ + 1;
            return settled_ >= 5;
        }
    }

private:
    Way way_;
    Vector3 shore_;
    int phase_ = 0;
    int settled_ = 0;
};

// A running particle drawn as the type with an item of its own, or null.
PoofEmitter* particleOfType(int type)
{
    for (int i = 0; i < Poof::TableSize; ++i)
        if (PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->itemType == type && Item::isLive(e->item.get()))
            return e;
    return nullptr;
}

// The alpha of each model the running particles hang on a shown item, by the model's appearance.
std::map<int, int> hungModelAlphas()
{
    std::map<int, int> alphas;
    for (int i = 0; i < Poof::TableSize; ++i) {
        const PoofEmitter* e = Poof::tableSlot(i);
        Item* host = e && e->active && e->hangsOnBone() ? e->particle()->attachItem.get() : nullptr;
        Element* element = Item::isLive(host) ? host->getElement() : nullptr;
        if (!element)
            continue;
        if (const ElementInstance* node =
                element->findNodeByInstance(nullptr, GamePoofWorld::instanceOfNode(e->attachNode)))
            alphas[e->particle()->attachMesh] = node->getAlpha();
    }
    return alphas;
}

class SpellRoundTripGame : public SampleGame, public ::testing::WithParamInterface<Way> {};

// Invisibility read from a scroll reports its cast done to the player character's combatant at once
// (its end callback runs early). After the crossing that callback stays run: a Light cast next at the
// player character, still in its cast when the Invisibility is dispelled, keeps its cast and the cast
// lock.
TEST_P(SpellRoundTripGame, AnEndCallbackThatRanDoesNotEndALaterCast)
{
    const Vector3 shore = shoreArrival();
    ASSERT_FALSE(shore == Vector3()) << "the lake shore's arrival marker";
    Crossing crossing(GetParam(), shore);
    enum { Start, Aiming, Cast, Crossed, Lighting, Done } phase = Start;
    bool armedAfterCrossing = true, castAfterDispel = false, lockAfterDispel = false;
    int lightPid = -1, spellAfterDispel = -1;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return frame < 4000;
            Item* avatar = gameApp->getAvatar();
            AvatarCombatant& combatant = *avatarCombatant();
            NPCRecord& record = *getNpcRecord(0);
            ActiveSpellEntry* invisibility = magicManager->findActiveSpellByCaster(InvisibilitySpell, avatar);
            switch (phase) {
            case Start:
                record.learnSpell(InvisibilitySpell);
                record.learnSpell(LightSpell);
                combatant.beginSpellAim(InvisibilitySpell, Spell::InstantCast);
                if (combatant.spellId == InvisibilitySpell)
                    phase = Aiming;
                return frame < 4000;
            case Aiming:
                // The player picks the player character as the spell's target.
                if (combatant.isAimingSpell())
                    gameViewWorld().targetChosen(avatar);
                if (invisibility)
                    phase = Cast;
                return frame < 4000;
            case Cast:
                if (!invisibility->getSpell() || invisibility->getSpell()->hasEndCallback() ||
                    combatant.isCastingSpell() || avatarControl->castLock)
                    return frame < 4000;
                phase = Crossed;
                return true;
            case Crossed:
                if (!crossing.step())
                    return frame < 4000;
                if (!invisibility || !invisibility->getSpell())
                    return false;
                armedAfterCrossing = invisibility->getSpell()->hasEndCallback();
                record.mana = record.maxMana;
                combatant.beginSpellAim(LightSpell, 0);
                phase = Lighting;
                return true;
            case Lighting:
                if (combatant.isAimingSpell())
                    gameViewWorld().targetChosen(avatar);
                if (!combatant.isCastingSpell() || !combatant.activeSpell())
                    return frame < 4000;
                lightPid = combatant.activeSpellPid;
                combatant.dispelOwnSpell();
                castAfterDispel = combatant.isCastingSpell();
                spellAfterDispel = combatant.activeSpellPid;
                lockAfterDispel = avatarControl->castLock != 0;
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        4000);
    ASSERT_GE(phase, Crossed) << "the Invisibility was not cast, or its cast never reported done";
    ASSERT_GE(phase, Lighting) << "the Invisibility did not come through the crossing";
    EXPECT_FALSE(armedAfterCrossing) << "the crossing armed the end callback that had run";
    ASSERT_EQ(phase, Done) << "the Light was never cast";
    EXPECT_TRUE(castAfterDispel) << "the Invisibility's end ended the Light's cast";
    EXPECT_EQ(spellAfterDispel, lightPid);
    EXPECT_TRUE(lockAfterDispel) << "the Invisibility's end freed the cast lock during the Light's cast";
}

INSTANTIATE_TEST_SUITE_P(Ways, SpellRoundTripGame,
                         ::testing::Values(Way::Stay, Way::SaveAndLoad, Way::MapChange),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(nameOf(info.param)); });

class SpellEffectRoundTripGame : public SampleGame {};

// The Light cast at once (as from a scroll) floats its glow, an item drawn at half its type's size,
// above the player character; a save and load brings it back at that size.
TEST_F(SpellEffectRoundTripGame, TheLightsGlowKeepsItsSize)
{
    Crossing crossing(Way::SaveAndLoad, {});
    enum { Start, Glowing, Crossed, Done } phase = Start;
    Vector3 before, after, particleScale;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return frame < 3000;
            Item* avatar = gameApp->getAvatar();
            switch (phase) {
            case Start:
                magicManager->castSpell(avatar, LightSpell, avatar, Spell::InstantCast, -1, 0);
                phase = Glowing;
                return true;
            case Glowing:
                if (const PoofEmitter* glow = particleOfType(LightGlowType)) {
                    before = glow->item.get()->getScale();
                    phase = Crossed;
                }
                return frame < 3000;
            case Crossed:
                if (!crossing.step())
                    return frame < 3000;
                if (const PoofEmitter* glow = particleOfType(LightGlowType)) {
                    after = glow->item.get()->getScale();
                    particleScale = glow->scale;
                }
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    ASSERT_EQ(phase, Done) << "no glow of the Light";
    EXPECT_FLOAT_EQ(before.x, 0.5f) << "the glow is drawn at half its type's size";
    EXPECT_FLOAT_EQ(particleScale.x, 0.5f) << "no glow after the load";
    for (const auto& [b, a] : {std::pair{before.x, after.x}, std::pair{before.y, after.y}, std::pair{before.z, after.z}})
        EXPECT_FLOAT_EQ(a, b) << "the glow came back at another size";
}

// Levitate hangs a column and a cushion on the disc that lifts the player character; both fade in
// over their first 15 ticks and stay nearly opaque while it rises. Saved then, both are as shown
// after the load.
TEST_F(SpellEffectRoundTripGame, LevitatesColumnAndCushionStayShown)
{
    Crossing crossing(Way::SaveAndLoad, {});
    enum { Start, Rising, Crossed, Done } phase = Start;
    std::map<int, int> before, after;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return frame < 3000;
            Item* avatar = gameApp->getAvatar();
            switch (phase) {
            case Start:
                getNpcRecord(0)->learnSpell(LevitateSpell);
                magicManager->castSpell(avatar, LevitateSpell, avatar, Spell::InstantCast, -1, 0);
                phase = Rising;
                return true;
            case Rising: {
                // Past the fade-in, well before the cushion fades out (its 105th tick).
                bool faded = false;
                for (int i = 0; i < Poof::TableSize; ++i)
                    if (const PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->hangsOnBone() && e->age >= 20)
                        faded = true;
                if (!faded)
                    return frame < 3000;
                before = hungModelAlphas();
                phase = Crossed;
                return true;
            }
            case Crossed:
                if (!crossing.step())
                    return frame < 3000;
                after = hungModelAlphas();
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    ASSERT_EQ(phase, Done) << "Levitate hung no model";
    ASSERT_EQ(before.size(), 2u) << "the column and the cushion";
    for (const auto& [mesh, alpha] : before)
        EXPECT_GT(alpha, 200) << "model " << mesh << " before the save";
    EXPECT_EQ(after, before) << "the hung models' alphas after the load";
}

class SpellCarryOverGame : public SampleGame {};

// The player character's lasting spells go on after a map change, on the player character's item
// on the new map: Light, Infernal Armour, Ethereal Sight, Day, Invisibility and Mana Breath.
TEST_F(SpellCarryOverGame, TheLastingSpellsGoOnAfterAMapChange)
{
    const Vector3 shore = shoreArrival();
    ASSERT_FALSE(shore == Vector3()) << "the lake shore's arrival marker";
    Crossing crossing(Way::MapChange, shore);
    constexpr int lasting[] = {7, 11, 18, 19, 26, 28};
    enum { Start, Casting, Crossed, Done } phase = Start;
    int castAt = 0;
    std::map<int, bool> before, after;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!standing())
                return frame < 3000;
            Item* avatar = gameApp->getAvatar();
            auto running = [&](int spell) {
                const ActiveSpellEntry* entry = magicManager->findActiveSpellByCaster(spell, avatar);
                return entry && entry->getSpell() && entry->getSpell()->getCaster().get() == avatar;
            };
            switch (phase) {
            case Start:
                for (int spell : lasting) {
                    getNpcRecord(0)->learnSpell(spell);
                    magicManager->castSpell(avatar, spell, avatar, Spell::InstantCast, -1, 0);
                }
                castAt = frame;
                phase = Casting;
                return true;
            case Casting: {
                // A few frames on: each has run past its cast.
                bool all = true;
                for (int spell : lasting)
                    all = (before[spell] = running(spell)) && all;
                if (!all || frame < castAt + 10)
                    return all || frame < castAt + 600;
                phase = Crossed;
                return true;
            }
            case Crossed:
                if (!crossing.step())
                    return frame < 3000;
                for (int spell : lasting)
                    after[spell] = running(spell);
                phase = Done;
                return false;
            default:
                return false;
            }
        },
        3000);
    for (int spell : lasting)
        EXPECT_TRUE(before[spell]) << "spell " << spell << " before the change";
    ASSERT_EQ(phase, Done) << "the map did not change";
    for (int spell : lasting)
        EXPECT_TRUE(after[spell]) << "spell " << spell << " after the change";
}

} // namespace spellroundtrip
