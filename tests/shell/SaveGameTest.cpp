#include "tests/shell/SaveGameFixture.h"

#include <algorithm>
#include <cstring>

#include "core/CrashBox.h"
#include "core/HashTableWriter.h"
#include "tests/support/ArchiveWriter.h"

using namespace savetest;

namespace {

TEST_F(SaveGameTest, QuickSaveAndLoadBringBackProcessesClockAndItems)
{
    Snapshot saved;
    Snapshot loaded;
    runGame([&](int frame) {
        MapItemStore* store = gameApp->currentMap->itemStore();
        switch (frame) {
        case 1: {
            // The start data ship no pool files: the store's compact pool goes to static.
            store->savePools(false);
            // Items created, placed, put in a container; a process bound to one of them. They lie
            // in a fast-area cell of their own, away from the avatar's: entries are numbered in the
            // order items enter a cell, which a load does not keep.
            Item* box = store->createItem(700, 0, 7200, 10100, 0, 0);
            box = store->placeItem(7200, 10100, 1942, nullptr);
            Item* coin = store->createItem(701, 0, 7210, 10110, 0, 0);
            coin = store->placeItem(7210, 10110, 1942, nullptr);
            store->addToContainer(box, store->unlinkItem(coin), nullptr, false);
            auto* process = new TestItemProcess;
            process->sleep(4);
            new UnderwaterCamCon;
            gameApp->camera->wantedDistance = 777.0f;
            worldClock->clock.set(5'000'000, 3);
            GlobalFlags::set(117, 2);
            // The view's overlays and the light manager's switches travel in their own records.
            gameApp->worldView->overlay(5).setVisible(true);
            gameApp->worldView->overlay(5).setAlpha(99);
            ::lightManager->flatOverride = 1;
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        case 2: {
            saved = snapshot();
            // Changes the load must undo.
            Item* other = store->createItem(702, 0, 7300, 10300, 0, 0);
            store->placeItem(7300, 10300, 1942, nullptr);
            (void)other;
            for (Process* p = firstProcess(1); p; p = nextProcess())
                p->terminate();
            worldClock->clock.set(100, 9);
            GlobalFlags::clear();
            gameApp->camera->wantedDistance = 1.0f;
            gameApp->worldView->overlay(5).setVisible(false);
            gameApp->worldView->overlay(5).setAlpha(0);
            ::lightManager->flatOverride = 0;
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        default:
            loaded = snapshot();
            // The camera controller's record and a camera-effect process came back.
            EXPECT_EQ(gameApp->camera->wantedDistance, 777.0f);
            EXPECT_NE(UnderwaterCamCon::current(), nullptr);
            EXPECT_TRUE(gameApp->worldView->overlay(5).isVisible());
            EXPECT_FLOAT_EQ(gameApp->worldView->overlay(5).corner(0).alpha, 99.0f);
            EXPECT_EQ(::lightManager->flatOverride, 1);
            return false;
        }
    });
    EXPECT_TRUE(std::filesystem::exists(game_.file("testsave.dat")));
    EXPECT_FALSE(std::filesystem::exists(game_.file("testsave.dat.tmp")));
    EXPECT_TRUE(fatals().empty());
    EXPECT_TRUE(messages().empty()) << messages().front();
    ASSERT_FALSE(saved.processes.empty());
    EXPECT_GE(saved.time, 5'000'000u);
    EXPECT_LT(saved.time, 5'100'000u);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(GlobalFlags::get(117), 2);
    GlobalFlags::clear();
}

TEST_F(SaveGameTest, AQuickLoadClosesTheGumpsOverTheWorldAndLetsGoOfThePressedItem)
{
    const Gump* window = nullptr;
    bool released = false;
    bool closed = false;
    runGame([&](int frame) {
        GameViewGump* view = gameViewGump();
        switch (frame) {
        case 1:
            gameApp->currentMap->itemStore()->savePools(false);
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        case 2: {
            MapItemStore* store = gameApp->currentMap->itemStore();
            store->createItem(700, 0, 6200, 10100, 0, 0);
            view->pressedItem = store->placeItem(6200, 10100, 1942, nullptr);
            window = new Gump(GumpId(0x770001), view, 0);
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        default:
            // The handle row of the torn-down world is let go, not kept into the loaded one.
            released = view->pressedItem.isNull();
            closed = !view->children.contains(window);
            return false;
        }
    });
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(released);
}

TEST_F(SaveGameTest, RequestsActOnAFreshPressOnlyAndWaitForTheSaveLock)
{
    const struct {
        std::uint32_t flags;
        bool acts;
    } presses[] = {{0x20, true}, {0x20 | 0x10000, false}, {0x10000, false}, {0, false}};
    for (const auto& press : presses) {
        SaveGameManager::quickSavePending = false;
        SaveGameManager::loadPending = false;
        SaveGameManager::requestQuickSave(0, press.flags);
        SaveGameManager::requestQuickLoad(0, press.flags);
        EXPECT_EQ(SaveGameManager::quickSavePending, press.acts) << press.flags;
        EXPECT_EQ(SaveGameManager::loadPending, press.acts) << press.flags;
    }
    SaveGameManager::loadPending = false;
    SaveGameManager::quickSavePending = true;
    SaveGameManager::lockSaving();
    EXPECT_FALSE(SaveGameManager::writeProcesses("testsave.dat"));
    EXPECT_TRUE(SaveGameManager::quickSavePending);
    EXPECT_FALSE(std::filesystem::exists(game_.file("testsave.dat")));
    EXPECT_EQ(SaveGameManager::unlockSaving(), 0);
    EXPECT_EQ(SaveGameManager::unlockSaving(), 0);
    SaveGameManager::quickSavePending = false;
}

TEST_F(SaveGameTest, AFileOfOtherVersionsChangesNothing)
{
    testsupport::writeWholeFile(game_.file("testsave.dat"), std::string("\x08\0\0\0\x03\0\0\0", 8));
    int processesBefore = -1;
    int processesAfter = -2;
    runGame([&](int frame) {
        if (frame == 1) {
            processesBefore = countProcesses(-1);
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        processesAfter = countProcesses(-1);
        return false;
    });
    EXPECT_EQ(processesAfter, processesBefore);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(SaveGameManager::loadPending);
}

// The report is text 249 of the misc-text archive, in English without one.
TEST_F(SaveGameTest, AQuickSaveCutShortIsReportedAndNothingOfTheGameItToreDownRuns)
{
    const std::string translated = "Der Spielstand ist beschaedigt.";
    for (const bool archive : {false, true}) {
        if (archive) {
            std::string text;
            for (const char c : translated)
                text += {c, '\0'};
            // The misc texts are read beside a key table and a text archive.
            ASSERT_TRUE(HashTableWriter::write(game_.file("static/text.dat"), {}, 101));
            ASSERT_TRUE(testsupport::ArchiveWriter(1).writeTo(game_.file("static/text.flx")));
            ASSERT_TRUE(testsupport::ArchiveWriter(250).entry(249, text).writeTo(game_.file("static/misctext.flx")));
        }
        messages().clear();
        int frames = 0;
        runGame([&](int frame) {
            frames = frame;
            if (frame == 1) {
                new TestItemProcess;
                SaveGameManager::requestQuickSave(0, 0x20);
            } else if (frame == 2) {
                const std::string whole = testsupport::readWholeFile(game_.file("testsave.dat"));
                testsupport::writeWholeFile(game_.file("testsave.dat"), whole.substr(0, whole.size() / 2));
                SaveGameManager::requestQuickLoad(0, 0x20);
            }
            return frame < 5;
        });
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(messages(), std::vector<std::string>{archive ? translated : "Error reading save game."});
        EXPECT_TRUE(fatals().empty());
        EXPECT_FALSE(SaveGameManager::loading);
    }
}

TEST_F(SaveGameTest, AProcessThatCannotBeRebuiltIsReportedBeforeTheGameEnds)
{
    const struct {
        const char* what;
        bool unregister;
        const char* expected;
    } cases[] = {
        {"no constructor", true, "Error: no constructor for procType=2 (prev="},
        {"refused record", false, "Error: procType=2 (prev="},
    };
    for (const auto& c : cases) {
        fatals().clear();
        messages().clear();
        ProcessFactory::registerMaker(TestItemProcess::Type, []() -> Process* { return new TestItemProcess; });
        TestItemProcess::refuse = false;
        bool unregister = c.unregister;
        runGame([&](int frame) {
            if (frame == 1) {
                new TestItemProcess;
                SaveGameManager::requestQuickSave(0, 0x20);
            } else if (frame == 2) {
                if (unregister)
                    ProcessFactory::registerMaker(TestItemProcess::Type, nullptr);
                else
                    TestItemProcess::refuse = true;
                SaveGameManager::requestQuickLoad(0, 0x20);
            } else {
                return false;
            }
            return true;
        });
        ASSERT_EQ(fatals().size(), 1u) << c.what;
        EXPECT_EQ(fatals()[0].rfind(c.expected, 0), 0u) << fatals()[0];
        EXPECT_FALSE(messages().empty()) << c.what;
        EXPECT_FALSE(SaveGameManager::loading);
    }
}

} // namespace

namespace {

// A 16-bit frame of two colours: the left half pure red, the right half white.
GrabbedFrame twoColourFrame()
{
    GrabbedFrame frame;
    frame.width = 640;
    frame.height = 480;
    frame.pixels16.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame.pixels16[std::size_t(y) * 640 + std::size_t(x)] = x < 320 ? 0xF800 : 0xFFFF;
    return frame;
}

TEST_F(SaveGameTest, ASlotSavedAndLoadedBringsBackTheGameAndTheNextStartContinuesIt)
{
    Snapshot saved;
    Snapshot loaded;
    runGame([&](int frame) {
        MapItemStore* store = gameApp->currentMap->itemStore();
        switch (frame) {
        case 1:
            store->savePools(false);
            // Away from the avatar's fast-area cell, as in the quick save.
            store->createItem(700, 0, 7200, 10100, 0, 0);
            store->placeItem(7200, 10100, 1942, nullptr);
            new TestItemProcess;
            worldClock->clock.set(7'000'000, 2);
            gameApp->worldView->setGrabbedFrame(twoColourFrame());
            SaveGameManager::save(1, nullptr, "Before the bridge");
            saved = snapshot();
            // Undone by the load.
            store->createItem(701, 0, 7300, 10300, 0, 0);
            store->placeItem(7300, 10300, 1942, nullptr);
            worldClock->clock.set(100, 5);
            SaveGameManager::requestLoad(1);
            return true;
        default:
            loaded = snapshot();
            return false;
        }
    });
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(loaded, saved);
    EXPECT_FALSE(std::filesystem::exists(game_.file("savegame/q7game1.tmp")));

    SaveGameHeader header;
    header.startMap = -7;
    EXPECT_EQ(SaveGameManager::readHeader(-1, header), 1);
    EXPECT_EQ(header.label, "Before the bridge");
    EXPECT_FALSE(header.hasFirstText);
    EXPECT_EQ(header.startMap, 14);
    EXPECT_EQ(header.timeOfDay, saved.time);
    EXPECT_EQ(header.day, 2);
    ASSERT_EQ(header.thumbnail.size(), 33'324u);
    EXPECT_EQ(header.thumbnail[0], 0);          // width 256, low byte
    EXPECT_EQ(header.thumbnail[1], 1);

    // The next start continues the slot named in start.dat.
    Snapshot continued;
    runGame([&](int) {
        continued = snapshot();
        return false;
    });
    EXPECT_EQ(continued.day, 2);
    EXPECT_EQ(continued.pool, saved.pool);
    ASSERT_EQ(continued.processes.size(), saved.processes.size());
    EXPECT_EQ(continued.processes.back().name, "TestItemProcess");
}

// The water does not jump at a load: the current map's waves go on from the phases they had.
TEST_F(SaveGameTest, TheWavesOfTheCurrentMapKeepTheirPhasesAcrossASlotSaveAndLoad)
{
    float savedX = 0.0f, savedY = 0.0f;
    runGame([&](int frame) {
        if (frame < 3)
            return true;
        GameMap* map = gameApp->currentMap;
        map->itemStore()->savePools(false);
        savedX = map->waveXPhase;
        savedY = map->waveYPhase;
        SaveGameManager::save(1, nullptr, "Waves");
        SaveGameManager::load(1);
        EXPECT_EQ(gameApp->currentMap->waveXPhase, savedX);
        EXPECT_EQ(gameApp->currentMap->waveYPhase, savedY);
        return false;
    });
    EXPECT_NE(savedX, 0.0f) << "the waves moved before the save";
    EXPECT_NE(savedY, 0.0f);
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(SaveGameTest, ADamagedSlotIsReportedAndNeitherTheGameNorTheFilesChange)
{
    // A good slot to damage, made by the game.
    runGame([&](int frame) {
        if (frame == 1) {
            gameApp->currentMap->itemStore()->savePools(false);
            SaveGameManager::save(2, nullptr, "Good");
        }
        return false;
    });
    const std::string good = testsupport::readWholeFile(game_.file("savegame/q7game2.sav"));
    ASSERT_GT(good.size(), 200u);
    // Tag, no text, label "Good", the header fields, the thumbnail (the picture shown when saving,
    // or none): then the processes length.
    const std::size_t thumbnailAt = 6 + 4 + 4 + 5 + 52;
    ASSERT_GT(good.size(), thumbnailAt + 4);
    auto u32At = [&](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, good.data() + at, 4);
        return static_cast<std::size_t>(value);
    };
    const std::size_t thumbnailLength = u32At(thumbnailAt);
    const std::size_t processesAt = thumbnailAt + 4 + thumbnailLength;
    const std::size_t processesLength = u32At(processesAt);
    const std::size_t diaryAt = processesAt + 4 + processesLength;
    // The current map's pool member: map number, length, then the nonfixed file (head, pool image).
    std::size_t poolAt = diaryAt + 4 + u32At(diaryAt);
    while (u32At(poolAt) < 14)
        poolAt += 8 + u32At(poolAt + 4);
    ASSERT_EQ(u32At(poolAt), 14u);
    auto patched = [&](std::size_t at, std::string bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // The processes member cut to its first length bytes, the slot whole around it.
    auto processesCut = [&](std::size_t length) {
        const char size[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
        return good.substr(0, processesAt) + std::string(size, 4) + good.substr(processesAt + 4, length) +
               good.substr(diaryAt);
    };
    // Each case with what the message says of the slot after its name.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"wrong tag", patched(0, "Q7:009"), "its header is damaged"},
        {"cut in the header", good.substr(0, 30), "its header is damaged"},
        {"cut in a member", good.substr(0, good.size() / 2), "a member of the save game runs past its end"},
        {"no end mark", good.substr(0, good.size() - 4), "the save game has no end mark"},
        {"processes version", patched(processesAt + 4, std::string("\x07\0\0\0", 4)),
         "the save game's processes file has the wrong version"},
        {"label without its zero byte", patched(6 + 4 + 4 + 4, "X"), "its header is damaged"},
        {"text length past the end", patched(6, "\xff\xff\xff\x0f"), "its header is damaged"},
        {"position not a number", patched(6 + 4 + 4 + 5, std::string("\x00\x00\xc0\x7f", 4)),
         "its header is damaged"},
        {"height beyond the world", patched(6 + 4 + 4 + 5 + 8, std::string("\x00\x00\x80\x47", 4)),
         "its header is damaged"},
        {"pool image of another kind", patched(poolAt + 8 + 4 + 24, "\x07"),
         "the save game's item pool of map 14 is damaged"},
        // Found damaged only while the running game is already torn down: it comes back.
        {"processes cut in the story flags", processesCut(100), "the story flag block is damaged"},
        {"processes cut halfway", processesCut(processesLength / 2), "the NPC data block is damaged"},
        {"processes without their last byte", processesCut(processesLength - 1), "the window block is damaged"},
    };
    for (const auto& c : cases) {
        testsupport::writeWholeFile(game_.file("savegame/q7game3.sav"), c.bytes);
        // The running game continues the good slot.
        testsupport::writeWholeFile(game_.file("savegame/start.dat"), std::string("Q7.008\x02\0\0\0", 10));
        messages().clear();
        Snapshot before;
        Snapshot after;
        std::string processesBefore;
        runGame([&](int frame) {
            if (frame == 1) {
                gameApp->currentMap->itemStore()->savePools(false);
                before = snapshot();
                processesBefore = testsupport::readWholeFile(game_.file("savegame/processes.dat"));
                SaveGameManager::requestLoad(3);
                return true;
            }
            // A frame after the load: nothing of the game it tore down is run.
            if (frame == 2)
                return true;
            after = snapshot();
            return false;
        });
        EXPECT_EQ(withoutProgress(after), withoutProgress(before)) << c.what;
        EXPECT_FALSE(processesBefore.empty()) << c.what;
        EXPECT_EQ(testsupport::readWholeFile(game_.file("savegame/processes.dat")), processesBefore) << c.what;
        ASSERT_FALSE(messages().empty()) << c.what;
        EXPECT_EQ(messages().back(), "Error reading save game q7game3.sav: " + std::string(c.reason)) << c.what;
        EXPECT_EQ(testsupport::readWholeFile(game_.file("savegame/q7game3.sav")), c.bytes) << c.what;
        EXPECT_TRUE(fatals().empty()) << c.what;
    }

    // Slots saved before the open windows had their record end with the waves, those saved before
    // the waves with the avatar's use, and those saved before the avatar's use with the sound
    // block: they load.
    constexpr std::size_t windowsRecord = 9;
    constexpr std::size_t waveRecord = 12;
    constexpr std::size_t avatarUseRecord = 80;
    for (const std::size_t cut :
         {windowsRecord, windowsRecord + waveRecord, windowsRecord + waveRecord + avatarUseRecord}) {
        testsupport::writeWholeFile(game_.file("savegame/q7game3.sav"), processesCut(processesLength - cut));
        messages().clear();
        runGame([&](int frame) {
            if (frame == 1)
                SaveGameManager::requestLoad(3);
            return frame < 3;
        });
        EXPECT_TRUE(messages().empty()) << cut << ": " << messages().back();
    }
}

TEST_F(SaveGameTest, AStartThatCannotContinueTheSlotOfStartDatSaysWhyAndBeginsANewGame)
{
    runGame([&](int) {
        gameApp->currentMap->itemStore()->savePools(false);
        SaveGameManager::save(3, nullptr, "Good");
        return false;
    });
    const std::string good = testsupport::readWholeFile(game_.file("savegame/q7game3.sav"));
    const std::string slot = game_.file("savegame/q7game3.sav");
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in the header", good.substr(0, 30), "has a damaged header"},
        {"position not a number", good.substr(0, 19) + std::string("\x00\x00\xc0\x7f", 4) + good.substr(23),
         "has a damaged header"},
        {"wrong tag", "Q7:009" + good.substr(6), "is not a save game"},
    };
    for (const auto& c : cases) {
        testsupport::writeWholeFile(slot, c.bytes);
        testsupport::writeWholeFile(game_.file("savegame/start.dat"), std::string("Q7.008\x03\0\0\0", 10));
        messages().clear();
        std::vector<std::string> log;
        const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
        runGame([&](int) { return false; });
        setLogSink(previous);
        EXPECT_EQ(messages(), std::vector<std::string>{"Error reading save game q7game3.sav: it " + std::string(c.reason)})
            << c.what;
        const std::string expected = "q7game3.sav, named by start.dat, " + std::string(c.reason) + "; a new game starts";
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.ends_with(expected);
        })) << c.what << ": " << expected;
        // A new game; the slot stays as it was.
        EXPECT_FALSE(std::filesystem::exists(game_.file("savegame/start.dat"))) << c.what;
        EXPECT_EQ(testsupport::readWholeFile(slot), c.bytes) << c.what;
    }
}

TEST_F(SaveGameTest, ThumbnailPixelsTakeTheNearestPaletteColourOfTheirBrightness)
{
    std::vector<win::PALETTEENTRY> palette(4);
    palette[0] = {0, 0, 0, 0};
    palette[1] = {248, 0, 0, 0};      // the red of 0xF800
    palette[2] = {255, 255, 255, 0};
    palette[3] = {0, 0, 255, 0};      // darker than red: never chosen for it
    const std::vector<std::uint8_t> block = makeThumbnail(twoColourFrame(), palette, 256, 128);
    ASSERT_EQ(block.size(), 33'324u);
    const std::uint8_t* rows = block.data() + 24 + 128 * 4 + 20;
    EXPECT_EQ(block[20] | block[21] << 8 | block[22] << 16, 128 * 4 + 20 + 256 * 128);
    EXPECT_EQ(block[44] | block[45] << 8, 128 * 4 + 20);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[127 * 256 + 255], 2);
    // 0xFFFF converts to (248, 252, 248), within 5 of white's brightness.
    EXPECT_EQ(rows[255], 2);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

// Hands the memory this program has freed back to the system before a fork: a child that plays a
// game reuses that memory, and each page of it the child writes would be copied from the parent.
void releaseFreedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

// True when the slot file is whole: its header and every member read back.
bool slotIsWhole(const std::string& path, std::string& label)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    SaveGameHeader header;
    std::vector<SaveGameFile::Member> members;
    std::string why;
    const bool whole = SaveGameFile::readHeader(file, header) == SaveGameFile::HeaderResult::Read &&
                       SaveGameFile::readMembers(file, header.processesOffset, members, why);
    std::fclose(file);
    label = header.label;
    return whole;
}

TEST_F(SaveGameTest, ASaveKilledWhileWritingLeavesTheSlotSavedBeforeIt)
{
    runGame([&](int) {
        gameApp->currentMap->itemStore()->savePools(false);
        SaveGameManager::save(1, nullptr, "Kept");
        return false;
    });
    const std::string slot = game_.file("savegame/q7game1.sav");
    const std::string kept = testsupport::readWholeFile(slot);
    ASSERT_FALSE(kept.empty());
    // The child dies (SIGXFSZ) at the first write that takes a file past the limit: in the pool
    // file, the processes file or the slot file, at many points of each.
    std::vector<rlim_t> limits = {0, 50, 100000};
    for (int i = 1; i <= 5; ++i)
        limits.push_back(kept.size() * static_cast<std::size_t>(i) / 5 - 3);
    for (rlim_t limit : limits) {
        releaseFreedMemory();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            runGame([&](int) {
                const rlimit size{limit, limit};
                setrlimit(RLIMIT_FSIZE, &size);
                SaveGameManager::save(1, nullptr, "Replaced");
                _exit(0);
                return false;
            });
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The new save is longer than the kept one: every limit here kills it.
        EXPECT_TRUE(WIFSIGNALED(status)) << "limit " << limit;
        std::string label;
        EXPECT_TRUE(slotIsWhole(slot, label)) << "limit " << limit;
        EXPECT_EQ(testsupport::readWholeFile(slot), kept) << "limit " << limit;
    }
    // Without a limit the same save replaces the slot whole.
    runGame([&](int) {
        SaveGameManager::save(1, nullptr, "Replaced");
        return false;
    });
    std::string label;
    EXPECT_TRUE(slotIsWhole(slot, label));
    EXPECT_EQ(label, "Replaced");
}

} // namespace

namespace {

TEST_F(SaveGameTest, AMissingSlotStartsANewGameAndSlotZeroIsNotRemembered)
{
    runGame([&](int) {
        gameApp->currentMap->itemStore()->savePools(false);
        SaveGameManager::save(1, nullptr, "New game save");
        return false;
    });
    std::filesystem::copy_file(game_.file("savegame/q7game1.sav"), game_.file("static/q7game0.sav"));
    SaveGameHeader newGameSave;
    SaveGameManager::readHeader(0, newGameSave);
    ASSERT_EQ(newGameSave.label, "New game save");
    const struct {
        const char* what;
        int slot;
        std::uint32_t time;
    } cases[] = {{"missing slot", 9, SaveGameHeader{}.timeOfDay}, {"slot 0", 0, newGameSave.timeOfDay}};
    for (const auto& c : cases) {
        testsupport::writeWholeFile(game_.file("savegame/start.dat"), std::string("Q7.008\x01\0\0\0", 10));
        testsupport::writeWholeFile(game_.file("savegame/diary.txt"), "notes");
        messages().clear();
        std::uint32_t time = 0;
        bool carries = false;
        bool wears = false; // a slot still holds a handle
        bool flagKept = false;
        bool barKept = true;
        bool startingSpells = false;
        int circle = -1;
        runGame([&](int frame) {
            if (frame == 1) {
                // An avatar that carries a bag with a coin in it, wears armour, and a story flag.
                MapItemStore* store = gameApp->currentMap->itemStore();
                store->createItem(700, 0, 6200, 10100, 0, 0);
                Item* avatar = store->placeItem(6200, 10100, 1942, nullptr);
                npcData->setLiveItem(0, avatar);
                store->createItem(700, 0, 6210, 10110, 0, 0);
                Item* bag = store->placeItem(6210, 10110, 1942, nullptr);
                store->createItem(701, 0, 6220, 10120, 0, 0);
                Item* coin = store->placeItem(6220, 10120, 1942, nullptr);
                bag = store->addToContainer(npcData->liveItem(0), store->unlinkItem(bag), nullptr, false);
                store->addToContainer(bag, store->unlinkItem(coin), nullptr, false);
                store->createItem(700, 0, 6230, 10130, 0, 0);
                Item* club = store->placeItem(6230, 10130, 1942, nullptr);
                club = store->addToContainer(npcData->liveItem(0), store->unlinkItem(club), nullptr, false);
                npcTable[0].equipItem(0, club);
                EXPECT_NE(npcTable[0].equipment[0], 0u);
                wornArmourSets[4] = 3;
                if (InterfaceBar* bar = gameViewGump()->interfaceBar) {
                    bar->setAvailable(InterfaceBar::Journal, true);
                    bar->setMode(1);
                }
                GlobalFlags::set(117, 2);
                npcTable[0].setHighestSpellCircle(6);
                worldClock->clock.set(100, 4);
                SaveGameManager::requestLoad(c.slot);
                return true;
            }
            time = worldClock->clock.timeOfDay;
            flagKept = GlobalFlags::get(117) == 2;
            if (const InterfaceBar* bar = gameViewGump()->interfaceBar)
                barKept = bar->isAvailable(InterfaceBar::Journal) || bar->getMode() != 0;
            if (const Item* avatar = npcData->liveItem(0))
                carries = avatar->getFirstContent() != nullptr;
            for (std::uint32_t row : npcTable[0].equipment)
                wears = wears || row != 0;
            startingSpells = true;
            for (int spell : {1, 2, 3, 4, 38})
                startingSpells = startingSpells && npcTable[0].knowsSpell(spell);
            circle = npcTable[0].highestSpellCircle();
            npcData->setLiveItem(0, nullptr);
            return false;
        });
        // A new game takes away what the avatar carried and wore and the story flags; a saved one
        // brings back its own flags.
        if (c.slot != 0) {
            EXPECT_FALSE(carries) << c.what;
            EXPECT_FALSE(wears) << c.what;
            EXPECT_EQ(wornArmourSets[4], 0) << c.what;
        }
        EXPECT_FALSE(flagKept) << c.what;
        EXPECT_TRUE(startingSpells) << c.what;
        EXPECT_EQ(circle, 0) << c.what;
        EXPECT_FALSE(barKept) << c.what;
        wornArmourSets.fill(0);
        EXPECT_TRUE(messages().empty()) << c.what;
        EXPECT_GE(time, c.time) << c.what;
        EXPECT_LT(time, c.time + 60'000u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(game_.file("savegame/start.dat"))) << c.what;
    }
}

} // namespace
