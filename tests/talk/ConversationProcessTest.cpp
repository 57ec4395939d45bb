#include "core/Process.h"
#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "talk/LineRequest.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/NullConversationProcess.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace conversationprocesstest {

constexpr int Mira = 12;
constexpr int GuardKind = 300;  // shared record of every guard
constexpr int Guard = 345;      // one guard's body, base type GuardKind
constexpr int OtherGuard = 346; // base type GuardKind, not in the talk
constexpr int ObjectRecord = ConversationProcess::ObjectRecord;
constexpr int Bell = 600;       // a talking object's type

class Talk : public NullConversationProcess {
public:
    explicit Talk(Item* item) : NullConversationProcess(item, nullptr, 0, 0) { randomCamera = 0; }
    // Empty, so queued lines and choices stay as the test left them.
    void run() override {}
    // Writes the slots directly from 0 upwards and leaves later ones as they were. The list must
    // fit the seven participants a talk can hold.
    void setParticipants(std::initializer_list<int> numbers)
    {
        int i = 0;
        for (int n : numbers)
            participants[i++] = &npcTable[n];
    }
    NPCRecord* participant(int i) const { return participants[i]; }
};

// NPC bodies of the three characters in a type table where every NPC type is its own base but the
// two guards, whose base is the shared guard record.
class ConversationProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bell is the highest type number used, so the table needs Bell + 1 = 601 entries.
        std::vector<Type> types(Bell + 1);
        for (std::size_t n = 0; n < types.size(); ++n)
            types[n].baseType = static_cast<std::uint16_t>(n);
        types[Guard].baseType = GuardKind;
        types[OtherGuard].baseType = GuardKind;
        ASSERT_TRUE(Type::load(TypeDataWriter::typesFile(types)));
        ItemHandleTable::init();
        // The store is set once the table is initialised, and TearDown takes it away again before
        // destroying the table.
        ItemHandleTable::setCurrentStore(&store);
        resetNpcTable();
        npcTable[Mira].setName("Mira");
        npcTable[GuardKind].setName("Guard");
        npcTable[GuardKind].flags |= NPCRecord::flagSharedRecord;
        npcTable[Guard].setName("Guard");
        npcTable[Guard].flags |= NPCRecord::flagSharedRecord;
        std::size_t next = 0;
        for (int n : {Mira, Guard, OtherGuard}) {
            Item* item = Item::at(records[next++].data());
            item->setType(static_cast<std::uint16_t>(n));
            npcs.setLiveItem(n, item);
        }
    }
    void TearDown() override
    {
        // Talks go first, while the handles, types and NPC records they may refer to still exist.
        killAllProcesses();
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
        Type::shutdown();
        resetNpcTable();
    }
    Item* body(int npc) const { return npcs.liveItem(npc); }
    // A talk is a process: the table owns it and the tear-down deletes it.
    static Talk& makeTalk(Item* item) { return *new Talk(item); }

    MapHandleStore store{2};
    NPCDataManager npcs;
    // Backing bytes of the items. SetUp uses the first three buffers for the NPC bodies, and
    // records[3] is left for the bell.
    std::array<std::array<std::uint8_t, 32>, 4> records{};
};

TEST_F(ConversationProcessTest, SharedRecordSpeaksThroughTheCharacterTalkedTo)
{
    Talk& talk = makeTalk(body(Guard));
    // The script names record 300, but the body talked to is of type 345 with base 300, so slot 0
    // becomes 345. Mira is no shared record and stays as she is.
    talk.setParticipants({GuardKind, Mira});
    talk.resolveParticipants();
    EXPECT_EQ(talk.participant(0), &npcTable[Guard]);
    EXPECT_EQ(talk.participant(1), &npcTable[Mira]);

    auto line = talk.makeLine(&npcTable[GuardKind], "Halt!", 7, 250);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->speaker.get(), body(Guard));
    EXPECT_STREQ(line->getEnglishText(), "Halt!");
    EXPECT_EQ(line->getTranslationNumber(), -1);
    ASSERT_EQ(line->getGestureCount(), 1);
    EXPECT_EQ(line->getGestureSpeaker(0), &npcTable[Guard]);
    EXPECT_EQ(line->getGestureTime(0), 250);

    // Gesture -1 asks for none, so this line ends up with an empty gesture list.
    auto own = talk.makeLine(&npcTable[Mira], "Hello.", -1, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->speaker.get(), body(Mira));
    EXPECT_EQ(own->getGestureCount(), 0);
}

// A line of the talking objects' record, which is no shared record here, shows over the object
// talked to and carries no gesture.
TEST_F(ConversationProcessTest, TheTalkingObjectsRecordSpeaksThroughTheObjectTalkedTo)
{
    Item* bell = Item::at(records[3].data());
    bell->setType(Bell);
    npcTable[ObjectRecord].setName("Talking Object");
    Talk& talk = makeTalk(bell);
    talk.setParticipants({ObjectRecord});
    auto line = talk.makeLine(&npcTable[ObjectRecord], "Wake up!", 7, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->speaker.get(), bell);
    EXPECT_EQ(line->getGestureCount(), 0);
}

