/*
 * Runs the game's start-up and shut-down against a temporary game folder and checks which managers
 * come up, in what order, and what is reported when a data file is missing or damaged. The fixture
 * writes a minimal set of start-up files, points the global settings at them and records each
 * creation, destruction and log line. A test then changes files or settings, calls createManagers,
 * and reads the result from the global manager pointers, the recorded lists and the log. Because
 * these pointers, settings and hooks are process-wide, the fixture puts them back after a test.
 * The later tests leave the fixture aside and check the CD lookup and a whole failed run of
 * gameMain.
 */
#include "shell/GameSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/MotionSoundEffectManager.h"
#include "audio/SfxDatabase.h"
#include "audio/SoundManager.h"
#include "core/ProcessTable.h"
#include "core/CrashBox.h"
#include "core/DataFileNames.h"
#include "core/FileProblems.h"
#include "core/GameState.h"
#include "core/RegistryManager.h"
#include "core/BackgroundLoader.h"
#include "Gumps/BookArchive.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/SelectionManager.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/CombatSystem.h"
#include "npc/HighwayManager.h"
#include "npc/NPCDataManager.h"
#include "platform/win/System.h"
#include "scene/AppearanceArchive.h"
#include "scene/BitmapManager.h"
#include "scene/PolyListManager.h"
#include "shell/CdLocator.h"
#include "shell/GameMain.h"
#include "shell/GamePalette.h"
#include "shell/GameBookHost.h"
#include "shell/GameHudHost.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameSettings.h"
#include "shell/GameWeatherWorld.h"
#include "shell/GameWorldMapHost.h"
#include "shell/KeymapManager.h"
#include "shell/debug/DebugDrawList.h"
#include "talk/TextManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/AreaTable.h"
#include "core/HashTableWriter.h"
#include "magic/spells/GreatSpellServices.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "tests/support/ArchiveWriter.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/fastarea/FastArea.h"

