// The skygate prompt with a fake conversation: the prompt voiced and staged, the typed word in any
// case, the story flag and the debug switch, arming the nearest gate with index + 1, and the
// guarded cases.

#include "MechanismFixture.h"

#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "usecode/GateTport.h"
#include "usecode/MechanismHooks.h"
#include "usecode/SkygateInputProcessor.h"
#include "world/Item.h"

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Plays the conversation's side of the prompt: the processor reads the request and the keeper from
// it and reports the outcome through setNextBranch. It must outlive the processor, which is given
// its address.
struct FakeTalk : SkygateConversation {
    std::unique_ptr<DestinationRequest> request;
    Item* keeper = nullptr;
    // Stays -1 until the processor chooses a branch, which tells no answer yet from the branches
    // 11, 12 and 13.
    int branch = -1;
    const DestinationRequest* destinationRequest() const override { return request.get(); }
    Item* conversationItem() const override { return keeper; }
    void setNextBranch(int value) override { branch = value; }
    void stagePrompt() override { ++staged; }
    int staged = 0;
};

// The poll function below reads this and gumpClosed at each call, so a test can change the word or
// close the gump while a processor is running.
std::string typedWord;
bool gumpClosed = false;
int askedLength = 0;
// The item of the latest effect. A test ends an effect by destroying this item.
Item* effectMade = nullptr;
// The constructor does not reset this, so ids go on rising through the test run. Tests compare
// with the variable rather than with a fixed number.
int nextEffectId = 30;
std::vector<int> stopped;

class SkygateInputTest : public MechanismFixture {
protected:
    SkygateInputTest()
    {
        gumpClosed = true;
        askedLength = 0;
        effectMade = nullptr;
        stopped.clear();
        MechanismHooks& hooks = MechanismHooks::get();
        hooks.openTextEntry = [](Item*, const char*, int maxLength, int, int) -> std::function<bool(std::string&)> {
            askedLength = maxLength;
            // The returned function is polled: false means the gump is still open, and true means
            // that out holds the final word.
            return [](std::string& out) {
                if (!gumpClosed)
                    return false;
                out = typedWord;
                return true;
            };
        };
        hooks.startGateEffect = [](Item* from, Item*, int, Item** item, int* id) {
            // The lambda captures nothing, so it reaches the fixture's world through current().
            // The constructor must therefore set self before a processor can start an effect.
            effectMade = current()->world.add(9, usecodeWorld()->position(from));
            *item = effectMade;
            *id = ++nextEffectId;
            return true;
        };
        hooks.stopEffect = [](int id) { stopped.push_back(id); };
        self = this;
        talk.keeper = world.add(60, {1000, 1000, 0});
        // The three numbers after the line are the branches: 11 for an unknown word, 12 for a
        // destination that is closed and 13 for one that is accepted. The line's 7 is its speech
        // number.
        talk.request = std::make_unique<DestinationRequest>(
            std::make_unique<ConversationLine>("Where to?", nullptr, 0, 7), 11, 12, 13, 200);
        // The keeper's property 65 receives the id of the opening effect, and -1 marks that there
        // is none yet.
        world.setProperty(talk.keeper, 65, -1);
        avatar({1000, 1100, 0});
    }
    static SkygateInputTest* current() { return self; }
    // Runs a processor to its end (at most limit frames); the frames run.
    int runToEnd(int limit = 400)
    {
        new SkygateInputProcessor(&talk);
        int n = 0;
        // This counts all processes, so the loop ends only when the table is empty. The limit
        // stops a processor that finds no gate from keeping the test running.
        while (countProcesses(-1) > 0 && n < limit) {
            runProcesses();
            ++n;
        }
        return n;
    }

    static inline SkygateInputTest* self = nullptr;
    FakeTalk talk;
};

} // namespace

TEST_F(SkygateInputTest, AWordInAnyCaseArmsTheNearestGateWithItsNumber)
{
    world.step = 100;
    Item* gate = world.add(skygate::gateType, {1500, 1100, 0});
    // Farther from the avatar at (1000, 1100, 0) than the gate above, 8000 units against 500, so
    // it must stay unarmed.
    Item* far = world.add(skygate::gateType, {9000, 1100, 0});
    GlobalFlags::set(117, 1);
    typedWord = "VOSK";
    runToEnd();
    EXPECT_EQ(talk.branch, 13);
    EXPECT_EQ(askedLength, 127) << "the word and its terminator fit the 128-byte answer";
    // The word's destination has index 2 in the table, and a gate is armed with index + 1, so 0
    // can mean not armed.
    EXPECT_EQ(world.getProperty(gate, skygate::armedProperty), 3);
    EXPECT_EQ(world.getProperty(gate, skygate::effectProperty), nextEffectId);
    EXPECT_EQ(world.getProperty(talk.keeper, 65), nextEffectId);
    EXPECT_EQ(world.getProperty(far, skygate::armedProperty), 0);

    // The first entry arms with 1; the earlier opening effect is stopped.
    const int first = nextEffectId;
    GlobalFlags::set(2, 1);
    typedWord = "ia";
    runToEnd();
    EXPECT_EQ(world.getProperty(gate, skygate::armedProperty), 1);
    // The second run finds the first effect's id on record and stops it before its own takes over.
    EXPECT_EQ(stopped, (std::vector<int>{first}));
}

