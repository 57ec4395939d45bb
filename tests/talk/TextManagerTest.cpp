/*
 * Writes small key tables and archives into a temporary data folder and opens TextManager on them.
 * A text is found in two steps, from key to number in text.dat and from number to characters in
 * text.flx, while misctext.flx is read by number alone. The second test takes files away or cuts
 * them short to show which parts then stay closed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFileNames.h"
#include "core/GameState.h"
#include "core/HashTableWriter.h"
#include "talk/TextManager.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Puts a zero byte after each character, which makes little-endian UTF-16 of ASCII text: "x"
// becomes the bytes 'x' and 0. No terminator is added, so "Salut." takes 12 bytes and counts as 6
// characters.
std::string utf16(const std::string& text)
{
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

class TextManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() + "/static");
        savedFolder = dataFolder;
        // dataFolder is global, so the old value is kept for TearDown() and later tests do not
        // look into a deleted directory.
        dataFolder = dir.path();
        dataFileNames.reset();
    }
    void TearDown() override
    {
        // The directory is removed only when the fixture is destroyed, after this, so the archives
        // are closed while their files still exist.
        TextManager::close();
        dataFolder = savedFolder;
    }
    std::string staticFile(const char* name) const { return dir.path() + "/static/" + name; }

    testsupport::TempDir dir;
    std::string savedFolder;
};

TEST_F(TextManagerTest, LooksUpTextsByKeyAndByNumber)
{
    // Number 3 gets a key but no entry in text.flx, which holds only 2 and 4; that is the empty
    // text tested below.
    ASSERT_TRUE(HashTableWriter::write(staticFile("text.dat"), {{"Hello there.", 2}, {"Gone.", 3}}, 31));
    ASSERT_TRUE(testsupport::ArchiveWriter(5).entry(2, utf16("Salut.")).entry(4, "abcdefg").writeTo(staticFile("text.flx")));
    ASSERT_TRUE(testsupport::ArchiveWriter(250).entry(248, utf16("Save failed")).writeTo(staticFile("misctext.flx")));
    TextManager::open(false);

    std::int32_t id = -1;
    ASSERT_TRUE(TextManager::findTextId("Hello there.", id));
    EXPECT_EQ(id, 2);
    std::int32_t length = 0;
    ASSERT_TRUE(TextManager::getTextLength(id, length));
    // The length counts 16-bit characters, not bytes, and readText fills a buffer of that size, so
    // the length must be asked for first.
    std::vector<std::uint16_t> text(static_cast<std::size_t>(length));
    ASSERT_TRUE(TextManager::readText(id, text.data()));
    EXPECT_EQ(std::u16string(text.begin(), text.end()), u"Salut.");

    // A key whose entry is empty is found but has no text; an entry of 7 bytes has 3 characters.
    ASSERT_TRUE(TextManager::findTextId("Gone.", id));
    EXPECT_FALSE(TextManager::getTextLength(id, length));
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(TextManager::getTextLength(4, length));
    EXPECT_EQ(length, 3);
    // Keys are matched by case: the same words with a small h are not found.
    EXPECT_FALSE(TextManager::findTextId("hello there.", id));

    ASSERT_TRUE(TextManager::getMiscTextLength(248, length));
    std::vector<std::uint16_t> misc(static_cast<std::size_t>(length));
    ASSERT_TRUE(TextManager::readMiscText(248, misc.data()));
    EXPECT_EQ(std::u16string(misc.begin(), misc.end()), u"Save failed");
    EXPECT_FALSE(TextManager::getMiscTextLength(9999, length));
}

TEST_F(TextManagerTest, MissingFilesLeaveWhatDependsOnThemClosed)
{
    ASSERT_TRUE(testsupport::ArchiveWriter(5).entry(2, utf16("x")).writeTo(staticFile("text.flx")));
    ASSERT_TRUE(testsupport::ArchiveWriter(5).entry(2, utf16("y")).writeTo(staticFile("misctext.flx")));
    // Both archives are in place here, yet without the key table neither is opened.
    TextManager::open(false); // no text.dat
    EXPECT_FALSE(TextManager::hasTextArchive());
    EXPECT_FALSE(TextManager::hasMiscArchive());

    // A short key table is refused like a missing one.
    const std::vector<std::uint8_t> table = HashTableWriter::fileBytes({{"a", 2}}, 7);
    // Dropping the last byte is enough to make the table unusable.
    testsupport::writeWholeFile(staticFile("text.dat"), std::string(table.begin(), table.end() - 1));
    TextManager::open(false);
    EXPECT_FALSE(TextManager::hasKeyTable());
    EXPECT_FALSE(TextManager::hasTextArchive());

    ASSERT_TRUE(HashTableWriter::write(staticFile("text.dat"), {{"a", 2}}, 7));
    std::filesystem::remove(staticFile("text.flx"));
    // misctext.flx is still there, but opening goes no further than the missing text.flx: the key
    // table stays open and the misc archive is not reached.
    TextManager::open(false);
    EXPECT_TRUE(TextManager::hasKeyTable());
    EXPECT_FALSE(TextManager::hasMiscArchive());
}

} // namespace
