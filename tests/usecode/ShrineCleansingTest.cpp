#include "core/ProcessTable.h"
#include "talk/ConversationEntryState.h"
#include "tests/support/MapHandleStore.h"
#include "usecode/ShrineCleansing.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemServices.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<int> firedEntries;

TEST(ShrineCleansingTest, SpeaksAtOneHundredWaitsForTheShrineAndSpeaksAtOneHundredOne)
{
    initProcessTable();
    MapHandleStore store{14};
    ItemHandleTable::init();
    ItemHandleTable::setCurrentStore(&store);
    ItemServices& services = ItemServices::get();
    const ItemServices saved = services;
    services.dispatchEvent = [](Item*, int event, Item*, int) {
        if (event == 3)
            firedEntries.push_back(conversationEntryState);
        return 0;
    };
    std::array<std::uint8_t, 64> bytes{};
    Item* shrine = Item::at(bytes.data());
    shrine->setType(6000);

    for (std::uint32_t answer : {ShrineCleansing::MantraAccepted, ShrineCleansing::TurnOver}) {
        SCOPED_TRACE(answer);
        firedEntries.clear();
        new ShrineCleansing(shrine);
        runProcesses();
        EXPECT_EQ(firedEntries, (std::vector<int>{100}));
        EXPECT_EQ(conversationEntryState, 0);
        runProcesses();
        runProcesses();
        EXPECT_EQ(firedEntries.size(), 1u) << "waits for the shrine's answer";
        shrine->setFlags(shrine->flags() | answer | 0x1);
        runProcesses();
        EXPECT_EQ(shrine->flags() & 0xC001u, 0x1u) << "the answer is cleared, nothing else";
        runProcesses();
        EXPECT_EQ(firedEntries, (std::vector<int>{100, 101}));
        EXPECT_EQ(countProcesses(-1), 0);
    }
    services = saved;
    killAllProcesses();
    ItemHandleTable::setCurrentStore(nullptr);
    ItemHandleTable::destroy();
}

} // namespace
