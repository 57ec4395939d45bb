/*
 * Checks reading and writing of INI-style profile files against real files on disk. A typical test
 * makes its own TempDir, writes the starting bytes with writeWholeFile, calls the win:: profile
 * functions on that path and compares the result. Reads are judged by text and returned length,
 * writes by the exact bytes left in the file, so line endings, spacing and comments around the
 * edited line count too. The larger tests walk tables of cases and name the current row with
 * SCOPED_TRACE. The last test works on strings alone, without a file.
 */
#include "platform/win/Profile.h"

#include "platform/win/System.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using testsupport::readWholeFile;
using testsupport::TempDir;
using testsupport::writeWholeFile;

namespace {

// One read: the file content, the section and key asked for, and the text that must come back. A
// null expected marks the row whose value outgrows the buffer; the loop then builds the 99
// characters it compares with.
struct ReadCase {
    const char* what;
    std::string file; // empty: no file
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileRead, StringsFollowTheProfileRules)
{
    // A lookup stops at the first section whose name matches, ignoring case, and at the first
    // matching key in it. With "[A] x=1, [B] k=0, [A] k=2" asking for k in A gives the default,
    // because the second [A] is not searched. One matching pair of quotes around a value is
    // stripped and the blanks inside stay; an unpaired or mixed quote is kept as text.
    const std::vector<ReadCase> cases = {
        {"plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"no file", "", "A", "k", "undefined"},
        {"names ignore case", "[sEcTiOn]\nKEY=v\n", "Section", "key", "v"},
        {"blanks around = and value", "[A]\n \t k \t=  a b \t\n", "A", "k", "a b"},
        {"blanks in header", "[ A ]\nk=v\n", "A", "k", "v"},
        {"double quotes", "[A]\nk=\" v w \"\n", "A", "k", " v w "},
        {"single quotes", "[A]\nk='x'\n", "A", "k", "x"},
        {"one quote kept", "[A]\nk=\"x\n", "A", "k", "\"x"},
        {"mixed quotes kept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
        {"empty value is present", "[A]\nk=\n", "A", "k", ""},
        {"empty quotes", "[A]\nk=\"\"\n", "A", "k", ""},
        {"first key of a name", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"first section of a name", "[A]\nk=1\n[B]\n[a]\nk=2\n", "A", "k", "1"},
        {"later section of the name unseen", "[A]\nx=1\n[B]\nk=0\n[A]\nk=2\n", "A", "k", "undefined"},
        {"key in other section", "[B]\nk=1\n", "A", "k", "undefined"},
        {"key before any section", "k=1\n[A]\n", "A", "k", "undefined"},
        {"comment line", "[A]\n;k=1\n", "A", "k", "undefined"},
        {"line without =", "[A]\nk\n", "A", "k", "undefined"},
        {"second = is value", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"no final line ending", "[A]\nk=v", "A", "k", "v"},
        {"lone CR at end", "[A]\nk=v\r", "A", "k", "v"},
        {"garbage around", "\x01\xff\n[A\nzz\n[A]\n\x7f=1\nk=v\n", "A", "k", "v"},
        {"cut to 99", "[A]\nk=" + std::string(150, 'x') + "\n", "A", "k", nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("options.ini");
        // An empty string means the path is never created, so the default has to come back for a
        // file that does not exist.
        if (!c.file.empty())
            writeWholeFile(path, c.file);
        // One hundred bytes hold 99 characters and the terminator, which is why the value of 150
        // characters comes back as 99.
        char out[100];
        const win::DWORD n = win::getPrivateProfileString(c.section, c.key, "undefined", out, sizeof out, path.c_str());
        const std::string expected = c.expected ? c.expected : std::string(99, 'x');
        // Comparing the array with a std::string compares the characters up to the terminator, so
        // this also needs the call to have ended the text.
        EXPECT_EQ(out, expected);
        // The returned count leaves out the terminator: the default "undefined" gives 9, an empty
        // value gives 0.
        EXPECT_EQ(n, expected.size());
    }
}

TEST(ProfileRead, BufferBoundsAreKept)
{
    TempDir dir;
    const std::string path = dir.file("options.ini");
    writeWholeFile(path, "[A]\nk=abcdef\n");
    // The buffer starts without a zero byte, so "abc" compares equal below only if the call itself
    // puts a terminator into out[3].
    char out[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(win::getPrivateProfileString("A", "k", "", out, 4, path.c_str()), 3u);
    EXPECT_STREQ(out, "abc");
    // A default is cut just like a stored value: four bytes take "lon" and the terminator, and the
    // count is 3.
    EXPECT_EQ(win::getPrivateProfileString("A", "missing", "long default", out, 4, path.c_str()), 3u);
    EXPECT_STREQ(out, "lon");
    // With size 0 there is no room even for a terminator, and the count is 0.
    EXPECT_EQ(win::getPrivateProfileString("A", "k", "", out, 0, path.c_str()), 0u);
}

// One integer read. The value is placed after "k=" as it stands; a null value leaves the section
// without the key, so the default of -1 must come back.
struct IntCase {
    const char* value; // nullptr: key missing
    int expected;
};

TEST(ProfileRead, SectionsGiveTheirLinesWithinTheBuffer)
{
    TempDir dir;
    const std::string path = dir.file("keys.kmp");
    // Two sections match "Keys" when case is ignored, and the lines of the later one must stay
    // out. Blanks at the ends of a line go, blanks inside stay, and the empty line is dropped.
    // Lines starting with a semicolon or lacking an equals sign are kept here, unlike in a lookup
    // by key.
    writeWholeFile(path, "[Other]\r\nx=1\r\n[KEYS]\r\n  a = jump  \r\n\r\n;=pause\r\nno equals\r\n"
                         "[keys]\r\nb=late\r\n");
    EXPECT_EQ(win::findProfileSection(readWholeFile(path), "Keys"),
              (std::vector<std::string>{"a = jump", ";=pause", "no equals"}));

    // "a = jump" takes 8 bytes and a zero, ";=pause" 7 and a zero, 17 in all. The closing zero
    // brings that to 18 of the 20 bytes, and "no equals" would need 10 more, so it is left out
    // whole and not cut.
    char buffer[20];
    const win::DWORD used = win::getPrivateProfileSection("keys", buffer, sizeof buffer, path.c_str());
    // The length 17 is given because the literal contains zero bytes and would otherwise end after
    // "a = jump". The count includes the zero after each line but not the closing one checked
    // next.
    EXPECT_EQ(std::string(buffer, used), std::string("a = jump\0;=pause\0", 17)); // "no equals" does not fit
    EXPECT_EQ(buffer[used], '\0');
    EXPECT_EQ(win::getPrivateProfileSection("none", buffer, sizeof buffer, path.c_str()), 0u);
    EXPECT_EQ(win::getPrivateProfileSection("keys", buffer, sizeof buffer, dir.file("missing").c_str()), 0u);
}

TEST(ProfileRead, IntegersParseAndWrapLikeWin32)
{
    // Digits are read up to the first character that does not fit, so "12abc" gives 12 and "- 5"
    // gives 0. Results wrap at 32 bits: 4294967296 is 2^32 and gives 0, and 99999999999 less 23
    // times 2^32 is 1215752191. An empty value yields the default like a missing key, whereas text
    // without a number yields 0.
    const std::vector<IntCase> cases = {
        {"5", 5},          {"-7", -7},       {"+3", 3},         {" 42 ", 42},    {"0x1F", 31},
        {"0X1f", 31},      {"-0x10", -16},   {"0x", 0},         {"abc", 0},      {"12abc", 12},
        {"\"8\"", 8},      {"4294967295", -1}, {"4294967296", 0}, {"99999999999", 1215752191},
        {"-1", -1},        {"", -1},         {nullptr, -1},     {"007", 7},      {"- 5", 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        TempDir dir;
        const std::string path = dir.file("options.ini");
        writeWholeFile(path, c.value ? std::string("[A]\nk=") + c.value + "\n" : "[A]\n");
        // The function returns an unsigned number; the cast lets 4294967295 compare equal to -1.
        EXPECT_EQ(static_cast<int>(win::getPrivateProfileInt("A", "k", -1, path.c_str())), c.expected);
    }
    EXPECT_EQ(static_cast<int>(win::getPrivateProfileInt("A", "k", 77, "/nonexistent/q7/options.ini")), 77);
}

// One write: the file content before and the complete content after. A null before leaves the path
// absent, while an empty string creates an empty file, and both must end up with the same bytes.
struct WriteCase {
    const char* what;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(ProfileWrite, EditsOnlyWhatItMust)
{
    // A replaced value keeps everything left of it, so "  Key =\told value  " becomes "  Key
    // =\tx", without the old trailing blanks. A new key goes after the last non-blank line of the
    // first matching section, leaving the blank lines before the next header. Added lines use the
    // ending the file already has, or CRLF if it has none. An unterminated last line is ended
    // before anything is appended, but stays unterminated when it is itself replaced.
    const std::vector<WriteCase> cases = {
        {"new file", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replace in place", "; top\r\n[S]\r\na=1\r\nk=old\r\nb=2\r\n", "S", "k", "new",
         "; top\r\n[S]\r\na=1\r\nk=new\r\nb=2\r\n"},
        {"replace keeps spelling and spacing", "[s]\n  Key =\told value  \n", "S", "KEY", "x", "[s]\n  Key =\tx\n"},
        {"replace last line without ending", "[S]\nk=1", "S", "k", "22", "[S]\nk=22"},
        {"append after last non-blank line", "[S]\na=1\n\n\n[T]\nb=2\n", "S", "k", "v", "[S]\na=1\nk=v\n\n\n[T]\nb=2\n"},
        {"append keeps comments", "[S]\na=1\n; note\n\n[T]\n", "S", "k", "v", "[S]\na=1\n; note\nk=v\n\n[T]\n"},
        {"append to header only", "[S]\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[T]\r\n"},
        {"append at end without ending", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
        {"append into first section of name", "[S]\na=1\n[S]\nk=2\n", "S", "k", "v", "[S]\na=1\nk=v\n[S]\nk=2\n"},
        {"new section at end", "[S]\r\na=1\r\n\r\n", "T", "k", "v", "[S]\r\na=1\r\n\r\n[T]\r\nk=v\r\n"},
        {"new section, LF file", "x\n[S]\na=1", "T", "k", "v", "x\n[S]\na=1\n[T]\nk=v\n"},
        {"new section, one line file", "; only", "T", "k", "v", "; only\r\n[T]\r\nk=v\r\n"},
        {"garbage kept byte for byte", "\x01\xfe junk\n=\n[", "T", "k", "v", "\x01\xfe junk\n=\n[\n[T]\nk=v\n"},
        {"value with quotes and blanks", "[S]\n", "S", "k", " \"a\" ", "[S]\nk= \"a\" \n"},
        {"empty value", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("options.ini");
        if (c.before)
            writeWholeFile(path, c.before);
        EXPECT_EQ(win::writePrivateProfileString(c.section, c.key, c.value, path.c_str()), win::TRUE);
        EXPECT_EQ(readWholeFile(path), c.after);
    }
}

// Reading and writing must split lines in the same way for CR, LF, CRLF and a mix of them. In the
// mixed row the replaced line keeps its own LF although its neighbours end in CR and CRLF, and the
// last line still has no ending.
TEST(ProfileLineEnds, CrLfAndCrLfEachEndALine)
{
    const struct {
        const char* what;
        std::string before;
        std::string after; // once k=v is written into [S]
    } cases[] = {
        {"lone CR", "[T]\rk=t\r[S]\ra=1\rk=old\rb=2\r", "[T]\rk=t\r[S]\ra=1\rk=v\rb=2\r"},
        {"LF", "[T]\nk=t\n[S]\na=1\nk=old\nb=2\n", "[T]\nk=t\n[S]\na=1\nk=v\nb=2\n"},
        {"CRLF", "[T]\r\nk=t\r\n[S]\r\na=1\r\nk=old\r\nb=2\r\n", "[T]\r\nk=t\r\n[S]\r\na=1\r\nk=v\r\nb=2\r\n"},
        {"mixed", "[T]\rk=t\n[S]\r\na=1\rk=old\nb=2", "[T]\rk=t\n[S]\r\na=1\rk=v\nb=2"},
        {"append, lone CR", "[T]\rk=t\r[S]\ra=1\r\r[U]\rk=u\r", "[T]\rk=t\r[S]\ra=1\rk=v\r\r[U]\rk=u\r"},
        {"new section, lone CR", "[T]\rk=t\ra=1\rk=old", "[T]\rk=t\ra=1\rk=old\r[S]\rk=v\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("options.ini");
        writeWholeFile(path, c.before);
        char out[100];
        // Section T comes first and has a k of its own. Getting "t" shows that the line was split
        // at its ending and that nothing of the following lines ran into the value.
        win::getPrivateProfileString("T", "k", "default", out, sizeof out, path.c_str());
        EXPECT_STREQ(out, "t");
        EXPECT_EQ(win::writePrivateProfileString("S", "k", "v", path.c_str()), win::TRUE);
        EXPECT_EQ(readWholeFile(path), c.after);
        // Reads the new value back from S, which a write into the k of T would not provide.
        win::getPrivateProfileString("S", "k", "", out, sizeof out, path.c_str());
        EXPECT_STREQ(out, "v");
    }
}

TEST(ProfileWrite, ReadsBackWhatItWrote)
{
    TempDir dir;
    const std::string path = dir.file("options.ini");
    ASSERT_TRUE(win::writePrivateProfileString("Game", "Start", "hero.chr", path.c_str()));
    ASSERT_TRUE(win::writePrivateProfileString("Sound", "SkipFrames", "4", path.c_str()));
    // SkipFrames now exists in two sections, so the reads below must keep them apart. This value
    // is stored as plain digits and comes back as -1 once cast to int.
    ASSERT_TRUE(win::writePrivateProfileString("Lighting", "SkipFrames", "4294967295", path.c_str()));
    // Differs from the first write in case alone, so it has to replace that value. The final
    // content shows that the spellings "Game" and "Start" from the first write survive.
    ASSERT_TRUE(win::writePrivateProfileString("game", "start", "other.chr", path.c_str()));
    char out[100];
    win::getPrivateProfileString("GAME", "START", "", out, sizeof out, path.c_str());
    EXPECT_STREQ(out, "other.chr");
    EXPECT_EQ(win::getPrivateProfileInt("Sound", "SkipFrames", 0, path.c_str()), 4u);
    EXPECT_EQ(static_cast<int>(win::getPrivateProfileInt("Lighting", "SkipFrames", 0, path.c_str())), -1);
    EXPECT_EQ(readWholeFile(path), "[Game]\r\nStart=other.chr\r\n[Sound]\r\nSkipFrames=4\r\n[Lighting]\r\nSkipFrames=4294967295\r\n");
}

TEST(ProfileWrite, RefusesValuesThatWouldBreakLines)
{
    TempDir dir;
    const std::string path = dir.file("options.ini");
    const std::string before = "[S]\nk=1\n";
    writeWholeFile(path, before);
    // Written as it is, this value would read back as three lines and bring a new section with it.
    EXPECT_FALSE(win::writePrivateProfileString("S", "k", "1\n[Evil]\nx=1", path.c_str()));
    EXPECT_FALSE(win::writePrivateProfileString("S]\n[T", "k", "1", path.c_str()));
    // The first equals sign ends a key, so this would read back as key "k" with the value "x=1".
    EXPECT_FALSE(win::writePrivateProfileString("S", "k=x", "1", path.c_str()));
    EXPECT_FALSE(win::writePrivateProfileString("S", "", "1", path.c_str()));
    // A null value is refused here and does not delete the key, as it would in Win32.
    EXPECT_FALSE(win::writePrivateProfileString("S", "k", nullptr, path.c_str()));
    EXPECT_EQ(win::getLastError(), win::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(readWholeFile(path), before);
}

TEST(ProfileWrite, ReadOnlyFileFailsAndStaysIntact)
{
    TempDir dir;
    const std::string path = dir.file("options.ini");
    const std::string before = "[S]\r\nk=1\r\n";
    writeWholeFile(path, before);
    // There is no skip for root in this test, although mode bits do not stop root from writing.
    // For it to pass there, the function itself has to honour the missing write permission.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(win::writePrivateProfileString("S", "k", "2", path.c_str()), win::FALSE);
    // Adding a section is refused like changing a key, and the error code is read after this
    // second refusal.
    EXPECT_EQ(win::writePrivateProfileString("T", "k", "2", path.c_str()), win::FALSE);
    EXPECT_EQ(win::getLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(readWholeFile(path), before);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must not have been
    // loosened by the failed writes.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(ProfileWrite, ReadOnlyFolderFailsAndLeavesNoTrace)
{
    // Root may create files whatever the folder's mode says, so the calls below would not fail for
    // it.
    if (geteuid() == 0)
        GTEST_SKIP() << "a privileged user can write into a read-only folder";
    TempDir dir;
    const std::string path = dir.file("options.ini");
    writeWholeFile(path, "[S]\nk=1\n");
    // The file itself stays writable; it is the folder that admits no new, renamed or removed
    // entries.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    EXPECT_EQ(win::writePrivateProfileString("S", "k", "2", path.c_str()), win::FALSE);
    EXPECT_EQ(win::writePrivateProfileString("S", "k", "2", dir.file("new.ini").c_str()), win::FALSE);
    // The folder gets its write permission back before the checks, since its entries could not be
    // deleted without it.
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(readWholeFile(path), "[S]\nk=1\n");
    // The failed write to a new name must not leave an empty or partial file behind.
    EXPECT_EQ(access(dir.file("new.ini").c_str(), F_OK), -1);
}

TEST(ProfileWrite, MissingFolderFails)
{
    TempDir dir;
    EXPECT_EQ(win::writePrivateProfileString("S", "k", "1", dir.file("none/options.ini").c_str()), win::FALSE);
}

TEST(ProfileWrite, KeepsPermissionsAndLinks)
{
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("options.ini");
    writeWholeFile(real, "[S]\nk=1\n");
    // This mode differs from the 0644 a new file gets under the common umask of 022, so a
    // replacement with default permissions would show.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The relative target is resolved from the folder of the link, which is the same TempDir.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(win::writePrivateProfileString("S", "k", "2", link.c_str()));
    struct stat st {};
    // lstat looks at the link itself and stat below at the target. Together they show that the
    // write went through the link and did not put a regular file in its place.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readWholeFile(real), "[S]\nk=2\n");
}

TEST(ProfileWrite, FindsTheFileWhateverItsCase)
{
    TempDir dir;
    // The file is written, changed and read under three spellings. Reading it again under the
    // first one proves that the change went into this file and not into a new one beside it.
    writeWholeFile(dir.file("OPTIONS.INI"), "[S]\nk=1\n");
    ASSERT_TRUE(win::writePrivateProfileString("S", "k", "2", dir.file("options.ini").c_str()));
    EXPECT_EQ(win::getPrivateProfileInt("S", "k", 0, dir.file("Options.Ini").c_str()), 2u);
    EXPECT_EQ(readWholeFile(dir.file("OPTIONS.INI")), "[S]\nk=2\n");
}

TEST(ProfileParser, SurvivesArbitraryBytes)
{
    // The text functions take any bytes; a write to the text keeps it as its prefix or edits one key.
    std::string text;
    // 7919 is odd, so the low byte runs through all 256 values in every 256 steps, zero bytes and
    // line endings included. The largest product is about 15.8 million and fits an int.
    for (int i = 0; i < 2000; ++i)
        text += static_cast<char>((i * 7919) % 256);
    // The leading newline makes sure that [S] starts a line of its own, whatever byte came last.
    text += "\n[S]\nk=1";
    EXPECT_EQ(win::findProfileValue(text, "S", "k"), std::optional<std::string_view>("1"));
    const std::string updated = win::setProfileValue(text, "S", "k", "22");
    // The value is the final "1", so the expected text is everything before it followed by "22".
    EXPECT_EQ(updated, text.substr(0, text.size() - 1) + "22");
    // findProfileValue hands back a view, so the temporary text it reads is compared within the
    // same expression and not kept.
    EXPECT_EQ(win::findProfileValue(win::setProfileValue(text, "New", "n", "v"), "New", "n"),
              std::optional<std::string_view>("v"));
}

} // namespace
