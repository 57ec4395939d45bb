// The shipped sample data against what the game's code asks it for by name: every name the code
// looks up in the name registry is registered (a name that is not gives 0, which finds every node
// numbered 0), and every sound template it plays by name serves the categories it plays with it,
// unless the name is listed here as absent on purpose, with the reason.

#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundTemplate.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "core/RegistryName.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "effects/PoofSpellSounds.h"
#include "magic/spells/ArmourWearer.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"
#include "npc/WeaponTable.h"
#include "scene/AppearanceArchive.h"
#include "scene/ViewState.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "core/GameState.h"
#include "scene/ElementInstance.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "talk/TalkTables.h"
#include "talk/TextManager.h"
#include "tests/support/TalkRig.h"
#include "tests/support/NullWeatherWorld.h"
#include "tests/support/RainyWorld.h"
#include "tests/support/GameRunner.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "ui/SpellbookPages.h"
#include "core/WorldPoint.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shippeddatatest {

// Names no sample model carries, so that the sample registry leaves them out.
std::map<std::string, std::string> absentFromTheRegistry()
{
    std::map<std::string, std::string> absent = {
        {"BOGUS", "the arrows' slot: never shown on the body, so never looked for on a model"},
        {"HIPS", "the other name of the root bone: the sample skeletons name it PELVIS"},
        {"NODE_MAGIC1", "the sample world has no magic weapon model (type 5003) to hang there"},
    };
    for (const char* name : {"BIP01_COMBATROT1", "BIP01_COMBATROT2", "BIP01_COMBATROT3", "BIP01_COMBATROT4"})
        absent[name] = "the sample humanoid has no combat-rotation bones: the avatar's combat turn turns nothing";
    for (const char* name : {"RIGHT_WING_B", "RIGHT_WING_C", "RIGHT_WING_D", "RIGHT_WING_E", "RIGHT_WING_F",
                             "LEFT_WING_B", "LEFT_WING_C", "LEFT_WING_D", "LEFT_WING_E", "LEFT_WING_F"})
        absent[name] = "the sample gargoyle's wings have two bones each, the hinge (A) and the tip (G)";
    for (int n = 0; n < LicheBoneTable::count; ++n) {
        const std::string name = LicheBoneTable::row(n).node.text();
        if (name == "SPHERE" || name == "STAFF" || name.find("_BONE_") != std::string::npos ||
            name.starts_with("LEFT_HAND_"))
            absent[name] = "the sample liche is drawn on the humanoid skeleton, which has none of the liche's own bones";
    }
    return absent;
}

TEST(ShippedData, TheNamesTheCodeLooksUpAreRegistered)
{
    RegistryManager registry(std::string(STAGED_GAME) + "/static/registry.txt");
    ASSERT_GT(registry.size(), 0u);
    const std::map<std::string, std::string> absent = absentFromTheRegistry();
    // Every name the code can ask for: a lookup of a name outside this table does not compile.
    for (const std::string_view listed : registrynames::all) {
        const std::string name(listed);
        const auto reason = absent.find(name);
        if (reason == absent.end())
            EXPECT_NE(registry.lookUp(name.c_str()), 0) << name << " (core/RegistryName.h)";
        else
            EXPECT_EQ(registry.lookUp(name.c_str()), 0)
                << name << " is registered now: take it off the absent list (" << reason->second << ")";
    }
    for (const auto& [name, reason] : absent)
        EXPECT_TRUE(registrynames::listed(name)) << name << " is listed as absent but no code looks it up";
}

// Sound templates the code plays by name, with the categories it plays through each.
struct SoundLookup {
    const char* templateName;
    std::vector<const char*> categories;
    const char* where;
};

// The great spells' templates, which the sample sounds give.
const std::set<std::string>& greatSpellSounds()
{
    static const std::set<std::string> names = {
        "Spell 4E Time Stop",  "Spell 7A Teleport",        "Spell 7F Summon Daemon", "Spell 7W Frost Storm",
        "Spell 8E Earthquake", "Spell 8A Lightning Storm", "Spell 8F Inferno",       "Spell 8W Acid Rain",
        "Spell 8T Armageddon"};
    return names;
}

