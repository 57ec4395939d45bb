/*
 * Checks the two functions that join a base, folder, name and extension into a path. They answer
 * pointers into a small ring of buffers, so a result holds only until the ring comes round again.
 * A path too long for its buffer gives an empty string and one log line, which the test catches
 * with its own log sink.
 */
#include "core/CrashBox.h"
#include "core/MakePath.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One set of parts and the path expected from both functions; a null part counts as absent.
struct JoinCase {
    const char* base;
    const char* folder;
    const char* name;
    const char* extension;
    const char* joined;
};

TEST(MakePathTest, JoinsBaseFolderNameAndExtension)
{
    // A non-empty folder brings the separators: a backslash goes in on either side of it unless a
    // slash of either kind is already there, and a doubled one is dropped. Nothing is added after
    // a drive colon or an empty base. Without a folder, base and name are joined directly, hence
    // "C:\\gamenpc".
    const std::vector<JoinCase> cases = {
        {"C:\\game", "static", "npc", "flx", "C:\\game\\static\\npc.flx"},
        {"C:\\game\\", "\\static", "npc", "flx", "C:\\game\\static\\npc.flx"},
        {"C:\\game\\", "static\\", "\\npc", ".flx", "C:\\game\\static\\npc.flx"},
        {"C:", "static", "npc", ".flx", "C:static\\npc.flx"},
        {nullptr, nullptr, "sub\\npc", "flx", "sub\\npc.flx"},
        {"C:\\game", nullptr, "npc", nullptr, "C:\\gamenpc"},
        {"C:\\game", "", "npc", "", "C:\\gamenpc"},
        {"", "savegame", "q7game1", "sav", "savegame\\q7game1.sav"},
        {"/home/q7/", "/static", "npc", "flx", "/home/q7/static\\npc.flx"},
        {"/home/q7", "static/", "npc", "flx", "/home/q7\\static/npc.flx"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_STREQ(makePath(c.base, c.folder, c.name, c.extension), c.joined);
        EXPECT_STREQ(makeLongPath(c.base, c.folder, c.name, c.extension), c.joined);
    }
}

TEST(MakePathTest, TenResultsStayValidAndTheEleventhCallReusesTheFirstBuffer)
{
    std::vector<const char*> results;
    // The number string dies at the end of each call, so the result must hold its own copy of the
    // text.
    for (int i = 0; i < 10; ++i)
        results.push_back(makePath("base", "folder", std::to_string(i).c_str(), "ext"));
    EXPECT_EQ(std::set<const char*>(results.begin(), results.end()).size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::string(results[static_cast<std::size_t>(i)]), "base\\folder\\" + std::to_string(i) + ".ext");
    // This overwrites the text of the first result, so the contents had to be compared before it.
    EXPECT_EQ(makePath("x", nullptr, nullptr, nullptr), results[0]);

    std::vector<const char*> longResults;
    for (int i = 0; i < 6; ++i)
        longResults.push_back(makeLongPath("base", nullptr, nullptr, nullptr));
    // The sixth result is the first buffer again and the fifth is not, so this ring has five
    // places.
    EXPECT_EQ(longResults[5], longResults[0]);
    EXPECT_NE(longResults[4], longResults[0]);
}

TEST(MakePathTest, APathLongerThanItsBufferFailsEmptyAndSaysWhy)
{
    std::vector<std::string> logged;
    const LogSink previous = setLogSink([&](const char* text) { logged.emplace_back(text); });

    const std::string folder70(70, 'f');
    // "C:\" + 70 + "\" + name + ".ext": 79 characters fit, 80 do not.
    EXPECT_EQ(std::string(makePath("C:\\", folder70.c_str(), "a", "ext")).size(), 79u);
    // 3 + 70 + 1 + 2 + 4 = 80 characters, which leaves no room for the terminator in 80 bytes.
    EXPECT_STREQ(makePath("C:\\", folder70.c_str(), "ab", "ext"), "");
    EXPECT_STREQ(makePath(nullptr, std::string(500, 'f').c_str(), "npc", "flx"), "");
    EXPECT_STREQ(makePath(std::string(300, 'b').c_str(), nullptr, nullptr, nullptr), "");
    // One line for each of the three failures, and none for the path that fitted.
    EXPECT_EQ(logged.size(), 3u);

    const std::string folder250(250, 'f');
    EXPECT_EQ(std::string(makeLongPath("C:\\", folder250.c_str(), "name", "")).size(), 258u);
    EXPECT_EQ(std::string(makeLongPath("C:\\", folder250.c_str(), "n", "ext")).size(), 259u);
    // 3 + 250 + 1 + 2 + 4 = 260 still fits: here the limit counts characters without the
    // terminator, unlike the short form.
    EXPECT_EQ(std::string(makeLongPath("C:\\", folder250.c_str(), "na", "ext")).size(), 260u);
    EXPECT_STREQ(makeLongPath("C:\\", folder250.c_str(), "nam", "ext"), "");
    EXPECT_EQ(logged.size(), 4u);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("longer than 260"), std::string::npos) << logged.back();

    // Buffers that overflowed keep working for the next joins.
    EXPECT_STREQ(makePath("C:\\game", "static", "npc", "flx"), "C:\\game\\static\\npc.flx");
    // Until this call the sink writes into the local vector.
    setLogSink(previous);
}

} // namespace
