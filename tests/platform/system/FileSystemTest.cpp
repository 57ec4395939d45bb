/*
 * Checks how Windows-style paths are split, matched to stored names and used in file operations on
 * a case-sensitive file system. resolvePath turns backslashes into slashes and replaces each
 * component by the spelling found on disk. The file operations accept names in any case and report
 * failures through getLastError. Real directories and files are created under a temporary root.
 */
#include "platform/win/FileSystem.h"

#include "platform/win/System.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using testsupport::TempDir;
using testsupport::writeWholeFile;

namespace {

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
};

TEST(SplitPath, MatchesTheRuntimeSplit)
{
    // The directory keeps its last separator, and the extension starts at the last dot after it.
    // So file.tar.gz gives file.tar and .gz, dir.d/name has no extension, and .hidden is all
    // extension.
    const std::vector<SplitCase> cases = {
        {"C:\\GAMES\\Q7\\Q7.EXE", "C:", "\\GAMES\\Q7\\", "Q7", ".EXE"},
        {"/usr/games/q7/q7", "", "/usr/games/q7/", "q7", ""},
        {"d:/mixed\\seps/file.tar.gz", "d:", "/mixed\\seps/", "file.tar", ".gz"},
        {"q7.exe", "", "", "q7", ".exe"},
        {"c:q7", "c:", "", "q7", ""},
        {"dir.d/name", "", "dir.d/", "name", ""},
        {"folder/", "", "folder/", "", ""},
        {"a/.hidden", "", "a/", "", ".hidden"},
        {"name.", "", "", "name", "."},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Filled with a marker so that a part left unset is not taken for an empty one.
        std::string drive = "?", dir = "?", fname = "?", ext = "?";
        win::splitPath(c.path, drive, dir, fname, ext);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(fname, c.fname);
        EXPECT_EQ(ext, c.ext);
    }
}

TEST(ResolvePath, FindsExistingComponentsWhateverTheirCase)
{
    TempDir root;
    ASSERT_EQ(mkdir(root.file("Static").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.file("Static/Sound").c_str(), 0755), 0);
    writeWholeFile(root.file("Static/Sound/Music.FLX"), "x");
    writeWholeFile(root.file("Static/typename.flx"), "x");
    // Differs from the file above only in case, so both exist side by side only where names are
    // case-sensitive.
    writeWholeFile(root.file("Static/TYPENAME.FLX"), "x");
    const std::string r = root.path();

    // From the first component not found, the rest keeps the spelling asked for. Repeated
    // separators shrink to one, while dot components stay. Capitals come first in byte order, so
    // TypeName.flx finds TYPENAME.FLX.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {r + "\\static\\SOUND\\music.flx", r + "/Static/Sound/Music.FLX"},
        {r + "/Static/Sound/Music.FLX", r + "/Static/Sound/Music.FLX"},
        {r + "/static/missing/Name.Ext", r + "/Static/missing/Name.Ext"},
        {r + "\\STATIC\\sound\\", r + "/Static/Sound/"},
        {r + "//static///sound", r + "/Static/Sound"},
        {r + "/static/typename.flx", r + "/Static/typename.flx"},   // the exact spelling wins
        {r + "/static/TypeName.flx", r + "/Static/TYPENAME.FLX"},   // else the first in byte order
        {r + "/static/./sound/../Sound", r + "/Static/./Sound/../Sound"},
        {"", ""},
    };
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(win::resolvePath(asked), expected);
    }
}

// No current directory is put in front; only the separators change.
TEST(ResolvePath, RelativePathsStayRelative)
{
    EXPECT_EQ(win::resolvePath("no_such_folder_q7\\File.Dat"), "no_such_folder_q7/File.Dat");
    EXPECT_EQ(win::resolvePath(".\\movies"), "./movies");
}

TEST(FileOperations, WorkThroughStoredNames)
{
    TempDir root;
    const std::string r = root.path();
    ASSERT_TRUE(win::createDirectory((r + "\\SaveGame").c_str()));
    // The other spelling finds the directory just made, so this counts as already existing.
    EXPECT_FALSE(win::createDirectory((r + "\\savegame").c_str()));
    EXPECT_EQ(win::getLastError(), win::ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(win::directoryExists((r + "\\SAVEGAME").c_str()));
    EXPECT_FALSE(win::fileExists((r + "\\SAVEGAME").c_str()));

    writeWholeFile(r + "/SaveGame/nonfixed.3", "x");
    EXPECT_TRUE(win::fileExists((r + "\\savegame\\NONFIXED.3").c_str()));
    EXPECT_FALSE(win::directoryExists((r + "\\savegame\\NONFIXED.3").c_str()));
    EXPECT_TRUE(win::deleteFile((r + "\\savegame\\NONFIXED.3").c_str()));
    EXPECT_FALSE(win::fileExists((r + "/SaveGame/nonfixed.3").c_str()));
    EXPECT_FALSE(win::deleteFile((r + "\\savegame\\NONFIXED.3").c_str()));
    EXPECT_EQ(win::getLastError(), win::ERROR_FILE_NOT_FOUND);
    // Deleting files does not extend to directories, and the directory is still there afterwards.
    EXPECT_FALSE(win::deleteFile((r + "\\savegame").c_str()));
    EXPECT_TRUE(win::directoryExists((r + "/SaveGame").c_str()));
    EXPECT_FALSE(win::fileExists(nullptr));
}

} // namespace
