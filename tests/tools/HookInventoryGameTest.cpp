// Every hook the game's sources declare is in the game's own list (shell/InstalledHooks), and the
// game's installers fill every hook of that list unless shell/DefaultedHooks names it with its
// reason. The compiler cannot see a hook left empty; this reads them from the source tree, so that
// a new hook is missed neither here nor in the game.

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "npc/NPCDataManager.h"
#include "shell/DefaultedHooks.h"
#include "shell/GameSettings.h"
#include "shell/InstalledHooks.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/HookInventory.h"
#include "tests/tools/SampleGame.h"

namespace hookinventorygametest {

using namespace hookinventory;

std::string readSource(const std::string& path)
{
    std::ifstream in(std::string(SOURCE_ROOT) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isHeader(const std::string& path)
{
    return path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
}

// The hooks the texts declare, each text a header or not, parsed with the facts of all of them.
std::set<std::string> hooksOf(const std::vector<std::pair<std::string, bool>>& texts)
{
    SourceFacts facts;
    for (const auto& [text, header] : texts)
        gatherFacts(text, header, facts);
    settleFacts(facts);
    std::set<std::string> hooks;
    for (const auto& [text, header] : texts)
        for (const std::string& hook : parseHooks(text, facts))
            hooks.insert(hook);
    return hooks;
}

std::string nameOf(const DefaultedHook& hook)
{
    return std::string(hook.table).empty() ? hook.member : std::string(hook.table) + "::" + hook.member;
}

TEST(HookInventory, ParsesHooksHoweverDeclared)
{
    const std::string header = R"(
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
    const char* (*named)() = nullptr;
    std::function<void(const Item& item, int* count)> changed;
    struct Nested {
        bool (*inner)() = nullptr;
    };
    Nested nested;
    static void take(int (*lookup)(const char* node));
    void call() { void (*local)() = nullptr; local = nullptr; }
    enum class Kind : int { A, B };
    static inline Kind kind{};
    int (*afterEnum)() = nullptr;
    int count = 0;
};
Table& table();
class Clocked : public Base<Clocked> {
public:
    using TickSource = std::uint32_t (*)();
    typedef void (*Logger)(const char* text);
    using Finder = std::function<Item*(int type,
                                       int map)>;
    static void setTickSource(TickSource source);
    static inline TickSource fallback = nullptr;
    static Logger logger;
    void setFinder(Finder finder) { finder_ = std::move(finder); }
    Finder open;
private:
    Finder finder_;
    TickSource own_;
};
extern Clocked* clocked;
struct Row {
    int key;
    void (*run)();
};
class Dialog {
public:
    int (*handler)(int message) = nullptr;
};
const Clocked::TickSource constant = nullptr;
inline void (*handlers[4])() = {};
)";
    const std::string source = R"(
#include "Clocked.h"
namespace {
Clocked::TickSource tickSource = nullptr;
std::function<void(int, Item*)> observer;
std::function<void(int)> watcher;
const Row rows[] = {{1, nullptr}};
}
namespace clockedfile {
Clocked::Logger quiet = nullptr;
}
Clocked::Logger Clocked::logger = nullptr;
void Clocked::setTickSource(TickSource source) { tickSource = source; }
std::function<void(int, Item*)> setObserver(std::function<void(int, Item*)> next)
{
    return std::exchange(observer, std::move(next));
}
std::function<void(int)> Clocked::setWatcher(std::function<void(int)> next)
{
    return std::exchange(watcher, std::move(next));
}
int run()
{
    static void (*cached)() = nullptr;
    return cached ? 1 : 0;
}
)";
    EXPECT_EQ(hooksOf({{header, true}, {source, false}}),
              (std::set<std::string>{
                  // function pointers, with or without an initializer, at namespace and class scope
                  "beast::tickSource", "Table::play", "Table::longOne", "Table::unset", "Table::named",
                  "Table::afterEnum", "Table::Nested::inner",
                  // std::function and alias-typed members and static members; a private member a setter stores
                  "Table::changed", "Clocked::fallback", "Clocked::logger", "Clocked::open", "Clocked::finder_",
                  // kept by a .cpp file: named after the class whose setter stores it, else where it stands
                  "Clocked::tickSource", "Clocked::watcher", "observer", "clockedfile::quiet"}));
}

