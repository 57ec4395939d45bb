/*
 * Checks wildcard matching, the file finders and the search along a list of folders against real
 * files in a temporary folder. A finder is driven by start(), which already stands on the first
 * match, and then by next() until that returns false; the name parts, size and time are asked in
 * between. The fixture fills a Saves folder with names chosen for their case and dots. Many
 * searches spell that folder differently from the disk, so they also depend on lookups that ignore
 * case and take both separators.
 */
#include "core/File.h"
#include "core/FileFinder.h"
#include "core/LongFileFinder.h"
#include "core/PathScratch.h"

#include "platform/win/FileFind.h"
#include "platform/win/FileIo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::writeWholeFile;

class FileFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.file("Saves"));
        // Each file holds as many bytes as its name has characters, so the sizes asked for later
        // follow from the names: "a.b.flx" has 7 and "readme.txt" has 10.
        for (const char* name : {"Q7GAME1.SAV", "q7game2.sav", "notes", "readme.txt", "a.b.flx", ".hidden"})
            writeWholeFile(dir.file(std::string("Saves/") + name), std::string(std::strlen(name), 'x'));
        // A folder with a dot in its name matches "*.*" like a file, which lets tests tell
        // matching from being a file.
        std::filesystem::create_directory(dir.file("Saves/Old.d"));
    }

    // Every match of the search, as name + extension.
    static std::vector<std::string> collect(FileFinder& finder, const std::string& pattern, win::DWORD mask)
    {
        std::vector<std::string> found;
        // The first match is there as soon as start() returns true, so it has to be collected
        // before next() is called.
        for (bool more = finder.start(pattern.c_str(), mask); more; more = finder.next())
            found.push_back(finder.getName() + finder.getExtension());
        // Folder order is not fixed, hence the sort. It compares bytes, so the expected lists run
        // from a leading dot through capitals to small letters.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Deliberately lower case with backslashes, although the folder on disk is called Saves.
    std::string saves() const { return dir.path() + "\\saves\\"; }

    TempDir dir;
};