std::vector<SoundLookup> soundLookups()
{
    std::vector<SoundLookup> sounds = {
        {"Interface Sounds",
         {"Interface - Add Journal Note", "Interface - Bind Spell", "Interface - Book Close", "Interface - Book Page Turn",
          "Interface - Decrease Health", "Interface - Decrease Mana", "Interface - Fanfare", "Interface - Get Gold (Large)",
          "Interface - Get Gold (Medium)", "Interface - Get Gold (Small)", "Interface - Get Item (Large)",
          "Interface - Get Item (Medium)", "Interface - Get Item (Small)", "Interface - Get UI Part (Belt)",
          "Interface - Get UI Part (Other)", "Interface - Increase Health", "Interface - Increase Mana"},
         "ui/JournalBook.cpp, the heads-up bar"},
        {"Appear Disappear",
         {"Transition", "Use", "Shoot", "Reserved 0", "Reserved 1", "Reserved 2", "Reserved 3", "Notice", "Targeted",
          "Victory", "Attack 2", "Attack 3", "Attack 4", "Attack 5", "Threaten", "Movement", "Attack"},
         "usecode/AppearDisappear.cpp, usecode/HintManager.cpp"},
        {"Arrow", {"Spell Pitch 1", "Spell Pitch 2", "Spell Fizzle 1"}, "npc/HumanoidCombatantBows.cpp"},
        {"Missile Sounds", {"Reserved 0", "Reserved 1"}, "usecode/FireMissleProcess.cpp"},
        {"Magic Eye", {"Open", "Close"}, "usecode/MagicEyeProcess.cpp"},
        {"Avatar", {"Reserved 2", "Reserved 3"}, "usecode/DrinkPotionProcess.cpp, usecode/SmallItemHandlers.cpp"},
        {"Magic Sounds", {"Attack 5"}, "usecode/GlobePedestalProcess.cpp"},
        {"Combat Sounds", {"Reserved 0", "Reserved 1"}, "npc/CombatSystem.cpp"},
        {"Activity Sounds", {"Reserved 0", "Reserved 1", "Reserved 2"}, "npc/ActivityGestures.cpp"},
        {"Gypsy", {"Reserved 2", "Reserved 3"}, "talk/PlaySoundProcess.cpp"},
        {"Storm SFX", {"Reserved 0", "Reserved 1"}, "effects/WeatherSystem.cpp"},
        {"Weather Wind", {}, "effects/WeatherSystem.cpp"},
        {"Silences", {}, "audio/SoundManagerAmbient.cpp"},
    };
    const std::vector<const char*> footfalls = {
        "Footfall - Burned", "Footfall - Dirt", "Footfall - Grass", "Footfall - Gravel", "Footfall - Leaves",
        "Footfall - Mud", "Footfall - Rock", "Footfall - Sand", "Footfall - Slide", "Footfall - Snow",
        "Footfall - Water", "Footfall - Wood"};
    sounds.push_back({"Footsteps", footfalls, "creatures/FootstepSound.cpp, creatures/HumanoidMoveCon.cpp"});
    sounds.push_back({"Footsteps with Echo", footfalls, "creatures/FootstepSound.cpp, creatures/HumanoidMoveCon.cpp"});
    // The spell effects' templates and categories, resolved by name once (effects/PoofSpellSounds);
    // a great spell's effects play through the categories of its windup, pitch, strike, fizzle and
    // first effect.
    std::vector<const char*> spellCategories;
    for (int n = 0; n < PoofSpellSounds::CategoryCount; ++n)
        spellCategories.push_back(PoofSpellSounds::categoryName(n));
    const std::vector<const char*> greatSpellCategories = {"Spell Windup 1", "Spell Pitch 1",  "Spell Pitch 2",
                                                           "Spell Strike 1", "Spell Strike 2", "Spell Fizzle 1",
                                                           "Spell Fizzle 2", "Spell FX 1"};
    for (int n = 0; n < PoofSpellSounds::TemplateCount; ++n) {
        const char* name = PoofSpellSounds::templateName(n);
        if (greatSpellSounds().count(name))
            sounds.push_back({name, greatSpellCategories, "effects/PoofSpellSounds.cpp, the great spells"});
        else
            sounds.push_back({name, spellCategories, "effects/PoofSpellSounds.cpp"});
    }
    return sounds;
}

// The sample sounds give templates to the spells whose sounds the whole-game tests hear (the great
// spells) and leave the others out (data/sample-sounds.json says so): an effect that names one of
// those plays nothing.
bool spellSoundLeftOut(const std::string& templateName)
{
    return templateName.starts_with("Spell ") && !greatSpellSounds().count(templateName);
}

