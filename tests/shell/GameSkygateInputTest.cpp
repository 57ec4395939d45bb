#include "shell/GameSkygateInput.h"
#include "shell/GameUsecodeWorld.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkWorld.h"
#include "talk/dialogues/CircleStonesConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Stones = CircleStonesConversationProcess::Npc;

std::string typedWord;

// The text entry answers at once with the word the case types.
std::function<bool(std::string&)> answerAtOnce(Item*, const char*, int, int, int)
{
    return [](std::string& typed) {
        typed = typedWord;
        return true;
    };
}

// The stone circle's question is answered by the game's skygate input: the typed word is matched
// against the destinations, and its branch goes back into the waiting talk.
TEST(GameSkygateInput, TheStonesTalkTakesTheSkygateInputsBranch)
{
    TalkRig rig{{{Stones, "Stones"}}};
    UsecodeWorld* savedWorld = usecodeWorld();
    setUsecodeWorld(&GameUsecodeWorld::instance());
    MechanismHooks saved = MechanismHooks::get();
    MechanismHooks::get().openTextEntry = answerAtOnce;
    TalkWorld::get().makeSkygateInput = makeGameSkygateInput;
    struct Case {
        const char* typed;
        const char* line;
    };
    const Case cases[] = {
        {"TOR", "That path is not clear."},
        {"tar", "We do not understand thy words."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rig.reset();
        GlobalFlags::set(164, 0);
        typedWord = c.typed;
        rig.start(makeConversation<CircleStonesConversationProcess>, Stones, 100);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.spoken(), (std::vector<std::string>{c.line}));
    }
    TalkWorld::get().makeSkygateInput = nullptr;
    MechanismHooks::get() = saved;
    setUsecodeWorld(savedWorld);
}

} // namespace