// The game's list holds every hook the source declares, once, and nothing the source does not.
TEST(HookInventory, EveryHookInTheSourceIsInTheGamesList)
{
    std::vector<std::pair<std::string, bool>> texts;
    for (const std::string& path : gameSources(SOURCE_ROOT))
        texts.emplace_back(readSource(path), isHeader(path));
    const std::set<std::string> parsed = hooksOf(texts);
    ASSERT_TRUE(parsed.count("TalkWorld::frameMs")) << "the sources under " << SOURCE_ROOT << " were not read";
    std::map<std::string, int> listed;
    for (const InstalledHook& hook : installedHooks())
        ++listed[hook.name];
    std::string missing, unknown, twice;
    for (const std::string& hook : parsed)
        if (!listed.count(hook))
            missing += "  " + hook + "\n";
    for (const auto& [hook, times] : listed) {
        if (!parsed.count(hook))
            unknown += "  " + hook + "\n";
        if (times > 1)
            twice += "  " + hook + "\n";
    }
    EXPECT_EQ(missing, "") << "hooks missing from shell/InstalledHooks.cpp";
    EXPECT_EQ(unknown, "") << "hooks in shell/InstalledHooks.cpp that the source does not declare";
    EXPECT_EQ(twice, "") << "hooks listed twice in shell/InstalledHooks.cpp";
}

// Each entry of the list of defaults names a hook of the game's list, once, with its reason.
TEST(HookInventory, ListedNamesExist)
{
    std::set<std::string> known;
    for (const InstalledHook& hook : installedHooks())
        known.insert(hook.name);
    std::set<std::string> names;
    for (const DefaultedHook& hook : defaultedHooks()) {
        const std::string name = nameOf(hook);
        EXPECT_TRUE(known.count(name)) << name << " is no hook of shell/InstalledHooks.cpp";
        EXPECT_TRUE(names.insert(name).second) << name << " stands twice in shell/DefaultedHooks.cpp";
        EXPECT_GT(std::string(hook.reason).size(), 20u) << name << ": a reason says why the default is right";
    }
}

// How the game starts: as a new game, or from a character file (the setting Start).
enum class Start { NewGame, CharacterFile };

const char* nameOf(Start start)
{
    return start == Start::NewGame ? "NewGame" : "CharacterFile";
}

void PrintTo(Start start, std::ostream* out)
{
    *out << nameOf(start);
}

class HookInventoryGame : public SampleGame, public ::testing::WithParamInterface<Start> {};

// The game's own installers, run as the game starts, fill every hook they are not listed for; a
// listed hook they fill is listed no longer.
TEST_P(HookInventoryGame, InstallersFillEveryHook)
{
    // The setting Start names a character file of the staged game; "0" starts a new game.
    const char* start = GetParam() == Start::CharacterFile ? "sample-fight.ini" : "0";
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", start);
    bool checked = false;
    std::string empty, stale;
    testsupport::runGameFrames(
        [&](int frame) {
            // Checked once the avatar stands in the world and the game has run a few frames.
            if (!npcData || !npcData->liveItem(0) || frame < 10)
                return true;
            checked = true;
            for (const std::string& name : emptyHooks(installedHooks(), defaultedHooks()))
                empty += "  " + name + "\n";
            for (const DefaultedHook& listed : defaultedHooks())
                for (const InstalledHook& hook : installedHooks())
                    if (hook.name == nameOf(listed) && hook.filled && hook.filled())
                        stale += "  " + nameOf(listed) + "\n";
            return false;
        },
        2000);
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "0");
    ASSERT_TRUE(checked) << "the avatar never stood in the world";
    EXPECT_EQ(empty, "") << "left empty by the game and listed nowhere (connect it, or list it with its reason in "
                            "shell/DefaultedHooks.cpp)";
    EXPECT_EQ(stale, "") << "listed as left empty but filled by the game (take it off shell/DefaultedHooks.cpp)";
}

INSTANTIATE_TEST_SUITE_P(Starts, HookInventoryGame, ::testing::Values(Start::NewGame, Start::CharacterFile),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(nameOf(info.param)); });

// The whole-game runners fail a run whose log holds one of these lines.
TEST(HookInventory, MissingServiceLinesAreFound)
{
    const std::string log = "map: 14 loaded\n"
                            "Trigger effect 12: no service: ignored\n"
                            "talk: no appendDiaryLine hook\n"
                            "talk: no text for 5 3\n"
                            "usecode: ship steering is not in the game yet\n" +
                            emptyHookLine("SpellArmageddon::Hooks::playMovie") + "\n"
                            "Trigger effect 12: done\n";
    EXPECT_EQ(testsupport::missingServiceLines(log), "Trigger effect 12: no service: ignored\n"
                                                     "talk: no appendDiaryLine hook\n"
                                                     "usecode: ship steering is not in the game yet\n"
                                                     "hooks: SpellArmageddon::Hooks::playMovie is empty\n");
    EXPECT_EQ(testsupport::missingServiceLines("map: 14 loaded\n"), "");
}

} // namespace hookinventorygametest
