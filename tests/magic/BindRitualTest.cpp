// The bind ritual: the arrangement around the circle, the typed incantation and what binding gives.

#include "SpellClassWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "magic/BindRitual.h"
#include "magic/SpellTable.h"
#include "npc/NPCRecord.h"
#include "talk/TalkWorld.h"
#include "tests/support/TypedAnswerProcess.h"
#include "world/Item.h"
#include "world/Type.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const WorldPoint Circle{20000, 20000, 0};
constexpr int CircleType = 5318;

std::string typedWords;
int openedCircles = 0;


class BindRitualTest : public SpellClassWorld {
protected:
    BindRitualTest()
    {
        for (int type : BindRitual::ReagentTypes)
            Type::get(type)->baseType = BindRitual::ReagentBase;
        listen(BindRitual::CandleType);
        savedTalk = TalkWorld::get();
        TalkWorld::get().showTextEntry = [](Item*, const char* prompt, char* buffer, int limit, int width,
                                            int) -> Process* {
            prompts.push_back(prompt);
            widths.push_back(width);
            return new TypedAnswerProcess(typedWords, buffer, limit);
        };
        prompts.clear();
        widths.clear();
        NPCRecord::storyFlag = [](int n) {
            static const int circleFlags[] = {2, 49, 117, 123, 164, 222, 236, 249};
            for (int i = 0; i < openedCircles; ++i)
                if (circleFlags[i] == n)
                    return 1;
            return 0;
        };
        openedCircles = 1;
        previousSink = setLogSink([this](const char* text) {
            if (std::strncmp(text, "ritual: ", 8) == 0)
                log.emplace_back(text);
        });
        circle = world.add(CircleType, Circle);
    }
    ~BindRitualTest() override
    {
        setLogSink(previousSink);
        NPCRecord::storyFlag = nullptr;
        TalkWorld::get() = savedTalk;
    }

    // Five lit candles, the scroll of the spell and its reagents (less the missing mask) around
    // the circle.
    void arrange(int spell, int candles = 5, std::uint32_t missing = 0)
    {
        for (int i = 0; i < candles; ++i)
            world.add(BindRitual::CandleType, {Circle.x + 10 * i, Circle.y + 40, 0}, 0x10 | BindRitual::LitFlag);
        world.add(SpellTable::itemTypeFromSpellId(spell), {Circle.x - 30, Circle.y, 0});
        const std::uint32_t needed = table.get(spell)->reagents & ~missing;
        for (int slot = 0; slot < 8; ++slot)
            if (needed & (1u << slot))
                world.add(BindRitual::ReagentTypes[slot], {Circle.x + 5 * slot, Circle.y - 40, 0});
    }
    // No process, and nothing of an earlier arrangement around the circle.
    void clearCircle()
    {
        killAllProcesses();
        initProcessTable();
        std::vector<int> types(std::begin(BindRitual::ReagentTypes), std::end(BindRitual::ReagentTypes));
        types.push_back(BindRitual::CandleType);
        for (int type = 5330; type <= 5371; ++type)
            types.push_back(type);
        for (int type : types)
            for (Item* item : world.ofType(type))
                if (!world.state(item).destroyed)
                    world.destroy(item);
    }
    // The effects end: every effect item goes.
    void endEffects()
    {
        for (Item* effect : world.ofType(EffectType))
            if (!world.state(effect).destroyed)
                world.destroy(effect);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            runProcesses();
            endEffects();
        }
    }
    int doused() const
    {
        return static_cast<int>(std::count(damage.begin(), damage.end(), "2912 6 0 128"));
    }

    SpellTable table;
    TalkWorld savedTalk;
    LogSink previousSink;
    std::vector<std::string> log;
    static inline std::vector<std::string> prompts;
    static inline std::vector<int> widths;  // pixels
    Item* circle = nullptr;
};