TEST(FileFindMatchTest, WildcardsIgnoreCaseAndStarDotStarTakesNamesWithoutADot)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A name without a dot can match a pattern with one: "npc.*" takes "NPC" but not "npcs". The
    // pattern must cover the whole name, so "*.sav" refuses "game.save", and each '?' stands for
    // exactly one character, so "q7game?.sav" refuses "q7game12.sav".
    const std::vector<Case> cases = {
        {"*.*", "notes", true},     {"*.*", "a.b", true},        {"*", "x.y", true},
        {"*.sav", "Q7GAME1.SAV", true}, {"*.sav", "game.save", false}, {"q7game?.sav", "q7game1.sav", true},
        {"q7game?.sav", "q7game12.sav", false}, {"npc.*", "NPC", true}, {"npc.*", "npc.flx", true},
        {"npc.*", "npcs", false},  {"*.", "x", false},          {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},  {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::FileFind::matches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST_F(FileFinderTest, FindsEveryMatchAndSplitsNamesAtTheFirstDot)
{
    FileFinder finder;
    // A mask of 0 filters nothing by attribute, which is why the folder Old.d turns up among the
    // files in the second search.
    EXPECT_EQ(collect(finder, saves() + "*.sav", 0), (std::vector<std::string>{"Q7GAME1.SAV", "q7game2.sav"}));
    EXPECT_EQ(collect(finder, saves() + "*.*", 0),
              (std::vector<std::string>{".hidden", "Old.d", "Q7GAME1.SAV", "a.b.flx", "notes", "q7game2.sav", "readme.txt"}));

    ASSERT_TRUE(finder.start((dir.path() + "/SAVES/A.*").c_str(), 0));
    EXPECT_EQ(finder.getName(), "a");
    EXPECT_EQ(finder.getExtension(), ".b.flx");
    EXPECT_EQ(finder.getFindData().size, 7u);
    EXPECT_TRUE(finder.currentExists());
    // A dot at the very start does not split the name; otherwise the name would be empty and
    // ".hidden" would be the extension.
    ASSERT_TRUE(finder.start((saves() + ".hidden").c_str(), 0));
    EXPECT_EQ(finder.getName(), ".hidden");
    EXPECT_EQ(finder.getExtension(), "");
}

TEST_F(FileFinderTest, TheMaskTakesOnlyExactAttributeWords)
{
    // Taking away the owner's write permission is what makes the finder report this file as
    // read-only.
    std::filesystem::permissions(dir.file("Saves/notes"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    FileFinder finder;
    EXPECT_EQ(collect(finder, saves() + "*.*", win::FILE_ATTRIBUTE_DIRECTORY), (std::vector<std::string>{"Old.d"}));
    const std::vector<std::string> archives = collect(finder, saves() + "*.*", win::FILE_ATTRIBUTE_ARCHIVE);
    // Of the six files, notes carries the extra read-only bit and drops out, which leaves five.
    // The folder has a different attribute word altogether.
    EXPECT_EQ(archives.size(), 5u);
    EXPECT_EQ(std::count(archives.begin(), archives.end(), "notes"), 0) << "read-only is 0x21, not 0x20";
    EXPECT_EQ(collect(finder, saves() + "*.*", win::FILE_ATTRIBUTE_ARCHIVE | win::FILE_ATTRIBUTE_READONLY),
              (std::vector<std::string>{"notes"}));
}

TEST_F(FileFinderTest, WithoutAMatchTheFinderIsDoneAndKeepsThePatternParts)
{
    FileFinder finder;
    EXPECT_TRUE(finder.isDone());
    // A search that finds nothing still splits its pattern, so the getters answer with "*" and
    // ".dat" rather than with a file.
    EXPECT_FALSE(finder.start((saves() + "*.dat").c_str(), 0));
    EXPECT_TRUE(finder.isDone());
    EXPECT_FALSE(finder.next());
    EXPECT_EQ(finder.getName(), "*");
    EXPECT_EQ(finder.getExtension(), ".dat");
    EXPECT_EQ(finder.getFolder(), dir.path() + "\\saves\\");

    EXPECT_FALSE(finder.start((dir.path() + "/missing/*.*").c_str(), 0));
    // A null pattern has no parts to keep, so it also wipes those of the search before it.
    EXPECT_FALSE(finder.start(nullptr, 0));
    EXPECT_EQ(finder.getName(), "");
    EXPECT_EQ(finder.getFolder(), "");

    // After the last match the pattern parts come back.
    ASSERT_TRUE(finder.start((saves() + "readme.*").c_str(), 0));
    EXPECT_EQ(finder.getName(), "readme");
    // Running past the only match ends the search, and the extension goes from that of the file
    // back to the ".*" of the pattern.
    EXPECT_FALSE(finder.next());
    EXPECT_EQ(finder.getName(), "readme");
    EXPECT_EQ(finder.getExtension(), ".*");
}

TEST_F(FileFinderTest, QuestionsAboutTheCurrentMatch)
{
    FileFinder big;
    FileFinder small;
    ASSERT_TRUE(big.start((saves() + "readme.txt").c_str(), 0));
    ASSERT_TRUE(small.start((saves() + "notes").c_str(), 0));
    EXPECT_EQ(big.currentSize(), 10u);
    EXPECT_TRUE(big.isLargerThan(9));
    EXPECT_FALSE(big.isLargerThan(10));
    // The time is set back by an hour because files written one after the other may carry times
    // too close to tell apart.
    std::filesystem::last_write_time(dir.file("Saves/notes"),
                                     std::filesystem::last_write_time(dir.file("Saves/readme.txt")) - std::chrono::hours(1));
    EXPECT_TRUE(big.isNewer(small));
    EXPECT_FALSE(small.isNewer(big));

    // Built from path parts, the finder knows a path without having searched. A file that is not
    // there counts as empty and as older than an existing one.
    FileFinder missing(nullptr, saves().c_str(), "gone", ".txt");
    EXPECT_TRUE(missing.isDone());
    EXPECT_FALSE(missing.currentExists());
    EXPECT_EQ(missing.currentSize(), 0u);
    EXPECT_FALSE(missing.isLargerThan(0));
    EXPECT_FALSE(missing.isNewer(big));
    EXPECT_TRUE(big.isNewer(missing));
    EXPECT_STREQ(missing.currentPath(), (saves() + "gone.txt").c_str());
}

TEST_F(FileFinderTest, DeleteAllRemovesTheMatchesOnly)
{
    FileFinder finder;
    ASSERT_TRUE(finder.start((saves() + "*.sav").c_str(), 0));
    finder.deleteAll();
    EXPECT_FALSE(std::filesystem::exists(dir.file("Saves/Q7GAME1.SAV")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Saves/q7game2.sav")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Saves/readme.txt")));

    // Folders match but are never deleted; the attribute mask applies.
    ASSERT_TRUE(finder.start((saves() + "*.*").c_str(), win::FILE_ATTRIBUTE_DIRECTORY));
    // The mask selects Old.d alone, and that is a folder, so nothing goes. That notes survives
    // shows that deleteAll() keeps to the mask given to start().
    finder.deleteAll();
    EXPECT_TRUE(std::filesystem::exists(dir.file("Saves/Old.d")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Saves/notes")));
}

TEST_F(FileFinderTest, AListFileDrivesTheSearchFromItsFirstLineOn)
{
    const std::string list = dir.file("list.txt");
    // Neither the first line, which matches nothing, nor the blank line ends the search: the
    // matches of the second and fourth lines come out as one sequence.
    writeWholeFile(list, saves() + "*.none\r\n" + saves() + "*.sav\r\n\r\n" + saves() + "readme.*\r\n");
    FileFinder finder;
    EXPECT_EQ(collect(finder, "@" + list, 0), (std::vector<std::string>{"Q7GAME1.SAV", "q7game2.sav", "readme.txt"}));

    writeWholeFile(list, saves() + "notes\r\n");
    EXPECT_EQ(collect(finder, "@" + list, 0), (std::vector<std::string>{"notes"})) << "the first line's first match counts";

    ASSERT_TRUE(finder.start(("@" + list).c_str(), 0));
    finder.deleteAll();
    EXPECT_FALSE(std::filesystem::exists(dir.file("Saves/notes")));
    EXPECT_TRUE(std::filesystem::exists(list)) << "the list itself is no match";

    EXPECT_FALSE(finder.start(("@" + dir.file("nolist.txt")).c_str(), 0));
    EXPECT_TRUE(finder.isDone());
    EXPECT_EQ(finder.getFolder(), "");
    freePathScratch();
}

TEST_F(FileFinderTest, RestartRunsTheSameSearchAgain)
{
    FileFinder finder;
    ASSERT_TRUE(finder.start((saves() + "q7game*.sav").c_str(), 0));
    // Runs the finder to its end, so that restart() is tried on a finished search.
    while (finder.next()) {
    }
    EXPECT_TRUE(finder.restart());
    // restart() already stands on the first match, so that name is taken before the loop calls
    // next(). The set makes the comparison independent of folder order.
    std::set<std::string> seen{finder.getName()};
    while (finder.next())
        seen.insert(finder.getName());
    EXPECT_EQ(seen, (std::set<std::string>{"Q7GAME1", "q7game2"}));
    // Unlike a search that has run out, clear() drops the pattern parts as well.
    finder.clear();
    EXPECT_TRUE(finder.isDone());
    EXPECT_EQ(finder.getDrive() + finder.getFolder() + finder.getName(), "");
}

TEST_F(FileFinderTest, LongPathsNeedTheLongFinder)
{
    // At 90 characters the folder name alone exceeds the limit of 79, so the test does not depend
    // on how long the temporary path is.
    const std::string deep = dir.file(std::string(90, 'd'));
    std::filesystem::create_directory(deep);
    writeWholeFile(deep + "/npc.flx", "npc");
    const std::string pattern = deep + "\\*.flx";

    FileFinder shortFinder;
    ASSERT_TRUE(shortFinder.start(pattern.c_str(), 0)) << "the search itself has no length limit";
    // A path that is too long comes back empty rather than cut short, so the questions that follow
    // cannot hit some other file.
    EXPECT_STREQ(shortFinder.currentPath(), "") << "the joined path does not fit in 79 characters";
    EXPECT_FALSE(shortFinder.currentExists());

    LongFileFinder longFinder;
    ASSERT_TRUE(longFinder.start(pattern.c_str(), 0));
    EXPECT_TRUE(longFinder.currentExists());
    EXPECT_EQ(longFinder.currentSize(), 3u);
    EXPECT_EQ(longFinder.getName() + longFinder.getExtension(), "npc.flx");
}

TEST_F(FileFinderTest, SearchPathListTriesTheCurrentFolderThenEachListedFolder)
{
    std::filesystem::create_directory(dir.file("first"));
    std::filesystem::create_directory(dir.file("second"));
    writeWholeFile(dir.file("second/Sound.flx"), "s");
    writeWholeFile(dir.file("here.flx"), "h");
    // The first folder does not hold the file, so a hit in the second shows that the search goes
    // on after a miss. The closing semicolon must do no harm.
    const std::string folders = dir.file("first") + ";" + dir.file("second") + ";";

    // The working directory belongs to the whole process, so it is remembered here and restored on
    // the last line of the test.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const char* here = searchLongPathList("HERE.FLX", folders.c_str());
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(std::string(here), dir.path() + "\\here.flx");

    const char* listed = searchLongPathList("sound.flx", folders.c_str());
    ASSERT_NE(listed, nullptr);
    // The file name comes back in lower case: HERE.FLX was asked for in capitals and Sound.flx is
    // stored with one, yet both results have small letters.
    EXPECT_EQ(std::string(listed), dir.file("second") + "\\sound.flx");
    EXPECT_TRUE(fileExists(listed));

    EXPECT_EQ(searchLongPathList("none.flx", folders.c_str()), nullptr);
    EXPECT_EQ(searchLongPathList("none.flx", nullptr), nullptr);
    EXPECT_EQ(searchPathList(nullptr, folders.c_str()), nullptr);
    std::filesystem::current_path(previous);
}

} // namespace
