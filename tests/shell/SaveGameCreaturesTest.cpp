// Creatures saved in the middle of a change the game makes for a while only: a load brings them
// back as a player could meet them.

#include "tests/shell/SaveGameFixture.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "creatures/Daemon.h"
#include "creatures/MagicDart.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SmallFlyers.h"
#include "creatures/swimming/Fish.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/DamageResistances.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "core/TickCount.h"

using namespace savetest;

namespace {

constexpr int Npc = 200;
const WorldPoint avatarAt{6200, 10100, 1942};
const WorldPoint npcAt{6500, 10300, 1942};

// One creature of the sample world saved in a change and loaded: the frames before the save bring
// it into the change (true once it is there), the frames after the load look at what came back
// (true once they have seen enough).
struct MidChange {
    int creatureType;
    int movementType;
    std::function<void(MapItemStore&)> furnish;
    std::function<bool(Combatant&)> intoChange;
    std::function<bool(Combatant&, int framesLoaded)> afterLoad;
    // Above 0, the game's clocks read gameClock, which every frame moves on by this many
    // milliseconds, however long the machine took over it; 0 leaves them on the platform's tick count.
    std::uint32_t frameMs = 0;
};

// The game's time in a run with a frame of its own (MidChange::frameMs).
std::uint32_t gameClock = 1'000'000;
std::uint32_t readGameClock()
{
    return gameClock;
}

class SaveGameCreaturesTest : public SaveGameTest {
protected:
    // The character's record and its solid body in the NPC item store, as the NPC data holds them.
    static bool giveBody(int creatureType, int movementType)
    {
        MapItemStore* possessions = MapItemStore::possessionsStore();
        if (!possessions || !possessions->createItem(Npc, 0, 100 + Npc, 100, 0, Item::flagSolid)) {
            ADD_FAILURE() << "no body for NPC " << Npc;
            return false;
        }
        Item* body = possessions->placeItem(100 + Npc, 100, 0, nullptr);
        NPCRecord& record = npcTable[Npc];
        record.bodyItemOffset = possessions->full().offsetOf(body);
        record.creatureType = creatureType;
        record.movementType = movementType;
        record.hitPoints = record.maxHitPoints = record.baseMaxHitPoints = 200;
        record.sightRange = 100;
        return body != nullptr;
    }

