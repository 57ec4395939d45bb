/*
 * Gathers handler rows from numbered tables and gives each item type a bit mask of its events and
 * a pointer to its handlers. buildUsecodeTables passes the tables in number order to
 * buildUsecodeTablesFrom, which scatters the rows into a grid of types and events, merges types
 * whose handlers do not clash into groups, and packs the groups into one array. The mask and the
 * pointer belong together: a shared slot may hold another type's handler, so a reader must test
 * the mask first.
 */
#include "usecode/UsecodeTables.h"

#include "core/CrashBox.h"
#include "talk/TalkTables.h"
#include "usecode/ContactHandlers.h"
#include "usecode/AnimateBellowsProcess.h"
#include "usecode/AnimateClockProcess.h"
#include "usecode/AnimateWardrobeProcess.h"
#include "usecode/ContainerUsecode.h"
#include "usecode/DoorUsecode.h"
#include "usecode/DrinkPotionProcess.h"
#include "usecode/FountainUsecode.h"
#include "usecode/FurtherItemHandlers.h"
#include "usecode/FloatingItemProcess.h"
#include "usecode/HangingItem.h"
#include "usecode/ItemLightHandlers.h"
#include "usecode/GlobePedestalProcess.h"
#include "usecode/ItemUsecodeHandlers.h"
#include "usecode/AttracterRepellerProcess.h"
#include "usecode/AvatarProximityProcess.h"
#include "usecode/CannonUsecode.h"
#include "usecode/LeverAnimationProcess.h"
#include "usecode/LightSources.h"
#include "usecode/MagicEyeProcess.h"
#include "usecode/MechanismHandlers.h"
#include "usecode/MillHandlers.h"
#include "usecode/MonsterGeneratorProcess.h"
#include "usecode/PortcullisUsecode.h"
#include "usecode/PuzzleTimerProcess.h"
#include "usecode/LifeBarrierRitual.h"
#include "usecode/MapPassageRitual.h"
#include "usecode/SpiritReturn.h"
#include "usecode/SpiritualityRitual.h"
#include "usecode/StoneBlockProcess.h"
#include "usecode/UseButtonProcess.h"
#include "usecode/SupportUsecodeHandlers.h"
#include "usecode/PotionUsecode.h"
#include "usecode/SeatUsecode.h"
#include "usecode/SextantReading.h"
#include "usecode/SmallItemHandlers.h"
#include "usecode/SpellItemHandlers.h"
#include "usecode/SpitHandlers.h"
#include "usecode/UseMortarProcess.h"
#include "usecode/UseValveProcess.h"
#include "usecode/VehicleUsecodeHandlers.h"
#include "usecode/WaterUsecode.h"
#include "usecode/WeatherItemHandlers.h"
#include "world/Type.h"

#include <array>
#include <cstdint>