namespace {

// Filled by recordStep, which is handed over as a plain function and so has no fixture to write
// to. SetUp clears both lists, otherwise one test would see the steps of the one before.
std::vector<std::string> created;
std::vector<std::string> destroyed;

void recordStep(const char* name, bool isCreated)
{
    (isCreated ? created : destroyed).emplace_back(name);
}

// The rows of the manager table, in creation order.
const std::vector<std::string> creationOrder = {
    "languageFiles", "soundData", "fixed40", "BookArchive", "BitmapManager", "AppearanceArchive",
    "GamePalette", "TypeNameManager", "DebugDrawList", "FastArea", "GlobalPhysics", "TriggerSystem",
    "NPCDataManager", "AreaTable", "HighwayManager", "ActivityScheduleTable", "PolyListManager",
    "CombatSystem", "EnclosedSpaceSystem", "TextManager", "SfxDatabase", "SoundManager", "KeymapManager",
    "SelectionManager", "Type", "RegistryManager", "AnimFileManager", "MotionSoundEffectManager",
    "HintManager", "hardPointNames",
};

// The shut-down order.
const std::vector<std::string> destructionOrder = {
    "HintManager", "PolyListManager", "CombatSystem", "EnclosedSpaceSystem", "MotionSoundEffectManager",
    "BitmapManager", "AppearanceArchive", "GamePalette", "FastArea", "DebugDrawList", "GlobalPhysics",
    "TriggerSystem", "HighwayManager", "NPCDataManager", "AreaTable", "ActivityScheduleTable",
    "KeymapManager", "RegistryManager", "AnimFileManager", "TextManager", "SoundManager", "SfxDatabase",
    "SelectionManager", "TypeNameManager", "BookArchive", "Type",
};

// Checks the global pointers one by one, so a manager added to set-up needs its line here as well.
// It serves after an ordinary shut-down, after a failed start-up, and where set-up stopped before
// the first manager.
void expectNoManagers()
{
    EXPECT_EQ(currentBitmapManager, nullptr);
    EXPECT_EQ(appearanceArchive, nullptr);
    EXPECT_EQ(gamePalette, nullptr);
    EXPECT_EQ(typeNameManager, nullptr);
    EXPECT_EQ(debugDrawList, nullptr);
    EXPECT_EQ(fastArea, nullptr);
    EXPECT_EQ(globalPhysics, nullptr);
    EXPECT_EQ(triggerSystem, nullptr);
    EXPECT_EQ(npcData, nullptr);
    EXPECT_EQ(areaTable, nullptr);
    EXPECT_EQ(highwayManager, nullptr);
    EXPECT_EQ(activitySchedules, nullptr);
    EXPECT_EQ(polyListManager, nullptr);
    EXPECT_EQ(combatSystem, nullptr);
    EXPECT_EQ(enclosedSpaceSystem, nullptr);
    EXPECT_EQ(soundManager, nullptr);
    EXPECT_EQ(sfxDatabase, nullptr);
    EXPECT_EQ(keymapManager, nullptr);
    EXPECT_EQ(selectionManager, nullptr);
    EXPECT_EQ(registryManager, nullptr);
    EXPECT_EQ(animFileManager, nullptr);
    EXPECT_EQ(motionSounds, nullptr);
    EXPECT_EQ(hintManager, nullptr);
    EXPECT_EQ(BookArchive::archive(), nullptr);
    // The types have no manager pointer to test; a count of 0 shows that their table was emptied.
    EXPECT_EQ(Type::typeCount(), 0);
}

// Members are destroyed in reverse order, so setup_ goes before the game_ folder that its managers
// opened their files from. The previous observer, worlds and sink are kept here because TearDown
// has to hand back exactly what SetUp replaced.
class GameSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files must be there before npc.flx is made, and both before createManagers runs. A
        // test that needs a missing or damaged file changes this folder afterwards.
        testsupport::writeStartupData(game_.path());
        // npc.flx as the game makes it where there is none (which it reports).
        { const NPCDataManager made(game_.file("RUNTIME/npc.flx")); }
        // The trailing slash belongs to the setting: file names are appended to the program folder
        // directly.
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s/", game_.path().c_str());
        std::snprintf(gameSettings.language.value, sizeof gameSettings.language.value, "%s", "En");
        dataFolder = game_.path();
        gameMode = 1;
        soundSwitch = true;
        created.clear();
        destroyed.clear();
        // Installing a hook answers the one it replaces, so the value returned here is what
        // TearDown installs again.
        previousObserver_ = GameSetup::setManagerObserver(recordStep);
        // Set-up installs the game's effect worlds; none stands before it.
        previousPoof_ = PoofWorld::install(nullptr);
        previousWeather_ = WeatherWorld::install(nullptr);
        // The sink writes into log_ through this fixture, so it must be replaced before the
        // fixture goes; a later log line would otherwise reach a destroyed vector.
        previousSink_ = setLogSink([this](const char* text) { log_.emplace_back(text); });
    }

    void TearDown() override
    {
        // Runs first, while the recorder and the log sink still stand. A test that has already
        // destroyed the managers gets a second call here, so destroyManagers has to bear being
        // called with nothing left to destroy.
        setup_.destroyManagers();
        setLogSink(previousSink_);
        GameSetup::setManagerObserver(previousObserver_);
        PoofWorld::install(previousPoof_);
        WeatherWorld::install(previousWeather_);
        // Language, file names and index belong together: a test that chose French would otherwise
        // leave French archive names to whatever runs next in this process.
        std::snprintf(gameSettings.language.value, sizeof gameSettings.language.value, "%s", "En");
        dataFileNames.reset();
        languageIndex = 0;
        gameMode = 0;
        soundSwitch = false;
        dataFolder.clear();
    }

    std::string staticFile(const char* name) const { return game_.file(std::string("static/") + name); }

    testsupport::TempDir game_;
    GameSetup setup_;
    std::vector<std::string> log_;
    GameSetup::ManagerObserver previousObserver_ = nullptr;
    PoofWorld* previousPoof_ = nullptr;
    WeatherWorld* previousWeather_ = nullptr;
    LogSink previousSink_;
};