    // Places the creature's body near the avatar, saves once the
    // change is made, loads the slot and runs on until the check is done.
    void saveAndLoadInChange(const MidChange& c)
    {
        // A small cube for the bodies' appearance, so that they have a model and a collision shape,
        // and the types of the creatures' items (perches, orbs, trails).
        ASSERT_TRUE(writeAvatarAppearance(game_.path()));
        testsupport::writeTypesFile(game_.file("static/types.dat"), testsupport::selfBasedTypes(6000));
        bool changed = false;
        bool checked = false;
        int loadedFrames = 0;
        enum { Placing, Changing, Loading, Looking } stage = Placing;
        std::optional<ClockSources> clocks;
        if (c.frameMs > 0)
            clocks.emplace(readGameClock, false);
        runGame([&](int) {
            gameClock += c.frameMs;
            MapItemStore* store = gameApp->currentMap->itemStore();
            Combatant* creature = combatSystem ? combatSystem->getCombatant(Npc) : nullptr;
            switch (stage) {
            case Placing:
                store->savePools(false);
                if (!npcData->liveItem(0)) {
                    store->createItem(0, 0, avatarAt.x, avatarAt.y, 0, 0);
                    npcData->setLiveItem(0, store->placeItem(avatarAt.x, avatarAt.y, avatarAt.z, nullptr));
                }
                if (!giveBody(c.creatureType, c.movementType))
                    return false;
                npcData->moveNpc(Npc, gameApp->currentMap->number, npcAt);
                if (c.furnish)
                    c.furnish(*store);
                stage = Changing;
                return true;
            case Changing:
                if (!creature || !c.intoChange(*creature))
                    return true;
                changed = true;
                // Saved at once, while the change lasts.
                SaveGameManager::requestQuickSave(0, 0x20);
                SaveGameManager::serveRequests();
                SaveGameManager::requestQuickLoad(0, 0x20);
                stage = Loading;
                return true;
            case Loading:
                stage = Looking;
                return true;
            case Looking:
                if (!creature)
                    return true;
                checked = c.afterLoad(*creature, ++loadedFrames);
                return !checked;
            }
            return false;
        });
        EXPECT_TRUE(fatals().empty());
        EXPECT_TRUE(messages().empty()) << messages().front();
        EXPECT_TRUE(changed) << "the creature never came into the change";
        EXPECT_TRUE(checked) << "the loaded creature was not seen through (" << loadedFrames << " frames)";
    }
};

// The perch the dragon reserved is saved with it; the loaded dragon holds it again.
TEST_F(SaveGameCreaturesTest, ADragonSavedOnItsReservedPerchPerchesThereAgainAfterTheLoad)
{
    static ItemHandle perch;
    static bool perchedAgain = false;
    perchedAgain = false;
    saveAndLoadInChange({7, 10,
                         [](MapItemStore& store) {
                             store.createItem(DragonCombatant::PerchType, 0, npcAt.x + 300, npcAt.y, 0, 0);
                             perch = ItemHandle(store.placeItem(npcAt.x + 300, npcAt.y, npcAt.z, nullptr));
                         },
                         [](Combatant& creature) {
                             auto& dragon = dynamic_cast<DragonCombatant&>(creature);
                             return dragon.perch().get() && dragon.perch().get() == perch.get();
                         },
                         [](Combatant& creature, int frames) {
                             auto& dragon = dynamic_cast<DragonCombatant&>(creature);
                             perchedAgain = Item::isLive(dragon.perch().get()) &&
                                            dragon.perch().get()->type() == DragonCombatant::PerchType;
                             return perchedAgain || frames > 10;
                         }});
    perch.release();
    EXPECT_TRUE(perchedAgain) << "the saved reservation kept the only perch from the loaded dragon";
}

// A dragon watching the avatar from its perch still holds the perch after the load, rather than
// leaving it reserved by nobody: back on its perch later it would find none free.
TEST_F(SaveGameCreaturesTest, ADragonSavedWatchingFromItsPerchStillHoldsItAfterTheLoad)
{
    static ItemHandle perch;
    saveAndLoadInChange({7, 10,
                         [](MapItemStore& store) {
                             // The perch 270 from the avatar, within the sight of 300 and beyond the
                             // alert distance of 240 (also from the point 128 above, where the dragon
                             // comes down from). The dragon starts there.
                             const WorldPoint avatar = npcData->liveItem(0)->getWorldPosition();
                             const WorldPoint at{avatar.x + 270, avatar.y, avatar.z};
                             store.createItem(DragonCombatant::PerchType, 0, at.x, at.y, 0, 0);
                             perch = ItemHandle(store.placeItem(at.x, at.y, at.z, nullptr));
                             npcTable[Npc].sightRange = 300;
                             npcData->moveNpc(Npc, gameApp->currentMap->number,
                                              {at.x, at.y, static_cast<std::int16_t>(at.z + 128)});
                         },
                         [](Combatant& creature) {
                             return dynamic_cast<DragonCombatant&>(creature).flightState == DragonCombatant::Watch;
                         },
                         [](Combatant& creature, int) {
                             Item* held = dynamic_cast<DragonCombatant&>(creature).perch().get();
                             EXPECT_TRUE(Item::isLive(held)) << "the loaded dragon holds no perch";
                             EXPECT_EQ(held, perch.get());
                             EXPECT_TRUE(held && (held->flags() & FlyingCombatant::PerchReserved));
                             return true;
                         }});
    perch.release();
}

// The milliseconds of a roaming creature's state left, and whether, after the load, at most the
// game's time that passed since savedLeft was taken less is left (never more): the state's time
// goes on rather than starting again. The runs that check it keep their own frame (frameMs), so
// that the time passed is the game's, whatever the machine's load.
constexpr std::uint32_t timedFrameMs = 40;

std::uint32_t stateLeft(const RoamingCombatant& c)
{
    return ticksLeft(RoamingCombatant::now(), c.stateDeadline);
}

bool keptStateTime(std::uint32_t left, std::uint32_t savedLeft, std::uint32_t savedAt)
{
    return left <= savedLeft && left + (gameClock - savedAt) >= savedLeft;
}

// A songbird saved on its way to its perch goes on after the load: the same state, the same perch
// (still reserved) and the state's time not started again.
TEST_F(SaveGameCreaturesTest, ASongbirdSavedFlyingToItsPerchHoldsItAndItsTimeAfterTheLoad)
{
    static ItemHandle perch;
    std::int32_t savedState = -1;
    std::uint32_t savedLeft = 0;
    std::uint32_t savedAt = 0;
    saveAndLoadInChange({28, 11,
                         [](MapItemStore& store) {
                             // Beyond the songbird's alert distance from the avatar.
                             store.createItem(5133, 0, npcAt.x + 400, npcAt.y, 0, 0);
                             perch = ItemHandle(store.placeItem(npcAt.x + 400, npcAt.y, npcAt.z, nullptr));
                         },
                         [&](Combatant& creature) {
                             auto& songbird = dynamic_cast<SongbirdCombatant&>(creature);
                             savedState = songbird.flightState;
                             savedLeft = stateLeft(songbird);
                             savedAt = gameClock;
                             return songbird.flightState == FlyingCombatant::Perch && songbird.perch().get() == perch.get();
                         },
                         [&](Combatant& creature, int) {
                             auto& songbird = dynamic_cast<SongbirdCombatant&>(creature);
                             EXPECT_EQ(songbird.flightState, savedState);
                             EXPECT_EQ(songbird.perch().get(), perch.get());
                             EXPECT_TRUE(perch.get() && (perch.get()->flags() & FlyingCombatant::PerchReserved));
                             EXPECT_TRUE(keptStateTime(stateLeft(songbird), savedLeft, savedAt))
                                 << stateLeft(songbird) << " ms left, " << savedLeft << " saved "
                                 << gameClock - savedAt << " ms before";
                             return true;
                         },
                         timedFrameMs});
    perch.release();
}

// A fish school saved once its first step has chosen its state goes on in it with the state's time.
TEST_F(SaveGameCreaturesTest, AFishSchoolGoesOnInItsStateAndItsTimeAfterTheLoad)
{
    std::int32_t savedState = -1;
    std::uint32_t savedLeft = 0;
    std::uint32_t savedAt = 0;
    saveAndLoadInChange({51, 23, nullptr,
                         [&](Combatant& creature) {
                             auto& school = dynamic_cast<FishSchoolCombatant&>(creature);
                             savedState = school.swimState;
                             savedLeft = stateLeft(school);
                             savedAt = gameClock;
                             return savedLeft > 0;
                         },
                         [&](Combatant& creature, int) {
                             auto& school = dynamic_cast<FishSchoolCombatant&>(creature);
                             EXPECT_EQ(school.swimState, savedState);
                             EXPECT_TRUE(keptStateTime(stateLeft(school), savedLeft, savedAt))
                                 << stateLeft(school) << " ms left, " << savedLeft << " saved "
                                 << gameClock - savedAt << " ms before";
                             return true;
                         },
                         timedFrameMs});
}

// The broken orb's respawn comes back with its day, and the slasher without an orb is no longer
// immune to what the orb kept off.
TEST_F(SaveGameCreaturesTest, ASlasherSavedWithItsOrbBrokenLoadsWithoutTheOrbsImmunitiesAndGetsItBackThatDay)
{
    static float loadedResistance = -1.0f;
    static bool orbBack = false;
    static std::uint32_t respawnTime = 0;
    static std::int32_t respawnDay = -1;
    loadedResistance = -1.0f;
    orbBack = false;
    saveAndLoadInChange({6, 27,
                         [](MapItemStore&) { worldClock->clock.set(1'000'000, 3); },
                         [](Combatant& creature) {
                             auto& slasher = dynamic_cast<SlasherCombatant&>(creature);
                             if (Item::isLive(slasher.orb.get())) {
                                 // A blow beyond the orb's charge.
                                 npcTable[Npc].hitPoints = static_cast<std::uint16_t>(npcTable[Npc].hitPoints - 40);
                                 return false;
                             }
                             respawnTime = slasher.orbRespawnTime;
                             respawnDay = slasher.orbRespawnDay;
                             return true;
                         },
                         [](Combatant& creature, int frames) {
                             auto& slasher = dynamic_cast<SlasherCombatant&>(creature);
                             if (frames == 1) {
                                 loadedResistance = slasher.resistances.get(0);
                                 worldClock->clock.set(respawnTime, respawnDay);
                                 return false;
                             }
                             orbBack = Item::isLive(slasher.orb.get());
                             return orbBack || frames > 10;
                         }});
    DamageResistances own;
    getDamageResistances(6, own);
    ASSERT_NE(own.get(0), 0.0f) << "the orb's row must differ from the slasher's own";
    EXPECT_EQ(loadedResistance, own.get(0));
    EXPECT_EQ(respawnDay, 3);
    EXPECT_TRUE(orbBack) << "the orb returns at its respawn time on the day it broke";
}

// A dart saved in a dive goes on diving through things after the load, and is solid and collides
// again once the dive ends (here as a dive that lost its target ends), as if never saved: a dart
// whose load dropped the dive stopped in mid-air, and one that kept only the pass-through passed
// through things for ever.
TEST_F(SaveGameCreaturesTest, AMagicDartSavedInADiveDivesOnAndIsSolidAgainWhenTheDiveEnds)
{
    static bool divingAtLoad = false;
    static bool passingThroughAtLoad = false;
    static bool solid = false;
    static bool colliding = false;
    divingAtLoad = passingThroughAtLoad = solid = colliding = false;
    saveAndLoadInChange({55, 34, nullptr,
                         [](Combatant& creature) {
                             dynamic_cast<CreatureCombatant55&>(creature).setState(CreatureCombatant55::Dive);
                             return true;
                         },
                         [](Combatant& creature, int) {
                             auto& dart = dynamic_cast<CreatureCombatant55&>(creature);
                             Item* body = creature.bodyItem();
                             const QOMovementCon* c = creature.controller();
                             divingAtLoad = dart.state == CreatureCombatant55::Dive;
                             passingThroughAtLoad = body && !(body->flags() & Item::flagSolid) && c &&
                                                    (c->abilities() & QOMovementCon::NoCollis);
                             dart.setState(CreatureCombatant55::Hover);
                             solid = body && (body->flags() & Item::flagSolid);
                             colliding = c && !(c->abilities() & QOMovementCon::NoCollis);
                             return true;
                         }});
    EXPECT_TRUE(divingAtLoad) << "the load ended the dive";
    EXPECT_TRUE(passingThroughAtLoad);
    EXPECT_TRUE(solid);
    EXPECT_TRUE(colliding);
}

// A loaded controller's body collides with the controller's own cylinder, not the one its type
// gives the Element made again at the load: the floor under a small dart is found under its 15
// units, not under a humanoid's.
TEST_F(SaveGameCreaturesTest, ALoadedCreatureCollidesWithItsControllersCylinder)
{
    for (const auto& [creatureType, movementType] : {std::pair{55, 34}, std::pair{0, 3}}) {
        static float controllerRadius, controllerHeight, bodyRadius, bodyHeight;
        controllerRadius = controllerHeight = bodyRadius = bodyHeight = -1.0f;
        saveAndLoadInChange({creatureType, movementType, nullptr,
                             [](Combatant& creature) { return creature.controller() != nullptr; },
                             [](Combatant& creature, int) {
                                 const QOMovementCon* c = creature.controller();
                                 const Element* element = creature.bodyItem() ? creature.bodyItem()->getElement() : nullptr;
                                 if (!c || !element)
                                     return false;
                                 c->getCylinder(controllerRadius, controllerHeight);
                                 bodyRadius = element->cylinderRadius;
                                 bodyHeight = element->cylinderHeight;
                                 return true;
                             }});
        EXPECT_GT(controllerRadius, 0.0f) << creatureType;
        EXPECT_EQ(bodyRadius, controllerRadius) << creatureType;
        EXPECT_EQ(bodyHeight, controllerHeight) << creatureType;
    }
}

// A liche saved while it casts comes back idle, its walk and stand clips playing again: the cast's
// animation override stayed on the controller's record with no cast left to end it.
TEST_F(SaveGameCreaturesTest, ALicheSavedWhileCastingLoadsIdleWithItsTravelClipsBack)
{
    static bool casting = false;
    static std::int32_t loadedMode = -1;
    static bool overridden = true;
    casting = false;
    saveAndLoadInChange({46, 14, nullptr,
                         [](Combatant& creature) {
                             auto& liche = dynamic_cast<LicheCombatant&>(creature);
                             const QOMovementCon* c = creature.controller();
                             if (liche.mode != LicheCombatant::Casting) {
                                 liche.target = 0;
                                 liche.attack();
                             }
                             casting = liche.mode == LicheCombatant::Casting && c &&
                                       (c->abilities() & QOMovementCon::NoAnim);
                             return casting;
                         },
                         [](Combatant& creature, int) {
                             const QOMovementCon* c = creature.controller();
                             loadedMode = dynamic_cast<LicheCombatant&>(creature).mode;
                             overridden = !c || (c->abilities() & QOMovementCon::NoAnim);
                             return true;
                         }});
    EXPECT_TRUE(casting);
    EXPECT_EQ(loadedMode, LicheCombatant::Idle);
    EXPECT_FALSE(overridden) << "the loaded liche's controller still holds the cast's animation override";
}

// A daemon saved while it materialises comes back at its post with its body drawn by the opacity the
// save left it; one that meets its foe within fighting range at once materialises on all the same
// instead of fighting unseen for good.
TEST_F(SaveGameCreaturesTest, ADaemonSavedWhileItMaterialisesBecomesOpaqueAfterTheLoadEvenFightingAtOnce)
{
    static std::int32_t savedOpacity = -1;
    static std::int32_t loadedState = -1;
    static std::int32_t opacity = -1;
    savedOpacity = loadedState = opacity = -1;
    saveAndLoadInChange({5, 31, nullptr,
                         [](Combatant& creature) {
                             auto& daemon = dynamic_cast<DaemonCombatant&>(creature);
                             const Item* body = creature.bodyItem();
                             if (!body || !daemon.has(DaemonCombatant::Materialising))
                                 return false;
                             savedOpacity = body->getProperty(32);
                             if (savedOpacity == 0 || !(body->flags() & Item::flagHidden))
                                 return false;
                             // The loaded daemon watches and fights from afar, and the avatar is its foe.
                             creature.record().sightRange = 1200;
                             creature.record().flags |= NPCFlag::BornHostile;
                             return true;
                         },
                         [](Combatant& creature, int frames) {
                             auto& daemon = dynamic_cast<DaemonCombatant&>(creature);
                             const Item* body = creature.bodyItem();
                             if (loadedState < 0 && daemon.state != DaemonCombatant::Dormant)
                                 loadedState = daemon.state;
                             opacity = body ? body->getProperty(32) : -1;
                             return opacity > savedOpacity || frames > 40;
                         }});
    EXPECT_GT(savedOpacity, 0);
    EXPECT_LT(savedOpacity, 255);
    EXPECT_EQ(loadedState, DaemonCombatant::Fighting) << "the loaded daemon meets its foe within fighting range";
    EXPECT_GT(opacity, savedOpacity) << "the loaded daemon stays drawn by the opacity of the save";
}

} // namespace
