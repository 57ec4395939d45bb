// The register of the regional dialogues' story flags (data/story-flags.json): its names agree with
// the flag-name table, so the character file's "Flags" keys round-trip, and each flag stands under
// one kind.

#include "core/CrashBox.h"
#include "talk/GlobalFlags.h"
#include "tests/support/RegionalSpeakers.h"
#include "tests/support/TalkRig.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::json;

Json loadRegister()
{
    std::ifstream in(STORY_FLAGS_SOURCE);
    return Json::parse(in);
}

// The flags the register files under the kinds named: "links", "setElsewhere", "kept",
// "journalGuards" and "takenFromReservedBlock".
std::set<int> flagsOfKinds(const Json& reg, std::initializer_list<std::string_view> kinds)
{
    std::set<int> flags;
    for (std::string_view kind : kinds) {
        if (kind == "links" || kind == "setElsewhere") {
            for (const Json& entry : reg.at(std::string(kind)))
                flags.insert(entry.at("flag").get<int>());
        } else if (kind == "kept") {
            for (const auto& [group, entries] : reg.at("kept").items()) {
                for (const Json& entry : entries)
                    flags.insert(entry.at("flag").get<int>());
            }
        } else if (kind == "journalGuards") {
            for (const auto& [group, guards] : reg.at("journalGuards").items()) {
                for (const Json& flag : guards)
                    flags.insert(flag.get<int>());
            }
        } else if (kind == "takenFromReservedBlock") {
            for (const Json& entry : reg.at("takenFromReservedBlock").at("flags"))
                flags.insert(entry.at("flag").get<int>());
        }
    }
    return flags;
}

TEST(StoryFlagsRegisterTest, NamesMatchTheFlagTableAndFlagsAbove479HaveNone)
{
    const Json reg = loadRegister();
    int named = 0;
    auto check = [&named](const Json& entry) {
        const int flag = entry.at("flag").get<int>();
        SCOPED_TRACE(testing::Message() << "flag " << flag);
        ASSERT_GE(flag, 0);
        ASSERT_LT(flag, GlobalFlags::count);
        if (!entry.contains("name"))
            return;
        ASSERT_LT(flag, GlobalFlags::namedCount) << "only flags 0 to 479 have names";
        const std::string name = entry.at("name").get<std::string>();
        EXPECT_EQ(name, GlobalFlags::name(flag));
        EXPECT_EQ(GlobalFlags::findByName(name.c_str()), flag) << "the character file's key finds the flag";
        ++named;
    };
    for (const Json& entry : reg.at("links"))
        check(entry);
    for (const Json& entry : reg.at("setElsewhere"))
        check(entry);
    for (const auto& [group, entries] : reg.at("kept").items()) {
        for (const Json& entry : entries)
            check(entry);
    }
    EXPECT_GT(named, 200);
}

TEST(StoryFlagsRegisterTest, EveryFlagStandsUnderOneKindInKnownGroups)
{
    const Json reg = loadRegister();
    std::set<std::string> groups;
    for (const Json& group : reg.at("groups"))
        EXPECT_TRUE(groups.insert(group.at("id").get<std::string>()).second);

    std::map<int, std::string> kindOf;
    auto file = [&kindOf](int flag, const std::string& kind) {
        const auto [at, added] = kindOf.emplace(flag, kind);
        EXPECT_TRUE(added) << "flag " << flag << " under " << kind << " and " << at->second;
    };
    std::set<int> linkFlags;
    for (const Json& link : reg.at("links")) {
        file(link.at("flag").get<int>(), "link");
        linkFlags.insert(link.at("flag").get<int>());
        EXPECT_TRUE(groups.count(link.at("setIn").get<std::string>()));
        for (const Json& reader : link.at("readIn"))
            EXPECT_TRUE(groups.count(reader.get<std::string>())) << reader;
    }
    for (const Json& entry : reg.at("setElsewhere")) {
        file(entry.at("flag").get<int>(), "set elsewhere");
        if (entry.contains("readIn")) {
            for (const Json& reader : entry.at("readIn"))
                EXPECT_TRUE(groups.count(reader.get<std::string>())) << reader;
        }
    }
    for (const auto& [group, entries] : reg.at("kept").items()) {
        EXPECT_TRUE(groups.count(group)) << group;
        for (const Json& entry : entries)
            file(entry.at("flag").get<int>(), "kept by " + group);
    }
    // A journal guard stands only under its kind, except a link whose guard is how it is set.
    std::set<int> guards;
    for (const auto& [group, flags] : reg.at("journalGuards").items()) {
        EXPECT_TRUE(groups.count(group)) << group;
        for (const Json& flag : flags) {
            const int n = flag.get<int>();
            EXPECT_TRUE(guards.insert(n).second) << "guard " << n << " twice";
            if (!linkFlags.count(n))
                file(n, "journal guard of " + group);
        }
    }
    for (const Json& flag : reg.at("journalGuardsReadAsFlags"))
        EXPECT_TRUE(guards.count(flag.get<int>())) << flag;
    EXPECT_EQ(kindOf.size(), 347u);
}