TEST_F(GameSetupTest, ManagersAreCreatedAndDestroyedInTheirFixedOrders)
{
    // Emptied first, because the hooks are global and an earlier test may have filled them. Only
    // then does a non-null value after createManagers prove that this call set it.
    FrameCallbackTable::setAnimation(6, nullptr);
    FrameCallbackTable::setAnimation(17, nullptr);
    BookHost::install(nullptr);
    HudHost::install(nullptr);
    WorldMapHost::install(nullptr);
    ASSERT_TRUE(setup_.createManagers());
    // Contact and footstep markers of movement animations reach the movement controllers.
    EXPECT_NE(FrameCallbackTable::animation(6), nullptr);
    EXPECT_NE(FrameCallbackTable::animation(17), nullptr);
    // The interface hosts are the game's from set-up on, before any game view is made.
    EXPECT_NE(dynamic_cast<GameBookHost*>(&BookHost::current()), nullptr);
    EXPECT_NE(dynamic_cast<GameHudHost*>(&HudHost::current()), nullptr);
    EXPECT_NE(dynamic_cast<GameWorldMapHost*>(&WorldMapHost::current()), nullptr);
    // So are the particles' and the weather's worlds.
    EXPECT_EQ(&PoofWorld::get(), &GamePoofWorld::instance());
    EXPECT_EQ(&WeatherWorld::get(), &GameWeatherWorld::instance());
    // The message is built only when the check fails, that is when log_ holds a line, so front()
    // is never called on an empty vector.
    EXPECT_TRUE(log_.empty()) << log_.front();
    // Whole lists are compared, so a missing, extra or swapped step fails. Creation has 30 rows
    // and destruction 26: languageFiles, soundData, fixed40 and hardPointNames only prepare data
    // and have nothing to destroy. The shut-down order is a list of its own and not the creation
    // order reversed.
    EXPECT_EQ(created, creationOrder);
    EXPECT_NE(currentBitmapManager, nullptr);
    EXPECT_NE(hintManager, nullptr);
    EXPECT_TRUE(typeNameManager->isOpen());
    EXPECT_EQ(Type::typeCount(), Type::npcTypeCount);
    EXPECT_EQ(speechPath, game_.file("sound/speech.flx"));
    EXPECT_EQ(musicPath, game_.file("sound/music.flx"));
    // The sound data was found in the game folder itself, so no CD folder was taken up.
    EXPECT_EQ(cdRoot, "");

    setup_.destroyManagers();
    EXPECT_EQ(destroyed, destructionOrder);
    expectNoManagers();
}

TEST_F(GameSetupTest, ManagersReadTheKeyMapTextsNamesAndAreasOfTheGameFolder)
{
    // These files go in before createManagers, since the managers read them while they are being
    // created. Each one carries a single recognisable value, which is looked up again below.
    testsupport::writeWholeFile(game_.file("default.kmp"), "[Cheat Commands]\r\nctrl+h = pass_one_hour\r\n");
    testsupport::writeWholeFile(staticFile("registry.txt"), "9 HEAD\r\n");
    // Pairs the text "Hi." with id 1, the same number as the entry written to text.flx on the next
    // line.
    ASSERT_TRUE(HashTableWriter::write(staticFile("text.dat"), {{"Hi.", 1}}, 7));
    // The length is given because the bytes contain zeros: built from the bare literal, the string
    // would end after the "H". The four bytes are the two characters "Hi" at two bytes each.
    ASSERT_TRUE(testsupport::ArchiveWriter(2).entry(1, std::string("H\0i\0", 4)).writeTo(staticFile("text.flx")));
    ASSERT_TRUE(testsupport::ArchiveWriter(250).entry(248, std::string("x\0", 2)).writeTo(staticFile("misctext.flx")));
    Area area;
    area.number = 4;
    area.mapNumber = 14;
    area.addBox({WorldPoint(0, 0, 0), WorldPoint(10, 10, 0)});
    ASSERT_TRUE(AreaTable::createAreaArchive(staticFile("areas.flx"), {area}));

    ASSERT_TRUE(setup_.createManagers());
    // The code joins key and modifier: 0x48 is the letter H and the remaining 0x400 stands for
    // ctrl, so "ctrl+h" is found under 0x448.
    EXPECT_EQ(keymapManager->findCommandByCode(0x448)->name, "pass_one_hour");
    // The file says "HEAD" and the lookup "head", so names are matched without regard to case.
    EXPECT_EQ(registryManager->getNumber("head"), 9);
    std::int32_t id = 0;
    EXPECT_TRUE(TextManager::findTextId("Hi.", id));
    EXPECT_TRUE(TextManager::hasMiscArchive());
    EXPECT_EQ(areaTable->countAreas(), 1);
}

