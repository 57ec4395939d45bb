// Every hook of every hook table and every host method with a default is connected in the running
// game, unless shell/DefaultedHooks lists it with its reason. The tables and hosts are read from
// the source tree, so that a new hook or method is missed neither here nor in the game.

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "npc/NPCDataManager.h"
#include "shell/DefaultedHooks.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/HookInventory.h"
#include "tests/tools/HookTableChecks.h"
#include "tests/tools/HostMethodChecks.h"
#include "tests/tools/SampleGame.h"

namespace {

using namespace hookinventory;

// Structs of function pointers that are the rows of a table, filled entry by entry: not hook tables.
const std::set<std::string> rowTypes = {"FrameCallbackEntry", "ActivityMaker"};

// Interfaces named like hosts that the game does not install as one.
const std::set<std::string> notHosts = {
    "ScriptServices", // a conversation's own services, implemented by ConversationProcess itself
};

std::string readSource(const std::string& path)
{
    std::ifstream in(std::string(SOURCE_ROOT) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::map<std::string, Declarations>& parsedHeaders()
{
    static const std::map<std::string, Declarations> parsed = [] {
        std::map<std::string, Declarations> headers;
        for (const std::string& header : gameHeaders(SOURCE_ROOT))
            headers[header] = parseHeader(readSource(header));
        return headers;
    }();
    return parsed;
}

std::string tableOf(const std::string& name)
{
    const std::size_t last = name.rfind("::");
    return last == std::string::npos ? "" : name.substr(0, last);
}

// The product's list by qualified name.
std::map<std::string, std::string> defaultedByName()
{
    std::map<std::string, std::string> names;
    for (const DefaultedHook& hook : defaultedHooks())
        names[std::string(hook.table).empty() ? hook.member : std::string(hook.table) + "::" + hook.member] =
            hook.reason;
    return names;
}

bool listed(const std::string& name)
{
    return defaultedByName().count(name) != 0;
}

// The names not connected that no list holds, and the listed ones that are connected after all.
std::string unlistedAndStale(const std::vector<std::pair<std::string, bool>>& connections)
{
    std::string unlisted, stale;
    for (const auto& [name, connected] : connections) {
        if (!connected && !listed(name))
            unlisted += "  " + name + "\n";
        if (connected && listed(name))
            stale += "  " + name + "\n";
    }
    std::string report;
    if (!unlisted.empty())
        report += "left empty by the game and listed nowhere (connect it, or list it with its reason in "
                  "shell/DefaultedHooks.cpp):\n" + unlisted;
    if (!stale.empty())
        report += "listed as left empty but connected by the game (take it off the list):\n" + stale;
    return report;
}

} // namespace

TEST(HookInventory, ParsesHookTablesAndHostMethods)
{
    const Declarations found = parseHeader(R"(
#pragma once
#define NOT_A_HOOK(x) void (*x)() = nullptr;
namespace beast {
inline std::uint32_t (*tickSource)() = nullptr; // "(*quoted)() = nullptr;"
}
/* struct Commented { void (*gone)() = nullptr; }; */
struct Table {
    int (*play)(int index, void (*callback)(int played)) = nullptr;
    void (*longOne)(int a,
                    int b) = nullptr;
    void (*unset)();
    struct Nested {
        bool (*inner)() = nullptr;
    };
    static void take(int (*lookup)(const char* node));
    void call() { void (*local)() = nullptr; local = nullptr; }
    enum class Kind : int { A, B };
    static inline Kind kind{};
    int (*afterEnum)() = nullptr;
};
template <class T> class Host : public Base<T> {
public:
    virtual ~Host() = default;
    virtual int pure(int mode) = 0;
    virtual const char* named(const char* name = "x") const { return nullptr; }
    virtual void wielded(float& value,
                         std::uint32_t& flags) const
    {
        value = 0.0f;
    }
private:
    virtual std::optional<Vector3> later(Item*) { return std::nullopt; }
    void plain();
};
)");
    EXPECT_EQ(found.hooks, (std::vector<std::string>{"beast::tickSource", "Table::play", "Table::longOne",
                                                     "Table::Nested::inner", "Table::afterEnum"}));
    EXPECT_EQ(found.virtuals, (std::vector<std::string>{"Host::named", "Host::wielded", "Host::later"}));
    EXPECT_EQ(found.pureVirtuals, (std::vector<std::string>{"Host::pure"}));
    EXPECT_EQ(found.interfaces, (std::vector<std::string>{"Host"}));
}

// Every hook in the source has its check, and every check a hook in the source.
TEST(HookInventory, EveryHookInTheSourceIsChecked)
{
    std::set<std::string> parsed;
    for (const auto& [header, declarations] : parsedHeaders())
        for (const std::string& hook : declarations.hooks)
            if (!rowTypes.count(tableOf(hook)))
                parsed.insert(hook);
    ASSERT_GT(parsed.size(), 300u) << "the headers under " << SOURCE_ROOT << " were not read";
    std::set<std::string> checked;
    for (const HookCheck& check : hookTableChecks())
        checked.insert(check.name);
    std::string unchecked, unknown;
    for (const std::string& hook : parsed)
        if (!checked.count(hook))
            unchecked += "  " + hook + "\n";
    for (const std::string& hook : checked)
        if (!parsed.count(hook))
            unknown += "  " + hook + "\n";
    EXPECT_EQ(unchecked, "") << "hooks without a check in tests/tools/HookTableChecks.cpp";
    EXPECT_EQ(unknown, "") << "checks of hooks the source does not declare";
}

// Every interface named like a host (...Host, ...World, ...Services, ...Sink) with methods of its own is a checked host
// of the game or named as none; a host's methods with defaults all have their checks.
TEST(HookInventory, EveryHostMethodInTheSourceIsChecked)
{
    std::map<std::string, std::string> hostHeaders;
    for (const HostInterface& host : hostInterfaces())
        hostHeaders[host.name] = host.header;
    static const std::regex hostName(R"((Host|World|Services|Sink)$)");
    std::string unknownHosts;
    for (const auto& [header, declarations] : parsedHeaders())
        for (const std::string& interface : declarations.interfaces)
            if (std::regex_search(interface, hostName) && interface.rfind("Game", 0) != 0 &&
                !hostHeaders.count(interface) && !notHosts.count(interface))
                unknownHosts += "  " + interface + " (" + header + ")\n";
    EXPECT_EQ(unknownHosts, "") << "host interfaces missing from tests/tools/HostMethodChecks.cpp";

    std::set<std::string> parsed;
    for (const auto& [name, header] : hostHeaders) {
        ASSERT_TRUE(parsedHeaders().count(header)) << header;
        for (const std::string& method : parsedHeaders().at(header).virtuals)
            if (tableOf(method) == name)
                parsed.insert(method);
    }
    std::set<std::string> checked;
    for (const HostMethodCheck& check : hostMethodChecks())
        checked.insert(check.name);
    EXPECT_EQ(parsed, checked) << "tests/tools/HostMethodChecks.cpp differs from the host headers";
}

// Each entry of the product's list names a hook or host method that exists, once, with its reason.
TEST(HookInventory, ListedNamesExist)
{
    std::set<std::string> known;
    for (const HookCheck& check : hookTableChecks())
        known.insert(check.name);
    for (const HostMethodCheck& check : hostMethodChecks())
        known.insert(check.name);
    for (const auto& [name, reason] : defaultedByName()) {
        EXPECT_TRUE(known.count(name)) << name << " is no hook or host method with a default";
        EXPECT_GT(std::string(reason).size(), 20u) << name << ": a reason says why the default is right";
    }
    EXPECT_EQ(defaultedByName().size(), defaultedHooks().size()) << "a name stands twice in the product's list";
}

// The game's host classes override every method with a default that they are not listed for.
TEST(HookInventory, GameHostsOverrideTheirMethods)
{
    std::vector<std::pair<std::string, bool>> connections;
    for (const HostMethodCheck& check : hostMethodChecks())
        connections.emplace_back(check.name, check.overridden);
    EXPECT_EQ(unlistedAndStale(connections), "");
}

class HookInventoryGame : public SampleGame {};

// The game's own installers, run as the game starts, fill every hook they are not listed for.
TEST_F(HookInventoryGame, InstallersFillEveryHook)
{
    std::vector<std::pair<std::string, bool>> connections;
    testsupport::runGameFrames(
        [&](int frame) {
            // Checked once the avatar stands in the world and the game has run a few frames.
            if (!npcData || !npcData->liveItem(0) || frame < 10)
                return true;
            for (const HookCheck& check : hookTableChecks())
                connections.emplace_back(check.name, check.connected());
            return false;
        },
        2000);
    ASSERT_FALSE(connections.empty()) << "the avatar never stood in the world";
    EXPECT_EQ(unlistedAndStale(connections), "");
}

// The whole-game runners fail a run whose log holds one of these lines.
TEST(HookInventory, MissingServiceLinesAreFound)
{
    const std::string log = "map: 14 loaded\n"
                            "Trigger effect 12: no service: ignored\n"
                            "talk: no appendDiaryLine hook\n"
                            "talk: no text for 5 3\n"
                            "usecode: ship steering is not in the game yet\n"
                            "Trigger effect 12: done\n";
    EXPECT_EQ(testsupport::missingServiceLines(log), "Trigger effect 12: no service: ignored\n"
                                                     "talk: no appendDiaryLine hook\n"
                                                     "usecode: ship steering is not in the game yet\n");
    EXPECT_EQ(testsupport::missingServiceLines("map: 14 loaded\n"), "");
}