// A flag the dialogues take beyond the register comes from the reserved block, belongs to a known
// group and is none of the register's own.
TEST(StoryFlagsRegisterTest, FlagsTakenFromTheReservedBlockStayInItAndApart)
{
    const Json reg = loadRegister();
    std::set<std::string> groups;
    for (const Json& group : reg.at("groups"))
        groups.insert(group.at("id").get<std::string>());
    const std::set<int> own = flagsOfKinds(reg, {"links", "setElsewhere", "kept", "journalGuards"});
    const Json& taken = reg.at("takenFromReservedBlock").at("flags");
    ASSERT_FALSE(taken.empty());
    for (const Json& entry : taken) {
        const int flag = entry.at("flag").get<int>();
        SCOPED_TRACE(testing::Message() << "flag " << flag);
        EXPECT_GE(flag, 770);
        EXPECT_LT(flag, GlobalFlags::count);
        EXPECT_FALSE(own.count(flag));
        EXPECT_TRUE(groups.count(entry.at("group").get<std::string>()));
    }
}

// The file's text, empty when it cannot be read.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends the source's text and, once each, that of the dialogue headers it includes.
void appendWithDialogueHeaders(const std::filesystem::path& root, const std::string& relative,
                               std::set<std::string>& seen, std::string& text)
{
    if (!seen.insert(relative).second || !std::filesystem::exists(root / relative))
        return;
    const std::string own = readText(root / relative);
    text += own;
    static const std::regex include(R"re(#include "(talk/(?:dialogues|regions)/[^"]+\.h)")re");
    for (std::sregex_iterator at(own.begin(), own.end(), include), end; at != end; ++at)
        appendWithDialogueHeaders(root, (*at)[1].str(), seen, text);
}

// Every flag of the register is named by some dialogue's flag operation (a test, set or clear, a
// journal guard), outright or through a named constant of its source (bare or qualified by the
// source's own namespace) or the dialogue headers it includes. Cameron's gems reach their flags
// through a table, and flag 29 matters only to Dara's entry 100, which ends the same either way,
// so her source leaves its test out: these stand named here.
TEST(StoryFlagsRegisterTest, EveryRegisteredFlagIsNamedByADialogue)
{
    const Json reg = loadRegister();
    const std::set<int> registered =
        flagsOfKinds(reg, {"links", "setElsewhere", "kept", "journalGuards", "takenFromReservedBlock"});
    ASSERT_EQ(registered.size(), 348u);

    const std::filesystem::path root = std::filesystem::path(STORY_FLAGS_SOURCE).parent_path().parent_path();
    static const std::regex constant(R"re(constexpr\s+(?:int|std::int32_t)\s+(\w+)\s*=\s*(\d+)\s*;)re");
    static const std::regex operation(
        R"re(\b\w*(?:Flag|[Jj]ournal\w*Once|[Gg]uard)\w*\s*\(\s*(?:[a-z]\w*::)?(\w+)|\.\w*[Gg]uard\s*=\s*(\d+))re");
    std::set<int> named = {362, 363, 364, 29};
    int sources = 0;
    for (const char* folder : {"talk/dialogues", "talk/regions"}) {
        for (const auto& file : std::filesystem::directory_iterator(root / folder)) {
            if (file.path().extension() != ".cpp")
                continue;
            ++sources;
            std::set<std::string> seen;
            std::string text;
            appendWithDialogueHeaders(root, std::string(folder) + "/" + file.path().filename().string(), seen, text);
            std::map<std::string, int> constants;
            for (std::sregex_iterator at(text.begin(), text.end(), constant), end; at != end; ++at)
                constants[(*at)[1].str()] = std::stoi((*at)[2].str());
            for (std::sregex_iterator at(text.begin(), text.end(), operation), end; at != end; ++at) {
                const std::string argument = (*at)[1].matched ? (*at)[1].str() : (*at)[2].str();
                if (std::isdigit(static_cast<unsigned char>(argument.front())))
                    named.insert(std::stoi(argument));
                else if (const auto found = constants.find(argument); found != constants.end())
                    named.insert(found->second);
            }
        }
    }
    ASSERT_GT(sources, 100) << "the dialogue sources are read from " << root;
    for (int flag : registered)
        EXPECT_TRUE(named.count(flag)) << "flag " << flag << " is named by no dialogue";
}

// The walker takes every entry state of every regional dialogue and each path ends; the flags every
// path sets stand in the register: under the journal guards, the kept flags or the links. The
// speakers are walked in shards that run apart.
constexpr int registerShards = 8;

class RegisteredFlagsTest : public ::testing::TestWithParam<int> {};

TEST_P(RegisteredFlagsTest, EveryFlagTheBuiltDialoguesSetIsRegistered)
{
    const Json reg = loadRegister();
    const std::set<int> registered = flagsOfKinds(reg, {"links", "kept", "journalGuards", "takenFromReservedBlock"});

    TalkRig rig{regionalCast()};

    static std::set<int>* seen = nullptr;
    std::set<int> set;
    seen = &set;
    static LogSink forward;
    forward = setLogSink([](const char* text) {
        int n = 0, from = 0, to = 0;
        if (std::strncmp(text, "flag: ", 6) == 0 && std::sscanf(text, "flag: %d %d -> %d", &n, &from, &to) == 3 &&
            to != 0 && seen)
            seen->insert(n);
        if (forward)
            forward(text);
    });
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{2, 1}, {12, 1}, {280, 1}}, {{49, 1}}, {{279, 1}, {487, 1}}, {{44, 1}}, {{381, 1}}, {{222, 1}}, {{41, 1}}, {{46, 1}, {70, 1}, {72, 1}}, {{71, 1}}, {{38, 1}}, {{114, 1}}, {{173, 1}, {113, 1}}, {{236, 1}}, {{3, 1}, {216, 1}}, {{427, 1}, {59, 1}},
        {{164, 1}}, {{338, 1}}, {{149, 1}}, {{386, 1}}, {{199, 1}}, {{451, 1}}, {{768, 1}}, {{163, 1}},
        {{59, 1}, {12, 1}}, {{17, 1}, {62, 1}}, {{2, 1}, {123, 1}, {117, 1}}, {{83, 1}}, {{55, 1}, {56, 1}, {57, 1}}, {{235, 1}}};
    const std::vector<RegionalSpeaker>& speakers = regionalSpeakers();
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < speakers.size(); i += registerShards) {
        const RegionalSpeaker& speaker = speakers[i];
        for (int entry : speaker.entries) {
            for (const auto& flags : flagSets) {
                std::set<int> before = set;
                const PathWalk walk = walkPaths(rig, talkHandlerOf(speaker.npc), speaker.npc, entry, flags, 300, 5);
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << speaker.npc << " entry " << entry;
                EXPECT_GT(walk.runs, 0) << "NPC " << speaker.npc << " entry " << entry;
                for (const auto& [flag, value] : flags)
                    if (!before.count(flag))
                        set.erase(flag);
            }
        }
    }
    setLogSink(forward);
    seen = nullptr;
    EXPECT_FALSE(set.empty()) << "the walks set no flag: the log is not read";
    for (int flag : set)
        EXPECT_TRUE(registered.count(flag)) << "flag " << flag << " is set by a regional dialogue";
}

INSTANTIATE_TEST_SUITE_P(Shards, RegisteredFlagsTest, ::testing::Range(0, registerShards));

} // namespace