// Each data file that is there but cannot be used is reported by name with what is wrong; start-up
// ends only where its manager cannot do without the file, with the manager's failure text too.
TEST_F(GameSetupTest, FilesThatCannotBeUsedAreReportedByName)
{
    using Damage = std::function<void()>;
    // The helpers only build the damage and do not do it yet. The table is set up once, while the
    // loop rebuilds the folder before each case, so damage done at once would be wiped out. The
    // captured name and bytes are string literals and stay valid until then.
    const auto write = [this](const char* name, const char* bytes) -> Damage {
        return [this, name, bytes] { testsupport::writeWholeFile(game_.file(name), bytes); };
    };
    const auto remove = [this](const char* name) -> Damage {
        return [this, name] { std::filesystem::remove(game_.file(name)); };
    };
    // The file is removed first, since a folder cannot be made under a name that a file still
    // holds. What results is a path that exists but cannot be opened as an archive.
    const auto folder = [this](const char* name) -> Damage {
        return [this, name] {
            std::filesystem::remove(game_.file(name));
            std::filesystem::create_directory(game_.file(name));
        };
    };
    // The text archives are read only behind a good key table (and the misc texts behind the texts).
    const auto afterTexts = [this](Damage more, bool textArchive) -> Damage {
        // With textArchive false only the key table is written, and the damage itself supplies
        // text.flx. With true a good text.flx is added, so that reading gets as far as
        // misctext.flx. ASSERT_TRUE leaves only this function, which therefore has to return void.
        return [this, more, textArchive] {
            ASSERT_TRUE(HashTableWriter::write(staticFile("text.dat"), {{"Hi.", 1}}, 7));
            if (textArchive) {
                ASSERT_TRUE(testsupport::ArchiveWriter(2).writeTo(staticFile("text.flx")));
            }
            more();
        };
    };
    // Shared by the rows whose archive holds just a few bytes: "x" is 1 byte and "not an archive"
    // 14, both short of the 128 a header needs.
    const std::string shortHeader = "is damaged: header shorter than 128 bytes";
    const struct {
        const char* file;    // from the game folder
        Damage damage;
        std::string fault;
        const char* failure; // the manager's failure text; null when the game goes on
    } cases[] = {
        {"static/sappear.flx", write("static/sappear.flx", "not an archive"), shortHeader, "Appearance manager failed."},
        {"static/sappear.flx", remove("static/sappear.flx"), "is missing", "Appearance manager failed."},
        {"static/anim.flx", write("static/anim.flx", "x"), shortHeader, "Animation file Manager failed."},
        {"static/triggers.flx", write("static/triggers.flx", "x"), shortHeader, "Trigger system failed."},
        {"static/spaces.flx", write("static/spaces.flx", "x"), shortHeader, "Enclosed Space system failed."},
        {"static/areas.flx", folder("static/areas.flx"), "is a folder, not a file", "Area manager failed."},
        {"static/activity.flx", write("static/activity.flx", "x"), shortHeader, "NPC activity manager failed."},
        {"sound/sfxcat.flx", write("sound/sfxcat.flx", "x"), shortHeader, "Sound system failed."},
        {"static/types.dat", remove("static/types.dat"), "is missing", "Type database failed."},
        {"static/bitmapC.flx", folder("static/bitmapC.flx"), "is a folder, not a file", "Bitmap manager failed."},
        {"static/bitmapsh.flx", write("static/bitmapsh.flx", "x"), shortHeader, nullptr},
        {"static/sdInfo.flx", write("static/sdInfo.flx", "x"), shortHeader, nullptr},
        {"static/sorn.pal", write("static/sorn.pal", "17 bytes of noise"),
         "is damaged: a palette file is 768, 1024 or 1048 bytes long", nullptr},
        {"static/typename.flx", write("static/typename.flx", "x"), shortHeader, nullptr},
        {"static/text.dat", write("static/text.dat", "x"), "is damaged", nullptr},
        {"static/text.flx", afterTexts(write("static/text.flx", "x"), false), shortHeader, nullptr},
        {"static/misctext.flx", afterTexts(write("static/misctext.flx", "x"), true), shortHeader, nullptr},
        {"static/registry.txt", folder("static/registry.txt"), "is a folder, not a file", nullptr},
        {"default.kmp", write("default.kmp", "\x01\x02"), "binds no key in any of the key map's sections", nullptr},
        {"default.kmp", folder("default.kmp"), "is a folder, not a file", nullptr},
    };
    // Each case starts from a full, good folder with one file damaged, so what is reported can be
    // put down to that file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The managers of the previous case go before the files they were reading are deleted.
        setup_.destroyManagers();
        std::filesystem::remove_all(game_.file("static"));
        // An earlier case may have left a folder under this name, which remove_all takes away as
        // readily as a file; a name that does not exist is no error either.
        std::filesystem::remove_all(game_.file("default.kmp"));
        testsupport::writeStartupData(game_.path());
        c.damage();
        log_.clear();
        std::vector<std::string> reported;
        // The sink refers to this round's own vector, so it is taken out again below before the
        // round ends.
        FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
        // As start-up does: the managers, then the report on the bitmap archives in use.
        const bool started = setup_.createManagers();
        // The pointer is null in the case where the bitmap manager itself failed, and there the
        // fault was already reported during set-up.
        if (currentBitmapManager)
            currentBitmapManager->reportUnusableArchives();
        FileProblems::setSink(nullptr);

        // The expected line is the full path, a space and the fault, for example
        // ".../static/types.dat is missing".
        const std::string line = game_.file(c.file) + " " + c.fault;
        // Looks for the line among all reported ones instead of comparing the list, so further
        // reports in the same start-up do not fail the case.
        EXPECT_NE(std::find(reported.begin(), reported.end(), line), reported.end())
            << line << " not in " << testing::PrintToString(reported);
        // A null failure text marks a file the game can do without: createManagers must then still
        // answer true. With a text it must answer false, and the log must hold that text.
        EXPECT_EQ(started, c.failure == nullptr);
        if (c.failure) {
            EXPECT_NE(std::find(log_.begin(), log_.end(), c.failure), log_.end()) << testing::PrintToString(log_);
        }
    }
}