TEST_F(ConversationProcessTest, SharedRecordWithoutAStandInMakesNoLine)
{
    Talk& talk = makeTalk(body(Mira));
    talk.setParticipants({Mira});
    talk.resolveParticipants();
    EXPECT_EQ(talk.participant(0), &npcTable[Mira]);
    // Mira's body has a different base type and no guard takes part, so nobody can stand in.
    // Callers must expect null here, as for a null record.
    EXPECT_EQ(talk.makeLine(&npcTable[GuardKind], "Halt!", 7, 0), nullptr);
    EXPECT_EQ(talk.makeLine(nullptr, "Halt!", 7, 0), nullptr);

    Talk& empty = makeTalk(body(Mira));
    // With no participant at all, resolving terminates the talk. The object can still be read
    // afterwards, because the table deletes it only later.
    empty.resolveParticipants();
    EXPECT_TRUE(empty.getFlags() & Process::FlagTerminated);
}

TEST_F(ConversationProcessTest, LinesQueueNewestFirstAndTakeLateGestures)
{
    Talk& talk = makeTalk(body(Mira));
    talk.setParticipants({Mira});
    // With an empty queue there is no line to take the gesture and it is lost: "One." later holds
    // only its own gesture 4.
    talk.addGesture(&npcTable[Mira], 9, 0); // nothing queued yet
    EXPECT_EQ(talk.getFirstLineCamera(), nullptr);

    talk.say(talk.makeLine(&npcTable[Mira], "One.", -1, 0), 4, 100, 0, 1, 80);
    talk.sayUnstaged(ConversationProcess::makeUiLine("Two."), -1, 0, 0, 60);
    // A null line is not queued, which is why the count below is 2 and not 3.
    talk.say(nullptr, 4, 0, 0, 1, 100);
    // A late gesture goes to the line queued last, here "Two.", even though that line has no
    // speaker of its own. The -1 after it adds nothing.
    talk.addGesture(&npcTable[Mira], 125, 0);
    talk.addGesture(&npcTable[Mira], -1, 0);
    ASSERT_EQ(talk.queuedLineCount(), 2);

    LineRequest* two = talk.firstLineRequest();
    EXPECT_STREQ(two->line->getText(), "Two.");
    EXPECT_TRUE(two->line->speaker.isNull());
    EXPECT_EQ(two->unstaged, 1);
    EXPECT_EQ(two->positional, 0);
    EXPECT_EQ(two->volume, 60);
    ASSERT_EQ(two->line->getGestureCount(), 1);
    EXPECT_EQ(two->line->getGesture(0), 125);
    EXPECT_EQ(talk.getFirstLineCamera(), &two->line->camera);

    // next() leads from the newest request to the older one. The cast relies on the queue holding
    // nothing but LineRequest entries.
    auto* one = static_cast<LineRequest*>(two->next());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->unstaged, 0);
    EXPECT_EQ(one->volume, 80);
    ASSERT_EQ(one->line->getGestureCount(), 1);
    EXPECT_EQ(one->line->getGesture(0), 4);
    EXPECT_EQ(one->line->getGestureSpeaker(0), &npcTable[Mira]);
    EXPECT_EQ(one->line->getGestureTime(0), 100);

    talk.clearLineQueue();
    EXPECT_EQ(talk.queuedLineCount(), 0);
    EXPECT_EQ(talk.firstLineRequest(), nullptr);
}

TEST_F(ConversationProcessTest, ChoiceArraysShowTheLastAddedFirst)
{
    Talk& talk = makeTalk(body(Mira));
    talk.getChoices().addChoice(10).setChoiceLine(ConversationProcess::makeUiLine("Bye."));
    talk.getChoices().addChoice(20).setChoiceLine(ConversationProcess::makeUiLine("Job?"));
    // A choice without a line still counts and takes a place, so the total is 3 and index 0, the
    // newest, has null text.
    talk.getChoices().addChoice(30);
    ASSERT_EQ(talk.fillChoiceArrays(), 3);
    EXPECT_EQ(talk.getChoiceText(0), nullptr);
    EXPECT_STREQ(talk.getChoiceText(1), "Job?");
    EXPECT_STREQ(talk.getChoiceLine(2)->getText(), "Bye.");
    // Only 0 to 2 are filled; an index past the count gives null.
    EXPECT_EQ(talk.getChoiceLine(3), nullptr);

    talk.getChoices().clear();
    // Filling again after the clear also removes old entries: index 1 held "Job?" and is now null.
    EXPECT_EQ(talk.fillChoiceArrays(), 0);
    EXPECT_EQ(talk.getChoiceText(1), nullptr);
}

} // namespace conversationprocesstest