namespace {

using Row = UsecodeHandlerRow;
// The builder stops a table at the first row with a null handler, so a row placed after this one
// would have no effect.
constexpr Row end{0, 0, 0, nullptr};

// The item usecode table; a later row for the same type and event replaces an earlier one.
const Row itemUsecodeTable[] = {
    {968, usecodeEvent::Use, 0, usecodeNoop},
    {4773, usecodeEvent::FastArea, 0, usecodeNoop},
    {5682, usecodeEvent::FastArea, 0, glowMarkerFastArea},
    {1828, usecodeEvent::FastArea, 0, skeletonWaistFastArea},
    {1510, usecodeEvent::FastArea, 0, attachConfiguredLight},
    {4912, usecodeEvent::FastArea, 0, attachColouredLight},
    {4913, usecodeEvent::FastArea, 0, attachColouredLight},
    {4914, usecodeEvent::FastArea, 0, attachColouredLight},
    {4915, usecodeEvent::FastArea, 0, attachColouredLight},
    {4916, usecodeEvent::FastArea, 0, attachColouredLight},
    {4917, usecodeEvent::FastArea, 0, attachColouredLight},
    {4919, usecodeEvent::FastArea, 0, attachColouredLight},
    {4920, usecodeEvent::FastArea, 0, attachColouredLight},
    {4123, usecodeEvent::FastArea, 0, attachColouredLight},
    {520, usecodeEvent::FastArea, 0, attachTreeShadow},
    {lights::rootType, usecodeEvent::Trigger, 0, lightSignalHandler},
    {lights::rootType, usecodeEvent::Use, 0, lightUseHandler},
    {lights::rootType, usecodeEvent::FastArea, 0, lightFastAreaHandler},
    {lights::rootType, usecodeEvent::Damage, 0, lightDamageHandler},
    {3757, usecodeEvent::Damage, 0, shatterOnCold},
    {1385, usecodeEvent::Damage, 0, breakOnDamage},
    {1385, usecodeEvent::Contact, 0, burnAndBreakOnContact},
    {1498, usecodeEvent::Contact, 0, burnOnContact},
    {1492, usecodeEvent::Contact, 0, scorchOnContact},
    {1506, usecodeEvent::Contact, 0, ignoreContact},
    {5431, usecodeEvent::Trigger, 0, ignoreSignal},
    {576, usecodeEvent::Contact, 0, fireContact},
    {1772, usecodeEvent::Contact, 0, fireContact},
    {2827, usecodeEvent::Contact, 0, fireContact},
    {3161, usecodeEvent::Contact, 0, fireContact},
    {3597, usecodeEvent::Contact, 0, fireContact},
    {3604, usecodeEvent::Contact, 0, fireContact},
    {3606, usecodeEvent::Contact, 0, fireContact},
    {3607, usecodeEvent::Contact, 0, fireContact},
    {3757, usecodeEvent::Contact, 0, fireContact},
    {3790, usecodeEvent::Contact, 0, fireContact},
    {4311, usecodeEvent::Contact, 0, fireContact},
    {4312, usecodeEvent::Contact, 0, fireContact},
    {4313, usecodeEvent::Contact, 0, fireContact},
    {4875, usecodeEvent::Contact, 0, fireContact},
    {3125, usecodeEvent::Use, 0, eatRestorative},
    {3126, usecodeEvent::Use, 0, eatRestorative},
    {4881, usecodeEvent::Use, 0, eatPoison},
    {3155, usecodeEvent::Use, 0, readSign},
    {3183, usecodeEvent::Use, 0, useTrigger0},
    {1723, usecodeEvent::Contact, 0, plateContact},
    {1723, usecodeEvent::FastArea, 0, plateFastArea},
    {3441, usecodeEvent::Contact, 0, trapContact},
    {1011, usecodeEvent::Contact, 0, waterBodyContact},
    {1255, usecodeEvent::FastArea, 0, ambientSoundFastArea},
    {2996, usecodeEvent::Damage, 0, breakableDamage},
    {5373, usecodeEvent::Use, 0, useMap},
    {5374, usecodeEvent::Use, 0, useMap},
    {5375, usecodeEvent::Use, 0, useMap},
    {5376, usecodeEvent::Use, 0, useMap},
    {5507, usecodeEvent::Use, 0, useMap},
    {5599, usecodeEvent::Use, 0, useMap},
    {5600, usecodeEvent::Use, 0, useMap},
    {5601, usecodeEvent::Use, 0, useMap},
    {5705, usecodeEvent::Use, 0, useMap},
    {5706, usecodeEvent::Use, 0, useMap},
    {5707, usecodeEvent::Use, 0, useMap},
    {5708, usecodeEvent::Use, 0, useMap},
    {5709, usecodeEvent::Use, 0, useMap},
    {5710, usecodeEvent::Use, 0, useMap},
    {5711, usecodeEvent::Use, 0, useMap},
    {5712, usecodeEvent::Use, 0, useMap},
    {5713, usecodeEvent::Use, 0, useMap},
    {28, usecodeEvent::Use, 0, useCharacter},
    {145, usecodeEvent::Use, 0, useCharacter},
    {186, usecodeEvent::Use, 0, useCharacter},
    {293, usecodeEvent::Use, 0, useCharacter},
    {297, usecodeEvent::Use, 0, useCharacter},
    {298, usecodeEvent::Use, 0, useCharacter},
    {304, usecodeEvent::Use, 0, useCharacter},
    {793, usecodeEvent::Use, 0, useCharacter},
    {291, usecodeEvent::Contact, 0, usecodeNoop},
    {3144, usecodeEvent::Contact, 0, usecodeNoop},
    {3589, usecodeEvent::Contact, 0, usecodeNoop},
    {3613, usecodeEvent::Contact, 0, usecodeNoop},
    {4428, usecodeEvent::Contact, 0, usecodeNoop},
    {4709, usecodeEvent::Contact, 0, usecodeNoop},
    {4795, usecodeEvent::Contact, 0, usecodeNoop},
    {4799, usecodeEvent::Contact, 0, usecodeNoop},
    {2202, usecodeEvent::Use, 0, useWardrobe},
    {2202, usecodeEvent::FastArea, 0, wardrobeFastArea},
    {2203, usecodeEvent::Use, 0, useWardrobe},
    {2203, usecodeEvent::FastArea, 0, wardrobeFastArea},
    {2205, usecodeEvent::Use, 0, useWardrobe},
    {2205, usecodeEvent::FastArea, 0, wardrobeFastArea},
    {2206, usecodeEvent::Use, 0, useWardrobe},
    {2206, usecodeEvent::FastArea, 0, wardrobeFastArea},
    {3414, usecodeEvent::Use, 0, useValve},
    {4955, usecodeEvent::FastArea, 0, floatingItemFastArea},
    {HangingItem::rootType, usecodeEvent::FastArea, 0, hangingItemFastArea},
    {HangingItem::rootType, usecodeEvent::Use, 0, useHangingItem},
    {HangingItem::rootType, usecodeEvent::Damage, 0, hangingItemDamage},
    {2932, usecodeEvent::FastArea, 0, startWaterMill},
    {3227, usecodeEvent::FastArea, 0, startWindmill},
    {3922, usecodeEvent::FastArea, 0, startWindmillHub},
    {2922, usecodeEvent::FastArea, 0, spawnShrineRune},
    {1408, usecodeEvent::Use, 0, useCrystalBall},
    {4176, usecodeEvent::FastArea, 0, usecodeNoop},
    {4176, usecodeEvent::Contact, 0, usecodeNoop},
    {3996, usecodeEvent::FastArea, 0, usecodeNoop},
    {3996, usecodeEvent::Contact, 0, usecodeNoop},
    {858, usecodeEvent::Use, 0, useBreakApart},
    {5522, usecodeEvent::Use, 0, useSpellScroll},
    {5523, usecodeEvent::Use, 0, useSpellItem},
    {3659, usecodeEvent::Drop, 0, usecodeNoop},
    {3660, usecodeEvent::Use, 0, usecodeNoop},
    {3660, usecodeEvent::Trigger, 0, usecodeNoop},
    {3239, usecodeEvent::Use, 0, usecodeNoop},
    {SpiritReturn::OfferingType, usecodeEvent::Drop, 0, placeSpiritOffering},
    {SpiritualityRitual::BookOfTruth, usecodeEvent::Use, 0, readBookOfTruth},
    {SpiritualityRitual::BellOfCourage, usecodeEvent::Use, 0, ringBellOfCourage},
    {SpiritualityRitual::CandleOfLove, usecodeEvent::Damage, 0, lightCandleOfLove},
    {MapPassageRitual::FireType, usecodeEvent::Damage, 0, lightPassageFire},
    {5288, usecodeEvent::Drop, 0, placeVirtueStone},
    {5468, usecodeEvent::Drop, 0, placeVirtueStone},
    {4956, usecodeEvent::Drop, 0, placeVirtueStone},
    {5508, usecodeEvent::Drop, 0, placeVirtueStone},
    {4938, usecodeEvent::Drop, 0, placeVirtueStone},
    {5472, usecodeEvent::Drop, 0, placeVirtueStone},
    {5291, usecodeEvent::Drop, 0, placeVirtueStone},
    {5496, usecodeEvent::Drop, 0, placeVirtueStone},
    {2607, usecodeEvent::FastArea, 0, startClockAnimation},
    {2607, usecodeEvent::Use, 0, tellTime},
    {1412, usecodeEvent::Use, 0, readSextant},
    {2167, usecodeEvent::Use, 0, useMortar},
    {885, usecodeEvent::Use, 0, useBellows},
    {859, usecodeEvent::Trigger, 0, useSpit},
    {859, usecodeEvent::Use, 0, useSpit},
    {859, usecodeEvent::FastArea, 0, spitEnteredFastArea},
    {537, usecodeEvent::Use, 0, eatFood},
    {539, usecodeEvent::Use, 0, eatFood},
    {540, usecodeEvent::Use, 0, eatFood},
    {740, usecodeEvent::Use, 0, eatFood},
    {741, usecodeEvent::Use, 0, eatFood},
    {742, usecodeEvent::Use, 0, eatFood},
    {743, usecodeEvent::Use, 0, eatFood},
    {744, usecodeEvent::Use, 0, eatFood},
    {745, usecodeEvent::Use, 0, eatFood},
    {746, usecodeEvent::Use, 0, eatFood},
    {747, usecodeEvent::Use, 0, eatFood},
    {748, usecodeEvent::Use, 0, eatFood},
    {758, usecodeEvent::Use, 0, eatFood},
    {760, usecodeEvent::Use, 0, eatFood},
    {761, usecodeEvent::Use, 0, eatFood},
    {799, usecodeEvent::Use, 0, eatFood},
    {801, usecodeEvent::Use, 0, eatFood},
    {806, usecodeEvent::Use, 0, eatFood},
    {808, usecodeEvent::Use, 0, eatFood},
    {809, usecodeEvent::Use, 0, eatFood},
    {2268, usecodeEvent::Use, 0, eatFood},
    {2269, usecodeEvent::Use, 0, eatFood},
    {2270, usecodeEvent::Use, 0, eatFood},
    {2271, usecodeEvent::Use, 0, eatFood},
    {2284, usecodeEvent::Use, 0, eatFood},
    {2285, usecodeEvent::Use, 0, eatFood},
    {2286, usecodeEvent::Use, 0, eatFood},
    {2456, usecodeEvent::Use, 0, eatFood},
    {2457, usecodeEvent::Use, 0, eatFood},
    {4613, usecodeEvent::Use, 0, eatFood},
    {4728, usecodeEvent::Use, 0, eatFood},
    {4729, usecodeEvent::Use, 0, eatFood},
    {4731, usecodeEvent::Use, 0, eatFood},
    {4736, usecodeEvent::Use, 0, eatFood},
    {4737, usecodeEvent::Use, 0, eatFood},
    {4738, usecodeEvent::Use, 0, eatFood},
    {4739, usecodeEvent::Use, 0, eatFood},
    {4740, usecodeEvent::Use, 0, eatFood},
    {4770, usecodeEvent::Use, 0, eatFood},
    {4771, usecodeEvent::Use, 0, eatFood},
    {542, usecodeEvent::Use, 0, drink},
    {3132, usecodeEvent::Use, 0, drink},
    {3134, usecodeEvent::Use, 0, drink},
    {3136, usecodeEvent::Use, 0, drink},
    {5396, usecodeEvent::Use, 0, drink},
    {5488, usecodeEvent::Use, 0, drink},
    {5611, usecodeEvent::Use, 0, drink},
    // The sample world's mist stone and shadow obelisk.
    {2110, usecodeEvent::FastArea, 0, fogZoneFastArea},
    {2110, usecodeEvent::Use, 0, fogZoneUse},
    {2111, usecodeEvent::FastArea, 0, daylightBlockerFastArea},
    {5269, usecodeEvent::FastArea, 0, fogZoneFastArea},
    {5609, usecodeEvent::FastArea, 0, weatherItemFastArea},
    {5269, usecodeEvent::Trigger, 0, fogZoneSignal},
    {1096, usecodeEvent::Trigger, 0, doorSignalHandler},
    {1097, usecodeEvent::Trigger, 0, doorSignalHandler},
    {1098, usecodeEvent::Trigger, 0, doorSignalHandler},
    {1096, usecodeEvent::Use, 0, doorUseHandler},
    {1097, usecodeEvent::Use, 0, doorUseHandler},
    {1098, usecodeEvent::Use, 0, doorUseHandler},
    {833, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::Invisibility>},
    {834, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::ManaBreath>},
    {835, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::Poison>},
    {836, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::ManaRefill>},
    {837, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::Invulnerability>},
    {838, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::Cure>},
    {840, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::LightHeal>},
    {839, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::InfernalArmor>},
    {3130, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::Restoration>},
    {5700, usecodeEvent::Use, 0, drinkPotion<DrinkPotionProcess::SerpentVenom>},
    {mixingTableType, usecodeEvent::Use, 0, mixPotion},
    {fountainType, usecodeEvent::Use, 0, drinkFountain},
    {762, usecodeEvent::Drop, 0, dropWaterContainer},
    {798, usecodeEvent::Drop, 0, dropEmptyBottle},
    {4597, usecodeEvent::Use, 0, useWaterPoint},
    {4607, usecodeEvent::Use, 0, useWaterPoint},
    {5627, usecodeEvent::Drop, 0, dropFullBottle},
    {5627, usecodeEvent::Use, 0, useFullBottle},
    {4781, usecodeEvent::Drop, 0, dropDryIngredient},
    {881, usecodeEvent::Use, 0, useDrySource},
    {539, usecodeEvent::Drop, 0, dropFinishingIngredient},
    {540, usecodeEvent::Drop, 0, dropFinishingIngredient},
    {551, usecodeEvent::Use, 0, useChair},
    {1981, usecodeEvent::Use, 0, useChair},
    {546, usecodeEvent::Use, 0, useBed},
    {5318, usecodeEvent::Damage, 0, altarDamage},
    {5318, usecodeEvent::FastArea, 0, altarFastArea},
    {5318, usecodeEvent::Trigger, 0, usecodeNoop},
    {5318, usecodeEvent::Contact, 0, usecodeNoop},
    {2165, usecodeEvent::Use, 0, useScroll},
    {2171, usecodeEvent::Use, 0, useScroll},
    {826, usecodeEvent::Use, 0, useBook},
    {1222, usecodeEvent::Use, 0, usecodeNoop},
    {1499, usecodeEvent::Use, 0, usecodeNoop},
    {MonsterGeneratorProcess::generatorType, usecodeEvent::FastArea, 0, generatorEnteredFastArea},
    {cannon::cannonType, usecodeEvent::Use, 0, useCannon},
    end,
};

// The dungeon mechanisms, then the moving supports and vehicles.
const Row mechanismTable[] = {
    {1022, usecodeEvent::Use, 0, useLever},
    {1022, usecodeEvent::Trigger, 0, triggerLever},
    {1022, usecodeEvent::FastArea, 0, restoreLeverPose},
    {1033, usecodeEvent::Trigger, 0, triggerPortcullis},
    {1033, usecodeEvent::FastArea, 0, placePortcullis},
    {3284, usecodeEvent::Trigger, 0, triggerSlidingPortcullis},
    {3284, usecodeEvent::FastArea, 0, placeSlidingPortcullis},
    {1094, usecodeEvent::Trigger, 0, signalTimer},
    {1094, usecodeEvent::FastArea, 0, timerEnteredFastArea},
    {1111, usecodeEvent::Contact, 0, contactRunePlate},
    {5608, usecodeEvent::Contact, 0, contactFlagPlate},
    {2139, usecodeEvent::Damage, 0, shatterOnDamage},
    {2139, usecodeEvent::Contact, 0, damageOnContact},
    {2149, usecodeEvent::Damage, 0, shatterOnDamage},
    {2149, usecodeEvent::Contact, 0, damageOnContact},
    {1700, usecodeEvent::Contact, 0, detectItemContact},
    {1703, usecodeEvent::Contact, 0, detectItemContact},
    {5471, usecodeEvent::Contact, 0, detectItemContact},
    {4853, usecodeEvent::Contact, 0, detectItemContact},
    {2846, usecodeEvent::Contact, 0, usecodeNoop},
    {2218, usecodeEvent::Trigger, 0, startCameraPoint},
    {2217, usecodeEvent::Contact, 0, contactPlate},
    {4870, usecodeEvent::Contact, 0, contactSkygate},
    {124, usecodeEvent::FastArea, 0, releaseItemEffect},
    {4817, usecodeEvent::FastArea, 0, resumeGlobePedestal},
    {4817, usecodeEvent::Trigger, 0, triggerGlobePedestal},
    {2220, usecodeEvent::Trigger, 0, triggerStoneBlock},
    {2234, usecodeEvent::Trigger, 0, triggerAttracter},
    {2139, usecodeEvent::FastArea, 0, usecodeNoop},
    {2283, usecodeEvent::Contact, 0, contactGlowTile},
    {2283, usecodeEvent::FastArea, 0, placeGlowTile},
    {2283, usecodeEvent::Trigger, 0, triggerGlowTile},
    {3804, usecodeEvent::Contact, 0, contactTriggerPlate},
    {2394, usecodeEvent::Use, 0, useButton},
    {2121, usecodeEvent::Contact, 0, contactPlate},
    {5113, usecodeEvent::FastArea, 0, startAvatarProximity},
    {5113, usecodeEvent::Trigger, 0, triggerAvatarProximity},
    {5146, usecodeEvent::FastArea, 0, eyeEnteredFastArea},
    {5146, usecodeEvent::Trigger, 0, signalEye},
    // Uses that must not fall through to a base type's handler or the default trigger 0.
    {975, usecodeEvent::Use, 0, usecodeNoop},
    {2220, usecodeEvent::Use, 0, usecodeNoop},
    {2217, usecodeEvent::Use, 0, usecodeNoop},
    {1700, usecodeEvent::Use, 0, usecodeNoop},
    {5471, usecodeEvent::Use, 0, usecodeNoop},
    {1703, usecodeEvent::Use, 0, usecodeNoop},
    {1698, usecodeEvent::Use, 0, usecodeNoop},
    {1033, usecodeEvent::Use, 0, usecodeNoop},
    {2283, usecodeEvent::Use, 0, usecodeNoop},
    {1723, usecodeEvent::Use, 0, usecodeNoop},
    {2032, usecodeEvent::Use, 0, usecodeNoop},
    {2028, usecodeEvent::Use, 0, usecodeNoop},
    {2121, usecodeEvent::Use, 0, usecodeNoop},
    {5146, usecodeEvent::Use, 0, usecodeNoop},
    {1698, usecodeEvent::Trigger, 0, triggerSwapPlate},
    {1698, usecodeEvent::Contact, 0, contactSwapPlate},
    // Moving platforms and vehicles.
    {2032, usecodeEvent::FastArea, 0, pathPlatformFastArea},
    {2032, usecodeEvent::Contact, 0, platformContact},
    {2032, usecodeEvent::Trigger, 0, storeCommandWord},
    {2028, usecodeEvent::FastArea, 0, floatingPlatformFastArea},
    {2028, usecodeEvent::Contact, 0, platformContact},
    {5129, usecodeEvent::Contact, 0, contactEndLeavesSupport},
    {1015, usecodeEvent::FastArea, 0, lanternFastArea},
    {1015, usecodeEvent::Trigger, 0, storeCommandWord},
    {185, usecodeEvent::FastArea, 0, vehicleFastArea},
    {185, usecodeEvent::Contact, 0, vehicleContact},
    {185, usecodeEvent::Use, 0, vehicleUse},
    {208, usecodeEvent::FastArea, 0, vehicleFastArea},
    {208, usecodeEvent::Contact, 0, vehicleContact},
    {208, usecodeEvent::Use, 0, vehicleUse},
    end,
};

// Five types have both a use row and a fast-area row that calls showOpenLid; the bag has the use
// row alone. As table 15, these rows are applied after tables 13 and 14 and replace theirs for the
// same type and event.
const Row containerTable[] = {
    {1221, usecodeEvent::Use, 0, useContainer},
    {1887, usecodeEvent::Use, 0, useContainer},
    {590, usecodeEvent::Use, 0, useContainer},
    {1888, usecodeEvent::Use, 0, useContainer},
    {3321, usecodeEvent::Use, 0, useContainer},
    {container::bagType, usecodeEvent::Use, 0, useContainer},
    {1221, usecodeEvent::FastArea, 0, showOpenLid},
    {1887, usecodeEvent::FastArea, 0, showOpenLid},
    {590, usecodeEvent::FastArea, 0, showOpenLid},
    {1888, usecodeEvent::FastArea, 0, showOpenLid},
    {3321, usecodeEvent::FastArea, 0, showOpenLid},
    {1882, usecodeEvent::Damage, 0, breakContainer},
    {1884, usecodeEvent::Damage, 0, breakContainer},
    {1886, usecodeEvent::Damage, 0, breakContainer},
    {534, usecodeEvent::Damage, 0, breakContainer},
    {535, usecodeEvent::Damage, 0, breakContainer},
    end,
};

// Type 1408 also has a use row in the item table. The two do not compete, since replacement goes
// by type and event together: the type ends up with both handlers.
const Row queryTable[] = {
    {752, usecodeEvent::Query, 0, queryHandler752},
    {1408, usecodeEvent::Query, 0, queryHandler1408},
    end,
};

// One slot for each bit of the 16-bit event mask. usecodeEvent::Count must stay within 16, or an
// event's bit would be lost in the narrowing cast and the grid rows would be too short.
constexpr int slots = 16;

} // namespace