TEST_F(GameSetupTest, MissingBitmapArchivesAreCreatedEmpty)
{
    ASSERT_TRUE(setup_.createManagers());
    // 128 bytes of header and 8000 entries of 8 bytes make 64128 bytes, the size of an archive
    // that has its table but no contents.
    for (const char* name : {"bitmapsh.flx", "bitmap16.flx", "bitmapC.flx"})
        EXPECT_EQ(std::filesystem::file_size(staticFile(name)), 128u + 8u * 8000u) << name;
    EXPECT_EQ(currentBitmapManager->bitmapPath(), staticFile("bitmapsh.flx"));
    EXPECT_EQ(currentBitmapManager->infoPath(), staticFile("sdInfo.flx"));
}

// Walks through the two switches in turn. The compressed choice takes precedence over the 16-bit
// one but does not clear it, so switching compression off returns to bitmap16.flx and not to
// bitmapsh.flx. Only after the 16-bit choice is off as well does the first manager come back.
TEST_F(GameSetupTest, TextureChoicePicksTheCurrentBitmapManager)
{
    ASSERT_TRUE(setup_.createManagers());
    setup_.use16BitTextures(1);
    EXPECT_EQ(currentBitmapManager->bitmapPath(), staticFile("bitmap16.flx"));
    EXPECT_EQ(currentBitmapManager->infoPath(), staticFile("sdInfo16.flx"));
    setup_.useCompressedTextures(1);
    EXPECT_EQ(setup_.textures16, 1);
    EXPECT_EQ(currentBitmapManager->bitmapPath(), staticFile("bitmapC.flx"));
    EXPECT_EQ(currentBitmapManager->infoPath(), staticFile("sdInfoC.flx"));
    setup_.useCompressedTextures(0);
    EXPECT_EQ(currentBitmapManager->bitmapPath(), staticFile("bitmap16.flx"));
    setup_.use16BitTextures(0);
    EXPECT_EQ(currentBitmapManager->bitmapPath(), staticFile("bitmapsh.flx"));
}

TEST_F(GameSetupTest, FailingManagerIsReportedAndTeardownStillRuns)
{
    // A folder where the compressed bitmap archive should be: it cannot be created.
    std::filesystem::create_directory(staticFile("bitmapC.flx"));
    EXPECT_FALSE(setup_.createManagers());
    // The file's fault comes first and the manager's own failure text after it. The whole log is
    // compared, so the managers made after the failed one must add nothing.
    EXPECT_EQ(log_, (std::vector<std::string>{staticFile("bitmapC.flx") + " is a folder, not a file",
                                              "Bitmap manager failed."}));
    EXPECT_EQ(currentBitmapManager, nullptr);
    // A failing manager does not stop the table: the later rows still run and the failure shows
    // only in the answer. Shut-down therefore has to cope with a null bitmap manager among live
    // ones.
    EXPECT_EQ(created, creationOrder) << "every manager is still made";
    EXPECT_NE(hintManager, nullptr);

    setup_.destroyManagers();
    expectNoManagers();
}