TEST(ShippedData, TheSoundTemplatesTheCodePlaysServeItsCategories)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::writeSampleSounds(SAMPLE_SOUNDS_SOURCE, dir, error)) << error;
    SfxTemplateFile templates;
    SfxCategoryFile categories;
    ASSERT_TRUE(templates.open(dir.file("sound/sfxtmpl.flx"), false));
    ASSERT_TRUE(categories.open(dir.file("sound/sfxcat.flx"), false));
    for (const char* category :
         {"Auto-use", "Idle", "Environmental - High", "Environmental - Medium", "Environmental - Low"}) {
        SfxCategoryRecord record;
        EXPECT_EQ(categories.findByName(category, &record), 0)
            << category << " (audio/SoundManagerAmbient.cpp, shell/GameSoundWorld.cpp)";
    }
    for (const SoundLookup& lookup : soundLookups()) {
        SoundTemplateHeader header;
        if (templates.findByName(lookup.templateName, &header) != 0) {
            EXPECT_TRUE(spellSoundLeftOut(lookup.templateName)) << lookup.templateName << " (" << lookup.where << ")";
            continue;
        }
        SoundTemplate sound;
        ASSERT_EQ(templates.load(static_cast<int>(header.id), &sound), 0) << lookup.templateName;
        for (const char* category : lookup.categories) {
            SfxCategoryRecord record;
            SfxCategoryRecord served;
            if (categories.findByName(category, &record) == 0 && sound.getCategoryHeader(record.id, &served))
                continue;
            EXPECT_TRUE(spellSoundLeftOut(lookup.templateName))
                << lookup.templateName << " does not serve " << category << " (" << lookup.where << ")";
        }
    }
}

// The appearances the code builds by number and the humanoid's weapon clips it plays by number.
TEST(ShippedData, TheAppearancesAndWeaponClipsTheCodeAsksForAreThere)
{
    AppearanceArchive appearances(std::string(STAGED_GAME) + "/static/sappear.flx");
    ASSERT_TRUE(appearances.isOpen());
    for (const int id : {ArmourWearer::ArmourAppearance, ViewState::ReticleAppearance}) {
        Element::Header header;
        EXPECT_TRUE(appearances.readElementHeader(id, header)) << "appearance " << id;
    }

    AnimFileManager clips(std::string(STAGED_GAME) + "/static/anim.flx", false);
    ASSERT_TRUE(clips.hasArchive());
    std::set<int> wanted;
    for (int weaponClass = 0; weaponClass <= 6; ++weaponClass) {
        WeaponClassInfo info{};
        if (getWeaponClassInfo(weaponClass, info))
            wanted.insert({info.drawAnimation, info.sheatheAnimation});
        for (int attack = 0; attack < 4; ++attack)
            wanted.insert(getAttackAnimation(weaponClass, attack));
    }
    wanted.erase(-1);  // a class without that clip
    ASSERT_FALSE(wanted.empty());
    for (const int id : wanted)
        EXPECT_NE(clips.loadClip(id), nullptr) << "clip " << id << " (npc/WeaponTable.cpp)";
}

// Texts the journal's pages show by number with no English of their own to fall back on: without
// them in the miscellaneous texts the page shows nothing there.
struct MiscLookup {
    int first;
    int last;
    const char* where;
};

std::vector<MiscLookup> miscLookups()
{
    constexpr int FirstSpell = 1;
    constexpr int LastSpell = 36;
    return {
        {140, 148, "ui/SpellbookPages.cpp, the circles of the opening sentence"},
        {168, 193, "ui/SpellbookPages.cpp, the glossary's syllables"},
        {194, 219, "ui/SpellbookPages.cpp, the glossary's meanings"},
        {240, 247, "ui/SpellbookPages.cpp, the reagents' descriptions"},
        {FirstSpell + 275, LastSpell + 275, "ui/SpellEntry.cpp, a spell's first text"},
        {FirstSpell + 311, LastSpell + 311, "ui/SpellEntry.cpp, a spell's second text"},
        {SpellbookPages::FirstRitual + 13, SpellbookPages::LastRitual + 13, "ui/RitualEntry.cpp, a ritual's name"},
        {SpellbookPages::FirstRitual + 22, SpellbookPages::LastRitual + 22, "ui/RitualEntry.cpp, a ritual's description"},
    };
}