TEST_F(BindRitualTest, TheIncantationInAnyCaseBindsTheSpellAndRaisesTheCircle)
{
    const std::string words = table.get(7)->incantation;
    std::string lower = words;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& typed : {words, lower}) {
        SCOPED_TRACE(typed);
        npcTable[0].forgetSpell(7);
        log.clear();
        damage.clear();
        typedWords = typed;
        arrange(7, 6);
        new BindRitual(circle);
        new BindRitual(circle);   // a second ritual on the circle ends at once
        EXPECT_EQ(world.savingHeld, 1) << "the ritual, never saved, locks saving";
        frames(8);
        EXPECT_TRUE(npcTable[0].knowsSpell(7));
        EXPECT_EQ(npcTable[0].highestSpellCircle(), 1);
        EXPECT_EQ(doused(), 5) << "the first five candles go out as the spell binds";
        EXPECT_EQ(log, (std::vector<std::string>{"ritual: bind spell 7 prompt \"" + words + "\"",
                                                 "ritual: bind spell 7 learnt, circle 1"}));
        EXPECT_EQ(countProcesses(-1), 0);
        EXPECT_EQ(world.savingHeld, 0);
    }
    EXPECT_EQ(world.spellBoundSignals, 2);
    EXPECT_EQ(prompts.front(), "Enter the incantation.");
    EXPECT_EQ(widths.front(), 128);
    EXPECT_NE(std::find(effects.begin(), effects.end(), "38 4 0 5318"), effects.end());
}

TEST_F(BindRitualTest, TheHighestCircleRisesToAQuarterOfTheSpellUpToEight)
{
    openedCircles = 8;
    const struct {
        int spell, before, after;
    } cases[] = {{13, 0, 3}, {13, 5, 5}, {36, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        clearCircle();
        npcTable[0].setHighestSpellCircle(c.before);
        typedWords = table.get(c.spell)->incantation;
        arrange(c.spell);
        new BindRitual(circle);
        frames(8);
        EXPECT_TRUE(npcTable[0].knowsSpell(c.spell));
        EXPECT_EQ(npcTable[0].highestSpellCircle(), c.after);
    }
}

TEST_F(BindRitualTest, AWrongArrangementOrWrongWordsTeachNothing)
{
    // A spell of two reagents or more.
    int spell = 5;
    while (__builtin_popcount(table.get(spell)->reagents) < 2)
        ++spell;
    const std::uint32_t needed = table.get(spell)->reagents;
    const std::uint32_t oneMissing = needed & (~needed + 1);
    const std::uint32_t rest = needed & ~oneMissing;
    const std::uint32_t twoMissing = oneMissing | (rest & (~rest + 1));
    const std::string wrong = "ritual: bind spell " + std::to_string(spell) + " wrong";
    const struct {
        const char* what;
        int candles;
        std::uint32_t missing;
        int circles;
        const char* words;
        int doused;            // candle events "6 0 128"
        const char* message;   // over the circle, "" none
        std::string logged;    // the last ritual line, "" none
    } cases[] = {
        {"four candles", 4, 0, 8, "", 0, "", ""},
        {"a missing reagent", 5, oneMissing, 8, "", 5, "", ""},
        {"two missing reagents", 5, twoMissing, 8, "", 10, "", ""},
        {"the circle not opened", 5, 0, 0, "", 0, "That spell circle has not been opened.", ""},
        {"wrong words", 5, 0, 8, "in vas", 5, "Incorrect Incantation", wrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearCircle();
        damage.clear();
        log.clear();
        world.messages.clear();
        world.messageSwitches.clear();
        openedCircles = c.circles;
        typedWords = c.words;
        arrange(spell, c.candles, c.missing);
        new BindRitual(circle);
        frames(4);
        EXPECT_FALSE(npcTable[0].knowsSpell(spell));
        EXPECT_EQ(doused(), c.doused);
        EXPECT_EQ(world.messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(world.messageSwitches, std::vector<bool>(world.messages.size(), true));
        EXPECT_EQ(log.empty() ? "" : log.back(), c.logged);
        EXPECT_EQ(countProcesses(-1), 0);
        EXPECT_EQ(world.savingHeld, 0);
    }
}

TEST_F(BindRitualTest, ALongAnswerStaysWithinItsBuffer)
{
    typedWords = std::string(300, 'x');
    arrange(7);
    auto* ritual = new BindRitual(circle);
    runProcesses();   // the prompt opens and the words are typed
    EXPECT_EQ(std::strlen(ritual->answer()), static_cast<std::size_t>(BindRitual::AnswerLimit));
}

} // namespace