TEST_F(GameSetupTest, MissingTypeDatabaseEndsStartUp)
{
    std::filesystem::remove(staticFile("types.dat"));
    EXPECT_FALSE(setup_.createManagers());
    EXPECT_EQ(log_, (std::vector<std::string>{"Type::init - Unable to open type file!",
                                              staticFile("types.dat") + " is missing", "Type database failed."}));
    // With no types loaded, a lookup must answer null even for the first number.
    EXPECT_EQ(Type::get(0), nullptr);
}

// Unlike a failing manager, missing sound data stops set-up on the spot. Only the languageFiles
// step is recorded, because soundData did not succeed and no later row is reached. The request for
// the CD goes to stderr, hence the capture around the call.
TEST_F(GameSetupTest, MissingSoundDataAndCancelledCdRequestFailAtOnce)
{
    std::filesystem::remove(game_.file("sound/music.flx"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_.createManagers());
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Insert CD: Please insert the Tavorin: Orvalis 'Game' CD"), std::string::npos) << shown;
    EXPECT_EQ(created, std::vector<std::string>{"languageFiles"});
    EXPECT_TRUE(log_.empty());
    expectNoManagers();
}

TEST_F(GameSetupTest, SoundDataOnAFolderNamedOnTheCommandLine)
{
    testsupport::TempDir cd;
    std::filesystem::create_directories(cd.file("SOUND"));
    testsupport::writeEmptyArchive(cd.file("SOUND/Speech.flx"));
    testsupport::writeEmptyArchive(cd.file("SOUND/music.flx"));
    // With speech.flx gone the game folder no longer holds both sound files, so the search has to
    // go on to the folder from the command line.
    std::filesystem::remove(game_.file("sound/speech.flx"));

    // A string of its own, because argv wants writable characters that live as long as the command
    // line is set.
    std::string cdArgument = cd.path();
    char program[] = "q7";
    char flag[] = "-cdroot";
    char* argv[] = {program, flag, cdArgument.data(), nullptr};
    win::setCommandLine(3, argv);
    // The answer is kept and the plain command line put back before anything is asserted, so a
    // failing check cannot leave the flag set for later tests.
    const bool found = setup_.findSoundData();
    char* plain[] = {program, nullptr};
    win::setCommandLine(1, plain);

    ASSERT_TRUE(found);
    EXPECT_EQ(cdRoot, cd.path() + "/");
    // The paths keep the spelling found on the disk, "SOUND/Speech.flx", while the game folder has
    // "sound/speech.flx".
    EXPECT_EQ(speechPath, cd.file("SOUND/Speech.flx"));
    EXPECT_EQ(musicPath, cd.file("SOUND/music.flx"));
    // Speech is still missing from the game folder and the flag is gone, so the same search now
    // fails. This shows that the first result came from the flag.
    EXPECT_FALSE(setup_.findSoundData());
}

TEST_F(GameSetupTest, LanguageChoosesTheArchiveNames)
{
    // Only an exact two-letter code counts, in either case: "FR", "Fr" and "fr" all give index 1,
    // while "fra" and "French" fall back to English. The codes br, jv and bf keep index 0 and the
    // English speech and books, and change only the type name and text archives.
    const struct {
        const char* setting;
        int index;
        const char* typeNames;
        const char* text;
        const char* miscText;
        const char* speech;
        const char* books;
    } cases[] = {
        {"En", 0, "typename.flx", "text.flx", "misctext.flx", "speech.flx", "books-en.flx"},
        {"FR", 1, "typename-fr.flx", "text-fr.flx", "misctext-fr.flx", "speech-fr.flx", "books-fr.flx"},
        {"Fr", 1, "typename-fr.flx", "text-fr.flx", "misctext-fr.flx", "speech-fr.flx", "books-fr.flx"},
        {"fr", 1, "typename-fr.flx", "text-fr.flx", "misctext-fr.flx", "speech-fr.flx", "books-fr.flx"},
        {"de", 2, "typename-de.flx", "text-de.flx", "misctext-de.flx", "speech-de.flx", "books-de.flx"},
        {"fra", 0, "typename.flx", "text.flx", "misctext.flx", "speech.flx", "books-en.flx"},
        {"French", 0, "typename.flx", "text.flx", "misctext.flx", "speech.flx", "books-en.flx"},
        {"", 0, "typename.flx", "text.flx", "misctext.flx", "speech.flx", "books-en.flx"},
        {"br", 0, "tnbrk.br", "tbrk.br", "mbrk.br", "speech.flx", "books-en.flx"},
        {"Jv", 0, "tnbrk.jv", "tbrk.jv", "mbrk.jv", "speech.flx", "books-en.flx"},
        {"bf", 0, "tnbrk.bf", "tbrk.bf", "mbrk.bf", "speech.flx", "books-en.flx"},
    };
    for (const auto& c : cases) {
        // The previous language's names do not carry over.
        std::snprintf(gameSettings.language.value, sizeof gameSettings.language.value, "%s", "de");
        // Setting German first makes the English rows mean something: they pass only if the second
        // call puts every name back instead of leaving the German ones.
        setup_.setLanguageFiles();
        std::snprintf(gameSettings.language.value, sizeof gameSettings.language.value, "%s", c.setting);
        setup_.setLanguageFiles();
        EXPECT_EQ(languageIndex, c.index) << c.setting;
        EXPECT_EQ(dataFileNames.typeNames, c.typeNames) << c.setting;
        EXPECT_EQ(dataFileNames.text, c.text) << c.setting;
        EXPECT_EQ(dataFileNames.miscText, c.miscText) << c.setting;
        EXPECT_EQ(dataFileNames.speech, c.speech) << c.setting;
        EXPECT_EQ(dataFileNames.books, c.books) << c.setting;
        EXPECT_EQ(dataFileNames.music, "music.flx") << c.setting;
    }
}

TEST_F(GameSetupTest, FrenchStartUpOpensTheFrenchArchives)
{
    std::snprintf(gameSettings.language.value, sizeof gameSettings.language.value, "%s", "fr");
    // Renamed and not copied, so that only the French name exists and start-up cannot succeed by
    // opening the English one.
    std::filesystem::rename(game_.file("sound/speech.flx"), game_.file("sound/speech-fr.flx"));
    testsupport::writeTypeNameFile(staticFile("typename-fr.flx"), {testsupport::typeNameEntry(3, 4, "Avatar")});
    testsupport::writeEmptyArchive(staticFile("books-fr.flx"));
    ASSERT_TRUE(setup_.createManagers());
    EXPECT_EQ(speechPath, game_.file("sound/speech-fr.flx"));
    // "Avatar" has 6 letters, and it stands only in the French file written above.
    EXPECT_EQ(typeNameManager->getNameLength(0), 6);
    EXPECT_NE(BookArchive::archive(), nullptr);
}

TEST_F(GameSetupTest, Fixed40Test)
{
    ASSERT_TRUE(setup_.createManagers());
    EXPECT_EQ(setup_.fixed40Missing, 1);
    // The flag is set while the managers are created, so a second start-up is needed for the new
    // file to be noticed. An empty file will do: only its presence matters.
    setup_.destroyManagers();
    testsupport::writeWholeFile(staticFile("fixed.40"), "");
    ASSERT_TRUE(setup_.createManagers());
    EXPECT_EQ(setup_.fixed40Missing, 0);
}

// The earthquake's time value of 20000 reaches the camera as is: each phase holds half of it
// until the camera's next step caps it.
TEST_F(GameSetupTest, TheGreatSpellsShakeTheGameCameraWithTheirTimeValue)
{
    ASSERT_TRUE(setup_.createManagers());
    ASSERT_NE(GreatSpellServices::get().shakeCamera, nullptr);
    GameApp* const previous = gameApp;
    auto* app = new GameApp;
    gameApp = app;
    GreatSpellServices::get().shakeCamera(20000.0f, 40);
    gameApp = previous;
    // The reference points into app, so the checks have to come before the delete. The global
    // gameApp was put back earlier and no longer leads to this object.
    const CameraController& camera = *app->camera;
    // The time value is split evenly: 20000 / 2 = 10000 for the rise and the same for the fall.
    EXPECT_EQ(camera.shakeRiseStart, 10000.0f);
    EXPECT_EQ(camera.shakeFallStart, 10000.0f);
    EXPECT_EQ(camera.shakeMaxStrength, 40);
    delete app;
    // The game tick it made goes with the table, as at the end of a game.
    killAllProcesses();
}

TEST(CdLocator, OnlyTheExactLabelOfAMountedFileSystemCounts)
{
    testsupport::TempDir root;
    std::filesystem::create_directories(root.file("dev"));
    std::filesystem::create_directories(root.file("by-label"));
    for (const char* device : {"sr0", "sr1", "sdb1", "sdc1"})
        testsupport::writeWholeFile(root.file(std::string("dev/") + device), "");
    // Imitates the system's by-label folder, where a link is named after the label and points to
    // its device. The two labels that differ only in case lead to different devices, and a space
    // in a label is written as \x20.
    std::filesystem::create_symlink("../dev/sr0", root.file("by-label/ORVALIS"));
    std::filesystem::create_symlink("../dev/sr1", root.file("by-label/orvalis"));
    std::filesystem::create_symlink("../dev/sdb1", root.file("by-label/ORVALIS\\x20DISC"));
    std::filesystem::create_symlink("../dev/sdc1", root.file("by-label/Other"));

    // In the mount table the device comes first and the mount point second, with a space written
    // as \040, so "/media/game\040cd" has to come back as "/media/game cd". The device sdc1 is
    // left out on purpose.
    const std::string mounts = "proc /proc proc rw 0 0\n" + root.file("dev/sr1") + " /media/lower iso9660 ro 0 0\n" +
                               root.file("dev/sr0") + " /media/game\\040cd iso9660 ro 0 0\n" + root.file("dev/sdb1") +
                               " /media/disc vfat rw 0 0\n";
    // A label leads to its link, the link to its device and the device to its mount point: ORVALIS
    // gives sr0 and then "/media/game cd". The lower-case label on sr1 must not add
    // "/media/lower".
    EXPECT_EQ(CdLocator::labelledMountPoints(mounts, root.file("by-label"), "ORVALIS"),
              std::vector<std::string>{"/media/game cd"});
    EXPECT_EQ(CdLocator::labelledMountPoints(mounts, root.file("by-label"), "ORVALIS DISC"),
              std::vector<std::string>{"/media/disc"});
    EXPECT_TRUE(CdLocator::labelledMountPoints(mounts, root.file("by-label"), "Other").empty()) << "not mounted";
    EXPECT_TRUE(CdLocator::labelledMountPoints(mounts, root.file("missing"), "ORVALIS").empty());
}

TEST(CdLocator, CommandLineRoot)
{
    // The flag must be a word of its own in exactly this case, so neither "-CDROOT" nor a program
    // path ending in "-cdroot" counts. A quoted folder keeps its space and loses its quotes, and a
    // flag with nothing after it gives an empty root.
    const struct {
        const char* commandLine;
        const char* root;
    } cases[] = {
        {"\"/games/q7\" -cdroot /mnt/cd", "/mnt/cd"},
        {"\"/games/q7\" -window -cdroot \"/media/my cd\" -x", "/media/my cd"},
        {"\"/games/q7\" -cdroot", ""},
        {"\"/games/q7\"", ""},
        {"\"/games/-cdroot\" /mnt/cd", ""},
        {"\"/games/q7\" -CDROOT /mnt/cd", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CdLocator::commandLineRoot(c.commandLine), c.root) << c.commandLine;
    EXPECT_EQ(CdLocator::commandLineRoot(nullptr), "");
}

TEST(GameMainStartUp, FailedStartUpAnswersMinusOneAndLeavesNothingBehind)
{
    testsupport::TempDir runtime;
    testsupport::TempDir game;
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    testsupport::writeStartupData(game.path());
    { const NPCDataManager made(game.file("RUNTIME/npc.flx")); }
    std::filesystem::create_directories(game.file("savegame"));
    // The folder takes the place of the bitmap archive, which makes one manager fail while the
    // rest of the start-up data is good.
    std::filesystem::create_directory(game.file("static/bitmapsh.flx"));
    std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s/", game.path().c_str());

    std::vector<std::string> log;
    // The sink writes to the local log by reference, so the previous one is put back as soon as
    // gameMain returns.
    const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
    const int code = gameMain(nullptr, nullptr, "\"/games/q7\"", 1);
    setLogSink(previous);

    EXPECT_EQ(code, startupFailedExitCode);
    EXPECT_EQ(log, (std::vector<std::string>{game.file("static/bitmapsh.flx") + " is a folder, not a file",
                                             "Bitmap manager failed."}));
    // gameMain must clear up after itself on the failing path too: the set-up object, both
    // loaders, the game mode and the managers.
    EXPECT_EQ(gameSetup, nullptr);
    EXPECT_EQ(loaderA, nullptr);
    EXPECT_EQ(loaderB, nullptr);
    EXPECT_EQ(gameMode, 0);
    expectNoManagers();
}

} // namespace