TEST_F(SkygateInputTest, UnknownWordsAndClosedDestinationsTakeTheirBranches)
{
    world.step = 100;
    Item* gate = world.add(skygate::gateType, {1500, 1100, 0});
    typedWord = "nowhere";
    runToEnd();
    EXPECT_EQ(talk.branch, 11);
    typedWord = "vosk";
    runToEnd();
    EXPECT_EQ(talk.branch, 12) << "flag 117 is not set";
    EXPECT_EQ(world.getProperty(gate, skygate::armedProperty), 0);
    // The same word was refused just above with flag 117 unset, so the changed branch is due to
    // this switch alone. It lives in the shared hooks and is set back before the checks.
    MechanismHooks::get().testingSkygates = true;
    runToEnd();
    MechanismHooks::get().testingSkygates = false;
    EXPECT_EQ(talk.branch, 13) << "the debug switch opens every destination";
    EXPECT_EQ(world.getProperty(gate, skygate::armedProperty), 3);
}

TEST_F(SkygateInputTest, ALongAnswerIsCutAndAVanishedEffectEndsTheWait)
{
    world.step = 100;
    GlobalFlags::set(117, 1);
    typedWord = std::string(300, 'x');
    new SkygateInputProcessor(&talk);
    frames(2);
    // Branch 11 also shows that an overlong word is treated like any other unknown one.
    EXPECT_EQ(talk.branch, 11) << "cut to the answer's 127 characters, it matches nothing";

    // No gate near: the processor waits; once the effect's item is gone it ends.
    typedWord = "vosk";
    new SkygateInputProcessor(&talk);
    // No gate was added in this test, so the processor has accepted the word but cannot finish. It
    // ends only when the effect's item disappears.
    frames(30);
    EXPECT_EQ(countProcesses(-1), 1) << "looks for a gate every frame";
    world.destroy(effectMade);
    frames(1);
    EXPECT_EQ(countProcesses(-1), 0);
}

TEST_F(SkygateInputTest, GateTportMovesAfterItsDepartureEffectOrOnlyClearsTheFlagNearby)
{
    std::vector<int> maps;
    // The hook's lambda captures nothing and writes through this static pointer, which is set anew
    // each time the test runs.
    static std::vector<int>* changes = nullptr;
    changes = &maps;
    MechanismHooks::get().changeMapTo = [](int map, const Vector3&, const Quaternion&) { changes->push_back(map); };
    Item* hero = world.avatarItem;
    Item* gate = world.add(skygate::gateType, {1000, 1000, 0});
    // Armed with 7, the gate leads to table index 6, and the test expects the move to go to map
    // 22.
    world.setProperty(gate, skygate::armedProperty, 7);
    new GateTport(gate, hero);
    frames(1);
    ASSERT_NE(effectMade, nullptr);
    frames(3);
    EXPECT_TRUE(maps.empty()) << "waits while the departure effect lasts";
    // The end of the effect is what releases the move: the map changes on the next frame, the
    // arrival flag is set and the gate is disarmed.
    world.destroy(effectMade);
    frames(1);
    EXPECT_EQ(maps, (std::vector<int>{22}));
    EXPECT_EQ(GlobalFlags::get(skygate::arrivalFlag), 1);
    EXPECT_EQ(world.getProperty(gate, skygate::armedProperty), 0);

    SkygateDestinations table;
    buildSkygateDestinations(table);
    // This gate stands on the very destination it is armed for, since 3 means index 2. There is
    // nowhere to go, so no second map change may follow.
    Item* here = world.add(skygate::gateType, WorldPoint(table[2].position));
    world.setProperty(here, skygate::armedProperty, 3);
    world.setProperty(here, skygate::effectProperty, 44);
    new GateTport(here, hero);
    frames(2);
    // The first trip left this flag at 1, so 0 here shows that it was cleared and not merely left
    // unset.
    EXPECT_EQ(GlobalFlags::get(skygate::arrivalFlag), 0);
    EXPECT_EQ(stopped, (std::vector<int>{44}));
    EXPECT_EQ(maps.size(), 1u);
}

// (speaker, speech, volume) of each voiced line.
std::vector<std::tuple<Item*, int, int>> voiced;

// The prompt is voiced from its speaker at full volume only when its speech can be voiced (the
// setting and the archive), and staged as a spoken line either way, once, as the gump opens.
TEST_F(SkygateInputTest, ThePromptIsVoicedFromItsSpeakerAndStaged)
{
    static int voicable = 7;
    MechanismHooks& hooks = MechanismHooks::get();
    hooks.canVoice = [](int speech) { return speech == voicable; };
    hooks.playSpeech = [](Item* speaker, int speech, int volume) { voiced.emplace_back(speaker, speech, volume); };
    talk.request->prompt->speaker = talk.keeper;
    typedWord = "nowhere";
    // The prompt's speech is 7. In the first pass the hook can voice 7, and in the second it
    // accepts only 8, so the same prompt must stay silent.
    for (const int archived : {7, 8}) {
        voiced.clear();
        talk.staged = 0;
        voicable = archived;
        // Keeps the gump open for the three frames below, which would expose a prompt that is
        // staged again in each frame.
        gumpClosed = false;
        new SkygateInputProcessor(&talk);
        frames(3);
        EXPECT_EQ(talk.staged, 1) << archived;
        if (archived == 7)
            EXPECT_EQ(voiced, (std::vector<std::tuple<Item*, int, int>>{{talk.keeper, 7, 100}}));
        else
            EXPECT_TRUE(voiced.empty()) << "no sample to voice";
        gumpClosed = true;
        frames(1);
        EXPECT_EQ(talk.branch, 11);
        EXPECT_EQ(talk.staged, 1) << "staged once";
    }
}