// Table numbers start at 1. The talk range is tested first, so talkTableCount has to stay below 13
// for the four tables named in the switch to be reached. A number outside both gives an empty
// span, which adds no rows.
std::span<const UsecodeHandlerRow> usecodeTable(int n)
{
    if (n >= 1 && n <= talkTableCount)
        return talkTable(n);
    switch (n) {
    case 13:
        return itemUsecodeTable;
    case 14:
        return mechanismTable;
    case 15:
        return containerTable;
    case 16:
        return queryTable;
    default:
        return {};
    }
}

// The order of the numbers is the order of precedence: outside the talk tables, a later row
// replaces an earlier one for the same type and event. Table n goes to index n - 1, so the first
// talkTableCount entries are the talk tables, which is how the builder tells where its stricter
// checks apply.
std::vector<UsecodeHandler> buildUsecodeTables()
{
    std::array<std::span<const UsecodeHandlerRow>, usecodeTableCount> tables;
    for (int n = 1; n <= usecodeTableCount; ++n)
        tables[static_cast<std::size_t>(n - 1)] = usecodeTable(n);
    return buildUsecodeTablesFrom(tables, talkTableCount);
}

namespace {

// Whether a talk table may file the row: an NPC body type, not yet registered for that event by
// a talk table.
bool acceptTalkRow(const UsecodeHandlerRow& row, std::vector<std::uint16_t>& talkEvents)
{
    // This test also guards the index below, because talkEvents has just talkNpcLimit entries.
    if (row.type >= talkNpcLimit) {
        logMessage("buildUsecodeTables - talk row for type %u refused: not an NPC", row.type);
        return false;
    }
    const auto bit = static_cast<std::uint16_t>(1u << row.event);
    // Among talk tables the first row wins, the reverse of the rule for the other tables. A second
    // talk row for one type and event is logged and dropped, while a later row from a table that
    // is not a talk table still replaces the first.
    if (talkEvents[row.type] & bit) {
        logMessage("buildUsecodeTables - second talk row for NPC %u event %u refused", row.type, row.event);
        return false;
    }
    // The mark is kept apart from the type's own event mask, so that only talk rows count as
    // duplicates here.
    talkEvents[row.type] |= bit;
    return true;
}

} // namespace