TEST(ShippedData, TheTextsThePagesShowWithoutEnglishAreThere)
{
    const std::string savedFolder = dataFolder;
    TextManager::close();
    dataFolder = STAGED_GAME;
    TextManager::open(false);
    ASSERT_TRUE(TextManager::hasMiscArchive());
    for (const MiscLookup& lookup : miscLookups())
        for (int number = lookup.first; number <= lookup.last; ++number) {
            std::int32_t length = 0;
            EXPECT_TRUE(TextManager::getMiscTextLength(number, length) && length > 0)
                << "text " << number << " (" << lookup.where << ")";
        }
    TextManager::close();
    dataFolder = savedFolder;
}

// The talks the shipped world starts by number: a trigger script's talk command names the talker
// and its entry state. Each is walked from that entry in the talk rig, over the shipped texts and
// with the shipped characters' names, along every reply (offers twelve deep; loops back to a topic
// run to their end): every line it shows,
// offers or writes into the journal has its text entry, unless the line's key is listed here as
// absent on purpose, with the reason. A line without its entry is shown in English, never voiced,
// and logged as a gap.
std::map<std::string, std::string> absentFromTheTexts()
{
    return {};  // none at present
}

TEST(ShippedData, TheLinesOfTheTalksTheWorldStartsHaveTheirTexts)
{
    constexpr int MaxRunsPerTalk = 2000;
    constexpr int MaxChoiceDepth = 12;
    constexpr int TalkCommand = 48;
    constexpr int TalkingObjects = 215;  // the record the talking objects speak as
    constexpr int TalkingObject = 601;   // an object of a type based on it
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::set<std::pair<int, int>> started;
    for (const SampleWorld::TriggerScript& script : world.triggerScripts)
        for (const std::array<int, 4>& command : script.commands)
            if (command[0] == TalkCommand)
                started.insert({command[2], command[3]});
    ASSERT_FALSE(started.empty());
    // The Usurper's scene gives the avatar's question to the Grey as its own entry.
    constexpr int Usurper = 160;
    started.insert({Usurper, 119});

    std::vector<TalkRig::Character> characters;
    for (const SampleNpcs::Npc& npc : world.npcs)
        characters.push_back({npc.number, npc.name.c_str(), -1, 1000, 1000,
                              (npc.flags & NPCRecord::flagSharedRecord) != 0});
    characters.push_back({TalkingObject, "", TalkingObjects, 1200, 1000});

    const std::string savedFolder = dataFolder;
    TextManager::close();
    dataFolder = STAGED_GAME;
    TextManager::open(false);
    ASSERT_TRUE(TextManager::hasKeyTable());
    std::map<std::string, std::string> gaps;  // the line's key, and the talk that walked it
    {
        TalkRig rig(characters);
        for (const auto& [talker, entry] : started) {
            // A post may start an item's own use (the circle stones ask for a mantra): no talk of the tables.
            if (talker >= talkNpcLimit)
                continue;
            const std::string where = "NPC " + std::to_string(talker) + " entry " + std::to_string(entry);
            ASSERT_NE(talkHandlerOf(talker), nullptr) << where;
            // Every reply of the talk, each path run from the start; the lines a talk picks by
            // chance are the same each run.
            const PathWalk walk = walkPaths(
                rig, talkHandlerOf(talker), talker == TalkingObjects ? TalkingObject : talker, entry, {},
                MaxRunsPerTalk, MaxChoiceDepth,
                [] {
                    seedRandom(1);
                    seedRandom15(1);
                },
                [&] {
                    const std::string gap = "talk: no text for \"";
                    for (const std::string& line : rig.log)
                        if (line.starts_with(gap))
                            gaps.emplace(line.substr(gap.size(), line.find_last_of('"') - gap.size()), where);
                });
            EXPECT_TRUE(walk.unended.empty()) << where << ": " << walk.unended.size() << " paths did not end";
        }
    }
    TextManager::close();
    dataFolder = savedFolder;

    const std::map<std::string, std::string> absent = absentFromTheTexts();
    for (const auto& [key, where] : gaps)
        if (!absent.count(key))
            ADD_FAILURE() << "no text for \"" << key << "\" (" << where << ")";
    for (const auto& [key, reason] : absent)
        EXPECT_TRUE(gaps.count(key)) << key << " has its text now, or no talk walks it: take it off the absent list ("
                                     << reason << ")";
}