// Works in three steps: scatter the rows, group the types, pack the groups. The first talkTables
// entries of tables get the talk checks. The types are left with raw pointers into the returned
// vector, so the caller must keep it alive and must not resize it while they are in use; moving it
// keeps the buffer and the pointers valid. Each build overwrites the types' fields, so they refer
// to the latest result.
std::vector<UsecodeHandler> buildUsecodeTablesFrom(std::span<const std::span<const UsecodeHandlerRow>> tables,
                                                   std::size_t talkTables)
{
    const int count = Type::typeCount();
    std::vector<std::array<UsecodeHandler, slots>> grid(static_cast<std::size_t>(count));
    // -1 stands for a type without rows, for which highest + 1 gives 0 slots.
    std::vector<std::int8_t> highest(static_cast<std::size_t>(count), -1);
    // Clears what an earlier build left. The masks are filled with |= below, so old bits would
    // survive, and an old pointer could refer to an array that is gone.
    for (int t = 0; t < count; ++t) {
        Type* type = Type::get(t);
        type->usecodeEvents = 0;
        type->usecodeHandlers = nullptr;
        grid[static_cast<std::size_t>(t)].fill(nullptr);
    }

    // Scatter the rows.
    std::vector<std::uint16_t> talkEvents(static_cast<std::size_t>(talkNpcLimit), 0);
    for (std::size_t n = 0; n < tables.size(); ++n) {
        for (const UsecodeHandlerRow& row : tables[n]) {
            // A null handler ends this table only; the outer loop goes on with the next.
            if (!row.handler)
                break;
            // Must come before the shift and the grid index, which both take the event as given.
            // One bad row is logged and skipped, and the rest of the table still counts.
            if (row.event >= usecodeEvent::Count) {
                logMessage("buildUsecodeTables - type %u registers event %u", row.type, row.event);
                continue;
            }
            // The talk checks come before the type count, so a talk row with a type beyond the NPC
            // range is logged even if the database has no such type.
            if (n < talkTables && !acceptTalkRow(row, talkEvents))
                continue;
            // A row for a type the loaded database lacks is dropped without a message; it would
            // index past the grid.
            if (row.type >= count)
                continue;
            // A plain assignment, which is what makes the later row win. If tables 13 and 14 both
            // file event 3 for a type, the slot ends with the handler from 14, while the mask gets
            // the same bit twice and does not change.
            grid[row.type][row.event] = row.handler;
            Type::get(row.type)->usecodeEvents |= static_cast<std::uint16_t>(1u << row.event);
            // Rows need not come in event order. Type 1385 files damage (6) and then contact (4):
            // the first sets highest to 6 and the second leaves it.
            if (row.event > highest[row.type])
                highest[row.type] = static_cast<std::int8_t>(row.event);
        }
    }

    // Group compatible types, in type order.
    struct Group {
        // The union of the members' rows; null where no member has a handler.
        std::array<UsecodeHandler, slots> merged;
        // The largest event among the members, or -1; it fixes how many slots the group takes in
        // the shared array.
        int highest;
        // Offset of the group's slot for event 0 in the shared array, set once all groups are
        // formed.
        std::size_t start = 0;
    };
    std::vector<Group> groups;
    // -1 until a group takes the type. The loop below runs until no type is open, so each entry is
    // a valid group number by the time the pointers are set.
    std::vector<int> groupOf(static_cast<std::size_t>(count), -1);
    // The types no group holds yet, in type order; the first of them starts the next group.
    std::vector<int> open(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t)
        open[static_cast<std::size_t>(t)] = t;
    std::vector<int> left;
    // Greedy first fit: each pass founds one group from the lowest open type and takes in each
    // later type that does not clash with what has been merged so far. The founder leaves the list
    // on each pass, so the loop ends. The outcome depends on the type order and need not be the
    // smallest possible number of groups.
    while (!open.empty()) {
        const int t = open.front();
        const int g = static_cast<int>(groups.size());
        // The founder's row is copied, so merging other types into the group leaves the grid
        // intact for later comparisons.
        groups.push_back({grid[static_cast<std::size_t>(t)], highest[static_cast<std::size_t>(t)]});
        // The reference stays good for this pass only: the next push_back may move the groups.
        Group& group = groups.back();
        groupOf[static_cast<std::size_t>(t)] = g;
        left.clear();
        // Starts at 1 because entry 0 is the founder.
        for (std::size_t k = 1; k < open.size(); ++k) {
            const int u = open[k];
            const std::uint16_t mask = Type::get(u)->usecodeEvents;
            const auto& row = grid[static_cast<std::size_t>(u)];
            bool fits = true;
            // A clash needs two different handlers for one event; an empty slot or the same
            // handler fits. With the group at {3: A}, a type with {6: B} joins and makes it {3: A,
            // 6: B}; a type with {3: A, 6: C} then clashes at 6 and waits. A type without rows has
            // mask 0 and fits at once, so such types all join the first group.
            for (int e = 0; fits && e < usecodeEvent::Count; ++e) {
                if ((mask & (1u << e)) && group.merged[e] && group.merged[e] != row[e])
                    fits = false;
            }
            if (!fits) {
                // Appending keeps the type order, on which the choice of the next founder rests.
                left.push_back(u);
                continue;
            }
            groupOf[static_cast<std::size_t>(u)] = g;
            // Copies filled slots only: writing the nulls too would erase handlers that other
            // members brought in.
            for (int e = 0; e < usecodeEvent::Count; ++e) {
                if (row[e])
                    group.merged[e] = row[e];
            }
            // A later member can lengthen the group. Without this its own event could lie past the
            // slots copied into the shared array.
            if (highest[static_cast<std::size_t>(u)] > group.highest)
                group.highest = highest[static_cast<std::size_t>(u)];
        }
        // The refused types become the next pass's list, and the old list's storage is reused for
        // left.
        open.swap(left);
    }

    // One shared array: each group's events 0..highest.
    std::size_t total = 0;
    // Lays the groups end to end. With highest events 6 and 3, the first starts at 0 and takes 7
    // slots, the second starts at 7 and takes 4, and total is 11.
    for (Group& group : groups) {
        group.start = total;
        total += static_cast<std::size_t>(group.highest + 1);
    }
    // Sized once before pointers are taken, because growing it later could move the buffer and
    // leave the types pointing at freed memory.
    std::vector<UsecodeHandler> shared(total, nullptr);
    for (const Group& group : groups) {
        // The slots above highest are left out. Reading one through the pointer would land in the
        // next group or past the array, which the mask prevents, since a type's bits do not go
        // above its group's highest.
        for (int e = 0; e <= group.highest; ++e)
            shared[group.start + static_cast<std::size_t>(e)] = group.merged[e];
    }
    for (int t = 0; t < count; ++t) {
        const Group& group = groups[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(t)])];
        // highest is -1 only when no type got a row at all, since types without rows fit into any
        // group; the pointers then stay null. Otherwise even a type without rows gets a pointer,
        // and its mask of 0 keeps readers from using it.
        if (group.highest >= 0)
            Type::get(t)->usecodeHandlers = shared.data() + group.start;
    }
    // The vector leaves by move or in place, so the buffer that the types point into stays the
    // same one.
    return shared;
}