// The generic townsfolk's remarks (entries 1 and 2, as a use starts them) pick their line by chance,
// and some by whether the avatar has made himself known (story flag 2) or by the rain: walked under
// many seeds, with the flag clear and set, dry and in rain, every line any of the twelve kinds says
// has its text entry.
TEST(ShippedData, TheGenericTownsfolksChanceRemarksHaveTheirTexts)
{
    constexpr int Seeds = 40;
    constexpr int KnownFlag = 2;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::vector<TalkRig::Character> characters;
    for (const SampleNpcs::Npc& npc : world.npcs)
        characters.push_back({npc.number, npc.name.c_str(), -1, 1000, 1000,
                              (npc.flags & NPCRecord::flagSharedRecord) != 0});

    const std::string savedFolder = dataFolder;
    TextManager::close();
    dataFolder = STAGED_GAME;
    TextManager::open(false);
    ASSERT_TRUE(TextManager::hasKeyTable());
    std::map<std::string, std::string> gaps;  // the line's key, and the talk that said it
    NullWeatherWorld dry;
    RainyWorld rain;
    for (WeatherWorld* weather : {static_cast<WeatherWorld*>(&dry), static_cast<WeatherWorld*>(&rain)}) {
        WeatherWorld* const before = WeatherWorld::install(weather);
        TalkRig rig(characters);
        for (const int kind : {303, 85, 277, 318, 302, 74, 78, 254, 253, 332, 66, 69}) {
            ASSERT_NE(talkHandlerOf(kind), nullptr) << kind;
            for (const int entry : {1, 2})
                for (const int known : {0, 1})
                    for (int seed = 1; seed <= Seeds; ++seed) {
                        const std::string where = "NPC " + std::to_string(kind) + " entry " + std::to_string(entry);
                        walkPaths(
                            rig, talkHandlerOf(kind), kind, entry, {{KnownFlag, known}}, 1, 1,
                            [seed] {
                                seedRandom(static_cast<std::uint32_t>(seed));
                                seedRandom15(static_cast<std::uint32_t>(seed));
                            },
                            [&] {
                                const std::string gap = "talk: no text for \"";
                                for (const std::string& line : rig.log)
                                    if (line.starts_with(gap))
                                        gaps.emplace(line.substr(gap.size(), line.find_last_of('"') - gap.size()),
                                                     where);
                            });
                    }
        }
        WeatherWorld::install(before);
    }
    TextManager::close();
    dataFolder = savedFolder;
    for (const auto& [key, where] : gaps)
        ADD_FAILURE() << "no text for \"" << key << "\" (" << where << ")";
}

// A movable item's generated collision box hangs under its model's root without widening the
// model's bounds: the chair by the start has the radius of its appearance alone.
class ShippedDataGame : public SampleGame { };

TEST_F(ShippedDataGame, AChairsCollisionBoxLeavesItsModelRadius)
{
    constexpr int chairType = 551;
    const WorldPoint chairNear(6000, 8400, 0);
    testsupport::writeStartHere(game_, 14, 6000, 8400, 1900, 1200);
    testsupport::writeWholeFile(game_.file("options.ini"), testsupport::startHereOptions);
    float radius = -1.0f, ownRadius = -1.0f;
    bool boxed = false;
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return frame < 3000;
        Item* chairs[4] = {};
        const int found = collectItemsOfType(chairs, 4, chairNear, 1024, chairType, 0);
        Element* element = found > 0 ? chairs[0]->getElement() : nullptr;
        if (!element)
            return frame < 3000;
        boxed = collisionBoxNode(*element) != nullptr;
        if (!boxed)
            return frame < 3000;
        radius = element->modelRadius;
        const std::unique_ptr<Element> own(getAppearanceElement(chairs[0]->appearance()));
        ownRadius = own ? own->modelRadius : -1.0f;
        return false;
    }, 4000);
    ASSERT_TRUE(boxed) << "the chair never got its collision box";
    ASSERT_GT(ownRadius, 0.0f);
    // Counted, the box would add about the chair's height (97 units) to the radius.
    EXPECT_NEAR(radius, ownRadius, 1.0f);
}

} // namespace shippeddatatest
